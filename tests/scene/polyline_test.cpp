/*
 * These tests pin what CPolyLine computes: sampling, resampling, smoothing, trimming, widget
 * edits, ray queries, drawing and its saved form. Small builders make curves whose answers can be
 * worked out by hand, chiefly an L of length 7 and a straight run with points one unit apart. Two
 * pieces of state outlive a single curve: the widget setup, which is held by the class rather than
 * by a line, and g_DebugDraw, which the drawing tests clear before they count vertices. The chunk
 * tests send a curve through a real file and then load hand-built bytes from memory to see how
 * damage is handled.
 */
#include "scene/PolyLine.h"

#include "foundation/ByteOrder.h"
#include "foundation/SFile.h"
#include "render/LineDraw.h"
#include "support/TraceRecorder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// The points as given, repeats included.
CPolyLine Make(std::vector<CVec3> const& pts)
{
    CPolyLine line;
    // Written straight into the vector because AddPoint drops a point equal to the last one, and
    // the repeated-start and all-equal cases need those repeats to survive.
    line.GetPoints().Vector() = pts;
    return line;
}

// An L-shaped run: 3 along x, then 4 along y (length 7).
std::vector<CVec3> const kEll = {{0, 0, 0}, {3, 0, 0}, {3, 4, 0}};
CPolyLine Ell() { return Make(kEll); }

// A run of n points along x, one unit apart.
CPolyLine Straight(long n)
{
    CPolyLine line;
    for (long i = 0; i < n; ++i)
        line.AddPoint(CVec3(float(i), 0, 0));
    return line;
}

// Copies the points out so that whole curves can be compared in one EXPECT_EQ, which checks count
// and order as well as values.
std::vector<CVec3> Points(CPolyLine const& line)
{
    return std::vector<CVec3>(line.GetPoints().begin(), line.GetPoints().end());
}

// The tolerance applies to each coordinate separately, not to the distance between the points.
void ExpectNear(CVec3 const& a, CVec3 const& b, float tol = 1e-5f)
{
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

TEST(PolyLine, AddPointSkipsOnlyAnExactRepeat)
{
    CPolyLine line;
    line.AddPoint(CVec3(1, 2, 3));
    line.AddPoint(CVec3(1, 2, 3));
    EXPECT_EQ(line.NumPoints(), 1);
    // nextafter gives the closest float above 3, so a skip based on a tolerance would fail here.
    line.AddPoint(CVec3(1, 2, std::nextafter(3.0f, 4.0f)));
    EXPECT_EQ(line.NumPoints(), 2);
    line.AddPoint(CVec3(1, 2, 3)); // equal to an earlier point, not the last
    EXPECT_EQ(line.NumPoints(), 3);
}

TEST(PolyLine, SamplingAtALengthTable)
{
    struct Case {
        char const* name;
        std::vector<CVec3> pts;
        // Distance along the curve from its first point. For 5 on the L, the first segment uses up
        // 3 and the remaining 2 go up the second, giving (3, 2, 0).
        float L;
        CVec3 expected;
    } const cases[] = {
        {"empty", {}, 1.0f, {0, 0, 0}},
        {"one point", {{5, 5, 5}}, 0.0f, {0, 0, 0}},
        {"zero is the start", kEll, 0.0f, {0, 0, 0}},
        {"inside the first segment", kEll, 1.5f, {1.5f, 0, 0}},
        {"exactly at the corner", kEll, 3.0f, {3, 0, 0}},
        {"inside the second segment", kEll, 5.0f, {3, 2, 0}},
        {"exactly the length", kEll, 7.0f, {3, 4, 0}},
        {"beyond the end", kEll, 100.0f, {3, 4, 0}},
        {"negative extrapolates back", kEll, -2.0f, {-2, 0, 0}},
        {"repeated start, negative", {{1, 1, 1}, {1, 1, 1}, {2, 1, 1}}, -1.0f, {1, 1, 1}},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        // Two rows are easy to break. A lone point yields the origin, not the point itself. A
        // repeated start gives a negative length no direction to extrapolate in, so the first
        // point comes back.
        ExpectNear(Make(c.pts).GetAtLength(c.L), c.expected);
    }
}

TEST(PolyLine, ProjectedSamplingMeasuresAcrossOrAlongADirection)
{
    // Along z the L contributes nothing; across z it measures as usual.
    CPolyLine line = Ell();
    CVec3 z(0, 0, 1), x(1, 0, 0);
    EXPECT_FLOAT_EQ(line.ProjectedLength(z), 7.0f);
    // Only the x extent counts in the 1D form: the first side gives 3 and the second, which runs
    // along y, gives 0.
    EXPECT_FLOAT_EQ(line.ProjectedLength1D(x), 3.0f);
    ExpectNear(line.GetAtProjectedLength(5.0f, z), CVec3(3, 2, 0));
    ExpectNear(line.GetAtProjectedLength1D(1.5f, x), CVec3(1.5f, 0, 0));
    // The second side adds nothing along x, so the whole of it measures 3. The answer must be its
    // start, the corner, while a length past the end, as in the 9 below, gives the last point.
    ExpectNear(line.GetAtProjectedLength1D(3.0f, x), CVec3(3, 0, 0));
    // A first segment with no measure along x: its first point stands for it.
    CPolyLine side = Make({{0, 0, 0}, {0, 4, 0}, {3, 4, 0}});
    ExpectNear(side.GetAtProjectedLength1D(0.0f, x), CVec3(0, 0, 0));
    // The first side uses up none of the length, so all of the 1 is spent on the second: (0, 4, 0)
    // plus 1 along x.
    ExpectNear(side.GetAtProjectedLength1D(1.0f, x), CVec3(1, 4, 0));
    ExpectNear(line.GetAtProjectedLength1D(9.0f, x), CVec3(3, 4, 0));
}

TEST(PolyLine, LengthsOfShortCurvesAreZero)
{
    EXPECT_EQ(CPolyLine().Length(), 0.0f);
    EXPECT_EQ(Make({{1, 2, 3}}).Length(), 0.0f);
    EXPECT_EQ(Make({{1, 2, 3}}).LengthToPoint(5), 0.0f);
    EXPECT_FLOAT_EQ(Ell().LengthToPoint(1), 3.0f);
    // The index is clamped at both ends: 99 measures the whole curve, and -4 below measures
    // nothing.
    EXPECT_FLOAT_EQ(Ell().LengthToPoint(99), 7.0f);
    EXPECT_EQ(Ell().LengthToPoint(-4), 0.0f);
}

TEST(PolyLine, ResampleSpacesEvenlyAndKeepsBothEnds)
{
    // Uneven source spacing along a bent curve.
    CPolyLine src = Make({{0, 0, 0}, {0.1f, 0, 0}, {3, 0, 0}, {3, 0.5f, 0}, {3, 4, 0}, {2, 4, 1}});
    // Taken from the source, since a resampled curve cuts corners and may be shorter. Here L is
    // about 8.414, so with a count of 3 the middle point sits at 4.207: 3 along x, then 1.207 up,
    // or (3, 1.207, 0).
    float const L = src.Length();
    for (long count : {2L, 3L, 7L, 50L, 333L}) {
        SCOPED_TRACE(count);
        CPolyLine line = src;
        line.Resample(count);
        ASSERT_EQ(line.NumPoints(), count);
        // The ends are compared exactly, without a tolerance: they must be the source's own end
        // points, not sampled values that carry rounding.
        EXPECT_EQ(line.GetPoint(0), src.GetPoint(0));
        EXPECT_EQ(line.GetPoint(count - 1), src.GetPoint(src.NumPoints() - 1));
        // Each point sits at its share of the source's length.
        for (long k = 0; k < count; ++k)
            ExpectNear(line.GetPoint(k), src.GetAtLength(L * float(k) / float(count - 1)), 1e-4f);
    }
}

TEST(PolyLine, ResampleOfDegenerateCurves)
{
    CPolyLine one = Make({{1, 1, 1}});
    one.Resample(10);
    EXPECT_EQ(one.NumPoints(), 1);

    CPolyLine line = Ell();
    // A count of 1 or below cannot hold both ends, so the curve must stay as it was rather than
    // collapse or empty.
    line.Resample(1);
    EXPECT_EQ(Points(line), Points(Ell()));
    line.Resample(-5);
    EXPECT_EQ(Points(line), Points(Ell()));

    // All points equal: count copies of the first.
    CPolyLine flat = Make({{2, 2, 2}, {2, 2, 2}, {2, 2, 2}});
    // The total length is 0, so spacing by a share of the length has nothing to divide by. The
    // result must still have the full count and hold no NaN.
    flat.Resample(6);
    EXPECT_EQ(Points(flat), std::vector<CVec3>(6, CVec3(2, 2, 2)));
}

TEST(PolyLine, SmoothingRaisesShortCurvesAndKeepsEnds)
{
    struct Case {
        // Number of points before the call. From 2 up to 40 the curve is raised to 128, 300 is
        // left at 300, and curves of 0 or 1 point are not raised at all.
        long before;
        long afterSmooth;
        long afterBeautify;
    } const cases[] = {{0, 0, 0}, {1, 1, 1}, {2, 128, 128}, {10, 128, 128}, {40, 128, 128}, {300, 300, 300}};
    for (auto const& c : cases) {
        SCOPED_TRACE(c.before);
        // A zigzag, so smoothing has work to do.
        CPolyLine line;
        for (long i = 0; i < c.before; ++i)
            line.AddPoint(CVec3(float(i), float(i % 2), 0));
        // Copied before Smooth runs, so that both methods start from the same zigzag.
        CPolyLine b = line;
        line.Smooth();
        b.Beautify();
        EXPECT_EQ(line.NumPoints(), c.afterSmooth);
        EXPECT_EQ(b.NumPoints(), c.afterBeautify);
        // An empty curve has no first or last point to read, so the end checks need at least two
        // points.
        if (c.before >= 2) {
            EXPECT_EQ(line.GetPoint(0), CVec3(0, 0, 0));
            EXPECT_EQ(b.GetPoint(0), CVec3(0, 0, 0));
            // The last point of the zigzag as built. For 10 points it is (9, 1, 0), and after the
            // raise it must be found unchanged at index 127.
            CVec3 const end(float(c.before - 1), float((c.before - 1) % 2), 0);
            EXPECT_EQ(line.GetPoint(line.NumPoints() - 1), end);
            EXPECT_EQ(b.GetPoint(b.NumPoints() - 1), end);
        }
    }
}

TEST(PolyLine, SmoothPassesReadOldValuesAndSmoothSubReadsNew)
{
    // A single spike in a 128-point line: one Smooth pass spreads it
    // symmetrically; the in-place SmoothSub pass does not.
    CPolyLine a = Straight(128);
    // GetPoint hands back a reference into the curve, so this edits the point in place. With 128
    // points the curve is already at the raised count, and the spike stays at index 64.
    a.GetPoint(64).y = 16.0f;
    CPolyLine b = a;
    a.Smooth();
    for (long d = 1; d < 10; ++d)
        EXPECT_FLOAT_EQ(a.GetPoint(64 - d).y, a.GetPoint(64 + d).y) << d;

    // Each point becomes a quarter of its left neighbour, half of itself and a quarter of its
    // right one, with the left one already updated. Point 63 gets 16 / 4 = 4, point 64 gets 1 + 8
    // = 9 and point 65 gets 9 / 4 = 2.25. Reading old values would give 4, 8, 4 instead.
    b.SmoothSub(62, 5); // points 62..66
    EXPECT_FLOAT_EQ(b.GetPoint(63).y, 4.0f);
    EXPECT_FLOAT_EQ(b.GetPoint(64).y, 0.25f * 4.0f + 0.5f * 16.0f);
    EXPECT_FLOAT_EQ(b.GetPoint(65).y, 0.25f * 9.0f);
    EXPECT_FLOAT_EQ(b.GetPoint(67).y, 0.0f);

    // Ranges reaching past either end touch only the inner points.
    CPolyLine c = Make({{0, 0, 0}, {1, 8, 0}, {2, 0, 0}});
    // Only point 1 has neighbours on both sides, so it alone changes: half of 8, plus nothing from
    // the two ends, is 4.
    c.SmoothSub(-10, 100);
    EXPECT_EQ(c.GetPoint(0), CVec3(0, 0, 0));
    EXPECT_EQ(c.GetPoint(2), CVec3(2, 0, 0));
    EXPECT_FLOAT_EQ(c.GetPoint(1).y, 4.0f);
}

TEST(PolyLine, TrimAndRulePointCounts)
{
    struct Case {
        char const* name;
        long n;
        // Selects Rule(a, b) when true and Trim(a) when false; Trim takes no second index, so b is
        // unused there.
        bool rule;
        long a, b;
        std::vector<float> xs; // the x of each point left
    } const cases[] = {
        {"trim in the second half keeps the start", 10, false, 7, 0, {0, 1, 2, 3, 4, 5, 6, 7}},
        {"trim at the end drops the last point", 10, false, 9, 0, {0, 1, 2, 3, 4, 5, 6, 7, 8}},
        {"trim in the first half keeps the end", 10, false, 3, 0, {2, 3, 4, 5, 6, 7, 8, 9}},
        {"trim at the start drops one", 10, false, 0, 0, {1, 2, 3, 4, 5, 6, 7, 8, 9}},
        {"trim of two points does nothing", 2, false, 1, 0, {0, 1}},
        {"trim at a negative index does nothing", 10, false, -1, 0, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}},
        {"trim past the end does nothing", 10, false, 10, 0, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}},
        {"rule 2..5", 8, true, 2, 5, {0, 1, 2, 5, 6, 7}},
        {"rule 5..2 is the same", 8, true, 5, 2, {0, 1, 2, 5, 6, 7}},
        {"rule of neighbours keeps all", 8, true, 3, 4, {0, 1, 2, 3, 4, 5, 6, 7}},
        {"rule end to end", 8, true, 0, 7, {0, 7}},
        {"rule a point to itself", 8, true, 4, 4, {0, 1, 2, 3, 4, 5, 6, 7}},
        {"rule a negative index", 8, true, -1, 5, {0, 1, 2, 3, 4, 5, 6, 7}},
        {"rule past the end", 8, true, 2, 8, {0, 1, 2, 3, 4, 5, 6, 7}},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        // Each point's x equals its original index, so the list of x values left over says exactly
        // which points survived. Trim(7) of 10 keeps 0 to 7, while Trim(3) keeps 2 to 9, one point
        // before the index included. Rule(2, 5) drops only what lies strictly between the two.
        CPolyLine line = Straight(c.n);
        if (c.rule)
            line.Rule(c.a, c.b);
        else
            line.Trim(c.a);
        std::vector<float> xs;
        for (CVec3 const& p : line.GetPoints())
            xs.push_back(p.x);
        EXPECT_EQ(xs, c.xs);
    }
    // Empty and one-point curves take any index quietly.
    for (long n : {0L, 1L}) {
        // Index 1 lies outside both of these curves, and index 0 lies outside the empty one.
        CPolyLine line = Straight(n);
        line.Trim(0);
        line.Rule(0, 0);
        line.Rule(0, 1);
        EXPECT_EQ(line.NumPoints(), n);
    }
}

TEST(PolyLine, ReverseMirrorAndTransform)
{
    CPolyLine line;
    CPolyLine ell = Ell();
    line.Reverse(ell);
    EXPECT_EQ(Points(line), (std::vector<CVec3>{{3, 4, 0}, {3, 0, 0}, {0, 0, 0}}));
    // Source and destination are the same object here, so Reverse must not clear its own points
    // before it has read them.
    line.Reverse(line); // in place
    EXPECT_EQ(Points(line), Points(Ell()));

    // With no arguments the mirror negates x. The curve is the plain L again at this stage, so its
    // last point (3, 4, 0) becomes (-3, 4, 0).
    line.Mirror();
    EXPECT_EQ(line.GetPoint(2), CVec3(-3, 4, 0));
    // Reflection in the plane y = 1.
    line.Mirror(CVec3(0, 1, 0), CVec3(5, 1, 5));
    // Reflecting in y = 1 turns y into 2 - y, so 0, 0, 4 become 2, 2, -2. The 5s in the plane
    // point have no effect, as they lie within the plane.
    EXPECT_EQ(Points(line), (std::vector<CVec3>{{0, 2, 0}, {-3, 2, 0}, {-3, -2, 0}}));

    CMat4 m;
    D3DXMatrixTranslation(&m, 1, 2, 3);
    line.Transform(&m);
    EXPECT_EQ(line.GetPoint(1), CVec3(-2, 4, 3));
}

TEST(PolyLine, WidgetWeightsFallToZeroOverTheRun)
{
    // 21 points grabbed at 10 with a run of 0.2 x 21 -> 4 + 1 = 5 points.
    CPolyLine::WidgitSetup(21, 10, CVec3(0.2f, 0, 0));
    EXPECT_EQ(CPolyLine::WidgitWeight(10), 1.0f);
    // Weights fall in a straight line over the run of 5: one step away is 1 - 1/5 = 0.8, two steps
    // are 1 - 2/5 = 0.6, and five steps reach 0.
    EXPECT_FLOAT_EQ(CPolyLine::WidgitWeight(11), 0.8f);
    EXPECT_FLOAT_EQ(CPolyLine::WidgitWeight(8), 0.6f);
    EXPECT_EQ(CPolyLine::WidgitWeight(15), 0.0f);
    EXPECT_EQ(CPolyLine::WidgitWeight(4), 0.0f);
    EXPECT_EQ(CPolyLine::WidgitWeight(0), 0.0f);

    // Near the start the run ends at the curve's first point.
    CPolyLine::WidgitSetup(21, 2, CVec3(0.2f, 0, 0));
    // Only two points lie before the grab, so the run on that side shrinks to 2 and one step costs
    // a half. The far side keeps its run of 5, which is why point 4 still weighs 0.6.
    EXPECT_FLOAT_EQ(CPolyLine::WidgitWeight(1), 0.5f);
    EXPECT_EQ(CPolyLine::WidgitWeight(0), 0.0f);
    EXPECT_FLOAT_EQ(CPolyLine::WidgitWeight(4), 0.6f);

    // A falloff that is not a number still gives defined weights.
    CPolyLine::WidgitSetup(21, 5, CVec3(NAN, 0, 0));
    EXPECT_EQ(CPolyLine::WidgitWeight(5), 1.0f);
    EXPECT_EQ(CPolyLine::WidgitWeight(6), 0.0f);
}

TEST(PolyLine, WidgetTransformMovesTheGrabbedPointMost)
{
    CMat4 up;
    D3DXMatrixTranslation(&up, 0, 10, 0);
    CVec3 const falloff(0.2f, 0.5f, 0);

    CPolyLine line = Straight(21);
    // The x of the CPoint is the index of the grabbed point. That point takes the full move of 10,
    // its neighbours take less with distance, equally on both sides, and the ends stay put.
    line.WidgitTransform(&up, CPoint(10, 0), falloff);
    EXPECT_FLOAT_EQ(line.GetPoint(10).y, 10.0f);
    EXPECT_GT(line.GetPoint(11).y, line.GetPoint(12).y);
    EXPECT_GT(line.GetPoint(12).y, 0.0f);
    EXPECT_FLOAT_EQ(line.GetPoint(9).y, line.GetPoint(11).y);
    EXPECT_NEAR(line.GetPoint(0).y, 0.0f, 1e-6f);
    EXPECT_NEAR(line.GetPoint(20).y, 0.0f, 1e-6f);

    // A grab outside the curve changes nothing.
    for (long k : {-1L, 21L, 1000L}) {
        CPolyLine same = Straight(21);
        same.WidgitTransform(&up, CPoint(k, 0), falloff);
        EXPECT_EQ(Points(same), Points(Straight(21))) << k;
    }
    CPolyLine empty;
    empty.WidgitTransform(&up, CPoint(0, 0), falloff);
    EXPECT_EQ(empty.NumPoints(), 0);
}

TEST(PolyLine, RayQueriesFindTheNearestSegmentFirst)
{
    // A ray down -z through (3.2, 1, 0): nearest the corner side of the L.
    CRay ray(CVec3(3.2f, 1, 10), CVec3(0, 0, -1));
    CPolyLine line = Ell();
    // The ray meets z = 0 at (3.2, 1), which is 0.2 from the second side but about 1.02 from the
    // first, whose nearest point is the corner.
    EXPECT_EQ(line.FindPointNearRay(ray), 1);

    CVec3 out(9, 9, 9);
    line.ClosestPointToRay(ray, &out);
    ExpectNear(out, CVec3(3, 1, 0));

    float dist = 0, t = 0;
    line.TestRay(ray, &dist, &t);
    EXPECT_NEAR(dist, 0.2f, 1e-5f);
    // t is measured along the ray: from z = 10 down to z = 0 is 10, as the direction has unit
    // length.
    EXPECT_NEAR(t, 10.0f, 1e-5f);

    float along = -1;
    // The distance returned counts from the start of the segment found, not from the start of the
    // curve, which would make it 5.5.
    EXPECT_EQ(line.GetSegFromPoint(CVec3(3.5f, 2.5f, 0), &along), 1);
    EXPECT_NEAR(along, 2.5f, 1e-5f);

    // A point equally near both segments goes to the first.
    EXPECT_EQ(line.GetSegFromPoint(CVec3(4, -1, 0), &along), 0);
    EXPECT_NEAR(along, 3.0f, 1e-5f);
}

TEST(PolyLine, RayQueriesOnShortCurves)
{
    CRay ray(CVec3(0, 0, 10), CVec3(0, 0, -1));
    for (long n : {0L, 1L}) {
        CPolyLine line = Straight(n);
        // The index is 0 here too, so it does not tell a caller that a segment was found. TestRay
        // does show it, through VERY_HIGH in both outputs, and ClosestPointToRay leaves its output
        // as it was.
        EXPECT_EQ(line.FindPointNearRay(ray), 0);
        CVec3 out(7, 7, 7);
        line.ClosestPointToRay(ray, &out);
        EXPECT_EQ(out, CVec3(7, 7, 7));
        float dist = 0, t = 0;
        line.TestRay(ray, &dist, &t);
        EXPECT_EQ(dist, VERY_HIGH);
        EXPECT_EQ(t, VERY_HIGH);
        float along = -1;
        EXPECT_EQ(line.GetSegFromPoint(CVec3(0, 0, 0), &along), 0);
    }
}

TEST(PolyLine, DifferenceIsTheRootMeanSquareDistance)
{
    CPolyLine a = Straight(5);
    CPolyLine b = a;
    for (CVec3& p : b.GetPoints())
        p.y += 2.0f;
    // Every pair of points is exactly 2 apart, so the root of the mean square is 2 as well.
    EXPECT_FLOAT_EQ(a.Difference(b), 2.0f);

    // Different counts are matched by resampling the other curve.
    CPolyLine c = Make({{0, 2, 0}, {4, 2, 0}});
    EXPECT_FLOAT_EQ(a.Difference(c), 2.0f);

    // Reversed strokes differ more than the stroke itself.
    CPolyLine r;
    r.Reverse(c);
    // Resampled to five points, the reversed line is 4, 2, 0, 2, 4 off in x besides the 2 in y.
    // The squares sum to 60, and the root of 60 / 5 is about 3.46, against 2 for the stroke drawn
    // the same way.
    EXPECT_GT(a.Difference(r), a.Difference(c));

    // Empty and one-point curves give finite answers.
    CPolyLine empty, one = Make({{0, 3, 0}});
    // The measure is not symmetric. An empty curve has no points of its own to compare and gives
    // 0, while a filled curve against an empty one, checked last, gives a huge value that cannot
    // pass for a match.
    EXPECT_EQ(empty.Difference(a), 0.0f);
    EXPECT_FLOAT_EQ(one.Difference(c), 1.0f);
    EXPECT_TRUE(std::isfinite(a.Difference(one)));
    EXPECT_GT(a.Difference(empty), 1e10f);
}

TEST(PolyLine, RenderAppendsOneOverlayLinePerSegment)
{
    g_DebugDraw.ClearDynamic();
    CPolyLine line = Ell();
    CVec3 offset(1, 0, 0);
    // Scale comes before offset: x = 3 becomes 3 * 2 + 1 = 7. Adding the offset first would give
    // 8.
    line.Render(offset, 2.0f, 0xFF102030u);
    // Each segment brings its own two vertices, so two segments make four and the corner appears
    // twice.
    ASSERT_EQ(g_DebugDraw.GetLineVertexCount(), 4u);
    LINEVERTEX const* v = g_DebugDraw.GetLineVertices();
    float const expected[4][3] = {{1, 0, 0}, {7, 0, 0}, {7, 0, 0}, {7, 8, 0}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(CVec3(v[i].x, v[i].y, v[i].z), CVec3(expected[i][0], expected[i][1], expected[i][2])) << i;
        EXPECT_EQ(v[i].colour, 0xFF102030u);
    }

    g_DebugDraw.ClearDynamic();
    Straight(0).Render(0xFFFFFFFFu);
    Straight(1).Render(0xFFFFFFFFu);
    Straight(1).RenderWithWidgit(0xFFFFFFFFu, 0xFF000000u, CPoint(0, 0), CVec3(0.5f, 0, 0));
    EXPECT_EQ(g_DebugDraw.GetLineVertexCount(), 0u);
}

TEST(PolyLine, WidgetColoursFollowTheWeights)
{
    // Five points grabbed at 2 with a run of 2: weights 0, 0.5, 1, 0.5, 0.
    struct Case {
        long grab;
        uint32_t colours[5];
    } const cases[] = {
        {2, {0xFF000000u, 0xFF7F7F7Fu, 0xFFFFFFFFu, 0xFF7F7F7Fu, 0xFF000000u}},
        {-1, {0xFF000000u, 0xFF000000u, 0xFF000000u, 0xFF000000u, 0xFF000000u}},
        {5, {0xFF000000u, 0xFF000000u, 0xFF000000u, 0xFF000000u, 0xFF000000u}},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.grab);
        g_DebugDraw.ClearDynamic();
        // The run is 0.2 x 5 -> 1 + 1 = 2 points. The first colour is used at full weight and the
        // second at none; halfway, 255 / 2 is cut to 127, or 7F. A grab of -1 or 5 is outside the
        // curve, so the second colour is used throughout.
        Straight(5).RenderWithWidgit(0xFFFFFFFFu, 0xFF000000u, CPoint(c.grab, 0), CVec3(0.2f, 0.5f, 0));
        ASSERT_EQ(g_DebugDraw.GetLineVertexCount(), 8u);
        LINEVERTEX const* v = g_DebugDraw.GetLineVertices();
        for (int j = 1; j < 5; ++j) {
            // Segment j - 1 to j owns vertices 2(j - 1) and 2(j - 1) + 1. For j = 3 these are
            // vertices 4 and 5, coloured for points 2 and 3.
            EXPECT_EQ(v[2 * (j - 1)].colour, c.colours[j - 1]) << j;
            EXPECT_EQ(v[2 * (j - 1) + 1].colour, c.colours[j]) << j;
            EXPECT_EQ(v[2 * (j - 1) + 1].x, float(j));
        }
    }
    g_DebugDraw.ClearDynamic();
}

using Bytes = std::vector<unsigned char>;

// Gives each test its own temporary directory, a way to save a curve and get back the file's
// bytes, and a way to load a curve from bytes that need not have come from a save.
class PolyLineChunk : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A writable array is needed, because mkdtemp replaces the X characters in place with the
        // name it chose.
        char pattern[] = "/tmp/morva_polyline_XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        m_dir = pattern;
    }
    void TearDown() override { std::filesystem::remove_all(m_dir); }

    Bytes Save(CPolyLine& line)
    {
        std::string const path = m_dir + "/line.bin";
        SFile file;
        // EXPECT rather than ASSERT in these helpers: ASSERT returns without a value, which does
        // not compile in a function that returns one.
        EXPECT_TRUE(file.Open(path.c_str(), SFile::modeWrite));
        EXPECT_TRUE(line.SaveChunk(&file));
        // Closed before the file is read back, so that no written bytes are still waiting in a
        // buffer.
        EXPECT_EQ(file.Close(), 0);
        std::ifstream in(path, std::ios::binary);
        return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    static bool Load(Bytes const& bytes, CPolyLine& line, int* repairs = nullptr)
    {
        SFile file;
        EXPECT_TRUE(file.OpenMemory(bytes.data(), bytes.size()));
        bool const ok = line.RestoreChunk(&file);
        if (repairs)
            *repairs = file.Repairs();
        return ok;
    }

    // A polyline chunk with the given count word and raw point floats.
    static Bytes Craft(uint32_t count, std::vector<float> const& floats)
    {
        // Five words of four bytes come first, four of header and one for the count, and then the
        // floats. Six floats give 20 + 24 = 44 bytes.
        Bytes b(20 + 4 * floats.size());
        // The size always matches the real bytes, so the count is the only word that can disagree
        // with the data.
        uint32_t const size = static_cast<uint32_t>(b.size());
        uint32_t const words[] = {CPolyLine::CHUNK_ID, 1, size, size, count};
        for (int i = 0; i < 5; ++i)
            S_StoreLE32(b.data() + 4 * i, words[i]);
        // An empty vector may return a null data pointer, which memcpy must not be given even for
        // zero bytes.
        if (!floats.empty())
            std::memcpy(b.data() + 20, floats.data(), 4 * floats.size());
        return b;
    }

    std::string m_dir;
};

TEST_F(PolyLineChunk, RoundTripKeepsEveryPointExactly)
{
    CPolyLine line = Make({{0.1f, -2.5f, 3e-7f}, {1e6f, 0, -0.0f}, {0.1f, -2.5f, 3e-7f}});
    Bytes const b = Save(line);
    // 16 bytes of header, 4 for the count and 12 for each of three points make 56, the value both
    // size words must hold.
    ASSERT_EQ(b.size(), 16u + 4 + 3 * 12);
    // The id is spelled out instead of using CHUNK_ID, so changing that constant fails here; Craft
    // would simply follow the change.
    EXPECT_EQ(S_LoadLE32(b.data()), 0x23010001u);
    EXPECT_EQ(S_LoadLE32(b.data() + 4), 1u);
    EXPECT_EQ(S_LoadLE32(b.data() + 8), 56u);
    EXPECT_EQ(S_LoadLE32(b.data() + 12), 56u);
    EXPECT_EQ(S_LoadLE32(b.data() + 16), 3u);
    float x;
    std::memcpy(&x, b.data() + 20, 4);
    EXPECT_EQ(x, 0.1f);

    CPolyLine back = Straight(7); // whatever it held goes
    ASSERT_TRUE(Load(b, back));
    EXPECT_EQ(Points(back), Points(line));

    CPolyLine empty;
    Bytes const e = Save(empty);
    EXPECT_EQ(e.size(), 20u);
    ASSERT_TRUE(Load(e, back));
    EXPECT_EQ(back.NumPoints(), 0);
}

TEST_F(PolyLineChunk, DamagedCoresLoadNoMoreThanIsThere)
{
    struct Case {
        char const* name;
        // The count written to the chunk, whatever the floats amount to. Three points need 36
        // bytes where six floats supply 24, and the two huge counts no longer fit in 32 bits once
        // multiplied by 12.
        uint32_t count;
        std::vector<float> floats;
        long points; // left after the load
    } const cases[] = {
        {"count beyond the bytes", 1000000000u, {1, 2, 3, 4, 5, 6}, 0},
        {"count one too many", 3, {1, 2, 3, 4, 5, 6}, 0},
        {"count of all ones", 0xffffffffu, {}, 0},
        {"a point cut short", 2, {1, 2, 3, 4, 5}, 0},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        TraceRecorder traces;
        // Starts with four points, so a final count of 0 shows that a failed load drops the old
        // contents as well as any whole points in the damaged data.
        CPolyLine line = Straight(4);
        EXPECT_FALSE(Load(Craft(c.count, c.floats), line));
        EXPECT_EQ(line.NumPoints(), c.points);
        EXPECT_GT(traces.Lines().size(), 0u);
    }

    // A coordinate that is not a number loads as 0, a repair that keeps the
    // chunk.
    CPolyLine line;
    int repairs = 0;
    EXPECT_TRUE(Load(Craft(2, {1, 2, 3, 4, NAN, 6}), line, &repairs));
    // Only the NaN is repaired, and its neighbours 4 and 6 load unchanged. The load still
    // succeeds, so the repair count is how a caller learns that a value was replaced.
    EXPECT_EQ(repairs, 1);
    ASSERT_EQ(line.NumPoints(), 2);
    EXPECT_EQ(line.GetPoint(1), CVec3(4, 0, 6));
}

} // namespace
