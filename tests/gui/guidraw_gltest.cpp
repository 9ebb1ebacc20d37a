// Skinned borders, icons and text land on the pixels their geometry predicts.
#include "gui/GUIRenderPrimitives.h"
#include "gui/Text.h"

#include "support/DeviceTest.h"
#include "support/GuiTestFiles.h"

#include <gtest/gtest.h>

#include <GL/gl.h>

#include <fstream>
#include <iterator>

namespace {

// Draws with the skin and the font on a real GL device and reads the pixels back to compare them
// with positions worked out by hand. Each fixture lets DeviceTest set up the device, loads its own
// resources and clears to the opaque black that the tests treat as untouched ground. The skin is
// made of plain colours, so a pixel's colour tells which part of it was drawn.
constexpr int W = DeviceTest::kWidth, H = DeviceTest::kHeight;
constexpr uint32_t kGround = 0x000000FFu;  // opaque black, as RGBA

// A 256-texel skin: the 32-grid cell (1,1) opaque red; the 16-grid cell
// (0,4) green inside a transparent one-texel margin; the rest transparent.
TestRgb SkinTexel(int x, int y)
{
    if (x >= 32 && x < 64 && y >= 32 && y < 64)
        return {255, 0, 0};
    // Green also fills the texels meant to be invisible, so one that is drawn without regard to
    // its alpha shows up as green on the black ground.
    return {0, 255, 0};
}
// Cell (0,4) of the 16 grid spans x 0 to 15 and y 64 to 79. Leaving out its outermost texels gives
// 1 to 14 and 65 to 78.
TestRgb SkinAlpha(int x, int y)
{
    bool const panel = x >= 32 && x < 64 && y >= 32 && y < 64;
    bool const icon = x >= 1 && x < 15 && y >= 65 && y < 79;
    uint8_t const a = panel || icon ? 255 : 0;
    return {a, a, a};
}

class GuiSkinGL : public DeviceTest {
protected:
    void SetUp() override
    {
        DeviceTest::SetUp();
        // A failed ASSERT in the base SetUp returns only from that function, so without this check
        // the skin would be loaded with no device ready.
        if (HasFatalFailure())
            return;
        std::string const atlas = folder.File("GUI.BMP"), alpha = folder.File("GUI_Alpha.BMP");
        ASSERT_TRUE(WriteTestBmp(atlas, 256, 256, SkinTexel));
        ASSERT_TRUE(WriteTestBmp(alpha, 256, 256, SkinAlpha));
        ASSERT_TRUE(skin.UpdateFromFile(atlas.c_str(), alpha.c_str()));
        m_gl.ClearAll(0, 0, 0, 1);
    }
    void TearDown() override
    {
        // The skin lets go of its objects while the device is still set up; the base teardown
        // comes after.
        skin.Release();
        DeviceTest::TearDown();
    }

    ScratchFolder folder;
    GUIRenderManager skin;
};

TEST_F(GuiSkinGL, BorderCoversItsRectangleAndNothingElse)
{
    // The arguments are a corner and a size, so the border covers x 10 to 39 and y 8 to 27. The
    // pixels on both sides of each edge are skipped below.
    skin.RenderBorder(CVec2(10, 8), CVec2(30, 20), CPoint(1, 1), CPoint(32, 32), 0);
    uint32_t const red = 0xFF0000FFu;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            bool const inside = x >= 10 && x < 40 && y >= 8 && y < 28;
            bool const edge = x == 9 || x == 10 || x == 39 || x == 40 || y == 7 || y == 8 || y == 27 || y == 28;
            if (edge)
                continue;  // half-texel placement may round either way
            EXPECT_EQ(m_gl.Pixel(x, y), inside ? red : kGround) << x << "," << y;
        }
}

TEST_F(GuiSkinGL, IconMarginLeavesTheGroundVisibleWhateverBlendTheSceneLeft)
{
    // With GL_ONE as the source factor, the margin's green would be added to the ground whatever
    // its alpha. The icon passes only if its drawing sets a blend of its own.
    for (GLenum dst : {GLenum(GL_ONE_MINUS_SRC_ALPHA), GLenum(GL_ZERO), GLenum(GL_ONE)}) {
        m_gl.ClearAll(0, 0, 0, 1);
        glBlendFunc(GL_ONE, dst);
        // Cell (0,4) of the 16 grid, stretched four times.
        skin.RenderIcon(CVec2(4, 4), CVec2(64, 64), CPoint(0, 4), CPoint(16, 16));
        // Stretched four times, the one-texel margin covers pixels 4 to 7, so (5,5) lies in it,
        // while (30,30) is well inside the green.
        EXPECT_EQ(m_gl.Pixel(5, 5), kGround) << dst;
        EXPECT_EQ(m_gl.Pixel(30, 30), 0x00FF00FFu) << dst;
    }
}

TEST_F(GuiSkinGL, GradientRunsFromTopToBottom)
{
    skin.RenderRect(CVec2(0, 0), W, H, 0xFF000000, 0xFFFFFFFF);
    // The shift takes the red channel of an RGBA pixel, enough for a grey ramp. Samples sit one
    // row in from each end, so the limits allow for a small step away from pure black and white.
    uint32_t const top = m_gl.Pixel(W / 2, 1) >> 24, bottom = m_gl.Pixel(W / 2, H - 2) >> 24;
    EXPECT_LT(top, 20u);
    EXPECT_GT(bottom, 235u);
}

// ---------------------------------------------------------------------------

class GuiFontGL : public DeviceTest {
protected:
    void SetUp() override
    {
        DeviceTest::SetUp();
        if (HasFatalFailure())
            return;
        std::ifstream f(std::string(MORVA_RESOURCE_DIR) + "/font.bin", std::ios::binary);
        std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
        ASSERT_TRUE(text.font->LoadFromMemory(bytes.data(), bytes.size()));
        // The font must have its device before RestoreDeviceObjects, which makes the objects it
        // draws with; 0 means success.
        text.font->device = &m_device;
        ASSERT_EQ(text.font->RestoreDeviceObjects(), 0);
        m_gl.ClearAll(0, 0, 0, 1);
    }
    CText text;
};

TEST_F(GuiFontGL, TextInksOnlyInsideItsExtent)
{
    char const* line = "Hello";
    text.DrawText(6, 10, 0xFFFFFFFF, line);
    tagSIZE const size = text.GetTextExtent(line);
    int inked = 0;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            // Counts even the faintest ink, so that soft glyph edges must stay within the extent
            // too.
            bool const lit = (m_gl.Pixel(x, y) >> 24) > 0;
            bool const inside = x >= 6 && x < 6 + size.cx && y >= 10 && y < 10 + size.cy;
            if (lit) {
                ++inked;
                EXPECT_TRUE(inside) << x << "," << y;
            }
        }
    // Without this the test would also pass if nothing had been drawn.
    EXPECT_GT(inked, 20);
}

TEST_F(GuiFontGL, EmptyTextChangesNoPixels)
{
    // The whole image is compared, so a stray pixel anywhere would be noticed.
    auto const before = m_gl.ReadRGBA();
    text.DrawText(6, 10, 0xFFFFFFFF, "");
    EXPECT_EQ(m_gl.ReadRGBA(), before);
}

} // namespace
