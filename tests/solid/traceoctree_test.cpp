// The traceable mesh and its octree: both query modes against a loop over
// every triangle, the walk's odd rays, mailbox stamps across an id wrap, the
// hit record, and the octree's volume walk.
#include "solid/TraceMesh.h"

#include "foundation/SimpleVertex.h"

#include <gtest/gtest.h>

#include <deque>
#include <random>
#include <set>
#include <tuple>
#include <vector>

namespace {

// A soup of triangles whose corners the mesh points at.
struct Soup {
    // The triangles keep pointers to these, and a deque does not move its elements when it grows
    // at the end. Moving a whole Soup keeps them in place too, but a copy's triangles would still
    // point into the original.
    std::deque<SIMPLEVERTEX> vertices;  // stable addresses
    std::vector<STraceTri> triangles;

    void Add(CVec3 const& a, CVec3 const& b, CVec3 const& c, bool twoSided, CVec2 uv = CVec2())
    {
        for (CVec3 const& p : {a, b, c}) {
            vertices.emplace_back(p, CVec3(0, 0, 1));
            vertices.back().uv = uv;
        }
        size_t const n = vertices.size();
        triangles.emplace_back(&vertices[n - 3], &vertices[n - 2], &vertices[n - 1], twoSided ? 1 : 0);
    }

    // Finalize has to follow the last triangle, since queries and GetOctree are used only after
    // it. The mesh goes on pointing at the soup's vertices, so the soup must outlive it.
    void Fill(Mesh* mesh) const
    {
        for (STraceTri const& t : triangles)
            mesh->AppendTriangle(t);
        mesh->Finalize();
    }
};

CVec3 RandomPoint(std::mt19937& rng, float lo, float hi)
{
    std::uniform_real_distribution<float> d(lo, hi);
    return CVec3(d(rng), d(rng), d(rng));
}

Soup RandomSoup(std::mt19937& rng, int count)
{
    Soup soup;
    std::uniform_real_distribution<float> size(0.05f, 0.8f);
    std::uniform_real_distribution<float> uv(-3.0f, 3.0f);
    for (int i = 0; i < count; ++i) {
        CVec3 const a = RandomPoint(rng, -5, 5);
        float const s = size(rng);
        // Even triangles are two-sided and odd ones one-sided, so back faces are met in both
        // forms. Texture coordinates run from -3 to 3 to make the wrapping into 0 .. 1 do some
        // work.
        soup.Add(a, a + RandomPoint(rng, -s, s), a + RandomPoint(rng, -s, s), i % 2 == 0, CVec2(uv(rng), uv(rng)));
    }
    return soup;
}

// Origins inside and outside the soup's box; every fifth ray with a zero
// direction component, every fifteenth with two.
Ray RandomRay(std::mt19937& rng, int i)
{
    CVec3 origin = RandomPoint(rng, i % 2 ? -4.5f : -12.0f, i % 2 ? 4.5f : 12.0f);
    CVec3 direction = RandomPoint(rng, -1, 1);
    // The order of these steps counts. On even i the aiming step replaces the whole direction, so
    // a zero put in before it is lost and the z step after it supplies one. Ray 15 keeps zeros in
    // x and y, and ray 10 gets its zero in z.
    if (i % 5 == 0)
        direction.y = 0.0f;
    if (i % 15 == 0)
        direction.x = 0.0f;
    if (i % 2 == 0)  // aim outside rays roughly at the soup
        direction = RandomPoint(rng, -3, 3) - origin;
    if (i % 10 == 0)
        direction.z = 0.0f;
    return Ray(origin, direction);
}

// The start value kNoHit lets the first real hit win the comparison, and a null tri means that
// nothing was hit.
struct Nearest {
    float t = kNoHit;
    STraceTri const* tri = nullptr;
    unsigned char backFace = 0;
};

Nearest BruteForce(std::vector<STraceTri> const& tris, Ray const& ray)
{
    CRay const cray(ray.origin, ray.direction);
    Nearest best;
    for (STraceTri const& tri : tris) {
        float u, v, t;
        unsigned char back;
        // A t of 0 or less lies at or behind the origin and does not count. The strict comparison
        // keeps the first of several triangles at the same distance.
        if (cray.IntersectTri(&tri, u, v, t, back) && t > 0.0f && t < best.t)
            best = {t, &tri, back};
    }
    return best;
}

void ExpectLikeBruteForce(Mesh& mesh, Ray const& ray, int i)
{
    // Loops over the mesh's own triangles, not the soup's, so that the triangle pointers can be
    // compared below. The same ray is then asked twice, first for yes or no and then for the
    // nearest hit, so the second answer must hold up after the first walk.
    Nearest const expected = BruteForce(mesh.GetTriangles(), ray);
    EXPECT_EQ(mesh.Intersect(ray, nullptr), expected.tri != nullptr) << "ray " << i;
    Hit hit;
    bool const found = mesh.Intersect(ray, &hit);
    ASSERT_EQ(found, expected.tri != nullptr) << "ray " << i;
    if (!found)
        return;
    // The distances must match to the last bit, so the octree may change which triangles are tried
    // but not how a hit is worked out.
    EXPECT_EQ(hit.t, expected.t) << "ray " << i;
    EXPECT_EQ(hit.triangle, expected.tri) << "ray " << i;
    EXPECT_EQ(hit.backFace, expected.backFace) << "ray " << i;
    EXPECT_EQ(hit.object, &mesh);
    EXPECT_GE(hit.u, 0.0f);
    EXPECT_LT(hit.u, 1.0f);
    EXPECT_GE(hit.v, 0.0f);
    EXPECT_LT(hit.v, 1.0f);
}

} // namespace

TEST(TraceOctree, AnswersLikeBruteForceOnARandomSoup)
{
    // 8 triangles and more are searched through the octree, fewer one by one.
    struct Case {
        int triangles, rays;
        bool octree;
    };
    for (Case const c : {Case{5000, 10000, true}, Case{7, 500, false}}) {
        std::mt19937 rng(66);
        Soup const soup = RandomSoup(rng, c.triangles);
        Mesh mesh(nullptr, 0xFF);
        soup.Fill(&mesh);
        ASSERT_EQ(mesh.GetOctree() != nullptr, c.octree);
        // A root that is still a leaf would hold all the triangles, and the walk between nodes
        // would go untested.
        if (c.octree) {
            EXPECT_FALSE(mesh.GetOctree()->GetRoot()->m_leaf);
        }
        // The bounds at the end keep the comparison from passing on one kind of answer alone:
        // between 100 and 9000 hits for 10000 rays, and between 5 and 450 for 500.
        int hits = 0;
        for (int i = 0; i < c.rays; ++i) {
            // A few scattered triangles are met only by rays aimed at them.
            STraceTri const& aim = soup.triangles[size_t(i) % soup.triangles.size()];
            CVec3 const from = aim.origin + RandomPoint(rng, -6, 6);
            // 0.3 of each edge from the first corner lies inside the triangle, as 0.3 + 0.3 is
            // below 1. One-sided triangles still turn away rays from behind, so aimed rays miss
            // now and then too.
            CVec3 const inside = aim.origin + (aim.edge1 + aim.edge2) * 0.3f;
            Ray const ray = c.octree ? RandomRay(rng, i) : Ray(from, inside - from);
            ExpectLikeBruteForce(mesh, ray, i);
            hits += BruteForce(mesh.GetTriangles(), ray).tri != nullptr;
        }
        // Both kinds of answer were put to the test.
        EXPECT_GT(hits, c.rays / 100);
        EXPECT_LT(hits, c.rays * 9 / 10);
    }
}

TEST(TraceOctree, StampsSurviveTheRayIdWrap)
{
    std::mt19937 rng(3);
    Soup const soup = RandomSoup(rng, 400);
    Mesh mesh(nullptr, 0xFF);
    soup.Fill(&mesh);
    // Stamp every triangle with ids 1, 2, ... then walk through the wrap:
    // rays after it take those ids again and must not skip their triangles.
    Ray::m_next_id = 1;
    // Doubling i makes the argument even, which picks the rays that start in the wide box and are
    // aimed at the soup.
    for (int i = 0; i < 20; ++i)
        ExpectLikeBruteForce(mesh, RandomRay(rng, 2 * i), i);
    // Sixteen ids are left up to 0xFFFFFFFF, so the wrap falls within these 60 rays and the later
    // ones meet low ids that the first loop used. Id 0 must not be handed out.
    Ray::m_next_id = 0xFFFFFFF0u;
    for (int i = 0; i < 60; ++i) {
        Ray const ray = RandomRay(rng, 2 * i);
        EXPECT_NE(ray.id, 0u);
        ExpectLikeBruteForce(mesh, ray, i);
    }
}

TEST(TraceOctree, DegenerateTrianglesAtOnePointBuildAndMiss)
{
    Soup soup;
    CVec3 const p(1, 2, 3);
    // No split can part triangles that lie on one point, so the build has to stop by itself. They
    // have no area either, so even a ray aimed straight at the point must miss.
    for (int i = 0; i < 1000; ++i)
        soup.Add(p, p, p, true);
    Mesh mesh(nullptr, 0xFF);
    soup.Fill(&mesh);
    ASSERT_NE(mesh.GetOctree(), nullptr);
    std::mt19937 rng(5);
    for (int i = 0; i < 200; ++i) {
        CVec3 const origin = RandomPoint(rng, -5, 5);
        ExpectLikeBruteForce(mesh, Ray(origin, p - origin), i);
    }
}

TEST(TraceOctree, ARayTypeOutsideTheMaskMisses)
{
    Soup soup;
    soup.Add(CVec3(-1, -1, 0), CVec3(1, -1, 0), CVec3(0, 1, 0), true);
    // The mask admits camera rays only. The rays below share origin and direction, so the type
    // alone decides between hit and miss.
    Mesh mesh(nullptr, Ray::CAMERA);
    soup.Fill(&mesh);
    Hit hit;
    EXPECT_TRUE(mesh.Intersect(Ray(CVec3(0, 0, 5), CVec3(0, 0, -1), Ray::CAMERA), &hit));
    EXPECT_FALSE(mesh.Intersect(Ray(CVec3(0, 0, 5), CVec3(0, 0, -1), Ray::LIGHT), &hit));
    EXPECT_FALSE(mesh.Intersect(Ray(CVec3(0, 0, 5), CVec3(0, 0, -1), Ray::LIGHT), nullptr));
}

TEST(TraceOctree, HitsBehindTheOriginAndOneSidedBackFacesAreIgnored)
{
    Soup soup;
    soup.Add(CVec3(-1, -1, 0), CVec3(1, -1, 0), CVec3(0, 1, 0), false);  // faces +z
    Mesh mesh(nullptr, 0xFF);
    soup.Fill(&mesh);
    Hit hit;
    EXPECT_TRUE(mesh.Intersect(Ray(CVec3(0, 0, 5), CVec3(0, 0, -1)), &hit));
    // This ray does cross the triangle, but from the back, which a one-sided triangle does not
    // show.
    EXPECT_FALSE(mesh.Intersect(Ray(CVec3(0, 0, -5), CVec3(0, 0, 1)), &hit));
    // Here the direction suits the front face, but the triangle lies at t = -5, so only the test
    // for hits behind the origin turns it away.
    EXPECT_FALSE(mesh.Intersect(Ray(CVec3(0, 0, -5), CVec3(0, 0, -1)), nullptr));
}

TEST(TraceOctree, HitRecordBlendsCornersAndTurnsNormalsToTheRay)
{
    Soup soup;
    soup.Add(CVec3(-1, -1, 0), CVec3(1, -1, 0), CVec3(0, 1, 0), true);
    // A coordinate just below 0 wraps to just below 1, which rounds to 1:
    // it must come back as 0.
    soup.vertices[0].uv = soup.vertices[1].uv = soup.vertices[2].uv = CVec2(-1e-9f, 2.25f);
    Mesh mesh(nullptr, 0xFF);
    soup.Fill(&mesh);
    // The same triangle is met from its front and then from its back, which a two-sided triangle
    // accepts and marks in backFace.
    for (float side : {5.0f, -5.0f}) {
        Ray const ray(CVec3(0, 0, side), CVec3(0, 0, -side));
        Hit hit;
        ASSERT_TRUE(mesh.Intersect(ray, &hit));
        EXPECT_EQ(hit.backFace, side < 0 ? 1 : 0);
        EXPECT_EQ(hit.u, 0.0f);
        // 2.25 keeps only its fraction.
        EXPECT_FLOAT_EQ(hit.v, 0.25f);
        CVec3 point, geometric, shading;
        hit.ExtractIntersection(ray, &point, &geometric, &shading);
        EXPECT_NEAR(point.z, 0.0f, 1e-6f);
        // A negative product means that the normal looks back towards the ray's start. The corner
        // normals are all +z, so for the ray from below they have to be turned round.
        EXPECT_LT(Dot(geometric, ray.direction), 0.0f);
        EXPECT_LT(Dot(shading, ray.direction), 0.0f);
        EXPECT_NEAR(Length(shading), 1.0f, 1e-6f);
    }
}

TEST(TraceOctree, VolumeVisitGivesTheOccupiedCellsAtTheirDepth)
{
    struct PointIntersector {
        // The borders count as inside, so a point on a shared face would land in more than one
        // cell. The points used here sit at cell centres to keep the answer single.
        bool Intersect(CVec3 const* p, AABB3 const& b) const
        {
            return p->x >= b.min.x && p->x <= b.max.x && p->y >= b.min.y && p->y <= b.max.y && p->z >= b.min.z &&
                   p->z <= b.max.z;
        }
    };
    struct Collect {
        std::set<std::tuple<int, int, int>> cells;
        void Visit(OctreeNode<CVec3 const*> const*, int32_t x, int32_t y, int32_t z) { cells.insert({x, y, z}); }
    };
    std::vector<CVec3> const points = {{0.5f, 0.5f, 0.5f}, {3.5f, 0.5f, 0.5f}, {0.5f, 3.5f, 3.5f}};
    MathOctree<CVec3 const*> tree;
    tree.Insert(&points[0], AABB3(CVec3(0, 0, 0), CVec3(1, 1, 1)));
    tree.Insert(&points[1], AABB3(CVec3(3, 0, 0), CVec3(4, 1, 1)));
    tree.Insert(&points[2], AABB3(CVec3(0, 3, 3), CVec3(1, 4, 4)));
    // The three boxes together span 0 .. 4, and two halvings cut that into four cells of width 1
    // along each axis. The point at x = 3.5 therefore falls in cell 3. Subdividing comes after the
    // inserts, since it hands the items down into the cells.
    tree.Subdivide(0, 2, PointIntersector());
    Collect collect;
    tree.VolumeVisit(collect);
    std::set<std::tuple<int, int, int>> const expected = {{0, 0, 0}, {3, 0, 0}, {0, 3, 3}};
    EXPECT_EQ(collect.cells, expected);
}

TEST(TraceOctree, ReferenceTriangleTestsAgree)
{
    float const v0[3] = {-1, -1, 0}, v1[3] = {1, -1, 0}, v2[3] = {0, 1, 0};
    double const d0[3] = {-1, -1, 0}, d1[3] = {1, -1, 0}, d2[3] = {0, 1, 0};
    using Test = int (*)(float const*, float const*, float const*, float const*, float const*, float*, float*,
                         float*);
    // The element type picks the float version of intersect_triangle, which also has a double
    // version, tried separately below.
    Test const tests[] = {intersect_triangle, intersect_triangle1, intersect_triangle2, intersect_triangle3};
    struct Case {
        float o[3], d[3];
        bool hit;
        float t;
    };
    // In order: straight on, from behind, past the side, and parallel to the plane. The second
    // direction has length 2, so a distance of 5 gives t = 2.5.
    Case const cases[] = {{{0, 0, 5}, {0, 0, -1}, true, 5},     {{0, 0, -5}, {0, 0, 2}, true, 2.5f},
                          {{3, 0, 5}, {0, 0, -1}, false, 0},    {{0, 0, 5}, {1, 0, 0}, false, 0}};
    for (Case const& c : cases) {
        for (Test test : tests) {
            float t, u, v;
            ASSERT_EQ(test(c.o, c.d, v0, v1, v2, &t, &u, &v) != 0, c.hit);
            // The outputs start without a value, so t is read only after a hit.
            if (c.hit) {
                EXPECT_FLOAT_EQ(t, c.t);
            }
        }
        double const o[3] = {c.o[0], c.o[1], c.o[2]}, d[3] = {c.d[0], c.d[1], c.d[2]};
        double t, u, v;
        ASSERT_EQ(intersect_triangle(o, d, d0, d1, d2, &t, &u, &v) != 0, c.hit);
        if (c.hit) {
            EXPECT_DOUBLE_EQ(t, c.t);
        }
    }
}
