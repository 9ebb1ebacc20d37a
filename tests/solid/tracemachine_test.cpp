// The ray tracer's machine: which items it gathers, its triangle count, and
// its octree and brute-force queries against each other.
#include "solid/TraceMachine.h"

#include "app/Editor.h"
#include "support/PrimHolderItem.h"
#include "support/TraceRecorder.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <vector>

namespace {

// Lays count unit squares side by side along x at height z, two triangles to a square, both wound
// to face +z. The default gives 4 triangles, a count of 3 gives 6.
std::vector<Triangle> Square(float z, int count = 2)
{
    std::vector<Triangle> triangles;
    for (int i = 0; i < count; ++i) {
        float const x = float(i);
        triangles.push_back({CVec3(x, 0, z), CVec3(x + 1, 0, z), CVec3(x + 1, 1, z)});
        triangles.push_back({CVec3(x, 0, z), CVec3(x + 1, 1, z), CVec3(x, 1, z)});
    }
    return triangles;
}

// Members are destroyed from last to first, so the machine goes before the items it was given as
// plain pointers, and the editor goes last.
struct Scene {
    CEditor editor;
    std::vector<std::unique_ptr<PrimHolderItem>> items;
    CTraceMachine machine;

    // The returned item can still be hidden or moved to another layer, because the machine gathers
    // triangles only when it is prepared.
    PrimHolderItem* Add(char const* name, std::vector<Triangle> const& triangles)
    {
        items.push_back(std::make_unique<PrimHolderItem>(triangles));
        items.back()->SetName(name);
        machine.AddItem(items.back().get());
        return items.back().get();
    }
};

} // namespace

TEST(TraceMachine, GathersOnlyShownSurfaces)
{
    Scene s;
    s.Add("Box", Square(0, 3));                 // 6 taken
    s.Add("light", Square(1));                  // helpers, any case
    s.Add("Camera", Square(2));
    s.Add("LookAt", Square(3));
    s.Add("fov", Square(4));
    s.Add("FOCUS", Square(5));
    s.Add("Focus2", Square(6, 1));              // 2 taken: only exact names are helpers
    s.Add("Hidden", Square(7))->SetFlag(EF_HIDDEN, true);
    s.Add("OffLayer", Square(8))->SetLayer(3);
    s.editor.SetLayerVisibility(3, false);
    s.machine.PrepareForRayIntersection();
    // Six triangles from Box and two from Focus2. Their heights are 0 and 6, so a triangle taken
    // from another item would show up in the z test below.
    EXPECT_EQ(s.machine.GetTriangleCount(), 8);
    ASSERT_EQ(s.machine.GetTriangles().size(), 8u);
    for (STraceTri const& tri : s.machine.GetTriangles()) {
        EXPECT_TRUE(tri.twoSided);
        EXPECT_TRUE(tri.origin.z == 0.0f || tri.origin.z == 6.0f);
    }
    // The grid bounds cover what was taken.
    EXPECT_EQ(s.machine.GetBounds().max.z, 6.0f);
}

TEST(TraceMachine, OctreeAndBruteForceAgree)
{
    Scene s;
    std::mt19937 rng(1);
    std::uniform_real_distribution<float> d(-3, 3);
    std::vector<Triangle> soup;
    for (int i = 0; i < 300; ++i) {
        CVec3 const a(d(rng), d(rng), d(rng));
        soup.push_back({a, a + CVec3(d(rng), d(rng), d(rng)) * 0.2f, a + CVec3(d(rng), d(rng), d(rng)) * 0.2f});
    }
    s.Add("Soup", soup);
    s.machine.PrepareForRayIntersection();
    ASSERT_NE(s.machine.GetOctree(), nullptr);
    int hits = 0;
    for (int i = 0; i < 2000; ++i) {
        CVec3 const origin(d(rng) * 3, d(rng) * 3, d(rng) * 3);
        // Origins reach out to 9 while the soup stays near 3, so rays are aimed at a point in its
        // midst to get enough hits. The direction is not normalised; t counts in its length, alike
        // for both queries.
        CVec3 const direction = CVec3(d(rng), d(rng), d(rng)) - origin;
        CHit brute;
        bool const found = s.machine.RayTrace(CRay(origin, direction), &brute);
        Hit hit;
        ASSERT_EQ(s.machine.Intersect(Ray(origin, direction), &hit), found) << i;
        // Without a Hit the query answers only yes or no, and it must agree with the full one.
        EXPECT_EQ(s.machine.Intersect(Ray(origin, direction), nullptr), found) << i;
        if (!found)
            continue;
        ++hits;
        EXPECT_EQ(hit.t, brute.t);
        EXPECT_EQ(hit.backFace, brute.backFace);
        // The octree reports a pointer into the machine's own triangle list, so subtracting the
        // start gives the index that the brute-force query reports.
        EXPECT_EQ(hit.triangle - s.machine.GetTriangles().data(), brute.index);
    }
    EXPECT_GT(hits, 200);
}

TEST(TraceMachine, PreparesOnceAndEmptyScenesMiss)
{
    Scene s;
    s.machine.PrepareForRayIntersection();
    EXPECT_EQ(s.machine.GetTriangleCount(), 0);
    Hit hit;
    EXPECT_FALSE(s.machine.Intersect(Ray(CVec3(), CVec3(0, 0, 1)), &hit));
    // Created after the first preparation, so the one assert it counts belongs to the second.
    TraceRecorder traces;
    s.machine.PrepareForRayIntersection();
    EXPECT_EQ(traces.Asserts(), 1);
    // No room was made: a triangle written now is refused, not stored.
    SIMPLEVERTEX const v(CVec3(0, 0, 0), CVec3(0, 0, 1));
    EXPECT_FALSE(s.machine.AddTriangle(&v, &v, &v, true));
}
