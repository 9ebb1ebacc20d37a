/*
 * Checks the image class and the per-pixel operations built on it, using small images whose
 * results can be worked out by hand. The operations form a chain: a region image gives spans,
 * spans give arcs and heights, and arcs give normals. Helper functions build the inputs, and
 * SamePixels compares results exactly, so that an in-place run can be held against one with a
 * separate output. Refused calls are counted by a TraceRecorder, which has to exist before the
 * call it watches. RippleZ also reports through the global gMaxV, and the smoothing filter keeps a
 * weight table between calls that ClearWeights drops.
 */
#include "render/Image.h"

#include "render/BitmapFile.h"
#include "support/TraceRecorder.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace {

// A one-channel image from rows of values (row 0 first).
CImageF Rows(std::vector<std::vector<float>> const& rows)
{
    CImageF img(1);
    // The first row sets the width of the whole image, so the list needs at least one row, and no
    // later row may be shorter than the first.
    img.Init(CPoint(long(rows[0].size()), long(rows.size())));
    for (int y = 0; y < img.Height(); ++y)
        for (int x = 0; x < img.Width(); ++x)
            *img.Pixel(x, y) = rows[std::size_t(y)][std::size_t(x)];
    return img;
}

CImageF Filled(int channels, int w, int h, float value)
{
    CImageF img(channels);
    img.Init(CPoint(w, h));
    // The end is counted in floats, not pixels: 2 x 2 pixels of 3 channels are 12 values.
    std::fill(img.FBuf(), img.FBuf() + img.PixelCount() * channels, value);
    return img;
}

// Region 1 inside the rectangle [x0, x1] x [y0, y1], 0 elsewhere.
CImageF RectRegion(int w, int h, int x0, int y0, int x1, int y1)
{
    CImageF img = Filled(1, w, h, 0.0f);
    // Both corners are inclusive, so 1..5 by 1..3 marks 15 pixels. Nothing is clipped here, so the
    // rectangle has to lie inside the image.
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x)
            *img.Pixel(x, y) = 1.0f;
    return img;
}

bool SamePixels(CImageF const& a, CImageF const& b)
{
    // Size and channel count are compared first because std::equal reads as many floats from b as
    // a holds and would run past a smaller b. Values must match exactly, and a NaN makes two
    // images differ even when both hold it at the same place.
    return a.SameSize(b) && a.Channels() == b.Channels() &&
           std::equal(a.FBuf(), a.FBuf() + a.PixelCount() * a.Channels(), b.FBuf());
}

TEST(Image, StorageIsZeroedAndKeptWhileTheSizeStays)
{
    CImageF img(3);
    EXPECT_FALSE(img.HasPixels());
    EXPECT_EQ(img.FBuf(), nullptr);
    img.Init(CPoint(4, 3));
    // Three 4-byte floats make 12 bytes a pixel, and four pixels make a row of 48 with no padding.
    // The 12 pixels hold the 36 floats checked below.
    EXPECT_EQ(img.BytesPerPixel(), 12);
    EXPECT_EQ(img.RowBytes(), 48);
    EXPECT_EQ(img.PixelCount(), 12);
    for (long i = 0; i < 36; ++i)
        ASSERT_EQ(img.FBuf()[i], 0.0f);

    *img.Pixel(3, 2) = 5.0f;
    img.Init(CPoint(4, 3));
    EXPECT_EQ(img.Pixel(3, 2)[0], 5.0f);
    // The pixel count stays 12 but the shape changes. Pixel (2, 3) of a 3-wide image is slot 3 * 3
    // + 2 = 11, the same slot as (3, 2) of the 4-wide one, so a buffer reused without clearing
    // would still show the 5.
    img.Init(CPoint(3, 4));
    EXPECT_EQ(img.Pixel(2, 3)[0], 0.0f);

    // One negative side empties the image as a whole, and the width then reads 0, not -2.
    img.Init(CPoint(-2, 5));
    EXPECT_FALSE(img.HasPixels());
    EXPECT_EQ(img.Width(), 0);

    CImageRGB rgb;
    // Without storage the green and blue pointers have to be null too, not the null red pointer
    // moved by 1 or 2.
    EXPECT_EQ(rgb.GBuf(), nullptr);
    EXPECT_EQ(rgb.BBuf(), nullptr);
    rgb.Init(CPoint(2, 2));
    EXPECT_EQ(rgb.BBuf(), rgb.RBuf() + 2);
}

TEST(Image, OversizedRequestsTraceAndStayEmpty)
{
    TraceRecorder trace;
    CImageF img(8);
    img.Init(CPoint(CImage::kMaxSide + 1, 2));
    EXPECT_FALSE(img.HasPixels());
    // Neither side is above kMaxSide here, so the refusal has to come from the total size.
    img.Init(CPoint(CImage::kMaxSide, CImage::kMaxSide));  // 32 GB of floats
    EXPECT_FALSE(img.HasPixels());
    // One trace for each of the two refused requests.
    EXPECT_EQ(trace.Asserts(), 2);
}

TEST(Image, GetVec3ViewsThreeChannelsOnly)
{
    CImageF normals = Filled(3, 2, 2, 0.0f);
    // Pixel (1, 1) of a 2-wide image is number 1 * 2 + 1 = 3, so the vector view below must show
    // this 4 as the z of element 3.
    normals.Pixel(1, 1)[2] = 4.0f;
    ASSERT_NE(normals.GetVec3(), nullptr);
    EXPECT_EQ(normals.GetVec3()[3], CVec3(0, 0, 4));

    TraceRecorder trace;
    CImageF heights = Filled(1, 2, 2, 0.0f);
    EXPECT_EQ(heights.GetVec3(), nullptr);
    EXPECT_EQ(trace.Asserts(), 1);
}

TEST(Image, CopyNeedsTheSamePixelSize)
{
    CImageF src = Rows({{1, 2}, {3, 4}});
    CImageF dst(1);
    // The target has a channel count but no size yet; the copy gives it the size of the source.
    Copy(dst, src);
    EXPECT_TRUE(SamePixels(dst, src));

    TraceRecorder trace;
    CImageF wide(3);
    Copy(wide, src);
    EXPECT_FALSE(wide.HasPixels());
    // Assignment follows the same rule as Copy: an image keeps the channel count it was built
    // with, and a source with another count is refused with a trace.
    wide = src;
    EXPECT_FALSE(wide.HasPixels());
    EXPECT_EQ(wide.Channels(), 3);
    EXPECT_EQ(trace.Asserts(), 2);

    CImageF empty(1);
    Copy(dst, empty);  // an empty source changes nothing
    EXPECT_TRUE(SamePixels(dst, src));
}

TEST(Image, TapFSamplesBilinearlyAndStaysInside)
{
    CImageF img(2);
    img.Init(CPoint(3, 2));
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) {
            // The first channel encodes both coordinates and the second only x, so a mix-up of
            // axes or channels changes the result.
            img.Pixel(x, y)[0] = float(x + 10 * y);
            img.Pixel(x, y)[1] = -float(x);
        }
    // At (0.5, 0.5) the first channel is the mean of 0, 1, 10 and 11, which is 5.5. Points outside
    // move to the nearest edge: (9, -3) reads pixel (2, 0) and (-1, 7) reads pixel (0, 1). A NaN
    // coordinate counts as 0 and infinity as the far edge, so the last case also reads (0, 1).
    struct {
        float x, y, c0, c1;
    } const cases[] = {
        {0.0f, 0.0f, 0.0f, 0.0f},   {2.0f, 1.0f, 12.0f, -2.0f}, {0.5f, 0.5f, 5.5f, -0.5f},
        {1.25f, 0.0f, 1.25f, -1.25f}, {9.0f, -3.0f, 2.0f, -2.0f}, {-1.0f, 7.0f, 10.0f, 0.0f},
        {NAN, INFINITY, 10.0f, 0.0f},
    };
    for (auto const& c : cases) {
        float out[2];
        img.TapF(out, c.x, c.y);
        EXPECT_NEAR(out[0], c.c0, 1e-5f) << c.x << "," << c.y;
        EXPECT_NEAR(out[1], c.c1, 1e-5f) << c.x << "," << c.y;
    }

    // One pixel, and one row: the sampler must not step outside.
    CImageF dot = Rows({{7}});
    CImageF row = Rows({{1, 3}});
    float v = 0.0f;
    dot.TapF(&v, 0.5f, 0.5f);
    EXPECT_EQ(v, 7.0f);
    // The row index 3 is pulled back to the only row, and halfway between 1 and 3 gives 2.
    row.TapF(&v, 0.5f, 3.0f);
    EXPECT_EQ(v, 2.0f);
    CImageF empty(1);
    // A value other than 0 beforehand shows that sampling an empty image writes a 0 and does not
    // just return.
    v = 1.0f;
    empty.TapF(&v, 0.0f, 0.0f);
    EXPECT_EQ(v, 0.0f);
}

TEST(Image, ByteConversions)
{
    CImageRGB rgb;
    rgb.Init(CPoint(3, 1));
    // The red bytes are 128, 129 and 255. The first two sit on either side of the region
    // threshold: 128 gives 0 and 129 gives 1.
    unsigned char const bytes[] = {128, 0, 255, 129, 255, 0, 255, 51, 102};
    std::copy(bytes, bytes + 9, rgb.Bits());

    CImageF regions(1), grey(1), vec(3);
    MakeRegionsV(regions, rgb);
    Col2F(grey, rgb);
    Col2Vec(vec, rgb);
    EXPECT_EQ(*regions.Pixel(0, 0), 0.0f);
    EXPECT_EQ(*regions.Pixel(1, 0), 1.0f);
    EXPECT_EQ(*regions.Pixel(2, 0), 1.0f);
    EXPECT_FLOAT_EQ(*grey.Pixel(0, 0), 128.0f / 255.0f);
    EXPECT_FLOAT_EQ(*grey.Pixel(2, 0), 1.0f);
    // Col2Vec maps a byte to byte * 2 / 255 - 1, so 0 becomes -1, 255 becomes 1 and 51 becomes
    // -0.6.
    EXPECT_FLOAT_EQ(vec.Pixel(0, 0)[1], -1.0f);
    EXPECT_FLOAT_EQ(vec.Pixel(0, 0)[2], 1.0f);
    EXPECT_FLOAT_EQ(vec.Pixel(2, 0)[1], 51.0f * 2.0f / 255.0f - 1.0f);

    Mult(grey, 2.0f);
    EXPECT_FLOAT_EQ(*grey.Pixel(2, 0), 2.0f);
}

// Every operation given an image of the wrong channel count or size traces
// once and leaves its output as it was.
TEST(Image, MismatchedImagesAreRefused)
{
    // The region and the spans, arcs and normals made from it are valid and share one size, so in
    // the calls below only the argument under test can cause the refusal.
    CImageF region = RectRegion(6, 5, 1, 1, 4, 3);
    CImageF small = Filled(1, 3, 3, 1.0f);
    CImageF spans(8), arcs(4), normals(3);
    RegionSpans(spans, region);
    Spans2Arcs(arcs, spans);
    Arcs2Norm(normals, arcs);
    CImageRGB rgb;
    rgb.Init(CPoint(2, 2));

    std::vector<std::pair<char const*, std::function<void(CImageF&)>>> const calls = {
        {"Col2F", [&](CImageF& o) { Col2F(o, rgb); }},
        {"Col2Vec", [&](CImageF& o) { Col2Vec(o, rgb); }},
        {"MakeRegionsV", [&](CImageF& o) { MakeRegionsV(o, rgb); }},
        {"RegionBoundary", [&](CImageF& o) { RegionBoundary(o, region); }},
        {"RegionChamfer", [&](CImageF& o) { RegionChamfer(o, region); }},
        {"RegionSpans", [&](CImageF& o) { RegionSpans(o, region); }},
        {"Spans2Arcs", [&](CImageF& o) { Spans2Arcs(o, spans); }},
        {"Arcs2Norm", [&](CImageF& o) { Arcs2Norm(o, arcs); }},
        {"Spans2Height", [&](CImageF& o) { Spans2Height(o, region, region, spans); }},
        {"ChamferHeight", [&](CImageF& o) { ChamferHeight(o, region, region); }},
        {"RippleZ", [&](CImageF& o) { RippleZ(o, region, region, normals, region); }},
        {"RemapArcs", [&](CImageF& o) { RemapArcs(o, arcs, normals, region); }},
        {"SmoothPatternF", [&](CImageF& o) { SmoothPatternF(o, spans, region, &region); }},
    };
    for (auto const& call : calls) {
        // A new recorder for each call keeps the count of one operation apart from the next.
        TraceRecorder trace;
        // Two channels fit none of the operations listed: their outputs need 1, 3, 4 or 8.
        // SmoothPatternF takes its count from the input, here the 8 of the spans.
        CImageF wrong(2);
        call.second(wrong);
        EXPECT_FALSE(wrong.HasPixels()) << call.first;
        EXPECT_EQ(trace.Asserts(), 1) << call.first;
    }

    // Inputs of different sizes.
    std::vector<std::pair<char const*, std::function<void()>>> const sized = {
        {"Spans2Height", [&] { CImageF o(1); Spans2Height(o, region, small, spans); }},
        {"ChamferHeight", [&] { CImageF o(1); ChamferHeight(o, region, small); }},
        {"RippleZ", [&] { CImageF o(1); RippleZ(o, region, small, normals, region); }},
        {"RemapArcs", [&] { CImageF o(4); RemapArcs(o, arcs, normals, small); }},
        {"SmoothPatternF", [&] { CImageF o(8); SmoothPatternF(o, spans, small, nullptr); }},
        {"SmoothPatternF mask", [&] { CImageF o(8); SmoothPatternF(o, spans, region, &small); }},
        {"ClearRegionNorm", [&] { ClearRegionNorm(normals, small); }},
    };
    for (auto const& call : sized) {
        TraceRecorder trace;
        call.second();
        EXPECT_EQ(trace.Asserts(), 1) << call.first;
    }
    // ClearRegionNorm changes its argument in place, so the normals are computed again from the
    // same arcs to show that the refused call did not touch them.
    CImageF check(3);
    Arcs2Norm(check, arcs);
    EXPECT_TRUE(SamePixels(check, normals));  // ClearRegionNorm left it alone

    // An empty input is no error.
    TraceRecorder trace;
    CImageF empty(1), out(1);
    RegionChamfer(out, empty);
    ChamferHeight(out, empty, empty);
    EXPECT_FALSE(out.HasPixels());
    EXPECT_EQ(trace.Asserts(), 0);
}

TEST(ImageRegions, BoundaryMarksBothSidesOfEveryChange)
{
    CImageF region = Rows({
        {0, 0, 0, 0, 0},
        {0, 0, 0, 0, 0},
        {0, 0, 1, 0, 0},
        {0, 0, 0, 0, 0},
        {0, 0, 0, 0, 0},
    });
    CImageF boundary(1);
    RegionBoundary(boundary, region);
    // The centre differs from its eight neighbours, diagonal ones included, so the mark is a full
    // 3 x 3 block and not a cross.
    CImageF expected = Rows({
        {0, 0, 0, 0, 0},
        {0, 1, 1, 1, 0},
        {0, 1, 1, 1, 0},
        {0, 1, 1, 1, 0},
        {0, 0, 0, 0, 0},
    });
    EXPECT_TRUE(SamePixels(boundary, expected));

    // Comparisons have to use the regions as they were. A mark already written at (1, 1) would
    // otherwise look like a change to its neighbour (0, 2).
    RegionBoundary(region, region);  // in place
    EXPECT_TRUE(SamePixels(region, expected));
}

// The chamfer as a plain scan of the whole image per round.
CImageF ChamferByScan(CImageF const& regions)
{
    int const w = regions.Width();
    int const h = regions.Height();
    CImageF d = Filled(1, w, h, 0.0f);
    // State 0 is not reached, 1 is on the front and may still spread, 2 is finished. A distance of
    // 0 also means not reached, which works because the smallest distance written is 0.5.
    std::vector<int> state(std::size_t(w * h), 0);
    CImageF boundary(1);
    RegionBoundary(boundary, regions);
    for (int i = 0; i < w * h; ++i)
        if (boundary.FBuf()[i] > 0) {
            state[std::size_t(i)] = 1;
            d.FBuf()[i] = 0.5f;
        }
    int const nb[8][2] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}, {-1, -1}, {1, -1}, {-1, 1}, {1, 1}};
    for (int r = 0; r < 400; ++r) {
        float L = 1.5f + r;
        // Even rounds also spread to the diagonal neighbours, except rounds 0, 12, 24 and so on.
        // Rounds 5, 10, 15 and so on, except 45 and its multiples, hold back some pixels below.
        bool diag = r % 2 == 0 && r % 12 != 0;
        bool skip = r % 5 == 0 && r % 45 != 0;
        bool active = false;
        // Only inner pixels spread, so the eight neighbours are always inside the image. Border
        // pixels can receive a distance but never pass one on.
        for (int y = 1; y <= h - 2; ++y)
            for (int x = 1; x <= w - 2; ++x) {
                int p = y * w + x;
                // A pixel filled in this round holds exactly L, so it fails this test and waits
                // for the next round. It also does not count as below, so the order in which
                // pixels are visited does not change the distances.
                if (state[std::size_t(p)] != 1 || !(*d.Pixel(x, y) < L))
                    continue;
                int zero = 0, below = 0;
                for (auto const& o : nb) {
                    float v = *d.Pixel(x + o[0], y + o[1]);
                    zero += v == 0;
                    below += v != 0 && v < L;
                }
                // With no unreached neighbour left there is nothing to spread to, now or later, so
                // the pixel retires.
                if (zero == 0) {
                    state[std::size_t(p)] = 2;
                    continue;
                }
                active = true;
                // A held-back pixel stays on the front and is tried again next round. It has
                // already set active, so the loop cannot stop because of the pause.
                if (skip && below == 4)
                    continue;
                // The four straight neighbours come first in nb, so a limit of 4 leaves out the
                // diagonals.
                for (int k = 0; k < (diag ? 8 : 4); ++k) {
                    int q = (y + nb[k][1]) * w + x + nb[k][0];
                    if (state[std::size_t(q)] == 0) {
                        state[std::size_t(q)] = 1;
                        d.FBuf()[q] = L;
                    }
                }
            }
        if (!active)
            break;
    }
    return d;
}

TEST(ImageRegions, ChamferOfAVerticalEdgeCountsColumns)
{
    // Region 1 from column 10 on; rows away from the top and bottom edges see
    // only the vertical edge.
    CImageF region = RectRegion(20, 30, 10, 0, 19, 29);
    CImageF chamfer(1);
    RegionChamfer(chamfer, region);
    for (int y = 10; y < 20; ++y)
        for (int x = 0; x < 20; ++x) {
            // Columns 9 and 10 touch the edge and both hold 0.5. Each further column adds 1 on
            // either side: column 13 gives 3.5 and column 0 gives 9.5.
            float distance = x >= 10 ? float(x - 10) : float(9 - x);
            ASSERT_EQ(*chamfer.Pixel(x, y), 0.5f + distance) << x << "," << y;
        }
}

TEST(ImageRegions, ChamferMatchesAWholeImageScan)
{
    // A fixed seed gives the same blobs on each run, so a failure can be repeated.
    std::mt19937 random(7);
    CImageF region = Filled(1, 61, 47, 0.0f);
    for (int blob = 0; blob < 5; ++blob) {
        // Blobs alternate between regions 1 and 2 and later ones overwrite earlier ones, so
        // overlaps can put two non-zero regions side by side.
        float cx = float(random() % 61), cy = float(random() % 47), r = 3.0f + float(random() % 12);
        for (int y = 0; y < 47; ++y)
            for (int x = 0; x < 61; ++x)
                if ((x - cx) * (x - cx) + (y - cy) * (y - cy) < r * r)
                    *region.Pixel(x, y) = float(blob % 2 + 1);
    }
    CImageF chamfer(1);
    RegionChamfer(chamfer, region);
    EXPECT_TRUE(SamePixels(chamfer, ChamferByScan(region)));
}

// A 5 x 3 rectangle of region 1 inside a 7 x 5 image.
class SmallRectangle : public ::testing::Test {
protected:
    CImageF region = RectRegion(7, 5, 1, 1, 5, 3);
    CImageF spans{8};
    CImageF arcs{4};
    void SetUp() override
    {
        // The arcs are computed from the spans, so this order matters.
        RegionSpans(spans, region);
        Spans2Arcs(arcs, spans);
    }
};

TEST_F(SmallRectangle, Spans)
{
    // A span is the length of the steps to the last pixel of the same region, plus 0.1. One
    // diagonal step gives d, two give d2, and a run that meets the image border at once gives e,
    // 16 diagonal steps.
    float const d = 0.1f + std::sqrt(2.0f);
    float const d2 = 0.1f + 2.0f * std::sqrt(2.0f);
    float const e = 16.0f * std::sqrt(2.0f);
    // Directions come in opposite pairs: +x and -x, +y and -y, then the two diagonals. Pixel (4,
    // 2) has one region pixel to its right and three to its left, hence 1.1 and 3.1. Pixel (0, 0)
    // runs 6 steps right to the border, so it gets 6 + 16 = 22.
    struct {
        int x, y;
        float s[8];
    } const cases[] = {
        {3, 2, {2.1f, 2.1f, 1.1f, 1.1f, d, d, d, d}},
        {1, 1, {4.1f, 0.1f, 2.1f, 0.1f, d2, 0.1f, 0.1f, 0.1f}},
        {4, 2, {1.1f, 3.1f, 1.1f, 1.1f, d, d, d, d}},
        // Outside: a run to the image border counts 16 steps more; column 0
        // counts as a border for the vertical directions.
        {0, 0, {22.0f, 16.0f, 16.0f, 16.0f, 0.1f, e, e, e}},
        {6, 4, {16.0f, 22.0f, 16.0f, 20.0f, e, 0.1f, e, e}},
        {3, 0, {19.0f, 19.0f, 0.1f, 16.0f, 0.1f, e, 0.1f, e}},
    };
    for (auto const& c : cases)
        for (int k = 0; k < 8; ++k)
            EXPECT_NEAR(spans.Pixel(c.x, c.y)[k], c.s[k], 1e-5f) << c.x << "," << c.y << " direction " << k;
}

TEST_F(SmallRectangle, Arcs)
{
    float const d2 = 0.1f + 2.0f * std::sqrt(2.0f);
    // An arc is the first span of a pair * 2 / the pair's sum - 1, which is 0 in the middle. At
    // (4, 2) this is 2.2 / 4.2 - 1, about -0.48, and at the left edge (1, 1) it is 8.2 / 4.2 - 1,
    // about 0.95.
    struct {
        int x, y;
        float a[4];
    } const cases[] = {
        {3, 2, {0, 0, 0, 0}},
        {4, 2, {1.1f * 2 / 4.2f - 1, 0, 0, 0}},
        {1, 1, {4.1f * 2 / 4.2f - 1, 2.1f * 2 / 2.2f - 1, d2 * 2 / (d2 + 0.1f) - 1, 0}},
    };
    for (auto const& c : cases)
        for (int k = 0; k < 4; ++k)
            EXPECT_NEAR(arcs.Pixel(c.x, c.y)[k], c.a[k], 1e-5f) << c.x << "," << c.y << " arc " << k;

    // Spans (1, 3) in a pair put the pixel at -0.5.
    CImageF pair = Filled(8, 1, 1, 2.0f);
    pair.FBuf()[0] = 1.0f;
    pair.FBuf()[1] = 3.0f;
    pair.FBuf()[6] = pair.FBuf()[7] = 0.0f;  // no length: no division
    CImageF a(4);
    Spans2Arcs(a, pair);
    EXPECT_FLOAT_EQ(a.FBuf()[0], -0.5f);
    EXPECT_FLOAT_EQ(a.FBuf()[1], 0.0f);
    EXPECT_EQ(a.FBuf()[3], 0.0f);
}

TEST_F(SmallRectangle, Heights)
{
    CImageF height(1);
    // A scale of 100 is far above the half lengths here, so it does not limit the height.
    CImageF wide = Filled(1, 7, 5, 100.0f);
    Spans2Height(height, region, wide, spans);
    // With a large scale each pair gives its half length times the root of
    // 1 - (offset from the pair's middle)^2; the pixel takes the smallest.
    EXPECT_NEAR(*height.Pixel(3, 2), 1.1f, 1e-5f);
    // The horizontal pair (1.1, 3.1) gives 2.1 * sqrt(1 - 0.476^2), about 1.85, so the vertical
    // pair's 1.1 is still the smallest.
    EXPECT_NEAR(*height.Pixel(4, 2), 1.1f, 1e-5f);
    EXPECT_NEAR(*height.Pixel(1, 1), 0.1f, 1e-5f);  // the (0.1, 0.1) anti-diagonal
    EXPECT_EQ(*height.Pixel(0, 0), 0.0f);
    EXPECT_EQ(*height.Pixel(6, 2), 0.0f);

    // A small scale caps the dome: pair (1.1, 1.1) with scale 1 gives
    // t = 1 - 1/1.1.
    CImageF one = Filled(1, 7, 5, 1.0f);
    Spans2Height(height, region, one, spans);
    // t1 is about 0.091, which brings the height down only slightly, from 1.1 to about 1.095.
    float const t1 = 1.0f - 1.0f / 1.1f;
    EXPECT_NEAR(*height.Pixel(3, 2), 1.1f * std::sqrt(1 - t1 * t1), 1e-5f);

    // Four pairs (m, m): m at scale m, 0 at scale 0; zero spans give 0.
    for (float m : {0.0f, 0.5f, 3.0f}) {
        CImageF s = Filled(8, 1, 1, m);
        CImageF in = Filled(1, 1, 1, 1.0f);
        CImageF at = Filled(1, 1, 1, m);
        CImageF none = Filled(1, 1, 1, 0.0f);
        Spans2Height(height, in, at, s);
        EXPECT_FLOAT_EQ(height.FBuf()[0], m);
        Spans2Height(height, in, none, s);
        EXPECT_EQ(height.FBuf()[0], 0.0f);
    }
}

TEST(ImageNormals, ArcsGiveUnitNormals)
{
    CImageF arcs(4);
    arcs.Init(CPoint(2, 1));
    float const a[8] = {0, 0, 0, 0, 0.5f, 0, 0, 0};
    std::copy(a, a + 8, arcs.FBuf());
    CImageF normals(3);
    Arcs2Norm(normals, arcs);
    EXPECT_FLOAT_EQ(normals.Pixel(0, 0)[0], 0.0f);
    EXPECT_FLOAT_EQ(normals.Pixel(0, 0)[2], 1.0f);

    // a0 = 0.5: q = PS(0.25, 0), m = PS(0.125, -0.125) turned by 45 degrees.
    float qx = 0.25f, qz = std::sqrt(1 - 0.0625f);
    float c = std::sqrt(1 - 0.125f * 0.125f);
    float mx = 0.125f, my = -0.125f * c, mz = c * c;
    float k = std::sqrt(0.5f);
    // The two unit vectors are added after m is turned, and the sum is scaled to length 1 below.
    // Here it is about (0.426, 0.001, 1.953) with length 1.999.
    float n[3] = {qx + (mx - my) * k, (mx + my) * k, qz + mz};
    float len = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(normals.Pixel(1, 0)[i], n[i] / len, 1e-6f);

    // Pixel 1 is outside the region and holds the tilted normal, so a reset to (0, 0, 1) shows
    // there. Pixel 0 already has that value and could not show it.
    CImageF region = Rows({{1, 0}});
    ClearRegionNorm(normals, region);
    EXPECT_EQ(normals.Pixel(1, 0)[0], 0.0f);
    EXPECT_EQ(normals.Pixel(1, 0)[2], 1.0f);
}

TEST(ImageSmoothing, ConstantStaysConstantAndMaskIsRespected)
{
    CImageF flat = Filled(3, 40, 30, 2.5f);
    CImageF radius = Filled(1, 40, 30, 9.0f);
    CImageF out(3);
    // A constant image survives only if the weights used add up to 1, also near the edges, where
    // part of the filter's reach falls outside the image.
    SmoothPatternF(out, flat, radius, nullptr);
    for (long i = 0; i < out.PixelCount() * 3; ++i)
        ASSERT_NEAR(out.FBuf()[i], 2.5f, 1e-5f);

    // A step smoothed where the mask allows only.
    CImageF step = Filled(1, 40, 30, 0.0f);
    for (int y = 0; y < 30; ++y)
        for (int x = 20; x < 40; ++x)
            *step.Pixel(x, y) = 1.0f;
    CImageF mask = RectRegion(40, 30, 10, 0, 29, 14);
    CImageF smooth(1);
    SmoothPatternF(smooth, step, radius, &mask);
    for (int y = 0; y < 30; ++y) {
        for (int x = 0; x < 40; ++x) {
            // Outside the mask the input has to come through exactly, so this is an equality check
            // without tolerance.
            if (*mask.Pixel(x, y) == 0.0f) {
                ASSERT_EQ(*smooth.Pixel(x, y), *step.Pixel(x, y)) << x << "," << y;
            }
        }
    }
    // Columns 19 and 20 lie on the two sides of the step and inside the mask: the 0 has to rise
    // and the 1 has to fall.
    EXPECT_GT(*smooth.Pixel(19, 10), 0.1f);
    EXPECT_LT(*smooth.Pixel(20, 10), 0.9f);
    // Radius 0 leaves the image as it was.
    CImageF zero = Filled(1, 40, 30, 0.0f);
    SmoothPatternF(smooth, step, zero, nullptr);
    EXPECT_TRUE(SamePixels(smooth, step));
}

TEST(ImageSmoothing, InPlaceEqualsOutOfPlace)
{
    ClearWeights();  // the filter sizes its own weight table
    std::mt19937 random(3);
    std::uniform_real_distribution<float> value(-1.0f, 1.0f), r(0.0f, 12.0f);
    CImageF radius(1);
    radius.Init(CPoint(33, 21));
    for (long i = 0; i < radius.PixelCount(); ++i)
        radius.FBuf()[i] = r(random);
    CImageF mask = RectRegion(33, 21, 3, 2, 29, 18);

    for (int channels : {2, 8}) {
        CImageF in(channels);
        in.Init(CPoint(33, 21));
        for (long i = 0; i < in.PixelCount() * channels; ++i)
            in.FBuf()[i] = value(random);
        CImageF out(channels);
        SmoothPatternF(out, in, radius, &mask);
        CImageF same = in;
        // If the filter read pixels it had already overwritten, this result would differ from the
        // separate output.
        SmoothPatternF(same, same, radius, &mask);
        EXPECT_TRUE(SamePixels(out, same)) << channels;
        // A filter that did nothing would pass the check above, so the output must also differ
        // from the input.
        EXPECT_FALSE(SamePixels(out, in)) << channels;
    }
    ClearWeights();
}

TEST(ImageArcs, RemapFitsTheFixedNormals)
{
    float const in[5] = {0.4f, 0.3f, 0.2f, 0.2f, -0.3f};
    // The ends come out as 0 in both cases. The fixed normal decides what happens at x = 1 and x =
    // 2: with (1, 0, 0) both become 1, with (0, 0, -1) they keep 0.3 and 0.2. Pixel x = 3 gives
    // (0.2 + 1) / 2 = 0.6 either way.
    struct {
        float nz;  // normal of the fixed pixel at x = 2: (1, 0, 0) or (0, 0, -1)
        float expected[5];
    } const cases[] = {
        {0.0f, {0.0f, 1.0f, 1.0f, (0.2f + 1.0f) * 0.5f, 0.0f}},
        {-1.0f, {0.0f, 0.3f, 0.2f, (0.2f + 1.0f) * 0.5f, 0.0f}},
    };
    for (auto const& c : cases) {
        CImageF arcs(4), normals(3), out(4);
        arcs.Init(CPoint(5, 1));
        normals.Init(CPoint(5, 1));
        for (int x = 0; x < 5; ++x)
            for (int k = 0; k < 4; ++k)
                arcs.Pixel(x, 0)[k] = in[x] + float(k);
        // Only the fixed pixel gets a normal. The others stay zero from Init, so the result cannot
        // come from them.
        normals.Pixel(2, 0)[0] = c.nz < 0 ? 0.0f : 1.0f;
        normals.Pixel(2, 0)[2] = c.nz;
        CImageF fixed = Rows({{0, 0, 1, 0, 0}});
        RemapArcs(out, arcs, normals, fixed);
        for (int x = 0; x < 5; ++x) {
            EXPECT_NEAR(out.Pixel(x, 0)[0], c.expected[x], 1e-6f) << "nz " << c.nz << " x " << x;
            // Lines one pixel long in the other directions keep their input.
            for (int k = 1; k < 4; ++k)
                EXPECT_EQ(out.Pixel(x, 0)[k], in[x] + float(k));
        }
        RemapArcs(arcs, arcs, normals, fixed);
        EXPECT_TRUE(SamePixels(arcs, out));
    }
}

TEST(ImageArcs, RemapWalksDiagonalLines)
{
    // Without fixed pixels every line runs from 0 at its start to 0 at its
    // end, through (input + 1) / 2 * 0 + 0: all zero, in every direction.
    CImageF arcs = Filled(4, 4, 3, 0.7f);
    CImageF normals = Filled(3, 4, 3, 0.0f);
    CImageF fixed = Filled(1, 4, 3, 0.0f);
    CImageF out(4);
    RemapArcs(out, arcs, normals, fixed);
    // The two corners that are the whole of a diagonal line keep their input.
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x)
            for (int k = 0; k < 4; ++k) {
                // On a 4 x 3 image the k = 2 diagonal steps by (1, 1), so (3, 0) and (0, 2) have
                // no neighbour along it. The k = 3 diagonal has this at the other two corners.
                // Rows and columns are longer than one pixel, so k = 0 and k = 1 have no such
                // case.
                bool alone = (k == 2 && ((x == 3 && y == 0) || (x == 0 && y == 2))) ||
                             (k == 3 && ((x == 0 && y == 0) || (x == 3 && y == 2)));
                EXPECT_EQ(out.Pixel(x, y)[k], alone ? 0.7f : 0.0f) << x << "," << y << " k " << k;
            }
}

TEST(ImageHeights, RippleKeepsAMatchingPlaneAndLeavesTheBorder)
{
    int const w = 8, h = 6;
    float const g = 0.25f;
    CImageF z(1), normals(3);
    z.Init(CPoint(w, h));
    normals.Init(CPoint(w, h));
    float const len = std::sqrt(g * g + 1.0f);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            *z.Pixel(x, y) = 3.0f + g * float(x);
            // The slope of the plane is x / z of the normal, g = 0.25, so heights and normals
            // agree and there is nothing to correct.
            normals.Pixel(x, y)[0] = g / len;
            normals.Pixel(x, y)[2] = 1.0f / len;
        }
    CImageF mask = RectRegion(w, h, 0, 0, w - 1, h - 1);
    *mask.Pixel(4, 3) = 0.0f;
    // The output already has the right size and holds 9, a value the plane does not reach, so a
    // border pixel that was written would show. The masked-out pixel (4, 3) is written, with 0.
    CImageF out = Filled(1, w, h, 9.0f);
    RippleZ(out, z, z, normals, mask);
    EXPECT_NEAR(gMaxV, 0.0f, 1e-5f);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            bool border = x == 0 || y == 0 || x == w - 1 || y == h - 1;
            float expected = border ? 9.0f : (x == 4 && y == 3) ? 0.0f : *z.Pixel(x, y);
            EXPECT_NEAR(*out.Pixel(x, y), expected, 1e-5f) << x << "," << y;
        }

    // A bump is pulled back towards its neighbours and reported.
    *z.Pixel(2, 2) += 1.0f;
    RippleZ(out, z, z, normals, mask);
    // A bump of 1 is reported as 4, and the pixel moves down by 0.4, a tenth of that. gMaxV is
    // global, so it has to be read before another RippleZ call.
    EXPECT_NEAR(gMaxV, 4.0f, 1e-5f);
    EXPECT_NEAR(*out.Pixel(2, 2), *z.Pixel(2, 2) - 0.4f, 1e-5f);

    // In place works on the heights as they were.
    CImageF next = z;
    RippleZ(next, next, z, normals, mask);
    EXPECT_NEAR(*next.Pixel(2, 2), *out.Pixel(2, 2), 1e-6f);

    // A height that is not a number is reported once and not written.
    TraceRecorder trace;
    *z.Pixel(5, 2) = NAN;
    // The output still holds finite heights from the earlier call, so a pixel that is skipped
    // keeps a number.
    RippleZ(out, z, z, normals, mask);
    EXPECT_EQ(trace.Asserts(), 1);
    for (long i = 0; i < out.PixelCount(); ++i)
        ASSERT_FALSE(std::isnan(out.FBuf()[i])) << i;
}

TEST(ImageHeights, ChamferHeightBlursInsideTheRegionAndCaps)
{
    CImageF region = RectRegion(6, 6, 1, 1, 4, 4);
    CImageF source = Filled(1, 6, 6, 3.0f);
    CImageF height(1);
    ChamferHeight(height, region, source);
    EXPECT_FLOAT_EQ(*height.Pixel(2, 2), 3.0f);
    EXPECT_EQ(*height.Pixel(0, 2), 0.0f);

    // A ramp in x: the taps around x average to x, except where the clamp
    // at the image edge pulls them in.
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 6; ++x)
            *source.Pixel(x, y) = float(x);
    ChamferHeight(height, region, source);
    EXPECT_FLOAT_EQ(*height.Pixel(2, 3), 2.0f);
    // The taps in x lie at x - 1.25, x and x + 1.25. At x = 1 the first falls at -0.25 and is
    // clamped to 0, which gives (0 + 1 + 2.25) / 3. At x = 2 they are 0.75, 2 and 3.25, with mean
    // 2.
    EXPECT_FLOAT_EQ(*height.Pixel(1, 3), (0.0f + 1.0f + 2.25f) / 3.0f);
    ChamferHeight(height, region, source, true, 2.5f);
    // The uncapped value at x = 3 would be 3, so the limit of 2.5 applies there, while the 2 at x
    // = 2 stays below it.
    EXPECT_FLOAT_EQ(*height.Pixel(3, 3), 2.5f);
    EXPECT_FLOAT_EQ(*height.Pixel(2, 3), 2.0f);

    // The source may be the output.
    CImageF expected(1);
    // The separate result has to be computed first, because the next call overwrites the source.
    ChamferHeight(expected, region, source);
    ChamferHeight(source, region, source);
    EXPECT_TRUE(SamePixels(source, expected));
}

TEST(Image, LoadFileGivesRedGreenBlueInFileRowOrder)
{
    char folder[] = "/tmp/morva-image-XXXXXX";
    // mkdtemp replaces the X characters in place, so the name has to be a writable array and the
    // path can be built only afterwards.
    ASSERT_NE(::mkdtemp(folder), nullptr);
    std::string const path = std::string(folder) + "/two.bmp";
    // Two rows of two pixels, blue-green-red, bottom row first, rows padded to 8 bytes.
    unsigned char const pixels[16] = {1, 2, 3, 4, 5, 6, 0, 0, 7, 8, 9, 10, 11, 12, 0, 0};
    ASSERT_TRUE(WriteBMP(path.c_str(), pixels, 2, 2, 8));

    CImageRGB img;
    ASSERT_TRUE(img.LoadFile(path.c_str()));
    ASSERT_EQ(img.Size(), CPoint(2, 2));
    // Each pixel's first and third bytes are swapped and the two padding bytes of each row are
    // dropped. Rows keep the file's order, so the bottom row is row 0.
    unsigned char const expected[12] = {3, 2, 1, 6, 5, 4, 9, 8, 7, 12, 11, 10};
    EXPECT_TRUE(std::equal(expected, expected + 12, img.Bits()));

    // A failed load leaves the earlier size and pixels in place.
    EXPECT_FALSE(img.LoadFile((std::string(folder) + "/missing.bmp").c_str()));
    EXPECT_EQ(img.Size(), CPoint(2, 2));
    EXPECT_EQ(img.RBuf()[0], 3);
    // rmdir removes only an empty folder, so the file goes first.
    std::remove(path.c_str());
    ::rmdir(folder);
}

}  // namespace
