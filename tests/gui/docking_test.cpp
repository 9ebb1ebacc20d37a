// Dockable panels: dock sides by drag, stacking along the edges, the last
// panel stretched down, and the panel words.
#include "gui/PanelContents.h"

#include "support/TraceRecorder.h"
#include "GuiAppTest.h"

namespace {

using Docking = GuiAppTest;

// An edge counts as reached when the rectangle crosses it in the 1024 x 768 window. An allowed
// value of 15 admits all four sides and 3 only left and right. The rectangle (900, -5, 1058, 72)
// crosses both the top and the right, and the top wins because it is tested earlier.
TEST_F(Docking, TryDockingTestsLeftTopRightBottomInOrder)
{
    CSToolPanel panel(nullptr);
    struct Case {
        CRect rect;
        unsigned long allowed;
        unsigned long side;
    } const cases[] = {
        {CRect(10, 10, 168, 87), 15, 0},
        {CRect(-5, 10, 153, 87), 15, PANEL_DOCK_LEFT},
        {CRect(-5, 700, 153, 800), 15, PANEL_DOCK_LEFT},  // past a corner: left wins
        {CRect(10, -5, 168, 72), 15, PANEL_DOCK_TOP},
        {CRect(10, -5, 168, 72), 3, 0},                   // side panels never dock on top
        {CRect(900, -5, 1058, 72), 15, PANEL_DOCK_TOP},
        {CRect(900, 10, 1058, 87), 15, PANEL_DOCK_RIGHT},
        {CRect(10, 700, 168, 800), 15, PANEL_DOCK_BOTTOM},
        {CRect(10, 700, 168, 800), 3, 0},
    };
    for (auto const& c : cases) {
        panel.rect = c.rect;
        // Starting docked on the right shows that the old side is cleared even when no new one is
        // found; the hidden flag must survive that.
        panel.flags = PANEL_HIDDEN | PANEL_DOCK_RIGHT;
        panel.TryDocking(c.allowed);
        EXPECT_EQ(panel.flags & PANEL_DOCK_MASK, c.side) << c.rect.left << "," << c.rect.top;
        EXPECT_TRUE(panel.flags & PANEL_HIDDEN);
    }
}

TEST_F(Docking, PanelsStackDownTheirEdgeAndTheLastReachesTheBottom)
{
    CSLayersPanel wide(nullptr), narrow(nullptr);
    wide.rect = CRect(0, 0, 158, 100);
    narrow.rect = CRect(0, 0, 120, 50);
    wide.flags = narrow.flags = PANEL_DOCK_LEFT;
    CRect free(0, 0, kWidth, kHeight);
    // Index 0 is the left side. stackY carries the next free top from one call to the next and
    // last the panel placed most recently, so the order of the calls decides the stacking.
    long stackY[2] = {0, 0};
    CSDockablePanel* last[2] = {};
    wide.UpdateDynamicRect(&free, stackY, last);
    narrow.UpdateDynamicRect(&free, stackY, last);
    // Stacked panels share one column, so the free area loses the widest panel's 158, not 158 +
    // 120.
    EXPECT_EQ(free.left, 158);
    EXPECT_EQ(wide.GetRect(), CRect(0, 0, 158, 100));
    EXPECT_EQ(narrow.GetRect(), CRect(0, 100, 120, 150));
    EXPECT_EQ(last[0], &narrow);
    narrow.Stretch();
    EXPECT_EQ(narrow.GetRect(), CRect(0, 100, 120, kHeight));
}

TEST_F(Docking, StartUpPanelsDockOnBothSides)
{
    // Right: tools, object, material, colour, brush; left: layers, groups.
    long const rightTops[] = {0, 77, 275, 391, 511};
    // Each top is the bottom of the panel before it: the first is 77 high and the second 275 - 77
    // = 198. A change in one height moves every panel below it.
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(Panel(i)->GetRect().left, kWidth - 158) << i;
        EXPECT_EQ(Panel(i)->GetRect().top, rightTops[i]) << i;
    }
    EXPECT_EQ(Panel(4)->GetRect().bottom, kHeight);
    EXPECT_EQ(Panel(5)->GetRect(), CRect(0, 0, 158, 100));
    EXPECT_EQ(Panel(6)->GetRect(), CRect(0, 100, 158, kHeight));
}

TEST_F(Docking, HiddenPanelTakesNoRoomAndKeepsItsPlace)
{
    CRect before = Panel(1)->GetRect();
    Send("!ObjectPanel:Hide:1");
    gui->ComputeLayout();
    EXPECT_EQ(Panel(1)->GetRect(), before);
    // The material panel moves up into the gap at 77, while the hidden panel keeps its old
    // rectangle.
    EXPECT_EQ(Panel(2)->GetRect().top, 77);
    EXPECT_EQ(gui->freeRect.right, kWidth - 158);
    Send("!ObjectPanel:Hide:0");
    gui->ComputeLayout();
    EXPECT_EQ(Panel(2)->GetRect().top, 275);
}

TEST_F(Docking, StretchNeverPutsTheBottomAboveTheTop)
{
    // The panels above the brush panel already reach down to 511, so stretching it to 300 would
    // turn it upside down. It keeps its height of 100 instead.
    app->m_height = 300;
    gui->ComputeLayout();
    CRect brush = Panel(4)->GetRect();
    EXPECT_GE(brush.bottom, brush.top);
    EXPECT_EQ(brush.Height(), 100);
}

TEST_F(Docking, MoveUndocksAndRedocksTheSide)
{
    CSDockablePanel* tools = Panel(0);
    Send("!Tools:SetPos:300,200");
    // A move of zero still repeats the docking test; at (300, 200) no edge is crossed, so the
    // panel lets go of the right side.
    Send("!Tools:Move:0,0");
    EXPECT_EQ(tools->flags & PANEL_DOCK_MASK, 0u);
    gui->ComputeLayout();
    EXPECT_EQ(tools->GetRect(), CRect(300, 200, 458, 277));
    // Dragged past the left edge it docks there on the next layout.
    Send("!Tools:Move:-310,0");
    EXPECT_EQ(tools->flags & PANEL_DOCK_MASK, unsigned(PANEL_DOCK_LEFT));
    gui->ComputeLayout();
    EXPECT_EQ(tools->GetRect().left, 0);
    EXPECT_EQ(tools->GetRect().top, 0);
    // Past the top only it floats.
    Send("!Tools:SetPos:300,200");
    // 200 - 210 puts the top at -10, but a drag of this panel does not dock it there.
    Send("!Tools:Move:0,-210");
    EXPECT_EQ(tools->flags & PANEL_DOCK_MASK, 0u);
}

TEST_F(Docking, APanelDraggedOffTheWindowKeepsItsTitleBarInReach)
{
    CSDockablePanel* tools = Panel(0);
    Send("!Tools:SetPos:300,200");
    Send("!Tools:Move:5000,5000");
    // Far drags are limited in both directions, so that some of the panel can still be grabbed.
    EXPECT_LT(tools->rect.left, kWidth);
    EXPECT_LT(tools->rect.top, kHeight);
    Send("!Tools:Move:-9000,-9000");
    EXPECT_GT(tools->rect.right, 0);
    EXPECT_GT(tools->rect.top + 16, 0);
}

TEST_F(Docking, PanelWordsHideRedrawAndTraceUnknownOnes)
{
    TraceRecorder trace;
    // dirty is reset before each check so that a 6 can only come from the command just sent.
    // END:Move asks for the redraw, START:Move does not.
    gui->dirty = 0;
    Send("!BrushPanel:Hide:1");
    EXPECT_TRUE(Panel(4)->IsHidden());
    EXPECT_EQ(gui->dirty, 6u);
    Send("!BrushPanel:Hide:0");
    EXPECT_FALSE(Panel(4)->IsHidden());
    gui->dirty = 0;
    Send("!BrushPanel:END:Move");
    EXPECT_EQ(gui->dirty, 6u);
    gui->dirty = 0;
    Send("!BrushPanel:END:Other");
    Send("!BrushPanel:START:Move");
    EXPECT_EQ(gui->dirty, 0u);
    Send("!BrushPanel:Pin:1");
    EXPECT_TRUE(Panel(4)->IsPinned());
    Send("!BrushPanel:Pin:0");
    EXPECT_FALSE(Panel(4)->IsPinned());
    Send("!BrushPanel:Spin:1");
    // The panel reports the word it does not know and also declines the command, so the router
    // adds its own trace.
    EXPECT_EQ(trace.Count("unknown panel word \"Spin\""), 1);
    EXPECT_EQ(trace.Count("no listener took \"!BrushPanel:Spin:1\""), 1);
}

TEST(DockingGrid, ToolPositionsFillSixColumns)
{
    // Columns are 25 apart and rows 26: value 11 is column 5 of row 1, so x = 4 + 5 * 25 = 129 and
    // y = 20 + 26 = 46.
    EXPECT_EQ(ToolPosFromVal(0), CPoint(4, 20));
    EXPECT_EQ(ToolPosFromVal(5), CPoint(129, 20));
    EXPECT_EQ(ToolPosFromVal(6), CPoint(4, 46));
    EXPECT_EQ(ToolPosFromVal(11), CPoint(129, 46));
}

} // namespace
