// The real program under Xvfb: a panel dragged by its title bar floats where
// it is dropped and docks again when dragged past the window's left edge.
#include "platform/MenuStrip.h"
#include "support/ProgramUnderTest.h"
#include "support/RunCommand.h"
#include "tools/resgen/Skin.h"

#include <gtest/gtest.h>

// After gtest: Xlib's macros would clash with its names.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

namespace {

// The panel fill as it reaches the screen.
bool IsPanelFill(unsigned long pixel)
{
    return ((pixel >> 16) & 255) == kPanelFill.r && ((pixel >> 8) & 255) == kPanelFill.g &&
           (pixel & 255) == kPanelFill.b;
}

class Screen {
public:
    explicit Screen(char const* display) : m_display(XOpenDisplay(display)) {}
    ~Screen()
    {
        if (m_display)
            XCloseDisplay(m_display);
    }
    bool Ok() const { return m_display != nullptr; }
    // Whether the window's pixel (x, y) shows the panel fill, waiting up to
    // a few seconds for the program to draw it so.
    bool WaitForPanelAt(Window window, int x, int y, bool wanted)
    {
        for (int tries = 0; tries < 100; ++tries) {
            if (XImage* image = XGetImage(m_display, window, x, y, 1, 1, AllPlanes, ZPixmap)) {
                bool const fill = IsPanelFill(XGetPixel(image, 0, 0));
                XDestroyImage(image);
                if (fill == wanted)
                    return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return false;
    }

private:
    Display* m_display;
};

// A left-button drag in the window from one point to another, in steps.
void DragInWindow(std::string const& window, int x0, int y0, int x1, int y1)
{
    std::string steps;
    for (int i = 1; i <= 4; ++i)
        steps += " mousemove --window " + window + " " + std::to_string(x0 + (x1 - x0) * i / 4) + " " +
                 std::to_string(y0 + (y1 - y0) * i / 4) + " sleep 0.2";
    RunCommand("xdotool mousemove --window " + window + " " + std::to_string(x0) + " " + std::to_string(y0) +
               " sleep 0.3 mousedown 1 sleep 0.3" + steps + " mouseup 1");
}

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
    Screen screen(display);
    ASSERT_TRUE(screen.Ok());

    // Client-area points sit below the menu strip in the window.
    int const y = kMenuStripHeight;
    // The tool panel starts docked at the top right (1024 - 158 = 866).
    ASSERT_TRUE(screen.WaitForPanelAt(window, 940, y + 40, true));
    ASSERT_TRUE(screen.WaitForPanelAt(window, 620, y + 330, false));
    // Dropped in the middle of the views, it floats there.
    DragInWindow(id, 872, y + 8, 600, y + 300);
    EXPECT_TRUE(screen.WaitForPanelAt(window, 620, y + 330, true));
    // Dragged past the left edge, it docks at the top of the left column.
    DragInWindow(id, 600, y + 300, 0, y + 300);
    EXPECT_TRUE(screen.WaitForPanelAt(window, 620, y + 330, false));
    EXPECT_TRUE(screen.WaitForPanelAt(window, 80, y + 40, true));
    EXPECT_TRUE(morva.Running());
}

} // namespace
