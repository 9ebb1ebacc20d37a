// The select tool: clicks that pick an object or a curve of the selected
// object, rectangles and loops that pick by box centre, the scene's words,
// and the loop's row raster.
#include "app/SelectContext.h"
#include "app/ToolManager.h"
#include "app/ToolSelect.h"
#include "render/FrameDamage.h"
#include "render/FramePasses.h"
#include "scene/EditMultiLine.h"
#include "scene/MessageData.h"

#include "support/ToolDragTest.h"
#include "support/TraceRecorder.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <string>

namespace {

// ----------------------------------------------------------------------------
// Clicks and shapes through the tool's 3D drag

class SelectTool : public ToolDragTest {
protected:
    // Two lathes stand four units apart along x, a at the origin and b to its right. The selection
    // is cleared last, so every test starts with nothing selected whatever making the lathes
    // selected.
    void SetUp() override
    {
        ToolDragTest::SetUp();
        a = MakeLathe();
        b = MakeLathe(CVec3(4, 0, 0));
        scene->Select(nullptr);
    }
    // A point on the surface of the lathe nearest the camera.
    CPoint OnLathe(CVec3 const& offset) const { return Pixel(CVec3(0.75f, 0.5f, 0.0f) + offset); }
    // A pixel up and to the left of both lathes, for clicks that must miss.
    CPoint Empty() const { return Pixel(CVec3(-6, 3, 0)); }

    CEditItem* a = nullptr;
    CEditItem* b = nullptr;
};

// The click must also finish its selecting state, which is read both through the scene and from
// the tool itself.
TEST_F(SelectTool, ClickPicksAnObjectAndAMissDeselectsIt)
{
    Click(OnLathe(CVec3(0, 0, 0)));
    EXPECT_EQ(scene->SelectedItem(), a);
    EXPECT_FALSE(scene->IsSelecting());
    EXPECT_EQ(ToolSelect()->selecting, 0);

    Click(Empty());
    EXPECT_EQ(scene->SelectedItem(), nullptr);
}

// A curve tool's press deselects through "Select:None" each time: with
// nothing selected it must not cost the frame a pass. Something deselected
// changes what the panels show, and the views redraw where it drew, no
// scene whole and no GUI pass.
TEST_F(SelectTool, DeselectingChangesThePanelsAndWhereItDrewOnlyWhenSomethingWasSelected)
{
    scene->Select(a);
    // The GUI flags, the view flags and the frame's damage are all cleared after the Select, so
    // what is read below comes from the deselection alone.
    gpGUIRectManager->dirty = 0;
    g_DirtyViewManager.ClearDirtyFlags();
    gFrame.Reset();
    Send("!Scene:Select:None");
    EXPECT_EQ(scene->SelectedItem(), nullptr);
    EXPECT_EQ(gpGUIRectManager->dirty, 0ul) << "the panels follow what they show, with no GUI pass";
    EXPECT_EQ(g_DirtyViewManager.viewMask, 0u) << "a deselection marked the views whole";
    SViewPart const& part = gFrame.ViewPart(VIEW_FRONT);
    // Exactly one damaged box is required before its corners are read: the view redraws just the
    // bounding box of the item that was deselected.
    ASSERT_EQ(part.boxes, 1);
    CBoundingBox const& drawn = *a->GetBBox();
    EXPECT_EQ(part.lo[0], drawn.min);
    EXPECT_EQ(part.hi[0], drawn.max);

    // The same message with nothing selected must leave no damage at all.
    gpGUIRectManager->dirty = 0;
    gFrame.Reset();
    Send("!Scene:Select:None");
    EXPECT_EQ(gpGUIRectManager->dirty, 0ul);
    EXPECT_FALSE(gFrame.ViewPart(VIEW_FRONT).Any());
}

TEST_F(SelectTool, WithAnObjectSelectedAClickPicksAmongItsSubObjectsOnly)
{
    // The same click is made twice. With a selected it only looks among a's curves, misses and
    // deselects; with nothing selected it then picks b.
    scene->Select(a);
    // Another object is not a sub-object: the click misses and deselects.
    Click(OnLathe(CVec3(4, 0, 0)));
    EXPECT_EQ(scene->SelectedItem(), nullptr);
    Click(OnLathe(CVec3(4, 0, 0)));
    EXPECT_EQ(scene->SelectedItem(), b);

    // A curve of the selected object is picked and the object stays.
    CPolyLine const& curve = dynamic_cast<CEditMultiLineBase*>(b)->GetCurve(0)->GetPolyLine();
    // Aims at a point of b's own first curve, so the click has a sub-object to hit while b is
    // selected.
    Click(Pixel(curve.GetPoint(2)));
    EXPECT_EQ(scene->SelectedItem(), b);
    EXPECT_TRUE(b->IsSubObjectSelected());
    EXPECT_TRUE(scene->IsCurveSelected());
}

TEST_F(SelectTool, ADragThatEndsOnAnItemWithACreationToolChosenMakesAddCurveCurrent)
{
    struct Case {
        E_TOOL chosen;
        bool hit;
        E_TOOL after;
    } const cases[] = {
        {1, true, 6},   // Create Lathe, a right drag picks: go on with Add Curve
        {1, false, 1},  // nothing picked: the creation tool stays
        {11, true, 11}, // Move does not deselect: it stays
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.chosen);
        // Without this, the lathe picked by one case would still be selected in the next, and a
        // click would then search only its curves.
        scene->Select(nullptr);
        // The field is written directly, so the tool is current without a tool change message
        // having been sent.
        gpToolManager->selectedTool = c.chosen;
        Click(c.hit ? OnLathe(CVec3(0, 0, 0)) : Empty());
        EXPECT_EQ(gpToolManager->selectedTool, c.after);
    }
}

TEST_F(SelectTool, ARectangleDrawnEitherWaySelectsTheItemWhoseCentreItHolds)
{
    Send("!Scene:SelectType:1");
    ASSERT_EQ(ToolSelect()->selectType, 1);
    CVec3 const centre = b->GetBBox()->Center();
    // The corners are named by world direction, but pixel rows count downwards: hi.y is the
    // smaller row, which makes (lo.x, hi.y) the top left corner on screen.
    CPoint const lo = Pixel(centre + CVec3(-1, -1, 0)), hi = Pixel(centre + CVec3(1, 1, 0));
    struct Case {
        char const* what;
        CPoint from, to;
        CEditItem* expected;
    } const cases[] = {
        {"top-left to bottom-right", CPoint(lo.x, hi.y), CPoint(hi.x, lo.y), b},
        {"bottom-right to top-left", CPoint(hi.x, lo.y), CPoint(lo.x, hi.y), b},
        {"bottom-left to top-right", lo, hi, b},
        {"around nothing", Empty(), Pixel(CVec3(-5, 2, 0)), nullptr},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        scene->Select(nullptr);
        // The middle point moves only sideways, so the rectangle passes through a state with no
        // height. The selection must come from the final corner.
        Drag(ToolSelect(), {c.from, CPoint((c.from.x + c.to.x) / 2, c.from.y), c.to});
        EXPECT_EQ(scene->SelectedItem(), c.expected);
    }
}

TEST_F(SelectTool, ALoopSelectsTheItemWhoseCentreItHolds)
{
    // Type 2 picks by a freehand loop, where type 1 above picks by a rectangle.
    Send("!Scene:SelectType:2");
    CVec3 const centre = a->GetBBox()->Center();
    std::vector<CPoint> loop;
    // A circle of radius 1.5 round a's centre, in steps of 15 degrees. Step 24 comes back to the
    // start, giving 25 points, and b's centre, four units away, stays outside.
    for (int i = 0; i <= 24; ++i) {
        float const t = 6.2831853f * static_cast<float>(i) / 24.0f;
        loop.push_back(Pixel(centre + CVec3(1.5f * std::cos(t), 1.5f * std::sin(t), 0)));
    }
    Drag(ToolSelect(), loop);
    EXPECT_EQ(scene->SelectedItem(), a);
    // Each position of the drag, the first and the last included, has become a point of the loop.
    EXPECT_EQ(ToolSelect()->loop.polyline.NumPoints(), 25);
}

TEST_F(SelectTool, ASelectTypeOutOfRangeAssertsAndSelectsNothing)
{
    Send("!Scene:SelectType:3");
    // Recording begins after the type was sent, so both asserts counted below come from the drag.
    TraceRecorder trace;
    Drag(ToolSelect(), {OnLathe(CVec3(0, 0, 0)), OnLathe(CVec3(4, 0, 0))});
    EXPECT_EQ(scene->SelectedItem(), nullptr);
    EXPECT_EQ(trace.Asserts(), 2);
}

TEST_F(SelectTool, WorldToProjTakesOnlyAWholeInvertibleFiniteMatrix)
{
    CToolSelect* tool = ToolSelect();
    // Scales by 2 and moves by 1 on each axis. The inverse therefore scales by 0.5 and moves by -1
    // * 0.5 = -0.5, which is what elements 0 and 12 are checked for.
    std::string const good = "2,0,0,0,0,2,0,0,0,0,2,0,1,1,1,1";
    Send(("!Scene:SetWorldToProj:" + good).c_str());
    EXPECT_FLOAT_EQ(tool->worldToProj.m[0], 2.0f);
    EXPECT_FLOAT_EQ(tool->projToWorld.m[0], 0.5f);
    EXPECT_FLOAT_EQ(tool->projToWorld.m[12], -0.5f);
    // Each of these starts with 1 while the accepted matrix starts with 2, so a rejected message
    // that still changed part of the state would show in element 0.
    for (char const* bad : {"1,0,0,0,0,1,0,0,0,0,1,0,0,0,0",         // 15 values
                            "1,0,0,0,0,1,0,0,0,0,1,0,0,0,0,1,5",     // 17 values
                            "1,0,0,0,0,1,0,0,0,0,1,0,0,0,0,nan",     // not finite
                            "1,0,0,0,0,1,0,0,0,0,1,0,0,0,0,1e99",    // beyond a float
                            "1,0,0,0,0,1,0,0,0,0,0,0,0,0,0,1",       // singular
                            "1,0,0,0,0,1,0,0,0,0,1,0,0,0,0,1x"}) {   // stray text
        SCOPED_TRACE(bad);
        Send((std::string("!Scene:SetWorldToProj:") + bad).c_str());
        EXPECT_FLOAT_EQ(tool->worldToProj.m[0], 2.0f);
        EXPECT_FLOAT_EQ(tool->projToWorld.m[0], 0.5f);
    }
}

// A 2D drag raises the selecting state at its start and drops it at its finish, but picks nothing
// and leaves the current selection alone.
TEST_F(SelectTool, SelectNoneAndTheTwoDimensionalDragOnlySelectAndClear)
{
    scene->Select(a);
    Send("!Scene:Select:None");
    EXPECT_EQ(scene->SelectedItem(), nullptr);

    CSMap2DView map;
    scene->Select(a);
    ToolSelect()->DragStart2D(&map);
    EXPECT_TRUE(scene->IsSelecting());
    ToolSelect()->DragFinish2D(&map);
    EXPECT_FALSE(scene->IsSelecting());
    EXPECT_EQ(scene->SelectedItem(), a);
}

// The scene reports the select tool's own state, word by word.
TEST_F(SelectTool, TheScenesSelectModeIsTheToolsSelectingState)
{
    // The steps form one sequence, each starting from the mode the last one left. Select:None
    // keeps an open selection at mode 1, either clean-up word ends it, and a second clean-up is
    // harmless at 0.
    struct Step {
        char const* word;
        int32_t mode;
    } const steps[] = {{"Select:Prepare", 1}, {"Select:None", 1},  {"Select:CleanUp2D", 0},
                       {"Select:Prepare", 1}, {"Select:CleanUp", 0}, {"Select:CleanUp", 0}};
    for (Step const& s : steps) {
        Send((SString("!Scene:") + s.word).c_str());
        EXPECT_EQ(scene->GetSelectMode(), s.mode) << s.word;
        EXPECT_EQ(scene->IsSelecting(), s.mode != 0) << s.word;
        EXPECT_EQ(ToolSelect()->selecting, s.mode) << s.word;
    }
    ToolSelect()->selecting = 1;
    EXPECT_TRUE(scene->IsSelecting()) << "the scene keeps no copy of its own";
    // Put back by hand, since no clean-up word follows to end the state set above.
    ToolSelect()->selecting = 0;
}

// ----------------------------------------------------------------------------
// The loop's rows

CLoop Loop(std::vector<CPoint> const& points)
{
    CLoop loop;
    for (CPoint const& p : points)
        loop.AddPoint(p);
    loop.Finish();
    return loop;
}

// A point is inside when it lies between a pair of crossings of its row, ends included. On row 120
// the notched shape crosses at 100, 120, 180 and 200: x = 110 and x = 190 are inside, x = 150 is
// in the gap. Rows are kept from 0 to 1023 only, while x has no such limit.
TEST(LoopRaster, InLoopFollowsTheCrossingsOfEachRow)
{
    std::vector<CPoint> const diamond = {{150, 100}, {200, 150}, {150, 200}, {100, 150}};
    // A notch from the top: (150,150) is a turning vertex inside.
    std::vector<CPoint> const notched = {{100, 100}, {150, 150}, {200, 100}, {200, 300}, {100, 299}};
    // Reaching past the raster on every side.
    std::vector<CPoint> const wide = {{500, -50}, {1500, 1100}, {-700, 1101}};
    struct Case {
        char const* what;
        // A reference to one of the shapes above, which outlive the table.
        std::vector<CPoint> const& points;
        CPoint p;
        bool inside;
    } const cases[] = {
        {"convex: middle", diamond, {150, 150}, true},
        {"convex: top vertex", diamond, {150, 100}, true},
        {"convex: on a crossing", diamond, {200, 150}, true},
        {"convex: right of it", diamond, {201, 150}, false},
        {"convex: above it", diamond, {150, 99}, false},
        {"convex: bottom vertex", diamond, {150, 200}, true},
        {"convex: below it", diamond, {150, 201}, false},
        {"concave: left arm", notched, {110, 120}, true},
        {"concave: in the notch", notched, {150, 120}, false},
        {"concave: right arm", notched, {190, 120}, true},
        {"concave: turning vertex row", notched, {125, 150}, true},
        {"concave: on the turning vertex", notched, {150, 150}, true},
        {"concave: below the notch", notched, {150, 200}, true},
        {"wide: first row kept", wide, {500, 0}, true},
        {"wide: row -1 dropped", wide, {500, -1}, false},
        {"wide: last row kept", wide, {400, 1023}, true},
        {"wide: row 1024 dropped", wide, {400, 1024}, false},
        {"wide: x left of the raster", wide, {-100, 1000}, true},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Loop(c.points).InLoop(c.p), c.inside);
    }
}

// Points lying on only two rows are too few even when they enclose an area: (10,50), (90,50),
// (40,60) gives an empty range, with the first row equal to the end row.
TEST(LoopRaster, FewerThanThreeRowsHoldNothing)
{
    struct Case {
        char const* what;
        std::vector<CPoint> points;
    } const cases[] = {
        {"no points", {}},
        {"one point", {{10, 10}}},
        {"two points", {{10, 10}, {50, 90}}},
        {"one row", {{10, 50}, {90, 50}, {40, 50}, {70, 50}}},
        {"one row, then one more", {{10, 50}, {90, 50}, {40, 60}}},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        CLoop const loop = Loop(c.points);
        EXPECT_EQ(loop.GetFirstRow(), loop.GetEndRow());
        // Not even the loop's own points count as inside.
        for (CPoint const& p : c.points)
            EXPECT_FALSE(loop.InLoop(p));
    }
}

TEST(LoopRaster, CrossingsKeepTheirXOutsideTheRasterAndRowsAreRebuilt)
{
    // On row 200 the vertex gives the crossing at 100, and the closing edge from (-500,300) back
    // to (-500,100) gives the one at -500. Clamping x to the raster would lose the point at -200
    // between them.
    CLoop loop = Loop({{-500, 100}, {100, 200}, {-500, 300}});
    ASSERT_NE(loop.GetRow(200), nullptr);
    EXPECT_EQ(loop.GetRow(200)->crossings, (std::vector<long>{-500, 100}));
    EXPECT_TRUE(loop.InLoop(CPoint(-200, 200)));
    // A second Finish over other points starts from empty rows.
    loop.Clear();
    // The new points reach down to row 30 only, so row 200 can still be fetched but must no longer
    // hold the old crossings.
    for (CPoint p : {CPoint(10, 10), CPoint(20, 20), CPoint(0, 30)})
        loop.AddPoint(p);
    loop.Finish();
    EXPECT_TRUE(loop.GetRow(200)->crossings.empty());
    EXPECT_FALSE(loop.InLoop(CPoint(-200, 200)));
}

TEST(LoopRaster, HugeAndNaNPointsFinishAtOnceAndHoldOnlyTheirRows)
{
    // Points as far out as an integer goes: the raster walks only its own
    // rows, and no conversion overflows.
    CLoop loop = Loop({{LONG_MIN, LONG_MIN}, {LONG_MAX, 500}, {0, LONG_MAX}, {LONG_MIN, 600}});
    // The rows are cut to the raster, and the end row is one past the last: 0 to 1024 covers rows
    // 0 to 1023.
    EXPECT_EQ(loop.GetFirstRow(), 0);
    EXPECT_EQ(loop.GetEndRow(), 1024);

    // Projected points behind the eye or through a singular matrix.
    float const nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        char const* what;
        CMat4 toProj;
        std::vector<CVec3> points;
    };
    CMat4 singular;
    // Every element becomes zero, so this matrix sends all points to the same place with a w of
    // zero.
    for (float& v : singular.m)
        v = 0.0f;
    CMat4 const identity;
    Case const cases[] = {
        {"NaN points", identity, {{nan, 0, 0}, {0.5f, nan, 0}, {0, 0.5f, 0}, {-0.5f, -0.5f, 0}}},
        {"huge points", identity, {{1e30f, -1e30f, 0}, {-1e30f, 0.2f, 0}, {0.3f, 1e30f, 0}}},
        {"singular matrix", singular, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        CSelectLoop shape;
        shape.SetMatrix(c.toProj, identity);
        for (CVec3 const& p : c.points)
            shape.polyline.AddPoint(p);
        shape.Finalise();
        // The queries are as extreme as the points: after Finalise, a NaN or a huge position must
        // be answered with false in every case.
        EXPECT_FALSE(shape.Inside(CVec3(nan, nan, 0)));
        EXPECT_FALSE(shape.Inside(CVec3(1e30f, 1e30f, 0)));
    }
}

} // namespace
