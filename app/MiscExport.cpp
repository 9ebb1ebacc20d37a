// The exports of the whole scene: OBJ with its MTL, 3DS, sculpt maps and
// the render map.
#include "app/Misc.h"

#include "foundation/ByteOrder.h"
#include "foundation/NumberText.h"
#include "foundation/SFile.h"
#include "foundation/Trace.h"
#include "gui/FileDialog.h"
#include "mesh/Chunk3DS.h"
#include "mesh/ImagePaintBox.h"
#include "mesh/ImageSet.h"
#include "mesh/ObjExport.h"
#include "mesh/RenderMap.h"
#include "platform/MessageBox.h"
#include "scene/EditItem.h"
#include "scene/Scene.h"

#include <cstring>
#include <set>
#include <string>
#include <vector>

namespace {

char const kExportName[] = "morva_default.obj";
char const kExportFilter[] = "OBJ (*.obj) |*.obj|3DS (*.3ds) |*.3ds|DirectX (*.x) |*.x|All Files (*.*) |*.*||";
char const kExportExtension[] = "OBJ";

// The 3DS chunks of the file frame; the items write their own objects.
constexpr uint16_t k3DSMain = 0x4D4D;
constexpr uint16_t k3DSVersion = 0x0002;
constexpr uint16_t k3DSEditor = 0x3D3D;
constexpr uint16_t k3DSMeshVersion = 0x3D3E;
constexpr uint16_t k3DSMasterScale = 0x0100;
constexpr uint32_t k3DSFormatVersion = 3;

// A whole chunk holding one 4-byte value.
bool Write3DSValue(SFile& file, uint16_t id, uint32_t bits)
{
    CChunk chunk(&file, id);
    chunk.Start();
    unsigned char value[4];
    S_StoreLE32(value, bits);
    bool const ok = file.WriteBytes(value, sizeof value);
    return chunk.End() && ok;
}

char const kSculptieName[] = "sculptie.bmp";
char const kSculptieFilter[] = "BMP (*.bmp) |All Files (*.*) |*.*||";
char const kSculptieExtension[] = "bmp";
constexpr int kBmpPanel = 0;
// The render map writes no file yet; the prefix only names the frames.
char const kRAnimPrefix[] = "rmap";

// The path without its extension; a '.' in a folder name is not one.
SString Stem(SString const& path)
{
    int const dot = path.ReverseFind('.');
    int const slash = path.ReverseFind('/');
    return dot > slash ? path.Left(dot) : path;
}

// An item name may hold separators; the map must stay in the chosen folder.
SString FileSafeName(SString name)
{
    name.Replace('/', '_');
    name.Replace('\\', '_');
    return name;
}

// A file name as a file system that ignores case compares it.
std::string Folded(SString name)
{
    name.MakeLower();
    return name.str();
}

// The sculpt map files of one export: each item's own name, with a number
// added where that file was already given out in this run, so that no map
// replaces another (two items may share a name) or a texture the store
// holds, the painted ones just saved beside the maps among them.
class CSculptieNames {
public:
    explicit CSculptieNames(SString const& stem) : m_stem(stem)
    {
        for (long slot = 0; slot < g_imageset.GetCount(); ++slot)
            m_taken.insert(Folded(g_imageset.GetName(slot)));
    }
    SString For(CEditItem const& item)
    {
        SString const base = m_stem + FileSafeName(item.GetName());
        SString path = base + ".BMP";
        for (long n = 2; !m_taken.insert(Folded(path)).second; ++n)
            path = base + "_" + ToString(n) + ".BMP";
        return path;
    }

private:
    SString m_stem;
    std::set<std::string> m_taken;
};

} // namespace

void CMisc::Export()
{
    g_FileDialogExtMode = FDM_EXPORT;
    SFileDialog dialog(false, kExportExtension, kExportName, 0, kExportFilter);
    if (dialog.DoModal() != 1)
        return;
    SString const path = dialog.GetPathName();
    SString const extension = dialog.GetFileExt();
    long written;
    if (extension.CompareNoCase("obj") == 0) {
        // The library goes beside the OBJ under a name of its own: one that
        // belongs to another file is asked about, unless the user chose to
        // replace an export, library and all.
        std::string const mtl = OBJMtlPath(path).str();
        if (!FileExists(path) && !ConfirmReplacing(path.str(), {mtl}))
            return;
        written = ExportOBJ(path);
    } else if (extension.CompareNoCase("3ds") == 0) {
        written = Export3DS(path);
    } else {
        if (extension.CompareNoCase("x") == 0)
            ExportX(path);
        else
            CX_Trace("Export: Morva writes OBJ and 3DS files, not \"%s\"; nothing written", path.c_str());
        // Otherwise the user would look for a file that never came.
        SMessageBox((SString("Morva exports OBJ and 3DS files only; nothing was written to \"") + path + "\".").c_str(),
                    MB_OK, 0);
        return;
    }
    if (!written)
        SMessageBox((SString("Could not export the scene to \"") + path + "\". Any file there is unchanged.").c_str(),
                    MB_OK, 0);
}

long CMisc::ExportOBJ(SString const& path)
{
    SStdioFile file;
    if (!file.Open(path.c_str(), SStdioFile::modeWrite | SStdioFile::modeSafe)) {
        CX_Trace("Export: \"%s\" could not be opened", path.c_str());
        return 0;
    }
    // First, so that the library names the files painted textures went to.
    if (!CImagePaintBox::SaveAllImages(path))
        CX_Trace("Export: some painted textures were not saved; the library leaves them out");
    StartOBJMtl(file, path);
    long vertexBase = 1, uvBase = 1, normalBase = 1;
    if (CScene* scene = CScene::Get())
        for (long i = 0; i < scene->GetNumItems(); ++i)
            if (CEditItem* item = scene->GetItem(i)) {
                AddOBJMtl(file, LookupMaterialPrim(item));
                item->ExportOBJ(file, &vertexBase, &uvBase, &normalBase);
            }
    // The library goes first: an OBJ naming a library that failed is no
    // export. A failed OBJ may leave a whole library behind, never half a file.
    if (!CloseOBJMtl()) {
        file.Abandon();
        return 0;
    }
    if (file.Close() != 0) {
        CX_Trace("Export: \"%s\" could not be written; any old file there is unchanged", path.c_str());
        return 0;
    }
    return 1;
}

long CMisc::Export3DS(SString const& path)
{
    SFile file;
    if (!file.Open(path.c_str(), SFile::modeWrite | SFile::modeSafe)) {
        CX_Trace("Export: \"%s\" could not be opened", path.c_str());
        return 0;
    }
    CChunk main(&file, k3DSMain);
    main.Start();
    bool ok = Write3DSValue(file, k3DSVersion, k3DSFormatVersion);
    CChunk editor(&file, k3DSEditor);
    editor.Start();
    ok = Write3DSValue(file, k3DSMeshVersion, k3DSFormatVersion) && ok;
    uint32_t scale;
    float const one = 1.0f;
    static_assert(sizeof scale == sizeof one, "a 3DS float is 4 bytes");
    std::memcpy(&scale, &one, sizeof scale);
    ok = Write3DSValue(file, k3DSMasterScale, scale) && ok;
    if (CScene* scene = CScene::Get())
        for (long i = 0; i < scene->GetNumItems(); ++i)
            if (CEditItem* item = scene->GetItem(i))
                item->Export3DSChunk(file);
    ok = editor.End() && ok;
    ok = main.End() && ok && !file.WriteFailed();
    if (!ok) {
        file.Abandon();
    } else if (file.Close() != 0) {
        ok = false;
    }
    if (!ok)
        CX_Trace("Export: \"%s\" could not be written; any old file there is unchanged", path.c_str());
    return ok ? 1 : 0;
}

long CMisc::ExportX(SString const& path)
{
    CX_Trace("Export: DirectX files are not written; nothing written to \"%s\"", path.c_str());
    return 0;
}

void CMisc::ExportSculptie()
{
    g_FileDialogExtMode = kBmpPanel;
    SFileDialog dialog(false, kSculptieExtension, kSculptieName, 0, kSculptieFilter);
    if (dialog.DoModal() != 1)
        return;
    SString const path = dialog.GetPathName();
    if (dialog.GetFileExt().CompareNoCase(kSculptieExtension) != 0) {
        CX_Trace("Sculpt maps are written as BMP only: %s", path.c_str());
        return;
    }
    // One map per item, each named after the chosen path and the item.
    std::vector<std::string> names;
    if (CScene* scene = CScene::Get()) {
        CSculptieNames namer(Stem(path));
        for (CEditItem const* item : scene->GetItems())
            if (item)
                names.push_back(namer.For(*item).str());
    }
    if (!ConfirmReplacing(path.str(), names))
        return;
    unsigned char const wasSculptie = options[OP_SCULPTIE_MODE];
    options[OP_SCULPTIE_MODE] = 1;
    std::vector<SString> unwritten;
    ExportSculptieBMP(path, &unwritten);
    options[OP_SCULPTIE_MODE] = wasSculptie;
    if (unwritten.empty())
        return;
    // As File > Export says it; the maps that were written are named by
    // what was not.
    SString text;
    if (unwritten.size() == names.size())
        text = "Could not export the sculpt maps to \"" + path + "\". Any file there is unchanged.";
    else
        text = "Could not export " + ToString(long(unwritten.size())) + " of the " + ToString(long(names.size())) +
               " sculpt maps to \"" + path + "\", among them \"" + unwritten.front() +
               "\". Any file there is unchanged; the other maps were written.";
    CX_Trace("%s", text.c_str());
    SMessageBox(text.c_str(), MB_OK, 0);
}

long CMisc::ExportSculptieBMP(SString const& path, std::vector<SString>* unwritten)
{
    // The painted maps stay marked unsaved when they cannot go there: the
    // next document save writes them.
    if (!CImagePaintBox::SaveAllImages(path))
        CX_Trace("Export: some painted textures were not saved beside \"%s\"", path.c_str());
    CScene* scene = CScene::Get();
    if (!scene)
        return 0;
    long failed = 0;
    CSculptieNames names(Stem(path));
    for (long i = 0; i < scene->GetNumItems(); ++i) {
        CEditItem* item = scene->GetItem(i);
        if (!item)
            continue;
        SString const file = names.For(*item);
        if (item->ExportSculptie(file))
            continue;
        CX_Trace("Export: the sculpt map \"%s\" could not be written", file.c_str());
        ++failed;
        if (unwritten)
            unwritten->push_back(file);
    }
    return failed == 0 ? 1 : 0;
}

void CMisc::ExportRMap(SString const& path)
{
    RMapBegin();
    if (CScene* scene = CScene::Get())
        for (long i = 0; i < scene->GetNumItems(); ++i)
            if (CEditItem* item = scene->GetItem(i))
                item->ExportRMap();
    RMapEnd(path);
}

void CMisc::ExportRAnim()
{
    for (int32_t frame = 0; frame < kRAnimFrames; ++frame) {
        CurrentFrame(frame);
        ExportRMap(SString(kRAnimPrefix) + SString(std::to_string(frame).c_str()) + ".BMP");
    }
}
