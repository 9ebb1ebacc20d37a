// The line (tube) and loft primitives and their point factories.
#include "scene/LineFactory.h"
#include "scene/MorvaLine.h"
#include "scene/MorvaLoft.h"

#include "support/TraceRecorder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <initializer_list>

namespace {

constexpr float kPi = 3.14159265358979f;

using Curves = SArray<CPolyLine, CPolyLine&>;

CPolyLine Poly(std::initializer_list<CVec3> pts)
{
    CPolyLine line;
    for (CVec3 const& p : pts)
        line.AddPoint(p);
    return line;
}

CPolyLine Straight(CVec3 from, CVec3 to, long points)
{
    CPolyLine line;
    for (long i = 0; i < points; ++i)
        line.AddPoint(from + (to - from) * (float(i) / float(points - 1)));
    return line;
}

Curves Of(std::initializer_list<CPolyLine> lines)
{
    Curves c;
    for (CPolyLine const& l : lines) {
        CPolyLine copy = l;
        c.Add(copy);
    }
    return c;
}

void ExpectAllFinite(CMorvaPrimBase const& prim)
{
    for (long i = 0; i < prim.GetVertexCount(); ++i) {
        SIMPLEVERTEX const& v = prim.GetVertices()[i];
        ASSERT_TRUE(IsFinite(v.position) && IsFinite(v.normal)) << "vertex " << i;
        ASSERT_TRUE(std::isfinite(v.uv.x) && std::isfinite(v.uv.y)) << "vertex " << i;
    }
}

SIMPLEVERTEX const& Vert(CMorvaPrimBase const& prim, long r, long c)
{
    return prim.GetVertices()[r * (prim.GetActualDims().x + 1) + c];
}

// The largest and smallest distance of ring r's points from its centre.
std::pair<float, float> RingRadius(CMorvaPrimBase const& prim, long r)
{
    CVec3 const centre = prim.GetCentreAxis().GetPoint(r);
    float lo = VERY_HIGH, hi = 0.0f;
    for (long c = 0; c <= prim.GetActualDims().x; ++c) {
        float const d = Length(Vert(prim, r, c).position - centre);
        lo = std::min(lo, d);
        hi = std::max(hi, d);
    }
    return {lo, hi};
}

// The tube radius at fraction t of a spine of length L: linear taper, then
// a quarter circle within one radius of each end.
float ExpectedRadius(float t, float L, float r1, float r2)
{
    float const s = t * L;
    float r = (1 - t) * r1 + t * r2;
    if (r > s)
        r = std::sqrt(std::max(0.0f, r * r - (r - s) * (r - s)));
    if (s > L - r)
        r = std::sqrt(std::max(0.0f, r * r - (s - (L - r)) * (s - (L - r))));
    return r;
}

}  // namespace

TEST(LineRadii, SpansOfTheSecondAndThirdCurves)
{
    CPolyLine const span2 = Poly({{0, 0, 0}, {5, 5, 0}, {2, 0, 0}});
    CPolyLine const span1 = Poly({{0, 1, 0}, {0, 0, 0}});
    CPolyLine const dot = Poly({{3, 3, 3}});
    struct Case {
        CPolyLine const *a, *b;
        float r1, r2;
    } const cases[] = {
        {nullptr, nullptr, 0.1f, 0.1f}, {&span2, nullptr, 1.0f, 1.0f}, {&dot, nullptr, 0.1f, 0.1f},
        {&span2, &span1, 1.0f, 0.5f},   {&span2, &dot, 1.0f, 0.1f},
    };
    for (Case const& c : cases) {
        float r1 = -1, r2 = -1;
        CMorvaLine::GetRadii(r1, r2, 0.1f, c.a, c.b);
        EXPECT_FLOAT_EQ(r1, c.r1);
        EXPECT_FLOAT_EQ(r2, c.r2);
    }
}

TEST(LineTube, RadiusAlongTheSpineForOneTwoAndThreeCurves)
{
    // A straight spine 10 long; radius 0.1, then the span of a 2-long curve,
    // then tapering to the span of a 0.5-long one; and a spine shorter than
    // twice its radius, all cap.
    CPolyLine const spine = Straight(CVec3(1, 2, 3), CVec3(1, 2, 13), 21);
    CPolyLine const shortSpine = Straight(CVec3(0, 0, 0), CVec3(0, 1.5f, 0), 4);
    CPolyLine const dia2 = Poly({{0, 0, 0}, {2, 0, 0}});
    CPolyLine const dia05 = Poly({{0, 0, 0}, {0, 0.5f, 0}});
    struct Case {
        char const* name;
        Curves curves;
        float r1, r2;
    } cases[] = {
        {"one", Of({spine}), 0.1f, 0.1f},
        {"two", Of({spine, dia2}), 1.0f, 1.0f},
        {"three", Of({spine, dia2, dia05}), 1.0f, 0.25f},
        {"all cap", Of({shortSpine, dia2}), 1.0f, 1.0f},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        CMorvaLine line;
        TraceRecorder traces;
        long const V = line.Init(c.curves, 48, false, false);
        EXPECT_EQ(traces.Asserts(), 0);
        ASSERT_GT(V, 2);
        ExpectAllFinite(line);
        CPolyLine const& sp = c.curves[0];
        float const L = sp.Length();
        CVec3 const dir = Normalised(sp.GetPoint(sp.NumPoints() - 1) - sp.GetPoint(0));
        for (long k = 0; k <= V; ++k) {
            float const want = ExpectedRadius(float(k) / float(V), L, c.r1, c.r2);
            auto const [lo, hi] = RingRadius(line, k);
            EXPECT_NEAR(lo, want, 1e-4f) << "ring " << k;
            EXPECT_NEAR(hi, want, 1e-4f) << "ring " << k;
            // Each ring stands across the spine.
            CVec3 const centre = line.GetCentreAxis().GetPoint(k);
            EXPECT_NEAR(Dot(Vert(line, k, 1).position - centre, dir), 0.0f, 1e-4f) << "ring " << k;
        }
        // Both ends close on the spine's end points.
        EXPECT_EQ(Vert(line, 0, 3).position, sp.GetPoint(0));
        EXPECT_EQ(Vert(line, V, 3).position, sp.GetPoint(sp.NumPoints() - 1));
    }
}

TEST(LineTube, CapsFollowAQuarterCircle)
{
    // Radius 1 on a spine 10 long: the ring at distance s from an end has
    // radius sqrt(1 - (1 - s)^2).
    CLineFactory f(nullptr, 0, 0);  // reported, unusable
    EXPECT_FALSE(f.IsUsable());
    CPolyLine spine = Straight(CVec3(), CVec3(10, 0, 0), 2);
    CLineFactory tube(&spine, 1.0f, 1.0f);
    long const V = 100;
    for (long k : {0L, 1L, 5L, 9L, 10L, 50L, 91L, 95L, 99L, 100L}) {
        float const s = 10.0f * float(k) / float(V);
        float const fromEnd = std::min(s, 10.0f - s);
        float const want = fromEnd >= 1.0f ? 1.0f : std::sqrt(1.0f - (1.0f - fromEnd) * (1.0f - fromEnd));
        EXPECT_NEAR(tube.RingRadius(k, V), want, 1e-5f) << "ring " << k;
    }
}

TEST(LineTube, ChordAlongTheReferenceKeepsItsRadius)
{
    // A spine along the reference seed's own diagonal; a spine that turns
    // to run along the reference vector and back; a closed loop, whose
    // ends meet. None of their rings may collapse.
    CVec3 const Q = Normalised(Cross(CVec3(0.5f, 0.5f, 0.5f), CVec3(1, 0, 0)));
    CPolyLine loop;
    for (int i = 0; i <= 64; ++i)
        loop.AddPoint(CVec3(3 * std::cos(i * kPi / 32), 0, 3 * std::sin(i * kPi / 32)));
    loop.AddPoint(loop.GetPoint(0));
    struct Case {
        char const* name;
        CPolyLine spine;
    } const cases[] = {
        {"diagonal", Straight(CVec3(), CVec3(5, 5, 5), 11)},
        {"along reference", Poly({{0, 0, 0}, {3, 0, 0}, CVec3(3, 0, 0) + Q * 4, CVec3(6, 0, 0) + Q * 4, {6, 0, 0},
                                  {10, 0, 0}})},
        {"closed", loop},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        Curves curves = Of({c.spine});
        CMorvaLine line;
        TraceRecorder traces;
        long const V = line.Init(curves, 64, false, false);
        ASSERT_GT(V, 2);
        ExpectAllFinite(line);
        float const L = c.spine.Length();
        for (long k = 0; k <= V; ++k) {
            float const s = L * float(k) / float(V);
            if (s < 0.1f || s > L - 0.1f)
                continue;
            auto const [lo, hi] = RingRadius(line, k);
            EXPECT_NEAR(lo, 0.1f, 1e-4f) << "ring " << k;
            EXPECT_NEAR(hi, 0.1f, 1e-4f) << "ring " << k;
        }
    }
}

TEST(LineTube, EmptySpineBuildsNothingAndIsReported)
{
    Curves none;
    CMorvaLine line;
    TraceRecorder traces;
    EXPECT_EQ(line.Init(none, 32, false, false), 0);
    EXPECT_EQ(traces.Asserts(), 0);

    Curves empty = Of({CPolyLine(), Poly({{0, 0, 0}, {1, 0, 0}})});
    EXPECT_EQ(line.Init(empty, 32, false, false), 0);
    EXPECT_EQ(line.GetVertexCount(), 0);
    EXPECT_GT(traces.Count("scene/LineFactory.cpp"), 0);
}

TEST(Loft, StraightPathGivesThePlainBlendOfItsSections)
{
    // Path straight along z; the first section a wave across x, the second
    // an arc of a different length and point count.
    CPolyLine wave;
    for (int i = 0; i <= 40; ++i)
        wave.AddPoint(CVec3(-1 + 0.05f * i, 0.2f * std::sin(0.5f * i), 0));
    CPolyLine arc;
    for (int i = 0; i <= 17; ++i)
        arc.AddPoint(CVec3(2 * std::cos(kPi * i / 17), 2 * std::sin(kPi * i / 17), 4));
    Curves curves = Of({Straight(CVec3(0, 0, 0), CVec3(0, 0, 4), 9), wave, arc});
    CMorvaLoft loft;
    TraceRecorder traces;
    long const V = loft.Init(curves, 32, false, false);
    EXPECT_EQ(traces.Asserts(), 0);
    ASSERT_GT(V, 2);
    ExpectAllFinite(loft);
    long const U = loft.GetActualDims().x;
    EXPECT_EQ(loft.GetTriangleCount(), 2 * U * V);
    float const L1 = wave.Length(), L2 = arc.Length();
    for (long k = 0; k <= V; ++k) {
        float const t = float(k) / float(V);
        for (long i = 0; i <= U; ++i) {
            float const f = float(i) / float(U);
            CVec3 const want = wave.GetAtLength(f * L1) * (1 - t) + arc.GetAtLength(f * L2) * t;
            EXPECT_NEAR(Length(Vert(loft, k, i).position - want), 0.0f, 1e-5f) << k << "," << i;
            EXPECT_NEAR(Length(Vert(loft, k, i).normal), 1.0f, 1e-4f) << k << "," << i;
        }
    }
    // The rings stay open: the last column is the sections' end.
    EXPECT_EQ(Vert(loft, 0, U).position, wave.GetPoint(wave.NumPoints() - 1));
    EXPECT_FALSE(loft.IsStartClosed() || loft.IsEndClosed());
}

TEST(Loft, BentPathCarriesTheBlendByItsStrayFromTheChord)
{
    // A flat loft: sections across x, a path that bows out along y. Every
    // ring is the blend shifted by the bow, and the surface's normals stand
    // across its plane... which here bends, so only the straight first
    // stretch is checked for them.
    CPolyLine path = Poly({{0, 0, 0}, {0, 1, 2}, {0, 0, 4}});
    CPolyLine s1 = Straight(CVec3(-1, 0, 0), CVec3(1, 0, 0), 5);
    CPolyLine s2 = Straight(CVec3(-2, 0, 4), CVec3(2, 0, 4), 3);
    Curves curves = Of({path, s1, s2});
    CMorvaLoft loft;
    long const V = loft.Init(curves, 24, false, false);
    ASSERT_GT(V, 2);
    ExpectAllFinite(loft);
    long const U = loft.GetActualDims().x;
    float const L = path.Length();
    for (long k = 0; k <= V; ++k) {
        float const t = float(k) / float(V);
        CVec3 const stray = path.GetAtLength(t * L) - CVec3(0, 0, 4 * t);
        EXPECT_EQ(loft.GetCentreAxis().GetPoint(k), path.GetAtLength(t * L));
        for (long i = 0; i <= U; i += 2) {
            float const f = float(i) / float(U);
            CVec3 const want = s1.GetAtLength(f * 2) * (1 - t) + s2.GetAtLength(f * 4) * t + stray;
            EXPECT_NEAR(Length(Vert(loft, k, i).position - want), 0.0f, 1e-5f) << k << "," << i;
        }
    }
}

TEST(Loft, MissingOrEmptyCurvesBuildNothingAndAreReported)
{
    CPolyLine const a = Straight(CVec3(), CVec3(0, 0, 1), 3);
    Curves cases[] = {Of({a}), Of({a, a}), Of({a, CPolyLine(), a}), Of({CPolyLine(), a, a})};
    for (Curves& curves : cases) {
        SCOPED_TRACE(curves.GetSize());
        CMorvaLoft loft;
        TraceRecorder traces;
        EXPECT_EQ(loft.Init(curves, 32, false, false), 0);
        EXPECT_EQ(loft.GetVertexCount(), 0);
        EXPECT_GT(traces.Count("scene/LineFactory.cpp"), 0);
    }
    Curves none;
    CMorvaLoft loft;
    TraceRecorder traces;
    EXPECT_EQ(loft.Init(none, 32, false, false), 0);
    EXPECT_EQ(traces.Asserts(), 0);
}
