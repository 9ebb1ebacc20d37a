// The capture damping: movement gathered in a frame becomes one left-button
// move; a jump turns damping on, is dropped and halves the factor, which
// then recovers by 1.05 a frame up to 1.
#include "gui/Input.h"
#include "gui/WindowsGUI.h"

#include "GuiAppTest.h"

namespace {

using GuiInputDamping = GuiAppTest;

TEST_F(GuiInputDamping, JumpsHalveTheFactorAndCalmFramesRestoreIt)
{
    struct Case {
        CPoint delta;
        float outsizeBefore;
        bool damping;
        long movedX;  // how far the synthetic pointer moves
        float outsizeAfter;
        bool dampingAfter;
    } const cases[] = {
        {CPoint(10, 0), 1.0f, false, 10, 1.0f, false},    // calm, undamped
        {CPoint(40, 0), 1.0f, false, 0, 0.5f, true},      // a jump: dropped
        {CPoint(40, 0), 0.5f, true, 20, 0.525f, true},    // damped and let through
        {CPoint(3, 4), 0.99f, true, 2, 1.0f, true},       // recovery stops at 1
        {CPoint(-30, 40), 1.0f, true, 0, 0.5f, true},     // length 50
    };
    for (auto const& c : cases) {
        CInput::outsize = c.outsizeBefore;
        CInput::use_outsize = c.damping;
        CInput::sCaptureMouseAbsPos = CPoint(100, 100);
        CInput::sCaptureMouseDelta = CPoint(0, 0);
        CInput::sEndCapture = false;
        CInput::InputMouseEventHandler(c.delta, 0, 3);
        gInput.ApplyCaptureMovement();
        EXPECT_EQ(CInput::sCaptureMouseAbsPos.x, 100 + c.movedX) << c.delta.x << "," << c.delta.y;
        EXPECT_FLOAT_EQ(CInput::outsize, c.outsizeAfter) << c.delta.x << "," << c.delta.y;
        EXPECT_EQ(CInput::use_outsize, c.dampingAfter) << c.delta.x << "," << c.delta.y;
        // The dispatcher saw a left-button move to the synthetic point.
        EXPECT_EQ(gpWindowsGUI->mousePoint, CInput::sCaptureMouseAbsPos);
        EXPECT_TRUE(gpWindowsGUI->IsKeyDown(KEY_MOUSE_LEFT));
    }
    CInput::outsize = 1.0f;
    CInput::use_outsize = false;
}

TEST_F(GuiInputDamping, EventsAfterTheEndAreIgnoredAndTheEndReleases)
{
    CInput::sCaptureMouseDelta = CPoint(0, 0);
    CInput::sEndCapture = false;
    CInput::InputMouseEventHandler(CPoint(5, 5), 0, 0);
    CInput::InputMouseEventHandler(CPoint(5, 5), 0, 3);
    EXPECT_TRUE(CInput::sEndCapture);
    EXPECT_EQ(CInput::sCaptureMouseDelta, CPoint(0, 0));
    gpWindowsGUI->keyDown[KEY_MOUSE_LEFT] = 1;
    gInput.ApplyCaptureMovement();
    EXPECT_FALSE(gpWindowsGUI->IsKeyDown(KEY_MOUSE_LEFT));
    CInput::sEndCapture = false;
}

} // namespace
