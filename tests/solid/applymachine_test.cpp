// The bakes' apply machine: its answers against a loop over every triangle,
// the walk through the grid, the filing of triangles and the odd inputs.
#include "solid/ApplyMachine.h"

#include "support/GrazingRays.h"
#include "support/PrimHolderItem.h"
#include "support/TraceRecorder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

// The items and a machine prepared over them.
struct Scene {
    std::vector<std::unique_ptr<PrimHolderItem>> items;
    CApplyMachine machine;

    explicit Scene(std::vector<std::vector<Triangle>> const& groups, float length = 1.0f)
    {
        for (auto const& g : groups) {
            items.push_back(std::make_unique<PrimHolderItem>(g));
            machine.AddItem(items.back().get());
        }
        machine.PrepareForRayIntersection();
        machine.SetRayLength(length);
    }
};

// Every hit parameter in (0, length] over all the triangles.
std::vector<float> HitsWithin(std::vector<Triangle> const& triangles, CRay const& ray, float length)
{
    std::vector<float> hits;
    for (Triangle const& t : triangles) {
        SApplyTri const tri(t[0], t[1], t[2]);
        float along;
        if (ray.IntersectTri(&tri, along) && along > 0.0f && along <= length)
            hits.push_back(along);
    }
    return hits;
}

CVec3 RandomPoint(std::mt19937& rng, float lo, float hi)
{
    std::uniform_real_distribution<float> d(lo, hi);
    return CVec3(d(rng), d(rng), d(rng));
}

// Small triangles, and now and then a long thin one across the box.
std::vector<Triangle> RandomTriangles(std::mt19937& rng, int count)
{
    std::vector<Triangle> triangles;
    std::uniform_real_distribution<float> size(0.05f, 0.6f);
    for (int i = 0; i < count; ++i) {
        CVec3 const a = RandomPoint(rng, -4, 4);
        if (i % 50 == 0) {
            CVec3 const b = RandomPoint(rng, -4, 4);
            triangles.push_back({a, b, b + RandomPoint(rng, -0.05f, 0.05f)});
            continue;
        }
        float const s = size(rng);
        triangles.push_back({a, a + RandomPoint(rng, -s, s), a + RandomPoint(rng, -s, s)});
    }
    return triangles;
}

// Axis-parallel and zero components, origins inside and outside the
// triangles' box, far ends far outside, lengths from 0 to ten boxes.
CRay RandomSegment(std::mt19937& rng, int i, float* length)
{
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    CVec3 origin = RandomPoint(rng, i % 3 == 0 ? -12.0f : -4.5f, i % 3 == 0 ? 12.0f : 4.5f);
    CVec3 direction = Normalised(RandomPoint(rng, -1, 1));
    switch (i % 7) {
    case 0:
        direction = CVec3(0, 0, unit(rng) < 0.5f ? 1.0f : -1.0f);
        break;
    case 1:
        direction.y = 0;
        direction = Normalised(direction);
        break;
    case 2:
        origin.x = std::round(origin.x);  // on a grid plane now and then
        break;
    default:
        break;
    }
    float const lengths[] = {0.0f, 0.3f * unit(rng), 3.0f * unit(rng), 80.0f * unit(rng)};
    *length = lengths[i % 4];
    return CRay(origin, direction);
}

// The machine's answer for one segment against the loop's over every
// triangle: a hit when any triangle is crossed within it, and then the t of
// one of them; else false and 0. Gives whether it hit.
bool ExpectAsEveryTriangle(Scene& scene, std::vector<Triangle> const& triangles, CRay const& ray, float length)
{
    scene.machine.SetRayLength(length);
    std::vector<float> const expected = HitsWithin(triangles, ray, length);
    float t = -1;
    bool const found = scene.machine.ForwardRayTrace(ray, &t);
    EXPECT_EQ(found, !expected.empty()) << "length " << length;
    if (found) {
        EXPECT_NE(std::find(expected.begin(), expected.end(), t), expected.end());
    } else {
        EXPECT_EQ(t, 0.0f);
    }
    return found;
}

} // namespace

TEST(ApplyMachine, AnswersAsEveryTriangleWouldOnRandomSegments)
{
    std::mt19937 rng(63);
    std::vector<Triangle> const triangles = RandomTriangles(rng, 2000);
    // Four items, so the item gate sees several boxes.
    std::vector<std::vector<Triangle>> groups(4);
    for (size_t i = 0; i < triangles.size(); ++i)
        groups[i % 4].push_back(triangles[i]);
    Scene scene(groups);
    int hits = 0;
    for (int i = 0; i < 20000; ++i) {
        float length = 0;
        CRay const ray = RandomSegment(rng, i, &length);
        SCOPED_TRACE("segment " + std::to_string(i));
        hits += ExpectAsEveryTriangle(scene, triangles, ray, length);
        if (HasFailure())
            return;
    }
    EXPECT_GT(hits, 1000);
}

// Segments grazing a sliver and its neighbour at their edges, the corners in
// every order, ending near where they meet them. The float test put hits of
// such rays past the sliver's corner, outside every cell it is filed in:
// only the loop found them.
TEST(ApplyMachine, GrazingSegmentsAtEdgesAnswerAsEveryTriangleWould)
{
    std::vector<std::vector<Triangle>> groups(2);
    for (int k = 0; k < 2; ++k)
        for (int order = 0; order < 6; ++order) {
            GridTriangle const tri = InOrder(k == 0 ? Sliver() : Neighbour(), order);
            groups[size_t(k)].push_back({tri[0].ToFloat(), tri[1].ToFloat(), tri[2].ToFloat()});
        }
    std::vector<Triangle> triangles = groups[0];
    triangles.insert(triangles.end(), groups[1].begin(), groups[1].end());
    Scene scene(groups);
    std::mt19937 rng(21);
    std::uniform_real_distribution<float> near(1.98f, 2.02f);
    int hits = 0;
    for (int i = 0; i < 4000; ++i) {
        SGridVec origin, direction;
        GrazingRay(rng, i % 2 ? Neighbour() : Sliver(), &origin, &direction);
        SCOPED_TRACE("segment " + std::to_string(i));
        hits += ExpectAsEveryTriangle(scene, triangles, CRay(origin.ToFloat(), direction.ToFloat()),
                                      i % 4 == 3 ? 4.0f : near(rng));
        if (HasFailure())
            return;
    }
    EXPECT_GT(hits, 500);
}

TEST(ApplyMachine, PlaneAtDistanceGivesThatDistanceThroughFacesEdgesAndCorners)
{
    // A square at z = 2 of two triangles sharing the diagonal (-1,-1)-(1,1),
    // and a far one at z = 9 to give the grid depth.
    std::vector<Triangle> const plane = {
        {CVec3(-1, -1, 2), CVec3(1, -1, 2), CVec3(1, 1, 2)},
        {CVec3(-1, -1, 2), CVec3(1, 1, 2), CVec3(-1, 1, 2)},
        {CVec3(-1, -1, 9), CVec3(1, -1, 9), CVec3(0, 1, 9)},
    };
    Scene scene({plane}, 5.0f);
    struct Case { char const* what; CVec3 origin; float t; } const cases[] = {
        {"face", {0.5f, -0.25f, 0}, 2},
        {"shared diagonal", {0.25f, 0.25f, 0}, 2},
        {"shared corner", {-1, -1, 0}, 2},
        {"outer edge", {1, 0.3f, 0}, 2},
        {"from behind the far plane's cell", {0.2f, 0.1f, 1.5f}, 0.5f},
    };
    for (auto const& c : cases) {
        float t = 0;
        EXPECT_TRUE(scene.machine.ForwardRayTrace(CRay(c.origin, CVec3(0, 0, 1)), &t)) << c.what;
        EXPECT_FLOAT_EQ(t, c.t) << c.what;
    }
    // Past the segment's end, or behind the origin: no hit.
    float t = -1;
    scene.machine.SetRayLength(1.5f);
    EXPECT_FALSE(scene.machine.ForwardRayTrace(CRay(CVec3(0.5f, -0.25f, 0), CVec3(0, 0, 1)), &t));
    EXPECT_EQ(t, 0.0f);
    EXPECT_FALSE(scene.machine.ForwardRayTrace(CRay(CVec3(0.5f, -0.25f, 3), CVec3(0, 0, 1)), &t));
}

TEST(ApplyMachine, NoItemsOrNoTrianglesGiveFalseAndZero)
{
    CRay const ray(CVec3(0, 0, -1), CVec3(0, 0, 1));
    float t = -1;
    CApplyMachine empty;
    empty.PrepareForRayIntersection();
    empty.SetRayLength(10);
    EXPECT_FALSE(empty.ForwardRayTrace(ray, &t));
    EXPECT_EQ(t, 0.0f);

    Scene noTriangles({{}}, 10);
    t = -1;
    EXPECT_FALSE(noTriangles.machine.ForwardRayTrace(ray, &t));
    EXPECT_EQ(t, 0.0f);
    CHit hit;
    EXPECT_FALSE(noTriangles.machine.RayTrace(ray, &hit));
}

TEST(ApplyMachine, FlatAndPointBoundsStillAnswer)
{
    struct Case { char const* what; std::vector<Triangle> triangles; CRay ray; bool hit; float t; } const cases[] = {
        {"flat patch", {{CVec3(0, 0, 3), CVec3(1, 0, 3), CVec3(0, 1, 3)}}, CRay(CVec3(0.2f, 0.2f, 0), CVec3(0, 0, 1)),
         true, 3},
        {"one point", {{CVec3(1, 1, 1), CVec3(1, 1, 1), CVec3(1, 1, 1)}}, CRay(CVec3(1, 1, 0), CVec3(0, 0, 1)), false,
         0},
        {"a line", {{CVec3(0, 0, 2), CVec3(0, 0, 2), CVec3(1, 0, 2)}}, CRay(CVec3(0.5f, 0, 0), CVec3(0, 0, 1)), false,
         0},
    };
    for (auto const& c : cases) {
        Scene scene({c.triangles}, 10);
        float t = -1;
        EXPECT_EQ(scene.machine.ForwardRayTrace(c.ray, &t), c.hit) << c.what;
        EXPECT_FLOAT_EQ(t, c.t) << c.what;
    }
}

TEST(ApplyMachine, NonFiniteInputMissesAndHugeLengthsEnd)
{
    Scene scene({{{CVec3(-1, -1, 2), CVec3(1, -1, 2), CVec3(0, 1, 2)}}}, 5);
    float const nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    struct Case { char const* what; CRay ray; float length; bool hit; } const cases[] = {
        {"NaN origin", CRay(CVec3(nan, 0, 0), CVec3(0, 0, 1)), 5, false},
        {"infinite direction", CRay(CVec3(0, 0, 0), CVec3(0, inf, 1)), 5, false},
        {"NaN length", CRay(CVec3(0, 0, 0), CVec3(0, 0, 1)), nan, false},
        {"infinite length", CRay(CVec3(0, 0, 0), CVec3(0, 0, 1)), inf, false},
        {"negative length", CRay(CVec3(0, 0, 0), CVec3(0, 0, 1)), -5, false},
        {"huge length", CRay(CVec3(0, 0, 0), CVec3(0, 0, 1)), 1e30f, true},
        // The triangle test itself refuses a direction this short.
        {"huge length, tiny slanted direction", CRay(CVec3(0, 0, 0), CVec3(1e-30f, 1e-38f, 1e-30f)), 3e30f, false},
        {"far origin", CRay(CVec3(0, 0, -1e30f), CVec3(0, 0, 1)), 2e30f, true},
    };
    for (auto const& c : cases) {
        scene.machine.SetRayLength(c.length);
        float t = -1;
        g_NUM_CELLS = 0;
        EXPECT_EQ(scene.machine.ForwardRayTrace(c.ray, &t), c.hit) << c.what;
        EXPECT_LE(g_NUM_CELLS, 3u * CApplyMachine::kDivisions) << c.what;
    }
}

TEST(ApplyMachine, TriangleMetInSeveralCellsIsTestedOnce)
{
    // A big triangle in the plane z = 0 spans many cells; a second, small
    // one sets the grid's depth. A ray just above the big one runs along it
    // through cells that all hold it.
    std::vector<Triangle> const triangles = {
        {CVec3(-5, -5, 0), CVec3(5, -5, 0), CVec3(-5, 5, 0)},
        {CVec3(4, 4, 3), CVec3(5, 4, 3), CVec3(4, 5, 3)},
    };
    Scene scene({triangles}, 8);
    g_NUM_INTERSECTIONS = g_NUM_DUPLICATES = g_NUM_CELLS = 0;
    float t = -1;
    EXPECT_FALSE(scene.machine.ForwardRayTrace(CRay(CVec3(-4.5f, -4, 0.01f), CVec3(1, 0, 0)), &t));
    EXPECT_EQ(g_NUM_INTERSECTIONS, 1u);
    EXPECT_GT(g_NUM_DUPLICATES, 10u);
    EXPECT_GT(g_NUM_CELLS, 10u);
}

TEST(ApplyMachine, LongThinTrianglesAreFiledOnlyWhereTheyCross)
{
    // Slivers along the main diagonal: each one's box is the whole grid.
    std::vector<Triangle> slivers;
    for (int i = 0; i < 3000; ++i) {
        float const e = 1e-3f * float(i % 100);
        slivers.push_back({CVec3(0, 0, e), CVec3(10, 10, 10 + e), CVec3(10, 10.01f, 10 + e)});
    }
    Scene scene({slivers}, 20);
    long const cells = long(CApplyMachine::kDivisions) * CApplyMachine::kDivisions * CApplyMachine::kDivisions;
    EXPECT_LT(long(scene.machine.GetNodeCount()), 3000L * 8 * CApplyMachine::kDivisions);
    EXPECT_LT(long(scene.machine.GetNodeCount()), 3000L * cells / 100);
    // And each is still found where it is.
    float t = 0;
    EXPECT_TRUE(scene.machine.ForwardRayTrace(CRay(CVec3(5, 5.002f, -1), CVec3(0, 0, 1)), &t));
    EXPECT_NEAR(t, 6.0f, 0.1f);
}

TEST(ApplyMachine, BruteForceKeepsTheNearestHitInFront)
{
    std::vector<Triangle> triangles;
    for (float z : {-3.0f, 6.0f, 2.0f, 9.0f})
        triangles.push_back({CVec3(-1, -1, z), CVec3(1, -1, z), CVec3(0, 1, z)});
    Scene scene({triangles}, 1);
    CHit hit;
    ASSERT_TRUE(scene.machine.RayTrace(CRay(CVec3(0, 0, 0), CVec3(0, 0, 1)), &hit));
    EXPECT_FLOAT_EQ(hit.t, 2.0f);
    EXPECT_FALSE(scene.machine.RayTrace(CRay(CVec3(5, 5, 0), CVec3(0, 0, 1)), &hit));
}

TEST(ApplyMachine, PreparationTakesOnlyTheRoomItCountedOnce)
{
    PrimHolderItem item({{CVec3(0, 0, 1), CVec3(1, 0, 1), CVec3(0, 1, 1)}});
    // Before preparation there is no room: a mesh writes nothing.
    CApplyMachine machine;
    item.prim.AddToApplyMachine(&machine);
    EXPECT_EQ(machine.GetTriangleCount(), 0);

    machine.AddItem(&item);
    machine.PrepareForRayIntersection();
    EXPECT_EQ(machine.GetTriangleCount(), 1);
    EXPECT_FALSE(machine.AddTriangle(CVec3(), CVec3(1, 0, 0), CVec3(0, 1, 0)));

    TraceRecorder trace;
    machine.PrepareForRayIntersection();
    EXPECT_EQ(trace.Asserts(), 1);
    EXPECT_EQ(machine.GetTriangleCount(), 1);
}

TEST(ApplyMachine, MeshForwardRayTraceGivesTheNearestHitInFront)
{
    PrimHolderItem item({{CVec3(-1, -1, -2), CVec3(1, -1, -2), CVec3(0, 1, -2)},
                         {CVec3(-1, -1, 4), CVec3(1, -1, 4), CVec3(0, 1, 4)},
                         {CVec3(-1, -1, 1.5f), CVec3(0, 1, 1.5f), CVec3(1, -1, 1.5f)}});
    float t = 0;
    ASSERT_TRUE(item.prim.ForwardRayTrace(CRay(CVec3(0, 0, 0), CVec3(0, 0, 2)), t));
    EXPECT_FLOAT_EQ(t, 0.75f);
    EXPECT_FALSE(item.prim.ForwardRayTrace(CRay(CVec3(0, 0, 5), CVec3(0, 0, 1)), t));
}

// The cells the segment passes through, found by sampling it densely from
// the far end back; the walk must visit them in that order, stepping only
// to face neighbours.
TEST(ApplyMachineWalk, VisitsTheSampledCellsInOrderByFaceSteps)
{
    std::mt19937 rng(7);
    std::vector<Triangle> const triangles = RandomTriangles(rng, 200);
    Scene scene({triangles});
    CHashMap<SApplyTri> const& grid = scene.machine;
    CVec3 const lo = grid.GetBounds().min, hi = grid.GetGridMax();
    for (int i = 0; i < 300; ++i) {
        float length = 0;
        CRay const ray = RandomSegment(rng, i, &length);
        CHashMapRayIter<SApplyTri> walk(&grid, ray, length);
        std::vector<SPoint3> visited;
        if (walk.IsLive()) {
            visited.push_back(walk.GetCell());
            while (walk.Step())
                visited.push_back(walk.GetCell());
        }
        for (size_t k = 1; k < visited.size(); ++k) {
            int const moved = std::abs(visited[k].x - visited[k - 1].x) + std::abs(visited[k].y - visited[k - 1].y) +
                              std::abs(visited[k].z - visited[k - 1].z);
            ASSERT_EQ(moved, 1) << "segment " << i;
        }
        // Samples away from cell faces, where rounding cannot decide.
        size_t at = 0;
        int const samples = 4000;
        for (int k = samples; k >= 0; --k) {
            CVec3 const p = ray.origin + ray.direction * (length * float(k) / samples);
            bool inside = p.x > lo.x && p.y > lo.y && p.z > lo.z && p.x < hi.x && p.y < hi.y && p.z < hi.z;
            if (!inside)
                continue;
            float const s = grid.GetCellSize();
            CVec3 const f = (p - lo) * (1.0f / s);
            auto nearFace = [](float v) { return std::fabs(v - std::round(v)) < 1e-3f; };
            if (nearFace(f.x) || nearFace(f.y) || nearFace(f.z))
                continue;
            SPoint3 const cell = grid.GetPointFromVector(p);
            while (at < visited.size() && visited[at] != cell)
                ++at;
            ASSERT_LT(at, visited.size()) << "segment " << i << " sample " << k << " cell " << cell.x << ","
                                          << cell.y << "," << cell.z;
        }
    }
}

TEST(ApplyMachineWalk, AnAxisParallelRayStepsOnlyAlongItsAxis)
{
    std::mt19937 rng(11);
    Scene scene({RandomTriangles(rng, 100)});
    CHashMapRayIter<SApplyTri> walk(&scene.machine, CRay(CVec3(0.3f, -0.7f, 9), CVec3(0, 0, -1)), 18);
    ASSERT_TRUE(walk.IsLive());
    SPoint3 const first = walk.GetCell();
    int steps = 0;
    while (walk.Step()) {
        EXPECT_EQ(walk.GetCell().x, first.x);
        EXPECT_EQ(walk.GetCell().y, first.y);
        EXPECT_EQ(walk.GetCell().z, first.z + ++steps);
    }
    EXPECT_EQ(steps, CApplyMachine::kDivisions - 1 - first.z);
}
