#include "mesh/ImageSet.h"

#include "foundation/FilePaths.h"
#include "foundation/SFile.h"
#include "foundation/Trace.h"
#include "platform/MessageBox.h"
#include "render/BitmapFile.h"
#include "render/GLDevice.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <strings.h>
#include <sys/stat.h>
#include <vector>

CImageSet g_imageset;
long g_tex_counter = 0;

namespace {

// A map carried to a folder where another one has its name gets a number:
// name_2.bmp, name_3.bmp, ... up to this.
constexpr int kMaxNumberedName = 10000;

bool IsSeparator(char c) { return c == '/' || c == '\\'; }

char FirstChar(char const* s) { return s ? s[0] : 0; }

std::string FolderOf(std::string const& path)
{
    size_t const slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

std::string BaseName(std::string const& path)
{
    size_t const slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool IsRegularFile(std::string const& path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// The path made absolute (a relative one against base) and tidied, its
// folders and name matched to the disk without regard to case.
std::string Resolved(std::string const& path, std::string const& base)
{
    std::filesystem::path p(path);
    if (p.is_relative())
        p = std::filesystem::path(base) / p;
    return S_ResolvePathCase(p.lexically_normal().string().c_str(), false).str();
}

// Where names relative to the working root lie.
std::string WorkingRoot()
{
    if (gp_working_root && !gp_working_root->IsEmpty())
        return gp_working_root->str();
    std::error_code error;
    return std::filesystem::current_path(error).string();
}

// The file a stored map name stands for, as it lies on disk; empty when
// there is none.
std::string ExistingFile(std::string const& name)
{
    if (name.empty())
        return std::string();
    std::string const file = Resolved(name, WorkingRoot());
    return IsRegularFile(file) ? file : std::string();
}

bool ReadWhole(std::string const& path, std::string& bytes)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

bool SameBytes(std::string const& a, std::string const& b)
{
    std::error_code error;
    if (std::filesystem::file_size(a, error) != std::filesystem::file_size(b, error) || error)
        return false;
    std::string x, y;
    return ReadWhole(a, x) && ReadWhole(b, y) && x == y;
}

// Written beside the target and put in place whole, as every save is.
bool CopyFileBytes(std::string const& from, std::string const& to)
{
    std::string bytes;
    if (!ReadWhole(from, bytes))
        return false;
    SFile out;
    if (!out.Open(to.c_str(), SFile::modeWrite | SFile::modeSafe))
        return false;
    bool const written = bytes.empty() || out.Write(bytes.data(), static_cast<long>(bytes.size())) == 1;
    return out.Close() == 0 && written;
}

bool EndsWithNoCase(std::string const& text, char const* ending)
{
    size_t const n = std::strlen(ending);
    return text.size() >= n && strcasecmp(text.c_str() + text.size() - n, ending) == 0;
}

} // namespace

CImageSet::~CImageSet()
{
    for (long i = 0; i < m_count; ++i)
        ReleaseSlot(i);
}

void CImageSet::ReleaseSlot(long slot)
{
    FreeBump(slot);
    if (m_textures[slot]) {
        m_textures[slot]->Release();
        m_textures[slot] = nullptr;
    }
}

SString CImageSet::ClipFileName(char const* name)
{
    SString clipped;
    ClipFileName(name, clipped);
    return clipped;
}

// The root is lower-cased in a copy: the stored root keeps its case, so the
// program can still change into it on a case-sensitive file system.
void CImageSet::ClipFileName(char const* text, SString& name)
{
    name = text;
    name.MakeLower();
    if (!gp_working_root || gp_working_root->IsEmpty())
        return;
    SString root = *gp_working_root;
    root.MakeLower();
    int const n = root.GetLength();
    if (name.GetLength() < n || name.Left(n) != root)
        return;
    // Only a whole folder name is clipped: "/data" does not clip "/database".
    if (IsSeparator(root[n - 1]))
        name = name.Mid(n);
    else if (name.GetLength() > n && IsSeparator(name[n]))
        name = name.Mid(n + 1);
}

SGLTexture* CImageSet::LoadFile(char const* name, unsigned mipLevels, CSize& size, SImageReadFailure* why)
{
    SGLTexture* texture = LoadTextureFile(name, mipLevels == 1, why);
    if (texture)
        size = CSize(static_cast<int>(texture->GetWidth()), static_cast<int>(texture->GetHeight()));
    return texture;
}

long CImageSet::CndLoad(char const* name, char const* fallback)
{
    long const slot = TryLoad(name);
    return slot != INVALID_IMAGE ? slot : FailSafeImage(name, fallback);
}

long CImageSet::TryLoad(char const* name)
{
    ChangeToWorkingRoot();
    if (!m_inFallback)
        m_lastFailure = SImageReadFailure();
    SString const clipped = ClipFileName(name);
    SASSERT(FirstChar(clipped) != '?');
    // A known name needs no new slot, so it is served even when the store
    // is full.
    long known;
    if (m_index.Lookup(clipped, known))
        return TryReLoad(clipped);
    if (FirstChar(clipped) == '!')
        return 0;
    if (IsFull())
        return INVALID_IMAGE;

    long const slot = m_count++;
    SASSERT(m_count < kMaxImages);
    m_documentMaps[slot] = false;
    m_index.SetAt(clipped, slot);
    ReleaseSlot(slot);
    CSize size;
    SImageReadFailure why;
    m_textures[slot] = LoadFile(clipped, 0, size, &why);
    if (m_textures[slot]) {
        m_names[slot] = clipped;
        m_sizes[slot] = size;
        return slot;
    }
    if (!m_inFallback)
        m_lastFailure = why;
    // A failed load gives its slot back at once.
    --m_count;
    m_index.RemoveKey(clipped);
    CX_Trace("CndLoad Failed: %s", clipped.c_str());
    return INVALID_IMAGE;
}

long CImageSet::ReLoad(char const* name, char const* fallback)
{
    long const slot = TryReLoad(name);
    return slot != INVALID_IMAGE ? slot : FailSafeImage(name, fallback);
}

long CImageSet::TryReLoad(char const* name)
{
    ChangeToWorkingRoot();
    long slot;
    if (!m_index.Lookup(name, slot)) {
        CX_Trace("   Failed Lookup in Reload:%s", name);
        return INVALID_IMAGE;
    }
    // Unsaved paintings have no file to come back from.
    if (FirstChar(name) == '?')
        return slot;
    // Read before the old image goes: other maps may show it, and a file
    // that cannot be read must not take it from them. A painted copy read
    // from its file stays paintable in place, as the undo steps that hold
    // its slot expect.
    bool const painted = m_textures[slot] && m_textures[slot]->GetLevelCount() == 1;
    CSize size;
    SImageReadFailure why;
    SGLTexture* texture = LoadFile(name, painted ? 1 : 0, size, &why);
    if (!texture) {
        if (!m_inFallback)
            m_lastFailure = why;
        CX_Trace("   Reload Failed - Bad Error: %s", name);
        return INVALID_IMAGE;
    }
    ReleaseSlot(slot);
    m_textures[slot] = texture;
    m_names[slot] = name;
    m_sizes[slot] = size;
    return slot;
}

// The fallback is tried once. A name and a fallback that differ only once
// clipped would otherwise send a failing fallback round ReLoad for ever.
long CImageSet::FailSafeImage(char const* name, char const* fallback)
{
    if (m_inFallback || !fallback || SString(name) == fallback) {
        SAssertFailedLine(__FILE__, __LINE__);
        return 0;
    }
    m_inFallback = true;
    long const slot = CndLoad(fallback, fallback);
    m_inFallback = false;
    return slot;
}

long CImageSet::LoadChosen(char const* path, char const* what)
{
    long const slot = TryLoad(path);
    if (slot != INVALID_IMAGE)
        return slot;
    std::string text = m_lastFailure.reason != SImageReadFailure::NONE
                           ? UnreadImageText("The image", path, m_lastFailure)
                           : "The image \"" + std::string(path ? path : "") + "\" was not loaded: Morva holds " +
                                 std::to_string(kMaxImages) + " images, as many as it can.";
    text += std::string(" The ") + what + " was left as it was.";
    CX_Trace("%s", text.c_str());
    SMessageBox(text.c_str(), MB_OK, 0);
    return INVALID_IMAGE;
}

long CImageSet::LazyCndLoad(char const* name, char const* fallback)
{
    SString const clipped = ClipFileName(name);
    long slot;
    if (m_index.Lookup(clipped, slot))
        return slot;
    if (IsFull())
        return FailSafeImage(name, fallback);
    ChangeToWorkingRoot();
    return CndLoad(name, fallback);
}

long CImageSet::Clone(long slot)
{
    if (!SCHECK(InUse(slot)) || !SCHECK(!IsFull()))
        return INVALID_IMAGE;
    // The image as the views show it, not as its file holds it now: the
    // copy takes the source's place in a material without a view drawing
    // anything new.
    SGLTexture const* source = m_textures[slot];
    SGLTexture* copy = source ? CreateTexture(CPoint(long(source->GetWidth()), long(source->GetHeight()))) : nullptr;
    if (!copy) {
        CX_Trace("Clone Failed: %s", m_names[slot].c_str());
        return INVALID_IMAGE;
    }
    std::memcpy(copy->GetPixels(), source->GetPixels(), size_t(source->GetWidth()) * source->GetHeight() * 4);
    copy->SetSingleLevel(true);
    // Uploaded now, where a context is current: the press that makes the
    // copy shows nothing, and the stroke's steps draw what they paint.
    copy->UnlockRect(0);
    SString name;
    name.Format("?%ld,Clone?%s.BMP", g_tex_counter++, m_names[slot].c_str());
    long const clone = m_count++;
    m_index.SetAt(name, clone);
    ReleaseSlot(clone);
    m_textures[clone] = copy;
    m_names[clone] = name;
    // A painted copy is the document's own, wherever its source lay.
    m_documentMaps[clone] = true;
    return clone;
}

// ---------------------------------------------------------------------------
// A document's maps

void CImageSet::BeginDocument(char const* documentPath)
{
    std::error_code error;
    std::string const here = std::filesystem::current_path(error).string();
    m_documentFolder = FolderOf(Resolved(documentPath ? documentPath : "", here));
    m_missingMaps.clear();
    m_unreadMaps.clear();
}

void CImageSet::EndDocument()
{
    m_documentFolder = SString();
    m_missingMaps.clear();
    m_unreadMaps.clear();
}

long CImageSet::LoadDocumentMap(char const* name, char const* fallback)
{
    char const first = FirstChar(name);
    if (m_documentFolder.IsEmpty() || first == 0 || first == '?' || first == '!')
        return CndLoad(name, fallback);
    SString const clipped = ClipFileName(name);
    std::string file = ExistingFile(clipped.str());
    SString load = name;
    if (file.empty()) {
        // Moved with its document, or saved where the document was saved
        // on another machine: the document's folder holds it.
        std::string const beside = ExistingFile(m_documentFolder.str() + "/" + BaseName(clipped.str()));
        if (!beside.empty()) {
            CX_Trace("Map %s found beside the document: %s", name, beside.c_str());
            file = beside;
            load = beside.c_str();
        }
    }
    long const slot = CndLoad(load, fallback);
    if (file.empty()) {
        if (std::find(m_missingMaps.begin(), m_missingMaps.end(), name) == m_missingMaps.end())
            m_missingMaps.push_back(name);
        return slot;
    }
    if (GetName(slot) != ClipFileName(load)) {
        // There, but not an image Morva reads: the user must hear why.
        auto const same = [&](SUnreadImage const& u) { return u.path == file; };
        if (std::none_of(m_unreadMaps.begin(), m_unreadMaps.end(), same))
            m_unreadMaps.push_back({file, m_lastFailure});
        return slot;
    }
    if (FolderOf(file) == m_documentFolder.str() && !IsDefaultMap(GetName(slot)))
        m_documentMaps[slot] = true;
    return slot;
}

// The default maps are the program's own, even beside a document saved in
// the folder that holds them.
bool CImageSet::IsDefaultMap(SString const& name)
{
    for (int kind = CFilePaths::FP_SCENE + 1; kind < CFilePaths::FP_OBJ; ++kind)
        if (ClipFileName(g_filepaths.GetDefaultFilePath(static_cast<CFilePaths::EFilePaths>(kind))) == name)
            return true;
    return false;
}

void CImageSet::SetDocumentMap(long slot, bool on)
{
    if (InUse(slot))
        m_documentMaps[slot] = on;
}

std::vector<CImageSet::SMapCopy> CImageSet::PlanDocumentMaps(char const* documentPath,
                                                            std::vector<long> const& slots) const
{
    std::error_code error;
    std::string const here = std::filesystem::current_path(error).string();
    std::string const folder = FolderOf(Resolved(documentPath ? documentPath : "", here));
    // Each map in use with its file, looked up once.
    std::map<long, std::string> files;
    for (long slot : slots)
        if (InUse(slot) && !files.count(slot))
            files[slot] = ExistingFile(m_names[slot].str());
    // Files in that folder that maps of this scene use already: no copy may
    // take their names.
    std::set<std::string> taken;
    for (auto const& [slot, file] : files)
        if (!file.empty() && FolderOf(file) == folder)
            taken.insert(file);
    std::vector<SMapCopy> copies;
    for (auto const& [slot, file] : files) {
        if (!IsDocumentMap(slot))
            continue;
        std::string const name = m_names[slot].str();
        if (name.empty() || name[0] == '?' || name[0] == '!')
            continue;
        if (!file.empty() && FolderOf(file) == folder)
            continue;
        // A map whose file is gone is written from the image, as a BMP.
        std::string base = BaseName(file.empty() ? name : file);
        if (file.empty() && !EndsWithNoCase(base, ".bmp"))
            base = base.substr(0, base.rfind('.') == std::string::npos ? base.size() : base.rfind('.')) + ".BMP";
        std::string to = folder + "/" + base;
        if (taken.count(to)) {
            size_t const dot = base.rfind('.');
            std::string const stem = base.substr(0, dot), ending = dot == std::string::npos ? "" : base.substr(dot);
            for (int n = 2; n < kMaxNumberedName && (taken.count(to) || IsRegularFile(to)); ++n)
                to = folder + "/" + stem + "_" + std::to_string(n) + ending;
        }
        taken.insert(to);
        SMapCopy copy{slot, file.c_str(), to.c_str(), true, false};
        if (IsRegularFile(to)) {
            copy.write = file.empty() || !SameBytes(file, to);
            copy.replaces = copy.write;
        }
        copies.push_back(copy);
    }
    return copies;
}

bool CImageSet::CopyDocumentMaps(std::vector<SMapCopy> const& copies)
{
    bool ok = true;
    for (SMapCopy const& copy : copies) {
        if (!InUse(copy.slot))
            continue;
        bool written = !copy.write;
        if (copy.write)
            written = copy.from.IsEmpty() ? ISaveTextureToFile(copy.to, m_textures[copy.slot])
                                          : CopyFileBytes(copy.from.str(), copy.to.str());
        if (!written) {
            CX_Trace("The map %s could not be written to %s", m_names[copy.slot].c_str(), copy.to.c_str());
            ok = false;
            continue;
        }
        CX_Trace("The map %s goes with the document to %s", m_names[copy.slot].c_str(), copy.to.c_str());
        Rename(copy.slot, copy.to);
    }
    return ok;
}

void CImageSet::Unindex(long slot, SString const& file)
{
    for (SString const& key : {file, ClipFileName(file)}) {
        long known;
        if (m_index.Lookup(key, known) && known == slot)
            m_index.RemoveKey(key);
    }
}

void CImageSet::Rename(long slot, SString const& path)
{
    if (!SCHECK(InUse(slot)))
        return;
    Unindex(slot, m_names[slot]);
    m_names[slot] = path;
    m_index.SetAt(ClipFileName(path), slot);
    m_documentMaps[slot] = true;
}

void CImageSet::MarkChanged(long slot)
{
    // Marked already, only its marked name leads here: every step of a
    // stroke asks.
    if (!InUse(slot) || FirstChar(m_names[slot]) == '?')
        return;
    SString const name = m_names[slot];
    Unindex(slot, name);
    m_names[slot] = "?" + name;
    m_index.SetAt(m_names[slot], slot);
}

long CImageSet::SlotOf(SGLTexture const* texture) const
{
    for (long slot = 0; texture && slot < m_count; ++slot)
        if (m_textures[slot] == texture)
            return slot;
    return INVALID_IMAGE;
}

SGLTexture* CImageSet::GetBump(long slot)
{
    if (!InUse(slot) || !m_textures[slot])
        return nullptr;
    if (!m_bumps[slot])
        m_bumps[slot] = CreateBumpMap(m_textures[slot]);
    return m_bumps[slot];
}

void CImageSet::FreeBump(long slot)
{
    if (slot < 0 || slot >= kMaxImages || !m_bumps[slot])
        return;
    m_bumps[slot]->Release();
    m_bumps[slot] = nullptr;
}

SGLTexture* CImageSet::Lookup(char const* name) const
{
    long slot;
    return m_index.Lookup(name, slot) && InUse(slot) ? m_textures[slot] : nullptr;
}

SGLTexture* CImageSet::GetTexture(long slot) const
{
    return InUse(slot) ? m_textures[slot] : nullptr;
}

SString CImageSet::GetName(long slot) const
{
    return InUse(slot) ? m_names[slot] : SString();
}

void CImageSet::SetName(long slot, SString const& name)
{
    if (SCHECK(InUse(slot)))
        m_names[slot] = name;
}

CSize CImageSet::GetSize(long slot) const
{
    return InUse(slot) ? m_sizes[slot] : CSize();
}

void IInitBmpHeader(unsigned char* header, long width, long height)
{
    InitBmpHeader(header, width, height);
}

bool ISaveTextureToFile(char const* path, SGLTexture* texture)
{
    if (!texture)
        return false;
    D3DSURFACE_DESC desc{};
    texture->GetLevelDesc(0, &desc);
    long const width = static_cast<long>(desc.Width), height = static_cast<long>(desc.Height);
    D3DLOCKED_RECT locked{};
    if (texture->LockRect(0, &locked, nullptr, 0x800) < 0)
        return false;

    SFile file;
    // Written beside the target and put in place whole, so a failed save
    // never leaves a half image under the name.
    bool ok = file.Open(path, SFile::modeWrite | SFile::modeSafe);
    if (ok) {
        unsigned char header[54];
        IInitBmpHeader(header, width, height);
        ok = file.Write(header, sizeof header) == 1;
        std::vector<unsigned char> row(static_cast<size_t>(BmpRowBytes(static_cast<int32_t>(width))), 0);
        auto const* bits = static_cast<unsigned char const*>(locked.pBits);
        for (long y = height - 1; ok && y >= 0; --y) {
            unsigned char const* texel = bits + y * locked.Pitch;
            for (long x = 0; x < width; ++x, texel += 4) {
                row[3 * x] = texel[2];
                row[3 * x + 1] = texel[1];
                row[3 * x + 2] = texel[0];
            }
            ok = file.Write(row.data(), static_cast<long>(row.size())) == 1;
        }
        ok = file.Close() == 0 && ok;
    }
    texture->UnlockRect(0);
    return ok;
}
