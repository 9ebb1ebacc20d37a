/*
 * Shrinks the current back buffer to a fixed-size picture and stores it as a 16-bit width, a
 * 16-bit height and raw pixels. Saving sizes the pixel buffer, has the frame locked and sampled
 * straight into it, then writes it out. Restoring checks the stored size against the bytes left
 * before it allocates, and replaces the members only after a full read.
 */
#include "scene/Thumbnail.h"

#include "foundation/SArchive.h"
#include "foundation/Trace.h"
#include "render/GLDevice.h"

#include <algorithm>
#include <cmath>
#include <cstring>

CThumbnail g_thumbnail;

void CThumbnail::Sample(unsigned char const* frame, uint32_t width, uint32_t height, int32_t pitch, bool mode,
                        unsigned char* out)
{
    if (!frame || width == 0 || height == 0) {
        std::memset(out, 0, size_t(kSize) * kSize * 4);
        return;
    }
    uint32_t const W = width, H = height;
    for (uint32_t r = 0; r < kSize; ++r) {
        // The product is taken in 64 bits so a tall frame can't overflow it. With H = 1080 the
        // last row, r = 95, reads 1068, or 534 in the second mode.
        uint32_t row = uint32_t((uint64_t(r) * H) / kSize);
        if (mode)
            row /= 2;
        row = std::min(row, H - 1);
        unsigned char const* src = frame + ptrdiff_t(row) * pitch;
        for (uint32_t c = 0; c < kSize; ++c) {
            // The middle three quarters of the width (of its right half in
            // the second mode).
            double const s = (double(c) / kSize - 0.5) * 0.75 + 0.5;
            // With W = 1920, c = 0 gives s = 0.125 and column 240, or 960 + 120 = 1080 in the
            // second mode.
            uint32_t col = mode ? W / 2 + uint32_t(std::floor(0.5 * W * s)) : uint32_t(std::floor(W * s));
            col = std::min(col, W - 1);
            std::memcpy(out + (size_t(r) * kSize + c) * 4, src + size_t(col) * 4, 4);
        }
    }
}

bool CThumbnail::GrabFrame()
{
    if (!gD3D)
        return false;
    SGLSurface* surface = nullptr;
    if (gD3D->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &surface) != 0 || !surface)
        return false;
    D3DSURFACE_DESC desc;
    D3DLOCKED_RECT locked;
    bool ok = surface->GetDesc(&desc) == 0 && surface->LockRect(&locked, nullptr, 0) == 0 && locked.pBits
              && locked.Pitch >= int32_t(desc.Width * 4);
    if (ok) {
        Sample(static_cast<unsigned char const*>(locked.pBits), desc.Width, desc.Height, locked.Pitch, m_mode,
               m_pixels.data());
        surface->UnlockRect();
    }
    surface->Release();
    return ok;
}

void CThumbnail::InternalSaveCore(SFile* file)
{
    m_width = m_height = kSize;
    // Must come before GrabFrame, which writes through data() and never resizes.
    m_pixels.assign(size_t(kSize) * kSize * 4, 0);
    if (!GrabFrame())
        std::fill(m_pixels.begin(), m_pixels.end(), 0);
    SArchive ar(file, SArchive::store);
    ar << uint16_t(m_width) << uint16_t(m_height);
    ar.Write(m_pixels.data(), long(m_pixels.size()));
}

void CThumbnail::InternalRestoreCore(SFile* file)
{
    m_pixels.clear();
    m_width = m_height = 0;
    SArchive ar(file, SArchive::load);
    uint16_t width = 0, height = 0;
    ar >> width >> height;
    // Two 16-bit sides can need about 17 billion bytes, too many for 32 bits.
    long long const bytes = 4LL * width * height;
    if (ar.Failed() || bytes > ar.BytesLeft()) {
        CX_Trace("Thumbnail: %u x %u pixels do not fit the %lld bytes left", unsigned(width), unsigned(height),
                 ar.BytesLeft());
        file->NoteBrokenData();
        return;
    }
    std::vector<unsigned char> pixels(size_t(bytes), 0);
    // A failed read returns with the picture still empty and 0 x 0.
    if (bytes > 0 && !ar.Read(pixels.data(), unsigned(bytes)))
        return;
    m_pixels.swap(pixels);
    m_width = width;
    m_height = height;
}
