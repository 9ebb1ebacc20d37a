/*
 * Copies a window rectangle into a square texture and draws it back. The window maps onto the
 * whole texture, so a rectangle's place there follows from its coordinates and the window size;
 * saving and restoring must therefore use the same rectangle and an unchanged window size.
 * SaveRect fetches the back buffer and hands it to GrabRect, which samples it pixel by pixel,
 * while RestoreRect draws through PutRect once a texture is set.
 */
#include "solid/BaseBuffer.h"

#include "foundation/Trace.h"
#include "foundation/Vec.h"
#include "gui/GUIRenderPrimitives.h"
#include "render/GLDevice.h"

#include <algorithm>
#include <cstdint>

namespace {

// Locks that do not hold the system while the copy runs.
constexpr uint32_t kLockNoSysLock = 2048;

// Without a device the size is 0, which GrabRect takes as nothing to do and PutRect raises to 1
// before dividing.
int WindowWidth() { return gD3D ? gD3D->GetWindowWidth() : 0; }
int WindowHeight() { return gD3D ? gD3D->GetWindowHeight() : 0; }

} // namespace

long CBaseBuffer::Init()
{
    return SGLCreateTexture(gD3D, kSide, kSide, 1, 0, D3DFMT_X8R8G8B8, D3DPOOL_MANAGED, &m_texture);
}

long CBaseBuffer::SaveRect(const CRect& r)
{
    SASSERT(m_texture);
    if (!gD3D)
        return -1;
    SGLSurface* back = nullptr;
    long result = gD3D->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back);
    // A call that succeeds but delivers no surface is reported as -1, so the caller doesn't take
    // it for success.
    if (result < 0 || !back) {
        SASSERT(false);
        return result < 0 ? result : -1;
    }
    result = GrabRect(back, r);
    back->Release();
    return result;
}

// Returns 0 also when it gives up early, so 0 doesn't prove that pixels were copied.
long CBaseBuffer::GrabRect(SGLSurface* src, const CRect& r)
{
    int const W = WindowWidth(), H = WindowHeight();
    if (!m_texture || !src || W <= 0 || H <= 0)
        return 0;
    // In a 1024 x 768 window, (100, 75, 300, 225) becomes (50, 50, 150, 150).
    CRect t(r.left * kSide / W, r.top * kSide / H, r.right * kSide / W, r.bottom * kSide / H);
    D3DLOCKED_RECT from{}, to{};
    if (src->LockRect(&from, &r, kLockNoSysLock) < 0)
        return 0;
    if (m_texture->LockRect(0, &to, &t, kLockNoSysLock) < 0) {
        // The source is already locked here and must not stay so.
        src->UnlockRect();
        return 0;
    }
    // Starts zeroed: were it left unfilled, the bounds check below would refuse every pixel.
    D3DSURFACE_DESC desc{};
    src->GetDesc(&desc);
    auto const* srcBytes = static_cast<unsigned char const*>(from.pBits);
    auto* dstBytes = static_cast<unsigned char*>(to.pBits);
    float const rowScale = float(H) / float(kSide), colScale = float(W) / float(kSide);
    // Cuts a rectangle reaching past the window's right or bottom edge, so writing stops at texel
    // 511.
    long const rows = std::min<long>(t.Height(), kSide - t.top), cols = std::min<long>(t.Width(), kSide - t.left);
    for (long y = 0; y < rows; ++y) {
        // Nearest sampling, rounded down: with H = 768 the scale is 1.5, so y = 3 reads row r.top
        // + 4.
        long const sy = r.top + long(float(y) * rowScale);
        for (long x = 0; x < cols; ++x) {
            long const sx = r.left + long(float(x) * colScale);
            // Pixels outside the rectangle or the surface are not read.
            bool const inRect = sy < r.bottom && sx < r.right;
            if (!SCHECK(inRect && sy >= 0 && sx >= 0 && sy < long(desc.Height) && sx < long(desc.Width)))
                continue;
            unsigned char const* s = srcBytes + sy * from.Pitch + sx * 4;
            unsigned char* d = dstBytes + (t.top + y) * to.Pitch + (t.left + x) * 4;
            // The surface holds B, G, R (the bytes of its A8R8G8B8 words);
            // the texture R, G, B: the copy keeps the colour. Alpha is kept.
            d[0] = s[2];
            d[1] = s[1];
            d[2] = s[0];
        }
    }
    src->UnlockRect();
    return m_texture->UnlockRect(0);
}

long CBaseBuffer::PutRect(const CRect& r)
{
    // At least 1, to keep the divisions below defined without a window.
    float const W = float(std::max(WindowWidth(), 1)), H = float(std::max(WindowHeight(), 1));
    CVec2 const uv0((r.left + 1) / W, (r.top + 1) / H);
    CVec2 const uv1((r.right + 1) / W, (r.bottom + 1) / H);
    gGUIRenderManager.RenderPlainTexturenZ(m_texture, CVec2(float(r.left), float(r.top)),
                                           CVec2(float(r.Width()), float(r.Height())), uv0, uv1 - uv0);
    return 0;
}

bool CBaseBuffer::RestoreRect(const CRect& r)
{
    if (!m_texture)
        return false;
    // PutRect always returns 0, so true means only that a texture was there to draw.
    PutRect(r);
    return true;
}
