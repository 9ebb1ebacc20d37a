// Region outlines traced from region images, and edge normals spread along
// them from a few marked pixels.
#include "mesh/RegionLoops.h"
#include "render/Image.h"

#include "support/TraceRecorder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <set>
#include <utility>

namespace {

CImageFN<1> Region(int w, int h, std::function<float(int, int)> const& value)
{
    CImageFN<1> img;
    img.Init(CPoint(w, h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            *img.Pixel(x, y) = value(x, y);
    return img;
}

// An edge-normal input of the region's size where nothing is marked.
CImageFN<3> Unmarked(int w, int h)
{
    CImageFN<3> img;
    img.Init(CPoint(w, h));
    for (long i = 0; i < img.PixelCount() * 3; ++i)
        img.FBuf()[i] = -1.0f;
    return img;
}

void Mark(CImageFN<3>& img, int x, int y, CVec3 const& n)
{
    float* p = img.Pixel(x, y);
    p[0] = n.x;
    p[1] = n.y;
    p[2] = n.z;
}

CVec3 At(CImageF const& img, int x, int y)
{
    float const* p = img.Pixel(x, y);
    return CVec3(p[0], p[1], p[2]);
}

void ExpectNear(CVec3 const& got, CVec3 const& want, char const* what)
{
    EXPECT_NEAR(got.x, want.x, 1e-4f) << what;
    EXPECT_NEAR(got.y, want.y, 1e-4f) << what;
    EXPECT_NEAR(got.z, want.z, 1e-4f) << what;
}

CVec3 const kUnset(-1, -1, -1);
// A key that asks for the loop's own normal.
CVec3 const kAuto(1, 0, -1);

// ---------------------------------------------------------------------------
// Tracing

TEST(RegionLoops, AUniformImageGivesOneLoopAlongItsBorder)
{
    int const w = 5, h = 4;
    std::vector<CArc> loops;
    BuildLoopSet(loops, Region(w, h, [](int, int) { return 1.0f; }));
    ASSERT_EQ(loops.size(), 1u);
    CArc const& loop = loops[0];
    std::set<std::pair<long, long>> pixels;
    for (CEdgePoint const& e : loop) {
        EXPECT_TRUE(e.pos.x == 0 || e.pos.y == 0 || e.pos.x == w - 1 || e.pos.y == h - 1);
        EXPECT_EQ(e.index, e.pos.y * w + e.pos.x);
        pixels.insert({e.pos.x, e.pos.y});
    }
    EXPECT_EQ(pixels.size(), size_t(2 * w + 2 * h - 4));
    EXPECT_EQ(loop.front().pos, CPoint(0, 0));
    EXPECT_EQ(loop.front().length, 0.0f);
    EXPECT_EQ(loop.back().length, float(2 * (w - 1) + 2 * (h - 1)));
}

TEST(RegionLoops, EveryBoundaryIsTracedFromBothSides)
{
    struct Case {
        char const* what;
        int w, h;
        std::function<float(int, int)> value;
        size_t loops;
    } const cases[] = {
        {"square", 6, 6, [](int x, int y) { return x >= 2 && x < 4 && y >= 2 && y < 4 ? 1.0f : 0.0f; }, 3},
        {"disk", 20, 20,
         [](int x, int y) { return (x - 10) * (x - 10) + (y - 10) * (y - 10) < 36 ? 1.0f : 0.0f; }, 3},
        {"two disks", 30, 12,
         [](int x, int y) {
             return (x - 6) * (x - 6) + (y - 6) * (y - 6) < 16 || (x - 22) * (x - 22) + (y - 6) * (y - 6) < 16 ? 1.0f
                                                                                                                : 0.0f;
         },
         5},
        {"lone pixel", 3, 3, [](int x, int y) { return x == 1 && y == 1 ? 1.0f : 0.0f; }, 3},
    };
    for (Case const& c : cases) {
        CImageFN<1> const region = Region(c.w, c.h, c.value);
        std::vector<CArc> loops;
        BuildLoopSet(loops, region);
        EXPECT_EQ(loops.size(), c.loops) << c.what;
        for (CArc const& loop : loops) {
            ASSERT_FALSE(loop.empty()) << c.what;
            float const value = *region.Pixel(loop[0].pos.x, loop[0].pos.y);
            for (size_t i = 0; i < loop.size(); ++i) {
                CEdgePoint const& e = loop[i];
                // A loop runs along the pixels of one region, one step or half a
                // diagonal at a time.
                EXPECT_EQ(*region.Pixel(e.pos.x, e.pos.y), value) << c.what;
                if (i == 0)
                    continue;
                CEdgePoint const& before = loop[i - 1];
                float const step = e.length - before.length;
                EXPECT_TRUE(std::fabs(step - 1.0f) < 1e-5f || std::fabs(step - 0.70710677f) < 1e-5f) << c.what;
                EXPECT_LE(std::abs(e.pos.x - before.pos.x) + std::abs(e.pos.y - before.pos.y), 1) << c.what;
            }
        }
    }

    // The white square's own outline, step by step.
    std::vector<CArc> loops;
    BuildLoopSet(loops, Region(6, 6, cases[0].value));
    auto const white = std::find_if(loops.begin(), loops.end(), [](CArc const& l) { return l[0].pos == CPoint(2, 2); });
    ASSERT_NE(white, loops.end());
    std::vector<CPoint> const want = {CPoint(2, 2), CPoint(3, 2), CPoint(3, 3), CPoint(2, 3), CPoint(2, 2)};
    ASSERT_EQ(white->size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
        EXPECT_EQ((*white)[i].pos, want[i]);
        EXPECT_EQ((*white)[i].length, float(i));
    }
}

TEST(RegionLoops, EmptyOrWrongImagesGiveNoLoops)
{
    std::vector<CArc> loops(2);
    BuildLoopSet(loops, CImageFN<1>());
    EXPECT_TRUE(loops.empty());

    TraceRecorder trace;
    CImageFN<3> three;
    three.Init(CPoint(4, 4));
    loops.resize(1);
    BuildLoopSet(loops, three);
    EXPECT_TRUE(loops.empty());
    EXPECT_EQ(trace.Asserts(), 1);
}

// ---------------------------------------------------------------------------
// The loop's own normal

TEST(RegionLoops, AutoNormFacesThePixelsTheLoopRunsAlong)
{
    std::vector<CArc> loops;
    BuildLoopSet(loops, Region(20, 20, [](int, int) { return 1.0f; }));
    ASSERT_EQ(loops.size(), 1u);
    CArc const& loop = loops[0];
    auto indexOf = [&](CPoint p) {
        for (size_t i = 0; i + 1 < loop.size(); ++i)
            if (loop[i].pos == p)
                return long(i);
        return -1L;
    };
    struct Case {
        CPoint at;
        CVec3 normal;
    } const cases[] = {
        {CPoint(10, 0), CVec3(0, 1, 0)},   // top row
        {CPoint(19, 10), CVec3(-1, 0, 0)}, // right column
        {CPoint(10, 19), CVec3(0, -1, 0)}, // bottom row
        {CPoint(0, 10), CVec3(1, 0, 0)},   // left column
        // The first point: its window wraps past the loop's end, where the
        // point closing the loop on the same pixel adds nothing.
        {CPoint(0, 0), Normalised(CVec3(2 + 3 + 4 + 5 + 6 + 7 + 8, 1 + 2 + 3 + 4 + 5 + 6 + 7 + 8, 0))},
    };
    for (Case const& c : cases) {
        long const i = indexOf(c.at);
        ASSERT_GE(i, 0);
        ExpectNear(AutoNorm(loop, i), c.normal, "edge");
    }

    // Loops too short to have a shape.
    for (size_t n : {0u, 1u, 2u}) {
        CArc shortLoop;
        for (size_t i = 0; i < n; ++i)
            shortLoop.push_back(CEdgePoint(CPoint(long(i), 0), float(i), 4, 4));
        ExpectNear(AutoNorm(shortLoop, 0), CVec3(0, 0, 1), "short loop");
    }
}

// ---------------------------------------------------------------------------
// Edge normals

class RegionLoopsEdgeNorms : public ::testing::Test {
protected:
    void SetUp() override { BuildLoopSet(loops, Region(w, h, [](int, int) { return 1.0f; })); }
    // The border loop of a 5 x 4 image: (0, 0) at length 0, along the top to
    // (4, 0) at 4, round to (0, 0) again at 14.
    int const w = 5, h = 4;
    std::vector<CArc> loops;
    CImageFN<3> in = Unmarked(w, h);
    CImageFN<3> out;
};

TEST_F(RegionLoopsEdgeNorms, PointsBetweenKeysBlendByArcLength)
{
    Mark(in, 0, 0, CVec3(1, 0, 0));
    Mark(in, 4, 0, CVec3(0, 1, 0));
    Mark(in, 2, 2, CVec3(0, 0, 1)); // inside, on no loop
    BuildEdgeNorms(out, in, loops);
    float const r = 0.70710677f;
    ExpectNear(At(out, 2, 0), CVec3(r, r, 0), "midway along the top");
    ExpectNear(At(out, 4, 0), CVec3(0, 1, 0), "the second key");
    // (0, 2) lies at length 12 of the stretch from 4 to 14: t = 0.8.
    CVec3 const want = Normalised(CVec3(0.8f, 0.2f, 0));
    ExpectNear(At(out, 0, 2), want, "down the left side");
    // The first key is also the loop's last point: the stretch across the
    // loop's end has no length and must not give a non-number.
    ExpectNear(At(out, 0, 0), CVec3(1, 0, 0), "where the loop closes");
    ExpectNear(At(out, 2, 2), CVec3(0, 0, 1), "off the loop");
}

TEST(RegionLoops, AutomaticKeysTakeTheLoopsOwnNormal)
{
    // A long strip, so that the windows of the keys on its top row see only
    // that row: their own normal is (0, 1, 0).
    std::vector<CArc> loops;
    BuildLoopSet(loops, Region(30, 4, [](int, int) { return 1.0f; }));
    CImageFN<3> in = Unmarked(30, 4), out;
    Mark(in, 10, 0, kAuto);
    Mark(in, 14, 0, kAuto);
    Mark(in, 20, 0, CVec3(0, 0, 1));
    BuildEdgeNorms(out, in, loops);
    ExpectNear(At(out, 12, 0), kUnset, "between two automatic keys");
    ExpectNear(At(out, 14, 0), CVec3(0, 1, 0), "an automatic key next to a marked one");
    ExpectNear(At(out, 17, 0), Normalised(CVec3(0, 1, 1)), "halfway to the marked key");
    // Round the loop's end from the marked key back to the first automatic key.
    CVec3 const past = At(out, 0, 2);
    EXPECT_NEAR(Length(past), 1.0f, 1e-4f);
    EXPECT_GT(past.y, 0.0f);
    EXPECT_GT(past.z, 0.0f);
}

TEST_F(RegionLoopsEdgeNorms, ALoopWithoutKeysIsUnset)
{
    Mark(in, 2, 1, CVec3(0, 0, 1)); // inside, on no loop
    BuildEdgeNorms(out, in, loops);
    for (CEdgePoint const& e : loops[0])
        ExpectNear(At(out, int(e.pos.x), int(e.pos.y)), kUnset, "on the loop");
    ExpectNear(At(out, 2, 1), CVec3(0, 0, 1), "off the loop");
}

TEST_F(RegionLoopsEdgeNorms, WrongInputsChangeNothing)
{
    TraceRecorder trace;
    CImageFN<1> one;
    one.Init(CPoint(w, h));
    BuildEdgeNorms(out, one, loops);
    EXPECT_FALSE(out.HasPixels());
    EXPECT_EQ(trace.Asserts(), 1);
    BuildEdgeNorms(out, CImageFN<3>(), loops);
    EXPECT_FALSE(out.HasPixels());
    // An input smaller than the loops' image: points outside it are left alone.
    CImageFN<3> small = Unmarked(2, 2);
    Mark(small, 0, 0, CVec3(1, 0, 0));
    BuildEdgeNorms(out, small, loops);
    EXPECT_EQ(out.Size(), CPoint(2, 2));
    EXPECT_EQ(trace.Asserts(), 1);
}

TEST_F(RegionLoopsEdgeNorms, DrawnLoopsAreColouredByLength)
{
    CImageRGB picture;
    picture.Init(CPoint(w, h));
    DrawLoopSet(picture, loops);
    auto px = [&](int x, int y) { return picture.RBuf() + (y * w + x) * 3; };
    // (2, 0) is 2 of 14 along: 36; the inside stays clear.
    EXPECT_EQ(px(2, 0)[0], 36);
    EXPECT_EQ(px(2, 0)[1], 255 - 36);
    EXPECT_EQ(px(2, 0)[2], 32);
    EXPECT_EQ(px(2, 1)[0] + px(2, 1)[1] + px(2, 1)[2], 0);
}

} // namespace
