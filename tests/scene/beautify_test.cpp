#include "scene/BezierCurve.h"
#include "scene/PolyLine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

constexpr float kPi = 3.14159265f;

CPolyLine Make(std::vector<CVec3> const& pts)
{
    CPolyLine line;
    line.GetPoints().Vector() = pts;
    return line;
}

std::vector<CVec3> Points(CPolyLine const& line) { return line.GetPoints().Vector(); }

// A hand-drawn-looking stroke: an arc of radius r about c in the z = 1
// plane from angle a0 to a1, with a small wobble.
CPolyLine Arc(float a0, float a1, long n = 90, float r = 5.0f, CVec3 c = CVec3(1, 2, 1), float wobble = 0.05f)
{
    CPolyLine line;
    for (long i = 0; i < n; ++i) {
        float const a = a0 + (a1 - a0) * float(i) / float(n - 1);
        float const rr = r + wobble * std::sin(7.0f * a);
        line.AddPoint(c + CVec3(rr * std::cos(a), rr * std::sin(a), 0));
    }
    return line;
}

CPolyLine Fitted(CPolyLine line, BEAUTIFY_MODE mode)
{
    line.Beautify(mode);
    return line;
}

bool AllFinite(CPolyLine const& line)
{
    for (CVec3 const& p : line.GetPoints())
        if (!IsFinite(p))
            return false;
    return true;
}

CVec3 Centroid(CPolyLine const& line, long count)
{
    CVec3 sum(0, 0, 0);
    for (long i = 0; i < count; ++i)
        sum += line.GetPoint(i);
    return sum / float(count);
}

void ExpectNear(CVec3 const& a, CVec3 const& b, float tol = 1e-4f)
{
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

// Largest distance from a point of line to the polyline other.
float FarthestFrom(CPolyLine const& line, CPolyLine const& other)
{
    float worst = 0.0f;
    for (CVec3 const& p : line.GetPoints()) {
        float along = 0.0f;
        long const seg = other.GetSegFromPoint(p, &along);
        float dist = 0.0f;
        ClosestApproachPointToSegment(dist, along, other.GetPoint(seg), other.GetPoint(seg + 1), p);
        worst = std::max(worst, dist);
    }
    return worst;
}

TEST(Beautify, LineKeepsExactlyTheEnds)
{
    CPolyLine const stroke = Arc(0.2f, 2.0f);
    CPolyLine const line = Fitted(stroke, B_LINE);
    EXPECT_EQ(Points(line), (std::vector<CVec3>{stroke.GetPoint(0), stroke.GetPoint(stroke.NumPoints() - 1)}));
}

TEST(Beautify, LoopCircleIsAClosedCircleThroughTheGap)
{
    CPolyLine const stroke = Arc(0.0f, 5.5f); // most of a circle, a gap left
    CPolyLine const c = Fitted(stroke, B_LOOP_CIRCLE);
    ASSERT_EQ(c.NumPoints(), 64);
    EXPECT_EQ(c.GetPoint(0), c.GetPoint(63));
    // Starts at the middle of the closing gap.
    ExpectNear(c.GetPoint(0), (stroke.GetPoint(0) + stroke.GetPoint(stroke.NumPoints() - 1)) * 0.5f);
    // 63 evenly spread points: their centroid is the centre.
    CVec3 const o = Centroid(c, 63);
    float const r = Length(c.GetPoint(0) - o);
    EXPECT_NEAR(r, 5.0f, 0.3f);
    for (long i = 0; i < 64; ++i) {
        EXPECT_NEAR(Length(c.GetPoint(i) - o), r, 1e-3f) << i;
        EXPECT_NEAR(c.GetPoint(i).z, 1.0f, 1e-3f) << i; // in the stroke's plane
    }
    // Runs the way the stroke was drawn.
    EXPECT_GT(Dot(c.GetPoint(5) - c.GetPoint(0), stroke.GetPoint(5) - stroke.GetPoint(0)), 0.0f);
}

TEST(Beautify, LoopEllipseIsClosedThroughTheGap)
{
    // An oval stroke, 6 across and 3 high.
    CPolyLine stroke;
    for (long i = 0; i < 100; ++i) {
        float const a = 5.8f * float(i) / 99.0f;
        stroke.AddPoint(CVec3(6.0f * std::cos(a), 3.0f * std::sin(a), 0));
    }
    CPolyLine const e = Fitted(stroke, B_LOOP_ELIPSE);
    ASSERT_EQ(e.NumPoints(), 64);
    EXPECT_EQ(e.GetPoint(0), e.GetPoint(63));
    ExpectNear(e.GetPoint(0), (stroke.GetPoint(0) + stroke.GetPoint(99)) * 0.5f);
    // Half-axes near the drawn ones.
    CVec3 const o = Centroid(e, 63);
    float widest = 0.0f, narrowest = 1e9f;
    for (long i = 0; i < 63; ++i) {
        float const d = Length(e.GetPoint(i) - o);
        widest = std::max(widest, d);
        narrowest = std::min(narrowest, d);
        EXPECT_NEAR(e.GetPoint(i).z, 0.0f, 1e-4f);
    }
    EXPECT_NEAR(widest, 6.0f, 0.6f);
    EXPECT_NEAR(narrowest, 3.0f, 0.6f);
}

TEST(Beautify, SemiCircleSpansTheChordOnTheStrokesSide)
{
    CPolyLine const stroke = Arc(0.3f, 2.6f);
    CVec3 const s = stroke.GetPoint(0), e = stroke.GetPoint(stroke.NumPoints() - 1);
    CVec3 const mid = (s + e) * 0.5f;
    CVec3 const strokeMiddle = stroke.GetAtLength(stroke.Length() * 0.5f);
    CPolyLine const c = Fitted(stroke, B_SEMI_CIRCLE);
    ASSERT_EQ(c.NumPoints(), 64);
    EXPECT_EQ(c.GetPoint(0), s);
    EXPECT_EQ(c.GetPoint(63), e);
    for (long i = 0; i < 64; ++i)
        EXPECT_NEAR(Length(c.GetPoint(i) - mid), Length(s - e) * 0.5f, 1e-4f) << i;
    EXPECT_GT(Dot(c.GetAtLength(c.Length() * 0.5f) - mid, strokeMiddle - mid), 0.0f);
}

TEST(Beautify, SemiEllipseReachesTheStrokesMiddle)
{
    // A flat bump: chord 8, height 1.5 at the middle.
    CPolyLine stroke;
    for (long i = 0; i < 81; ++i) {
        float const x = -4.0f + 0.1f * float(i);
        stroke.AddPoint(CVec3(x, 1.5f * (1.0f - x * x / 16.0f), 2.0f));
    }
    CPolyLine const e = Fitted(stroke, B_SEMI_ELIPSE);
    ASSERT_EQ(e.NumPoints(), 64);
    EXPECT_EQ(e.GetPoint(0), stroke.GetPoint(0));
    EXPECT_EQ(e.GetPoint(63), stroke.GetPoint(80));
    // On the ellipse with half-axes 4 (the chord) and 1.5 (the middle).
    for (CVec3 const& p : e.GetPoints()) {
        EXPECT_NEAR(Sqr(p.x / 4.0f) + Sqr(p.y / 1.5f), 1.0f, 2e-3f);
        EXPECT_GE(p.y, -1e-4f);
        EXPECT_FLOAT_EQ(p.z, 2.0f);
    }
}

TEST(Beautify, ArcModesAgreeAndRunThroughTheMiddle)
{
    // Short arcs, a wide one (past half a turn) and one drawn clockwise.
    for (auto const& range : {std::pair(0.2f, 1.4f), std::pair(0.0f, 4.5f), std::pair(3.0f, -1.0f)}) {
        SCOPED_TRACE(range.first);
        CPolyLine const stroke = Arc(range.first, range.second, 90, 5.0f, CVec3(1, 2, 1), 0.0f);
        CPolyLine const a = Fitted(stroke, B_CIRCLE_SEGMENT);
        EXPECT_EQ(Points(a), Points(Fitted(stroke, B_ELIPSE_SEGMENT)));
        ASSERT_EQ(a.NumPoints(), 64);
        EXPECT_EQ(a.GetPoint(0), stroke.GetPoint(0));
        EXPECT_EQ(a.GetPoint(63), stroke.GetPoint(89));
        // The drawn arc was exact, so the fit lies on it, end to end.
        EXPECT_LT(FarthestFrom(a, stroke), 0.01f);
        EXPECT_LT(FarthestFrom(stroke, a), 0.01f);
    }
}

TEST(Beautify, ArcOfAStrokeThatDoublesBackStillPassesItsMiddle)
{
    // Out to 200 degrees and back to 60: the middle by length lies beyond
    // the end on the short way round, so the arc must take the long way.
    CPolyLine stroke = Arc(0.0f, 200.0f * kPi / 180.0f, 60, 5.0f, CVec3(0, 0, 0), 0.0f);
    CPolyLine const back = Arc(200.0f * kPi / 180.0f, 60.0f * kPi / 180.0f, 40, 5.0f, CVec3(0, 0, 0), 0.0f);
    for (CVec3 const& p : back.GetPoints())
        stroke.AddPoint(p);
    CVec3 const m = stroke.GetAtLength(stroke.Length() * 0.5f);
    CPolyLine const a = Fitted(stroke, B_CIRCLE_SEGMENT);
    float nearest = 1e9f;
    for (CVec3 const& p : a.GetPoints())
        nearest = std::min(nearest, Length(p - m));
    EXPECT_LT(nearest, 0.5f);
}

TEST(Beautify, LoopClosesOpenCurvesAndLeavesClosedOnes)
{
    CPolyLine const open = Make({{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {1, 3, 0}});
    CPolyLine const l = Fitted(open, B_LOOP);
    ASSERT_EQ(l.NumPoints(), 4);
    EXPECT_EQ(l.GetPoint(0), l.GetPoint(3));
    ExpectNear(l.GetPoint(0), CVec3(0.5f, 1.5f, 0));
    ExpectNear(l.GetPoint(1), CVec3(4.0f + 1.0f / 6.0f, 0.5f, 0)); // gap (1, 3) x (0.5 - 1/3)

    CPolyLine const closed = Make({{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {0, 0, 0}});
    EXPECT_EQ(Points(Fitted(closed, B_LOOP)), Points(closed));
}

TEST(Beautify, BezierFitStaysCloseToTheStroke)
{
    // A parabola (which a cubic holds exactly) drawn with a little wobble,
    // sampled unevenly, out of any axis plane.
    CPolyLine stroke;
    for (long i = 0; i < 120; ++i) {
        float const t = Sqr(float(i) / 119.0f);
        float const x = 6.0f * t;
        stroke.AddPoint(CVec3(x, 0.25f * x * x + 0.03f * std::sin(40.0f * t), t));
    }
    CPolyLine const b = Fitted(stroke, B_BEZIER_CURVE);
    ASSERT_EQ(b.NumPoints(), 32);
    EXPECT_EQ(b.GetPoint(0), stroke.GetPoint(0));
    EXPECT_EQ(b.GetPoint(31), stroke.GetPoint(119));
    EXPECT_LT(FarthestFrom(b, stroke), 0.15f);
    EXPECT_LT(FarthestFrom(stroke, b), 0.15f);
}

TEST(Beautify, BezierFitOfAnEvenLineGivesItsControlPoints)
{
    // Control points a third apart on a line: chord-length parameters are
    // the curve's own and the end chords are its tangents.
    CBezierCurve line;
    line.GetControlPoints() = Make({{0, 0, 0}, {1, 2, 1}, {2, 4, 2}, {3, 6, 3}});
    SArray<CVec3, CVec3&> samples;
    for (long i = 0; i <= 40; ++i) {
        CVec3 p;
        line.GetAtT(&p, float(i) / 40.0f);
        samples.Add(p);
    }
    CBezierCurve const fit(samples);
    ASSERT_TRUE(fit.IsValid());
    for (long i = 0; i < 4; ++i)
        ExpectNear(fit.GetControlPoints().GetPoint(i), line.GetControlPoints().GetPoint(i), 1e-3f);
    // Too few points, or no length, fit nothing.
    EXPECT_FALSE(CBezierCurve(Make({{0, 0, 0}, {1, 0, 0}}).GetPoints()).IsValid());
    EXPECT_FALSE(CBezierCurve(Make(std::vector<CVec3>(9, CVec3(1, 1, 1))).GetPoints()).IsValid());
}

TEST(Beautify, DegenerateStrokesGiveFiniteResults)
{
    struct Case {
        char const* name;
        std::vector<CVec3> pts;
    } const cases[] = {
        {"empty", {}},
        {"one point", {{1, 2, 3}}},
        {"two points", {{0, 0, 0}, {4, 0, 0}}},
        {"repeated point", std::vector<CVec3>(20, CVec3(1, 1, 1))},
        {"collinear", {{0, 0, 0}, {1, 1, 0}, {2, 2, 0}, {5, 5, 0}}},
        {"closed", {{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 0, 0}}},
        {"there and back", {{0, 0, 0}, {3, 0, 0}, {0, 0, 0}}},
    };
    for (auto const& c : cases) {
        for (int mode = B_LINE; mode <= MAX_B_MODE; ++mode) {
            SCOPED_TRACE(testing::Message() << c.name << " mode " << mode);
            CPolyLine const line = Fitted(Make(c.pts), BEAUTIFY_MODE(mode));
            EXPECT_TRUE(AllFinite(line));
            if (c.pts.size() < 2)
                EXPECT_EQ(Points(line), c.pts);
            else
                EXPECT_GE(line.NumPoints(), 2);
        }
    }
}

TEST(Beautify, StraightStrokesInCircleModes)
{
    CPolyLine const straight = Make({{0, 0, 0}, {1, 1, 0}, {2, 2, 0}, {5, 5, 0}});
    CPolyLine resampled = straight;
    resampled.Resample(64);
    // No circle runs through three points in a row: the plain resample.
    for (BEAUTIFY_MODE mode : {B_LOOP_CIRCLE, B_CIRCLE_SEGMENT, B_ELIPSE_SEGMENT})
        EXPECT_EQ(Points(Fitted(straight, mode)), Points(resampled)) << mode;
    // A half circle still stands over the chord, in some plane.
    CPolyLine const semi = Fitted(Make({{0, 0, 0}, {4, 0, 0}}), B_SEMI_CIRCLE);
    ASSERT_EQ(semi.NumPoints(), 64);
    for (CVec3 const& p : semi.GetPoints())
        EXPECT_NEAR(Length(p - CVec3(2, 0, 0)), 2.0f, 1e-4f);
    EXPECT_NEAR(Length(semi.GetAtLength(semi.Length() * 0.5f) - CVec3(2, 0, 0)), 2.0f, 0.01f);
    // Given the drawing plane, it bulges within it, whichever way the chord
    // runs; a normal along the chord or not a number leaves it some plane.
    struct PlaneCase {
        CVec3 chordEnd, normal;
        bool inPlane;
    } const planes[] = {
        {{4, 0, 0}, {0, 0, 1}, true},  {{4, 0, 0}, {0, 1, 0}, true},  {{0, 4, 0}, {1, 0, 0}, true},
        {{3, 3, 0}, {0, 0, -2}, true}, {{4, 0, 0}, {1, 0, 0}, false}, {{4, 0, 0}, {NAN, 0, 0}, false},
    };
    for (PlaneCase const& c : planes) {
        CPolyLine line = Make({{0, 0, 0}, c.chordEnd});
        line.Beautify(B_SEMI_CIRCLE, c.normal);
        ASSERT_EQ(line.NumPoints(), 64);
        CVec3 const mid = c.chordEnd * 0.5f;
        for (CVec3 const& p : line.GetPoints()) {
            EXPECT_NEAR(Length(p - mid), Length(mid), 1e-4f);
            if (c.inPlane) {
                EXPECT_NEAR(Dot(p, Normalised(c.normal)), 0.0f, 1e-5f);
            }
        }
    }
    // A Bezier fit of a line with opposite end tangents is still a line.
    CPolyLine const bez = Fitted(straight, B_BEZIER_CURVE);
    for (CVec3 const& p : bez.GetPoints())
        EXPECT_NEAR(p.x, p.y, 1e-4f);
}

TEST(Beautify, UnknownModesChangeNothing)
{
    CPolyLine const stroke = Arc(0.0f, 2.0f, 17);
    for (int mode : {int(MAX_B_MODE), 10, -1, 1000})
        EXPECT_EQ(Points(Fitted(stroke, BEAUTIFY_MODE(mode))), Points(stroke)) << mode;
}

TEST(Beautify, BinomialAndBernstein)
{
    struct Case {
        long n, k;
        float c;
    } const cases[] = {{3, 0, 1}, {3, 1, 3}, {3, 2, 3}, {3, 3, 1}, {12, 6, 924}, {20, 10, 184756}, {3, 4, 0}, {3, -1, 0}};
    for (auto const& c : cases)
        EXPECT_EQ(BinomialCoefficient(c.n, c.k), c.c) << c.n << " " << c.k;
    EXPECT_EQ(BernsteinPolynomial(3, 0, 0.0f), 1.0f); // 0^0 = 1
    EXPECT_EQ(BernsteinPolynomial(3, 3, 1.0f), 1.0f);
    EXPECT_FLOAT_EQ(BernsteinPolynomial(3, 1, 0.5f), 0.375f);
    CBezierCurve const none;
    CVec3 p(9, 9, 9);
    none.GetAtT(&p, 0.5f);
    EXPECT_EQ(p, CVec3(0, 0, 0));
}

} // namespace
