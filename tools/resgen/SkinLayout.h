// Where the GUI skin's pictures lie: the atlas size, the palette row and the
// grid cells the GUI draws, each with the kind of picture it holds.
#pragma once

#include "app/ToolManager.h"

#include <cstdint>
#include <iterator>
#include <vector>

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

// The cells besides the tool icons, which lie where the tool table says.
inline constexpr SkinCell kSkinCells[] = {
    {32, 1, 1, ESkinCellKind::Panel, "panel"},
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

// Every cell: the tool icons (24-texel grid, named by the tool's id) and
// the fixed cells.
inline std::vector<SkinCell> SkinCells()
{
    std::vector<SkinCell> cells;
    for (E_TOOL t = 0; t < NUM_TOOLS; ++t) {
        CToolDesc const* row = GetToolDesc(t);
        cells.push_back({24, int(row->iconCell.x), int(row->iconCell.y), ESkinCellKind::Icon, row->id.c_str()});
    }
    cells.insert(cells.end(), std::begin(kSkinCells), std::end(kSkinCells));
    return cells;
}

// The one overlap the GUI makes: the 16-grid pressed cell (1,7) and the
// 24-grid current-tool frame (1,5) share texels 24 to 31 across and 120 to
// 127 down, painted once for both.
constexpr int kSkinOverlapX0 = 24, kSkinOverlapY0 = 120, kSkinOverlapX1 = 32, kSkinOverlapY1 = 128;

// The panel fill: texels 6 to 25 of the 32-texel panel cell on both axes.
constexpr int kPanelFlatFrom = 6, kPanelFlatTo = 25;
