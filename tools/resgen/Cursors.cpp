/*
 * Draws a small picture for each cursor definition and writes it as an RGBA TIFF. The hot spot
 * decides the kind: with hotX 8 the picture is built around the centre by the cursor's name,
 * otherwise it is an arrow, with a lettered badge if the name has one. Everything is painted on a
 * fresh Canvas in back-to-front order, then the hot spot is made opaque and the file written.
 */
#include "Cursors.h"

#include "Canvas.h"
#include "GlyphRaster.h"

#include <tiffio.h>

#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

constexpr Rgba kWhite = RgbaOf(255, 255, 255), kBlack = RgbaOf(0, 0, 0);

// The badge letter and colour that tell the tools apart.
struct Badge {
    char const* name;
    char letter;
    Rgba colour;
};

// Looked up by the cursor's name. A letter of 0 means a bare arrow, which is also what a name
// without an entry gets.
Badge const kBadges[] = {
    {"create_lathe", 'L', RgbaOf(60, 150, 80)},    {"create_line", 'I', RgbaOf(60, 150, 80)},
    {"create_loft", 'F', RgbaOf(60, 150, 80)},     {"select", 0, {}},
    {"draw_curve_new", 'N', RgbaOf(190, 150, 40)}, {"draw_redraw_curve", 'R', RgbaOf(190, 150, 40)},
    {"detailed_draw_curve", 'D', RgbaOf(190, 150, 40)}, {"scale", 'S', RgbaOf(80, 90, 190)},
    {"widget_edit", 'W', RgbaOf(80, 90, 190)},     {"paint", 'P', RgbaOf(150, 70, 160)},
    {"smooth", 'S', RgbaOf(150, 70, 160)},         {"dropper_colour", 'C', RgbaOf(200, 80, 60)},
    {"dropper_smat", 'M', RgbaOf(200, 80, 60)},    {"dropper_msurf", 'P', RgbaOf(200, 80, 60)},
    {"zoom", 'Z', RgbaOf(110, 110, 120)},          {"widget_rotate", 'R', RgbaOf(80, 90, 190)},
    {"mesh_curve", 'C', RgbaOf(40, 130, 170)},     {"mesh_move", 'M', RgbaOf(40, 130, 170)},
    {"mesh_del", 'X', RgbaOf(40, 130, 170)},       {"trim", 'T', RgbaOf(190, 150, 40)},
    {"rule", '/', RgbaOf(190, 150, 40)},           {"mesh_q_point", '.', RgbaOf(40, 130, 170)},
    {"mesh_q_edge", '-', RgbaOf(40, 130, 170)},    {"select_add", '+', RgbaOf(84, 104, 140)},
    {"select_sub", '-', RgbaOf(84, 104, 140)},     {"warp_add", '+', RgbaOf(30, 140, 140)},
    {"warp_sub", '-', RgbaOf(30, 140, 140)},       {"warp_smooth", '~', RgbaOf(30, 140, 140)},
    {"warp_size", 'O', RgbaOf(30, 140, 140)},      {"warp_pinch", 'X', RgbaOf(30, 140, 140)},
    {"create_bone", 'B', RgbaOf(60, 150, 80)},
};

// The arrow, its tip on texel (1, 1).
std::vector<Vec2f> const kArrow = {{1, 1},  {1, 12.5f}, {3.8f, 9.8f}, {5.8f, 14}, {7.6f, 13.2f},
                                   {5.8f, 9.2f}, {9.4f, 9.2f}};

void Arrow(Canvas& c)
{
    // Black is grown 0.9 beyond the outline, then white is laid over it 0.2 inside, which leaves a
    // dark rim. In the other order the black would hide the white.
    c.Fill([](float x, float y) { return SdPolygon(x, y, kArrow) - 0.9f; }, kBlack);
    c.Fill([](float x, float y) { return SdPolygon(x, y, kArrow) + 0.2f; }, kWhite);
}

void BadgeOn(Canvas& c, Badge const& b, GlyphRaster const& font)
{
    if (!b.letter)
        return;
    // The badge takes the lower right quarter. The black square reaches one texel further on each
    // side than the coloured one, so it shows as a border.
    c.Fill([](float x, float y) { return SdRoundRect(x, y, 8, 8, 16, 16, 2.0f); }, kBlack);
    c.Fill([](float x, float y) { return SdRoundRect(x, y, 9, 9, 15, 15, 1.5f); }, b.colour);
    RasterGlyph const g = font.Render(uint32_t(b.letter));
    // Centres the glyph on (12, 12) using whole texels: one of 5 by 7 starts at (10, 9). Its rows
    // are packed, so the pitch is its width.
    c.Coverage(12 - g.width / 2, 12 - g.height / 2, g.width, g.height, g.coverage.data(), g.width, kWhite);
}

// Pictures about the pointer for the tools whose hot spot is the centre.
void Centred(Canvas& c, std::string const& name)
{
    // Draws a shape twice, first in black grown by one texel and then in white, so it shows on
    // light and dark grounds alike.
    auto outlined = [&c](std::function<float(float, float)> sd) {
        c.Fill([&](float x, float y) { return sd(x, y) - 1.0f; }, kBlack);
        c.Fill(sd, kWhite);
    };
    // 8.5 is the centre of texel 8. A name that matches no branch here leaves the canvas empty, so
    // a new centred cursor needs its own branch.
    if (name == "move" || name == "pan") {
        float const r = name == "move" ? 7.0f : 5.5f;
        // The smallest of several distances is their union: two crossing bars, each 0.6 to either
        // side of its line, and four arrowheads.
        outlined([=](float x, float y) {
            float d = std::min(SdSegment(x, y, {8.5f - r, 8.5f}, {8.5f + r, 8.5f}),
                               SdSegment(x, y, {8.5f, 8.5f - r}, {8.5f, 8.5f + r})) - 0.6f;
            for (auto const& tip : {Vec2f{8.5f - r, 8.5f}, Vec2f{8.5f + r, 8.5f}, Vec2f{8.5f, 8.5f - r},
                                    Vec2f{8.5f, 8.5f + r}}) {
                // The direction from the centre to the tip places the head's base 2.5 back and 2.2
                // to each side. For move's right arm the tip (15.5, 8.5) gets the corners (13,
                // 10.7) and (13, 6.3).
                float const dx = tip.x - 8.5f, dy = tip.y - 8.5f, len = std::hypot(dx, dy);
                Vec2f const back{tip.x - dx / len * 2.5f, tip.y - dy / len * 2.5f};
                Vec2f const side{-dy / len * 2.2f, dx / len * 2.2f};
                d = std::min(d, SdPolygon(x, y, {tip, {back.x + side.x, back.y + side.y},
                                                 {back.x - side.x, back.y - side.y}}));
            }
            return d;
        });
        if (name == "pan")
            c.Fill([](float x, float y) { return SdCircle(x, y, 8.5f, 8.5f, 2.0f); }, kBlack);
    } else if (name == "rotate") {
        // Three quarters of a ring, open at the top right, with a head.
        outlined([](float x, float y) {
            // y grows downwards, so angles between -90 degrees and 0 are the top right quarter.
            float const a = std::atan2(y - 8.5f, x - 8.5f);
            float ring = std::fabs(SdCircle(x, y, 8.5f, 8.5f, 5.5f)) - 0.7f;
            // In the open quarter the ring gives way to small discs at its two ends, (14, 8.5) and
            // (8.5, 3), which round them off.
            if (a < 0.0f && a > -1.5708f)
                ring = std::min(SdCircle(x, y, 14.0f, 8.5f, 0.7f), SdCircle(x, y, 8.5f, 3.0f, 0.7f));
            return std::min(ring, SdPolygon(x, y, {{16, 8}, {12, 8}, {14, 11}}));
        });
        c.Fill([](float x, float y) { return SdCircle(x, y, 8.5f, 8.5f, 1.0f); }, kBlack);
    } else if (name == "orbit") {
        outlined([](float x, float y) {
            // The ellipse is scaled to a unit circle, and the result back by its short half-axis.
            // That is not a true distance along the long axis: the line is 0.6 to each side at the
            // top but about 1.3 at the left and right ends.
            float const dx = (x - 8.5f) / 7.0f, dy = (y - 8.5f) / 3.2f;
            return std::fabs(std::sqrt(dx * dx + dy * dy) - 1.0f) * 3.2f - 0.6f;
        });
        // Painted after the ring, so the ball covers whatever lies beneath it.
        outlined([](float x, float y) { return SdCircle(x, y, 8.5f, 8.5f, 2.2f); });
    }
}

bool WriteTiff(std::string const& path, Canvas const& c)
{
    TIFF* tif = TIFFOpen(path.c_str(), "w");
    if (!tif)
        return false;
    // Marks the fourth sample as alpha that the colours are not multiplied by, which is how Canvas
    // keeps them.
    uint16_t const extra[1] = {EXTRASAMPLE_UNASSALPHA};
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, uint32_t(c.Width()));
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, uint32_t(c.Height()));
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, uint16_t(4));
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, uint16_t(8));
    TIFFSetField(tif, TIFFTAG_EXTRASAMPLES, uint16_t(1), extra);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, uint16_t(PHOTOMETRIC_RGB));
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, uint16_t(PLANARCONFIG_CONTIG));
    TIFFSetField(tif, TIFFTAG_ORIENTATION, uint16_t(ORIENTATION_TOPLEFT));
    TIFFSetField(tif, TIFFTAG_COMPRESSION, uint16_t(COMPRESSION_NONE));
    // The whole picture is one strip.
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, uint32_t(c.Height()));
    bool ok = true;
    std::vector<unsigned char> row(size_t(c.Width()) * 4);
    for (int y = 0; y < c.Height() && ok; ++y) {
        for (int x = 0; x < c.Width(); ++x) {
            Rgba const& p = c.At(x, y);
            // Rgba is four bytes in the order r, g, b, a, the sample order the tags describe.
            std::memcpy(&row[size_t(x) * 4], &p, 4);
        }
        // A failed row ends the loop, but the file is still closed before the failure is returned.
        ok = TIFFWriteScanline(tif, row.data(), uint32_t(y), 0) >= 0;
    }
    TIFFClose(tif);
    return ok;
}

} // namespace

bool WriteCursors(std::string const& folder)
{
    // One font raster serves all the badges.
    GlyphRaster font(DejaVuPath("DejaVuSans-Bold.ttf"), 7);
    bool ok = true;
    for (CursorDef const& def : kCursorDefs) {
        Canvas c(kCursorSide, kCursorSide);
        std::string const name = def.name;
        // The hot spot's x doubles as the switch between the two styles, so moving a hot spot to
        // or from 8 changes the picture too.
        if (def.hotX == 8) {
            Centred(c, name);
        } else {
            Arrow(c);
            for (Badge const& b : kBadges)
                if (name == b.name)
                    BadgeOn(c, b, font);
        }
        // The hot spot is always a visible texel.
        if (c.At(def.hotX, def.hotY).a < 255)
            c.At(def.hotX, def.hotY) = kBlack;
        std::string const path = folder + "/x_" + name + ".tiff";
        // A failure is reported and remembered, and the remaining cursors are still written.
        if (!WriteTiff(path, c)) {
            std::fprintf(stderr, "morva_resgen: cannot write %s\n", path.c_str());
            ok = false;
        }
    }
    return ok;
}
