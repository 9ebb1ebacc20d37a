// The overlay collectors: capacities, and which positions go through the
// world matrix.
#include "render/LineDraw.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

// Both collectors are globals that outlive a test, so they are emptied before and after each one.
// A world matrix left set would also move the lines of the next test.
class Overlays : public ::testing::Test {
protected:
    void SetUp() override { Empty(); }
    void TearDown() override { Empty(); }
    static void Empty()
    {
        g_LineDraw.Clear();
        g_DebugDraw.ClearDynamic();
        g_DebugDraw.SetWorldMatrix(nullptr);
    }
};

// Capacity, perAppend and count share one unit, the entries of the list: a line takes two, a box
// outline six, a point or circle one.
struct List {
    char const* name;
    uint32_t capacity;
    uint32_t perAppend;
    std::function<void()> append;
    std::function<uint32_t()> count;
};

void ExpectVec(CVec3 const& got, CVec3 const& want)
{
    EXPECT_FLOAT_EQ(got.x, want.x);
    EXPECT_FLOAT_EQ(got.y, want.y);
    EXPECT_FLOAT_EQ(got.z, want.z);
}

// A template, because the vertex types of the 3D, debug and 2D lists differ but all carry x, y and
// z.
template <class V>
CVec3 Pos(V const& v)
{
    return CVec3(v.x, v.y, v.z);
}

}  // namespace

TEST_F(Overlays, AppendsPastCapacityAreRefusedAndKeepTheCount)
{
    CVec3 const a(1, 2, 3), b(4, 5, 6), n(0, 1, 0);
    // Three rows fill the same debug line list, so their limits are equal and only the size of an
    // append differs. The lambdas capture a, b and n by reference and must not outlive this test.
    std::vector<List> const lists = {
        {"3D lines", 128000, 2, [&] { g_LineDraw.Line(a, b, n, n, 1, 2); },
         [] { return g_LineDraw.GetLineVertexCount(); }},
        {"points", 128000, 1, [&] { g_LineDraw.Point(a, n, 1); }, [] { return g_LineDraw.GetPointCount(); }},
        {"2D lines", 128000, 2, [] { g_LineDraw.Line2D(CVec2(1, 2), CVec2(3, 4), 1, 2); },
         [] { return g_LineDraw.Get2DVertexCount(); }},
        {"debug lines", 64000, 2, [&] { g_DebugDraw.LineDynamic(a, b, 7); },
         [] { return g_DebugDraw.GetLineVertexCount(); }},
        {"debug lines, two colours", 64000, 2, [&] { g_DebugDraw.LineDynamic(a, b, 7, 8); },
         [] { return g_DebugDraw.GetLineVertexCount(); }},
        {"box outlines", 64000, 6, [&] { g_DebugDraw.BBox(a, b, 7); }, [] { return g_DebugDraw.GetLineVertexCount(); }},
        {"circles", 4000, 1, [&] { g_DebugDraw.Circle(a, 2.0f, 7); }, [] { return g_DebugDraw.GetCircleCount(); }},
    };
    for (auto const& list : lists) {
        SCOPED_TRACE(list.name);
        Empty();
        // The loop stops when one more append would not fit. For boxes that is at 63996 of 64000
        // vertices: four are free but a box needs six, and it must be refused whole rather than
        // cut short.
        while (list.count() + list.perAppend <= list.capacity)
            list.append();
        uint32_t const full = list.count();
        EXPECT_GT(full + list.perAppend, list.capacity);
        EXPECT_LE(full, list.capacity);
        list.append();
        list.append();
        EXPECT_EQ(list.count(), full);
    }

    // The last list filled stays full with its entries intact.
    EXPECT_EQ(g_DebugDraw.GetCircleCount(), 4000u);
    // Index 3999 is the last of the 4000 slots, so this reads the final circle that was accepted.
    ExpectVec(g_DebugDraw.GetCircles()[3999].centre, a);

    // Emptying makes room again.
    g_LineDraw.Clear();
    g_DebugDraw.ClearDynamic();
    EXPECT_EQ(g_LineDraw.GetLineVertexCount() + g_LineDraw.GetPointCount() + g_LineDraw.Get2DVertexCount(), 0u);
    EXPECT_EQ(g_DebugDraw.GetLineVertexCount() + g_DebugDraw.GetCircleCount(), 0u);
    g_DebugDraw.LineDynamic(a, b, 7);
    EXPECT_EQ(g_DebugDraw.GetLineVertexCount(), 2u);
}

// Positions are row vectors, with the translation in row 3 of the matrix: a = (1, 1, 1) scales to
// (2, 3, 4) and moves to (12, 23, 34), and b = (-1, 0, 2) goes to (-2, 0, 8) and then (8, 20, 38).
// The matrix is set on g_DebugDraw but applies to the lines of g_LineDraw as well.
TEST_F(Overlays, WorldMatrixMapsLinePositionsButNotNormalsOrPoints)
{
    CMat4 world;
    D3DXMatrixScaling(&world, 2, 3, 4);
    world(3, 0) = 10;
    world(3, 1) = 20;
    world(3, 2) = 30;
    g_DebugDraw.SetWorldMatrix(&world);
    CVec3 const a(1, 1, 1), b(-1, 0, 2), na(0, 1, 0), nb(1, 0, 0);
    CVec3 const wa(12, 23, 34), wb(8, 20, 38);
    ExpectVec(WorldPos(a), wa);

    g_LineDraw.Line(a, b, na, nb, 0xFF0000FFu, 0xFF00FF00u);
    g_LineDraw.Point(a, na, 0xFFFFFFFFu);
    g_DebugDraw.LineDynamic(a, b, 0xFF112233u, 0xFF445566u);
    g_DebugDraw.Circle(a, 5.0f, 0xFF778899u);

    NORMALVERTEX const* lines = g_LineDraw.GetLineVertices();
    ExpectVec(Pos(lines[0]), wa);
    ExpectVec(Pos(lines[1]), wb);
    ExpectVec(CVec3(lines[0].nx, lines[0].ny, lines[0].nz), na);
    ExpectVec(CVec3(lines[1].nx, lines[1].ny, lines[1].nz), nb);
    EXPECT_EQ(lines[0].colour, 0xFF0000FFu);
    EXPECT_EQ(lines[1].colour, 0xFF00FF00u);

    // Points are stored as given, unlike lines, so a caller who wants them in world space has to
    // map them first.
    ExpectVec(Pos(g_LineDraw.GetPoints()[0]), a);

    LINEVERTEX const* debug = g_DebugDraw.GetLineVertices();
    ExpectVec(Pos(debug[0]), wa);
    ExpectVec(Pos(debug[1]), wb);
    EXPECT_EQ(debug[0].colour, 0xFF112233u);
    EXPECT_EQ(debug[1].colour, 0xFF445566u);

    // The centre is mapped but the radius stays 5, whatever the scale of the matrix.
    ExpectVec(g_DebugDraw.GetCircles()[0].centre, wa);
    EXPECT_EQ(g_DebugDraw.GetCircles()[0].radius, 5.0f);

    // Without a matrix nothing moves.
    g_DebugDraw.SetWorldMatrix(nullptr);
    ExpectVec(WorldPos(a), a);
}

// The translation makes a second mapping visible: the low corner's x goes from 0 to 100, and
// mapping it again would give 100 * 2 + 100 = 300.
TEST_F(Overlays, BoxCornersAreMappedOnce)
{
    CMat4 world;
    D3DXMatrixScaling(&world, 2, 2, 2);
    world(3, 0) = 100;
    g_DebugDraw.SetWorldMatrix(&world);
    g_DebugDraw.BBox(CVec3(0, 0, 0), CVec3(1, 2, 3), 0xFFABCDEFu);

    // Mapped box: min (100, 0, 0), size (2, 4, 6).
    ASSERT_EQ(g_DebugDraw.GetLineVertexCount(), 6u);
    LINEVERTEX const* v = g_DebugDraw.GetLineVertices();
    CVec3 const lo(100, 0, 0);
    // The outline is three edges from the low corner, one along each axis, not all twelve. Each
    // end therefore takes one coordinate from the mapped high corner (102, 4, 6) and the other two
    // from the low one.
    CVec3 const ends[3] = {CVec3(102, 0, 0), CVec3(100, 4, 0), CVec3(100, 0, 6)};
    for (int i = 0; i < 3; ++i) {
        ExpectVec(Pos(v[2 * i]), lo);
        ExpectVec(Pos(v[2 * i + 1]), ends[i]);
        EXPECT_EQ(v[2 * i].colour, 0xFFABCDEFu);
        EXPECT_EQ(v[2 * i + 1].colour, 0xFFABCDEFu);
    }
}

// Line2D receives no depth, so the stored z must be set to 0 explicitly; the colours 5 and 6 show
// that each end keeps its own.
TEST_F(Overlays, TwoDimensionalLinesLieAtZeroDepth)
{
    g_LineDraw.Line2D(CVec2(1, 2), CVec2(3, 4), 5, 6);
    LINEVERTEX const* v = g_LineDraw.Get2DVertices();
    ExpectVec(Pos(v[0]), CVec3(1, 2, 0));
    ExpectVec(Pos(v[1]), CVec3(3, 4, 0));
    EXPECT_EQ(v[0].colour, 5u);
    EXPECT_EQ(v[1].colour, 6u);
}
