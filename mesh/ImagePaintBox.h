// The paint box: the selected item's texture maps and the brushes.
#pragma once

#include "foundation/SString.h"
#include "foundation/Vec.h"

// The brush records, by brush type.
enum : long {
    BRUSH_PAINT = 0,
    BRUSH_SMOOTH = 1,
    BRUSH_WIDGIT_MOVE = 2,
    BRUSH_WIDGIT_ROTATE = 3,
    BRUSH_WARP = 6,
    BRUSH_WARP_PINCH = 7,
    BRUSH_WARP_SMOOTH = 8,
    NUM_BRUSH_TYPES = 9
};

class CImagePaintBox {
public:
    // The first paint box made becomes gpPaintBox.
    CImagePaintBox();
    ~CImagePaintBox();
    CImagePaintBox(CImagePaintBox const&) = delete;
    CImagePaintBox& operator=(CImagePaintBox const&) = delete;

    // Per brush type: x strength, y size, z softness, w pinch. The widget
    // brushes read x as the falloff run, a fraction of the curve's points.
    CVec4 brushes[NUM_BRUSH_TYPES] = {
        {1, 8, 0.5f, 0},     {1, 8, 0.5f, 0},    {1, 8, 0.5f, 0},     {0.2f, 8, 0.5f, 0}, {1, 8, 0.5f, 0},
        {1, 8, 0.5f, 0},     {0.15f, 8, 0.5f, 0}, {0.15f, 8, 0.5f, 0.25f}, {1, 8, 0.5f, 0},
    };

    // Makes that map kind the one being painted.
    void SetActiveTextureType(unsigned long type) { activeTexture = type; }

    unsigned long activeTexture = 3;  // the map kind painted: base colour

    // Writes every unsaved (painted) texture of the store beside the document
    // as "<document stem>_i<n>.BMP", n counting up past the files that
    // exist, and names the slot after its file. A slot whose file could not
    // be written keeps its name and its pixels. False when any write failed.
    static bool SaveAllImages(SString const& documentPath);
    // Writes size bytes of saved pixels back into texture index of the
    // store (the undo of a stroke); sizes that do not match are refused.
    static void RestoreTexture(long index, unsigned char const* pixels, long size);
};

// The application's paint box; null before one is made.
extern CImagePaintBox* gpPaintBox;
