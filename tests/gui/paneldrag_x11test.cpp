// The real program under Xvfb: a panel dragged by its title bar floats where
// it is dropped and docks again when dragged past the window's left edge.
#include "platform/MenuStrip.h"
#include "support/ProgramUnderTest.h"
#include "tools/resgen/Skin.h"

#include <gtest/gtest.h>

// After gtest: Xlib's macros would clash with its names.
#include "support/X11Screen.h"

#include <chrono>
#include <cstdlib>
#include <string>

namespace {

// The panel fill as it reaches the screen.
auto const kIsPanelFill = Near((unsigned long)(kPanelFill.r) << 16 | kPanelFill.g << 8 | kPanelFill.b, 0);

TEST(PanelDragX11, TitleBarDragFloatsThePanelAndDocksItPastTheLeftEdge)
{
    char const* display = std::getenv("MORVA_TEST_DISPLAY");
    if (!display || !*display)
        GTEST_SKIP() << "MORVA_TEST_DISPLAY is not set";
    setenv("DISPLAY", display, 1);

    Program morva(MORVA_BIN_DIR "/morva");
    ASSERT_TRUE(morva.Started());
    ASSERT_TRUE(morva.WaitForLine("GL_", std::chrono::seconds(60)));
    std::string const id = FindMainWindow();
    ASSERT_FALSE(id.empty());
    Window const window = std::strtoul(id.c_str(), nullptr, 10);
    ServerScreen screen(display);
    ASSERT_TRUE(screen.Ok());

    // Client-area points sit below the menu strip in the window.
    int const y = kMenuStripHeight;
    // The tool panel starts docked at the top right (1024 - 158 = 866); the
    // probes are points of its title bar that no control covers.
    ASSERT_TRUE(screen.WaitFor(window, 986, y + 10, kIsPanelFill));
    ASSERT_TRUE(screen.WaitFor(window, 714, y + 304, Not(kIsPanelFill)));
    // Dropped in the middle of the views, it floats there.
    DragInWindow(id, 872, y + 8, 600, y + 300);
    EXPECT_TRUE(screen.WaitFor(window, 714, y + 304, kIsPanelFill));
    // Dragged past the left edge, it docks at the top of the left column.
    DragInWindow(id, 600, y + 300, 0, y + 300);
    EXPECT_TRUE(screen.WaitFor(window, 714, y + 304, Not(kIsPanelFill)));
    EXPECT_TRUE(screen.WaitFor(window, 120, y + 10, kIsPanelFill));
    EXPECT_TRUE(morva.Running());
}

} // namespace
