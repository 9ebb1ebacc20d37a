// The view's two one-shot timers count down by the time between frames.
#include "platform/ChildView.h"
#include "gui/Input.h"
#include "gui/WindowsGUI.h"
#include "platform/GLUTShell.h"
#include "platform/GLView.h"
#include "platform/MenuStrip.h"
#include "platform/ToolTip.h"

#include "support/TraceRecorder.h"

#include <GL/freeglut.h>
#include <gtest/gtest.h>

#include <vector>

namespace {

struct Fired {
    int frame;
    unsigned id;
    bool operator==(Fired const& o) const { return frame == o.frame && id == o.id; }
};

// The real view, recording which timer fired on which frame.
class TimedView : public CChildView {
public:
    std::vector<Fired> fired;
    int frame = 0;
    bool rearmInHandler = false;

    void OnTimer(unsigned id) override
    {
        fired.push_back({frame, id});
        CChildView::OnTimer(id);
        if (rearmInHandler && id == PRESS_TIMER)
            StartTimer(1);
    }

    // Runs frames 16 ms apart, as the frame loop does.
    void RunFrames(int count)
    {
        for (int i = 0; i < count; ++i) {
            ++frame;
            timers.Update(0.016f, *this);
        }
    }
};

class Timers : public ::testing::Test {
protected:
    void SetUp() override { timers = CFrameTimers(); }
    void TearDown() override { timers = CFrameTimers(); }
    TimedView view;
};

TEST_F(Timers, TooltipFiresAfter250msAndPressAfter150ms)
{
    view.StartTimer(0);
    view.StartTimer(1);
    view.RunFrames(30);
    EXPECT_EQ(view.fired, (std::vector<Fired>{{10, PRESS_TIMER}, {16, TOOLTIP_TIMER}}));
    EXPECT_FALSE(view.m_timerStarted[0]);
    EXPECT_FALSE(view.m_timerStarted[1]);
    EXPECT_FALSE(timers.IsActive(TOOLTIP_TIMER));
    EXPECT_FALSE(timers.IsActive(PRESS_TIMER));
}

TEST_F(Timers, StartingAgainRestartsTheCountdown)
{
    view.StartTimer(1);
    view.RunFrames(8);
    view.StartTimer(1);
    view.RunFrames(20);
    EXPECT_EQ(view.fired, (std::vector<Fired>{{18, PRESS_TIMER}}));
}

TEST_F(Timers, StoppedTimersDoNotFire)
{
    view.StartTimer(0);
    view.StartTimer(1);
    view.RunFrames(5);
    view.StopTimer(0);
    view.StopTimer(1);
    view.RunFrames(30);
    EXPECT_TRUE(view.fired.empty());
}

TEST_F(Timers, ATimerArmedAgainByItsHandlerFiresAgain)
{
    view.rearmInHandler = true;
    view.StartTimer(1);
    view.RunFrames(20);
    EXPECT_EQ(view.fired, (std::vector<Fired>{{10, PRESS_TIMER}, {20, PRESS_TIMER}}));
    EXPECT_TRUE(view.m_timerStarted[1]);
}

TEST_F(Timers, OneLongFrameFiresBothInIdOrder)
{
    view.StartTimer(1);
    view.StartTimer(0);
    view.frame = 1;
    timers.Update(1.0f, view);
    EXPECT_EQ(view.fired, (std::vector<Fired>{{1, TOOLTIP_TIMER}, {1, PRESS_TIMER}}));
}

TEST_F(Timers, UnknownIdsAreRefusedAndAFiringWithoutStartTraces)
{
    TraceRecorder trace;
    timers.Set(99, 10);
    EXPECT_EQ(trace.Asserts(), 1);
    view.StartTimer(2);
    EXPECT_EQ(trace.Asserts(), 2);
    // A timer armed behind the view's back still fires, with a trace.
    view.SetTimer(PRESS_TIMER, 150, nullptr);
    view.RunFrames(10);
    EXPECT_EQ(view.fired.size(), 1u);
    EXPECT_EQ(trace.Asserts(), 3);
}

} // namespace

namespace {

// What the view passes on to the window GUI and the polled input.
class ChildViewInput : public ::testing::Test {
protected:
    void SetUp() override
    {
        timers = CFrameTimers();
        gpWindowsGUI = &gui;
        gInput.mouse.wheel = 0.0f;
    }
    void TearDown() override
    {
        gpWindowsGUI = nullptr;
        timers = CFrameTimers();
    }
    CSWindowsGUI gui;
    CChildView view;
};

TEST_F(ChildViewInput, AHeldPressNudgesTheWindowGUIOnePixelDown)
{
    view.OnLButtonDown(0x14, CPoint(30, 40));
    view.OnMouseMove(0x14, CPoint(31, 40));
    EXPECT_EQ(gui.mousePoint, CPoint(31, 40));
    view.StartTimer(1);
    for (int i = 0; i < 10; ++i)
        TimerUpdate(0.016f);
    EXPECT_EQ(gui.mousePoint, CPoint(31, 41));
    // Nothing was under the press: the nudge moves the pointer only.
    EXPECT_EQ(gui.pressPoint, CPoint(30, 40));
    EXPECT_TRUE(gui.IsKeyDown(KEY_MOUSE_LEFT));  // the nudge keeps the held flags
    EXPECT_EQ(view.m_lastPoint, CPoint(31, 40));
}

// The pointer leaving the window stands for the keyboard focus lost: an
// open strip menu closes; the tooltip, which tells of the point the pointer
// rests on, goes with its timer, so none comes back for a point the pointer
// has left; and a held arrow's turn ends.
TEST_F(ChildViewInput, ThePointerLeavingTheWindowEndsWhatItHeld)
{
    SMenu bar;
    addSMenuItem(addSSubMenu("File", &bar, 'F'), 1, "New", "n", kMenuCommandMask);
    CMenuStrip strip(bar, [](unsigned, int, void*) { return true; }, [](char const*) { return 10; }, [] {});
    gpMenuStrip = &strip;
    ASSERT_TRUE(strip.OnKeyboard('f', GLUT_ACTIVE_ALT));
    TipAt(10, 10, "Drag panel");
    view.StartTimer(0);
    view.OnKeyDown(KEY_DRAG_FIRST, 0, 0);
    ASSERT_TRUE(gui.IsKeyDown(KEY_DRAG_FIRST));

    PointerLeftWindow();
    gpMenuStrip = nullptr;
    EXPECT_FALSE(strip.IsOpen()) << "the strip's menu stayed open";
    EXPECT_TRUE(TipText().IsEmpty()) << "the tip stayed";
    EXPECT_FALSE(gui.IsKeyDown(KEY_DRAG_FIRST)) << "the arrow stayed held";
    EXPECT_FALSE(timers.IsActive(TOOLTIP_TIMER)) << "the tip's timer went on";
    EXPECT_FALSE(view.m_timerStarted[0]);
}

TEST_F(ChildViewInput, WheelNotchesAddToThePolledInputInHundredths)
{
    view.OnMouseWheel(0, 120, CPoint(1, 1));
    view.OnMouseWheel(0, -120, CPoint(1, 1));
    view.OnMouseWheel(0, 120, CPoint(1, 1));
    EXPECT_FLOAT_EQ(gInput.mouse.wheel, 1.2f);
}

} // namespace
