// The lathe primitive and its three point factories, and the sampler the
// factories read their curves with.
#include "scene/CurveSampler.h"
#include "scene/LatheFactory.h"
#include "scene/MorvaLathe.h"

#include "support/TraceRecorder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>

namespace {

constexpr float kPi = 3.14159265358979f;

using Curves = SArray<CPolyLine, CPolyLine&>;

// A half circle of the given radius in the plane at angle a about the y
// axis, from the south pole to the north pole.
CPolyLine Meridian(float a, float radius, long points, CVec3 centre = CVec3())
{
    CPolyLine line;
    for (long i = 0; i < points; ++i) {
        float const phi = -0.5f * kPi + kPi * float(i) / float(points - 1);
        float const r = radius * std::cos(phi);
        line.AddPoint(centre + CVec3(r * std::cos(a), radius * std::sin(phi), r * std::sin(a)));
    }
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

CVec3 const kXAxis(1.0f, 0.0f, 0.0f);

long Build(CMorvaLathe& lathe, Curves& curves, unsigned long segments = 32)
{
    return lathe.Init(curves, segments, false, false, kXAxis, CVec3());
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

}  // namespace

TEST(CurveSampler, GivesThePolylinesOwnPointsInOnePass)
{
    CPolyLine line;
    for (int i = 0; i < 40; ++i)
        line.AddPoint(CVec3(std::cos(0.3f * i) * (1 + i), 0.1f * float(i * i), std::sin(0.7f * i)));
    CVec3 last = line.GetPoint(39);
    line.GetPoints().Add(last);  // a zero-length segment at the end
    float const L = line.Length();
    CCurveSampler s(&line);
    // Before the start, along, on the joints, past the end; then again from
    // the start, which rewinds.
    for (int pass = 0; pass < 2; ++pass) {
        for (float l : {-0.5f, 0.0f, 0.0f, 1e-3f, 0.25f * L, line.LengthToPoint(7), 0.5f * L, L, 2.0f * L}) {
            CVec3 const want = line.GetAtLength(l);
            CVec3 const got = s.At(l);
            EXPECT_EQ(got, want) << "length " << l;
        }
    }

    CPolyLine one;
    one.AddPoint(CVec3(2, 3, 4));
    EXPECT_EQ(CCurveSampler(&one).At(5.0f), CVec3(2, 3, 4));
    CPolyLine none;
    EXPECT_EQ(CCurveSampler(&none).At(1.0f), CVec3());
}

TEST(LatheOneCurve, HalfCircleProfileTurnsIntoASphere)
{
    CVec3 const centre(1.0f, 2.0f, -3.0f);
    Curves curves = Of({Meridian(0.0f, 1.0f, 2001, centre)});
    CMorvaLathe lathe;
    TraceRecorder traces;
    long const V = Build(lathe, curves, 48);
    EXPECT_EQ(traces.Asserts(), 0);
    ASSERT_GT(V, 2);
    CPoint const dims = lathe.GetActualDims();
    EXPECT_EQ(lathe.GetVertexCount(), (dims.x + 1) * (dims.y + 1));
    ExpectAllFinite(lathe);
    for (long i = 0; i < lathe.GetVertexCount(); ++i) {
        SIMPLEVERTEX const& v = lathe.GetVertices()[i];
        EXPECT_NEAR(Length(v.position - centre), 1.0f, 1e-4f) << "vertex " << i;
        // Normals point out of the sphere.
        EXPECT_GT(Dot(v.normal, v.position - centre), 0.9f) << "vertex " << i;
    }
    // The poles are closed; a ring's last vertex sits on its first.
    EXPECT_TRUE(lathe.IsStartClosed());
    EXPECT_TRUE(lathe.IsEndClosed());
    EXPECT_EQ(Vert(lathe, 1, dims.x).position, Vert(lathe, 1, 0).position);
    EXPECT_FLOAT_EQ(Vert(lathe, 1, dims.x).uv.x, 1.0f);
    // Ring centres lie on the axis through the poles.
    CPolyLine const& axis = lathe.GetCentreAxis();
    ASSERT_EQ(axis.NumPoints(), V + 1);
    for (long k = 0; k <= V; ++k) {
        EXPECT_NEAR(axis.GetPoint(k).x, centre.x, 1e-5f);
        EXPECT_NEAR(axis.GetPoint(k).z, centre.z, 1e-5f);
    }
    EXPECT_EQ(lathe.GetMirrorVector(), kXAxis);
    EXPECT_FALSE(lathe.AlwaysFreeLines());
}

TEST(LatheOneCurve, StraightOrDegenerateProfileHasRadiusZero)
{
    CPolyLine closed = Meridian(0.0f, 1.0f, 50);
    closed.AddPoint(closed.GetPoint(0));  // ends meet: no axis
    CPolyLine single;
    single.AddPoint(CVec3(4, 5, 6));
    struct Case {
        char const* name;
        CPolyLine line;
    } const cases[] = {
        {"straight", Straight(CVec3(0.3f, -1.7f, 2.9f), CVec3(5.1f, 3.3f, -0.7f), 37)},
        {"ends meet", closed},
        {"one point", single},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        Curves curves = Of({c.line});
        CMorvaLathe lathe;
        TraceRecorder traces;
        long const V = Build(lathe, curves);
        ASSERT_GT(V, 0);
        ExpectAllFinite(lathe);
        CPoint const dims = lathe.GetActualDims();
        for (long r = 0; r <= dims.y; ++r)
            for (long col = 0; col <= dims.x; ++col)
                EXPECT_EQ(Vert(lathe, r, col).position, lathe.GetCentreAxis().GetPoint(r)) << r << "," << col;
    }
    // A single point's ring sits on that point, not at the origin.
    Curves one = Of({single});
    CMorvaLathe lathe;
    TraceRecorder traces;
    Build(lathe, one);
    EXPECT_EQ(lathe.GetVertices()[0].position, CVec3(4, 5, 6));
}

TEST(LatheFactories, EmptyCurveBuildsNothingAndIsReported)
{
    CPolyLine empty;
    Curves cases[] = {
        Of({empty}),
        Of({Meridian(0.0f, 1, 9), Meridian(kPi, 1, 9), empty}),
        Of({Meridian(0.0f, 1, 9), Meridian(0.5f * kPi, 1, 9), empty, Meridian(1.5f * kPi, 1, 9)}),
    };
    for (Curves& curves : cases) {
        SCOPED_TRACE(curves.GetSize());
        CMorvaLathe lathe;
        TraceRecorder traces;
        EXPECT_EQ(Build(lathe, curves), 0);
        EXPECT_EQ(lathe.GetVertexCount(), 0);
        EXPECT_GT(traces.Count("scene/LatheFactory.cpp"), 0);
    }
    // No curves at all is a plain empty lathe, not a fault.
    Curves none;
    CMorvaLathe lathe;
    TraceRecorder traces;
    EXPECT_EQ(Build(lathe, none), 0);
    EXPECT_EQ(lathe.GetVertexCount(), 0);
    EXPECT_EQ(traces.Asserts(), 0);
}

TEST(LatheFourCurves, SectorsTakeTheirWholeShareOfTheColumns)
{
    // Meridians at the given angles (degrees) about the y axis, placed so
    // that their mid points average on the axis; each sector gets
    // trunc(angle * U / 360) columns, at least one.
    struct Case {
        float deg[4];
        long U;
        long segs[4];  // by curve index
    } const cases[] = {
        {{0, 90, 180, 270}, 32, {8, 8, 8, 8}},
        {{0, 90, 180, 270}, 10, {2, 2, 2, 2}},
        {{0, 60, 180, 240}, 36, {6, 12, 6, 12}},
        {{0, 270, 180, 90}, 36, {9, 9, 9, 9}},
        {{0, 1, 180, 181}, 36, {1, 17, 1, 17}},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.deg[1]);
        Curves curves = Of({Meridian(c.deg[0] * kPi / 180, 1, 65), Meridian(c.deg[1] * kPi / 180, 1, 65),
                            Meridian(c.deg[2] * kPi / 180, 1, 65), Meridian(c.deg[3] * kPi / 180, 1, 65)});
        CEllipseLatheFactory f(&curves);
        f.StartFactory(CPoint(c.U, 12));
        long total = 0;
        for (long i = 0; i < 4; ++i) {
            EXPECT_EQ(long(f.GetSectorSegs(i)), c.segs[i]) << "sector " << i;
            total += c.segs[i];
        }
        EXPECT_EQ(f.GetXSegs(), total);
        EXPECT_EQ(f.GetYSegs(), 12);
    }
}

TEST(LatheFourCurves, RingsPassThroughEachCurveAtEqualFractions)
{
    // Four meridians of different radii and point counts: each ring meets
    // every curve at the same fraction of its own length, and each sector
    // is the quarter ellipse from one curve's ring point to the next one's.
    Curves curves = Of({Meridian(0, 1.0f, 40), Meridian(0.5f * kPi, 2.0f, 90), Meridian(kPi, 1.5f, 25),
                        Meridian(1.5f * kPi, 0.5f, 200)});
    CMorvaLathe lathe;
    TraceRecorder traces;
    long const V = Build(lathe, curves, 32);
    EXPECT_EQ(traces.Asserts(), 0);
    ExpectAllFinite(lathe);
    CPoint const dims = lathe.GetActualDims();
    // The same factory as the build's, at the size the build asked for.
    CEllipseLatheFactory f(&curves);
    f.StartFactory(f.ComputeIsoMeshDimensions(32));
    EXPECT_EQ(f.GetXSegs(), dims.x);

    auto ringPoint = [&](long i, long k) { return curves[i].GetAtLength(float(k) * curves[i].Length() / float(V)); };
    // Neither end is small enough to close, so the last ring joins the
    // curves' end points.
    ASSERT_FALSE(lathe.IsStartClosed() || lathe.IsEndClosed());
    for (long k = 0; k <= V; ++k) {
        CVec3 const centre = lathe.GetCentreAxis().GetPoint(k);
        long col = 0;
        for (long s = 0; s < 4; ++s) {
            long const i = long(f.GetOrder(s));
            long const j = long(f.GetOrder((s + 1) % 4));
            long const segs = long(f.GetSectorSegs(i));
            CVec3 const a = ringPoint(i, k) - centre, b = ringPoint(j, k) - centre;
            for (long step = 0; step < segs; step += 3) {
                float const th = 0.5f * kPi * float(step) / float(segs);
                CVec3 const want = centre + a * std::cos(th) + b * std::sin(th);
                EXPECT_NEAR(Length(Vert(lathe, k, col + step).position - want), 0.0f, 1e-5f)
                    << "ring " << k << " sector " << s << " step " << step;
            }
            col += segs;
        }
    }
    CVec3 const end = curves[3].GetPoint(curves[3].NumPoints() - 1);
    EXPECT_NEAR(Length(Vert(lathe, V, dims.x - long(f.GetSectorSegs(3))).position - end), 0.0f, 1e-5f);
}

TEST(LatheMultiCurve, ArcsBlendTheRadiusAcrossEachSector)
{
    // Two, three and five upright lines about the y axis at the given
    // radii: every ring lies in a plane, and a point at fraction t of a
    // sector lies at (1 - t) r0 + t r1 from the ring centre, r0 and r1 the
    // distances of the sector's two curves, turned by t of the sector's
    // angle from the first.
    struct Case {
        std::vector<float> deg, radius;
    } const cases[] = {
        {{0, 180}, {1.0f, 2.0f}},
        {{0, 120, 240}, {1.0f, 1.0f, 1.0f}},
        {{0, 72, 144, 216, 288}, {1.0f, 1.2f, 0.8f, 1.4f, 0.6f}},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.deg.size());
        Curves curves;
        for (size_t i = 0; i < c.deg.size(); ++i) {
            float const a = c.deg[i] * kPi / 180.0f, r = c.radius[i];
            CVec3 const foot(r * std::cos(a), 0.0f, r * std::sin(a));
            CPolyLine m = Straight(foot, foot + CVec3(0, 3, 0), 11);
            curves.Add(m);
        }
        CMorvaLathe lathe;
        TraceRecorder traces;
        long const V = Build(lathe, curves, 40);
        EXPECT_EQ(traces.Asserts(), 0);
        ExpectAllFinite(lathe);
        CPoint const dims = lathe.GetActualDims();

        CMultiLineLatheFactory f(&curves);
        f.StartFactory(f.ComputeIsoMeshDimensions(40));
        ASSERT_EQ(f.GetXSegs(), dims.x);
        long const n = long(c.deg.size());
        for (long k = 0; k <= V; k += 3) {
            CVec3 const centre = lathe.GetCentreAxis().GetPoint(k);
            long col = 0;
            for (long s = 0; s < n; ++s) {
                long const i = long(f.GetOrder(s));
                long const j = long(f.GetOrder((s + 1) % n));
                long const segs = long(f.GetSectorSegs(i));
                CVec3 const a = curves[i].GetPoint(0) - CVec3(centre.x, 0, centre.z);
                CVec3 const b = curves[j].GetPoint(0) - CVec3(centre.x, 0, centre.z);
                float const a0 = std::atan2(a.z, a.x);
                float sweep = std::atan2(b.z, b.x) - a0;
                if (sweep <= 0)
                    sweep += 2 * kPi;
                for (long step = 0; step < segs; ++step, ++col) {
                    float const t = float(step) / float(segs);
                    float const r = (1 - t) * Length(a) + t * Length(b);
                    CVec3 const want = centre + CVec3(std::cos(a0 + t * sweep), 0, std::sin(a0 + t * sweep)) * r;
                    EXPECT_NEAR(Length(Vert(lathe, k, col).position - want), 0.0f, 1e-4f)
                        << "ring " << k << " column " << col;
                }
            }
        }
    }
}

TEST(LatheMultiCurve, CurvesAtOneAngleStillGetASegmentEach)
{
    // Two profiles drawn on one side: one sector takes all the columns, the
    // other the least it can.
    Curves curves = Of({Meridian(0.0f, 1.0f, 30), Meridian(0.0f, 1.5f, 30)});
    CMultiLineLatheFactory f(&curves);
    f.StartFactory(CPoint(20, 5));
    EXPECT_EQ(f.GetSectorSegs(0) + f.GetSectorSegs(1), uint32_t(f.GetXSegs()));
    EXPECT_GE(f.GetSectorSegs(0), 1u);
    EXPECT_GE(f.GetSectorSegs(1), 1u);
    CMorvaLathe lathe;
    TraceRecorder traces;
    EXPECT_GT(Build(lathe, curves), 0);
    ExpectAllFinite(lathe);
}

TEST(LatheOneCurve, InitKeepsTheItemsChoices)
{
    // Flip-U and symmetry reach the texture coordinates; the mirror plane
    // and the resolution are the ones given.
    Curves curves = Of({Meridian(0.0f, 1.0f, 60)});
    CMorvaLathe lathe;
    CVec3 const normal(0, 0, 1), centre(1, 2, 3);
    ASSERT_GT(lathe.Init(curves, 24, true, true, normal, centre), 0);
    EXPECT_TRUE(lathe.IsSymmetrical());
    EXPECT_TRUE(lathe.IsFlipU());
    EXPECT_EQ(lathe.GetSegsAroundPrim(), 24u);
    EXPECT_EQ(lathe.GetMirrorVector(), normal);
    EXPECT_EQ(lathe.GetMirrorCenter(), centre);
    long const U = lathe.GetActualDims().x;
    // Flipped then folded: 0 at both ends of a ring, 1 half way round.
    EXPECT_FLOAT_EQ(Vert(lathe, 1, 0).uv.x, 0.0f);
    EXPECT_FLOAT_EQ(Vert(lathe, 1, U).uv.x, 0.0f);
    if (U % 2 == 0) {
        EXPECT_FLOAT_EQ(Vert(lathe, 1, U / 2).uv.x, 1.0f);
    }
    ExpectAllFinite(lathe);
}

TEST(LatheFactories, TextureCoordinatesAreTheColumnAndRingFractions)
{
    // Tall thin lathes get many more rings than columns, so a ring
    // coordinate taken against the wrong count shows. Each vertex's
    // coordinate is its column over the columns and its ring over the rings.
    Curves one = Of({[] {
        CPolyLine line;
        for (long i = 0; i <= 60; ++i) {
            float const t = float(i) / 60.0f;
            line.AddPoint(CVec3(0.3f * std::sin(kPi * t), 10.0f * t, 0.0f));
        }
        return line;
    }()});
    auto upright = [](std::initializer_list<float> degrees) {
        Curves curves;
        for (float d : degrees) {
            CVec3 const foot(0.3f * std::cos(d * kPi / 180), 0, 0.3f * std::sin(d * kPi / 180));
            CPolyLine line = Straight(foot, foot + CVec3(0, 10, 0), 21);
            curves.Add(line);
        }
        return curves;
    };
    struct Case {
        char const* name;
        Curves curves;
    } cases[] = {
        {"one curve", one},
        {"four curves", upright({0, 90, 180, 270})},
        {"three curves", upright({0, 120, 240})},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        CMorvaLathe lathe;
        TraceRecorder traces;
        ASSERT_GT(Build(lathe, c.curves), 0);
        CPoint const dims = lathe.GetActualDims();
        ASSERT_GT(dims.y, 2 * dims.x) << "the case needs more rings than columns";
        ASSERT_EQ(lathe.GetVertexCount(), (dims.x + 1) * (dims.y + 1));
        for (long r = 0; r <= dims.y; ++r)
            for (long col = 0; col <= dims.x; ++col) {
                CVec2 const uv = Vert(lathe, r, col).uv;
                ASSERT_NEAR(uv.x, double(col) / double(dims.x), 1e-6) << "ring " << r << " column " << col;
                ASSERT_NEAR(uv.y, double(r) / double(dims.y), 1e-6) << "ring " << r << " column " << col;
            }
    }
}
