// Where the GUI skin's pictures lie: the atlas size, the palette row and the
// grid cells the GUI draws, each with the kind of picture it holds.
#pragma once

#include <cstdint>

constexpr int kSkinSize = 256;       // square: icons divide both axes by the width
constexpr int kSkinPaletteCount = 24;  // texels 0 to 23 of the top row

enum class ESkinCellKind : uint8_t {
    Panel,      // nine-slice, opaque, flat inside its trims
    Frame,      // drawn over a button: transparent centre
    NineSlice,  // frame in the outer third
    Icon,       // transparent one-texel margin
};

struct SkinCell {
    int size;  // the grid's cell side in texels
    int col, row;
    ESkinCellKind kind;
    char const* name;  // the painter that draws it
};

inline constexpr SkinCell kSkinCells[] = {
    {32, 1, 1, ESkinCellKind::Panel, "panel"},
    // Tool icons, at the tool table's cells.
    {24, 3, 0, ESkinCellKind::Icon, "tSelect"},
    {24, 4, 0, ESkinCellKind::Icon, "tCLathe"},
    {24, 5, 0, ESkinCellKind::Icon, "tCLine"},
    {24, 6, 0, ESkinCellKind::Icon, "tCLoft"},
    {24, 9, 4, ESkinCellKind::Icon, "tCBone"},
    {24, 8, 1, ESkinCellKind::Icon, "tCSketch"},
    {24, 3, 1, ESkinCellKind::Icon, "tCAdd"},
    {24, 6, 1, ESkinCellKind::Icon, "tCRedraw"},
    {24, 5, 1, ESkinCellKind::Icon, "tCDRedraw"},
    {24, 5, 2, ESkinCellKind::Icon, "tCTrim"},
    {24, 6, 2, ESkinCellKind::Icon, "tCRule"},
    {24, 4, 1, ESkinCellKind::Icon, "tMove"},
    {24, 3, 2, ESkinCellKind::Icon, "tRotate"},
    {24, 4, 2, ESkinCellKind::Icon, "tScale"},
    {24, 3, 3, ESkinCellKind::Icon, "tWidgit"},
    {24, 6, 3, ESkinCellKind::Icon, "tWidRot"},
    {24, 4, 3, ESkinCellKind::Icon, "tPaint"},
    {24, 5, 3, ESkinCellKind::Icon, "tSmooth"},
    {24, 4, 4, ESkinCellKind::Icon, "tDropcol"},
    {24, 5, 4, ESkinCellKind::Icon, "tDropsurf"},
    {24, 6, 4, ESkinCellKind::Icon, "tDropmod"},
    {24, 3, 4, ESkinCellKind::Icon, "tPan"},
    {24, 3, 5, ESkinCellKind::Icon, "tOrbit"},
    {24, 4, 5, ESkinCellKind::Icon, "tZoom"},
    {24, 7, 3, ESkinCellKind::Icon, "tWarpAdd"},
    {24, 8, 3, ESkinCellKind::Icon, "tWarpSub"},
    {24, 9, 3, ESkinCellKind::Icon, "tWarpSmooth"},
    {24, 7, 4, ESkinCellKind::Icon, "tWarpSize"},
    {24, 8, 4, ESkinCellKind::Icon, "tWarpPinch"},
    {24, 7, 5, ESkinCellKind::Icon, "tWarpInflate"},
    {24, 5, 5, ESkinCellKind::Icon, "tWarpDeflate"},
    {24, 8, 5, ESkinCellKind::Icon, "tWarpFlatten"},
    {24, 6, 5, ESkinCellKind::Icon, "tWarpFlattenLocal"},
    {24, 9, 5, ESkinCellKind::Icon, "tWarpNoise"},
    {24, 2, 0, ESkinCellKind::Icon, "toolSetMark"},
    {24, 1, 5, ESkinCellKind::Frame, "currentToolFrame"},
    {24, 3, 7, ESkinCellKind::Frame, "selectedToolFrame"},
    {24, 1, 7, ESkinCellKind::Icon, "pressed24"},
    {24, 6, 7, ESkinCellKind::Icon, "orbit"},
    {24, 7, 7, ESkinCellKind::Icon, "zoom"},
    {24, 8, 7, ESkinCellKind::Icon, "centre"},
    {16, 0, 3, ESkinCellKind::Icon, "drag"},
    {16, 1, 3, ESkinCellKind::Icon, "hide"},
    {16, 1, 5, ESkinCellKind::Icon, "unpinned"},
    {16, 3, 5, ESkinCellKind::Icon, "pinned"},
    {16, 1, 7, ESkinCellKind::Icon, "pressed16"},
    {16, 1, 2, ESkinCellKind::NineSlice, "innerFrame"},
    {16, 3, 13, ESkinCellKind::Icon, "checkOff"},
    {16, 4, 13, ESkinCellKind::Icon, "checkOn"},
    {16, 1, 13, ESkinCellKind::Icon, "radioOff"},
    {16, 2, 13, ESkinCellKind::Icon, "radioOn"},
    {16, 0, 9, ESkinCellKind::Icon, "layoutMark"},
    {16, 0, 14, ESkinCellKind::Icon, "layoutPressed"},
    {16, 0, 15, ESkinCellKind::Icon, "layout0"},
    {16, 1, 15, ESkinCellKind::Icon, "layout1"},
    {16, 2, 15, ESkinCellKind::Icon, "layout2"},
    {16, 3, 15, ESkinCellKind::Icon, "layout3"},
    {16, 4, 15, ESkinCellKind::Icon, "layout4"},
    {16, 5, 15, ESkinCellKind::Icon, "layout5"},
    {16, 0, 11, ESkinCellKind::Icon, "savedMark"},
    {16, 0, 13, ESkinCellKind::Icon, "activeMapMark"},
    {8, 0, 10, ESkinCellKind::Icon, "sliderPointer"},
    {8, 0, 11, ESkinCellKind::Icon, "sliderPointerAlt"},
};

// The one overlap the GUI makes: the 16-grid pressed cell (1,7) and the
// 24-grid current-tool frame (1,5) share texels 24 to 31 across and 120 to
// 127 down, painted once for both.
constexpr int kSkinOverlapX0 = 24, kSkinOverlapY0 = 120, kSkinOverlapX1 = 32, kSkinOverlapY1 = 128;

// The panel fill: texels 6 to 25 of the 32-texel panel cell on both axes.
constexpr int kPanelFlatFrom = 6, kPanelFlatTo = 25;
