#include "foundation/Geometry.h"
#include "foundation/ParametricPlane.h"
#include "foundation/Predicates.h"
#include "foundation/SimpleVertex.h"

#include "support/GrazingRays.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

namespace {

void ExpectNear(const CVec3& a, const CVec3& b, float tolerance, const char* what)
{
    EXPECT_NEAR(a.x, b.x, tolerance) << what;
    EXPECT_NEAR(a.y, b.y, tolerance) << what;
    EXPECT_NEAR(a.z, b.z, tolerance) << what;
}


TEST(Boxes, EmptyExtendAndCentre)
{
    CBoundingBox box;
    EXPECT_TRUE(box.IsEmpty());
    EXPECT_EQ(box.Center(), g_ZeroVector);
    box.ExtendToPoint(CVec3(1, 2, 3));
    EXPECT_EQ(box.min, CVec3(1, 2, 3));
    EXPECT_EQ(box.max, CVec3(1, 2, 3));
    CBoundingBox other(CVec3(-1, 5, 0), CVec3(0, 6, 1));
    box.ExtendToBox(other);
    EXPECT_EQ(box.min, CVec3(-1, 2, 0));
    EXPECT_EQ(box.max, CVec3(1, 6, 3));
    EXPECT_EQ(box.Center(), CVec3(0, 4, 1.5f));

    AABB3 aabb;
    EXPECT_TRUE(aabb.IsEmpty());
    aabb.Include(CVec3(1, 1, 1));
    aabb.Include(CVec3(3, -1, 1));
    aabb.Extend(CVec3(0.5f, 0.5f, 0.5f));
    EXPECT_EQ(aabb.min, CVec3(0.5f, -1.5f, 0.5f));
    EXPECT_EQ(aabb.max, CVec3(3.5f, 1.5f, 1.5f));
    EXPECT_EQ(aabb.GetCenter(), CVec3(2, 0, 1));
}

// Triangle (0,0,0), (1,0,0), (0,1,0); its normal is +z, so rays heading
// down -z see its front.
TEST(RayTriangle, EveryVariantAgainstOneTable)
{
    const CVec3 A(0, 0, 0), B(1, 0, 0), C(0, 1, 0);
    SIMPLEVERTEX va(A, g_UpVector), vb(B, g_UpVector), vc(C, g_UpVector);
    const STraceTri oneSided(&va, &vb, &vc, 0);
    const STraceTri twoSided(&va, &vb, &vc, 1);
    const SApplyTri apply(A, B, C);
    ExpectNear(oneSided.normal, CVec3(0, 0, 1), 0, "trace normal");

    struct {
        const char* name;
        CVec3 origin, direction;
        bool triangle, apply, traceOne, traceTwo;
        float u, v, t;
        unsigned char backFace;
    } const cases[] = {
        {"inside", {0.25f, 0.25f, 1}, {0, 0, -1}, true, true, true, true, 0.25f, 0.25f, 1, 0},
        {"unnormalised direction", {0.25f, 0.5f, 3}, {0, 0, -2}, true, true, true, true, 0.25f, 0.5f, 1.5f, 0},
        {"on edge u = 0", {0, 0.5f, 1}, {0, 0, -1}, true, true, true, true, 0, 0.5f, 1, 0},
        // Closer to the edge than any rounding bound: decided exactly.
        {"a hair inside edge u = 0", {1e-30f, 0.5f, 1}, {0, 0, -1}, true, true, true, true, 0, 0.5f, 1, 0},
        {"a hair outside edge u = 0", {-1e-30f, 0.5f, 1}, {0, 0, -1}, false, false, false, false, 0, 0, 0, 0},
        {"a hair past the hypotenuse", {0.5f, 0.5f + 3e-8f, 1}, {0, 0, -1}, false, false, false, false, 0, 0, 0, 0},
        {"on hypotenuse", {0.5f, 0.5f, 1}, {0, 0, -1}, true, true, true, true, 0.5f, 0.5f, 1, 0},
        {"at corner A", {0, 0, 1}, {0, 0, -1}, true, true, true, true, 0, 0, 1, 0},
        {"at corner B", {1, 0, 1}, {0, 0, -1}, true, true, true, true, 1, 0, 1, 0},
        {"outside", {0.6f, 0.6f, 1}, {0, 0, -1}, false, false, false, false, 0, 0, 0, 0},
        {"behind the origin", {0.25f, 0.25f, -2}, {0, 0, -1}, true, true, true, true, 0.25f, 0.25f, -2, 0},
        {"in the plane", {-1, 0.25f, 0}, {1, 0, 0}, false, false, false, false, 0, 0, 0, 0},
        {"back face", {0.25f, 0.25f, -1}, {0, 0, 1}, true, true, false, true, 0.25f, 0.25f, 1, 1},
        {"slanted back face", {0.5f, 0.25f, -1}, {-0.25f, 0, 1}, true, true, false, true, 0.25f, 0.25f, 1, 1},
    };
    for (const auto& c : cases) {
        const CRay ray(c.origin, c.direction);
        float u = -9, v = -9, t = -9;
        ASSERT_EQ(ray.IntersectTriangle(A, B, C, u, v, t), c.triangle) << c.name;
        if (c.triangle) {
            EXPECT_NEAR(u, c.u, 1e-6f) << c.name;
            EXPECT_NEAR(v, c.v, 1e-6f) << c.name;
            EXPECT_NEAR(t, c.t, 1e-6f) << c.name;
        }

        t = -9;
        ASSERT_EQ(ray.IntersectTri(&apply, t), c.apply) << c.name;
        if (c.apply) {
            EXPECT_NEAR(t, c.t, 1e-6f) << c.name;
        }

        const uint32_t before = g_NUM_INTERSECTIONS;
        unsigned char back = 7;
        ASSERT_EQ(ray.IntersectTri(&oneSided, u, v, t, back), c.traceOne) << c.name;
        if (c.traceOne) {
            EXPECT_EQ(back, 0) << c.name;
        }
        ASSERT_EQ(ray.IntersectTri(&twoSided, u, v, t, back), c.traceTwo) << c.name;
        if (c.traceTwo) {
            // u and v weigh the same corners from either side.
            EXPECT_NEAR(u, c.u, 1e-6f) << c.name;
            EXPECT_NEAR(v, c.v, 1e-6f) << c.name;
            EXPECT_NEAR(t, c.t, 1e-6f) << c.name;
            EXPECT_EQ(back, c.backFace) << c.name;
        }
        EXPECT_EQ(g_NUM_INTERSECTIONS, before + 2) << c.name;
    }
}

TEST(RayTriangle, DegenerateTrianglesAreMissed)
{
    const CVec3 A(0, 0, 0), B(1, 1, 0), C(2, 2, 0);
    SIMPLEVERTEX va(A, g_UpVector), vb(B, g_UpVector), vc(C, g_UpVector);
    const STraceTri trace(&va, &vb, &vc, 1);
    EXPECT_EQ(trace.normal, g_ZeroVector);
    const SApplyTri apply(A, B, C);
    for (const CRay& ray : {CRay(CVec3(1, 1, 1), CVec3(0, 0, -1)), CRay(CVec3(-1, -1, 0), CVec3(1, 1, 0)),
                            CRay(CVec3(1, 1, 0), CVec3(0, 0, 0))}) {
        float u, v, t;
        unsigned char back;
        EXPECT_FALSE(ray.IntersectTriangle(A, B, C, u, v, t));
        EXPECT_FALSE(ray.IntersectTri(&apply, t));
        EXPECT_FALSE(ray.IntersectTri(&trace, u, v, t, back));
    }
    // A needle far from the origin whose corner R rounding put just off the
    // line P-Q, and the line itself: in float their determinants were
    // rounding, which gave hits anywhere along a ray's line. The line is no
    // triangle; the needle is, too thin for float to tell its sides, and of
    // these lines only the one through its corner Q meets it: there or not
    // at all.
    const CVec3 P(38.9921875f, -105.988281f, -127.5f), Q(-127.5f, -127.5f, -127.5f);
    const CVec3 R = P + (Q - P) * 0.37f;
    const CVec3 O(82.3203125f, 82.3203125f, 82.3203125f);
    const SApplyTri flats[] = {SApplyTri(P, Q, Q), SApplyTri(P, Q, R), SApplyTri(R, P, Q)};
    for (const SApplyTri& flat : flats)
        for (const CVec3& d : {O, CVec3(0.3f, -1, 0.2f), CVec3(1, 0, 0)}) {
            // From O along O the line runs through the origin and Q.
            const bool throughQ = &flat != &flats[0] && d == O;
            float t = 0;
            if (CRay(O, d).IntersectTri(&flat, t)) {
                EXPECT_TRUE(throughQ);
                ExpectNear(O + d * t, Q, 1e-4f, "the needle's corner");
            }
            EXPECT_FALSE(CRay(Q + CVec3(0, 5, 0), d).IntersectTri(&flat, t));
        }
}

// Each of the three triangle tests against the exact answer for one ray and
// one order of the corners: never a hit where the line misses the triangle,
// and on a hit the same place on the line and the triangle. A line that
// meets it is hit too, unless it passes an edge closer than float rounding
// can tell and mayLose allows that; those are counted in lost.
void ExpectExactMeet(SGridVec const& origin, SGridVec const& direction, GridTriangle const& corners, bool* hit,
                     bool mayLose = false, int* lost = nullptr)
{
    SExactMeet const exact = ExactMeet(origin, direction, corners);
    CRay const ray(origin.ToFloat(), direction.ToFloat());
    CVec3 const a = corners[0].ToFloat(), b = corners[1].ToFloat(), c = corners[2].ToFloat();
    SIMPLEVERTEX va(a, g_UpVector), vb(b, g_UpVector), vc(c, g_UpVector);
    STraceTri const trace(&va, &vb, &vc, 1);
    SApplyTri const apply(a, b, c);
    float u[2] = {-9, -9}, v[2] = {-9, -9}, t[3] = {-9, -9, -9};
    unsigned char back;
    bool const found[3] = {ray.IntersectTriangle(a, b, c, u[0], v[0], t[0]), ray.IntersectTri(&apply, t[1]),
                           ray.IntersectTri(&trace, u[1], v[1], t[2], back)};
    *hit = exact.meets;
    for (int k = 0; k < 3; ++k) {
        SCOPED_TRACE(k == 0 ? "corners" : k == 1 ? "apply" : "trace");
        if (!found[k] && exact.meets && mayLose && exact.nearEdge) {
            ++*lost;
            continue;
        }
        ASSERT_EQ(found[k], exact.meets);
        if (!exact.meets)
            continue;
        EXPECT_NEAR(t[k], exact.t, 1e-6 * std::fabs(exact.t));
        if (k != 1) {
            EXPECT_NEAR(u[k / 2], exact.u, 1e-6);
            EXPECT_NEAR(v[k / 2], exact.v, 1e-6);
        }
    }
}

// Rays at a tenth of a degree or so to a long sliver and to its neighbour
// across the edge A-B, through their corners and edges and a step past
// them, with the corners in each of their six orders. A float test put the
// fuzz finding 0.006 past the corner B, and the step past B at u = 1 (its
// exact u is 1.0000766); a ray through the shared edge or corner must hit
// both triangles.
TEST(RayTriangle, GrazingRaysAtASharedEdgeAndCornerHitExactlyInside)
{
    SGridVec const d{883, 560, 559};  // 0.15 degrees to both planes
    struct {
        char const* name;
        SGridVec origin, direction;
        bool sliver, neighbour;
    } const cases[] = {
        {"fuzz finding", {-802, 231, 231}, {1311, -380, -380}, false, false},
        {"through the shared corner B", kSliverB - d * 2, d, true, true},
        {"through the shared corner A", kSliverA - d * 2, d, true, true},
        {"through the middle of the shared edge", SGridVec{0, 6528, 6528} - d * 2, d, true, true},
        {"through the sliver's corner C", kSliverC - d * 2, d, true, false},
        {"a step past B", kSliverB + SGridVec{0, -1, -1} - d * 2, d, false, false},
        {"a step inside the sliver beside B", SGridVec{1, 1, 1} - d * 2, d, true, false},
        {"a step past C", kSliverC + SGridVec{1, 0, 0} - d * 2, d, false, false},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        for (int order = 0; order < 6; ++order) {
            SCOPED_TRACE("order " + std::to_string(order));
            bool sliver = !c.sliver, neighbour = !c.neighbour;
            ExpectExactMeet(c.origin, c.direction, InOrder(Sliver(), order), &sliver);
            ExpectExactMeet(c.origin, c.direction, InOrder(Neighbour(), order), &neighbour);
            // The table says what the exact answer is.
            EXPECT_EQ(sliver, c.sliver);
            EXPECT_EQ(neighbour, c.neighbour);
        }
    }
}

// The same on random grazing rays aimed at and near the edges of both,
// where a line may be taken as missing if float rounding cannot tell it
// from the edge: no more than a few are.
TEST(RayTriangle, RandomGrazingRaysHitOnlyWhereTheLineMeetsTheTriangle)
{
    std::mt19937 rng(16);
    int counts[2] = {0, 0}, lost = 0;
    for (GridTriangle const& tri : {Sliver(), Neighbour()})
        for (int i = 0; i < 3000; ++i) {
            SGridVec origin, direction;
            GrazingRay(rng, tri, &origin, &direction);
            for (int order = 0; order < 6; ++order) {
                SCOPED_TRACE("ray " + std::to_string(i) + ", order " + std::to_string(order));
                bool hit = false;
                ExpectExactMeet(origin, direction, InOrder(tri, order), &hit, true, &lost);
                if (HasFatalFailure())
                    return;
                ++counts[hit];
            }
        }
    EXPECT_GT(counts[0], 5000);
    EXPECT_GT(counts[1], 5000);
    EXPECT_LT(lost, 3 * counts[1] / 100);  // three tests a case
}

// Floats of 22 bits at scales from 1 down to 2^-14 (so sums and products
// of them round in double), with the line through a corner or the middle of
// an edge (as float has it), or a step of 2^-15 off. All whole numbers of 2^-15, so integer
// sums of 128 bits give the exact answer; the exact side test and the ray
// test must agree with them.
TEST(RayTriangle, ExactSidesAgreeWithIntegerArithmeticWhereDoubleRounds)
{
    __extension__ typedef __int128 Wide;
    struct SFine {
        CVec3 f;
        Wide x, y, z;  // in 2^-15
    };
    std::mt19937 rng(3);
    std::uniform_int_distribution<int32_t> mantissa(-(1 << 22) + 1, (1 << 22) - 1);
    std::uniform_int_distribution<int> scale(-14, 0), step(-1, 1), pick(0, 5);
    auto coordinate = [&](int e) { return std::ldexp(float(mantissa(rng)), e); };
    auto fine = [](CVec3 const& f) {
        auto w = [](float c) { return Wide(std::ldexp(double(c), 15)); };
        return SFine{f, w(f.x), w(f.y), w(f.z)};
    };
    auto point = [&] {
        int const e = scale(rng);
        return fine(CVec3(coordinate(e), coordinate(e), coordinate(e)));
    };
    auto cross = [](Wide const* u, Wide const* v, Wide* out) {
        out[0] = u[1] * v[2] - u[2] * v[1], out[1] = u[2] * v[0] - u[0] * v[2], out[2] = u[0] * v[1] - u[1] * v[0];
    };
    float const unit = std::ldexp(1.0f, -15);
    int counts[2] = {0, 0};
    for (int i = 0; i < 20000; ++i) {
        SFine const a = point(), b = point(), c = point(), d = point();
        CVec3 const edge1 = b.f - a.f, edge2 = c.f - a.f;
        // The float edges must be the exact ones for the integers to judge.
        SFine const e1f = fine(edge1), e2f = fine(edge2);
        if (e1f.x != b.x - a.x || e1f.y != b.y - a.y || e1f.z != b.z - a.z || e2f.x != c.x - a.x ||
            e2f.y != c.y - a.y || e2f.z != c.z - a.z)
            continue;
        CVec3 const corners[3] = {a.f, b.f, c.f};
        int const k = pick(rng) % 3;
        CVec3 at = pick(rng) < 3 ? corners[k] : (corners[k] + corners[(k + 1) % 3]) * 0.5f;
        // A step of 2^-15, or of the coordinate's last place where that is
        // more: the point stays a float on the grid.
        auto nudge = [&](float x) {
            return x + float(step(rng)) * std::max(unit, std::nextafter(std::fabs(x), INFINITY) - std::fabs(x));
        };
        if (pick(rng) < 4)
            at = CVec3(nudge(at.x), nudge(at.y), nudge(at.z));
        SFine const o = fine(at);
        Wide const e1[3] = {e1f.x, e1f.y, e1f.z}, e2[3] = {e2f.x, e2f.y, e2f.z};
        Wide const s[3] = {o.x - a.x, o.y - a.y, o.z - a.z}, dd[3] = {d.x, d.y, d.z};
        Wide p[3], q[3];
        cross(dd, e2, p);
        cross(s, e1, q);
        Wide det = e1[0] * p[0] + e1[1] * p[1] + e1[2] * p[2];
        Wide u = s[0] * p[0] + s[1] * p[1] + s[2] * p[2], v = dd[0] * q[0] + dd[1] * q[1] + dd[2] * q[2];
        if (det < 0)
            det = -det, u = -u, v = -v;
        bool const meets = det != 0 && u >= 0 && v >= 0 && u + v <= det;
        ++counts[meets];
        ASSERT_EQ(LineMeetsTriangleExactly(o.f, d.f, a.f, edge1, edge2), meets) << "case " << i;
        float uu, vv, t;
        if (CRay(o.f, d.f).IntersectTriangle(a.f, b.f, c.f, uu, vv, t)) {
            ASSERT_TRUE(meets) << "case " << i;
        }
    }
    EXPECT_GT(counts[0], 800);
    EXPECT_GT(counts[1], 800);
}

TEST(RaySegments, NearestPointsAndDegenerateSegments)
{
    // The x axis against a segment parallel to y, one unit above in z.
    const CRay ray(CVec3(0, 0, 0), CVec3(5, 0, 0));
    float dist = 0, t = 0;
    CVec3 q;
    ray.ClosestPointOnSegment(dist, q, CVec3(3, -1, 1), CVec3(3, 3, 1));
    ExpectNear(q, CVec3(3, 0, 1), 1e-6f, "skew");
    EXPECT_NEAR(dist, 1.0f, 1e-6f);
    ray.TestSegment(dist, t, CVec3(3, -1, 1), CVec3(3, 3, 1));
    EXPECT_NEAR(t, 3.0f, 1e-6f);
    EXPECT_NEAR(dist, 1.0f, 1e-6f);
    // Nearest point beyond the end clamps to it.
    ray.ClosestPointOnSegment(dist, q, CVec3(2, 1, 0), CVec3(2, 4, 0));
    ExpectNear(q, CVec3(2, 1, 0), 0, "clamped");
    EXPECT_TRUE(ray.ClosestVertOnSegment(dist, CVec3(3, -1, 1), CVec3(3, 3, 1)));
    EXPECT_FALSE(ray.ClosestVertOnSegment(dist, CVec3(3, -3, 1), CVec3(3, 1, 1)));

    // Zero-length and parallel segments give finite answers.
    ray.TestSegment(dist, t, CVec3(4, 2, 0), CVec3(4, 2, 0));
    EXPECT_NEAR(dist, 2.0f, 1e-6f);
    EXPECT_NEAR(t, 4.0f, 1e-6f);
    ray.ClosestPointOnSegment(dist, q, CVec3(1, 2, 0), CVec3(6, 2, 0));
    EXPECT_TRUE(IsFinite(q));
    EXPECT_NEAR(dist, 2.0f, 1e-6f);
    EXPECT_NEAR(ray.ClosestDistToPoint(CVec3(-7, 3, 4)), 5.0f, 1e-5f);
}

TEST(Segments, ClosestApproaches)
{
    float dist = 0, s = 0;
    ClosestApproachPointToSegment(dist, s, CVec3(0, 0, 0), CVec3(4, 0, 0), CVec3(1, 2, 0));
    EXPECT_FLOAT_EQ(s, 1.0f);
    EXPECT_FLOAT_EQ(dist, 2.0f);
    ClosestApproachPointToSegment(dist, s, CVec3(0, 0, 0), CVec3(4, 0, 0), CVec3(7, 4, 0));
    EXPECT_FLOAT_EQ(s, 4.0f);
    EXPECT_FLOAT_EQ(dist, 5.0f);
    ClosestApproachPointToSegment(dist, s, CVec3(1, 1, 1), CVec3(1, 1, 1), CVec3(1, 1, 3));
    EXPECT_EQ(s, 0.0f);
    EXPECT_FLOAT_EQ(dist, 2.0f);

    struct {
        const char* name;
        CVec3 a1, b1, a2, b2;
        CVec3 p1, p2;
        float f1, f2;
    } const cases[] = {
        {"skew crossing", {-1, 0, 0}, {3, 0, 0}, {0, -1, 1}, {0, 1, 1}, {0, 0, 0}, {0, 0, 1}, 0.25f, 0.5f},
        {"parallel apart", {0, 0, 0}, {1, 0, 0}, {2, 1, 0}, {3, 1, 0}, {1, 0, 0}, {2, 1, 0}, 1, 0},
        {"parallel overlapping", {0, 0, 0}, {2, 0, 0}, {1, 1, 0}, {3, 1, 0}, {1, 0, 0}, {1, 1, 0}, 0.5f, 0},
        {"antiparallel", {0, 0, 0}, {2, 0, 0}, {5, 1, 0}, {3, 1, 0}, {2, 0, 0}, {3, 1, 0}, 1, 1},
        {"point and segment", {1, 5, 0}, {1, 5, 0}, {0, 0, 0}, {4, 0, 0}, {1, 5, 0}, {1, 0, 0}, 0, 0.25f},
        {"two points", {1, 1, 1}, {1, 1, 1}, {2, 2, 2}, {2, 2, 2}, {1, 1, 1}, {2, 2, 2}, 0, 0},
    };
    for (const auto& c : cases) {
        CVec3 p1, p2;
        float f1 = -1, f2 = -1;
        ClosestApproachBetweenSegments(p1, p2, f1, f2, c.a1, c.b1, c.a2, c.b2);
        ExpectNear(p1, c.p1, 1e-5f, c.name);
        ExpectNear(p2, c.p2, 1e-5f, c.name);
        EXPECT_NEAR(f1, c.f1, 1e-5f) << c.name;
        EXPECT_NEAR(f2, c.f2, 1e-5f) << c.name;
    }

    // Seen along z, two segments at different heights cross; a slanted one
    // is found at the fraction where it appears to cross.
    CVec3 p1, p2;
    ClosestApproachBetweenSegments2D(p1, p2, CVec3(-1, 0, 0), CVec3(1, 0, 4), CVec3(0, -1, 9), CVec3(0, 1, 9),
                                     CVec3(0, 0, 1));
    ExpectNear(p1, CVec3(0, 0, 2), 1e-5f, "2D slanted");
    ExpectNear(p2, CVec3(0, 0, 9), 1e-5f, "2D flat");
    // A segment along the view direction is seen as a point.
    ClosestApproachBetweenSegments2D(p1, p2, CVec3(3, 0, 0), CVec3(3, 0, 5), CVec3(0, -1, 0), CVec3(0, 1, 0),
                                     CVec3(0, 0, 1));
    ExpectNear(p1, CVec3(3, 0, 0), 1e-5f, "2D end-on");
    ExpectNear(p2, CVec3(0, 0, 0), 1e-5f, "2D end-on other");
}

TEST(PlaneAndSphere, IntersectAndInside)
{
    const CPlane plane(CVec3(0, 2, 0), CVec3(0, 3, 0));
    CVec3 hit(9, 9, 9);
    EXPECT_FALSE(plane.Intersect(&hit, CRay(CVec3(0, 0, 0), CVec3(1, 0, 1))));
    EXPECT_EQ(hit, CVec3(9, 9, 9));
    ASSERT_TRUE(plane.Intersect(&hit, CRay(CVec3(1, 0, 0), CVec3(0, 4, 0))));
    ExpectNear(hit, CVec3(1, 2, 0), 1e-6f, "ahead");
    ASSERT_TRUE(plane.Intersect(&hit, CRay(CVec3(1, 5, 1), CVec3(0, 1, 0))));
    ExpectNear(hit, CVec3(1, 2, 1), 1e-6f, "behind");

    const CSphere sphere(CVec3(1, 1, 1), 2);
    EXPECT_TRUE(sphere.Inside(CVec3(1, 2, 1)));
    EXPECT_FALSE(sphere.Inside(CVec3(3, 1, 1)));
    EXPECT_FALSE(sphere.Inside(CVec3(3.01f, 1, 1)));
}

TEST(Triangle, CircleThroughThreePoints)
{
    CSphere sphere;
    ASSERT_TRUE(Triangle3D(CVec3(0, 0, 0), CVec3(2, 0, 0), CVec3(0, 2, 0)).Circumsphere(&sphere));
    ExpectNear(sphere.centre, CVec3(1, 1, 0), 1e-6f, "right triangle");
    EXPECT_NEAR(sphere.radius, std::sqrt(2.0f), 1e-6f);
    EXPECT_NEAR(sphere.radiusSq, 2.0f, 1e-5f);

    // Random triangles in space: the centre is equidistant and in their plane.
    std::mt19937 rng(77);
    std::uniform_real_distribution<float> coordinate(-10.0f, 10.0f);
    for (int n = 0; n < 100; ++n) {
        const Triangle3D tri(CVec3(coordinate(rng), coordinate(rng), coordinate(rng)),
                             CVec3(coordinate(rng), coordinate(rng), coordinate(rng)),
                             CVec3(coordinate(rng), coordinate(rng), coordinate(rng)));
        if (!tri.Circumsphere(&sphere))
            continue;
        const float tolerance = 1e-4f * std::max(1.0f, sphere.radius);
        for (const CVec3& corner : tri.corner)
            ASSERT_NEAR(Length(corner - sphere.centre), sphere.radius, tolerance) << n;
        const CVec3 normal = Normalised(Cross(tri.corner[1] - tri.corner[0], tri.corner[2] - tri.corner[0]));
        ASSERT_NEAR(Dot(sphere.centre - tri.corner[0], normal), 0.0f, tolerance) << n;
    }

    // Collinear or repeated corners: no circle, the sphere is left alone.
    const CSphere untouched(CVec3(7, 7, 7), 3);
    for (const Triangle3D& tri : {Triangle3D(CVec3(0, 0, 0), CVec3(1, 1, 1), CVec3(3, 3, 3)),
                                  Triangle3D(CVec3(0.1f, 0.2f, 0.3f), CVec3(0.4f, 0.5f, 0.6f), CVec3(0.7f, 0.8f, 0.9f)),
                                  Triangle3D(CVec3(1, 2, 3), CVec3(1, 2, 3), CVec3(4, 5, 6)),
                                  Triangle3D(CVec3(1, 2, 3), CVec3(1, 2, 3), CVec3(1, 2, 3))}) {
        sphere = untouched;
        EXPECT_FALSE(tri.Circumsphere(&sphere));
        EXPECT_EQ(sphere.centre, untouched.centre);
        EXPECT_EQ(sphere.radius, untouched.radius);
    }
}

TEST(ParametricPlane, FrameAndLines)
{
    ParametricPlane plane(Triangle3D(CVec3(0, 0, 0), CVec3(1, 0, 0), CVec3(0, 1, 0)));
    plane.Normalise();
    EXPECT_EQ(plane.u, CVec3(1, 0, 0));
    EXPECT_EQ(plane.normal, CVec3(0, 0, 1));
    EXPECT_EQ(plane.v, CVec3(0, -1, 0));
    CVec2 st;
    plane.ClosestParametricPoint(&st, CVec3(2, 3, 5));
    EXPECT_EQ(st, CVec2(2, -3));
    CVec3 p;
    plane.PointAt(&p, st);
    EXPECT_EQ(p, CVec3(2, 3, 0));
    EXPECT_EQ(plane.DistFromPlane(CVec3(2, 3, 5)), 5.0f);

    // Degenerate triangles still give an orthonormal frame.
    for (const Triangle3D& tri : {Triangle3D(CVec3(1, 1, 1), CVec3(2, 2, 2), CVec3(3, 3, 3)),
                                  Triangle3D(CVec3(1, 1, 1), CVec3(1, 1, 1), CVec3(1, 3, 1)),
                                  Triangle3D(CVec3(1, 1, 1), CVec3(1, 1, 1), CVec3(1, 1, 1))}) {
        ParametricPlane frame(tri);
        frame.Normalise();
        for (const CVec3* axis : {&frame.u, &frame.v, &frame.normal}) {
            ASSERT_TRUE(IsFinite(*axis));
            EXPECT_NEAR(Length(*axis), 1.0f, 1e-6f);
        }
        EXPECT_NEAR(Dot(frame.u, frame.v), 0.0f, 1e-6f);
        EXPECT_NEAR(Dot(frame.u, frame.normal), 0.0f, 1e-6f);
        EXPECT_NEAR(Dot(frame.v, frame.normal), 0.0f, 1e-6f);
    }

    const ParametricLine2D line(CVec2(0, 1), CVec2(2, 0));
    CVec2 out(9, 9);
    EXPECT_FALSE(line.Intersection(&out, line));
    EXPECT_FALSE(line.Intersection(&out, ParametricLine2D(CVec2(5, 5), CVec2(-1, 0))));
    EXPECT_EQ(out, CVec2(9, 9));
    ASSERT_TRUE(line.Intersection(&out, ParametricLine2D(CVec2(3, -4), CVec2(0, 0.5f))));
    EXPECT_EQ(out, CVec2(3, 1));
    line.PointAt(&out, 2.5f);
    EXPECT_EQ(out, CVec2(5, 1));
}

// Sutherland-Hodgman clip of the triangle by the box, in double precision,
// with the box grown by `margin` on every side.
bool ClipperOverlaps(const CVec3& centre, const CVec3& half, const CVec3 tri[3], double margin)
{
    struct P {
        double v[3];
    };
    std::vector<P> polygon;
    for (int i = 0; i < 3; ++i)
        polygon.push_back({{tri[i].x - double(centre.x), tri[i].y - double(centre.y), tri[i].z - double(centre.z)}});
    for (int axis = 0; axis < 3; ++axis) {
        for (double sign : {1.0, -1.0}) {
            const double limit = double(half[axis]) + margin;
            std::vector<P> next;
            for (size_t i = 0; i < polygon.size(); ++i) {
                const P& a = polygon[i];
                const P& b = polygon[(i + 1) % polygon.size()];
                const double da = sign * a.v[axis] - limit, db = sign * b.v[axis] - limit;
                if (da <= 0)
                    next.push_back(a);
                if ((da < 0 && db > 0) || (da > 0 && db < 0)) {
                    const double f = da / (da - db);
                    P cut;
                    for (int k = 0; k < 3; ++k)
                        cut.v[k] = a.v[k] + f * (b.v[k] - a.v[k]);
                    next.push_back(cut);
                }
            }
            polygon.swap(next);
            if (polygon.empty())
                return false;
        }
    }
    return true;
}

TEST(TriBoxOverlap, AgreesWithBruteForceClipper)
{
    std::mt19937 rng(2024);
    std::uniform_real_distribution<float> position(-2.0f, 2.0f);
    std::uniform_real_distribution<float> size(0.05f, 1.0f);
    int overlaps = 0, separate = 0;
    for (int n = 0; n < 20000; ++n) {
        const CVec3 centre(position(rng) * 0.5f, position(rng) * 0.5f, position(rng) * 0.5f);
        const CVec3 half(size(rng), size(rng), size(rng));
        CVec3 tri[3];
        const float spread = size(rng) * 2.0f;
        const CVec3 anchor(position(rng), position(rng), position(rng));
        for (CVec3& corner : tri)
            corner = anchor + CVec3(position(rng), position(rng), position(rng)) * spread;

        // Skip the cases that touch within round-off.
        const bool grown = ClipperOverlaps(centre, half, tri, 1e-4);
        const bool shrunk = ClipperOverlaps(centre, half, tri, -1e-4);
        if (grown != shrunk)
            continue;
        ASSERT_EQ(tri_box_overlap(centre, half, tri[0], tri[1], tri[2]), grown) << "case " << n;
        (grown ? overlaps : separate)++;
    }
    EXPECT_GT(overlaps, 2000);
    EXPECT_GT(separate, 2000);
}

TEST(TriBoxOverlap, TouchingAndPlaneSeparated)
{
    const CVec3 centre(0, 0, 0), half(1, 1, 1);
    EXPECT_TRUE(tri_box_overlap(centre, half, CVec3(1, -0.5f, -0.5f), CVec3(1, 0.5f, -0.5f), CVec3(1, 0, 0.5f)));
    EXPECT_FALSE(
        tri_box_overlap(centre, half, CVec3(1.001f, -0.5f, -0.5f), CVec3(1.001f, 0.5f, -0.5f), CVec3(1.001f, 0, 0.5f)));
    // Its bounds overlap the box but its plane x + y = 2.5 passes the corner.
    EXPECT_FALSE(tri_box_overlap(centre, half, CVec3(2.5f, 0, -5), CVec3(0, 2.5f, -5), CVec3(1.25f, 1.25f, 5)));
    // A large triangle through the middle, all corners outside the box.
    EXPECT_TRUE(tri_box_overlap(centre, half, CVec3(-10, -10, 0), CVec3(10, -10, 0), CVec3(0, 10, 0)));
    // Degenerate triangles: a segment through the box, and a point in it.
    EXPECT_TRUE(tri_box_overlap(centre, half, CVec3(-3, 0, 0), CVec3(3, 0, 0), CVec3(3, 0, 0)));
    EXPECT_TRUE(tri_box_overlap(centre, half, CVec3(0.5f, 0.5f, 0.5f), CVec3(0.5f, 0.5f, 0.5f), CVec3(0.5f, 0.5f, 0.5f)));
    EXPECT_FALSE(tri_box_overlap(centre, half, CVec3(-3, 2, 0), CVec3(3, 1.5f, 0), CVec3(3, 1.5f, 0)));
}

} // namespace
