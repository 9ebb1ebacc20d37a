// Chooser buttons: the option grid's hit test and placement, clicks that
// never open the grid, the tool-set, view-layout and image-map choosers.
#include "gui/ChooserButtons.h"
#include "gui/TextMenuControls.h"
#include "platform/FileDialog.h"

#include "ControlTest.h"
#include "GuiAppTest.h"
#include "support/ScriptedAnswers.h"

#include <gtest/gtest.h>

namespace {

using Log = std::vector<std::string>;

// A grid chooser that records the options and button clicks it gets.
class TestChooser : public CSMultiButtonControl {
public:
    TestChooser(CPoint pos, CPoint size, CPoint grid, CPoint option, long count)
        : CSMultiButtonControl(nullptr, pos, size, grid, option, count)
    {
    }
    void RenderOpenOption(long, CPoint const&) override {}
    long GetBaseOption() override { return 0; }
    void RenderBaseOption(long) override {}
    void OnClickOption(long i) override { chosen.push_back(i); }
    // -100 cannot be an option index, so one list can show both kinds of click and their order.
    void OnClickButton() override { chosen.push_back(-100); }
    std::vector<long> chosen;
};

using GuiChooser = GuiAppTest;

TEST_F(GuiChooser, OptionAtNeedsAPointInsideAnExistingOption)
{
    // Origin (108, 108): 3 x 2 cells of 10, five options.
    TestChooser c(CPoint(100, 100), CPoint(20, 20), CPoint(3, 2), CPoint(10, 10), 5);
    // An option's index is row * 3 + column, counted from the origin: (127,127) is 19 in on both
    // axes, so row 1, column 1 and index 4. The origin's own lines, x 108 and y 108, are outside,
    // and so are the far edges at x 138 and y 128.
    struct Case {
        CPoint p;
        long index;  // -1: none
    } const cases[] = {
        {CPoint(108, 115), -1}, {CPoint(115, 108), -1}, {CPoint(109, 109), 0}, {CPoint(118, 109), 1},
        {CPoint(137, 117), 2},  {CPoint(138, 109), -1}, {CPoint(109, 119), 3}, {CPoint(127, 127), 4},
        {CPoint(129, 119), -1},  // the sixth cell exists, the sixth option does not
        {CPoint(109, 128), -1}, {CPoint(50, 50), -1},
    };
    for (Case const& k : cases) {
        // Starts as a value no row expects, and is read only when the call reports a hit.
        long i = -7;
        bool const hit = c.GetOptionAt(k.p, &i);
        EXPECT_EQ(hit ? i : -1, k.index) << k.p.x << "," << k.p.y;
    }
}

TEST_F(GuiChooser, GridsStayInsideTheWindow)
{
    // A grid opens 8 right of and below its button and is then pushed back by its full size: 3 *
    // 20 = 60 from the right, 2 * 20 = 40 from the bottom. Zero wins over that push, so a grid of
    // 1100 by 1100 in the 1024 by 768 window still starts at the top left.
    struct Case {
        CPoint button;
        CPoint grid, option;
        CPoint origin;
    } const cases[] = {
        {CPoint(100, 100), CPoint(3, 2), CPoint(20, 20), CPoint(108, 108)},
        {CPoint(1000, 100), CPoint(3, 2), CPoint(20, 20), CPoint(1024 - 60, 108)},   // past the right edge
        {CPoint(100, 740), CPoint(3, 2), CPoint(20, 20), CPoint(108, 768 - 40)},     // past the bottom
        {CPoint(-30, -20), CPoint(3, 2), CPoint(20, 20), CPoint(0, 0)},              // negative
        {CPoint(500, 300), CPoint(11, 11), CPoint(100, 100), CPoint(0, 0)},          // larger than the window
    };
    for (Case const& k : cases) {
        TestChooser c(k.button, CPoint(16, 16), k.grid, k.option, k.grid.x * k.grid.y);
        EXPECT_EQ(c.GetOptionChooserOrigin(), k.origin) << k.button.x << "," << k.button.y;
    }
    // Text menus keep room for their frame: 6 more across, 8 more down.
    CMenuOption rows[3] = {{0, "a", "!x:a"}, {0, "b", "!x:b"}, {0, "c", "!x:c"}};
    // A menu opens 10 right of and 24 below its position. The 166 is a row width of 160 plus 6,
    // and the 62 is three rows of 18 plus 8.
    struct MenuCase {
        CPoint pos;
        CPoint origin;
    } const menus[] = {
        {CPoint(100, 100), CPoint(110, 124)},
        {CPoint(1000, 100), CPoint(1024 - 166, 124)},
        {CPoint(100, 750), CPoint(110, 768 - 62)},
        {CPoint(-40, 10), CPoint(0, 34)},
    };
    for (MenuCase const& m : menus) {
        CSTextMenuControl menu(nullptr, m.pos, CPoint(72, 16), rows, 3, "Menu");
        EXPECT_EQ(menu.GetOptionChooserOrigin(), m.origin) << m.pos.x << "," << m.pos.y;
    }
}

TEST_F(GuiChooser, ReleaseOverTheGridChoosesAndOnTheButtonClicks)
{
    TestChooser c(CPoint(100, 100), CPoint(20, 20), CPoint(3, 2), CPoint(10, 10), 5);
    Drag(c, CPoint(101, 101), {CPoint(125, 115)});  // released over option 1
    Drag(c, CPoint(101, 101), {});                   // (101,101) is left of the grid: the button
    Drag(c, CPoint(101, 101), {CPoint(400, 400)});   // elsewhere: nothing
    // Two entries for three gestures: the release away from both grid and button chose nothing.
    EXPECT_EQ(c.chosen, std::vector<long>({1, -100}));
    EXPECT_EQ(gui->floater, nullptr);
    // The press claims the window's floater at once, although the grid is still closed, and the
    // release must give it back.
    c.On_MouseDown(MOUSE_LEFT, CPoint(101, 101));
    EXPECT_EQ(gui->floater, &c);
    EXPECT_FALSE(c.open);  // opens on movement
    c.On_MouseMove(CPoint(112, 112));
    EXPECT_TRUE(c.open);
    // (112,112) is 4 in from the origin on both axes, within the first cell.
    EXPECT_EQ(c.hovered, 0);
    c.On_MouseUp(CPoint(112, 112));
    EXPECT_FALSE(c.open);
    EXPECT_EQ(gui->floater, nullptr);
}

TEST_F(GuiChooser, LayoutOptionZeroTogglesBetweenOneViewAndTheLastLayout)
{
    CSMultiViewLayoutButton layout(gui->views[0], CPoint(0, 0));
    // A press and release on the button, wherever the layout has put it.
    auto click = [&layout] { Drag(layout, layout.GetRect().TopLeft() + CSize(5, 5), {}); };
    ASSERT_EQ(gui->layout, 3);
    // With several views showing, option 0 goes to the single view and remembers layout 3 for the
    // next click.
    click();
    EXPECT_EQ(gui->layout, 0);
    click();
    EXPECT_EQ(gui->layout, 3);
    // A chosen multi-view layout is the one option 0 comes back to.
    Drag(layout, layout.GetRect().TopLeft() + CSize(5, 5), {layout.GetOptionChooserOrigin() + CSize(25, 25)});
    EXPECT_EQ(gui->layout, 4);
    // Layout 4 has replaced 3 as the remembered one, so going to the single view and back must end
    // at 4.
    click();
    EXPECT_EQ(gui->layout, 0);
    click();
    EXPECT_EQ(gui->layout, 4);
}

TEST_F(GuiChooser, LayoutOfAViewTheManagerDoesNotKnowSendsNothing)
{
    CommandRecorder rec({"GUIManager"});
    // A complete view, but not one of the window's own, so there is no index to put in the
    // command.
    CSPerspective3DView stranger;
    stranger.Init(0);
    CSMultiViewLayoutButton layout(&stranger, CPoint(0, 0));
    layout.OnClickOption(2);
    EXPECT_TRUE(rec.log.empty());
    CSMultiViewLayoutButton known(gui->views[6], CPoint(0, 0));
    known.OnClickOption(2);
    // The command carries the option first and then the view's index among the window's views.
    EXPECT_EQ(rec.log, Log({"GUIManager:SetViewLayout:2,6"}));
}

TEST_F(GuiChooser, ToolSetClickChoosesItsFirstToolAndShowsToolTipsWhileOpen)
{
    CommandRecorder rec({"ToolManager"});
    E_TOOL const set[3] = {11, 12, 13};
    CSMultiToolButton tools(set, 3, nullptr, CPoint(200, 200), CPoint(24, 24));
    // The release is on the button and not on an option, so the first tool of the set, 11, is
    // chosen.
    Drag(tools, CPoint(205, 205), {});
    EXPECT_EQ(rec.log, Log({"ToolManager:SetTool:tMove"}));

    SString tip;
    tools.On_MouseDown(MOUSE_LEFT, CPoint(205, 205));
    ASSERT_TRUE(tools.open);  // a tool set opens at once
    // While the grid is open the tip belongs to the option under the pointer: y 230 is over the
    // second tool, and y 290 is past the third, where there is no tip.
    EXPECT_TRUE(tools.FindToolTip(CPoint(205, 230), &tip));
    EXPECT_EQ(tip, "Rotate");
    EXPECT_FALSE(tools.FindToolTip(CPoint(205, 290), &tip));
    tools.On_MouseUp(CPoint(205, 260));
    EXPECT_EQ(rec.log.back(), "ToolManager:SetTool:tScale");
    // Once closed, the button answers for itself again, and its tip names the tool now selected,
    // as the next lines check.
    EXPECT_TRUE(tools.FindToolTip(CPoint(205, 205), &tip));
    gpToolManager->selectedTool = 12;
    EXPECT_EQ(tools.GetToolTip(), "Rotate");
}

TEST_F(GuiChooser, ImageMapClickMakesItsMapKindActiveAndItsGridGrowsWithTheImages)
{
    CommandRecorder rec({"PaintBox"});
    CSMultiImageMapButton map(nullptr, CPoint(300, 300), CPoint(32, 32), CPoint(48, 48), 5);
    Drag(map, CPoint(305, 305), {});
    EXPECT_EQ(rec.log, Log({"PaintBox:SetActiveTexture:5"}));
    // The side is the smallest one, from 3 up, whose square is greater than the number of images,
    // so a cell is always left over. Eight images fit 3 * 3 = 9, but nine need 4, and 100 need 11
    // because 10 * 10 would be exactly full.
    struct Case {
        long images, side;
    } const cases[] = {{0, 3}, {3, 3}, {8, 3}, {9, 4}, {20, 5}, {100, 11}};
    for (Case const& k : cases)
        EXPECT_EQ(CSMultiImageMapButton::GridSide(k.images), k.side) << k.images;
}

TEST_F(GuiChooser, ImageMapRightReleaseLoadsTheChosenFileIntoThePaintBox)
{
    CommandRecorder rec({"PaintBox"});
    CSMultiImageMapButton map(nullptr, CPoint(300, 300), CPoint(32, 32), CPoint(48, 48), 2);
    {
        // The scripted answer stands in for the user's choice in the file panel, so the test does
        // not wait for one.
        ScriptedAnswers answers({"/tmp/maps/stone.jpg"});
        Drag(map, CPoint(305, 305), {}, MOUSE_RIGHT);
    }
    EXPECT_EQ(rec.log, Log({"PaintBox:SetActiveTexture:2", "PaintBox:LoadTexture:/tmp/maps/stone.jpg"}));
    EXPECT_EQ(g_FileDialogExtMode, 1);
    rec.log.clear();
    {
        // One answer serves two gestures because only the first asks for a file. Cancelling still
        // leaves the map kind made active, but nothing is loaded; the release outside sends no
        // command at all.
        ScriptedAnswers answers({"cancel"});
        Drag(map, CPoint(305, 305), {}, MOUSE_RIGHT);
        Drag(map, CPoint(305, 305), {CPoint(400, 400)}, MOUSE_RIGHT);  // released outside: no panel
    }
    EXPECT_EQ(rec.log, Log({"PaintBox:SetActiveTexture:2"}));
}

} // namespace
