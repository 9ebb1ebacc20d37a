// The real program under Xvfb: a panel dragged by its title bar floats where
// it is dropped and docks again when dragged past the window's left edge.
#include "platform/MenuStrip.h"
#include "tools/resgen/Skin.h"

#include <gtest/gtest.h>

// After gtest: Xlib's macros would clash with its names.
#include "support/ProgramWindow.h"

namespace {

// The panel fill as it reaches the screen.
auto const kIsPanelFill = Near((unsigned long)(kPanelFill.r) << 16 | kPanelFill.g << 8 | kPanelFill.b, 0);

using PanelDragX11 = ProgramWindow;

TEST_F(PanelDragX11, TitleBarDragFloatsThePanelAndDocksItPastTheLeftEdge)
{
    // Client-area points sit below the menu strip in the window.
    int const y = kMenuStripHeight;
    // The tool panel starts docked at the top right (1024 - 158 = 866); the
    // probes are points of its title bar that no control covers.
    ASSERT_TRUE(PixelShows(986, y + 10, kIsPanelFill));
    ASSERT_TRUE(PixelShows(714, y + 304, Not(kIsPanelFill)));
    // Dropped in the middle of the views, it floats there.
    Drag(872, y + 8, 600, y + 300);
    EXPECT_TRUE(PixelShows(714, y + 304, kIsPanelFill));
    // Dragged past the left edge, it docks at the top of the left column.
    Drag(600, y + 300, 0, y + 300);
    EXPECT_TRUE(PixelShows(714, y + 304, Not(kIsPanelFill)));
    EXPECT_TRUE(PixelShows(120, y + 10, kIsPanelFill));
    EXPECT_TRUE(morva->Running());
}

} // namespace
