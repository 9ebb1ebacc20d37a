// The GUI skin: "GUI.BMP" (colours and the palette row) and "GUI_Alpha.BMP"
// (the atlas alpha in its red byte), painted from the cell table.
#pragma once

#include "Canvas.h"

#include <string>

// The palette, ARGB; the roles are the GUI's (index 0 view background, 1 the
// views' clear colour, 17 to 22 the text menus, ...).
extern uint32_t const kSkinPalette[24];
// The panel cell's flat fill.
constexpr Rgba kPanelFill = RgbaOf(74, 78, 86);

// Paints the whole atlas.
Canvas PaintSkin();
// Writes both images; false when one cannot be written or the fonts the
// icons are drawn with are missing.
bool WriteSkin(std::string const& folder);
