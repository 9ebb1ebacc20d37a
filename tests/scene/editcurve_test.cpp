/*
 * Checks an editable curve: a polyline with a free direction, a flag for planar mapping and a kept
 * value. Most tests drive it with text messages of the form "Action:arguments". Many actions take
 * the rest of their input from shared state, such as the scratch curve, the grabbed point, the
 * centre and axis of a turn and the axis mask, so a test sets that up before it sends the message.
 * Results are mostly compared point by point with sampled curves whose shape is known. The chunk
 * tests save a curve to a file, alter some bytes where needed and load it back from memory.
 */
#include "scene/EditCurve.h"

#include "app/Misc.h"
#include "app/ToolTransform.h"
#include "foundation/ByteOrder.h"
#include "foundation/SFile.h"
#include "mesh/ImagePaintBox.h"
#include "support/TraceRecorder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

constexpr float kPi = 3.14159265f;
CVec3 const kX(1, 0, 0), kY(0, 1, 0), kZ(0, 0, 1);

// Assigns the list to the point vector directly, so the line holds exactly the points given,
// repeated ones included.
CPolyLine Make(std::vector<CVec3> const& pts)
{
    CPolyLine line;
    line.GetPoints().Vector() = pts;
    return line;
}

std::vector<CVec3> Points(CPolyLine const& line) { return line.GetPoints().Vector(); }

// n points of f(t) for t from t0 to t1.
template <class F>
CPolyLine Sampled(long n, float t0, float t1, F f)
{
    // Needs n of at least 2, as the step divides by n - 1. Both ends are included, and t1 may be
    // below t0 to run the other way.
    CPolyLine line;
    for (long i = 0; i < n; ++i)
        line.AddPoint(f(t0 + (t1 - t0) * float(i) / float(n - 1)));
    return line;
}

// A wavy curve drawn in the z = 0 plane, viewed along z.
CEditCurve Wave()
{
    // The points lie 0.1 apart in x, so index i sits at x = i / 10; the trim and rule tests count
    // on the 101 points.
    return CEditCurve(Sampled(101, 0.0f, 10.0f, [](float t) { return CVec3(t, std::sin(t), 0); }), kZ);
}

void ExpectNear(CVec3 const& a, CVec3 const& b, float tol = 1e-4f)
{
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

// The application state a curve's commands reach.
class EditCurve : public ::testing::Test {
protected:
    // Smoothing would resample a stroke before it is applied, and the exact point comparisons of
    // the redraw tests would no longer hold.
    void SetUp() override { misc.options[OP_SMOOTH_LINES] = 0; }
    CMisc misc;
    CImagePaintBox paintBox;
};

TEST_F(EditCurve, NewCurvesAreEmptyPlanarAndAlongX)
{
    CEditCurve c;
    EXPECT_EQ(c.GetPolyLine().NumPoints(), 0);
    EXPECT_EQ(c.GetFreeDir(), kX);
    EXPECT_TRUE(c.IsProjectedMapping());
    EXPECT_EQ(c.GetKeptValue(), 0.0f);
    EXPECT_EQ(c.GetListenerID(), "MiscEditCurve");
    EXPECT_EQ(c.GetActivity(), "Edit Curve");
    // Built from a line, the direction is normalised.
    EXPECT_EQ(CEditCurve(Make({{0, 0, 0}}), CVec3(0, 0, 5)).GetFreeDir(), kZ);
}

TEST_F(EditCurve, StrokeRecordingCycle)
{
    // The old point and the hidden flag are there to be undone: Prepare2D has to empty the line
    // and show the curve again.
    CEditCurve& s = *misc.scratchCurve;
    s.GetPolyLine() = Make({{9, 9, 9}});
    s.SetFlag(EF_HIDDEN, true);
    s.ExecuteMessage("Drawing:Prepare2D");
    EXPECT_TRUE(gDrawing2D);
    EXPECT_EQ(s.GetPolyLine().NumPoints(), 0);
    EXPECT_FALSE(s.GetFlag(EF_HIDDEN));
    s.ExecuteMessage("Drawing:Prepare");
    EXPECT_FALSE(gDrawing2D);
    s.ExecuteMessage("AddPoint:1,2,3");
    s.ExecuteMessage("AddPoint:1,2,3"); // a repeat is dropped
    s.ExecuteMessage("AddPoint:4,5,6");
    // Cleared so that the test can see SetFreeDir turn planar mapping back on.
    s.SetProjectedMapping(false);
    s.ExecuteMessage("SetFreeDir:0,0,2"); // stored as sent
    EXPECT_EQ(s.GetFreeDir(), CVec3(0, 0, 2));
    EXPECT_TRUE(s.IsProjectedMapping());
    // The end of a stroke hides the curve but keeps its points, which a later redraw reads.
    s.ExecuteMessage("Drawing:CleanUp");
    EXPECT_TRUE(s.GetFlag(EF_HIDDEN));
    EXPECT_EQ(Points(s.GetPolyLine()), (std::vector<CVec3>{{1, 2, 3}, {4, 5, 6}}));
    // Neither an unknown drawing step nor an unknown action touches the points.
    s.ExecuteMessage("Drawing:Whatever");
    s.ExecuteMessage("Unknown:1");
    EXPECT_EQ(s.GetPolyLine().NumPoints(), 2);
}

TEST_F(EditCurve, RegisteredHandlersComeFirst)
{
    // Static, so that the handler can count without capturing anything. The test never removes the
    // handler, which is why it returns false for everything but Bend and lets other messages pass
    // on.
    static int taken = 0;
    CEditCurve::CurveActions().Add([](CEditCurve* c, SString const& action, SString const&) {
        if (action != "Bend")
            return false;
        ++taken;
        // Shows that the handler was given the very curve that received the message.
        c->SetKeptValue(7.0f);
        return true;
    });
    CEditCurve c = Wave();
    c.ExecuteMessage("Bend:50");
    EXPECT_EQ(taken, 1);
    EXPECT_EQ(c.GetKeptValue(), 7.0f);
}

TEST_F(EditCurve, TrimAndRule)
{
    CEditCurve c = Wave();
    c.ExecuteMessage("RuleStart:10");
    // Start and end on the same point have nothing between them, so nothing goes. The start at 10
    // stays in force for the next RuleEnd.
    c.ExecuteMessage("RuleEnd:10");
    EXPECT_EQ(c.GetPolyLine().NumPoints(), 101);
    c.ExecuteMessage("RuleEnd:20"); // points 11 .. 19 go
    EXPECT_EQ(c.GetPolyLine().NumPoints(), 92);
    // Index 80 itself is kept, which leaves points 0 to 80.
    c.ExecuteMessage("Trim:80");
    EXPECT_EQ(c.GetPolyLine().NumPoints(), 81);
}

TEST_F(EditCurve, CalcNormalsFollowsTheSenseOfTurning)
{
    // The free direction begins as x in these cases, so a z, minus z or zero result must have been
    // computed. Seen from +z, a rising angle turns counterclockwise and gives +z.
    CEditCurve ccw(Sampled(40, 0.0f, 4.0f, [](float a) { return CVec3(std::cos(a), std::sin(a), 3); }), kX);
    ccw.CalcNormals();
    ExpectNear(ccw.GetFreeDir(), kZ);
    CEditCurve cw(Sampled(40, 0.0f, -4.0f, [](float a) { return CVec3(std::cos(a), std::sin(a), 3); }), kX);
    cw.CalcNormals();
    ExpectNear(cw.GetFreeDir(), -kZ);
    // A straight line turns neither way and so has no normal; the result is the zero vector, not
    // the old direction.
    CEditCurve straight(Sampled(40, 0.0f, 4.0f, [](float t) { return CVec3(t, t, 0); }), kX);
    straight.CalcNormals();
    EXPECT_EQ(straight.GetFreeDir(), CVec3(0, 0, 0));
    CEditCurve empty;
    empty.CalcNormals();
    EXPECT_EQ(empty.GetFreeDir(), CVec3(0, 0, 0));
}

TEST_F(EditCurve, RedrawInTheSameViewStaysInItsPlane)
{
    CEditCurve c = Wave();
    CEditCurve& s = *misc.scratchCurve;
    s.GetPolyLine() = Sampled(50, 0.0f, 8.0f, [](float t) { return CVec3(t, 2.0f - 0.1f * t * t, 0); });
    // About 1.1 degrees away from the curve's own direction z, which still counts as the same
    // view.
    s.SetFreeDir(CVec3(0.02f, 0, 1.0f)); // near enough the same view
    c.ExecuteMessage("ReDraw:");
    EXPECT_TRUE(c.IsProjectedMapping());
    EXPECT_EQ(Points(c.GetPolyLine()), Points(s.GetPolyLine()));
    // The direction is worked out anew from the bend of the new line; it is not copied from the
    // stroke.
    ExpectNear(c.GetFreeDir(), -kZ); // the stroke bends clockwise
}

TEST_F(EditCurve, RedrawFromAnotherViewMatchesBothViews)
{
    // The wave seen from above (along z); redrawn from the front (along y)
    // with a height profile.
    CEditCurve c = Wave();
    auto height = [](float x) { return 0.5f * x - 0.04f * x * x; };
    CEditCurve& s = *misc.scratchCurve;
    // The stroke lies at y = -3, far from the wave. That depth runs along its own view direction
    // and must not reach the result.
    s.GetPolyLine() = Sampled(80, 0.0f, 10.0f, [&](float x) { return CVec3(x, -3, height(x)); });
    s.SetFreeDir(kY);
    c.ExecuteMessage("ReDraw:");
    // The merged line leaves the drawing plane, so planar mapping is switched off.
    EXPECT_FALSE(c.IsProjectedMapping());
    CPolyLine const& r = c.GetPolyLine();
    ASSERT_GE(r.NumPoints(), 80);
    for (CVec3 const& p : r.GetPoints()) {
        EXPECT_NEAR(p.y, std::sin(p.x), 0.05f) << p.x; // from above: the wave
        EXPECT_NEAR(p.z, height(p.x), 0.1f) << p.x;    // from the front: the stroke
    }
    EXPECT_TRUE(std::all_of(r.GetPoints().begin(), r.GetPoints().end(), [](CVec3 const& p) { return IsFinite(p); }));
}

TEST(EditCurveMerge, EachPointPairsTheCurvesAtEqualFractions)
{
    // Curve and stroke of different counts and uneven spacing; the planar
    // merge matches them along the views' common axis, the later one across
    // the stroke's view.
    CEditCurve const curve(Sampled(37, 0.0f, 3.0f, [](float t) { return CVec3(t * t, std::sin(3 * t), 0.5f * t); }), kZ);
    CEditCurve const stroke(Sampled(53, 0.0f, 2.0f, [](float t) { return CVec3(5 * t, 1, t * t * t); }), kY);
    // The flag of the curve being redrawn picks the way of matching, so the same pair of lines is
    // merged once in each way.
    for (bool planar : {true, false}) {
        SCOPED_TRACE(planar);
        CEditCurve c = curve;
        c.SetProjectedMapping(planar);
        c.ApplyCurve(stroke, false, false);
        CPolyLine const& a = curve.GetPolyLine();
        CPolyLine const& b = stroke.GetPolyLine();
        // Perpendicular to both view directions; z cross y gives minus x, the one axis that both
        // views show.
        CVec3 const axis = Normalised(Cross(kZ, kY));
        float const la = planar ? a.ProjectedLength1D(axis) : a.ProjectedLength(kY);
        float const lb = planar ? b.ProjectedLength1D(axis) : b.ProjectedLength(kY);
        // The result takes 53 points, the larger of the two counts.
        ASSERT_EQ(c.GetPolyLine().NumPoints(), 53);
        for (long i = 0; i < 53; ++i) {
            // Runs from 0 to 1, so point 26 pairs the places halfway along each line, each
            // measured in its own length.
            float const f = float(i) / 52.0f;
            CVec3 const pa = planar ? a.GetAtProjectedLength1D(f * la, axis) : a.GetAtProjectedLength(f * la, kY);
            CVec3 const pb = planar ? b.GetAtProjectedLength1D(f * lb, axis) : b.GetAtProjectedLength(f * lb, kY);
            // The stroke was seen along y, so it fixes x and z; y, which it can't show, comes from
            // the curve.
            EXPECT_EQ(c.GetPolyLine().GetPoint(i), CVec3(pb.x, pa.y, pb.z)) << i;
        }
        EXPECT_FALSE(c.IsProjectedMapping());
    }
}

TEST_F(EditCurve, DetailRedrawReplacesOnlyTheCoveredStretch)
{
    // A straight curve along x, 0 to 10 in steps of 0.1, and a bump drawn
    // over segments 30 to 69 whose ends touch it.
    CEditCurve const base(Sampled(101, 0.0f, 10.0f, [](float t) { return CVec3(t, 0, 0); }), kZ);
    // The sine is zero at x = 3.05 and x = 6.95, so both ends lie on the base, within segments 30
    // and 69.
    CPolyLine const bump =
        Sampled(41, 3.05f, 6.95f, [](float t) { return CVec3(t, std::sin((t - 3.05f) * kPi / 3.9f), 0); });
    // A stroke drawn against the curve's direction has to be turned round first, so both passes
    // expect the same result.
    for (bool backward : {false, true}) {
        SCOPED_TRACE(backward);
        CEditCurve c = base;
        CPolyLine stroke = bump;
        if (backward)
            stroke.Reverse(bump);
        misc.scratchCurve->GetPolyLine() = stroke;
        misc.scratchCurve->SetFreeDir(kZ);
        c.ExecuteMessage("DetReDraw:");
        CPolyLine const& r = c.GetPolyLine();
        // Base points 0 .. 29, the bump the curve's way, base points 69 ..
        ASSERT_EQ(r.NumPoints(), 30 + 41 + 32);
        // The kept points are compared exactly: the stretches outside the stroke are neither moved
        // nor resampled.
        for (long i = 0; i < 30; ++i)
            EXPECT_EQ(r.GetPoint(i), base.GetPolyLine().GetPoint(i)) << i;
        for (long i = 0; i < 41; ++i)
            EXPECT_EQ(r.GetPoint(30 + i), bump.GetPoint(i)) << i;
        for (long i = 0; i < 32; ++i)
            EXPECT_EQ(r.GetPoint(71 + i), base.GetPolyLine().GetPoint(69 + i)) << i;
    }
}

TEST(EditCurveMapping, StrokeTouchingAtOneEndOrNowhere)
{
    CPolyLine const base = Sampled(11, 0.0f, 10.0f, [](float t) { return CVec3(t, 0, 0); });
    struct Case {
        char const* name;
        CPolyLine stroke;
        long fromBaseBefore; // base points kept ahead of the stroke
        long fromBaseAfter;  // base points kept after it
    } const cases[] = {
        {"touches nowhere", Make({{2, 3, 0}, {5, 4, 0}}), 0, 0},
        {"starts on the curve", Make({{4.5f, 0, 0}, {6, 2, 0}, {9, 3, 0}}), 4, 0},
        {"ends on the curve", Make({{1, 3, 0}, {3, 2, 0}, {5.5f, 0, 0}}), 0, 6},
    };
    // An end that touches the base keeps the base on its side only. A start at x = 4.5 lies on
    // segment 4 and keeps points 0 to 3; an end at x = 5.5 lies on segment 5 and keeps points 5 to
    // 10, six in all. An end that touches nothing keeps no base there.
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        CPolyLine r;
        r.FindMappingClone(base, c.stroke, kZ, false, false);
        std::vector<CVec3> expected(base.GetPoints().begin(), base.GetPoints().begin() + c.fromBaseBefore);
        expected.insert(expected.end(), c.stroke.GetPoints().begin(), c.stroke.GetPoints().end());
        expected.insert(expected.end(), base.GetPoints().end() - c.fromBaseAfter, base.GetPoints().end());
        EXPECT_EQ(Points(r), expected);
    }
    // Aliased output, and too little to map: the other curve stands.
    CPolyLine self = base;
    // The line is both output and base here, so the base has to be read before the result
    // overwrites it. The stroke touches nowhere and replaces it whole.
    self.FindMappingClone(self, Make({{2, 3, 0}, {5, 4, 0}}), kZ, true, false);
    EXPECT_EQ(self.NumPoints(), 2);
    CPolyLine r;
    // A stroke of one point can't be mapped and the base is returned; below, an empty base gives
    // way to the stroke.
    r.FindMappingClone(base, Make({{1, 1, 1}}), kZ, true, false);
    EXPECT_EQ(Points(r), Points(base));
    r.FindMappingClone(CPolyLine(), Make({{1, 1, 1}, {2, 2, 2}}), kZ, true, false);
    EXPECT_EQ(r.NumPoints(), 2);
}

TEST_F(EditCurve, ShortOrEmptyCurvesAndStrokes)
{
    // A redraw with less than two points after prefiltering changes nothing.
    CEditCurve c = Wave();
    // Switched on so that the redraw also sends a one-point stroke through the smoothing step.
    misc.options[OP_SMOOTH_LINES] = 1;
    misc.scratchCurve->GetPolyLine() = Make({{1, 1, 0}});
    c.ExecuteMessage("ReDraw:");
    EXPECT_EQ(Points(c.GetPolyLine()), Points(Wave().GetPolyLine()));
    c.ApplyCurve(CEditCurve(), true, true);
    EXPECT_EQ(Points(c.GetPolyLine()), Points(Wave().GetPolyLine()));

    // An empty curve takes the stroke whole, in either mapping.
    for (bool planar : {true, false}) {
        CEditCurve empty;
        empty.SetProjectedMapping(planar);
        empty.ApplyCurve(Wave(), true, true);
        EXPECT_EQ(Points(empty.GetPolyLine()), Points(Wave().GetPolyLine()));
        // And everything else copes with no points.
        CEditCurve none;
        float dist = 0, t = 0;
        // The distance begins at 0, so VERY_HIGH shows that a miss is reported by writing to it.
        none.TestRay(CRay(CVec3(0, 0, 0), kZ), &dist, &t);
        EXPECT_EQ(dist, VERY_HIGH);
        none.PrepareForRender();
        none.Render2D(CVec2(0, 0), 1.0f, 0xFFFFFFFF);
        none.Prefilter();
        // The indices name points that don't exist. For the redraw, the scratch curve still holds
        // its single point, too few to fill the empty curve.
        for (char const* m : {"Trim:0", "RuleEnd:3", "Rotate:1", "WidgitMove:1,1,1", "ReDraw:"})
            none.ExecuteMessage(m);
        EXPECT_EQ(none.GetPolyLine().NumPoints(), 0);
    }
}

TEST_F(EditCurve, PrefilterFollowsTheSmoothLinesOption)
{
    // The height jumps between 0 and 1 along the line, so any smoothing is sure to change the
    // points.
    CEditCurve c(Sampled(20, 0.0f, 5.0f, [](float t) { return CVec3(t, float(int(t * 4) % 2), 0); }), kZ);
    CEditCurve rough = c;
    misc.options[OP_SMOOTH_LINES] = 0;
    c.Prefilter();
    EXPECT_EQ(Points(c.GetPolyLine()), Points(rough.GetPolyLine()));
    misc.options[OP_SMOOTH_LINES] = 1;
    c.Prefilter();
    // Smoothing also resamples: 20 points become 128, with the first one staying in place.
    EXPECT_EQ(c.GetPolyLine().NumPoints(), 128);
    EXPECT_EQ(c.GetPolyLine().GetPoint(0), rough.GetPolyLine().GetPoint(0));
}

TEST_F(EditCurve, RotateAndWidgitMoveLeaveThePlane)
{
    misc.transformCentre = CVec3(1, 0, 0);
    misc.rotationAxis = kZ;
    CEditCurve c(Make({{2, 0, 0}, {3, 0, 0}}), kZ);
    // The angle is in radians, here a quarter turn. Point (2, 0, 0) lies (1, 0, 0) from the
    // centre, which turns into (0, 1, 0) and lands on (1, 1, 0).
    c.ExecuteMessage("Rotate:1.5707964");
    EXPECT_FALSE(c.IsProjectedMapping());
    ExpectNear(c.GetPolyLine().GetPoint(0), CVec3(1, 1, 0));
    ExpectNear(c.GetPolyLine().GetPoint(1), CVec3(1, 2, 0));

    // The grabbed point moves fully, the far end stays.
    CEditCurve w(Sampled(11, 0.0f, 10.0f, [](float t) { return CVec3(t, 0, 0); }), kZ);
    // The x of the grab is the index of the grabbed point.
    misc.widgitGrab = CPoint(5, 0);
    paintBox.brushes[BRUSH_WIDGIT_MOVE] = CVec4(0.2f, 8, 0.5f, 0);
    // Leaves 3, the bits for x and y, so the 9 in the message is dropped and the move is (0, 2,
    // 0).
    gTMask = 7 & ~4; // z masked out
    w.ExecuteMessage("WidgitMove:0,2,9");
    // The mask is global and outlives the test, so it is set back at once.
    gTMask = 7;
    EXPECT_FALSE(w.IsProjectedMapping());
    ExpectNear(w.GetPolyLine().GetPoint(5), CVec3(5, 2, 0));
    EXPECT_EQ(w.GetPolyLine().GetPoint(0), CVec3(0, 0, 0));
    EXPECT_EQ(w.GetPolyLine().GetPoint(10), CVec3(10, 0, 0));
    // The neighbours are drawn along with the grabbed point; only the far ends stay put.
    EXPECT_GT(w.GetPolyLine().GetPoint(4).y, 0.0f);
}

TEST_F(EditCurve, WidgitRotateRestartsFromTheScratchCopy)
{
    CEditCurve w(Sampled(11, 0.0f, 10.0f, [](float t) { return CVec3(t, 0, 0); }), kZ);
    // The scratch curve holds the line as it was when the drag began. Each message starts from
    // there, so its angle is the whole turn so far, and sending 0.3 twice gives 0.3 rather than
    // 0.6.
    misc.scratchCurve->GetPolyLine() = w.GetPolyLine();
    misc.widgitGrab = CPoint(10, 0);
    misc.transformCentre = CVec3(0, 0, 0);
    misc.rotationAxis = kZ;
    w.ExecuteMessage("WidgitRotate:0.3");
    CEditCurve once = w;
    w.ExecuteMessage("WidgitRotate:0.3"); // the same drag step again: same result
    EXPECT_EQ(Points(w.GetPolyLine()), Points(once.GetPolyLine()));
    // The point lies 10 from the centre, so its height is 10 sin 0.3, about 2.96.
    EXPECT_NEAR(w.GetPolyLine().GetPoint(10).y, 10.0f * std::sin(0.3f), 1e-4f);
}

// ---------------------------------------------------------------------------
// Chunk

using Bytes = std::vector<unsigned char>;

// Every test saves into a temporary folder of its own, which is removed with its contents
// afterwards.
class EditCurveChunk : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A writable array, because mkdtemp replaces the six X's in place with the name it has
        // chosen.
        char pattern[] = "/tmp/morva_editcurve_XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        m_dir = pattern;
    }
    void TearDown() override { std::filesystem::remove_all(m_dir); }

    Bytes Save(CEditCurve& curve)
    {
        std::string const path = m_dir + "/curve.bin";
        SFile file;
        EXPECT_TRUE(file.Open(path.c_str(), SFile::modeWrite));
        EXPECT_TRUE(curve.SaveChunk(&file));
        EXPECT_EQ(file.Close(), 0);
        std::ifstream in(path, std::ios::binary);
        return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    // Returns what RestoreChunk reported. The number of repairs is read after loading, and only if
    // the caller asks for it.
    static bool Load(Bytes const& bytes, CEditCurve& curve, int* repairs = nullptr)
    {
        SFile file;
        EXPECT_TRUE(file.OpenMemory(bytes.data(), bytes.size()));
        bool const ok = curve.RestoreChunk(&file);
        if (repairs)
            *repairs = file.Repairs();
        return ok;
    }

    std::string m_dir;
};

TEST_F(EditCurveChunk, RoundTripKeepsEveryField)
{
    CEditCurve c = Wave();
    c.SetProjectedMapping(false);
    // The tiny z has to come back exactly, since the directions are compared without a tolerance.
    c.SetFreeDir(CVec3(0.6f, -0.8f, 1e-7f));
    c.SetKeptValue(-3.25f);
    Bytes const b = Save(c);
    // Header, 17 bytes of core, the polyline chunk.
    ASSERT_EQ(b.size(), 16u + 17 + 16 + 4 + 101 * 12);
    // The header takes 16 bytes. Its last number, 33, is where the polyline chunk starts: 16 + 17
    // bytes of core.
    EXPECT_EQ(S_LoadLE32(b.data()), 0xED170004u);
    EXPECT_EQ(S_LoadLE32(b.data() + 4), 1u);
    EXPECT_EQ(S_LoadLE32(b.data() + 12), 33u);
    // The core begins with the planar flag in one byte, followed by 12 bytes of free direction and
    // 4 of kept value.
    EXPECT_EQ(b[16], 0);
    EXPECT_EQ(S_LoadLE32(b.data() + 33), 0x23010001u);

    // Begins with other points and another direction, so anything the load failed to replace would
    // show.
    CEditCurve back(Make({{5, 5, 5}}), kY);
    ASSERT_TRUE(Load(b, back));
    EXPECT_FALSE(back.IsProjectedMapping());
    EXPECT_EQ(back.GetFreeDir(), c.GetFreeDir());
    EXPECT_EQ(back.GetKeptValue(), -3.25f);
    EXPECT_EQ(Points(back.GetPolyLine()), Points(c.GetPolyLine()));
    // Copies carry every field too.
    CEditCurve copy;
    copy = back;
    EXPECT_EQ(copy.GetKeptValue(), -3.25f);
    EXPECT_FALSE(copy.IsProjectedMapping());
}

TEST_F(EditCurveChunk, NoPointsLoadsAsAnEmptyCurve)
{
    CEditCurve empty;
    Bytes const withEmptyLine = Save(empty);
    // The same curve with its polyline sub-chunk cut off.
    Bytes noLine(withEmptyLine.begin(), withEmptyLine.begin() + 33);
    // The size in the header has to match the shortened data, or the chunk would claim bytes that
    // aren't there.
    S_StoreLE32(noLine.data() + 8, 33);
    for (Bytes const& b : {withEmptyLine, noLine}) {
        TraceRecorder traces;
        // Starts with 101 points, so the load must clear them even when the chunk brings no line.
        CEditCurve c = Wave();
        EXPECT_TRUE(Load(b, c));
        EXPECT_EQ(c.GetPolyLine().NumPoints(), 0);
        EXPECT_TRUE(c.IsProjectedMapping());
        // Loading without points succeeds but is reported, once for each of the two forms.
        EXPECT_EQ(traces.Asserts(), 1);
    }
}

TEST_F(EditCurveChunk, NumbersThatAreNotFiniteLoadAsZero)
{
    CEditCurve c = Wave();
    Bytes b = Save(c);
    // The core starts at 16 with the flag byte, so the direction is at 17 and, 12 bytes later, the
    // kept value at 29.
    float const bad = NAN;
    std::memcpy(b.data() + 17, &bad, 4);  // free direction x
    std::memcpy(b.data() + 29, &bad, 4);  // kept value
    CEditCurve back;
    int repairs = 0;
    EXPECT_TRUE(Load(b, back, &repairs));
    // Each replaced number counts as one repair, and the load still succeeds.
    EXPECT_EQ(repairs, 2);
    // The x of the wave's direction was 0 to begin with, so putting 0 in place of the bad number
    // gives z again.
    EXPECT_EQ(back.GetFreeDir(), kZ);
    EXPECT_EQ(back.GetKeptValue(), 0.0f);
    EXPECT_EQ(back.GetPolyLine().NumPoints(), 101);
}

} // namespace
