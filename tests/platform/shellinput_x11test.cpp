// Where the real window's input goes: the menu strip sees it first, as a
// native menu bar would, and while one of its menus is open nothing below
// the strip takes any.
#include <gtest/gtest.h>

// After gtest: Xlib's macros would clash with its names.
#include "support/EndToEnd.h"

namespace {

class ShellInput : public EndToEndFlow {};

// The wheel turned over a view zooms it; turned while a strip menu is open
// it zooms nothing, and once the menu closes the window is what it was.
TEST_F(ShellInput, TheWheelReachesNoViewWhileAStripMenuIsOpen)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    CurvedStroke(0.5, 0.45);
    ASSERT_TRUE(WaitForTrace("Command: !Misc:Create:Lathe", 30)) << "no lathe to zoom on";
    Move(endtoend::InView(EView::Front, 0.5, 0.5));
    endtoend::Frame const before = Settled();

    Keys("alt+f");
    Xdo("click --repeat 3 --delay 30 4");
    Keys("Escape");
    endtoend::Frame const closed = Settled();
    EXPECT_EQ(closed.Differ(before), 0) << "the wheel zoomed the view under the open menu";

    // The same wheel with no menu open reaches the view.
    Xdo("click --repeat 3 --delay 30 4");
    EXPECT_GT(Settled().Differ(before), 0) << "the wheel zooms nothing here";
}

} // namespace
