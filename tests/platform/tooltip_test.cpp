// Where the tooltip goes: below the point, to its left past the middle, and
// always inside the client area.
#include "platform/ToolTip.h"

#include <gtest/gtest.h>

TEST(ToolTip, PlacedBelowThePointOnTheSideAwayFromTheEdge)
{
    // Text 80 x 15 gives a 100 x 16 tip; the client area is 1024 x 768.
    struct Case {
        long x, y;
        CRect expected;
    } const cases[] = {
        {100, 100, CRect(100, 119, 200, 135)},  // left half: from the point
        {512, 100, CRect(512, 119, 612, 135)},  // the middle itself: still right
        {513, 100, CRect(413, 119, 513, 135)},  // past the middle: to the left
        {0, 0, CRect(0, 19, 100, 35)},
        {1000, 300, CRect(900, 319, 1000, 335)},
        {480, 300, CRect(480, 319, 580, 335)},
        {60, 300, CRect(60, 319, 160, 335)},
        {100, 760, CRect(100, 752, 200, 768)},   // at the bottom: kept inside
        {2000, 900, CRect(924, 752, 1024, 768)}, // off the area: inside
        {-50, -50, CRect(0, 0, 100, 16)},
    };
    for (auto const& c : cases) {
        CRect const r = TipRect(c.x, c.y, 80, 15, 1024, 768);
        EXPECT_EQ(r, c.expected) << c.x << "," << c.y;
    }
}

TEST(ToolTip, NarrowAreasAndLongTextsStayInside)
{
    EXPECT_EQ(TipRect(90, 10, 60, 15, 200, 100), CRect(90, 29, 170, 45));
    // From the left half, a long text is moved left until it fits.
    EXPECT_EQ(TipRect(50, 10, 150, 15, 200, 100), CRect(30, 29, 200, 45));
    // Past the middle, a long text would start left of the area.
    EXPECT_EQ(TipRect(150, 10, 160, 15, 200, 100), CRect(0, 29, 180, 45));
    // Wider than the area: it starts at the left edge.
    EXPECT_EQ(TipRect(150, 10, 400, 15, 200, 100).left, 0);
}

TEST(ToolTip, ShownAndHiddenWithoutAWindow)
{
    TipAt(10, 10, "Pin: Keep this panel visible");
    EXPECT_EQ(TipText(), "Pin: Keep this panel visible");
    TipHide();
    EXPECT_TRUE(TipText().IsEmpty());
    TipAt(10, 10, "");
    EXPECT_TRUE(TipText().IsEmpty());
}
