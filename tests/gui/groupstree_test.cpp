// The groups tree: which row a point hits, the commands of each gesture,
// scrolling and its snap, and the fade at the edges.
#include "gui/GroupDisplay.h"
#include "gui/WindowsGUI.h"

#include "app/Misc.h"

#include "ControlTest.h"

#include <gtest/gtest.h>

namespace {

using Log = std::vector<std::string>;

// A (1) holds B (2), which holds C (3), and D (4); E (5) stands alone.
// Rows 14 high from y 0: A 0-14, B 14-28, C 28-42, D 42-56, E 56-70.
class GroupsTree : public ::testing::Test {
protected:
    void SetUp() override
    {
        struct Row {
            long id, parent;
            char const* name;
        };
        for (Row const& r : {Row{1, -1, "A"}, Row{2, 1, "B"}, Row{3, 2, "C"}, Row{4, 1, "D"}, Row{5, -1, "E"}}) {
            SceneTestItem item(r.id, r.parent);
            item.SetName(r.name);
            scene.AddItem(&item);
        }
        scene.Select(nullptr);
        scene.FillTree();
        saved = gpWindowsGUI;
        gpWindowsGUI = &window;
    }
    void TearDown() override { gpWindowsGUI = saved; }

    SString At(long x, long y)
    {
        CEditItem* item = tree.FindItemAt(CPoint(x, y));
        return item ? item->GetName() : SString("-");
    }
    CEditItem* Item(long id) { return scene.LookUpEditItem(id); }
    // The commands of one gesture, with the item selected as its press
    // would leave it (the recorder does not act on them).
    Log Gesture(CEditItem* selected, CPoint from, std::vector<CPoint> path, EMouseButton b = MOUSE_LEFT)
    {
        scene.Select(selected);
        rec.log.clear();
        Drag(tree, from, path, b);
        return rec.log;
    }

    CScene scene;
    CMisc misc;
    CSWindowsGUI window;
    CSWindowsGUI* saved = nullptr;
    CommandRecorder rec{{"Scene", "Misc"}};
    CSGroupDisplay tree{"GroupDisplay", nullptr, CRect(0, 0, 150, 200)};
};

TEST_F(GroupsTree, RowsUnderPoints)
{
    EXPECT_EQ(At(10, 7), "A");
    EXPECT_EQ(At(10, 20), "B");
    EXPECT_EQ(At(10, 30), "C");
    EXPECT_EQ(At(10, 60), "E");
    EXPECT_EQ(At(10, 14), "-");   // a row boundary
    EXPECT_EQ(At(10, 80), "-");   // below the list
    EXPECT_EQ(At(160, 7), "-");   // outside the control

    Item(1)->SetFlag(EF_CLOSED_GROUP, true);  // A's children are not listed
    EXPECT_EQ(At(10, 20), "E");
    Item(1)->SetFlag(EF_CLOSED_GROUP, false);

    tree.scrollOffset = 28;
    EXPECT_EQ(At(10, 7), "C");
    EXPECT_EQ(At(10, 30), "E");
}

TEST_F(GroupsTree, GestureCommands)
{
    struct Case {
        char const* what;
        long selected;  // 0: none
        CPoint from;
        std::vector<CPoint> path;
        EMouseButton button;
        Log sent;
    };
    Case const cases[] = {
        {"press on a row", 2, {10, 20}, {}, MOUSE_LEFT, {"Scene:SelectItem:2"}},
        {"press on empty space", 0, {10, 150}, {}, MOUSE_LEFT, {"Scene:Select:None"}},
        {"drop on another row", 2, {10, 20}, {{10, 40}, {10, 60}}, MOUSE_LEFT,
         {"Scene:SelectItem:2", "Misc:SetParent:5"}},
        {"drop on empty space", 2, {10, 20}, {{10, 150}}, MOUSE_LEFT, {"Scene:SelectItem:2", "Misc:SetParent:-1"}},
        {"drop onto itself", 2, {10, 20}, {{10, 40}, {10, 22}}, MOUSE_LEFT, {"Scene:SelectItem:2"}},
        // Its own child cannot become its parent.
        {"drop onto a descendant", 1, {10, 7}, {{10, 35}}, MOUSE_LEFT, {"Scene:SelectItem:1"}},
        {"right press on an open group", 1, {10, 7}, {}, MOUSE_RIGHT,
         {"Scene:SelectItem:1", "SelectedObject:ClosedGroup:1"}},
        {"right press on empty space", 0, {10, 150}, {}, MOUSE_RIGHT, {}},
    };
    for (auto const& c : cases)
        EXPECT_EQ(Gesture(c.selected ? Item(c.selected) : nullptr, c.from, c.path, c.button), c.sent) << c.what;

    Item(2)->SetFlag(EF_CLOSED_GROUP, true);
    EXPECT_EQ(Gesture(Item(2), {10, 20}, {}, MOUSE_RIGHT), Log({"Scene:SelectItem:2", "SelectedObject:ClosedGroup:0"}));
}

TEST_F(GroupsTree, DropTargetFollowsThePointer)
{
    scene.Select(Item(2));
    tree.On_MouseDown(MOUSE_LEFT, CPoint(10, 20));
    tree.On_MouseMove(CPoint(10, 60));
    EXPECT_TRUE(tree.itemDragging);
    EXPECT_EQ(tree.dropTarget, Item(5));
    tree.On_MouseMove(CPoint(10, 250));  // below the control: scrolls on
    EXPECT_EQ(tree.dropTarget, nullptr);
    EXPECT_EQ(tree.scrollOffset, 2);
    tree.On_MouseUp(CPoint(10, 250));
    EXPECT_FALSE(tree.itemDragging);
    EXPECT_EQ(tree.scrollOffset, 0);  // snapped back to a whole row
}

TEST_F(GroupsTree, ShiftDragScrollsAndSendsNothing)
{
    window.keyDown[KEY_SHIFT] = 1;
    scene.Select(Item(2));
    EXPECT_TRUE(Gesture(Item(2), {10, 20}, {{10, 30}, {10, 0}, {10, -5}}).empty());
    // Down 10 (held at -2, the most it may pull down), up 35, then snapped.
    EXPECT_EQ(tree.scrollOffset, 28);
    EXPECT_FALSE(tree.itemDragging);
}

TEST_F(GroupsTree, ScrollSnapsToWholeRows)
{
    struct Case {
        long offset, snapped;
    };
    for (Case c : {Case{20, 14}, Case{21, 28}, Case{0, 0}, Case{6, 0}, Case{7, 14}, Case{-14, 0}})
        EXPECT_EQ(CSGroupDisplay::SnapScroll(c.offset), c.snapped) << c.offset;

    tree.scrollOffset = 28;
    tree.OnMouseWheel(1.0f, CPoint(10, 10));
    EXPECT_EQ(tree.scrollOffset, 14);  // one step, one row
    tree.OnMouseWheel(-1.2f, CPoint(10, 10));
    EXPECT_EQ(tree.scrollOffset, 28);
}

TEST_F(GroupsTree, RowsFadeAtBothEdges)
{
    // Limits: the top (0) and 12 above the bottom (188).
    struct Case {
        long y, alpha;
    };
    for (Case c : {Case{-20, 0}, Case{-16, 0}, Case{-8, 127}, Case{0, 255}, Case{188, 255}, Case{196, 128},
                   Case{204, 0}, Case{300, 0}})
        EXPECT_EQ(tree.AlphaAtY(c.y), c.alpha) << c.y;
}

TEST_F(GroupsTree, ReachesToItsPanelsBottom)
{
    CSStaticTextPanel panel(nullptr, CRect(100, 50, 258, 554), "");
    CSGroupDisplay inPanel("GroupDisplay", &panel, CRect(4, 20, 154, 500));
    EXPECT_EQ(inPanel.GetRect(), CRect(104, 70, 254, 550));
    panel.rect.bottom = 300;
    EXPECT_EQ(inPanel.GetRect().bottom, 296);
}

} // namespace
