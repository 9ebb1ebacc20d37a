#include "mesh/ImageSet.h"

#include "foundation/FilePaths.h"
#include "foundation/SFile.h"
#include "foundation/Trace.h"
#include "render/BitmapFile.h"
#include "render/GLDevice.h"

#include <cctype>
#include <vector>

CImageSet g_imageset;
long g_tex_counter = 0;

namespace {

bool IsSeparator(char c) { return c == '/' || c == '\\'; }

char FirstChar(char const* s) { return s ? s[0] : 0; }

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

SGLTexture* CImageSet::LoadFile(char const* name, unsigned mipLevels, CSize& size)
{
    SGLTexture* texture = nullptr;
    D3DXIMAGE_INFO info{};
    if (SCreateTextureFromFileExA(gD3D, name, 0, 0, mipLevels, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, 0, 0,
                                  0, &info, nullptr, &texture) != 0)
        return nullptr;
    size = CSize(static_cast<int>(info.Width), static_cast<int>(info.Height));
    return texture;
}

long CImageSet::CndLoad(char const* name, char const* fallback)
{
    ChangeToWorkingRoot();
    SString const clipped = ClipFileName(name);
    SASSERT(FirstChar(clipped) != '?');
    // A known name needs no new slot, so it is served even when the store
    // is full.
    long known;
    if (m_index.Lookup(clipped, known))
        return ReLoad(clipped, fallback);
    if (FirstChar(clipped) == '!')
        return 0;
    if (IsFull())
        return FailSafeImage(name, fallback);

    long const slot = m_count++;
    SASSERT(m_count < kMaxImages);
    m_index.SetAt(clipped, slot);
    ReleaseSlot(slot);
    CSize size;
    m_textures[slot] = LoadFile(clipped, 0, size);
    if (m_textures[slot]) {
        m_names[slot] = clipped;
        m_sizes[slot] = size;
        return slot;
    }
    // A failed load gives its slot back at once.
    --m_count;
    m_index.RemoveKey(clipped);
    CX_Trace("CndLoad Failed: %s", clipped.c_str());
    return FailSafeImage(name, fallback);
}

long CImageSet::ReLoad(char const* name, char const* fallback)
{
    ChangeToWorkingRoot();
    long slot;
    if (!m_index.Lookup(name, slot)) {
        CX_Trace("   Failed Lookup in Reload:%s", name);
        return FailSafeImage(name, fallback);
    }
    // Unsaved paintings have no file to come back from.
    if (FirstChar(name) == '?')
        return slot;
    ReleaseSlot(slot);
    CSize size;
    m_textures[slot] = LoadFile(name, 0, size);
    if (!m_textures[slot]) {
        CX_Trace("   Reload Failed - Bad Error: %s", name);
        return FailSafeImage(name, fallback);
    }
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
    SString name;
    name.Format("?%ld,Clone?%s.BMP", g_tex_counter++, m_names[slot].c_str());
    long const clone = m_count++;
    m_index.SetAt(name, clone);
    ReleaseSlot(clone);
    ChangeToWorkingRoot();
    CSize size;
    m_textures[clone] = LoadFile(m_names[slot], 1, size);
    if (!m_textures[clone]) {
        // As with a failed load, the slot goes back: an empty slot must not
        // be handed out for painting.
        --m_count;
        m_index.RemoveKey(name);
        CX_Trace("Clone Failed: %s", m_names[slot].c_str());
        return INVALID_IMAGE;
    }
    m_names[clone] = name;
    return clone;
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
