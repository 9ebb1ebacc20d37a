// The menu strip's mouse and keyboard use over a small tree, as pure logic:
// what opens, what runs (once), what it takes and what it passes on.
#include "platform/CmdUI.h"
#include "platform/MenuStrip.h"

#include <GL/freeglut.h>
#include <gtest/gtest.h>

#include <cstring>
#include <utility>
#include <vector>

namespace {

constexpr int kCharWidth = 7;
constexpr unsigned kGridTag = 6;

// File (New Ctrl+N, Open... Ctrl+O, -, Export > OBJ...) and Edit (Select
// All A, Render F5, Grid (checked), Render Again F5).
class MenuStripTest : public ::testing::Test {
protected:
    MenuStripTest()
        : strip(bar,
                [this](unsigned tag, int code, void* extra) {
                    calls.emplace_back(tag, code);
                    if (code == 2 && tag == kGridTag)
                        static_cast<CCmdUI*>(extra)->SetCheck(1);
                    return true;
                },
                [](char const* text) { return kCharWidth * static_cast<int>(std::strlen(text)); },
                [this] { ++redraws; })
    {
        file = addSSubMenu("File", &bar, 'F');
        addSMenuItem(file, 1, "New", "n", kMenuCommandMask);
        addSMenuItem(file, 2, "Open...", "o", kMenuCommandMask);
        addSSep(file);
        exportMenu = addSSubMenu("Export", file);
        addSMenuItem(exportMenu, 3, "OBJ...", "", 0);
        edit = addSSubMenu("Edit", &bar, 'E');
        addSMenuItem(edit, 4, "Select All", "a", 0);
        addSMenuItem(edit, 5, "Render", "F5", 0);
        addSMenuItem(edit, kGridTag, "Grid", "", 0);
        addSMenuItem(edit, 7, "Render Again", "F5", 0);
    }

    // The tags run (code 1), in order.
    std::vector<unsigned> Runs() const
    {
        std::vector<unsigned> runs;
        for (auto const& c : calls)
            if (c.second == 1)
                runs.push_back(c.first);
        return runs;
    }
    int Asks(unsigned tag) const
    {
        int n = 0;
        for (auto const& c : calls)
            n += c.first == tag && c.second == 2;
        return n;
    }
    CPoint Centre(CRect const& r) const { return CPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2); }
    CPoint Title(int i) const { return Centre(strip.TitleRect(i)); }
    CPoint Row(size_t level, int row) const { return Centre(strip.RowRect(level, row)); }
    bool Press(CPoint p) { return strip.OnMouseButton(GLUT_LEFT_BUTTON, GLUT_DOWN, p.x, p.y); }
    bool Release(CPoint p) { return strip.OnMouseButton(GLUT_LEFT_BUTTON, GLUT_UP, p.x, p.y); }
    bool Move(CPoint p) { return strip.OnMouseMotion(p.x, p.y); }
    SMenu const* Open(size_t level) const
    {
        auto menus = strip.OpenMenus();
        return level < menus.size() ? menus[level] : nullptr;
    }

    SMenu bar;
    SMenu* file = nullptr;
    SMenu* exportMenu = nullptr;
    SMenu* edit = nullptr;
    std::vector<std::pair<unsigned, int>> calls;
    int redraws = 0;
    CMenuStrip strip;
};

} // namespace

TEST_F(MenuStripTest, PressDragAndReleaseOnAnItemRunsItOnce)
{
    EXPECT_TRUE(Press(Title(0)));
    EXPECT_EQ(Open(0), file);
    EXPECT_EQ(strip.RowRect(0, 0).top, kMenuStripHeight + 3);
    EXPECT_TRUE(Move(Row(0, 1)));
    EXPECT_EQ(strip.Highlight(), 1);
    EXPECT_TRUE(Release(Row(0, 1)));
    EXPECT_EQ(Runs(), std::vector<unsigned>{2});
    EXPECT_FALSE(strip.IsOpen());
    // Nothing more comes of later events.
    EXPECT_FALSE(Move(Row(0, 1)));
    EXPECT_EQ(Runs().size(), 1u);
}

TEST_F(MenuStripTest, DraggingAcrossTitlesSwitchesMenusAndAClickOpensOne)
{
    Press(Title(0));
    Move(Title(1));
    EXPECT_EQ(Open(0), edit);
    // Released on a title, the menu stays open; a click on an item runs it.
    Release(Title(1));
    EXPECT_EQ(Open(0), edit);
    Move(Title(0));
    EXPECT_EQ(Open(0), file);
    EXPECT_TRUE(Press(Row(0, 0)));
    EXPECT_TRUE(Release(Row(0, 0)));
    EXPECT_EQ(Runs(), std::vector<unsigned>{1});
    // Released on a separator, nothing runs and the menu stays.
    Press(Title(0));
    Release(Title(0));
    Press(Row(0, 2));
    Release(Row(0, 2));
    EXPECT_TRUE(strip.IsOpen());
    EXPECT_EQ(Runs().size(), 1u);
}

TEST_F(MenuStripTest, AClickElsewhereOrEscapeClosesAndTheClickGoesNoFurther)
{
    CPoint const outside(500, 400);
    EXPECT_FALSE(Press(outside));  // closed: the program's own
    EXPECT_FALSE(Release(outside));
    Press(Title(1));
    Release(Title(1));
    int const before = redraws;
    EXPECT_TRUE(Press(outside));
    EXPECT_FALSE(strip.IsOpen());
    EXPECT_GT(redraws, before);  // what the menu covered is drawn again
    EXPECT_TRUE(Release(outside));
    // A second press on the open title closes it.
    Press(Title(1));
    Release(Title(1));
    Press(Title(1));
    EXPECT_FALSE(strip.IsOpen());
    Release(Title(1));
    // Escape.
    Press(Title(1));
    Release(Title(1));
    EXPECT_TRUE(strip.OnKeyboard(27, 0));
    EXPECT_FALSE(strip.IsOpen());
    // Pressed on a title, dragged off everything and released: closed.
    Press(Title(0));
    Move(outside);
    Release(outside);
    EXPECT_FALSE(strip.IsOpen());
    EXPECT_TRUE(Runs().empty());
}

TEST_F(MenuStripTest, SubMenusOpenOnTheirRow)
{
    Press(Title(0));
    Move(Row(0, 3));
    EXPECT_EQ(Open(1), exportMenu);
    EXPECT_EQ(strip.MenuRect(1).left, strip.MenuRect(0).right - 2);
    Move(Row(1, 0));
    EXPECT_EQ(Open(1), exportMenu);
    Release(Row(1, 0));
    EXPECT_EQ(Runs(), std::vector<unsigned>{3});
    // Moving back onto another row of the parent closes the sub-menu.
    Press(Title(0));
    Move(Row(0, 3));
    Move(Row(0, 0));
    EXPECT_EQ(strip.OpenMenus().size(), 1u);
}

TEST_F(MenuStripTest, AltLettersArrowsAndEnter)
{
    EXPECT_FALSE(strip.OnKeyboard('x', GLUT_ACTIVE_ALT));
    EXPECT_TRUE(strip.OnKeyboard('e', GLUT_ACTIVE_ALT));
    EXPECT_EQ(Open(0), edit);
    EXPECT_EQ(strip.Highlight(), 0);
    EXPECT_TRUE(strip.OnSpecial(GLUT_KEY_UP, 0));
    EXPECT_EQ(strip.Highlight(), 3);  // wraps
    strip.OnSpecial(GLUT_KEY_RIGHT, 0);
    EXPECT_EQ(Open(0), file);  // the next title, round to the first
    strip.OnSpecial(GLUT_KEY_DOWN, 0);
    strip.OnSpecial(GLUT_KEY_DOWN, 0);
    EXPECT_EQ(strip.Highlight(), 3);  // the separator is skipped
    strip.OnSpecial(GLUT_KEY_RIGHT, 0);
    EXPECT_EQ(Open(1), exportMenu);
    strip.OnSpecial(GLUT_KEY_LEFT, 0);
    EXPECT_EQ(strip.OpenMenus().size(), 1u);
    strip.OnSpecial(GLUT_KEY_LEFT, 0);
    EXPECT_EQ(Open(0), edit);
    strip.OnSpecial(GLUT_KEY_DOWN, 0);
    // While a menu is open every key is the menu's.
    EXPECT_TRUE(strip.OnKeyboard('a', 0));
    EXPECT_TRUE(strip.OnSpecial(GLUT_KEY_F5, 0));
    EXPECT_TRUE(Runs().empty());
    EXPECT_TRUE(strip.OnKeyboard(13, 0));
    EXPECT_EQ(Runs(), std::vector<unsigned>{5});
    EXPECT_FALSE(strip.IsOpen());
}

TEST_F(MenuStripTest, OnlyCtrlAndFunctionKeyAcceleratorsRun)
{
    struct Case {
        bool special;
        int key;
        int modifiers;
        bool taken;
        unsigned runs;  // 0: nothing
    } const cases[] = {
        {false, 15, GLUT_ACTIVE_CTRL, true, 2},           // Ctrl+O
        {false, 'n', GLUT_ACTIVE_CTRL, true, 1},          // Ctrl+N as a letter
        {true, GLUT_KEY_F5, 0, true, 7},                  // the later F5 item
        {false, 'a', 0, false, 0},                        // typing
        {false, 'A', GLUT_ACTIVE_SHIFT, false, 0},
        {false, 'f', 0, false, 0},                        // not F5
        {false, 1, GLUT_ACTIVE_CTRL, false, 0},           // no Ctrl+A item
        {true, GLUT_KEY_F5, GLUT_ACTIVE_CTRL, false, 0},  // not Ctrl+F5
        {true, GLUT_KEY_F6, 0, false, 0},
        {true, GLUT_KEY_LEFT, 0, false, 0},
    };
    for (auto const& c : cases) {
        calls.clear();
        bool const taken = c.special ? strip.OnSpecial(c.key, c.modifiers)
                                     : strip.OnKeyboard(static_cast<unsigned char>(c.key), c.modifiers);
        EXPECT_EQ(taken, c.taken) << c.key;
        EXPECT_EQ(Runs(), c.runs ? std::vector<unsigned>{c.runs} : std::vector<unsigned>{}) << c.key;
    }
}

TEST_F(MenuStripTest, CheckMarksAreAskedOnceEachTimeAMenuOpens)
{
    Press(Title(1));
    Release(Title(1));
    EXPECT_EQ(Asks(kGridTag), 1);
    EXPECT_EQ(Asks(4), 1);
    EXPECT_TRUE(edit->items[2].checked);
    EXPECT_FALSE(edit->items[0].checked);
    for (int row = 0; row < 4; ++row)
        Move(Row(0, row));
    EXPECT_EQ(Asks(kGridTag), 1);
    strip.OnKeyboard(27, 0);
    strip.OnKeyboard('e', GLUT_ACTIVE_ALT);
    EXPECT_EQ(Asks(kGridTag), 2);
    EXPECT_EQ(Asks(1), 0);  // File was never opened
}
