#include "foundation/Predicates.h"
#include "solid/Delaunay.h"

#include "support/TraceRecorder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <random>
#include <utility>
#include <vector>

namespace {

// A seed triangle far around the unit square the points are drawn from.
const CVec2 kSeed[3] = {CVec2(-10.0f, -10.0f), CVec2(10.0f, -10.0f), CVec2(0.0f, 20.0f)};
constexpr double kSeedArea = 300.0;

double Area(const CSDelaunay& d, const SFace& f)
{
    const CVec3 &a = d.Vertex(f.a), &b = d.Vertex(f.b), &c = d.Vertex(f.c);
    return 0.5 * ((double(b.x) - a.x) * (double(c.y) - a.y) - (double(b.y) - a.y) * (double(c.x) - a.x));
}

// Checks what makes a triangulation of the seed triangle Delaunay: every
// face counter-clockwise, the areas summing to the seed's, every inner edge
// shared by exactly two faces in opposite directions, and no point strictly
// inside any face's circumcircle (tested for every `stride`-th vertex).
void ExpectValidDelaunay(const CSDelaunay& d, double seedArea, long stride = 1)
{
    double total = 0.0;
    std::map<std::pair<long, long>, int> edges;
    for (long i = 0; i < d.FaceCount(); ++i) {
        const SFace& f = d.Face(i);
        const CVec3 &a = d.Vertex(f.a), &b = d.Vertex(f.b), &c = d.Vertex(f.c);
        ASSERT_GT(Orient2D(a.x, a.y, b.x, b.y, c.x, c.y), 0) << "face " << i;
        total += Area(d, f);
        long v[3] = {f.a, f.b, f.c};
        for (int k = 0; k < 3; ++k)
            ++edges[{v[k], v[(k + 1) % 3]}];
    }
    EXPECT_NEAR(total, seedArea, seedArea * 1e-6);
    for (auto const& [e, n] : edges) {
        ASSERT_EQ(n, 1) << "edge " << e.first << "-" << e.second << " used twice in one direction";
        // Edges along the seed triangle's sides have no face outside.
        bool seedEdge = false;
        for (int k = 0; k < 3; ++k) {
            const CVec3 &s0 = d.Vertex(k), &s1 = d.Vertex((k + 1) % 3);
            const CVec3 &p = d.Vertex(e.first), &q = d.Vertex(e.second);
            seedEdge |= Orient2D(s0.x, s0.y, s1.x, s1.y, p.x, p.y) == 0 &&
                        Orient2D(s0.x, s0.y, s1.x, s1.y, q.x, q.y) == 0;
        }
        if (!seedEdge) {
            EXPECT_TRUE(edges.count({e.second, e.first})) << "edge " << e.first << "-" << e.second << " open";
        }
    }
    for (long i = 0; i < d.FaceCount(); ++i) {
        const SFace& f = d.Face(i);
        const CVec3 &a = d.Vertex(f.a), &b = d.Vertex(f.b), &c = d.Vertex(f.c);
        CInCircleFilter circle;
        circle.Init(a.x, a.y, b.x, b.y, c.x, c.y);
        for (long v = 0; v < d.VertexCount(); v += stride) {
            const CVec3& p = d.Vertex(v);
            ASSERT_LE(circle.Test(p.x, p.y), 0) << "vertex " << v << " inside face " << i;
        }
    }
}

TEST(DelaunayPredicates, SignsAreExactForNearlyDegeneratePoints)
{
    // The next float after 1 puts a point a hair off the line or circle.
    float up = std::nextafter(1.0f, 2.0f);
    struct Case {
        float p[8];
        int orient, inCircle;
    } cases[] = {
        {{0, 0, 1, 0, 0, 1, 0.2f, 0.2f}, 1, 1},
        {{0, 0, 0, 1, 1, 0, 0.2f, 0.2f}, -1, -1},
        {{0, 0, 1, 0, 0, 1, 1, 1}, 1, 0},       // on the unit square's circle
        {{0, 0, 1, 0, 0, 1, up, 1}, 1, -1},     // just outside it
        {{0, 0, 1, 1, 2, 2, 5, 5}, 0, 0},       // collinear corners
        {{0, 0, 1, 1, 2, up * 2, 5, 5}, 1, -1}, // barely turning
        {{1e30f, 1e30f, 1e30f + 1e24f, 1e30f, 1e30f, 1e30f + 1e24f, 1e30f + 1e24f, 1e30f + 1e24f}, 1, 0},
    };
    for (auto const& c : cases) {
        float const* p = c.p;
        EXPECT_EQ(Orient2D(p[0], p[1], p[2], p[3], p[4], p[5]), c.orient) << p[6] << "," << p[7];
        EXPECT_EQ(InCircle(p[0], p[1], p[2], p[3], p[4], p[5], p[6], p[7]), c.inCircle) << p[6] << "," << p[7];
    }
}

TEST(Delaunay, RandomPointsGiveTwoFacesPerPointAndAnEmptyCircumcircleEach)
{
    CSDelaunay d;
    ASSERT_TRUE(d.AddSeedTri(kSeed[0], kSeed[2], kSeed[1])); // clockwise on purpose
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> u(0.0f, 1.0f);
    const long n = 300;
    for (long i = 0; i < n; ++i)
        ASSERT_TRUE(d.AddPoint(CVec2(u(rng), u(rng))));
    EXPECT_EQ(d.VertexCount(), n + 3);
    EXPECT_EQ(d.FaceCount(), 2 * n + 1);
    EXPECT_GE(d.VertexCapacity(), n + 3);
    EXPECT_EQ(d.VertexCapacity() % 32, 0);
    ExpectValidDelaunay(d, kSeedArea);
}

TEST(Delaunay, PointsNoFaceSeesAreDropped)
{
    CSDelaunay d;
    ASSERT_TRUE(d.AddSeedTri(kSeed[0], kSeed[1], kSeed[2]));
    ASSERT_TRUE(d.AddPoint(CVec2(0.5f, 0.5f)));
    EXPECT_EQ(d.FaceCount(), 3); // the one face that saw it became three
    float nan = std::nanf("");
    const CVec2 dropped[] = {CVec2(100.0f, 100.0f), CVec2(0.5f, 0.5f), CVec2(-10.0f, -10.0f), CVec2(nan, 0.0f),
                             CVec2(INFINITY, 1.0f)};
    for (CVec2 const& p : dropped) {
        EXPECT_FALSE(d.AddPoint(p)) << p.x << "," << p.y;
        EXPECT_EQ(d.VertexCount(), 4);
        EXPECT_EQ(d.FaceCount(), 3);
    }
    // A point on the seed's own edge leaves its degenerate sliver uncounted.
    ASSERT_TRUE(d.AddPoint(CVec2(0.0f, -10.0f)));
    ExpectValidDelaunay(d, kSeedArea);
    EXPECT_FALSE(d.AddSeedTri(CVec2(0, 0), CVec2(1, 1), CVec2(2, 2)));
}

TEST(Delaunay, CoCircularPointsAndGridsTriangulateValidly)
{
    struct Case {
        const char* name;
        std::vector<CVec2> points;
        CVec2 seed[3];
        double seedArea;
        long stride;
    };
    std::vector<Case> cases;
    std::vector<CVec2> circle, grid, far;
    std::mt19937 rng(3);
    for (long i = 0; i < 1000; ++i) {
        double t = 6.283185307179586 * i / 1000.0;
        circle.emplace_back(float(std::cos(t)), float(std::sin(t)));
    }
    std::shuffle(circle.begin(), circle.end(), rng);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 30; ++x)
            grid.emplace_back(float(x) / 29.0f, float(y) / 29.0f);
    // Large coordinates make the float plane of each face useless.
    for (CVec2 const& p : grid)
        far.emplace_back(1e6f + p.x * 64.0f, 1e6f + p.y * 64.0f);
    cases.push_back({"circle", circle, {kSeed[0], kSeed[1], kSeed[2]}, kSeedArea, 7});
    cases.push_back({"grid", grid, {kSeed[0], kSeed[1], kSeed[2]}, kSeedArea, 1});
    cases.push_back(
        {"far grid", far, {CVec2(1e6f - 640, 1e6f - 640), CVec2(1e6f + 640, 1e6f - 640), CVec2(1e6f, 1e6f + 1280)},
         640.0 * 1920.0, 1});
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        CSDelaunay d;
        ASSERT_TRUE(d.AddSeedTri(c.seed[0], c.seed[1], c.seed[2]));
        for (CVec2 const& p : c.points)
            ASSERT_TRUE(d.AddPoint(p)) << p.x << "," << p.y;
        long n = long(c.points.size());
        EXPECT_EQ(d.FaceCount(), 2 * n + 1);
        ExpectValidDelaunay(d, c.seedArea, c.stride);
    }
}

TEST(Delaunay, EdgeStackCancelsReversedEdgesAndGrowsPastItsFirstSize)
{
    CEdgeStack s;
    s.AddEdge(1, 2);
    s.AddEdge(2, 3);
    s.AddEdge(2, 1);
    ASSERT_EQ(s.count, 1);
    EXPECT_EQ(s.first[0], 2);
    EXPECT_EQ(s.second[0], 3);
    s.Clear();
    for (long i = 0; i < 3000; ++i)
        s.AddEdge(i, i + 1);
    EXPECT_EQ(s.count, 3000);
    EXPECT_EQ(s.second[2999], 3000);
}

TEST(Delaunay, InitialPointsGrowTheirArrayAndMakeNoFaces)
{
    CSDelaunay d;
    for (int i = 0; i < 40; ++i)
        d.AddInitialPoint(CVec2(float(i), 2.0f));
    EXPECT_EQ(d.VertexCount(), 40);
    EXPECT_EQ(d.VertexCapacity(), 64);
    EXPECT_EQ(d.FaceCount(), 0);
    EXPECT_FLOAT_EQ(d.Vertex(39).z, 39.0f * 39.0f + 4.0f);
    d.AddTri(0, 1, 2); // collinear: written, not kept
    EXPECT_EQ(d.FaceCount(), 0);
    d.Reset();
    EXPECT_EQ(d.VertexCount(), 0);
}

// A face names stored points only: slots of the array past the count hold
// nothing written, even after a reset that kept the array.
TEST(Delaunay, FacesNameOnlyStoredPoints)
{
    CSDelaunay d;
    for (CVec2 p : {CVec2(0, 0), CVec2(1, 0), CVec2(0, 1), CVec2(1, 1)})
        d.AddInitialPoint(p);
    d.Reset();
    for (CVec2 p : {CVec2(0, 0), CVec2(1, 0), CVec2(0, 1)})
        d.AddInitialPoint(p);
    ASSERT_EQ(d.VertexCapacity(), 32);
    struct Case {
        long a, b, c;
        bool kept;
    } const cases[] = {
        {0, 1, 3, false}, {3, 1, 0, false}, {0, 31, 1, false}, {-1, 1, 2, false}, {0, 1, 2, true},
    };
    long faces = 0;
    for (Case const& c : cases) {
        TraceRecorder trace;
        d.AddTri(c.a, c.b, c.c);
        faces += c.kept ? 1 : 0;
        EXPECT_EQ(d.FaceCount(), faces) << c.a << "," << c.b << "," << c.c;
        EXPECT_EQ(trace.Asserts(), c.kept ? 0 : 1) << c.a << "," << c.b << "," << c.c;
    }
    // A point the face sees is stored before the fan is made on it.
    EXPECT_TRUE(d.AddPoint(CVec2(0.3f, 0.3f)));
    EXPECT_EQ(d.VertexCount(), 4);
    EXPECT_EQ(d.FaceCount(), 3);
}

TEST(Delaunay, FacePlaneSeesWhatItsCircleHolds)
{
    SFace f;
    auto lift = [](float x, float y) { return CVec3(x, y, x * x + y * y); };
    float length = f.InitTri(lift(0, 0), lift(1, 0), lift(0, 1));
    EXPECT_GT(length, 0.0f);
    EXPECT_TRUE(f.CanSee(lift(0.5f, 0.5f)));
    EXPECT_FALSE(f.CanSee(lift(2.0f, 2.0f)));
    EXPECT_EQ(f.InitTri(lift(1, 1), lift(1, 1), lift(1, 1)), 0.0f);
}

} // namespace
