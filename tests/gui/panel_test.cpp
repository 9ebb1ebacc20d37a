// Panels: parent-relative rectangles, edge-exclusive hits, hidden panels and
// which render passes draw them.
#include "app/Editor.h"
#include "gui/DockablePanel.h"
#include "gui/Panel.h"

#include "GuiAppTest.h"

namespace {

// Counts its draws instead of painting, so a test can tell whether Render reached it. The fixed
// tooltip shows that a lookup got as far as a panel of this kind.
class CountingPanel : public CSPanel {
public:
    CountingPanel(CGUIRect* parent, CRect const& r) : CSPanel("counting", parent, r) {}
    void RenderPanel() override { ++drawn; }
    SString GetToolTip() override { return "counting"; }
    int drawn = 0;
};

// Rectangles go in relative to the parent and GetRect gives them back absolute, with the offsets
// of the whole chain added. The child's (10, 10) becomes (110, 60) under a root at (100, 50), and
// the grandchild's (1, 2) becomes (111, 62).
TEST(GuiPanel, NestedPanelsStoreParentRelativeRects)
{
    CountingPanel root(nullptr, CRect(100, 50, 300, 250));
    auto* child = new CountingPanel(&root, CRect(10, 10, 20, 20));
    root.AddChild(child);
    auto* grandchild = new CountingPanel(child, CRect(1, 2, 3, 4));
    child->AddChild(grandchild);
    EXPECT_EQ(child->GetRect(), CRect(110, 60, 120, 70));
    EXPECT_EQ(grandchild->GetRect(), CRect(111, 62, 113, 64));
}

// A panel covers left <= x < right and top <= y < bottom: (29, 39) is the last point inside and x
// = 30 is already out.
TEST(GuiPanel, RightAndBottomEdgesAreOutside)
{
    CountingPanel panel(nullptr, CRect(10, 20, 30, 40));
    struct Case {
        CPoint pt;
        bool in;
    } const cases[] = {
        {CPoint(10, 20), true}, {CPoint(29, 39), true},  {CPoint(30, 25), false},
        {CPoint(15, 40), false}, {CPoint(9, 25), false}, {CPoint(15, 19), false},
    };
    for (auto const& c : cases)
        EXPECT_EQ(panel.HitTest(c.pt), c.in) << c.pt.x << "," << c.pt.y;
}

TEST(GuiPanel, HiddenPanelAnswersNothingEvenOverAChild)
{
    CountingPanel panel(nullptr, CRect(0, 0, 100, 100));
    panel.AddChild(new CountingPanel(&panel, CRect(0, 0, 50, 50)));
    SString tip;
    // The lookup must succeed while the panel is visible; otherwise the failures below would not
    // prove that hiding causes them.
    EXPECT_TRUE(panel.FindToolTip(CPoint(10, 10), &tip));
    EXPECT_EQ(tip, "counting");
    panel.SetHidden(true);
    tip = "";
    EXPECT_FALSE(panel.HitTest(CPoint(10, 10)));
    EXPECT_FALSE(panel.OverPanel(CPoint(10, 10)));
    EXPECT_FALSE(panel.FindToolTip(CPoint(10, 10), &tip));
    CSMessageGenerator* gen = nullptr;
    EXPECT_FALSE(panel.FindMessageGenerator(CPoint(10, 10), &gen));
    panel.Render();
    EXPECT_EQ(panel.drawn, 0);
}

using GuiPanelPasses = GuiAppTest;

TEST_F(GuiPanelPasses, DockedPanelsDrawOnlyInAGuiPass)
{
    CountingPanel docked(nullptr, CRect(0, 0, 10, 10));
    // Only the parent gets a dock flag. The child has none of its own, so its count shows that it
    // is drawn or skipped together with its parent.
    docked.flags = PANEL_DOCK_LEFT;
    auto* child = new CountingPanel(&docked, CRect(0, 0, 5, 5));
    docked.AddChild(child);
    CountingPanel floating(nullptr, CRect(0, 0, 10, 10));
    struct Case {
        unsigned passes;
        int docked, floating;
    } const cases[] = {{1, 0, 1}, {2, 0, 1}, {3, 0, 1}, {4, 1, 1}, {7, 1, 1}};
    for (auto const& c : cases) {
        // The panels live through all the cases, so the counters start again from zero for each
        // one.
        docked.drawn = floating.drawn = child->drawn = 0;
        // The bit of value 4 decides for the docked panel: 1, 2 and 3 lack it and draw nothing,
        // while 4 and 7 have it.
        CEditor::Get()->renderFlags = c.passes;
        docked.Render();
        floating.Render();
        EXPECT_EQ(docked.drawn, c.docked) << "passes " << c.passes;
        EXPECT_EQ(child->drawn, c.docked) << "passes " << c.passes;
        EXPECT_EQ(floating.drawn, c.floating) << "passes " << c.passes;
    }
}

TEST(GuiPanel, EditTextHolderAndDialogDefaults)
{
    CEditTextDialog holder(nullptr);
    EXPECT_EQ(holder.name.GetLength(), 1);
    // Plain char may be signed, in which case this byte would read as -75; the cast makes the
    // comparison hold on either kind of platform.
    EXPECT_EQ(static_cast<unsigned char>(holder.name[0]), 181);
    EXPECT_EQ(holder.GetToolTip(), "EditText");
    EXPECT_EQ(holder.GetRect(), CRect(100, 100, 400, 400));
    EXPECT_EQ(holder.parent, nullptr);
    EXPECT_EQ(holder.OnInitDialog(), 1);
}

} // namespace
