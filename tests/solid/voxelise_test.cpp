/*
 * Turns triangle items into a CEditSolid's cells and surface voxels, and checks them against the
 * known geometry of balls, boxes and single triangles. The cell size is set first, because
 * SolidFromItems lays out the grid from it; a walk over the cells then compares each with the
 * shape. Later tests feed in broken or extreme input and watch the cell size grow when the grid
 * would pass its limit. The cube flag and the cell limit are global, so tests that change them put
 * them back.
 */
#include "platform/MessageBox.h"
#include "solid/EditSolid.h"
#include "solid/SolidPrim.h"
#include "support/ScriptedAnswers.h"
#include "support/TraceRecorder.h"
#include "SolidTestItems.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <memory>
#include <unistd.h>

namespace {

// The scene position of a cell's centre.
CVec3 CellCentre(const CEditSolid& s, long x, long y, long z)
{
    // The offset is counted in cells, so it is added before scaling. Cell 0 with an offset of -6
    // and a cell size of 1 has its centre at -5.5.
    return (CVec3(x + 0.5f, y + 0.5f, z + 0.5f) + s.GetOffset()) * s.GetCellSize();
}

// Runs f(x, y, z) over every cell of the item's grid.
template <class F>
void ForCells(const CEditSolid& s, F&& f)
{
    // A failed ASSERT inside f leaves only that one call, so the walk goes on and may report many
    // cells.
    const CSolid& g = s.GetSolid();
    for (long z = 0; z < g.Depth(); ++z)
        for (long y = 0; y < g.Height(); ++y)
            for (long x = 0; x < g.Width(); ++x)
                f(x, y, z);
}

// Surface voxels sit exactly on the set cells that have a clear neighbour.
void ExpectVoxelsOnTheBoundary(const CEditSolid& s)
{
    const CSolid& g = s.GetSolid();
    size_t boundary = 0;
    ForCells(s, [&](long x, long y, long z) {
        bool const edge = g.IsBoundaryCell(x, y, z);
        boundary += edge;
        ASSERT_EQ(g.GetVox(x, y, z) != nullptr, edge) << x << "," << y << "," << z;
    });
    // The walk looks only at cells of the grid, so comparing the totals also catches a voxel
    // stored under a key that belongs to none of them.
    EXPECT_EQ(boundary, g.Voxels().Size());
}

std::unique_ptr<CEditSolid> Voxelise(std::list<CEditItem*> items, float cell)
{
    auto s = std::make_unique<CEditSolid>();
    s->SetCellSize(cell);
    s->SolidFromItems(items);
    return s;
}

// Restores the cell limit after a test lowers it.
struct CellLimit {
    // The destructor writes a number of its own, not the value it found, so that number has to
    // stay equal to the program's normal limit.
    explicit CellLimit(double limit) { g_SolidCellLimit = limit; }
    ~CellLimit() { g_SolidCellLimit = 40000000.0; }
};

} // namespace

// ---------------------------------------------------------------------------
// Voxelising

TEST(VoxeliseShapes, IcosphereFillsTheBallAndKeepsVoxelsOnItsSurface)
{
    float const R = 20.0f;
    std::unique_ptr<SoupItem> ball(MakeIcosphere(4, R, CVec3(3, -2, 5)));
    auto s = Voxelise({ball.get()}, 1.0f);
    ASSERT_NE(s->GetSolid().Bits(), nullptr);
    ForCells(*s, [&](long x, long y, long z) {
        float const d = Length(CellCentre(*s, x, y, z) - CVec3(3, -2, 5));
        // A cell reaches at most about 0.87 from its centre, half its diagonal, so cells more than
        // 1.5 inside or outside the sphere are clear of its surface. The rest of the band leaves
        // room for the flat facets; cells within it are not judged here.
        if (d < R - 1.5f) {
            ASSERT_TRUE(s->GetSolid().Inside(x, y, z)) << x << "," << y << "," << z;
        }
        if (d > R + 1.5f) {
            ASSERT_FALSE(s->GetSolid().Inside(x, y, z)) << x << "," << y << "," << z;
        }
    });
    ExpectVoxelsOnTheBoundary(*s);
    // Voxel positions lie on the surface, normals point out.
    for (const auto* e : s->GetSolid().Voxels().Sorted()) {
        // Voxel positions are in grid coordinates. With a cell size of 1, adding the offset is
        // enough to reach the scene.
        CVec3 const p = (e->second.position + s->GetOffset()) - CVec3(3, -2, 5);
        EXPECT_NEAR(Length(p), R, 1.0f);
        // A dot product of 0.9 allows the normal to lean about 26 degrees from the radius.
        EXPECT_GT(Dot(Normalised(p), e->second.normal), 0.9f);
    }
}

TEST(VoxeliseShapes, ClosedCubeFillsItsCellsWithVoxelsOnItsOuterLayer)
{
    std::unique_ptr<SoupItem> cube(MakeBox(CVec3(0, 0, 0), CVec3(10, 10, 10)));
    auto s = Voxelise({cube.get()}, 1.0f);
    const CSolid& g = s->GetSolid();
    // Ten cells for the cube and six of margin on either side make 22. Only the width is rounded
    // up to a multiple of 8.
    EXPECT_EQ(g.Width(), 24); // 22 rounded up
    EXPECT_EQ(g.Height(), 22);
    EXPECT_EQ(g.Depth(), 22);
    EXPECT_EQ(s->GetOffset(), CVec3(-6, -6, -6));
    // The cube covers cells 6 .. 16: its far faces fall in the cells above 16.0.
    ForCells(*s, [&](long x, long y, long z) {
        auto in = [](long v) { return v >= 6 && v <= 16; };
        auto outer = [](long v) { return v == 6 || v == 16; };
        bool const inside = in(x) && in(y) && in(z);
        ASSERT_EQ(g.Inside(x, y, z), inside) << x << "," << y << "," << z;
        ASSERT_EQ(g.GetVox(x, y, z) != nullptr, inside && (outer(x) || outer(y) || outer(z)));
    });
}

TEST(VoxeliseShapes, OverlapHasNoVoxelsAndCubesSitAtCellCentres)
{
    std::unique_ptr<SoupItem> ball(MakeIcosphere(3, 6.0f, CVec3(0, 0, 0)));
    std::unique_ptr<SoupItem> box(MakeBox(CVec3(2, -3, -3), CVec3(9, 3, 3)));
    auto s = Voxelise({ball.get(), box.get()}, 0.5f);
    ExpectVoxelsOnTheBoundary(*s);
    // Inside both shapes: no voxel.
    ForCells(*s, [&](long x, long y, long z) {
        CVec3 const c = CellCentre(*s, x, y, z);
        // These bounds stay about one unit, or two cells, inside both the ball and the box, so no
        // surface of either passes through the cells tested.
        if (Length(c) < 5.0f && c.x > 3 && std::fabs(c.y) < 2 && std::fabs(c.z) < 2) {
            ASSERT_EQ(s->GetSolid().GetVox(x, y, z), nullptr);
        }
    });

    g_UseCubes = 1;
    auto q = Voxelise({ball.get()}, 0.5f);
    g_UseCubes = 0;
    for (const auto* e : q->GetSolid().Voxels().Sorted()) {
        long x, y, z;
        // The key of a voxel is its packed cell, so unpacking it tells where the centre should be.
        q->GetSolid().UnpackLID(e->first, x, y, z);
        ASSERT_EQ(e->second.position, CVec3(x + 0.5f, y + 0.5f, z + 0.5f));
    }
}

TEST(VoxeliseShapes, OpenSurfaceLeavesOnlyItsWall)
{
    auto* sheet = new SoupItem;
    sheet->positions = {CVec3(0, 0, 0), CVec3(8, 0, 0), CVec3(0, 8, 0)};
    sheet->triangles = {0, 1, 2};
    std::unique_ptr<SoupItem> owned(sheet);
    auto s = Voxelise({sheet}, 1.0f);
    size_t set = 0;
    ForCells(*s, [&](long x, long y, long z) { set += s->GetSolid().Inside(x, y, z); });
    // The triangle has an area of 32, so it must cross more than 30 cells. It encloses nothing, so
    // the next line expects a voxel for each set cell and no filled inside.
    EXPECT_GT(set, 30u);
    EXPECT_EQ(set, s->GetSolid().Voxels().Size());
}

TEST(VoxeliseShapes, UnusableInputLeavesTheSolidEmpty)
{
    float const nan = std::numeric_limits<float>::quiet_NaN();
    float const inf = std::numeric_limits<float>::infinity();
    std::unique_ptr<SoupItem> ball(MakeIcosphere(1, 1.0f));
    for (float cell : {0.0f, -0.5f, nan, inf}) {
        auto s = Voxelise({ball.get()}, cell);
        EXPECT_EQ(s->GetSolid().Bits(), nullptr);
        EXPECT_EQ(s->GetSolid().Width(), 0);
    }
    // No item, an item without triangles, triangles whose corners are not
    // finite or whose indices are out of range.
    SoupItem none;
    SoupItem bad;
    bad.positions = {CVec3(0, 0, 0), CVec3(nan, 1, 0), CVec3(0, inf, 0), CVec3(1, 1, 1)};
    // The first triangle has a NaN and an infinite corner, the second an infinite one, and the
    // third asks for position 9 of four.
    bad.triangles = {0, 1, 2, 0, 2, 3, 0, 3, 9};
    for (std::list<CEditItem*> items : {std::list<CEditItem*>{}, std::list<CEditItem*>{&none},
                                        std::list<CEditItem*>{&bad}, std::list<CEditItem*>{nullptr}}) {
        auto s = Voxelise(items, 0.1f);
        EXPECT_EQ(s->GetSolid().Bits(), nullptr);
        EXPECT_TRUE(s->GetSolid().Voxels().Empty());
        EXPECT_EQ(s->GetPointCloud().GetCount(), 0);
    }
    // Skipped triangles do not stop the good ones.
    bad.triangles = {0, 1, 2, 0, 3, 9};
    bad.positions.push_back(CVec3(1, 0, 0));
    // Index 4 is the position just added, so this triangle is finite and in range. It comes last,
    // to be reached only after two that are skipped.
    bad.triangles.insert(bad.triangles.end(), {0, 4, 3});
    EXPECT_GT(Voxelise({&bad}, 0.1f)->GetSolid().Voxels().Size(), 0u);
}

TEST(VoxeliseLimit, TooManyCellsWarnsOnceAndDoublesTheCellSize)
{
    ScriptedAnswers answers({"ok"});
    CellLimit limit(20000);
    TraceRecorder trace;
    std::unique_ptr<SoupItem> ball(MakeIcosphere(3, 1.0f));
    auto s = Voxelise({ball.get()}, 0.02f);
    // The one scripted answer went to the warning: a further question finds none.
    EXPECT_EQ(trace.Count("no answer to \"Solid too Complex"), 0);
    SMessageBox("probe", MB_OK, 0);
    EXPECT_EQ(trace.Count("no answer to \"probe"), 1);

    // Three doublings of 0.02. The ball is 2 wide, about 100 cells at first and 12.5 at the end;
    // with a margin of six on either side that is roughly 25 cells a side, and 25 cubed is below
    // 20000, while the step before still has about 37.
    EXPECT_FLOAT_EQ(s->GetCellSize(), 0.16f);
    const CSolid& g = s->GetSolid();
    ASSERT_NE(g.Bits(), nullptr);
    // Rounding may have added up to 7 cells to the width, so they are taken off before comparing
    // with the limit.
    EXPECT_LE(double(g.Height()) * g.Depth() * (g.Width() - 7), 20000.0);
    ExpectVoxelsOnTheBoundary(*s);
    ForCells(*s, [&](long x, long y, long z) {
        if (Length(CellCentre(*s, x, y, z)) < 1.0f - 1.5f * 0.16f) {
            ASSERT_TRUE(g.Inside(x, y, z));
        }
    });
}

TEST(VoxeliseLimit, HugeAndTinyTrianglesFinish)
{
    CellLimit limit(5000);
    ScriptedAnswers answers({"ok"});
    SoupItem soup;
    soup.positions = {CVec3(0, 0, 0), CVec3(1e30f, 0, 0), CVec3(0, 1e-30f, 0), CVec3(3, 3, 3), CVec3(3, 3, 3),
                      CVec3(-1e25f, 1e25f, 7)};
    // One triangle is hugely long and almost without height, one is a single point, and one
    // reaches far out. A length of 1e30 at 0.01 would be 1e32 cells, more than a 64-bit integer
    // can count.
    soup.triangles = {0, 1, 2, 3, 4, 3, 0, 5, 3};
    auto s = Voxelise({&soup}, 0.01f);
    EXPECT_LE(double(s->GetSolid().TotalBytes()) * 8, 5000.0 * 8);

    // Far from the origin and flat along z: the margin must not vanish in the
    // coordinates' rounding and leave a side of no cells.
    soup.positions = {CVec3(0, 0, 1e28f), CVec3(1e21f, 0, 1e28f), CVec3(0, 1e28f, 1e28f)};
    soup.triangles = {0, 1, 2};
    // Near 1e28 neighbouring floats are about 1e21 apart, so a margin of a few of even the largest
    // of these cells is lost when added to z.
    for (float cell : {0.1f, 1.0f, 1e20f}) {
        auto const far = Voxelise({&soup}, cell);
        const CSolid& g = far->GetSolid();
        ASSERT_NE(g.Bits(), nullptr) << cell;
        // Even the flat z side must keep both margins' worth of cells.
        EXPECT_GE(std::min({g.Width(), g.Height(), g.Depth()}), 2 * kSolidMargin) << cell;
    }
}
