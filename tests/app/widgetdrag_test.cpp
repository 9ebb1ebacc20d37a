// A view's drag is the GUI manager's drag view from press to release, so a
// paint stroke renders at once; a widget drag that finds nothing to grab
// starts nothing and stays quiet for its whole length.
#include "gui/MessageGenerator.h"

#include <functional>

#include "scene/EditCurve.h"

#include "support/ToolDragTest.h"
#include "support/TraceRecorder.h"

namespace {

constexpr long kWidgitMoveTool = 14, kWidgitRotateTool = 15;

class ViewDrag : public ToolDragTest {
protected:
    void TearDown() override
    {
        gpToolManager->selectedTool = 0;
        ToolDragTest::TearDown();
    }
    // A press, three moves and a release through the view's generator;
    // checks at each move what the press left behind.
    void Press(CPoint const& from, std::function<void()> const& during)
    {
        gInput.mouse.point = from;
        view.On_MouseDown(MOUSE_LEFT, from);
        for (int i = 1; i <= 3; ++i) {
            CPoint const p(from.x + 20 * i, from.y + 10 * i);
            gInput.mouse.point = p;
            view.On_MouseMove(p);
            during();
        }
        view.On_MouseUp(CPoint(from.x + 60, from.y + 30));
    }
};

TEST_F(ViewDrag, ADragMakesItsViewTheDragViewUntilTheRelease)
{
    gpToolManager->selectedTool = 21;  // pan: no tool object, no selection needed
    EXPECT_EQ(gpGUIRectManager->dragView, nullptr);
    Press(Pixel(CVec3(0, 0, 0)), [&] { EXPECT_EQ(gpGUIRectManager->dragView, &view); });
    EXPECT_EQ(gpGUIRectManager->dragView, nullptr);
}

TEST_F(ViewDrag, AWidgetDragWithNothingToGrabStartsNothingAndTracesNothing)
{
    // A new quad mesh has no point; without a selection the widget tools
    // give way to the select tool.
    struct Case {
        char const* name;
        long tool;
        float aboveHorizon;  // the press this far up, off the ground plane
    };
    Case const cases[] = {
        {"rotate, an empty mesh", kWidgitRotateTool, 0.0f},
        {"move, an empty mesh", kWidgitMoveTool, 0.0f},
        {"rotate, a press off the plane", kWidgitRotateTool, 1.0f},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        Send("!Misc:Create:QMesh");
        gpToolManager->selectedTool = c.tool;
        TraceRecorder trace;
        CPoint press = Pixel(CVec3(-3, 1, 0));
        press.y -= long(c.aboveHorizon * kHeight);
        Press(press, [&] {
            EXPECT_TRUE(gpMessageRouter->GetCurrentAction().IsEmpty());
            EXPECT_FALSE(misc->widgitPreparing);
        });
        EXPECT_EQ(trace.Asserts(), 0);
        // The row's own selection save and command still come, as for any
        // drag of it; no "no listener" trace, as nothing else was sent.
        EXPECT_EQ(trace.Count("no listener"), 0);
        EXPECT_EQ(view.tool, c.tool);
    }
}

} // namespace
