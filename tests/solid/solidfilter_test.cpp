/*
 * Tests the operations on a bit-grid solid: offset filters, surface voxels and normals, shading,
 * erosion, contour walks, ray marches and rendering. Most tests build a box or ball, derive its
 * surface voxels from the bits, run one operation and look at chosen voxels or pixels. Changing
 * bits does not by itself serve the voxel-based operations, so Resurface comes before shading,
 * striding and splatting. Expected values are mostly small counts that can be worked out by hand
 * from the shape.
 */
#include "foundation/Matrix.h"
#include "render/Image.h"
#include "solid/SolidFilter.h"
#include "solid/SolidRender.h"
#include "support/TraceRecorder.h"
#include "SolidShapes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <set>
#include <tuple>
#include <vector>

namespace {

// Offsets are stored as x, y, z triples. Duplicates vanish in the set, so a set as large as
// Count() shows that no offset is repeated.
std::set<std::tuple<int, int, int>> OffsetsOf(const CFilter& f)
{
    std::set<std::tuple<int, int, int>> out;
    for (long i = 0; i < f.Count(); ++i)
        out.emplace(f.Offsets()[3 * i], f.Offsets()[3 * i + 1], f.Offsets()[3 * i + 2]);
    return out;
}

// Gives the cell's whole-number coordinates, not its middle; recomputed voxel positions are
// compared with exactly this.
CVec3 Cell(uint32_t id, const CSolid& s)
{
    long x, y, z;
    s.UnpackLID(id, x, y, z);
    return CVec3(float(x), float(y), float(z));
}

// A solid with its surface recomputed from the bits.
void Resurface(CSolid& s)
{
    RecalcBoundary(s);
    RecalcNorm(s);
}

} // namespace

// ---------------------------------------------------------------------------
// Filters

TEST(SolidFilterKernels, GeneratorCounts)
{
    CFilter f;
    // The offsets are the shell where |dx| + |dy| + |dz| = r, which has 4r² + 2 points: 6 for r =
    // 1, 18 for r = 2. MakeBevel needs no Init before it, unlike the generators below that write
    // into Offsets().
    for (long r = 1; r <= 5; ++r) {
        f.MakeBevel(r);
        EXPECT_EQ(f.Count(), 4 * r * r + 2) << r;
        EXPECT_EQ(f.Divisor(), 1);
        EXPECT_EQ(f.Kind(), 1);
        EXPECT_EQ(OffsetsOf(f).size(), size_t(f.Count()));
        for (const auto& [dx, dy, dz] : OffsetsOf(f))
            EXPECT_EQ(std::abs(dx) + std::abs(dy) + std::abs(dz), r);
    }

    // Radius 1 takes in the whole 3 * 3 * 3 block, 27 offsets, yet the divisor is 6, so a sample
    // can exceed 1.
    f.Init(1);
    f.MakeBallFilter(1, f.Offsets());
    EXPECT_EQ(f.Count(), 27);
    EXPECT_EQ(f.Divisor(), 6);
    EXPECT_EQ(f.Kind(), 1);
    EXPECT_EQ(OffsetsOf(f).size(), 27u);

    for (long r = 0; r <= 4; ++r) {
        f.Init(r);
        f.MakeLineFilter(r, f.Offsets());
        EXPECT_EQ(f.Count(), r * r + 1) << r;
        EXPECT_EQ(f.Kind(), 2);
        // The offsets lie in the x = 0 plane on a ring about 12 cells out, whatever r is; r sets
        // only how many there are. The tolerance allows for rounding to whole cells.
        for (long i = 0; i < f.Count(); ++i) {
            const int* o = f.Offsets() + 3 * i;
            EXPECT_EQ(o[0], 0);
            EXPECT_NEAR(std::hypot(o[1], o[2]), 12.0, 1.5);
        }
    }

    struct FastCase {
        long r, count;
    } const fast[] = {{0, 1}, {4, 8}, {8, 26}, {12, 56}};
    for (const FastCase& c : fast) {
        f.Init(c.r);
        f.MakeFastFilter(c.r, f.Offsets());
        EXPECT_EQ(f.Count(), c.count) << c.r;
        EXPECT_EQ(f.Kind(), 2);
    }
}

TEST(SolidFilterKernels, DegenerateRadiiDivideSafely)
{
    CSolid s;
    MakeBoxSolid(s, 8, 0, 8);
    CFilter f;
    // A ball of radius 0 has no offsets, one of radius 1 only a few of
    // its own: neither may divide by 0.
    f.Init(0);
    f.MakeBallFilter(0, f.Offsets());
    EXPECT_EQ(f.Count(), 0);
    // An empty filter still has divisor 1, so Sample computes 0 / 1 and returns 0.
    EXPECT_EQ(f.Divisor(), 1);
    EXPECT_EQ(s.Sample(4, 4, 4, f), 0.0f);
    // A generator asked for more than the filter was sized for writes
    // nothing.
    TraceRecorder traces;
    // The filter is still sized for radius 0, while a bevel of 3 would need 4 * 9 + 2 = 38
    // offsets. The refusal raises one assertion and leaves the count at 0.
    f.MakeBevelFilter(3, f.Offsets());
    EXPECT_EQ(f.Count(), 0);
    EXPECT_EQ(traces.Asserts(), 1);
    // Radii outside the range are clamped rather than allocated.
    f.Init(-3);
    EXPECT_EQ(f.Radius(), 0);
    f.Init(100000);
    EXPECT_EQ(f.Radius(), CFilter::kMaxRadius);
}

// The quotient is cut to a whole number: 27 / 6 gives 4 and 8 / 6 gives 1. Offsets that land
// outside the grid count as unset, so in a full grid's corner the bevel finds 3 of its 6
// neighbours and the ball 2 * 2 * 2 = 8 of its 27.
TEST(SolidFilterKernels, SampleCountsSetOffsetsOverTheDivisor)
{
    CSolid full;
    MakeBoxSolid(full, 8, 0, 8);
    CSolid empty;
    empty.Init(8, 8, 8);
    CFilter bevel;
    bevel.MakeBevel(1);
    CFilter ball;
    ball.Init(1);
    ball.MakeBallFilter(1, ball.Offsets());
    struct Case {
        const CSolid* s;
        const CFilter* f;
        long x, y, z;
        float expected;
    } const cases[] = {
        {&full, &bevel, 4, 4, 4, 6},  {&full, &bevel, 0, 0, 0, 3}, {&full, &ball, 4, 4, 4, 4}, // 27 / 6
        {&full, &ball, 0, 0, 0, 1},                                                             // 8 / 6
        {&empty, &bevel, 4, 4, 4, 0}, {&full, &bevel, -5, 0, 0, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.s->Sample(c.x, c.y, c.z, *c.f), c.expected) << c.x << " " << c.y << " " << c.z;
}

// ---------------------------------------------------------------------------
// Surface voxels from the bits

TEST(SolidFilterRecalc, BallVoxelsCoverTheBoundaryAndFaceOutward)
{
    CSolid s;
    MakeBallSolid(s, 32, 10.0f);
    Resurface(s);
    EXPECT_EQ(VoxelIdsOf(s), BoundaryCellIds(s));
    CVec3 const centre(16, 16, 16);
    s.Voxels().ForAny([&](const CVoxMap::Entry& e) {
        CVec3 const out = Cell(e.first, s) - centre;
        EXPECT_NEAR(Length(e.second.normal), 1.0f, 1e-5f);
        // Both vectors have length 1, so the dot product is the cosine of the angle between them;
        // 0.8 allows about 37 degrees of error from the blocky surface.
        EXPECT_GT(Dot(e.second.normal, out / Length(out)), 0.8f) << e.first;
        EXPECT_EQ(e.second.position, Cell(e.first, s));
    });

    CSolid again;
    MakeBallSolid(again, 32, 10.0f);
    Resurface(again);
    EXPECT_TRUE(SameSolid(s, again));
}

// ---------------------------------------------------------------------------
// Shading and painting

TEST(SolidFilterShade, CurvatureMakesEdgesLighterThanFaces)
{
    CSolid s;
    // The box fills cells 6 to 17 on each axis. Cell (12, 12, 17) is therefore inside a face, (12,
    // 17, 17) on an edge and (17, 17, 17) at a corner.
    MakeBoxSolid(s, 24, 6, 18);
    Resurface(s);
    Curvature(s);
    float const face = s.GetVox(12, 12, 17)->colour.x;
    float const edge = s.GetVox(12, 17, 17)->colour.x;
    float const corner = s.GetVox(17, 17, 17)->colour.x;
    EXPECT_GT(face, 0.1f);
    EXPECT_GT(edge, face + 0.05f);
    EXPECT_GT(corner, edge + 0.05f);
    const CVox* v = s.GetVox(12, 17, 17);
    // The shade is grey, so comparing x alone above is enough.
    EXPECT_EQ(v->colour.x, v->colour.y);
    EXPECT_EQ(v->colour.y, v->colour.z);
}

TEST(SolidFilterShade, SmoothKeepsUnitNormalsAndMeansColours)
{
    CSolid s;
    MakeBallSolid(s, 24, 8.0f);
    Resurface(s);
    // Splits the ball at x = 12 into a red and a blue half, so a mean taken across the seam has
    // both channels.
    s.Voxels().ForAny([&](CVoxMap::Entry& e) { e.second.colour = Cell(e.first, s).x < 12 ? CVec3(1, 0, 0) : CVec3(0, 0, 1); });
    Smooth(s, kSmoothNormal);
    s.Voxels().ForAny([](const CVoxMap::Entry& e) { EXPECT_NEAR(Length(e.second.normal), 1.0f, 1e-5f); });
    // Colours wait for their flag.
    EXPECT_EQ(s.GetVox(4, 12, 12)->colour, CVec3(1, 0, 0));
    Smooth(s, kSmoothColour);
    const CVox* seam = s.GetVox(11, 12, 5);
    ASSERT_NE(seam, nullptr);
    EXPECT_GT(seam->colour.x, 0.0f);
    EXPECT_GT(seam->colour.z, 0.0f);
    // Each voxel adds 1 to red or to blue, so a true mean keeps their sum at 1; an unnormalised
    // sum would exceed it.
    EXPECT_NEAR(seam->colour.x + seam->colour.z, 1.0f, 1e-5f);

    // Two neighbours facing apart cancel: each keeps its own normal; a
    // voxel alone keeps everything.
    CSolid pair;
    // The normals (1, 0, 0) and (-1, 0, 0) add up to zero, which has no direction to scale to unit
    // length. The third voxel has no neighbours, and its normal of length 2 shows that it is left
    // alone and not normalised.
    pair.Init(8, 8, 8);
    pair.AddVox(3, 3, 3, CVec3(3, 3, 3), CVec3(1, 0, 0));
    pair.AddVox(4, 3, 3, CVec3(4, 3, 3), CVec3(-1, 0, 0));
    pair.AddVox(0, 7, 7, CVec3(0, 7, 7), CVec3(0, 0, 2));
    Smooth(pair, kSmoothNormal | kSmoothColour);
    EXPECT_EQ(pair.GetVox(3, 3, 3)->normal, CVec3(1, 0, 0));
    EXPECT_EQ(pair.GetVox(4, 3, 3)->normal, CVec3(-1, 0, 0));
    EXPECT_EQ(pair.GetVox(0, 7, 7)->normal, CVec3(0, 0, 2));
}

TEST(SolidFilterShade, HemiLightDarkensHiddenVoxelsBlueLeast)
{
    // A floor with a wall: the floor cell in the corner sees half its sky.
    CSolid s;
    // Floor cells fill z below 8 and wall cells x below 8, so z = 7 is the floor's top layer and x
    // = 8 is the first column clear of the wall.
    s.Init(32, 32, 32);
    for (long z = 0; z < 32; ++z)
        for (long y = 0; y < 32; ++y)
            for (long x = 0; x < 32; ++x)
                if (z < 8 || x < 8)
                    s.Set(x, y, z);
    Resurface(s);
    const long open[3] = {24, 16, 7}, corner[3] = {8, 16, 7};
    // Both normals are set straight up, so that the two voxels differ by the wall beside one of
    // them and not by the slope that RecalcNorm found.
    s.GetVox(open[0], open[1], open[2])->normal = CVec3(0, 0, 1);
    s.GetVox(corner[0], corner[1], corner[2])->normal = CVec3(0, 0, 1);
    // A voxel without a facing keeps its colour rather than turning NaN.
    s.GetVox(24, 24, 7)->normal = CVec3(0, 0, 0);
    HemiLight(s);
    EXPECT_EQ(s.GetVox(open[0], open[1], open[2])->colour, CVec3(1, 1, 1));
    CVec3 const c = s.GetVox(corner[0], corner[1], corner[2])->colour;
    EXPECT_LT(c.x, 0.9f);
    // The light lost behind the wall takes most from red and least from blue, so a shadowed voxel
    // turns bluish as it darkens.
    EXPECT_LT(c.x, c.y);
    EXPECT_LT(c.y, c.z);
    EXPECT_LT(c.z, 1.0f);
    EXPECT_EQ(s.GetVox(24, 24, 7)->colour, CVec3(1, 1, 1));
    s.Voxels().ForAny([](const CVoxMap::Entry& e) { EXPECT_TRUE(IsFinite(e.second.colour)); });
}

TEST(SolidFilterShade, PaintSetsOrMultipliesByTheCellsColour)
{
    CSolid s;
    s.Init(8, 8, 8);
    // The stored position is (0, 0, 0) while the cell is (2, 4, 6), so the result shows that
    // PaintSet colours by cell and not by position.
    s.AddVox(2, 4, 6, CVec3(0, 0, 0), CVec3(0, 0, 1));
    PaintSet(s);
    EXPECT_EQ(s.GetVox(2, 4, 6)->colour, CVec3(2, 4, 6) / 128.0f);
    // Multiplies channel by channel onto the colour PaintSet left: 2 * 2 = 4, 4 * 0.5 = 2 and 6 *
    // 0 = 0, all over 128.
    PaintMul(s, [](const CVec3&) { return CVec3(2, 0.5f, 0); });
    EXPECT_EQ(s.GetVox(2, 4, 6)->colour, CVec3(4, 2, 0) / 128.0f);
}

// ---------------------------------------------------------------------------
// Erosion

TEST(SolidFilterErode, NeighbourThresholdDropsSpecksAndKeepsBulk)
{
    CSolid s;
    // The box fills cells 4 to 27, so (8, 8, 8) lies four cells in from three faces, and (4, 4, 4)
    // is the corner cell itself.
    MakeBoxSolid(s, 32, 4, 28);
    s.Set(1, 1, 1); // a speck alone
    NeighbourThreshold(s);
    EXPECT_FALSE(s.Inside(1, 1, 1));
    // Cells with every shell offset set stay.
    EXPECT_TRUE(s.Inside(16, 16, 16));
    EXPECT_TRUE(s.Inside(8, 8, 8));
    // A corner of the box has far too few neighbours to survive.
    EXPECT_FALSE(s.Inside(4, 4, 4));
    // No Resurface was called here, so NeighbourThreshold must bring the voxel map in line with
    // the eroded bits itself.
    EXPECT_EQ(VoxelIdsOf(s), BoundaryCellIds(s));
}

// ---------------------------------------------------------------------------
// Contour walks

TEST(SolidFilterStride, TraverseWalksTheOutlineOnce)
{
    // A one-plane 6 x 4 rectangle: every cell is a boundary cell, the
    // outline has 16.
    CSolid s;
    // The 24 cells all touch empty space above and below, so being a boundary cell is not enough
    // to tell the rim from the 4 * 2 = 8 cells inside. The walk has to stay on the remaining 16.
    s.Init(16, 8, 3);
    for (long y = 2; y < 6; ++y)
        for (long x = 3; x < 9; ++x)
            s.Set(x, y, 1);
    std::vector<uint32_t> const path = Traverse(s, 3, 2, 1);
    ASSERT_EQ(path.size(), 16u);
    EXPECT_EQ(std::set<uint32_t>(path.begin(), path.end()).size(), 16u);
    EXPECT_EQ(path.front(), s.LID(3, 2, 1));
    for (size_t i = 1; i < path.size(); ++i) {
        // Steps may be diagonal but must not skip a cell, so neither coordinate changes by more
        // than 1.
        CVec3 const d = Cell(path[i], s) - Cell(path[i - 1], s);
        EXPECT_LE(std::max(std::abs(d.x), std::abs(d.y)), 1.0f) << i;
    }
    // A lone cell, and a cell that is not a boundary cell.
    s.Set(12, 6, 1);
    // A cell with no neighbours to step to gives a path of just itself, while a start that is not
    // on the boundary gives an empty path.
    EXPECT_EQ(Traverse(s, 12, 6, 1).size(), 1u);
    EXPECT_TRUE(Traverse(s, 0, 0, 0).empty());
}

TEST(SolidFilterStride, StriderRampsFromRedToGreen)
{
    CSolid s;
    MakeBallSolid(s, 24, 8.0f);
    Resurface(s);
    Strider(s);
    const CVox* start = s.GetVox(4, 12, 12); // first set cell of the middle row
    ASSERT_NE(start, nullptr);
    EXPECT_EQ(start->colour, CVec3(1, 0, 0));
    int ramped = 0;
    s.Voxels().ForAny([&](const CVoxMap::Entry& e) {
        const CVec3& c = e.second.colour;
        // White marks voxels the walks did not colour. The rest lie on the ramp, where red falls
        // as green rises, so the two add up to 1.
        if (c != CVec3(1, 1, 1)) {
            ++ramped;
            EXPECT_NEAR(c.x + c.y, 1.0f, 1e-5f);
            EXPECT_EQ(c.z, 0.0f);
        }
    });
    EXPECT_GT(ramped, 100);

    TraceRecorder traces;
    // Strider colours the voxel it starts from, so running it again without that voxel must raise
    // an assertion and not go on silently.
    s.RemoveVox(4, 12, 12);
    Strider(s);
    EXPECT_GE(traces.Asserts(), 1);
}

// ---------------------------------------------------------------------------
// Marchers and views

TEST(SolidFilterMarch, MarchAndDMarch)
{
    CSolid s;
    // The grid is 80 deep so that a march can run out of range before it runs out of cells.
    s.Init(8, 8, 80);
    s.Set(2, 2, 10);
    s.Set(5, 5, 70);
    s.Set(0, 0, 0);
    struct MarchCase {
        long x, y, z;
        int expected;
    } const up[] = {{2, 2, 0, 10}, {2, 2, 9, 1}, {2, 2, 10, -1}, {5, 5, 7, 63}, {5, 5, 6, -1}, {3, 3, 0, -1},
                    {2, 2, -5, 15}};
    // March returns the distance in z to the next set cell, not counting the start: from z = 9 to
    // 10 is 1, and from 10 itself nothing is found. A distance of 63 is still found and 64 is not.
    // A start below the grid works too: -5 to 10 is 15.
    for (const MarchCase& c : up)
        EXPECT_EQ(March(s, c.x, c.y, c.z), c.expected) << c.x << " " << c.y << " " << c.z;

    struct DMarchCase {
        long x, y, z, dx, dy, dz;
        int expected;
    } const rays[] = {
        {2, 2, 9, 0, 0, 1, 0},   {2, 2, 0, 0, 0, 1, 9},   {2, 2, 0, 0, 0, -1, -1}, {7, 7, 7, -1, -1, -1, 6},
        {2, 2, 26, 0, 0, -1, 15}, {2, 2, 27, 0, 0, -1, -1}, {0, 0, 0, 0, 0, 0, 0},   {1, 1, 1, 0, 0, 0, -1},
    };
    // DMarch returns one less than the steps to the hit, so a set cell next door gives 0. It looks
    // 16 steps ahead: from z = 26 down to 10 is 16 steps and gives 15, from 27 it is 17 and gives
    // -1. Leaving the grid also gives -1. With a zero direction it keeps testing the start cell.
    for (const DMarchCase& c : rays)
        EXPECT_EQ(DMarch(s, c.x, c.y, c.z, c.dx, c.dy, c.dz), c.expected)
            << c.x << " " << c.y << " " << c.z << " by " << c.dx << " " << c.dy << " " << c.dz;
}

// Bits count from the low end of each byte: 0x10 in byte 2 is cell 16 + 4 = 20. The width is both
// the limit and the answer for "none", so 0x20 in byte 1, cell 13, is ignored at width 12 and 12
// comes back. A null row counts as empty.
TEST(SolidFilterMarch, ScanRowFindsTheFirstSetBit)
{
    struct Case {
        std::vector<uint8_t> row;
        long width, expected;
    } const cases[] = {
        {{0x01}, 8, 0},          {{0x00, 0x00, 0x10}, 24, 20}, {{0x00, 0x00, 0x00}, 24, 24},
        {{0x80, 0xFF}, 16, 7},   {{0x00, 0x20}, 12, 12},       {{0x00, 0x08}, 12, 11},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ScanRow(c.row.data(), c.width), c.expected);
    EXPECT_EQ(ScanRow(nullptr, 16), 16);
}

TEST(SolidFilterMarch, RenderAndRenderHeightShowEachRowsFirstCell)
{
    CSolid s;
    s.Init(16, 2, 3);
    s.Set(0, 0, 0);  // row (y 0, z 0) starts at 0
    s.Set(8, 1, 0);  // row (y 1, z 0) at 8
    s.Set(15, 0, 2); // row (y 0, z 2) at 15; the rest are empty
    CImageRGB grey;
    Render(grey, s);
    // The view looks along x, so the picture is as wide as the solid is deep, with z running
    // across and y up the rows.
    ASSERT_EQ(grey.Width(), 3);
    ASSERT_EQ(grey.Height(), 2);
    auto at = [&](int z, int y) { return grey.Bits()[(y * 3 + z) * 3]; };
    // The grey is the first set x scaled by 256 / 16: 8 gives 128 and 15 gives 240. An empty row
    // scans to 16, which would be 256 and wrap in a byte, hence the clamp to 255.
    EXPECT_EQ(at(0, 0), 0);
    EXPECT_EQ(at(0, 1), 128);
    EXPECT_EQ(at(2, 0), 240);
    EXPECT_EQ(at(1, 0), 255); // empty: white, not wrapped to black
    EXPECT_EQ(grey.Bits()[1], grey.Bits()[0]);

    CImageF height(1);
    RenderHeight(height, s);
    ASSERT_EQ(height.Width(), 3);
    // Height is the width less the first set x, so 16 - 0 = 16, 16 - 8 = 8 and 16 - 15 = 1. An
    // empty row comes out as 16 - 16 = 0.
    EXPECT_EQ(*height.Pixel(0, 0), 16.0f);
    EXPECT_EQ(*height.Pixel(0, 1), 8.0f);
    EXPECT_EQ(*height.Pixel(2, 0), 1.0f);
    EXPECT_EQ(*height.Pixel(1, 1), 0.0f);

    TraceRecorder traces;
    CImageF wide(3);
    RenderHeight(wide, s);
    EXPECT_EQ(traces.Asserts(), 1);
    EXPECT_FALSE(wide.HasPixels());
}

TEST(SolidFilterMarch, RenderFullSplatsTheFacingVoxels)
{
    CSolid s;
    MakeBallSolid(s, 32, 10.0f);
    Resurface(s);
    s.Voxels().ForAny([](CVoxMap::Entry& e) { e.second.colour = CVec3(1, 0.5f, 0); });
    CMat4 view;
    view(3, 2) = -40.0f; // the ball 40 cells in front of the eye
    float const fov = 0.5f;

    CImageRGB colour;
    CImageF normals(3);
    auto rgb = [&](int x, int y) { return colour.Bits() + (y * RENDER_SIZE + x) * 3; };
    // Counts the pixels of exactly the voxels' colour, where 0.5 becomes 127 as 127.5 is cut down.
    // The background is grey 64 and so does not count.
    auto drawn = [&] {
        long n = 0;
        for (int y = 0; y < RENDER_SIZE; ++y)
            for (int x = 0; x < RENDER_SIZE; ++x)
                n += rgb(x, y)[0] == 255 && rgb(x, y)[1] == 127 && rgb(x, y)[2] == 0;
        return n;
    };
    RenderFull(colour, normals, s, view, fov);
    ASSERT_EQ(colour.Width(), RENDER_SIZE);
    ASSERT_EQ(normals.Width(), RENDER_SIZE);
    EXPECT_EQ(rgb(128, 128)[0], 255);
    EXPECT_EQ(rgb(128, 128)[1], 127);
    EXPECT_EQ(rgb(0, 0)[0], 64);
    EXPECT_EQ(rgb(255, 255)[2], 64);
    // A surface turned to the eye has a normal z near -1. The background holds -1 as well, so
    // normals alone don't tell the ball from empty pixels.
    EXPECT_LT(normals.Pixel(128, 128)[2], -0.9f);
    EXPECT_EQ(normals.Pixel(0, 0)[2], -1.0f);
    long const splats = drawn();

    // Quick draws a pixel a voxel.
    gQuick = true;
    RenderFull(colour, normals, s, view, fov);
    // gQuick is a global that other renders read, so it is put back at once.
    gQuick = false;
    long const points = drawn();
    EXPECT_GT(points, 100);
    // Without gQuick the voxels must cover on average more than four pixels each.
    EXPECT_LT(points * 4, splats);

    // Behind the eye nothing is drawn.
    view(3, 2) = 40.0f;
    // Draws into the images used above, so finding 64 in each byte also shows that the earlier
    // ball was cleared away.
    RenderFull(colour, normals, s, view, fov);
    for (long i = 0; i < colour.PixelCount() * 3; ++i)
        ASSERT_EQ(colour.Bits()[i], 64) << i;

    TraceRecorder traces;
    // Normals need three channels; a one-channel image is refused with one assertion and gets no
    // pixels.
    CImageF one(1);
    RenderFull(colour, one, s, view, fov);
    EXPECT_EQ(traces.Asserts(), 1);
    EXPECT_FALSE(one.HasPixels());
}
