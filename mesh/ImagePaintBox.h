// The paint box: the selected item's texture maps and the brushes.
#pragma once

#include "foundation/SString.h"
#include "foundation/Vec.h"

#include <cstdint>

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

// The paint box's colour slots: 0 base, 1 highlight (the selected item's
// material colours), 2 background, 3 paint colour.
using APP_COLOUR_ID = long;
constexpr APP_COLOUR_ID NUM_APP_COLOURS = 4;

class CEditItem;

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

    // The brush record of the current tool, and its name ("Paint" for the
    // records no tool chooses).
    static long GetBrushType();
    static SString GetBrushTypeName();

    // Bakes the item into the map being painted; the bakes are not built
    // yet, so nothing changes.
    void ApplyChild(CEditItem*) {}

    // Makes that map kind the one being painted.
    void SetActiveTextureType(unsigned long type) { activeTexture = type; }

    unsigned long activeTexture = 3;  // the map kind painted: base colour

    // Packed ARGB of a colour slot; 0 for an id outside 0..3.
    uint32_t GetColour(APP_COLOUR_ID id) const;
    // The file of the map being painted in the selected item's material
    // (where the texture open panel starts); empty without one.
    SString GetActiveTexturePath() const;
    // The name of the map kind being painted.
    SString GetTextureName() const;
    // "Base", "Highlight", "Background", "Paint"; empty outside 0..3.
    static SString GetColourName(APP_COLOUR_ID id);

    // The colour slot the colour buttons and sliders edit.
    APP_COLOUR_ID activeColourType = 0;
    uint32_t colours[NUM_APP_COLOURS] = {0xFFFFFFFF, 0xFFFFFFFF, 0xFF000000, 0xFFFFFFFF};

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
