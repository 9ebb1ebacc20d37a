// A copy of a screen rectangle kept in a 512 x 512 texture, to be drawn back
// over the same place later. The device makes no texture for it, so the
// buffer stays empty: saving grabs nothing and restoring draws nothing.
#pragma once

#include "foundation/WinGeometry.h"

class SGLSurface;
class SGLTexture;

class CBaseBuffer {
public:
    // The side of the square texture the window is scaled onto.
    static constexpr long kSide = 512;

    CBaseBuffer() = default;

    // Asks the device for the texture; 0 on success.
    long Init();
    // Grabs the rectangle of the back buffer into the texture.
    long SaveRect(const CRect& r);
    // Copies the rectangle of src, scaled from the window onto the texture.
    long GrabRect(SGLSurface* src, const CRect& r);
    // Draws the texture back as a screen quad over the rectangle.
    long PutRect(const CRect& r);
    // False, drawing nothing, while there is no texture.
    bool RestoreRect(const CRect& r);

    void FreeBuffers() {}
    void SetSize() {}
    void CopyZRect(SGLSurface*, SGLSurface*, const CRect&) {}
    // Nothing uses a plain surface-to-surface copy: it copies nothing.
    void CopyRect(SGLSurface*, SGLSurface*, const CRect&) {}

    SGLTexture* Texture() const { return m_texture; }
    // A texture made elsewhere, since Init makes none here; not owned.
    void SetTexture(SGLTexture* texture) { m_texture = texture; }

private:
    SGLTexture* m_texture = nullptr;
};
