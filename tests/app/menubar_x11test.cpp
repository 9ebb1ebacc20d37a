// The real program under Xvfb, used from the keyboard as a user would: a
// closed menu leaves the window as it was; the View menu's Fast Edit item
// turns its check mark on, F8 turns it off, and Backspace (which the window
// delivers with F8's old key code) leaves it.
#include "platform/MenuStrip.h"

#include <gtest/gtest.h>

// After gtest: Xlib's macros would clash with its names.
#include "support/ProgramWindow.h"

#include <vector>

namespace {

// The part of the window the strip's first menus open over.
constexpr int kAreaWidth = 640, kAreaHeight = 520;

using Box = PixelBox;

Box Differ(std::vector<unsigned long> const& a, std::vector<unsigned long> const& b, Box const& within)
{
    return DifferingPixels(a, b, kAreaWidth, within);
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

class MenuTreeWindow : public ProgramWindow {
protected:
    std::vector<unsigned long> Settled(AreaTest const& test = nullptr)
    {
        return ProgramWindow::Settled(kAreaWidth, kAreaHeight, test);
    }
    // The View menu opened from the keyboard, as it shows.
    std::vector<unsigned long> ViewMenu()
    {
        Keys("alt+v");
        std::vector<unsigned long> shown = Settled(MenuShown);
        Keys("Escape");
        return shown;
    }
    static bool MenuShown(std::vector<unsigned long> const& pixels) { return !MenuBox(pixels).Empty(); }
    static bool MenuClosed(std::vector<unsigned long> const& pixels) { return MenuBox(pixels).Empty(); }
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
    std::vector<unsigned long> const shut = Settled(MenuClosed);
    EXPECT_TRUE(MenuBox(shut).Empty()) << "Escape left the menu open";
    // What the menu covered is drawn again as it was, the views' corner
    // controls included (the views' edges vary by a shade).
    EXPECT_TRUE(DifferingPixels(closed, shut, kAreaWidth, menu, 4).Empty()) << "the menu left its mark";

    // Down to Fast Edit (past Panels, Quick Hide Panels, a separator and
    // Hide Bones) and run it.
    Keys("alt+v Down Down Down Return");
    Settled(MenuClosed);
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
