// The skin: loading the atlas, its palette and alpha, and the geometry the
// skinned primitives send to the device.
#include "gui/GUIRenderPrimitives.h"

#include "app/Editor.h"
#include "app/Misc.h"

#include "support/GuiTestFiles.h"
#include "support/ScriptedAnswers.h"
#include "support/TraceRecorder.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

// Palette entry i is (i, 2i, 3i); the alpha image's red byte is x ^ y.
TestRgb PaletteTexel(int x, int y)
{
    // The palette is the first 24 texels of the top row. The three channels differ for every entry
    // but 0, so swapped channels show, and the largest value, 3 * 23 = 69, fits a byte. The flat
    // colour elsewhere exposes an entry read from outside the strip.
    if (y == 0 && x < 24)
        return {uint8_t(x), uint8_t(2 * x), uint8_t(3 * x)};
    return {200, 100, 50};
}
// Red changes from texel to texel while green and blue stay at 7 and 9, so taking alpha from the
// wrong channel gives a constant and fails.
TestRgb AlphaTexel(int x, int y) { return {uint8_t(x ^ y), 7, 9}; }

class GuiSkin : public ::testing::Test {
protected:
    // Runs before the fixture's members are destroyed, so the skin gives up its texture while the
    // recording device still exists.
    void TearDown() override { skin.Release(); }

    // Writes a skin pair (sizes given; an alpha side of 0 writes none) and loads it.
    bool Load(int w, int h, int alphaW, int alphaH)
    {
        std::string const atlas = folder.File("GUI.BMP"), alpha = folder.File("GUI_Alpha.BMP");
        // A width of 0 likewise writes no atlas, which is how a missing file is set up.
        if (w > 0) {
            EXPECT_TRUE(WriteTestBmp(atlas, w, h, PaletteTexel));
        }
        if (alphaW > 0) {
            EXPECT_TRUE(WriteTestBmp(alpha, alphaW, alphaH, AlphaTexel));
        }
        return skin.UpdateFromFile(atlas.c_str(), alpha.c_str());
    }
    // Pixels are four bytes with alpha last, in rows of skinWidth, so this needs a loaded skin.
    // Texel (5, 9) is at (9 * 256 + 5) * 4 + 3 = 9239.
    uint8_t AtlasAlpha(int x, int y) const { return skin.skin->GetPixels()[(size_t(y) * skin.skinWidth + x) * 4 + 3]; }

    ScratchFolder folder;
    RecordingDevice rec;
    GUIRenderManager skin;
};

TEST_F(GuiSkin, LoadsPaletteAndMergesAlpha)
{
    ASSERT_TRUE(Load(256, 256, 256, 256));
    ASSERT_TRUE(skin.HasSkin());
    EXPECT_EQ(skin.skinWidth, 256u);
    EXPECT_FLOAT_EQ(skin.invSkinWidth, 1.0f / 256);
    // Entries are packed as alpha, red, green, blue from the top byte down, with alpha full: entry
    // 4 is 0xFF04080C.
    for (int i = 0; i < 24; ++i)
        EXPECT_EQ(skin.palette[i], 0xFF000000u | uint32_t(i) << 16 | uint32_t(2 * i) << 8 | uint32_t(3 * i)) << i;
    // The points reach opposite sides of the image, so a flipped copy fails: (5, 9) should give
    // 12, but row 246 in its place would give 243.
    for (auto [x, y] : {std::pair{0, 0}, std::pair{5, 9}, std::pair{255, 1}, std::pair{200, 255}})
        EXPECT_EQ(AtlasAlpha(x, y), uint8_t(x ^ y)) << x << "," << y;
}

TEST_F(GuiSkin, ColourZeroTurnsWhilePosing)
{
    ASSERT_TRUE(Load(256, 256, 256, 256));
    // GetColour is passed just an index, so the posing option has to come from the objects made
    // here; they must stay alive while it is called.
    CEditor editor;
    CMisc misc;
    D3DCOLOR const normal = skin.GetColour(0), other = skin.GetColour(5);
    misc.options[OP_POSING_MODE] = 1;
    // Posing swaps in the last palette entry for colour 0. Nothing is stored: colour 5 is
    // untouched, and clearing the option brings the normal colour back at once.
    EXPECT_EQ(skin.GetColour(0), skin.palette[23]);
    EXPECT_NE(skin.GetColour(0), normal);
    EXPECT_EQ(skin.GetColour(5), other);
    misc.options[OP_POSING_MODE] = 0;
    EXPECT_EQ(skin.GetColour(0), normal);
}

TEST_F(GuiSkin, UnusableSkinsFailAndLeaveNothingToDraw)
{
    // The alpha image is either well formed or the same size as the atlas, so the atlas is what
    // each case turns on. 16 texels can't hold the 24 palette entries.
    struct Case {
        char const* what;
        int w, h, alphaW, alphaH;
    } const cases[] = {
        {"missing atlas", 0, 0, 256, 256},
        {"not square", 256, 128, 256, 128},
        {"narrower than the palette", 16, 16, 16, 16},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        TraceRecorder traces;
        EXPECT_FALSE(Load(c.w, c.h, c.alphaW, c.alphaH));
        EXPECT_FALSE(skin.HasSkin());
        EXPECT_EQ(traces.Count("GUI skin"), 1);
        // With no skin the primitives must return quietly, neither drawing nor asserting, so the
        // editor can go on running without its interface images.
        rec.calls.clear();
        skin.RenderIcon(CVec2(0, 0), CPoint(1, 1), CPoint(16, 16));
        skin.RenderBorder(CVec2(0, 0), CVec2(50, 50), CPoint(1, 1), CPoint(32, 32), 0);
        EXPECT_TRUE(rec.Draws().empty());
        EXPECT_EQ(traces.Asserts(), 0);
        // The folder is shared by the cases, so both files go before the next one; removing a file
        // that isn't there does nothing.
        std::remove(folder.File("GUI.BMP").c_str());
        std::remove(folder.File("GUI_Alpha.BMP").c_str());
    }
}

TEST_F(GuiSkin, AtStartAnUnreadableSkinIsNamedWithWhy)
{
    std::string const atlas = folder.File("GUI.BMP");
    ASSERT_TRUE(WriteTestBmp(atlas, 256, 256, PaletteTexel));
    // Leaves 1000 bytes for 65,536 texels: the start of the file still describes the image, but
    // the pixels run out, which is the reason the message has to give.
    std::filesystem::resize_file(atlas, 1000);
    std::filesystem::path const cwd = std::filesystem::current_path();
    // The loader opens its files by bare name, so it is run from the scratch folder. No font.bin
    // was written there, which is why the message names both files. The old folder is restored
    // before the result is checked.
    std::filesystem::current_path(std::filesystem::path(atlas).parent_path());
    // Must be in place before the load, as it answers the message box with "ok" in the user's
    // stead.
    ScriptedAnswers answers({"ok"});
    TraceRecorder traces;
    EXPECT_FALSE(LoadGuiResources());
    std::filesystem::current_path(cwd);
    EXPECT_EQ(traces.Count("SMessageBox: \"Morva could not read its interface files: \"GUI.BMP\" \"font.bin\". "
                           "Panels and text will not be drawn until they are restored. The image \"GUI.BMP\" is cut "
                           "short: the file ends before its pixels do.\" answered \"ok\""),
              1);
}

TEST_F(GuiSkin, MissingOrMismatchedAlphaLeavesTheAtlasOpaque)
{
    // No alpha file, one of half the size, and one a single row short: the sizes must match
    // exactly, or the alpha image is ignored as a whole.
    for (auto [alphaW, alphaH] : {std::pair{0, 0}, std::pair{128, 128}, std::pair{256, 255}}) {
        SCOPED_TRACE(alphaW);
        TraceRecorder traces;
        ASSERT_TRUE(Load(256, 256, alphaW, alphaH));
        EXPECT_EQ(traces.Count("stays opaque"), 1);
        // Merged alpha would be 3 ^ 5 = 6 here and 0 at (255, 255), so 255 at both shows that no
        // part of the alpha was applied. The load still succeeds, and the palette is intact.
        EXPECT_EQ(AtlasAlpha(3, 5), 255);
        EXPECT_EQ(AtlasAlpha(255, 255), 255);
        EXPECT_EQ(skin.palette[4], 0xFF04080Cu);
        std::remove(folder.File("GUI_Alpha.BMP").c_str());
    }
}

TEST_F(GuiSkin, IconSamplesAQuarterTexelOutsideItsCell)
{
    // The coordinates depend on the skin's size alone, so it is set by hand and no texture is
    // loaded.
    skin.skinWidth = 512;
    skin.invSkinWidth = 1.0f / 512;
    // The origin is cell times size less a quarter, and the extent is size less a half. Cell (2,
    // 1) of 32 starts at 64 - 0.25 = 63.75 and runs 31.5 to 95.25, short of the next cell at 96.
    struct Case {
        CPoint cell, size;
        CVec2 origin, extent;  // in texels
    } const cases[] = {
        {CPoint(2, 1), CPoint(32, 32), CVec2(63.75f, 31.75f), CVec2(31.5f, 31.5f)},
        {CPoint(0, 0), CPoint(16, 16), CVec2(-0.25f, -0.25f), CVec2(15.5f, 15.5f)},
        {CPoint(6, 7), CPoint(24, 24), CVec2(143.75f, 167.75f), CVec2(23.5f, 23.5f)},
        {CPoint(0, 10), CPoint(8, 8), CVec2(-0.25f, 79.75f), CVec2(7.5f, 7.5f)},
    };
    for (Case const& c : cases) {
        CVec2 uv, duv;
        skin.IconUV(c.cell, c.size, &uv, &duv);
        EXPECT_FLOAT_EQ(uv.x * 512, c.origin.x);
        EXPECT_FLOAT_EQ(uv.y * 512, c.origin.y);
        EXPECT_FLOAT_EQ(duv.x * 512, c.extent.x);
        EXPECT_FLOAT_EQ(duv.y * 512, c.extent.y);
    }
}

TEST_F(GuiSkin, BorderTrimsItsCellAndKeepsCornersAThirdOfTheCell)
{
    skin.skinWidth = 256;
    skin.invSkinWidth = 1.0f / 256;
    // Bits 1 and 2 trim the left and right third of the cell, 4 and 8 the top and bottom. Trimming
    // both sides of 24..48 leaves 32..40, and that 8-texel strip is cut into thirds again, so the
    // inner lines fall 8/3 apart.
    struct Case {
        unsigned long flags;
        float u[4], v[4];  // in texels: the cell (1,1) of 24 is 24..48
    } const cases[] = {
        {0, {24, 32, 40, 48}, {24, 32, 40, 48}},
        // Left and right trims leave the middle third across the whole border.
        {1 | 2, {32, 32 + 8.0f / 3, 32 + 16.0f / 3, 40}, {24, 32, 40, 48}},
        {4 | 8, {24, 32, 40, 48}, {32, 32 + 8.0f / 3, 32 + 16.0f / 3, 40}},
    };
    // The sizes include a narrow one: at 17 wide, two corners of 8 leave a middle of a single
    // pixel. The corners keep a third of the cell, 24 / 3 = 8, whatever the size or the trim.
    for (Case const& c : cases)
        for (CVec2 size : {CVec2(40, 40), CVec2(100, 30), CVec2(17, 300)}) {
            TEXTURE_VERT v[16];
            skin.BorderVertices(CVec2(10, 20), size, CPoint(1, 1), CPoint(24, 24), c.flags, v);
            // The 16 vertices form a 4 by 4 grid, row by row: u depends on the column and v on the
            // row.
            for (int r = 0; r < 4; ++r)
                for (int k = 0; k < 4; ++k) {
                    EXPECT_NEAR(v[r * 4 + k].u * 256, c.u[k], 1e-3) << c.flags;
                    EXPECT_NEAR(v[r * 4 + k].v * 256, c.v[r], 1e-3) << c.flags;
                }
            // Positions are moved back by half a pixel, as Direct3D 9 needs for texels to line up
            // with pixels. The far corner moves too, so the border keeps its full size.
            EXPECT_FLOAT_EQ(v[0].x, 9.5f);
            EXPECT_FLOAT_EQ(v[0].y, 19.5f);
            EXPECT_FLOAT_EQ(v[1].x - v[0].x, 8.0f);
            EXPECT_FLOAT_EQ(v[3].x - v[2].x, 8.0f);
            EXPECT_FLOAT_EQ(v[4].y - v[0].y, 8.0f);
            EXPECT_FLOAT_EQ(v[15].y - v[11].y, 8.0f);
            EXPECT_FLOAT_EQ(v[15].x, 9.5f + size.x);
            EXPECT_FLOAT_EQ(v[15].y, 19.5f + size.y);
        }
}

TEST_F(GuiSkin, InnerBorderGrowsByItsInsetWithQuarterCorners)
{
    skin.skinWidth = 256;
    skin.invSkinWidth = 1.0f / 256;
    TEXTURE_VERT v[16];
    // The inset pushes every side out by 3: the left edge is 10 - 0.5 - 3 = 6.5 and the width 50 +
    // 2 * 3 = 56. On screen a corner is a quarter of the cell, 24 / 4 = 6, but in the texture it
    // still covers a third, so the first inner line is at 24 + 8 = 32.
    skin.InnerBorderVertices(CVec2(10, 20), CVec2(50, 40), CPoint(1, 1), CPoint(24, 24), 3, v);
    EXPECT_FLOAT_EQ(v[0].x, 6.5f);
    EXPECT_FLOAT_EQ(v[0].y, 16.5f);
    EXPECT_FLOAT_EQ(v[1].x - v[0].x, 6.0f);
    EXPECT_FLOAT_EQ(v[15].x - v[14].x, 6.0f);
    EXPECT_FLOAT_EQ(v[15].x, 6.5f + 56);
    EXPECT_FLOAT_EQ(v[15].y, 16.5f + 46);
    EXPECT_NEAR(v[1].u * 256, 32, 1e-3);
    EXPECT_NEAR(v[15].v * 256, 48, 1e-3);
}

TEST_F(GuiSkin, PrimitivesDrawInOneCallEachAndBlendByTheAtlasAlpha)
{
    ASSERT_TRUE(Load(256, 256, 256, 256));
    // The vertex count is recorded for indexed draws, where both borders share 16 vertices, and is
    // 0 for the others. The skinned primitives use one vertex format, the plain coloured ones
    // another.
    struct Case {
        char const* what;
        std::function<void()> draw;
        SGLCall::EOp op;
        uint32_t fvf, triangles, vertices;
    } const cases[] = {
        {"icon", [&] { skin.RenderIcon(CVec2(1, 1), CPoint(1, 1), CPoint(16, 16)); }, SGLCall::DRAW_PRIMITIVE_UP,
         260, 2, 0},
        {"border", [&] { skin.RenderBorder(CVec2(1, 1), CVec2(60, 40), CPoint(1, 1), CPoint(32, 32), 4 | 8); },
         SGLCall::DRAW_INDEXED_PRIMITIVE_UP, 260, 26, 16},
        {"inner border", [&] { skin.RenderInnerBorder(CVec2(1, 1), CVec2(60, 40), CPoint(1, 2), CPoint(16, 16), 2); },
         SGLCall::DRAW_INDEXED_PRIMITIVE_UP, 260, 28, 16},
        {"gradient", [&] { skin.RenderRect(CVec2(1, 1), 10, 10, 0xFF000000, 0xFFFFFFFF); },
         SGLCall::DRAW_PRIMITIVE_UP, 324, 2, 0},
        {"square", [&] { skin.RenderSquare(CVec2(1, 1), 10, 0xFF00FF00); }, SGLCall::DRAW_PRIMITIVE_UP, 324, 2, 0},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        rec.calls.clear();
        c.draw();
        auto const draws = rec.Draws();
        // Fatal, because the checks below index the first draw.
        ASSERT_EQ(draws.size(), 1u);
        EXPECT_EQ(draws[0].op, c.op);
        EXPECT_EQ(draws[0].a, uint32_t(D3DPT_TRIANGLESTRIP));
        EXPECT_EQ(draws[0].b, c.triangles);
        EXPECT_EQ(draws[0].c, c.vertices);
        EXPECT_EQ(rec.device.GetFVF(), c.fvf);
    }
    rec.calls.clear();
    // Drawn again on a cleared log, so the last states seen are the icon's own. It blends by
    // source alpha and tests depth without writing it, so the clear parts of an icon leave no mark
    // in the depth buffer.
    skin.RenderIcon(CVec2(1, 1), CPoint(1, 1), CPoint(16, 16));
    EXPECT_EQ(rec.LastState(D3DRS_ALPHABLENDENABLE), 1);
    EXPECT_EQ(rec.LastState(D3DRS_SRCBLEND), long(D3DBLEND_SRCALPHA));
    EXPECT_EQ(rec.LastState(D3DRS_DESTBLEND), long(D3DBLEND_INVSRCALPHA));
    EXPECT_EQ(rec.LastState(D3DRS_ZWRITEENABLE), 0);
    EXPECT_EQ(rec.LastState(D3DRS_ZENABLE), 1);
}

} // namespace
