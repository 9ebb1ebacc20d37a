// The tool a view's drag runs is chosen by the buttons and the Ctrl and Shift
// keys held at its press, as the press's flag word tells them; whatever the
// moves before the press said of the keys is out of date by then.
#include "ViewTest.h"

#include <string>

namespace {

using PressKeys = ViewTest;

constexpr unsigned kNone = 0, kShift = MF_SHIFT, kCtrl = MF_CONTROL, kBoth = MF_SHIFT | MF_CONTROL;

unsigned ButtonFlag(EMouseButton b)
{
    return b == MOUSE_RIGHT ? MF_RIGHT : b == MOUSE_MIDDLE ? MF_MIDDLE : MF_LEFT;
}

TEST_F(PressKeys, TheKeysHeldAtThePressChooseTheToolNotTheKeysOfTheMovesBefore)
{
    struct Case {
        long current;
        EMouseButton button;
        unsigned before;  // the keys the last move before the press carried
        unsigned held;    // the keys held at the press
        long runs;        // Select 0, Create Lathe 1, Create Loft 3, Move 11, Rotate 12,
                          // Scale 13, Pan 21, Orbit 22, Zoom 23
    };
    Case const cases[] = {
        {21, MOUSE_LEFT, kNone, kCtrl, 22},
        {21, MOUSE_LEFT, kNone, kBoth, 23},
        {21, MOUSE_LEFT, kCtrl, kNone, 21},
        {22, MOUSE_LEFT, kCtrl, kShift, 21},
        {23, MOUSE_LEFT, kShift, kCtrl, 22},
        {11, MOUSE_LEFT, kNone, kCtrl, 12},
        {11, MOUSE_LEFT, kBoth, kNone, 11},
        {12, MOUSE_LEFT, kCtrl, kShift, 11},
        {13, MOUSE_LEFT, kShift, kBoth, 13},
        {12, MOUSE_LEFT, kNone, kBoth, 13},
        // The middle button pans, the right one of these rows selects; the
        // keys then turn that tool.
        {0, MOUSE_MIDDLE, kNone, kCtrl, 22},
        {11, MOUSE_MIDDLE, kCtrl, kNone, 21},
        {21, MOUSE_RIGHT, kNone, kShift, 3},
        {21, MOUSE_RIGHT, kNone, kBoth, 1},
        {22, MOUSE_RIGHT, kShift, kNone, 0},
    };
    AddSelected(FacingSquare(1.0f));
    CS3DView* front = View(VIEW_FRONT);
    CPoint const c = Centre(front);
    CSWindowsGUI& w = *gpWindowsGUI;
    for (Case const& k : cases) {
        SCOPED_TRACE("tool " + std::to_string(k.current) + " button " + std::to_string(int(k.button)) +
                     " keys before " + std::to_string(k.before) + " at the press " + std::to_string(k.held));
        SetTool(k.current);
        unsigned const buttons = ButtonFlag(k.button);
        w.OnMouseMove(k.before, CPoint(c.x - 5, c.y));
        w.OnMouseDown(k.button, buttons | k.held, c);
        EXPECT_EQ(front->tool, k.runs);
        w.OnMouseMove(buttons | k.held, CPoint(c.x + 8, c.y + 3));
        w.OnMouseUp(k.button, CPoint(c.x + 8, c.y + 3));
        // What the drag started with stays its tool to the end.
        EXPECT_EQ(front->tool, k.runs);
        EXPECT_EQ(w.captured, nullptr);
    }
}

} // namespace
