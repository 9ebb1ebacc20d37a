// The GUI skin: one atlas image with its alpha plane and the 24-colour
// palette read from its top row, and the primitives every panel, button,
// slider and menu draws with (skinned quads, icons, nine-slice borders, flat
// and gradient rectangles, outlined text). All draw in screen space.
#pragma once

#include "foundation/SString.h"
#include "foundation/Vec.h"
#include "foundation/WinGeometry.h"
#include "render/GLDevice.h"

#include <cstdint>

// A palette index, 0 to 23. The roles the GUI relies on:
using GUI_COLS = int;
constexpr GUI_COLS GUI_COL_VIEW_BACK = 0;         // answers 23 while posing
constexpr GUI_COLS GUI_COL_VIEW_CLEAR = 1;        // screenshots and view clears
constexpr GUI_COLS GUI_COL_VIEW_TEXT = 2;         // view labels and view-type buttons
constexpr GUI_COLS GUI_COL_VIEW_TEXT_SHADOW = 3;
constexpr GUI_COLS GUI_COL_SHADOW_TEXT = 4;
constexpr GUI_COLS GUI_COL_TEXT_SHADOW = 5;       // also the menu text shadow
constexpr GUI_COLS GUI_COL_OPTION_TEXT = 6;
constexpr GUI_COLS GUI_COL_OPTION_DISABLED = 7;
constexpr GUI_COLS GUI_COL_BOX_TEXT = 8;
constexpr GUI_COLS GUI_COL_BOX_LOWER_OUTLINE = 9;
constexpr GUI_COLS GUI_COL_EDIT_TEXT = 10;
constexpr GUI_COLS GUI_COL_EDIT_FILL = 11;
constexpr GUI_COLS GUI_COL_BOX_UPPER_OUTLINE = 12;
constexpr GUI_COLS GUI_COL_TOOLTIP_TEXT = 13;
constexpr GUI_COLS GUI_COL_TOOLTIP_OUTLINE = 14;
constexpr GUI_COLS GUI_COL_MENU_BACK = 17;
constexpr GUI_COLS GUI_COL_MENU_ACTIVE = 18;
constexpr GUI_COLS GUI_COL_MENU_TEXT = 19;
constexpr GUI_COLS GUI_COL_MENU_INVALID = 20;
constexpr GUI_COLS GUI_COL_MENU_BUTTON_TEXT = 21;
constexpr GUI_COLS GUI_COL_MENU_BORDER = 22;
constexpr GUI_COLS GUI_COL_VIEW_BACK_POSING = 23;
constexpr int kGuiPaletteSize = 24;

// Screen-space vertex with texture coordinates (format 260, 24 bytes).
struct TEXTURE_VERT {
    float x, y, z, rhw;
    float u, v;
};
static_assert(sizeof(TEXTURE_VERT) == 24, "format 260 is 24 bytes");

// Screen-space vertex with a colour and texture coordinates (format 324, 28 bytes).
struct TEXTURE_VERT_C1 {
    float x, y, z, rhw;
    D3DCOLOR colour;
    float u, v;
};
static_assert(sizeof(TEXTURE_VERT_C1) == 28, "format 324 is 28 bytes");

// Border trim flags: each takes a third off one side of the border's cell.
constexpr unsigned long kBorderTrimLeft = 1, kBorderTrimRight = 2, kBorderTrimTop = 4, kBorderTrimBottom = 8;

class GUIRenderManager {
public:
    GUIRenderManager() = default;
    ~GUIRenderManager();
    GUIRenderManager(GUIRenderManager const&) = delete;
    GUIRenderManager& operator=(GUIRenderManager const&) = delete;

    // Loads the atlas and merges the alpha image's red plane into its alpha.
    // False (and no atlas) when the skin cannot be read, with the reader's
    // reason in why when it is given, or is unusable; a missing or
    // mismatched alpha image leaves the atlas opaque.
    bool UpdateFromFile(SString const& skinPath, SString const& alphaPath, SImageReadFailure* why = nullptr);
    // Drops the atlas and the palette.
    void Release();
    bool HasSkin() const { return skin != nullptr; }

    // Palette entry i (ARGB); 0 gives the posing background while posing.
    D3DCOLOR GetColour(GUI_COLS i) const;

    // Level 0 of the atlas, for reading and writing.
    bool LockTarget();
    void UnlockTarget();

    void RenderPlainTex(CVec2 const& pos, CVec2 const& size, CVec2 const& uvOrigin, CVec2 const& uvSize);
    // Atlas cell `cell` of a grid of `cellSize` cells, at its own size or stretched.
    void RenderIcon(CVec2 const& pos, CPoint const& cell, CPoint const& cellSize);
    void RenderIcon(CVec2 const& pos, CVec2 const& drawSize, CPoint const& cell, CPoint const& cellSize);
    // A nine-slice panel: corners keep a third of the cell's pixel size.
    void RenderBorder(CVec2 const& pos, CVec2 const& size, CPoint const& cell, CPoint const& cellSize,
                      unsigned long flags);
    // A nine-slice frame without its centre, grown by inset on every side.
    void RenderInnerBorder(CVec2 const& pos, CVec2 const& size, CPoint const& cell, CPoint const& cellSize,
                           long inset);
    // Any texture (maps, thumbnails): point-sampled with no depth test, or
    // shown only where something nearer than the far plane was drawn.
    void RenderPlainTextureZ(SGLTexture* texture, CVec2 const& pos, CVec2 const& size, CVec2 const& uvOrigin,
                             CVec2 const& uvSize);
    void RenderPlainTexturenZ(SGLTexture* texture, CVec2 const& pos, CVec2 const& size, CVec2 const& uvOrigin,
                              CVec2 const& uvSize);
    // Vertical and horizontal gradients and a flat square.
    void RenderRect(CVec2 const& pos, float w, float h, D3DCOLOR topColour, D3DCOLOR bottomColour);
    void RenderRectH(CVec2 const& pos, float w, float h, D3DCOLOR leftColour, D3DCOLOR rightColour);
    void RenderSquare(CVec2 const& pos, float size, D3DCOLOR colour);

    // What the draws above send: an icon's UV origin and size, and the 4 x 4
    // vertex grids (row x 4 + column) of the two borders.
    void IconUV(CPoint const& cell, CPoint const& cellSize, CVec2* uvOrigin, CVec2* uvSize) const;
    void BorderVertices(CVec2 const& pos, CVec2 const& size, CPoint const& cell, CPoint const& cellSize,
                        unsigned long flags, TEXTURE_VERT out[16]) const;
    void InnerBorderVertices(CVec2 const& pos, CVec2 const& size, CPoint const& cell, CPoint const& cellSize,
                             long inset, TEXTURE_VERT out[16]) const;

    void RenderPlainText(char const* text, D3DCOLOR colour, CVec2 const& pos);
    // Label text with a one-pixel shadow.
    void RenderViewText(char const* text, CPoint const& p);
    void RenderEditTextBox(char const* text, CVec2 const& pos, CVec2 const& size);
    // Text outlined by four diagonal copies.
    void RenderTextBox(char const* text, CVec2 const& pos, CVec2 const& size);
    void RenderTextBox(char const* text, D3DCOLOR textColour, D3DCOLOR outlineColour, CVec2 const& pos,
                       CVec2 const& size);

    SGLTexture* skin = nullptr;
    uint32_t skinWidth = 0;
    uint32_t skinHeight = 0;
    uint32_t lockPitch = 0;
    void* lockBits = nullptr;
    D3DCOLOR palette[kGuiPaletteSize] = {};
    float invSkinWidth = 0.0f;
};

extern GUIRenderManager gGUIRenderManager;

// Loads "GUI.BMP" with "GUI_Alpha.BMP" and the font at start-up. A file that
// cannot be used is traced and named to the user in one message; the GUI
// then draws without it. False when either failed.
bool LoadGuiResources();
