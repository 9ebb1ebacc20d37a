// The real program under Xvfb, used from the keyboard as a user would: the
// View menu's Fast Edit item turns its check mark on, F8 turns it off, and
// Backspace (which the window delivers with F8's old key code) leaves it.
#include "platform/MenuStrip.h"
#include "support/ProgramUnderTest.h"

#include <gtest/gtest.h>

// After gtest: Xlib's macros would clash with its names.
#include "support/X11Screen.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace {

// The part of the window the strip's first menus open over.
constexpr int kAreaWidth = 640, kAreaHeight = 520;

// The window's top-left area as 0xRRGGBB pixels, read from the root window
// (a window partly off the screen cannot be read itself); what lies off the
// screen reads 0. Empty when nothing can be read.
std::vector<unsigned long> Grab(Display* x, Window window)
{
    Window child;
    int ox = 0, oy = 0;
    if (!XTranslateCoordinates(x, window, DefaultRootWindow(x), 0, 0, &ox, &oy, &child))
        return {};
    int const left = std::max(0, ox), top = std::max(0, oy);
    int const right = std::min(ox + kAreaWidth, DisplayWidth(x, DefaultScreen(x)));
    int const bottom = std::min(oy + kAreaHeight, DisplayHeight(x, DefaultScreen(x)));
    if (right <= left || bottom <= top)
        return {};
    XImage* image = XGetImage(x, DefaultRootWindow(x), left, top, unsigned(right - left), unsigned(bottom - top),
                              AllPlanes, ZPixmap);
    if (!image)
        return {};
    std::vector<unsigned long> pixels(size_t(kAreaWidth) * kAreaHeight, 0);
    for (int y = top; y < bottom; ++y)
        for (int px = left; px < right; ++px)
            pixels[size_t(y - oy) * kAreaWidth + (px - ox)] = XGetPixel(image, px - left, y - top) & 0xFFFFFF;
    XDestroyImage(image);
    return pixels;
}

struct Box {
    int left = kAreaWidth, top = kAreaHeight, right = -1, bottom = -1;
    bool Empty() const { return right < left; }
    int Width() const { return right - left + 1; }
    int Height() const { return bottom - top + 1; }
    void Add(int x, int y)
    {
        left = std::min(left, x);
        right = std::max(right, x);
        top = std::min(top, y);
        bottom = std::max(bottom, y);
    }
};

// The bounding box of the pixels that differ, within the box given.
Box Differ(std::vector<unsigned long> const& a, std::vector<unsigned long> const& b, Box const& within)
{
    Box box;
    for (int y = within.top; y <= within.bottom; ++y)
        for (int x = within.left; x <= within.right; ++x)
            if (a[size_t(y) * kAreaWidth + x] != b[size_t(y) * kAreaWidth + x])
                box.Add(x, y);
    return box;
}

// The pull-down's box: the pixels of the strip's menu colour, which nothing
// else in the window has.
Box MenuBox(std::vector<unsigned long> const& pixels)
{
    constexpr unsigned long kMenuColour = 0xF7F7F5;
    Box box;
    for (int y = 0; y < kAreaHeight; ++y)
        for (int x = 0; x < kAreaWidth; ++x)
            if (pixels[size_t(y) * kAreaWidth + x] == kMenuColour)
                box.Add(x, y);
    return box;
}

class MenuTreeWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        char const* display = std::getenv("MORVA_TEST_DISPLAY");
        if (!display || !*display)
            GTEST_SKIP() << "MORVA_TEST_DISPLAY is not set";
        setenv("DISPLAY", display, 1);
        morva = std::make_unique<Program>(MORVA_BIN_DIR "/morva");
        ASSERT_TRUE(morva->Started());
        ASSERT_TRUE(morva->WaitForLine("GL_", std::chrono::seconds(60)));
        id = FindMainWindow();
        ASSERT_FALSE(id.empty());
        window = std::strtoul(id.c_str(), nullptr, 10);
        x = XOpenDisplay(display);
        ASSERT_NE(x, nullptr);
        // The pointer rests over a view, away from the menus and the panels.
        RunCommand("xdotool mousemove --window " + id + " 700 600 sleep 0.3");
    }
    void TearDown() override
    {
        if (x)
            XCloseDisplay(x);
    }

    void Keys(std::string const& keys) { RunCommand("xdotool key --window " + id + " --delay 150 " + keys); }
    // The area once two grabs in a row agree: the frame has settled.
    std::vector<unsigned long> Settled()
    {
        std::vector<unsigned long> last = Grab(x, window);
        for (int i = 0; i < 40; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(250));
            std::vector<unsigned long> next = Grab(x, window);
            if (!next.empty() && next == last)
                return next;
            last = std::move(next);
        }
        return last;
    }
    // The View menu opened from the keyboard, as it shows.
    std::vector<unsigned long> ViewMenu()
    {
        Keys("alt+v");
        std::vector<unsigned long> shown = Settled();
        Keys("Escape");
        return shown;
    }

    std::unique_ptr<Program> morva;
    std::string id;
    Window window = 0;
    Display* x = nullptr;
};

} // namespace

TEST_F(MenuTreeWindow, FastEditTogglesItsCheckMarkAndBackspaceDoesNot)
{
    std::vector<unsigned long> const closed = Settled();
    ASSERT_FALSE(closed.empty());
    ASSERT_TRUE(MenuBox(closed).Empty());
    std::vector<unsigned long> const off = ViewMenu();
    Box const menu = MenuBox(off);
    ASSERT_FALSE(menu.Empty()) << "Alt+V opened no menu";
    // A pull-down of the View menu's fifteen rows below the strip.
    EXPECT_GE(menu.top, kMenuStripHeight);
    EXPECT_LE(menu.top, kMenuStripHeight + 4);
    EXPECT_GT(menu.Height(), 15 * 12);
    EXPECT_LT(menu.Width(), kAreaWidth / 2);
    EXPECT_TRUE(MenuBox(Settled()).Empty()) << "Escape left the menu open";

    // Down to Fast Edit (past Panels, Quick Hide Panels, a separator and
    // Hide Bones) and run it.
    Keys("alt+v Down Down Down Return");
    std::vector<unsigned long> const on = ViewMenu();
    Box const mark = Differ(off, on, menu);
    ASSERT_FALSE(mark.Empty()) << "Fast Edit shows no check mark";
    EXPECT_LE(mark.Height(), 20) << "more than one row changed";
    EXPECT_LE(mark.Width(), 20) << "more than the check column changed";

    // Backspace leaves it on.
    Keys("BackSpace");
    EXPECT_TRUE(Differ(on, ViewMenu(), menu).Empty()) << "Backspace toggled Fast Edit";

    // F8 turns it off again.
    Keys("F8");
    EXPECT_TRUE(Differ(off, ViewMenu(), menu).Empty()) << "F8 did not toggle Fast Edit";
    EXPECT_TRUE(morva->Running());
}
