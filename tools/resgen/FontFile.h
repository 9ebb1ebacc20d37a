// The bitmap font file: the printable ASCII glyphs rasterised from DejaVu
// Sans into one texture, with each glyph's rectangle.
#pragma once

#include <string>

// The pixel size the GUI's text is set at: about six pixels a character.
constexpr int kFontPixelSize = 10;
// Texture sides; powers of two that hold all 96 cells.
constexpr int kFontTextureWidth = 256;
constexpr int kFontTextureHeight = 64;
// The tallest line the GUI's rows leave room for.
constexpr int kFontMaxLineHeight = 14;

// Writes "font.bin" and the DejaVu licence beside it; false when the font
// cannot be rasterised or a file cannot be written.
bool WriteFontFile(std::string const& folder);
