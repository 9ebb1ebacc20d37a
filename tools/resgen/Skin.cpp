/*
 * Paints the GUI's skin, a square sheet of button, icon and mark cells, and writes it as two
 * bitmaps, one for colour and one for alpha. PaintSkin takes the cell list, moves the frames to
 * the end, sets the canvas to one cell at a time and has PaintCell pick a picture by the cell's
 * name. The pictures are signed-distance shapes and font glyphs drawn through Painter in
 * coordinates local to the cell, y downwards, so the order of strokes matters. The palette goes in
 * last, once the cell limits are cleared.
 */
#include "Skin.h"

#include "GlyphRaster.h"
#include "SkinLayout.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <vector>

// Dark chrome: labels light on dark, edit fields dark on light.
uint32_t const kSkinPalette[24] = {
    0xFF3A3D42,  // 0 view background
    0xFF2A2C30,  // 1 view clear colour
    0xFFE8EAED,  // 2 view label text
    0xFF0C0C0E,  // 3 its shadow
    0xFFDCDCDC,  // 4 shadowed text
    0xFF141416,  // 5 text shadow
    0xFFEBEBEB,  // 6 option text
    0xFF7C7F85,  // 7 option text, disabled
    0xFFF5F5F5,  // 8 text-box text
    0xFF101012,  // 9 its lower outline
    0xFF16181C,  // 10 edit-box text
    0xFFE1E4E8,  // 11 edit-box fill
    0xFF1E1E22,  // 12 text-box upper outline
    0xFF0F0F0F,  // 13 tooltip text
    0xFFFAF5C8,  // 14 tooltip outline
    0xFF648CC8,  // 15 accent
    0xFFC8783C,  // 16 warm accent
    0xFF303238,  // 17 menu background
    0xFF466EAA,  // 18 menu: active option
    0xFFE8EAEE,  // 19 menu: option text
    0xFF6E7076,  // 20 menu: invalid option
    0xFFF0F0F0,  // 21 menu: button text
    0xFF5A5E66,  // 22 menu: border
    0xFF403848,  // 23 view background while posing
};

namespace {

using Sd = std::function<float(float, float)>;

// Drops the top byte, so the palette's alpha plays no part: 0xFF648CC8 gives 100, 140, 200.
Rgba FromArgb(uint32_t c) { return RgbaOf(uint8_t(c >> 16), uint8_t(c >> 8), uint8_t(c)); }

constexpr Rgba kInk = RgbaOf(236, 238, 242);
constexpr Rgba kDark = RgbaOf(18, 19, 22);
constexpr Rgba kHighlight = RgbaOf(255, 176, 64);   // the current tool
constexpr Rgba kSelected = RgbaOf(120, 170, 240);   // the tool manager's selected tool

// Drawing tools for the one cell the canvas is set to. It holds references, so the canvas and the
// font must outlive it; PaintCell makes temporary ones to draw with another font.
struct Painter {
    Canvas& c;
    int s;  // cell side
    GlyphRaster const& symbols;

    float Mid() const { return s * 0.5f; }

    // A glyph centred on (cx, cy) by its inked box.
    void Symbol(uint32_t code, Rgba colour, float cx, float cy) const
    {
        // Centring goes by the image size and ignores bearings and advance. In a cell 24 wide a
        // glyph 9 wide starts at 12 - 4.5 = 7.5, rounded to 8. A blank or failed glyph has no
        // width and draws nothing.
        RasterGlyph const g = symbols.Render(code);
        if (g.width == 0)
            return;
        int const x = int(std::lround(cx - g.width * 0.5f)), y = int(std::lround(cy - g.height * 0.5f));
        c.Coverage(x, y, g.width, g.height, g.coverage.data(), g.width, colour);
    }

    // The rounded tile tool icons stand on, tinted by the tool's family.
    void Tile(Rgba tint) const
    {
        // Lighter at the top, darker at the bottom. For a side of 24 the tile runs from 1.5 to
        // 22.5, and the blend factor goes from 0 to 1 over the same span. The outline comes after
        // the fill so that it covers the tile's edge.
        Rgba const top = Mix(tint, RgbaOf(255, 255, 255), 0.25f), bottom = Mix(tint, RgbaOf(0, 0, 0), 0.3f);
        float const e = s - 1.5f;
        c.Fill([=](float x, float y) { return SdRoundRect(x, y, 1.5f, 1.5f, e, e, 4.0f); },
               [=](float, float y) { return Mix(top, bottom, (y - 1.5f) / (e - 1.5f)); });
        c.Stroke([=](float x, float y) { return SdRoundRect(x, y, 1.5f, 1.5f, e, e, 4.0f); }, 1.0f,
                 WithAlpha(kDark, 160));
    }

    void Line(Vec2f a, Vec2f b, float width, Rgba colour) const
    {
        // Taking half the width off the distance to the segment gives a bar with round ends, so
        // lines that share an end point join without a notch.
        c.Fill([=](float x, float y) { return SdSegment(x, y, a, b) - width * 0.5f; }, colour);
    }
    void Ring(float cx, float cy, float r, float width, Rgba colour) const
    {
        // The absolute distance makes a band about the radius: r 2.5 and width 1.4 cover 1.8 to
        // 3.2.
        c.Fill([=](float x, float y) { return std::fabs(SdCircle(x, y, cx, cy, r)) - width * 0.5f; }, colour);
    }
    void Disc(float cx, float cy, float r, Rgba colour) const
    {
        c.Fill([=](float x, float y) { return SdCircle(x, y, cx, cy, r); }, colour);
    }

    // Navigation and tool pictures shared by the view buttons and the tools.
    void Orbit(float cx, float cy, float r, Rgba ink) const
    {
        // An ellipse 0.45 as high as it is wide. The scaled distance is exact at the top and
        // bottom but too small at the sides, so the line thickens there: with r 8 its half width
        // is 0.6 at the top and about 1.33 at the sides.
        c.Fill([=](float x, float y) {
            float const dx = (x - cx) / r, dy = (y - cy) / (r * 0.45f);
            return std::fabs(std::sqrt(dx * dx + dy * dy) - 1.0f) * r * 0.45f - 0.6f;
        }, ink);
        Disc(cx, cy, r * 0.3f, ink);
    }
    void Magnifier(float cx, float cy, float r, Rgba ink) const
    {
        Ring(cx - r * 0.2f, cy - r * 0.2f, r * 0.55f, 1.6f, ink);
        Line({cx + r * 0.2f, cy + r * 0.2f}, {cx + r * 0.75f, cy + r * 0.75f}, 2.2f, ink);
    }
    void Crosshair(float cx, float cy, float r, Rgba ink) const
    {
        Ring(cx, cy, r * 0.5f, 1.4f, ink);
        Line({cx - r * 0.85f, cy}, {cx - r * 0.2f, cy}, 1.4f, ink);
        Line({cx + r * 0.2f, cy}, {cx + r * 0.85f, cy}, 1.4f, ink);
        Line({cx, cy - r * 0.85f}, {cx, cy - r * 0.2f}, 1.4f, ink);
        Line({cx, cy + r * 0.2f}, {cx, cy + r * 0.85f}, 1.4f, ink);
    }

    // A view layout: the window split into the layout's panes.
    void Layout(std::vector<std::array<float, 4>> const& panes) const
    {
        // The fractions map to the plate less a one-texel border, and each pane gives up half a
        // texel per side, so neighbours stand one texel apart. For a side of 16 the inner span is
        // 2.5 to 13.5; a split at one half falls on 8, with one pane ending at 7.5 and the next
        // starting at 8.5.
        float const x0 = 1.5f, y0 = 2.5f, x1 = s - 1.5f, y1 = s - 2.5f;
        c.Fill([=](float x, float y) { return SdRoundRect(x, y, x0, y0, x1, y1, 1.0f); }, RgbaOf(40, 42, 48));
        for (auto const& p : panes) {
            float const a = x0 + 1 + p[0] * (x1 - x0 - 2), b = y0 + 1 + p[1] * (y1 - y0 - 2);
            float const e = x0 + 1 + p[2] * (x1 - x0 - 2), f = y0 + 1 + p[3] * (y1 - y0 - 2);
            c.Fill([=](float x, float y) { return SdRoundRect(x, y, a + 0.5f, b + 0.5f, e - 0.5f, f - 0.5f, 0.3f); },
                   RgbaOf(150, 170, 200));
        }
    }
};

Rgba const kFamilySelect = RgbaOf(84, 104, 140), kFamilyCreate = RgbaOf(70, 120, 86),
           kFamilyCurve = RgbaOf(140, 118, 60), kFamilyTransform = RgbaOf(92, 96, 150),
           kFamilyPaint = RgbaOf(124, 80, 130), kFamilyNav = RgbaOf(96, 100, 108),
           kFamilyWarp = RgbaOf(50, 118, 124);

// Ties a cell name to its tile tint and picture. An entry with symbol 0 needs a branch by name in
// PaintCell, which is tested before the fonts are asked.
struct ToolIcon {
    char const* name;
    Rgba tint;
    uint32_t symbol;  // drawn from DejaVu Sans Bold; 0 for a drawn picture
};

ToolIcon const kToolIcons[] = {
    {"tSelect", kFamilySelect, 0x2196},      {"tCLathe", kFamilyCreate, 0x25CE},
    {"tCLine", kFamilyCreate, 0x2571},       {"tCLoft", kFamilyCreate, 0x25A4},
    {"tCBone", kFamilyCreate, 'B'},          {"tCSketch", kFamilyCreate, 0x270E},
    {"tCAdd", kFamilyCurve, '+'},            {"tCRedraw", kFamilyCurve, 0x21BA},
    {"tCDRedraw", kFamilyCurve, 0x2710},     {"tCTrim", kFamilyCurve, 0x2702},
    {"tCRule", kFamilyCurve, 0x2501},        {"tMove", kFamilyTransform, 0x2725},
    {"tRotate", kFamilyTransform, 0x21BB},   {"tScale", kFamilyTransform, 0},
    {"tWidgit", kFamilyTransform, 0x2295},   {"tWidRot", kFamilyTransform, 0x229B},
    {"tPaint", kFamilyPaint, 0x25CF},        {"tSmooth", kFamilyPaint, 0x2248},
    {"tDropcol", kFamilyPaint, 0x25D0},      {"tDropsurf", kFamilyPaint, 0x25D1},
    {"tDropmod", kFamilyPaint, 0x25D2},      {"tPan", kFamilyNav, 0},
    {"tOrbit", kFamilyNav, 0},               {"tZoom", kFamilyNav, 0},
    {"tWarpAdd", kFamilyWarp, 0x25B2},       {"tWarpSub", kFamilyWarp, 0x25BC},
    {"tWarpSmooth", kFamilyWarp, 0x223C},    {"tWarpSize", kFamilyWarp, 0x21F2},
    {"tWarpPinch", kFamilyWarp, 0x22C8},     {"tWarpInflate", kFamilyWarp, 0x25C9},
    {"tWarpDeflate", kFamilyWarp, 0x25CC},   {"tWarpFlatten", kFamilyWarp, 0x25AC},
    {"tWarpFlattenLocal", kFamilyWarp, 0x25AD}, {"tWarpNoise", kFamilyWarp, 0x203B},
};

// The panes of each view layout, as fractions (left, top, right, bottom).
std::vector<std::array<float, 4>> LayoutPanes(int layout)
{
    // Cases 1 to 4 list each row from the right, case 5 from the left; Layout gives the panes one
    // colour, so the order does not show in the icon. In case 5, j 1 and i 2 give left 2/3, top
    // 1/3, right 1, bottom 2/3.
    float const t = 1.0f / 3.0f, u = 2.0f / 3.0f;
    switch (layout) {
    case 1: return {{0.5f, 0, 1, 1}, {0, 0, 0.5f, 1}};
    case 2: return {{u, 0, 1, 1}, {t, 0, u, 1}, {0, 0, t, 1}};
    case 3: return {{0.5f, 0, 1, 0.5f}, {0, 0, 0.5f, 0.5f}, {0.5f, 0.5f, 1, 1}, {0, 0.5f, 0.5f, 1}};
    case 4:
        return {{u, 0, 1, 0.5f}, {t, 0, u, 0.5f}, {0, 0, t, 0.5f}, {u, 0.5f, 1, 1}, {t, 0.5f, u, 1}, {0, 0.5f, t, 1}};
    case 5: {
        std::vector<std::array<float, 4>> p;
        for (int j = 0; j < 3; ++j)
            for (int i = 0; i < 3; ++i)
                p.push_back({i * t, j * t, (i + 1) * t, (j + 1) * t});
        return p;
    }
    default: return {{0, 0, 1, 1}};
    }
}

// Tool names are looked up first and get a tile with a picture by name or else a glyph, bold if
// that font has the character, regular if not. Other names go through the chain below. A tool
// without a glyph, or a name with no branch, prints a message and the run goes on.
void PaintCell(Painter const& p, char const* name, GlyphRaster const& bold, GlyphRaster const& regular)
{
    Canvas& c = p.c;
    float const s = float(p.s), m = p.Mid();
    std::string const n = name;
    for (ToolIcon const& t : kToolIcons)
        if (n == t.name) {
            p.Tile(t.tint);
            if (n == "tOrbit")
                p.Orbit(m, m, 8.0f, kInk);
            else if (n == "tZoom")
                p.Magnifier(m, m, 9.0f, kInk);
            else if (n == "tScale") {
                // A small square grown into a large one along the diagonal.
                c.Stroke([](float x, float y) { return SdRoundRect(x, y, 5, 5, 19, 19, 1.0f); }, 1.5f, kInk);
                // The small square fills the lower left corner of the outline. The line leaves its
                // upper right corner at 12, 12, and the arrowhead has its right angle at 17.5,
                // 6.5. These coordinates are fixed and do not scale with the cell.
                c.Fill([](float x, float y) { return SdRoundRect(x, y, 5, 12, 12, 19, 0.5f); }, kInk);
                p.Line({12, 12}, {16, 8}, 1.6f, kInk);
                c.Fill([](float x, float y) { return SdPolygon(x, y, {{17.5f, 6.5f}, {17.5f, 11}, {13, 6.5f}}); }, kInk);
            } else if (n == "tPan") {
                // Four arrowheads about an open centre: the view slides.
                for (auto const& dir : {std::pair{1.0f, 0.0f}, {-1.0f, 0.0f}, {0.0f, 1.0f}, {0.0f, -1.0f}}) {
                    // Plain copies: a lambda may not capture structured bindings in C++17.
                    float const dx = dir.first, dy = dir.second;
                    // (-dy, dx) is the sideways direction. With m 12, the arrow to the right has
                    // its tip at 20.5, 12 and its base corners at 16.5, 15.5 and 16.5, 8.5.
                    Vec2f const tip{m + dx * 8.5f, m + dy * 8.5f}, base{m + dx * 4.5f, m + dy * 4.5f};
                    c.Fill([=](float x, float y) {
                        return SdPolygon(x, y, {tip, {base.x - dy * 3.5f, base.y + dx * 3.5f},
                                                {base.x + dy * 3.5f, base.y - dx * 3.5f}});
                    }, kInk);
                }
                p.Ring(m, m, 2.5f, 1.4f, kInk);
            } else if (bold.HasChar(t.symbol))
                Painter{c, p.s, bold}.Symbol(t.symbol, kInk, m, m);
            else if (regular.HasChar(t.symbol))
                Painter{c, p.s, regular}.Symbol(t.symbol, kInk, m, m);
            else
                std::fprintf(stderr, "morva_resgen: DejaVu Sans has no U+%04X for %s\n", unsigned(t.symbol), name);
            return;
        }
    if (n == "panel") {
        // Opaque: an outline and a bevel in the outer texels, flat inside.
        Rgba const light = Mix(kPanelFill, RgbaOf(255, 255, 255), 0.18f),
                   shade = Mix(kPanelFill, RgbaOf(0, 0, 0), 0.35f);
        for (int y = 0; y < p.s; ++y)
            for (int x = 0; x < p.s; ++x) {
                // The first test that holds wins. In a cell of 24, texel (1, 22) counts as left
                // edge and is light, while (22, 22) is shade.
                Rgba colour = kPanelFill;
                if (x == 0 || y == 0 || x == p.s - 1 || y == p.s - 1)
                    colour = RgbaOf(28, 30, 34);
                else if (x == 1 || y == 1)
                    colour = light;
                else if (x == p.s - 2 || y == p.s - 2)
                    colour = shade;
                c.Blend(x, y, colour, 1.0f);
            }
    } else if (n == "toolSetMark") {
        // A corner triangle: the button opens a set of tools.
        c.Fill([=](float x, float y) { return SdPolygon(x, y, {{s - 3, s - 9}, {s - 3, s - 3}, {s - 9, s - 3}}); },
               kInk);
    } else if (n == "currentToolFrame" || n == "selectedToolFrame") {
        bool const current = n == "currentToolFrame";
        // Uses the same rectangle and corner radius as Tile, so the frame lies on the tile's
        // outline.
        float const e = s - 1.5f, w = current ? 2.0f : 1.5f;
        c.Stroke([=](float x, float y) { return SdRoundRect(x, y, 1.5f, 1.5f, e, e, 4.0f); }, w,
                 current ? kHighlight : kSelected);
    } else if (n == "pressed24" || n == "pressed16") {
        float const e = s - 1.5f;
        c.Fill([=](float x, float y) { return SdRoundRect(x, y, 1.5f, 1.5f, e, e, 3.0f); }, WithAlpha(kDark, 110));
    } else if (n == "orbit" || n == "zoom" || n == "centre") {
        p.Disc(m, m, m - 1.5f, WithAlpha(kDark, 150));
        // The ring spans m - 2.5 to m - 1.5, so its outer edge meets the disc's.
        p.Ring(m, m, m - 2.0f, 1.0f, WithAlpha(kInk, 90));
        if (n == "orbit")
            p.Orbit(m, m, 7.5f, kInk);
        else if (n == "zoom")
            p.Magnifier(m, m, 8.5f, kInk);
        else
            p.Crosshair(m, m, 8.0f, kInk);
    } else if (n == "drag") {
        for (int j = 0; j < 3; ++j)
            for (int i = 0; i < 3; ++i)
                p.Disc(4.5f + 3.5f * i, 4.5f + 3.5f * j, 1.0f, kInk);
    } else if (n == "hide") {
        p.Line({4, 4}, {12, 12}, 1.8f, kInk);
        p.Line({12, 4}, {4, 12}, 1.8f, kInk);
    } else if (n == "unpinned" || n == "pinned") {
        // A pin seen from the side while loose, from above when pressed in.
        if (n == "unpinned") {
            p.Line({3, 8}, {7, 8}, 1.2f, kInk);
            c.Fill([=](float x, float y) { return SdRoundRect(x, y, 7, 5, 12, 11, 1.0f); }, kInk);
            p.Line({12, 4}, {12, 12}, 1.5f, kInk);
        } else {
            p.Ring(m, m, 4.5f, 1.5f, kInk);
            p.Disc(m, m, 2.0f, kHighlight);
        }
    } else if (n == "innerFrame") {
        // Sunken: dark above and left, light below and right, a faint well.
        c.Fill([=](float x, float y) { return SdRoundRect(x, y, 1, 1, s - 1, s - 1, 1.5f); }, WithAlpha(kDark, 70));
        p.Line({1.5f, 1.5f}, {s - 1.5f, 1.5f}, 1.0f, WithAlpha(kDark, 220));
        p.Line({1.5f, 1.5f}, {1.5f, s - 1.5f}, 1.0f, WithAlpha(kDark, 220));
        // The light edges come after the dark ones and go over them at the two corners they share,
        // lower left and upper right.
        p.Line({1.5f, s - 1.5f}, {s - 1.5f, s - 1.5f}, 1.0f, WithAlpha(kInk, 110));
        p.Line({s - 1.5f, 1.5f}, {s - 1.5f, s - 1.5f}, 1.0f, WithAlpha(kInk, 110));
    } else if (n == "checkOff" || n == "checkOn") {
        c.Fill([=](float x, float y) { return SdRoundRect(x, y, 2.5f, 2.5f, 13.5f, 13.5f, 2.0f); },
               RgbaOf(36, 38, 44));
        c.Stroke([=](float x, float y) { return SdRoundRect(x, y, 2.5f, 2.5f, 13.5f, 13.5f, 2.0f); }, 1.0f, kInk);
        if (n == "checkOn") {
            p.Line({5, 8.5f}, {7.2f, 11}, 1.8f, kHighlight);
            p.Line({7.2f, 11}, {11.5f, 5}, 1.8f, kHighlight);
        }
    } else if (n == "radioOff" || n == "radioOn") {
        p.Disc(m, m, 5.5f, RgbaOf(36, 38, 44));
        p.Ring(m, m, 5.5f, 1.0f, kInk);
        // The lit dot ends at 2.8 and the ring's inner edge is at 5, so a dark gap stays between
        // them.
        if (n == "radioOn")
            p.Disc(m, m, 2.8f, kHighlight);
    } else if (n == "layoutMark") {
        p.Layout(LayoutPanes(3));
    } else if (n == "layoutPressed") {
        c.Fill([=](float x, float y) { return SdRoundRect(x, y, 1, 1, s - 1, s - 1, 2.0f); }, WithAlpha(kSelected, 120));
    } else if (n.rfind("layout", 0) == 0 && n.size() == 7) {
        // The digit after the six letters picks the layout: layout4 passes 4 and shows six panes.
        // Any character without a case gives a single pane.
        p.Layout(LayoutPanes(n[6] - '0'));
    } else if (n == "savedMark") {
        c.Fill([=](float x, float y) { return SdRoundRect(x, y, 3, 3, 13, 13, 1.0f); }, RgbaOf(90, 140, 210));
        c.Fill([=](float x, float y) { return SdRoundRect(x, y, 5, 3, 11, 7, 0.5f); }, kInk);
        c.Fill([=](float x, float y) { return SdRoundRect(x, y, 5, 9, 11, 13, 0.5f); }, RgbaOf(40, 44, 52));
    } else if (n == "activeMapMark") {
        c.Fill([=](float x, float y) { return SdPolygon(x, y, {{8, 2}, {14, 8}, {8, 14}, {2, 8}}); }, kHighlight);
        c.Stroke([=](float x, float y) { return SdPolygon(x, y, {{8, 2}, {14, 8}, {8, 14}, {2, 8}}); }, 1.0f, kDark);
    } else if (n == "sliderPointer") {
        c.Fill([=](float x, float y) { return SdPolygon(x, y, {{1.5f, 1.5f}, {6.5f, 1.5f}, {4, 6.5f}}); }, kInk);
    } else if (n == "sliderPointerAlt") {
        c.Fill([=](float x, float y) { return SdPolygon(x, y, {{4, 1.5f}, {6.5f, 6.5f}, {1.5f, 6.5f}}); }, kInk);
    } else {
        std::fprintf(stderr, "morva_resgen: no painter for the skin cell %s\n", name);
    }
}

} // namespace

Canvas PaintSkin()
{
    Canvas canvas(kSkinSize, kSkinSize);
    // HasChar answers false for a font that did not open, so its icons go to the other font or end
    // in a message.
    GlyphRaster symbols(DejaVuPath("DejaVuSans-Bold.ttf"), 15);
    GlyphRaster fallback(DejaVuPath("DejaVuSans.ttf"), 15);
    // The frame over a button is painted after the pressed cell it shares
    // texels with, so its line stays on top.
    std::vector<SkinCell> order = SkinCells();
    // The stable sort keeps the listed order inside both groups, so the frames are the one thing
    // that moves.
    std::stable_sort(order.begin(), order.end(),
                     [](SkinCell const& a, SkinCell const& b) { return a.kind != ESkinCellKind::Frame && b.kind == ESkinCellKind::Frame; });
    for (SkinCell const& cell : order) {
        // A cell's place counts in its own size: size 24 at col 2, row 1 covers x 48 to 72 and y
        // 24 to 48.
        canvas.SetCell(cell.col * cell.size, cell.row * cell.size, (cell.col + 1) * cell.size,
                       (cell.row + 1) * cell.size);
        Painter const p{canvas, cell.size, symbols};
        PaintCell(p, cell.name, symbols, fallback);
    }
    canvas.ClearCell();
    // The palette row, opaque, over texels no cell uses.
    for (int i = 0; i < kSkinPaletteCount; ++i) {
        // Entry i is texel (i, 0), assigned directly instead of blended, so entry 15 is exactly
        // 100, 140, 200.
        Rgba& t = canvas.At(i, 0);
        t = FromArgb(kSkinPalette[i]);
        t.a = 255;
    }
    return canvas;
}

bool WriteSkin(std::string const& folder)
{
    Canvas const skin = PaintSkin();
    bool ok = true;
    // Both files come from one canvas and so match texel for texel. The second is tried even when
    // the first fails, so one run reports both.
    for (auto const& [file, alpha] : {std::pair{"GUI.BMP", false}, std::pair{"GUI_Alpha.BMP", true}}) {
        std::string const path = folder + "/" + file;
        if (!skin.WriteBmp(path, alpha)) {
            std::fprintf(stderr, "morva_resgen: cannot write %s\n", path.c_str());
            ok = false;
        }
    }
    return ok;
}
