// The menu bar filled from a menu tree: titles, keys, separators and merged
// sub-menus.
#include "app/MenuMgr.h"
#include "app/NativeMenu.h"
#include "platform/MenuStrip.h"
#include "support/TraceRecorder.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Commands for a hand-made tree, numbered from 1 in push order.
class MenuTree {
public:
    // The tree's leaves keep plain pointers to these commands, so the commands live here behind
    // unique_ptr, where a growing vector moves only the owners and not the commands themselves.
    CMenuMgr::CCommand* Command(char const* label)
    {
        m_commands.push_back(std::make_unique<CMenuMgr::CCommand>(label, nullptr));
        // The size is taken after the push, so the first command gets id 1 and 0 is left for a
        // command without a number.
        m_commands.back()->id = static_cast<unsigned>(m_commands.size());
        return m_commands.back().get();
    }
    void Push(char const* path) { root.Push(path, Command(path)); }

    CMenuNode root;

private:
    std::vector<std::unique_ptr<CMenuMgr::CCommand>> m_commands;
};

// An index past the end yields a blank item, so a menu with too few rows fails the expectations on
// its fields instead of reading out of bounds.
SMenuItem const& Item(SMenu const& menu, size_t i)
{
    static SMenuItem const none;
    return i < menu.items.size() ? menu.items[i] : none;
}

} // namespace

TEST(MenuStripFill, LabelsGiveTitlesKeysAndModifiers)
{
    struct Case {
        char const* label;
        char const* title;
        // A letter is held in lower case, a function key by its name, and Space, Tab and Delete as
        // their single character.
        char const* key;
        unsigned long mask;
        char const* shown;  // the key text drawn right of the title
    } const cases[] = {
        {"&Open...\tCtrl+O", "Open...", "o", kMenuCommandMask, "Ctrl+O"},
        {"Select All\tA", "Select All", "a", 0, "A"},
        {"&Help", "Help", "", 0, ""},
        {"Render\tF5", "Render", "F5", 0, "F5"},
        {"Panels\tF12", "Panels", "F12", 0, "F12"},
        {"Stop\tCtrl+F2", "Stop", "F2", kMenuCommandMask, "Ctrl+F2"},
        {"Play\tSPACE", "Play", " ", 0, "Space"},
        {"Hide\tTAB", "Hide", "\t", 0, "Tab"},
        {"Erase\tDelete", "Erase", "\x7f", 0, "Delete"},
        {"Say Ctrl+S", "Say Ctrl+S", "", 0, ""},
        {"A&&B\tx\ty", "AB", "x", 0, "X"},
    };
    // Only a tab starts a key text, and a second tab ends it: "A&&B\tx\ty" gives the key "x", and
    // "Say Ctrl+S" gives none. Both ampersands of "&&" are dropped from the title.
    for (auto const& c : cases) {
        MenuTree tree;
        tree.Push((std::string("&Menu|") + c.label).c_str());
        SXInitMenu(tree.root);
        SMenu const* main = MainMenu();
        ASSERT_EQ(main->items.size(), 1u) << c.label;
        SMenuItem const& title = main->items[0];
        EXPECT_EQ(title.title, "Menu");
        EXPECT_EQ(title.mnemonic, 'M');
        ASSERT_TRUE(title.submenu);
        SMenuItem const& item = Item(*title.submenu, 0);
        EXPECT_EQ(item.title, c.title) << c.label;
        EXPECT_EQ(item.key, c.key) << c.label;
        EXPECT_EQ(item.mask, c.mask) << c.label;
        // The tag is the command's id, which is 1 in each round because every case builds a new
        // tree.
        EXPECT_EQ(item.tag, 1u);
        EXPECT_EQ(MenuKeyText(item), c.shown) << c.label;
    }
}

TEST(MenuStripFill, SameTitlesMergeAndEmptyLeavesSeparate)
{
    MenuTree tree;
    tree.Push("&File|&New");
    tree.Push("&Edit|Undo\tCtrl+Z");
    // An empty last part makes a separator, which still uses up a number, here 3.
    tree.Push("&File|");
    tree.Push("&File|&Export|OBJ...");
    tree.Push("&File|&Export|3DS...");
    // Exact names: the trailing blank makes another menu in the tree, and
    // the bar shows both under their own titles.
    tree.Push("&Edit |Redo");
    SXInitMenu(tree.root);

    SMenu const& bar = *MainMenu();
    ASSERT_EQ(bar.items.size(), 3u);
    EXPECT_EQ(bar.items[0].title, "File");
    EXPECT_EQ(bar.items[1].title, "Edit");
    EXPECT_EQ(bar.items[2].title, "Edit ");
    SMenu const& file = *bar.items[0].submenu;
    ASSERT_EQ(file.items.size(), 3u);
    EXPECT_EQ(file.items[0].title, "New");
    EXPECT_TRUE(file.items[1].separator);
    ASSERT_TRUE(file.items[2].submenu);
    ASSERT_EQ(file.items[2].submenu->items.size(), 2u);
    EXPECT_EQ(file.items[2].submenu->items[1].title, "3DS...");
    // "3DS..." was the fifth push, so its tag is 5 although it is the second row of its sub-menu.
    EXPECT_EQ(file.items[2].submenu->items[1].tag, 5u);
}

TEST(MenuStripFill, TwoMenusOfOneTitleInTheBarBecomeOne)
{
    // The tree keeps "&View" and "View" apart; without the '&' they are one.
    MenuTree tree;
    tree.Push("&View|Front");
    // Back joins the menu that Front opened, after it, so the order of pushes is kept across the
    // merge.
    tree.Push("View|Back");
    SXInitMenu(tree.root);
    ASSERT_EQ(MainMenu()->items.size(), 1u);
    SMenu const& view = *MainMenu()->items[0].submenu;
    ASSERT_EQ(view.items.size(), 2u);
    EXPECT_EQ(view.items[1].title, "Back");

    // A rebuild starts from an empty bar.
    MenuTree other;
    other.Push("&Help|About");
    SXInitMenu(other.root);
    ASSERT_EQ(MainMenu()->items.size(), 1u);
    EXPECT_EQ(MainMenu()->items[0].title, "Help");
}

TEST(MenuStripFill, ALeafIsNoMenuToFill)
{
    MenuTree tree;
    // A node built with a command is a leaf; the tree serves here only to own that command.
    CMenuNode leaf(tree.Command("Item"), "Item");
    TraceRecorder trace;
    SXFillMenu(leaf, MainMenu());
    EXPECT_EQ(trace.Asserts(), 1);
}

TEST(MenuStripFill, TheManagerNumbersItsCommandsFrom64000)
{
    // The manager is shared by the whole process and is not cleared here, so the single menu and
    // the tags from 64000 rely on no earlier pushes.
    CMenuMgr* manager = CMenuMgr::Get();
    manager->Push("&Scene|&Save...\tCtrl+S", nullptr);
    manager->Push("&Scene|&Open...\tCtrl+O", nullptr);
    // Rebuild numbers the commands in push order and fills the bar, so it has to come before the
    // tags are read.
    manager->Rebuild();
    ASSERT_EQ(MainMenu()->items.size(), 1u);
    SMenu const& scene = *MainMenu()->items[0].submenu;
    ASSERT_EQ(scene.items.size(), 2u);
    EXPECT_EQ(scene.items[0].tag, 64000u);
    EXPECT_EQ(scene.items[1].tag, 64001u);
    EXPECT_EQ(scene.items[1].key, "o");
}
