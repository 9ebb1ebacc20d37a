// CEditTexture: a paintable copy of one texture-store image, of the kind an
// item's paint-texture layers hold, with its own brush, spots, strokes, a
// bake of another item's shape and a BMP save.
#pragma once

#include "foundation/SString.h"
#include "foundation/Vec.h"

class CEditItem;
class SGLTexture;

class CEditTexture {
public:
    // A copy of the store slot's image file.
    explicit CEditTexture(long slot);
    ~CEditTexture();
    CEditTexture(CEditTexture const&) = delete;
    CEditTexture& operator=(CEditTexture const&) = delete;

    // Replaces the texture with a single-level copy of the slot's file.
    // False, with no texture, when the file cannot be read (a painted slot
    // not yet saved has none).
    bool UpdateFromDX(long slot);

    bool LockTarget();
    void UnlockTarget();
    // Copies size bytes back in, when they are exactly the texels.
    void RestoreTexture(unsigned char const* bytes, long size);
    // No copy is kept: only locks and unlocks.
    void SaveForUndo();

    // One brush spot at uv.
    void PaintPoint(CVec2 const& uv);
    // Spots from a to b; a stroke more than a quarter across in u goes the
    // short way, round the seam at u = 1.
    void PaintStroke(CVec2 const& a, CVec2 const& b);
    // With the texture locked: blends the brush colour into the one texel
    // under uv by the colour's alpha.
    void InternalPaintPoint(CVec2 const& uv);
    // With the texture locked: one brush spot. Ctrl picks the colour under
    // its centre, Shift smooths, and otherwise it paints towards the brush
    // colour (the inverted colour with a negative strength).
    void InternalPaintBrush(CVec2 const& uv);

    // Where the target's rays along its normals, as long as its "Morva
    // Displacement", hit the source's triangles, the texel rises to the grey
    // level of the hit's distance. kind is not read.
    void ApplyEditItem(CEditItem* target, CEditItem* source, long kind);

    // Asks for a BMP name (starting at the file name) and writes the texture
    // there; name is the chosen path. False without a texture, on Cancel or
    // when the write fails.
    bool SaveTexture(SString& name);

    long GetSlot() const { return m_slot; }
    SGLTexture* GetTexture() const { return m_texture; }
    long GetWidth() const { return m_width; }
    long GetHeight() const { return m_height; }
    SString const& GetFileName() const { return m_fileName; }

    // Live instances.
    static long edittexcount;

    CVec4 brushColour{1, 1, 1, 1};  // red, green, blue, alpha
    CVec4 brush{0.5f, 6, 1, 0};      // strength, size in texels, softness

private:
    void ReleaseTexture();

    long m_slot;
    SGLTexture* m_texture = nullptr;  // owned
    long m_width = 0, m_height = 0, m_texelCount = 0;
    long m_lockCount = 0;
    long m_pitch = 0;
    unsigned char* m_bits = nullptr;
    SString m_fileName;
};
