#include "mesh/ObjExport.h"

#include "foundation/FilePaths.h"
#include "foundation/SFile.h"
#include "foundation/Trace.h"
#include "mesh/ImageSet.h"
#include "scene/Material.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace {

// The library of the export in progress; one export runs at a time.
SStdioFile gMTL;
// The OBJ's folder, absolute: texture paths inside it are written relative.
std::filesystem::path gMatPath;
long gMatID = 0;

// Default maps stand for "no map" and name no file the user made.
constexpr CFilePaths::EFilePaths kDefaultMaps[] = {
    CFilePaths::FP_BASELIGHT, CFilePaths::FP_HIGHLIGHT, CFilePaths::FP_WHITE, CFilePaths::FP_DETAIL,
    CFilePaths::FP_MORVA,     CFilePaths::FP_MAP,       CFilePaths::FP_SKETCH,
};

std::filesystem::path Absolute(std::filesystem::path const& path)
{
    std::error_code error;
    std::filesystem::path absolute = std::filesystem::absolute(path, error);
    return (error ? path : absolute).lexically_normal();
}

bool IsDefaultMap(std::string const& name)
{
    size_t const slash = name.rfind('/');
    SString const leaf(slash == std::string::npos ? name : name.substr(slash + 1));
    for (CFilePaths::EFilePaths kind : kDefaultMaps)
        if (leaf.CompareNoCase(g_filepaths.GetDefaultFilePath(kind)) == 0)
            return true;
    return false;
}

// A colour channel as the library writes it; a broken value must not
// write "nan" into another program's input.
float Channel(float value) { return std::isfinite(value) ? value : 0.0f; }

void WriteColour(char const* key, CVec4 const& colour)
{
    ObjLineWriter line;
    line.Text(key).Char(' ').Fixed(Channel(colour.x), 3).Char(' ').Fixed(Channel(colour.y), 3);
    line.Char(' ').Fixed(Channel(colour.z), 3).Char('\n');
    gMTL.WriteString(line.Line());
}

} // namespace

// ---------------------------------------------------------------------------
// ObjLineWriter

ObjLineWriter& ObjLineWriter::Text(char const* text)
{
    size_t const n = std::strlen(text);
    size_t const room = kCapacity - 1 - m_length;
    size_t const take = n < room ? n : room;
    std::memcpy(m_text + m_length, text, take);
    m_length += take;
    return *this;
}

ObjLineWriter& ObjLineWriter::Char(char c)
{
    if (m_length + 1 < kCapacity)
        m_text[m_length++] = c;
    return *this;
}

template <class... Args>
ObjLineWriter& ObjLineWriter::Number(Args... args)
{
    // A number that does not fit is left out; the last byte is the line's end.
    auto const result = std::to_chars(m_text + m_length, m_text + kCapacity - 1, args...);
    if (result.ec == std::errc())
        m_length = static_cast<size_t>(result.ptr - m_text);
    return *this;
}

ObjLineWriter& ObjLineWriter::Float(float value, int digits)
{
    return Number(static_cast<double>(value), std::chars_format::general, digits);
}

ObjLineWriter& ObjLineWriter::Float(float value)
{
    // Adding 0 turns a negated 0 into 0.
    return Number(std::isfinite(value) ? value + 0.0f : 0.0f, std::chars_format::general);
}

ObjLineWriter& ObjLineWriter::Fixed(float value, int decimals)
{
    return Number(static_cast<double>(value), std::chars_format::fixed, decimals);
}

ObjLineWriter& ObjLineWriter::Long(long value) { return Number(value); }

char const* ObjLineWriter::Line()
{
    m_text[m_length] = '\0';
    return m_text;
}

// ---------------------------------------------------------------------------
// The MTL library

SString OBJMtlPath(SString const& objPath)
{
    std::filesystem::path mtl(objPath.str());
    mtl.replace_extension(".mtl");
    return SString(mtl.string());
}

bool StartOBJMtl(SStdioFile& objFile, SString const& objPath)
{
    CloseOBJMtl(false);
    std::filesystem::path const obj(objPath.str());
    std::filesystem::path const mtl(OBJMtlPath(objPath).str());
    if (obj.filename().empty() || mtl == obj) {
        CX_Trace("ObjExport.cpp: \"%s\" leaves no name for a material library", objPath.c_str());
        return false;
    }
    // A folder or device in the library's place could only fail at the
    // end, after the OBJ has named it.
    std::error_code error;
    auto const status = std::filesystem::status(S_ResolvePathCase(mtl.c_str(), true).str(), error);
    bool const blocked = std::filesystem::exists(status) && !std::filesystem::is_regular_file(status);
    if (blocked || !gMTL.Open(mtl.c_str(), SStdioFile::modeWrite | SStdioFile::modeSafe)) {
        CX_Trace("ObjExport.cpp: the material library \"%s\" could not be opened; the OBJ has no materials",
                 mtl.c_str());
        return false;
    }
    gMatPath = Absolute(obj).parent_path();
    gMatID = 0;
    // The library lies beside the OBJ, so its file name is all "mtllib" needs.
    std::string const name = mtl.filename().string();
    gMTL.WriteString(("# mtl file: " + name + "\n\n").c_str());
    objFile.WriteString(("mtllib " + name + "\n").c_str());
    return true;
}

void AddOBJMtl(SStdioFile& objFile, CMaterial const* material)
{
    if (!gMTL.IsOpen())
        return;
    ObjLineWriter name;
    name.Text("Mat").Long(gMatID++);
    std::string const matName = name.Line();
    objFile.WriteString(("usemtl " + matName + "\n").c_str());

    gMTL.WriteString(("newmtl " + matName + "\n").c_str());
    gMTL.WriteString("Ns 200\n");
    gMTL.WriteString("d 1\n");
    gMTL.WriteString("illum 2\n");
    WriteColour("Kd", material ? material->GetColour(0) : g_default_cols[0]);
    WriteColour("Ks", material ? material->GetColour(1) : g_default_cols[1]);
    if (material) {
        WriteMtlOBJTex("map_Kd", g_imageset.GetName(material->GetMap(MM_BASECOLOUR)));
        WriteMtlOBJTex("map_Ks", g_imageset.GetName(material->GetMap(MM_HIGHLIGHTCOLOUR)));
    }
    // With the line end of the last line, two empty lines end the block.
    gMTL.WriteString("");
}

void WriteMtlOBJTex(char const* key, SString const& textureName)
{
    if (!gMTL.IsOpen() || textureName.IsEmpty())
        return;
    std::string const& name = textureName.str();
    if (name[0] == '?' || name[0] == '!') {
        // Painted and not saved (the save before the export failed), or
        // never loaded: there is no file to name.
        CX_Trace("ObjExport.cpp: the image \"%s\" has no file; %s left out", name.c_str(), key);
        return;
    }
    if (IsDefaultMap(name))
        return;
    if (name.find_first_of("\r\n") != std::string::npos) {
        CX_Trace("ObjExport.cpp: an image name holds a line break; %s left out", key);
        return;
    }
    // Store names are relative to the working root unless absolute.
    std::filesystem::path file(name);
    if (file.is_relative() && gp_working_root && !gp_working_root->IsEmpty())
        file = std::filesystem::path(gp_working_root->str()) / file;
    // The store lower-cases its names; another program needs the name as
    // it is on disk.
    file = Absolute(std::filesystem::path(S_ResolvePathCase(file.c_str(), false).str()));
    std::filesystem::path const inside = file.lexically_relative(gMatPath);
    bool const below = !inside.empty() && *inside.begin() != "..";
    std::string const written = (below ? inside : file).generic_string();
    gMTL.WriteString((std::string(key) + " " + written + "\n").c_str());
}

bool CloseOBJMtl(bool keep)
{
    if (!gMTL.IsOpen())
        return true;
    if (!keep) {
        gMTL.Abandon();
        return true;
    }
    if (gMTL.Close() == 0)
        return true;
    CX_Trace("ObjExport.cpp: the material library could not be written");
    return false;
}
