/*
 * Rasterises character codes 32 to 127 into one alpha sheet, packed left to right in rows, then
 * writes the sheet and its cell table as font.bin with a licence text beside it. GlyphRaster
 * supplies the coverage images; the packing loop gives each code a cell, clips the ink to it and
 * boxes an inkless code other than the space. Cells are stored in code order, so a glyph's entry
 * is its code less 32. Nothing is written until packing has succeeded.
 */
#include "FontFile.h"

#include "GlyphRaster.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <vector>

namespace {

constexpr int kFirstCode = 32, kGlyphCount = 96;
// Empty texels between cells, so filtered sampling never reaches a neighbour.
constexpr int kCellGap = 1;

struct CellRect {
    int x, y, w, h;
};

// Lowest byte first whatever the host's byte order: 256 becomes 0, 1, 0, 0.
void PutU32(std::vector<unsigned char>& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<unsigned char>(v >> (8 * i)));
}

void PutF32(std::vector<unsigned char>& out, float f)
{
    uint32_t bits;
    std::memcpy(&bits, &f, 4);
    PutU32(out, bits);
}

// A box for codes the font has no ink for, so every glyph shows something.
void DrawBox(std::vector<uint8_t>& alpha, CellRect const& c, int ascent)
{
    // Bounds are inclusive. With an ascent of 10 and a cell 6 wide the box takes columns 1 to 4
    // and rows 3 to 9, ending just above the baseline.
    int const x0 = c.x + 1, x1 = c.x + std::max(2, c.w - 2), y0 = c.y + std::max(0, ascent - 7),
              y1 = c.y + ascent - 1;
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x)
            if (y == y0 || y == y1 || x == x0 || x == x1)
                alpha[size_t(y) * kFontTextureWidth + x] = 255;
}

} // namespace

bool WriteFontFile(std::string const& folder)
{
    GlyphRaster raster(DejaVuPath("DejaVuSans.ttf"), kFontPixelSize);
    if (!raster.Ok()) {
        std::fprintf(stderr, "morva_resgen: cannot open %s\n", DejaVuPath("DejaVuSans.ttf").c_str());
        return false;
    }
    int const ascent = raster.Ascent();
    // Where the cap cuts the height, the baseline stays put and the clipping below drops the
    // lowest rows.
    int const lineHeight = std::min(kFontMaxLineHeight, ascent + raster.Descent());

    std::vector<uint8_t> alpha(size_t(kFontTextureWidth) * kFontTextureHeight, 0);
    std::vector<CellRect> cells;
    int penX = 0, penY = 0;
    for (int code = kFirstCode; code < kFirstCode + kGlyphCount; ++code) {
        RasterGlyph const g = raster.Render(uint32_t(code));
        int const w = std::max(1, g.advance);
        if (penX + w > kFontTextureWidth) {
            penX = 0;
            penY += lineHeight + kCellGap;
        }
        // With the line height at its cap of 14, rows start at 0, 15, 30 and 45; a fifth would end
        // at 74, past the 64 texels, and fail.
        if (penY + lineHeight > kFontTextureHeight) {
            std::fprintf(stderr, "morva_resgen: the glyphs do not fit the font texture\n");
            return false;
        }
        CellRect const cell{penX, penY, w, lineHeight};
        // One baseline for every glyph: the drawer knows no bearings.
        for (int y = 0; y < g.height; ++y)
            for (int x = 0; x < g.width; ++x) {
                // top counts up from the baseline while texture rows count down: with ascent 10
                // and top 7 the ink starts 3 rows into the cell.
                int const tx = cell.x + g.left + x, ty = cell.y + ascent - g.top + y;
                if (tx < cell.x || tx >= cell.x + cell.w || ty < cell.y || ty >= cell.y + cell.h)
                    continue;
                uint8_t& a = alpha[size_t(ty) * kFontTextureWidth + tx];
                a = std::max(a, g.coverage[size_t(y) * g.width + x]);
            }
        // Looks at the cell after clipping, so a glyph whose ink was all cut off also gets a box.
        bool inked = false;
        for (int y = cell.y; y < cell.y + cell.h && !inked; ++y)
            for (int x = cell.x; x < cell.x + cell.w; ++x)
                inked = inked || alpha[size_t(y) * kFontTextureWidth + x] > 0;
        if (!inked && code != ' ')
            DrawBox(alpha, cell, ascent);
        cells.push_back(cell);
        penX += w + kCellGap;
    }

    std::vector<unsigned char> out;
    out.insert(out.end(), {'S', 'F', 'N', 'T'});
    PutU32(out, kFontTextureWidth);
    PutU32(out, kFontTextureHeight);
    for (CellRect const& c : cells) {
        PutF32(out, float(c.x) / kFontTextureWidth);
        PutF32(out, float(c.y) / kFontTextureHeight);
        PutF32(out, float(c.x + c.w) / kFontTextureWidth);
        PutF32(out, float(c.y + c.h) / kFontTextureHeight);
    }
    // White texels with the coverage as alpha, in the texture's byte order.
    for (uint8_t a : alpha)
        out.insert(out.end(), {255, 255, 255, a});
    out.insert(out.end(), {'T', 'N', 'F', 'S'});

    std::string const path = folder + "/font.bin";
    std::ofstream file(path, std::ios::binary);
    file.write(reinterpret_cast<char const*>(out.data()), std::streamsize(out.size()));
    // Closing flushes the buffer, so the test after it also catches a write that fails late.
    file.close();
    if (!file) {
        std::fprintf(stderr, "morva_resgen: cannot write %s\n", path.c_str());
        return false;
    }
    std::ifstream licence(DejaVuLicencePath(), std::ios::binary);
    std::ofstream copy(folder + "/font.bin.LICENSE", std::ios::binary);
    copy << "font.bin is rasterised from DejaVu Sans (Debian package fonts-dejavu-core).\n\n";
    if (licence)
        copy << licence.rdbuf();
    copy.close();
    // The font file is already written by now and stays even when this step returns false.
    if (!licence || !copy) {
        std::fprintf(stderr, "morva_resgen: cannot write the DejaVu licence beside %s\n", path.c_str());
        return false;
    }
    return true;
}
