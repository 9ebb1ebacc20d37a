// The move, rotate and scale tools: their drags, speed, mask, the handlers
// of the items and curves, and the matrix builders.
#include "app/ToolTransform.h"
#include "scene/EditCurve.h"
#include "scene/EditMultiLine.h"
#include "scene/ObjProperties.h"
#include "scene/UndoManager.h"

#include "support/ToolDragTest.h"
#include "support/TraceRecorder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

// Tests the transform tools at three depths. The matrix builders and the per-step speed functions
// are called directly. Text commands go through Send to the item and curve handlers, and whole
// mouse drags run through the tool objects. In the last two, the first point of the item's first
// curve is the main probe: it is read before and after an action, and the difference is compared
// with the expected transform. Drag results get a looser tolerance than typed commands, because
// their positions pass through screen pixels.
void ExpectNear(CVec3 const& got, CVec3 const& want, float tolerance = 1e-4f)
{
    EXPECT_NEAR(got.x, want.x, tolerance);
    EXPECT_NEAR(got.y, want.y, tolerance);
    EXPECT_NEAR(got.z, want.z, tolerance);
}

// D3DXVec3TransformCoord takes the point with w = 1 and divides by the resulting w, so the
// translation row counts.
CVec3 Apply(CMat4 const& m, CVec3 const& p)
{
    CVec3 q;
    D3DXVec3TransformCoord(&q, &p, &m);
    return q;
}

TEST(TransformToolMatrices, BuildersKeepTheCentreAndTakeRowVectors)
{
    CVec3 const c(1, 2, 3);
    CMat4 m;
    GetMoveTransform(CVec3(4, 5, 6), &m);
    // Row vectors: the translation is the last row.
    EXPECT_FLOAT_EQ(m.m[12], 4.0f);
    EXPECT_FLOAT_EQ(m.m[14], 6.0f);
    ExpectNear(Apply(m, c), CVec3(5, 7, 9));

    // The axis has length 2 on purpose: the turn must still be 0.5 radians, so the builder may not
    // depend on a unit axis. The same m is reused throughout, so each builder has to overwrite the
    // whole matrix.
    GetRotateTransform(c, CVec3(0, 0, 2), 0.5f, &m);
    ExpectNear(Apply(m, c), c);
    ExpectNear(Apply(m, c + CVec3(1, 0, 0)), c + CVec3(std::cos(0.5f), std::sin(0.5f), 0));

    GetScaleTransform(c, CVec3(2, 3, 4), &m);
    ExpectNear(Apply(m, c), c);
    ExpectNear(Apply(m, c + CVec3(1, 1, 1)), c + CVec3(2, 3, 4));
    GetScaleTransform(c, 0.5f, &m);
    ExpectNear(Apply(m, c + CVec3(2, 2, 2)), c + CVec3(1, 1, 1));
}

TEST(TransformToolSpeed, StepsFollowTheDistanceFromThePress)
{
    // The expected values fit a signed step of x - y times a speed, then 0.02 for the angle or
    // 0.005 for the factor. The speed is 0.1 at the press, 0.119 one pixel away and 2 at 100
    // pixels, and it is still 2 at 500. So {0, 2} at the press gives -2 * 0.1 * 0.02 = -0.004, and
    // {3, 3} cancels to nothing.
    struct Case {
        CPoint step, offset;
        float angle, factor;
    } const cases[] = {
        {{1, 0}, {1, 0}, 0.00238f, 1.0f + 0.119f * 0.005f},
        {{1, 0}, {100, 0}, 0.04f, 1.01f},
        {{1, 0}, {300, 400}, 0.04f, 1.01f},
        {{3, 3}, {50, 50}, 0.0f, 1.0f},
        {{0, 2}, {0, 0}, -0.004f, 0.999f},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(std::to_string(c.offset.x) + "," + std::to_string(c.offset.y));
        EXPECT_NEAR(RotateStepAngle(c.step, c.offset), c.angle, 1e-6f);
        EXPECT_NEAR(ScaleStepFactor(c.step, c.offset), c.factor, 1e-6f);
    }
    EXPECT_EQ(ScaleStepFactor({3, 3}, {50, 50}), 1.0f);
    // A fast leftward step stays a positive factor.
    EXPECT_GT(ScaleStepFactor({-300, 0}, {-300, 0}), 0.0f);
    // A plain linear factor would be 1 - 1000 * 2 * 0.005 = -9 here, which would mirror the item
    // through its centre.
    EXPECT_GT(ScaleStepFactor({0, 1000}, {0, 1000}), 0.0f);
}

// ----------------------------------------------------------------------------

class TransformTool : public ToolDragTest {
protected:
    // Returns a copy, so a value taken before a command stays valid for comparison after it. The
    // item must be a multi-line with at least one curve, since the cast result is not checked.
    CVec3 FirstPoint(CEditItem* item)
    {
        return dynamic_cast<CEditMultiLineBase*>(item)->GetCurve(0)->GetPolyLine().GetPoint(0);
    }
};

// Each chain starts with an index of at least 0 and then rises strictly, so it proves that the
// later handlers are registered as well as ordered.
TEST_F(TransformTool, HandlersAreRegisteredSelectFirst)
{
    auto& scene = CScene::SceneActions();
    EXPECT_GE(scene.IndexOf(&SceneSelect), 0);
    EXPECT_LT(scene.IndexOf(&SceneSelect), scene.IndexOf(&SceneMove));
    auto& items = CEditItem::ItemActions();
    EXPECT_GE(items.IndexOf(&ItemMove), 0);
    EXPECT_LT(items.IndexOf(&ItemMove), items.IndexOf(&ItemRotate));
    EXPECT_LT(items.IndexOf(&ItemRotate), items.IndexOf(&ItemScale));
    auto& curves = CEditCurve::CurveActions();
    EXPECT_GE(curves.IndexOf(&CurveMove), 0);
    EXPECT_LT(curves.IndexOf(&CurveMove), curves.IndexOf(&CurveRotate));
    EXPECT_LT(curves.IndexOf(&CurveRotate), curves.IndexOf(&CurveScale));
}

// Mask 2 lets only y through: a move by 1,2,3 arrives as 0,2,0. With the centre at the origin,
// scaling simply multiplies the coordinate that is let through.
TEST_F(TransformTool, TheMaskKeepsTheAxesLeftOut)
{
    CEditItem* item = MakeLathe();
    Send("!Misc:SetTransformCentre:0,0,0");
    Send("!Scene:TransformMask:2");
    ASSERT_EQ(gTMask, 2);
    CVec3 const p0 = FirstPoint(item);
    Send("!?SelectedItem:Move:1,2,3");
    ExpectNear(FirstPoint(item), p0 + CVec3(0, 2, 0));

    CVec3 const p1 = FirstPoint(item);
    Send("!?SelectedItem:Scale:2");
    ExpectNear(FirstPoint(item), CVec3(p1.x, 2 * p1.y, p1.z));
    EXPECT_FALSE(item->NeedsRebuild());

    // A selected curve takes the same words.
    dynamic_cast<CEditMultiLineBase*>(item)->SelectCurve(0);
    CVec3 const p2 = FirstPoint(item);
    Send("!?SelectedItem:Move:1,2,3");
    ExpectNear(FirstPoint(item), p2 + CVec3(0, 2, 0));
    Send("!?SelectedItem:Scale:0.5");
    // The move just before added 2 to y, hence p2.y + 2 before halving.
    ExpectNear(FirstPoint(item), CVec3(p2.x, 0.5f * (p2.y + 2), p2.z));
}

TEST_F(TransformTool, ScaleHalvesTheDisplacementAndRefusesBadFactors)
{
    CEditItem* item = MakeLathe();
    item->SetMorvaDisplacement(0.4f);
    Send("!Misc:SetTransformCentre:0,0,0");
    CVec3 const p0 = FirstPoint(item);
    Send("!?SelectedItem:Scale:0.5");
    EXPECT_FLOAT_EQ(item->GetProperties().GetOPF(OPF_DISPLACEMENT), 0.2f);
    ExpectNear(FirstPoint(item), p0 * 0.5f);

    // Taken after the valid scale and shared by all the bad words, so a change made by any of them
    // shows. NaN needs its own case because it compares false with everything, including a test
    // for factor <= 0.
    CVec3 const p1 = FirstPoint(item);
    for (char const* bad : {"!?SelectedItem:Scale:0", "!?SelectedItem:Scale:-2", "!?SelectedItem:Scale:nan",
                            "!?SelectedItem:Scale:inf", "!?SelectedItem:Rotate:nan"}) {
        SCOPED_TRACE(bad);
        TraceRecorder trace;
        Send(bad);
        ExpectNear(FirstPoint(item), p1);
        EXPECT_FLOAT_EQ(item->GetProperties().GetOPF(OPF_DISPLACEMENT), 0.2f);
    }
}

TEST_F(TransformTool, AMoveDragFollowsTheMouseAndIsOneUndoStep)
{
    CEditItem* item = MakeLathe();
    CVec3 const p0 = FirstPoint(item);
    long const undoCount = gAppMgr->undoManager.GetCount();
    // Two updates follow the press, yet the count may grow by only one.
    Drag(ToolMove(), {Pixel(CVec3(0, 0, 0)), Pixel(CVec3(0.5f, 0, 0)), Pixel(CVec3(1, 1, 0))});
    ExpectNear(FirstPoint(item), p0 + CVec3(1, 1, 0), 0.02f);
    EXPECT_EQ(gAppMgr->undoManager.GetCount(), undoCount + 1);
    EXPECT_TRUE(gpMessageRouter->GetCurrentAction().IsEmpty());

    gAppMgr->undoManager.PopUndoState();
    // The item is looked up again through the selection, so the check does not rely on the old
    // pointer surviving the undo.
    ExpectNear(FirstPoint(scene->SelectedItem()), p0);
}

TEST_F(TransformTool, RotateAndScaleDragsTurnAboutThePressPoint)
{
    CEditItem* item = MakeLathe();
    CVec3 const press(2, 1, 0);
    Drag(ToolRotate(), {Pixel(press), Pixel(press + CVec3(0.2f, 0, 0))});
    ExpectNear(misc->transformCentre, press, 0.02f);
    ExpectNear(misc->rotationAxis, CVec3(0, 0, 1));

    // The platform holds no axis key: each start sends all axes, so the
    // centre is the press point, never the item's.
    Send("!Scene:TransformMask:1");
    // This start is driven by hand without moving the mouse, which still rests where the previous
    // drag ended. That is why the centre expected below is press + 0.2 in x. Mask 7 is 1 + 2 + 4,
    // replacing the 1 just sent.
    view.dragging = true;
    ToolRotate()->DragStart3D(&view);
    ToolRotate()->DragFinish3D(&view);
    view.dragging = false;
    EXPECT_EQ(gTMask, 7);
    ExpectNear(misc->transformCentre, press + CVec3(0.2f, 0, 0), 0.02f);

    CVec3 const p0 = FirstPoint(item);
    Drag(ToolScale(), {Pixel(CVec3(0, 0, 0)), Pixel(CVec3(0, -1, 0))});
    ExpectNear(misc->transformCentre, CVec3(0, 0, 0), 0.02f);
    // Up the screen is larger.
    EXPECT_GT(FirstPoint(item).y, p0.y);
}

// The action is checked after every update, since one that ended early could go unnoticed if only
// the release were tested. The recorder starts after the setup, so the assert count covers just
// the drag.
TEST_F(TransformTool, WithBonesHiddenARotateDragKeepsItsActionUntilTheRelease)
{
    MakeLathe();
    misc->OnOption(OP_HIDE_BONES, true);
    TraceRecorder trace;
    CVec3 const press(1, 0, 0);
    MouseTo(Pixel(press), Pixel(press));
    ToolRotate()->DragStart3D(&view);
    for (float x : {1.1f, 1.2f, 1.3f}) {
        // The second argument stays at the press point while the first moves, as in a real drag.
        MouseTo(Pixel(CVec3(x, 0, 0)), Pixel(press));
        ToolRotate()->DragUpdate3D(&view);
        EXPECT_EQ(gpMessageRouter->GetCurrentAction(), SString("Rotate"));
    }
    ToolRotate()->DragFinish3D(&view);
    EXPECT_TRUE(gpMessageRouter->GetCurrentAction().IsEmpty());
    EXPECT_EQ(trace.Asserts(), 0);
    misc->OnOption(OP_HIDE_BONES, false);
}

} // namespace
