// Screenshots on an offscreen context: a test view fills the frame with a
// colour that names its sub-pixel shift, so every output pixel tells which
// tile render it came from.
#include "app/MorvaApp.h"
#include "app/View.h"
#include "gui/GUIRectManager.h"
#include "render/GLDevice.h"

#include "support/EglContext.h"
#include "support/ScriptedAnswers.h"

#include <gtest/gtest.h>

#include <GL/gl.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

namespace {

// An odd width makes BMP rows need padding.
constexpr int kW = 31, kH = 20;
// A blue value that is the same in each tile, so it marks a pixel as coming from ShiftView
// whatever the shift was.
constexpr unsigned char kBlue = 99;

// Turns the view's shift back into a tile index and paints it. At scale 2 a shift of -1/62 of the
// width gives i = 1 and red 60, while no shift gives red 10; green does the same for the vertical
// index. It clears only the colour target, so the depth buffer stays as it was, which the alpha
// test relies on.
class ShiftView : public CS3DView {
public:
    void RenderViewActive() override
    {
        long n = gRender4x;
        // Rounded rather than truncated, since the float product for tile 1 may land just below 1
        // and would fall to 0.
        long i = std::lround(-dimension.x * kW * n);
        long j = std::lround(-dimension.y * kH * n);
        // The steps of 50 keep the tiles well apart and fit in a byte up to index 4 (210).
        unsigned red = unsigned(10 + 50 * i);
        D3DCOLOR colour = 0xFF000000u | (red << 16) | (unsigned(10 + 50 * j) << 8) | kBlue;
        D3DRECT whole{0, 0, kW, kH};
        gD3D->Clear(1, &whole, D3DCLEAR_TARGET, colour, 1.0f, 0);
    }
    void Init(int) override {}
};

// Draws a square over the frame (by default the whole of it) at one depth,
// depth-tested, in a colour, and leaves depth writes off as the overlays do.
class DepthView : public CS3DView {
public:
    // The right edge in clip coordinates, where the frame runs from -1 to 1: 1 covers it all and 0
    // stops in the middle.
    float right = 1;
    unsigned char red = 255;
    void RenderViewActive() override
    {
        // Identity matrices make the rectangle's corners clip coordinates, whatever camera is set.
        // Both stacks are popped again at the end, so the caller's matrices survive.
        glMatrixMode(GL_PROJECTION);
        glPushMatrix();
        glLoadIdentity();
        glMatrixMode(GL_MODELVIEW);
        glPushMatrix();
        glLoadIdentity();
        glDisable(GL_LIGHTING);
        glDisable(GL_TEXTURE_2D);
        glDisable(GL_BLEND);
        glEnable(GL_DEPTH_TEST);
        // Each tile draws at the same depth, and GL_LESS rejects equal depth. If the depth buffer
        // is not cleared between tiles, the second square fails the test and its tile shows the
        // background.
        glDepthFunc(GL_LESS);
        glDepthMask(GL_TRUE);
        glColor3ub(red, 255, 255);
        glRectf(-1, -1, right, 1);
        // glClear obeys the depth mask, so with writes left off the next depth clear does nothing
        // unless the capture turns them on again first.
        glDepthMask(GL_FALSE);
        glPopMatrix();
        glMatrixMode(GL_PROJECTION);
        glPopMatrix();
        glMatrixMode(GL_MODELVIEW);
    }
    void Init(int) override {}
};

// Runs the application on an offscreen context as small as the test frame, with view 0 replaced by
// a test view. The context is a member, so it exists before SetUp and outlives the deletion of the
// application in TearDown.
class Screenshot : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_gl.Ok()) << m_gl.Error();
        InitApp();
        app = pTheApp;
        app->m_width = kW;
        app->m_height = kH;
        gD3D->SetWindowSize(kW, kH);
        gui = gpGUIRectManager;
        gui->Init();
        gui->ChangeLayout(0);
        // The old view is deleted first, because overwriting the slot would leak it; tests that
        // put in another view do the same.
        delete gui->views[0];
        gui->views[0] = new ShiftView;
        // mkdtemp writes the final name over the X's, so the pattern must be a writable array and
        // is copied to dir only afterwards.
        char pattern[] = "/tmp/morva-shots-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        dir = pattern;
    }
    // gtest runs this even when an assertion ends SetUp early; app is then possibly still null,
    // and deleting null does nothing. The scale is a global, so it goes back to 1 or the next test
    // would capture at twice the size.
    void TearDown() override
    {
        gRender4x = 1;
        delete app;
        std::filesystem::remove_all(dir);
    }

    // A file that cannot be opened gives an empty vector, which the size assertions in the callers
    // then catch.
    std::vector<unsigned char> Read(std::filesystem::path const& p)
    {
        std::ifstream in(p, std::ios::binary);
        return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), {});
    }
    static uint32_t U32(std::vector<unsigned char> const& b, size_t at)
    {
        // The bytes are little-endian. The top one is widened before its shift, as a value of 128
        // or more shifted by 24 does not fit in an int.
        return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (uint32_t(b[at + 3]) << 24);
    }

    // A capture at twice the window's size; empty when it failed.
    std::unique_ptr<unsigned char[]> CaptureTwice(unsigned short& w, unsigned short& h)
    {
        gRender4x = 2;
        unsigned char* pixels = nullptr;
        w = h = 0;
        EXPECT_TRUE(gui->CaptureScreen(pixels, w, h));
        EXPECT_EQ(w, 2 * kW);
        EXPECT_EQ(h, 2 * kH);
        // The capture hands over an array, so the result is wrapped for delete[]. The scale stays
        // at 2 until TearDown resets it.
        return std::unique_ptr<unsigned char[]>(pixels);
    }

    EglContext m_gl{kW, kH};
    CMorvaApp* app = nullptr;
    CGUIRectManager* gui = nullptr;
    std::filesystem::path dir;
};

// Neighbouring output pixels come from different tiles: x % 2 picks the horizontal shift and y % 2
// the vertical one. Pixel (61, 39), the last of the 62 x 40 image, therefore has red 60 and green
// 60. The samples take both parities and the image's far edges.
TEST_F(Screenshot, ScaleTwoInterleavesFourShiftedRenders)
{
    unsigned short w = 0, h = 0;
    std::unique_ptr<unsigned char[]> const pixels = CaptureTwice(w, h);
    ASSERT_TRUE(pixels);
    for (int y : {0, 1, 2, 3, 38, 39})
        for (int x : {0, 1, 2, 61}) {
            // Four bytes a pixel, in the order blue, green, red, alpha.
            unsigned char const* p = pixels.get() + (size_t(y) * w + x) * 4;
            EXPECT_EQ(p[0], kBlue) << x << "," << y;
            EXPECT_EQ(p[1], 10 + 50 * (y % 2)) << x << "," << y;
            EXPECT_EQ(p[2], 10 + 50 * (x % 2)) << x << "," << y;
        }
    EXPECT_EQ(gui->views[0]->dimension.x, 0.0f);  // restored
    // The low three dirty bits must be set after a capture, so that the window is drawn afresh
    // over the tiles.
    EXPECT_EQ(gui->dirty & 7u, 7u);
}

TEST_F(Screenshot, EveryTileOfAScaledShotDrawsItsDepthTestedScene)
{
    delete gui->views[0];
    gui->views[0] = new DepthView;
    unsigned short w = 0, h = 0;
    std::unique_ptr<unsigned char[]> const pixels = CaptureTwice(w, h);
    ASSERT_TRUE(pixels);
    int background = 0;
    // Wrong pixels are counted rather than checked one by one, so a failure gives one message
    // instead of up to 2480.
    for (size_t p = 0; p < size_t(w) * h; ++p)
        background += pixels[p * 4] != 255 || pixels[p * 4 + 1] != 255 || pixels[p * 4 + 2] != 255;
    EXPECT_EQ(background, 0) << "tiles hidden behind an earlier tile's depth";
}

TEST_F(Screenshot, BmpRowsArePaddedForOddWidths)
{
    auto path = dir / "shot.bmp";
    ASSERT_TRUE(gui->SaveCapture(path.c_str()));
    std::vector<unsigned char> bmp = Read(path);
    // Rows are rounded up to a multiple of four: 31 * 3 = 93 becomes 96, so the file is 54 + 96 *
    // 20 = 1974 bytes long.
    size_t row = (kW * 3 + 3) & ~3u;  // 96 bytes for 31 pixels
    ASSERT_EQ(bmp.size(), 54 + row * kH);
    EXPECT_EQ(bmp[0], 'B');
    EXPECT_EQ(U32(bmp, 2), bmp.size());
    EXPECT_EQ(U32(bmp, 18), uint32_t(kW));
    EXPECT_EQ(U32(bmp, 22), uint32_t(kH));
    EXPECT_EQ(U32(bmp, 34), row * kH);
    EXPECT_EQ(U32(bmp, 38), 3780u);
    EXPECT_EQ(bmp[54], kBlue);
    EXPECT_EQ(bmp[56], 10);
    // The first of the three padding bytes, just after the 93 bytes of pixels in the first stored
    // row.
    EXPECT_EQ(bmp[54 + kW * 3], 0);  // padding
}

// The alpha is the scene's coverage, whatever its colours: an item whose
// red is 77 is opaque, and a frame the view only filled with colour (no
// depth, as the view's background) is transparent.
using KeptWorkScreenshot = Screenshot;
TEST_F(KeptWorkScreenshot, TgaAlphaIsOpaqueWhereTheSceneDrewAndClearElsewhere)
{
    auto* left = new DepthView;
    left->right = 0;  // the left half of the frame
    left->red = 77;
    delete gui->views[0];
    gui->views[0] = left;
    auto path = dir / "shot.TGA";
    ASSERT_TRUE(gui->SaveCapture(path.c_str()));
    std::vector<unsigned char> tga = Read(path);
    // An 18-byte header, 2480 bytes of pixels and a 26-byte footer, 2524 in all.
    ASSERT_EQ(tga.size(), 18 + size_t(kW) * kH * 4 + 26);
    EXPECT_EQ(tga[12] | (tga[13] << 8), kW);
    int wrong = 0;
    for (size_t p = 0; p < size_t(kW) * kH; ++p) {
        // The square's edge falls at 15.5 pixels, so columns 14 to 16 are left unchecked: 0 to 13
        // must be covered and 17 to 30 must be background.
        bool const covered = int(p % kW) < kW / 2 - 1;
        bool const background = int(p % kW) > kW / 2 + 1;
        unsigned char const* px = &tga[18 + p * 4];
        if (covered)
            wrong += px[2] != 77 || px[3] != 255;
        else if (background)
            wrong += px[3] != 0;
    }
    EXPECT_EQ(wrong, 0);

    // A view that lays down colour only: all of it background.
    delete gui->views[0];
    gui->views[0] = new ShiftView;
    ASSERT_TRUE(gui->SaveCapture(path.c_str()));
    tga = Read(path);
    ASSERT_EQ(tga.size(), 18 + size_t(kW) * kH * 4 + 26);
    // A step of 37 moves six columns along the 31-pixel rows each time, so the 17 samples do not
    // all fall in one column.
    for (size_t p = 0; p < size_t(kW) * kH; p += 37) {
        EXPECT_EQ(tga[18 + p * 4 + 2], 10) << p;  // the colour render's red
        EXPECT_EQ(tga[18 + p * 4 + 3], 0) << p;
    }
}

// The parent directory does not exist, so neither format can open its file, and a failed save must
// not create the directory either.
TEST_F(Screenshot, AnUnwritablePathWritesNothing)
{
    auto path = dir / "missing" / "shot.bmp";
    EXPECT_FALSE(gui->SaveCapture(path.c_str()));
    EXPECT_FALSE(gui->SaveCapture((dir / "missing" / "shot.tga").c_str()));
    EXPECT_FALSE(std::filesystem::exists(dir / "missing"));
    EXPECT_TRUE(std::filesystem::is_empty(dir));
}

TEST_F(Screenshot, SlicesAreNamedByTheBaseNameAndDigit)
{
    CCamera* camera = gui->GetPerspCamera();
    ASSERT_NE(camera, nullptr);
    // A yaw other than zero shows that the slices put the camera back where it was, not at a
    // default. The comparison is exact.
    camera->settings.yaw = 0.5f;
    ASSERT_TRUE(gui->SaveSlices((dir / "turn.Tga").c_str()));
    for (int k = 1; k <= 7; ++k)
        EXPECT_TRUE(std::filesystem::exists(dir / ("turn" + std::to_string(k) + ".tga"))) << k;
    EXPECT_EQ(camera->settings.yaw, 0.5f);
}

TEST_F(Screenshot, TheViewCommandSavesWhereTheUserChose)
{
    auto path = dir / "chosen.bmp";
    {
        // The scripted answers hold only within this block, so the second one starts with its own
        // list.
        ScriptedAnswers answers({path.string()});
        gui->OnViewSaveView(2);
    }
    std::ifstream in(path, std::ios::binary);
    ASSERT_TRUE(in.good());
    unsigned char header[26] = {};
    in.read(reinterpret_cast<char*>(header), sizeof header);
    // Only the low two bytes of the BMP width are read. 62 means the command captured at scale 2,
    // and the check after it shows that the scale went back to 1.
    EXPECT_EQ(header[18] | (header[19] << 8), 2 * kW);
    EXPECT_EQ(gRender4x, 1);
    {
        ScriptedAnswers answers({"cancel"});
        gui->OnViewSaveView(-1);
    }
    // Still only the first file: the cancelled command wrote nothing.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), {}), 1);
}

// The suffix counts only with its dot, in either case, and only at the end: "tga" stays whole
// while ".tga" leaves an empty base.
TEST(ScreenshotNames, SliceBaseDropsOnlyAFinalTga)
{
    struct Case {
        char const* path;
        char const* base;
    } const cases[] = {
        {"shot.tga", "shot"}, {"shot.TGA", "shot"}, {"a.tg", "a.tg"}, {"tga", "tga"},
        {".tga", ""},         {"x", "x"},           {"shot.bmp", "shot.bmp"},
    };
    for (auto const& c : cases)
        EXPECT_EQ(SliceBaseName(c.path), c.base) << c.path;
}

} // namespace
