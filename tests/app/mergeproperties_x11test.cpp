// The real program under Xvfb: Merge Properties opened from the menu strip
// shows its panel at its place; Fine and OK close it, and opened again its
// cell size field shows the new size.
#include "platform/MenuStrip.h"

#include <gtest/gtest.h>

// After gtest: Xlib's macros would clash with its names.
#include "support/ProgramWindow.h"

#include <vector>

namespace {

// The dialog's panel in window pixels: its place in the client area, below
// the strip.
constexpr int kLeft = 350, kTop = 150 + kMenuStripHeight, kWidth = 285, kHeight = 197;
// The grabbed area holds the panel with room around it.
constexpr int kAreaWidth = kLeft + kWidth + 40, kAreaHeight = kTop + kHeight + 40;
// The views' edges are drawn a shade apart from one frame to the next.
constexpr int kSlack = 4;

PixelBox Whole()
{
    PixelBox box;
    box.Add(0, 0);
    box.Add(kAreaWidth - 1, kAreaHeight - 1);
    return box;
}

// A control's box in window pixels from its place in the panel.
PixelBox InPanel(int left, int top, int width, int height)
{
    PixelBox box;
    box.Add(kLeft + left, kTop + top);
    box.Add(kLeft + left + width - 1, kTop + top + height - 1);
    return box;
}

class MergePropertiesWindow : public ProgramWindow {
protected:
    std::vector<unsigned long> Settled(AreaTest const& test = nullptr)
    {
        return ProgramWindow::Settled(kAreaWidth, kAreaHeight, test);
    }
    // A test that the area is as in the reference grab.
    static AreaTest Alike(std::vector<unsigned long> const& reference)
    {
        return [&reference](std::vector<unsigned long> const& pixels) {
            return DifferingPixels(reference, pixels, kAreaWidth, Whole(), kSlack).Empty();
        };
    }
    // A test that the area differs from the reference grab by the panel
    // alone: the dialog is drawn and the menu it came from is gone.
    static AreaTest PanelOnly(std::vector<unsigned long> const& reference)
    {
        return [&reference](std::vector<unsigned long> const& pixels) {
            PixelBox const box = DifferingPixels(reference, pixels, kAreaWidth, Whole(), kSlack);
            return !box.Empty() && box.left >= kLeft - 2 && box.top >= kTop - 2 && box.right <= kLeft + kWidth + 2 &&
                   box.bottom <= kTop + kHeight + 2;
        };
    }
    // Model > Merge Properties from the keyboard: Alt+M opens the first menu
    // of that letter, so the strip is entered at Image and moved left to
    // Model, whose fifth item it is.
    void OpenFromMenu() { Keys("alt+i Left Down Down Down Down Return"); }
    // A named button of the dialog, clicked at its middle.
    void Press(int left, int top, int width, int height) { Click(kLeft + left + width / 2, kTop + top + height / 2); }
};

} // namespace

TEST_F(MergePropertiesWindow, OpensFromTheMenuAndFineThenOkClosesIt)
{
    std::vector<unsigned long> const before = Settled();
    ASSERT_FALSE(before.empty());

    OpenFromMenu();
    std::vector<unsigned long> const shown = Settled(PanelOnly(before));
    PixelBox const panel = DifferingPixels(before, shown, kAreaWidth, Whole(), kSlack);
    ASSERT_FALSE(panel.Empty()) << "the menu item showed no dialog";
    EXPECT_NEAR(panel.left, kLeft, 2);
    EXPECT_NEAR(panel.top, kTop, 2);
    EXPECT_NEAR(panel.Width(), kWidth, 4);
    EXPECT_NEAR(panel.Height(), kHeight, 4);

    Press(189, 68, 83, 24);  // "Fine"
    Press(198, 160, 73, 24); // "OK"
    RestPointer();
    EXPECT_TRUE(DifferingPixels(before, Settled(Alike(before)), kAreaWidth, Whole(), kSlack).Empty())
        << "OK left the dialog shown";

    // Opened again, only the field and the pressed button's highlight may
    // differ: the field shows 0.005 where it showed 0.02.
    OpenFromMenu();
    PixelBox const title = InPanel(4, 4, 165, 45);
    std::vector<unsigned long> const again = Settled(PanelOnly(before));
    PixelBox const field = InPanel(135, 122, 69, 18);
    EXPECT_FALSE(DifferingPixels(shown, again, kAreaWidth, field, kSlack).Empty()) << "the field still shows the old size";
    EXPECT_TRUE(DifferingPixels(shown, again, kAreaWidth, title, kSlack).Empty());
    Keys("Escape");
    EXPECT_TRUE(morva->Running());
}
