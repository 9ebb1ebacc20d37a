/*
 * Feeds a core a small BMP and key presses, then checks the frame bytes, the output images and the
 * globals that the keys change. A fresh core is built for each test, but g_Light, g_MicroWalk and
 * gDrawZ outlive it, so the fixture sets them back before each run. InitFile has to come before
 * Refresh, and 'h' is the key after which heights exist and the picture shows. The last tests need
 * no picture: they check CopyUp's flipping and clipping, and a screen buffer that has no device.
 */
#include "render/BitmapFile.h"
#include "render/GLDevice.h"
#include "solid/BaseBuffer.h"
#include "solid/ReliefCore.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// A row is 48 * 3 = 144 bytes, a multiple of 4, so BMP's row padding adds nothing and the stride
// is plain width times 3.
constexpr int kSide = 48;

// A white disc on black, written as a BMP in a fresh folder.
class ReliefWorkbench : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp overwrites the X's in place, so this has to be a writable array and not a
        // pointer to a literal.
        char dir[] = "/tmp/morva_reliefXXXXXX";
        ASSERT_TRUE(mkdtemp(dir));
        m_dir = dir;
        m_path = m_dir + "/disc.bmp";
        std::vector<unsigned char> px(size_t(kSide) * kSide * 3);
        for (int y = 0; y < kSide; ++y)
            for (int x = 0; x < kSide; ++x)
                if (InDisc(x, y))
                    for (int k = 0; k < 3; ++k)
                        px[size_t(y * kSide + x) * 3 + k] = 255;
        ASSERT_TRUE(WriteBMP(m_path.c_str(), px.data(), kSide, kSide, kSide * 3));
        g_Light = true;
        g_MicroWalk = false;
        gDrawZ = 0;
    }
    void TearDown() override
    {
        // rmdir removes only an empty folder, so the picture has to go first.
        std::remove(m_path.c_str());
        rmdir(m_dir.c_str());
    }
    static bool InDisc(int x, int y)
    {
        // The comparison is strict: dx = 17 gives 289 < 324 and is inside, dx = 18 gives 324 and
        // is not. The disc therefore spans 7 to 41, leaving a black margin on each side.
        int const dx = x - kSide / 2, dy = y - kSide / 2;
        return dx * dx + dy * dy < 18 * 18;
    }
    static bool FrameIsBlank(CCore const& core)
    {
        unsigned char const* f = core.Frame();
        for (long i = 0; i < core.FrameWidth() * core.FrameHeight() * 3; ++i)
            if (f[i])
                return false;
        return true;
    }
    // The frame's B, G, R at a pixel of the picture (row 0 its bottom).
    static std::vector<int> PictureAt(CCore const& core, int x, int y)
    {
        // Picture rows count from the bottom and frame rows from the top, so picture row 0 is read
        // from frame row 47.
        unsigned char const* p = core.Frame() + ((kSide - 1 - y) * core.FrameWidth() + x) * 3;
        return {p[0], p[1], p[2]};
    }

    std::string m_dir, m_path;
};

TEST_F(ReliefWorkbench, KeysBeforeHeightsShowNothingAndDrawModesCycle)
{
    CCore core;
    EXPECT_EQ(gCore, &core);
    core.InitFile(m_path.c_str());
    EXPECT_STREQ(core.BaseName().c_str(), (m_dir + "/disc").c_str());
    core.Refresh();
    for (char key : std::string("lksdxinmzerq "))
        core.OnChar(key);
    EXPECT_TRUE(FrameIsBlank(core));
    EXPECT_FALSE(g_Light); // 'l' once
    EXPECT_TRUE(g_MicroWalk);
    // SetUp left gDrawZ at 0, so the fourth press shows the wrap from 3 back to 0.
    for (int mode : {1, 2, 3, 0}) {
        core.OnChar('w');
        EXPECT_EQ(gDrawZ, mode);
    }
    EXPECT_TRUE(FrameIsBlank(core));
}

TEST_F(ReliefWorkbench, HeightsShadeInsideTheDiscOnly)
{
    CCore core;
    core.InitFile(m_path.c_str());
    core.Refresh();
    core.OnChar('h');
    EXPECT_EQ(core.RingIndex(), 1);
    ASSERT_TRUE(core.Height(0).HasPixels());
    // Equal colours collapse in a set, so its size is the number of distinct shades: one for flat
    // ground, many for a curved or sloping surface.
    std::set<std::vector<int>> inside, outside;
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x)
            (InDisc(x, y) ? inside : outside).insert(PictureAt(core, x, y));
    EXPECT_EQ(outside.size(), 1u) << "flat outside";
    EXPECT_GT(inside.size(), 20u) << "shaded inside";
    // The relief keeps showing through its other steps and views.
    for (char key : std::string("zerl")) {
        core.OnChar(key);
        EXPECT_TRUE(core.Output().HasPixels()) << key;
    }
    for (int mode = 0; mode < 4; ++mode) {
        core.OnChar('w');
        EXPECT_TRUE(core.Output().HasPixels()) << gDrawZ;
    }
}

TEST_F(ReliefWorkbench, MissingFilesAndShortNamesLoadEmpty)
{
    CCore core;
    for (char const* path : {"", "a", "ab.", "/nonexistent/x.bmp"}) {
        core.InitFile(path);
        core.Refresh();
        core.OnChar('h');
        EXPECT_FALSE(core.Output().HasPixels()) << path;
    }
    // The last path loaded lost its four-character ending, while "ab." below stays whole.
    EXPECT_STREQ(core.BaseName().c_str(), "/nonexistent/x");
    core.InitFile("ab.");
    EXPECT_STREQ(core.BaseName().c_str(), "ab.");
}

TEST_F(ReliefWorkbench, CopyUpFlipsClipsAndWritesBlueGreenRed)
{
    CCore core;
    CImageRGB img;
    img.Init(CPoint(3, 2));
    // Row 0 (the picture's bottom) red, row 1 green-blue.
    for (int x = 0; x < 3; ++x) {
        unsigned char* bottom = img.Bits() + x * 3;
        unsigned char* top = img.Bits() + img.RowBytes() + x * 3;
        bottom[0] = 200;
        top[1] = 100;
        top[2] = 50;
    }
    long const W = core.FrameWidth(), H = core.FrameHeight();
    // Only two of the three columns fit at this position, so the third must be clipped and not run
    // on into the next frame row.
    core.CopyUp(&img, CPoint(int(W - 2), int(H - 2)));
    auto at = [&](long x, long y) {
        unsigned char const* p = core.Frame() + (y * W + x) * 3;
        return std::vector<int>{p[0], p[1], p[2]};
    };
    EXPECT_EQ(at(W - 2, H - 2), (std::vector<int>{50, 100, 0})); // top row first
    EXPECT_EQ(at(W - 1, H - 1), (std::vector<int>{0, 0, 200}));  // then the bottom, red last
    // Column 2 lands on x = -2 + 2 = 0 and the bottom row on y = -1 + 1 = 0; the rest falls
    // outside, so pixel (1, 0) stays black.
    core.CopyUp(&img, CPoint(-2, -1)); // only the picture's bottom row, last column, lands
    EXPECT_EQ(at(0, 0), (std::vector<int>{0, 0, 200}));
    EXPECT_EQ(at(1, 0), (std::vector<int>{0, 0, 0}));
}

// With no texture behind it, the buffer must report failure from each call, before and after Init,
// and even for a null device.
TEST(ScreenRectBuffer, StaysEmptyWithoutADeviceTexture)
{
    CBaseBuffer buffer;
    CRect const r(0, 0, 64, 32);
    EXPECT_FALSE(buffer.RestoreRect(r));
    EXPECT_EQ(buffer.Init(), 0);
    EXPECT_EQ(buffer.Texture(), nullptr);
    EXPECT_FALSE(buffer.RestoreRect(r));
    EXPECT_EQ(buffer.GrabRect(nullptr, r), 0);
}

} // namespace
