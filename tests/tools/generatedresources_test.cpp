// The GUI skin, bitmap font and cursor images the resource generator writes
// into the build's resources folder, read back as their readers take them.
#include "tools/resgen/Cursors.h"
#include "tools/resgen/FontFile.h"
#include "tools/resgen/SkinLayout.h"

#include <gtest/gtest.h>
#include <tiffio.h>

#include <array>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

namespace {

std::string ResourcePath(std::string const& name) { return std::string(MORVA_RESOURCE_DIR) + "/" + name; }

// A file that cannot be opened gives an empty vector instead of an error. Bmp turns that into a
// size of 0 by its length test.
std::vector<uint8_t> ReadAll(std::string const& path)
{
    std::ifstream f(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

// Little-endian whatever the host's byte order. Each byte is widened to 32 bits first, so the
// shift by 24 cannot run into a sign bit. There is no bounds check: at + 3 must lie inside b.
uint32_t U32(std::vector<uint8_t> const& b, size_t at)
{
    return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
}

// A 24-bit BMP read the way the skin loader takes it: 54-byte header,
// uncompressed, texel (x, y) with y from the top.
struct Bmp {
    std::vector<uint8_t> bytes;
    // Both stay 0 unless the header fits and all the rows are there, so a test checks the size
    // before it calls At.
    int width = 0, height = 0;

    explicit Bmp(std::string const& name) : bytes(ReadAll(ResourcePath(name)))
    {
        // The length is tested first, which keeps the header reads that follow in range. Checked
        // are the pixel offset (10), the bits per pixel (28) and the compression (30).
        if (bytes.size() < 54 || bytes[0] != 'B' || bytes[1] != 'M' || U32(bytes, 10) != 54 ||
            (bytes[28] | bytes[29] << 8) != 24 || U32(bytes, 30) != 0)
            return;
        width = int(U32(bytes, 18));
        height = int(U32(bytes, 22));
        // A file cut short gets its size taken back to 0.
        if (bytes.size() < 54 + size_t(Stride()) * height)
            width = height = 0;
    }
    // BMP rows are padded to a multiple of 4 bytes: a width of 5 gives 15 bytes of texels, (15 +
    // 3) & ~3 = 16.
    int Stride() const { return (width * 3 + 3) & ~3; }
    // R, G, B.
    std::array<uint8_t, 3> At(int x, int y) const
    {
        // The rows are stored bottom-up, so y = 0 is the last row in the file. Each texel is
        // stored blue first.
        uint8_t const* p = &bytes[54 + size_t(height - 1 - y) * Stride() + 3 * x];
        return {p[2], p[1], p[0]};
    }
};

// Relative luminance as WCAG defines it: each sRGB channel is made linear, then weighted. Black
// gives 0 and white 1.
double Luminance(std::array<uint8_t, 3> c)
{
    auto lin = [](uint8_t v) {
        double const s = v / 255.0;
        return s <= 0.03928 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * lin(c[0]) + 0.7152 * lin(c[1]) + 0.0722 * lin(c[2]);
}

// The lighter colour goes on top of the fraction, so the order of the arguments does not matter.
// Equal colours give 1, white with black 1.05 / 0.05 = 21.
double Contrast(std::array<uint8_t, 3> a, std::array<uint8_t, 3> b)
{
    double la = Luminance(a), lb = Luminance(b);
    if (la < lb)
        std::swap(la, lb);
    return (la + 0.05) / (lb + 0.05);
}

class GeneratedSkin : public ::testing::Test {
protected:
    Bmp skin{"GUI.BMP"};
    Bmp alpha{"GUI_Alpha.BMP"};

    // The alpha image is grey, so its red channel stands for all three.
    uint8_t Alpha(int x, int y) const { return alpha.At(x, y)[0]; }
    std::array<uint8_t, 3> Palette(int i) const { return skin.At(i, 0); }
    // The one rectangle where cells may share texels, its upper bounds exclusive.
    static bool InOverlap(int x, int y)
    {
        return x >= kSkinOverlapX0 && x < kSkinOverlapX1 && y >= kSkinOverlapY0 && y < kSkinOverlapY1;
    }
};

TEST_F(GeneratedSkin, BothImagesAreOneSquareSize)
{
    ASSERT_EQ(skin.width, kSkinSize);
    EXPECT_EQ(skin.height, kSkinSize);
    EXPECT_EQ(alpha.width, skin.width);
    EXPECT_EQ(alpha.height, skin.height);
}

TEST_F(GeneratedSkin, PaletteHas24DistinctOpaqueColoursThatContrast)
{
    // Fatal on purpose: with a size of 0 the texel reads below would index outside the file's
    // bytes.
    ASSERT_EQ(skin.width, kSkinSize);
    // The set drops repeats, so its size equals the palette's count just when no two entries
    // match.
    std::set<std::array<uint8_t, 3>> distinct;
    for (int i = 0; i < kSkinPaletteCount; ++i) {
        distinct.insert(Palette(i));
        EXPECT_EQ(Alpha(i, 0), 255) << "palette entry " << i;
    }
    EXPECT_EQ(distinct.size(), size_t(kSkinPaletteCount));

    // Text over its ground: menu text on the menu, edit text on its fill,
    // view labels on the views' clear colour, text-box text on the panel.
    std::array<uint8_t, 3> const panel = skin.At(32 + 16, 32 + 16);
    struct Pair {
        std::array<uint8_t, 3> text, ground;
        char const* what;
    } const pairs[] = {{Palette(19), Palette(17), "19 on 17"},
                       {Palette(10), Palette(11), "10 on 11"},
                       {Palette(2), Palette(1), "2 on 1"},
                       {Palette(8), panel, "8 on the panel"}};
    // 4.5 is the WCAG AA minimum for text of normal size.
    for (Pair const& p : pairs)
        EXPECT_GE(Contrast(p.text, p.ground), 4.5) << p.what;
    // The panel has to stand out from the views it lies beside.
    EXPECT_NE(panel, Palette(1));
}

TEST_F(GeneratedSkin, CellsArePaintedWithinTheirBoundsAndOverlapOnlyWhereAllowed)
{
    ASSERT_EQ(skin.width, kSkinSize);
    ASSERT_EQ(alpha.width, kSkinSize);
    // Counts for each texel how many cells claim it, indexed y * kSkinSize + x.
    std::vector<int> owners(size_t(kSkinSize) * kSkinSize, 0);
    // The palette owns the first texels of row 0. Counting them here makes a cell laid over the
    // palette show up as an overlap.
    for (int i = 0; i < kSkinPaletteCount; ++i)
        ++owners[i];
    // A cell's column and row count in its own size: column 1 at size 32 spans x 32 to 63. One
    // visible texel is enough to count the cell as painted.
    for (SkinCell const& c : SkinCells()) {
        bool painted = false;
        for (int y = c.row * c.size; y < (c.row + 1) * c.size; ++y)
            for (int x = c.col * c.size; x < (c.col + 1) * c.size; ++x) {
                ++owners[size_t(y) * kSkinSize + x];
                painted = painted || Alpha(x, y) > 0;
            }
        EXPECT_TRUE(painted) << c.name;
    }
    for (int y = 0; y < kSkinSize; ++y)
        for (int x = 0; x < kSkinSize; ++x) {
            int const n = owners[size_t(y) * kSkinSize + x];
            if (n > 1) {
                EXPECT_TRUE(InOverlap(x, y)) << "texel " << x << "," << y << " lies in " << n << " cells";
            }
            // Unclaimed texels are judged by alpha alone; their colour may be anything.
            if (n == 0) {
                EXPECT_EQ(Alpha(x, y), 0) << "paint outside every cell at " << x << "," << y;
            }
        }
}

TEST_F(GeneratedSkin, IconMarginsAndFrameCentresAreTransparent)
{
    ASSERT_EQ(alpha.width, kSkinSize);
    for (SkinCell const& c : SkinCells()) {
        // Panels are painted up to their edges, so they have no clear margin to check.
        if (c.kind == ESkinCellKind::Panel)
            continue;
        int const x0 = c.col * c.size, y0 = c.row * c.size, x1 = x0 + c.size - 1, y1 = y0 + c.size - 1;
        // Walks the four sides at once, one texel of each per step; the corners are simply visited
        // more than once. Texels in the shared rectangle are skipped, since a neighbouring cell
        // may have painted them.
        for (int i = 0; i < c.size; ++i)
            for (auto [x, y] : {std::pair{x0 + i, y0}, std::pair{x0 + i, y1}, std::pair{x0, y0 + i},
                                std::pair{x1, y0 + i}})
                if (!InOverlap(x, y)) {
                    EXPECT_EQ(Alpha(x, y), 0) << c.name << " margin at " << x << "," << y;
                }
        if (c.kind == ESkinCellKind::Frame) {
            // Frames drawn over buttons leave the button visible.
            int const third = c.size / 3;
            for (int y = y0 + third + 1; y < y1 - third; ++y)
                for (int x = x0 + third + 1; x < x1 - third; ++x)
                    EXPECT_EQ(Alpha(x, y), 0) << c.name << " centre at " << x << "," << y;
        }
    }
}

TEST_F(GeneratedSkin, PanelIsOpaqueAndFlatUnderEveryTrim)
{
    ASSERT_EQ(skin.width, kSkinSize);
    // The panel is the 32-texel cell whose corner is (32, 32).
    int const x0 = 32, y0 = 32;
    auto const fill = skin.At(x0 + kPanelFlatFrom, y0 + kPanelFlatFrom);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            EXPECT_EQ(Alpha(x0 + x, y0 + y), 255);
            // Both ends of the flat range are included. Outside it the colour may vary, as on a
            // border, but the alpha may not.
            if (x >= kPanelFlatFrom && x <= kPanelFlatTo && y >= kPanelFlatFrom && y <= kPanelFlatTo) {
                EXPECT_EQ(skin.At(x0 + x, y0 + y), fill) << x << "," << y;
            }
        }
}

// ---------------------------------------------------------------------------

class GeneratedFont : public ::testing::Test {
protected:
    // Layout: a 4-byte tag, width, height, 96 records of four floats from byte 12, RGBA texels
    // from byte 12 + 96 * 16 = 1548, and a 4-byte end tag. Hence 1552 bytes besides the texels.
    std::vector<uint8_t> file = ReadAll(ResourcePath("font.bin"));
    uint32_t W() const { return U32(file, 4); }
    uint32_t H() const { return U32(file, 8); }
    // k picks left, top, right or bottom, each a fraction of the texture's width or height. The
    // bits are copied with memcpy because reading them through a float pointer would break the
    // aliasing rules.
    float Record(int glyph, int k) const
    {
        float f;
        uint32_t const bits = U32(file, 12 + (size_t(glyph) * 4 + k) * 4);
        std::memcpy(&f, &bits, 4);
        return f;
    }
    uint8_t AlphaAt(uint32_t x, uint32_t y) const { return file[1548 + (size_t(y) * W() + x) * 4 + 3]; }
    // Turns the fractions back into texels, rounding away float error, and looks for any alpha in
    // the box. Right and bottom are exclusive, so a neighbour's ink does not count.
    bool Inked(int glyph) const
    {
        uint32_t const x0 = uint32_t(std::lround(Record(glyph, 0) * W())), y0 = uint32_t(std::lround(Record(glyph, 1) * H()));
        uint32_t const x1 = uint32_t(std::lround(Record(glyph, 2) * W())), y1 = uint32_t(std::lround(Record(glyph, 3) * H()));
        for (uint32_t y = y0; y < y1; ++y)
            for (uint32_t x = x0; x < x1; ++x)
                if (AlphaAt(x, y) > 0)
                    return true;
        return false;
    }
};

TEST_F(GeneratedFont, FramedAndSizedAsTheReaderTakesIt)
{
    ASSERT_GE(file.size(), 1552u);
    EXPECT_EQ(std::string(file.begin(), file.begin() + 4), "SFNT");
    uint32_t const w = W(), h = H();
    // A power of two has a single bit set, which w & (w - 1) clears: 256 & 255 is 0, but 96 & 95
    // is 64. Zero would pass that too, so it is ruled out first.
    EXPECT_TRUE(w > 0 && (w & (w - 1)) == 0) << w;
    EXPECT_TRUE(h > 0 && (h & (h - 1)) == 0) << h;
    ASSERT_EQ(file.size(), 1552u + 4u * w * h);
    EXPECT_EQ(std::string(file.end() - 4, file.end()), "TNFS");
    EXPECT_TRUE(std::ifstream(ResourcePath("font.bin.LICENSE")).good());
}

TEST_F(GeneratedFont, RecordsSitOnTexelEdgesWithOneLineHeight)
{
    ASSERT_EQ(file.size(), 1552u + 4u * W() * H());
    // The first glyph's height is the measure that the other records must match.
    float const line = (Record(0, 3) - Record(0, 1)) * H();
    EXPECT_GT(line, 0.0f);
    EXPECT_LE(line, float(kFontMaxLineHeight));
    for (int g = 0; g < 96; ++g)
        for (int k = 0; k < 4; ++k) {
            // Odd k are vertical edges' positions, scaled by the height; even k scale by the
            // width.
            float const r = Record(g, k), texels = r * (k % 2 ? H() : W());
            EXPECT_TRUE(r >= 0.0f && r <= 1.0f) << g << "," << k;
            EXPECT_FLOAT_EQ(texels, std::round(texels)) << g << "," << k;
            if (k == 3) {
                EXPECT_FLOAT_EQ((Record(g, 3) - Record(g, 1)) * H(), line) << "glyph " << g + 32;
            }
        }
}

TEST_F(GeneratedFont, LettersAverageSixPixelsAndEveryGlyphButSpaceHasInk)
{
    ASSERT_EQ(file.size(), 1552u + 4u * W() * H());
    double sum = 0;
    int count = 0;
    for (int c = 32; c < 128; ++c) {
        if (std::isalpha(c)) {
            sum += (Record(c - 32, 2) - Record(c - 32, 0)) * W();
            ++count;
        }
        // Glyph 0 is code 32. Code 127, the last, needs ink as well.
        EXPECT_EQ(Inked(c - 32), c != ' ') << "code " << c;
    }
    double const mean = sum / count;
    EXPECT_GE(mean, 5.0);
    EXPECT_LE(mean, 7.0);
}

// ---------------------------------------------------------------------------

TEST(GeneratedCursors, EveryFileReadsBackWithAnOpaqueHotSpotAndNoTwoAlike)
{
    EXPECT_EQ(std::size(kCursorDefs), 35u);
    // Holds whole pictures, so inserting one that equals an earlier cursor's fails.
    std::set<std::vector<uint32_t>> pictures;
    for (CursorDef const& def : kCursorDefs) {
        std::string const path = ResourcePath(std::string("x_") + def.name + ".tiff");
        TIFF* tif = TIFFOpen(path.c_str(), "r");
        ASSERT_NE(tif, nullptr) << path;
        uint32_t w = 0, h = 0;
        uint16_t samples = 0;
        TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &w);
        TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &h);
        // The defaulted call yields 1 when the tag is absent, where a plain get would leave the
        // variable as it was.
        TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &samples);
        EXPECT_EQ(w, 16u);
        EXPECT_EQ(h, 16u);
        EXPECT_EQ(samples, 4u) << def.name;
        std::vector<uint32_t> rgba(16 * 16);
        // The decoder fills w * h texels, so the buffer must match before it is handed over.
        ASSERT_EQ(w * h, rgba.size());
        // Asking for the top-left orientation puts the top row first, which lets the hot spot
        // index the buffer directly: (8, 8) is texel 8 * 16 + 8 = 136.
        ASSERT_TRUE(TIFFReadRGBAImageOriented(tif, w, h, rgba.data(), ORIENTATION_TOPLEFT, 0)) << path;
        TIFFClose(tif);
        EXPECT_EQ(TIFFGetA(rgba[def.hotY * 16 + def.hotX]), 255u) << def.name;
        EXPECT_TRUE(pictures.insert(rgba).second) << def.name << " looks like another cursor";
    }
}

} // namespace
