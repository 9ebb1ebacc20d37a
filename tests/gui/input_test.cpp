// Input dispatch: a press captures the generator under it for the whole
// drag; moves, releases, the wheel and key drags reach the right generator.
#include "gui/WindowsGUI.h"

#include "GuiAppTest.h"

#include <string>
#include <vector>

namespace {

// Records every call it receives, as text.
class RecordingGenerator : public CSMouseMessageGenerator {
public:
    // The three drag hooks take no point, so each logs the base class's current at the moment it
    // runs. That makes the log show which position the generator had been given before its hook
    // was called, as in "start 870,30".
    void AnyDragStart() override { log.push_back("start " + Point()); }
    void AnyDragUpdate() override { log.push_back("update " + Point()); }
    void AnyDragFinish() override { log.push_back("finish " + Point()); }
    // Unlike the drag hooks, this logs the point it is handed, which lets a test tell the
    // dispatcher's choice of point from the caller's. The amount is cut to a whole number.
    void OnMouseWheel(float d, CPoint const& pt) override
    {
        log.push_back("wheel " + std::to_string(int(d)) + " " + std::to_string(pt.x) + "," + std::to_string(pt.y));
    }
    void OnKeyDown(unsigned key, CPoint const&) override { log.push_back("keydown " + std::to_string(key)); }
    void OnKeyUp(unsigned key, CPoint const&) override { log.push_back("keyup " + std::to_string(key)); }
    std::string Point() const { return std::to_string(current.x) + "," + std::to_string(current.y); }
    std::vector<std::string> log;
};

// A control that hands out a recording generator.
class GeneratorHolder : public CSPanel {
public:
    GeneratorHolder(CGUIRect* parent, CRect const& r) : CSPanel("holder", parent, r) {}
    // The generator is a member, so the pointer handed out is good only while the holder lives.
    bool GetMessageGenerator(CSMessageGenerator** out) override
    {
        *out = &generator;
        return true;
    }
    SString GetToolTip() override { return ""; }
    RecordingGenerator generator;
};

class GuiInput : public GuiAppTest {
protected:
    void SetUp() override
    {
        GuiAppTest::SetUp();
        gui->ChangeLayout(0);
        gui->ComputeLayout();
        // Two controls in the docked tool panel at (866, 0), below its title
        // bar, in place of its tool buttons (only the title bar's three stay).
        auto& tools = Panel(0)->children;
        // The old buttons are deleted first and RemoveAt then drops their pointers, so the panel
        // keeps no pointer to a deleted child. Deleting leaves the array's size as it was, so the
        // count for RemoveAt is still right.
        for (long i = 3; i < tools.GetSize(); ++i)
            delete tools[i];
        tools.RemoveAt(3, tools.GetSize() - 3);
        // The rectangles are relative to the panel at x 866: a covers 866 to 916 and b 926 to 976,
        // both from y 20 to 80. So kAx (870) falls in a and kBx (930) in b.
        a = new GeneratorHolder(Panel(0), CRect(0, 20, 50, 80));
        b = new GeneratorHolder(Panel(0), CRect(60, 20, 110, 80));
        Panel(0)->AddChild(a);
        Panel(0)->AddChild(b);
        lMousePos = CPoint(-1, -1);
    }
    CSWindowsGUI& wg() { return *gpWindowsGUI; }

    GeneratorHolder* a = nullptr;
    GeneratorHolder* b = nullptr;
    static constexpr long kAx = 870, kBx = 930;
};

using Log = std::vector<std::string>;

TEST_F(GuiInput, ADragPairsStartUpdatesAndFinishOnTheCapturedGenerator)
{
    wg().OnMouseDown(MOUSE_LEFT, MF_LEFT, CPoint(kAx, 30));
    wg().OnMouseMove(MF_LEFT, CPoint(kBx, 30));  // over b, still a's drag
    wg().OnMouseMove(MF_LEFT, CPoint(kBx, 40));
    wg().OnMouseUp(MOUSE_LEFT, CPoint(kBx, 50));
    // The finish carries the release point (y 50), not that of the last move (y 40).
    EXPECT_EQ(a->generator.log, (Log{"start 870,30", "update 930,30", "update 930,40", "finish 930,50"}));
    EXPECT_TRUE(b->generator.log.empty());
    EXPECT_EQ(wg().captured, nullptr);
    // The release moves pressPoint too: it no longer holds the point where the button went down.
    EXPECT_EQ(wg().pressPoint, CPoint(kBx, 50));
}

TEST_F(GuiInput, ASecondButtonGoesToTheCapturedGenerator)
{
    wg().OnMouseDown(MOUSE_LEFT, MF_LEFT, CPoint(kAx, 30));
    wg().OnMouseDown(MOUSE_RIGHT, MF_LEFT | MF_RIGHT, CPoint(kBx, 30));
    EXPECT_EQ(wg().captured, &a->generator);
    EXPECT_TRUE(b->generator.log.empty());
    // The second button changes no capture, but its state is still recorded.
    EXPECT_TRUE(wg().IsKeyDown(KEY_MOUSE_RIGHT));
    // Releasing the left button is enough to end the capture, although the right one has not been
    // released.
    wg().OnMouseUp(MOUSE_LEFT, CPoint(kBx, 30));
    EXPECT_EQ(wg().captured, nullptr);
}

TEST_F(GuiInput, AButtonlessMoveFinishesTheDragExceptDuringAKeyDrag)
{
    wg().OnMouseDown(MOUSE_LEFT, MF_LEFT, CPoint(kAx, 30));
    // No button flag is set, so this move arrives as a finish instead of an update, and the call
    // returns false.
    EXPECT_FALSE(wg().OnMouseMove(0, CPoint(kAx, 32)));
    EXPECT_EQ(a->generator.log, (Log{"start 870,30", "finish 870,32"}));
    EXPECT_EQ(wg().captured, nullptr);

    // OnKeyDown takes no point; the key drag looks for its generator under mousePoint, here b.
    wg().mousePoint = CPoint(kBx, 30);
    wg().OnKeyDown(KEY_DRAG_FIRST);
    ASSERT_EQ(wg().captured, &b->generator);
    // The same flagless move that ended the mouse drag keeps a key drag alive. It adds no update
    // to the log, which holds only the two key entries.
    EXPECT_TRUE(wg().OnMouseMove(0, CPoint(kBx, 34)));
    EXPECT_EQ(wg().captured, &b->generator);
    wg().OnKeyUp(KEY_DRAG_FIRST);
    EXPECT_EQ(b->generator.log, (Log{"keydown 161", "keyup 161"}));
    EXPECT_EQ(wg().captured, nullptr);
}

TEST_F(GuiInput, AMoveToTheSamePointDoesNothing)
{
    wg().OnMouseDown(MOUSE_LEFT, MF_LEFT, CPoint(kAx, 30));
    wg().OnMouseMove(MF_LEFT, CPoint(kAx, 31));
    // Cleared after the first move, so that a request made by the repeated one would show.
    app->renderRequest = false;
    size_t before = a->generator.log.size();
    EXPECT_TRUE(wg().OnMouseMove(MF_LEFT | MF_SHIFT, CPoint(kAx, 31)));
    EXPECT_EQ(a->generator.log.size(), before);
    EXPECT_FALSE(app->renderRequest);
    // The flag bits are still recorded.
    EXPECT_TRUE(wg().IsShiftDown());
}

TEST_F(GuiInput, TheWheelGoesUnderTheLastPointerAndIsIgnoredDuringAPress)
{
    wg().OnMouseMove(0, CPoint(kBx, 30));
    // The point passed here lies over a, but b gets the wheel, with the 930,30 of the last move.
    wg().OnMouseWheel(2, CPoint(kAx, 30));
    EXPECT_EQ(b->generator.log, (Log{"wheel 2 930,30"}));
    EXPECT_TRUE(a->generator.log.empty());
    EXPECT_EQ(wg().captured, nullptr);

    wg().OnMouseDown(MOUSE_LEFT, MF_LEFT, CPoint(kBx, 30));
    wg().OnMouseWheel(3, CPoint(kBx, 30));
    EXPECT_EQ(b->generator.log.size(), 2u);  // the wheel and the drag start only
}

TEST_F(GuiInput, TheWheelAndKeyDragsOverNothingSendAndCaptureNothing)
{
    wg().OnMouseMove(0, CPoint(kWidth + 50, 10));
    wg().OnMouseWheel(1, CPoint(kAx, 30));
    wg().OnKeyDown(KEY_DRAG_LAST);
    EXPECT_EQ(wg().captured, nullptr);
    // Releasing a key that captured nothing must also reach no generator.
    wg().OnKeyUp(KEY_DRAG_LAST);
    EXPECT_TRUE(a->generator.log.empty());
    EXPECT_TRUE(b->generator.log.empty());
}

TEST_F(GuiInput, IdleReachesOnlyTheCapturedGenerator)
{
    struct IdleCounter : RecordingGenerator {
        void OnIdle() override { ++idles; }
        int idles = 0;
    } counter;
    wg().OnIdle();
    // Set by hand, since the counter belongs to no control and no press could reach it.
    wg().captured = &counter;
    wg().OnIdle();
    EXPECT_EQ(counter.idles, 1);
    // The counter is a local, so the capture must be cleared before it goes out of scope.
    wg().captured = nullptr;
}

TEST_F(GuiInput, KeysOutsideTheTableAreNotRecorded)
{
    wg().OnKeyDown(0);
    // This key is only sent, not read back: the call just has to return.
    wg().OnKeyDown(300);
    EXPECT_FALSE(wg().IsKeyDown(0));
    wg().OnKeyDown('Q');
    EXPECT_TRUE(wg().IsKeyDown('Q'));
    wg().OnKeyUp('Q');
    EXPECT_FALSE(wg().IsKeyDown('Q'));
}

} // namespace
