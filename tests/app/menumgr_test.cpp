// The menu manager: key texts, which command a key runs and when, commands
// run and asked by id, the menu path, and the tree built from label paths.
#include "app/MenuMgr.h"
#include "platform/CmdUI.h"
#include "platform/MenuStrip.h"
#include "support/TraceRecorder.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// A handler that logs its runs and reports a check mark.
class LogHandler : public CMenuHandler {
public:
    LogHandler(std::vector<std::string>& log, char const* name) : m_log(log), m_name(name) {}
    void DoCommand() override { m_log.push_back(m_name); }
    void UpdateUI(CCmdUI* ui) override { ui->SetCheck(1); }

private:
    std::vector<std::string>& m_log;
    std::string m_name;
};

class MenuMgr : public ::testing::Test {
protected:
    void SetUp() override { manager->Clear(); }
    void TearDown() override { manager->Clear(); }

    void Push(char const* label, char const* name) { manager->Push(label, new LogHandler(log, name)); }
    // A press and release as the window GUI delivers them; whether the
    // menu took the press and the release.
    std::pair<bool, bool> Press(unsigned key, unsigned typed = 0)
    {
        bool const down = manager->OnKeyDown(key, typed);
        bool const up = manager->OnKeyUp(key);
        return {down, up};
    }

    CMenuMgr* manager = CMenuMgr::Get();
    std::vector<std::string> log;
};

} // namespace

TEST_F(MenuMgr, KeyTextsGiveCodesAndModifiers)
{
    struct Case {
        char const* label;
        unsigned code;
        bool ctrl, shift;
    } const cases[] = {
        {"A|Item\tK", 'K', false, false},
        {"A|Item\t5", '5', false, false},
        {"A|Item\tF1", MENU_KEY_FUNCTION + 1, false, false},
        {"A|Item\tF8", MENU_KEY_FUNCTION + 8, false, false},
        {"A|Item\tF9", MENU_KEY_FUNCTION + 9, false, false},
        {"A|Item\tF10", MENU_KEY_FUNCTION + 10, false, false},
        {"A|Item\tF12", MENU_KEY_FUNCTION + 12, false, false},
        {"A|Item\tTAB", 146, false, false},
        {"A|Item\tSPACE", MENU_KEY_SPACE, false, false},
        {"A|Item\tDelete", 147, false, false},
        {"A|Item\tCtrl+Q", 'Q', true, false},
        {"A|Item\tShift+x", 'x', false, true},
        // The key is the text after the last tab.
        {"A|Tab\tX\tY", 'Y', false, false},
        // No tab, no key, whatever the label says.
        {"A|Save Ctrl+S", 0, false, false},
        {"A|", 0, false, false},
    };
    for (Case const& c : cases) {
        CMenuMgr::CCommand command(c.label, nullptr);
        EXPECT_EQ(command.keyCode, c.code) << c.label;
        EXPECT_EQ(command.Ctrl, c.ctrl) << c.label;
        EXPECT_EQ(command.Shift, c.shift) << c.label;
    }
    // No F-key text takes a code a key press delivers (F1 to F12 arrive
    // as 129 to 140, the codes of Ctrl+A to Ctrl+L and Backspace).
    for (int n = 1; n <= 12; ++n) {
        CMenuMgr::CCommand command(("A|F\tF" + std::to_string(n)).c_str(), nullptr);
        EXPECT_GT(command.keyCode, 255u) << n;
    }
}

TEST_F(MenuMgr, KeyTextsOfNoKnownFormAreRefused)
{
    for (char const* label : {"A|Item\t", "A|Item\tF0", "A|Item\tFx", "A|Item\tF20", "A|Item\tF100",
                              "A|Item\tCtrl+", "A|Item\tCtrl-Q", "A|Item\tCtrl+QQ", "A|Item\tAlt+Q",
                              "A|Item\tShift+", "A|Item\tSpace", "A|Item\tEscape"}) {
        TraceRecorder trace;
        CMenuMgr::CCommand command(label, nullptr);
        EXPECT_EQ(command.keyCode, 0u) << label;
        EXPECT_FALSE(command.Ctrl || command.Shift) << label;
        EXPECT_EQ(trace.Count("is not a key"), 1) << label;
    }
}

TEST_F(MenuMgr, KeyDownTakesTheKeyAndKeyUpRunsTheCommand)
{
    Push("&Edit|&Deselect\tSPACE", "deselect");
    Push("&Edit|Delete\tDelete", "delete");
    Push("&Edit|Posing Mode\tU", "posing");

    EXPECT_TRUE(manager->OnKeyDown('U'));
    EXPECT_TRUE(log.empty());
    EXPECT_TRUE(manager->OnKeyUp('U'));
    EXPECT_EQ(log, std::vector<std::string>{"posing"});

    log.clear();
    EXPECT_EQ(Press(147), std::make_pair(true, true));
    EXPECT_EQ(Press('Q'), std::make_pair(false, false));
    EXPECT_EQ(Press(0), std::make_pair(false, false));
    EXPECT_EQ(log, std::vector<std::string>{"delete"});
}

TEST_F(MenuMgr, SpaceIsTheSpaceBarAndNeverTheFiveKey)
{
    Push("&Edit|&Deselect\tSPACE", "deselect");
    // The window gives both keys code 53; the typed character tells them
    // apart, and the release (which carries none) follows its press.
    EXPECT_EQ(Press(53, '5'), std::make_pair(false, false));
    EXPECT_EQ(Press(53), std::make_pair(false, false));
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(Press(53, ' '), std::make_pair(true, true));
    EXPECT_EQ(log, std::vector<std::string>{"deselect"});
    // The next plain 53 release is '5' again.
    EXPECT_FALSE(manager->OnKeyUp(53));
    EXPECT_EQ(log.size(), 1u);
}

TEST_F(MenuMgr, NoPlainKeyRunsAFunctionKeyOrACtrlBinding)
{
    Push("&View|Fast Edit\tF8", "fast edit");
    Push("&Morva|Quit\tCtrl+Q", "quit");
    Push("&Edit|Shifted\tShift+X", "shifted");
    // Backspace and Ctrl+H arrive as 136, F8 as 136 too; F1 to F12 as 129
    // to 140: the menu runs none of them (the menu strip runs F-keys).
    for (unsigned key = 129; key <= 140; ++key)
        EXPECT_EQ(Press(key), std::make_pair(false, false)) << key;
    EXPECT_EQ(Press('Q'), std::make_pair(false, false));
    EXPECT_EQ(Press('X'), std::make_pair(false, false));
    EXPECT_TRUE(log.empty());
    // The menu's own code for F8 finds its item.
    EXPECT_EQ(Press(MENU_KEY_FUNCTION + 8), std::make_pair(true, true));
    EXPECT_EQ(log, std::vector<std::string>{"fast edit"});
}

TEST_F(MenuMgr, TheLaterPushOfAKeyWins)
{
    Push("&Curve|&Smooth\tS", "curve smooth");
    Push("&Model|&Smooth\tS", "model smooth");
    EXPECT_EQ(Press('S'), std::make_pair(true, true));
    EXPECT_EQ(log, std::vector<std::string>{"model smooth"});
    EXPECT_EQ(manager->FindKey('S')->label, "&Model|&Smooth\tS");
}

TEST_F(MenuMgr, CommandsRunAndReportByIdOnceNumbered)
{
    Push("&File|&New", "new");
    manager->Push("&File|", nullptr);
    Push("&File|&Save...\tCtrl+S", "save");
    // Not numbered yet: no id finds them.
    EXPECT_EQ(manager->GetCommands()[0]->id, 0u);
    EXPECT_FALSE(manager->OnCmdMsg(CMenuMgr::kFirstID, 1, nullptr, nullptr));
    manager->Rebuild();
    ASSERT_EQ(manager->GetCommands().size(), 3u);
    for (unsigned i = 0; i < 3; ++i)
        EXPECT_EQ(manager->GetCommands()[i]->id, CMenuMgr::kFirstID + i);

    EXPECT_TRUE(manager->OnCmdMsg(64002, 1, nullptr, nullptr));
    EXPECT_EQ(log, std::vector<std::string>{"save"});
    CCmdUI ui;
    EXPECT_TRUE(manager->OnCmdMsg(64000, 2, &ui, nullptr));
    EXPECT_TRUE(ui.m_checked);
    EXPECT_TRUE(manager->OnCmdMsg(64000, 7, nullptr, nullptr));
    EXPECT_EQ(log.size(), 1u);
    // A handler's routing record, or an id no command has, is not ours.
    int info = 0;
    EXPECT_FALSE(manager->OnCmdMsg(64000, 1, nullptr, &info));
    EXPECT_FALSE(manager->OnCmdMsg(64003, 1, nullptr, nullptr));
    EXPECT_FALSE(manager->OnCmdMsg(3, 1, nullptr, nullptr));
    EXPECT_EQ(log.size(), 1u);
}

TEST_F(MenuMgr, ASeparatorFoundByIdOrKeyRunsNothing)
{
    manager->Push("&File|", nullptr);
    manager->Rebuild();
    TraceRecorder trace;
    EXPECT_TRUE(manager->OnCmdMsg(64000, 1, nullptr, nullptr));
    EXPECT_EQ(trace.Asserts(), 1);
    CCmdUI ui;
    EXPECT_TRUE(manager->OnCmdMsg(64000, 2, &ui, nullptr));
    EXPECT_EQ(trace.Asserts(), 2);
    // A menu name with a key text makes a separator with a key; Ctrl is
    // never held, so no key finds it.
    manager->Push("&Menu\tCtrl+|", nullptr);
    EXPECT_EQ(manager->GetCommands().back()->keyCode, unsigned('|'));
    EXPECT_EQ(Press('|'), std::make_pair(false, false));
}

TEST_F(MenuMgr, FunctionHandlersCallWithTheirLabel)
{
    static std::vector<std::string> calls;
    calls.clear();
    manager->Push("&Test|One", [](char const* label) { calls.push_back(label); });
    manager->Push("&Test|None");
    manager->Rebuild();
    TraceRecorder trace;
    EXPECT_TRUE(manager->OnCmdMsg(64000, 1, nullptr, nullptr));
    EXPECT_TRUE(manager->OnCmdMsg(64001, 1, nullptr, nullptr));
    EXPECT_EQ(calls, std::vector<std::string>{"&Test|One"});
    EXPECT_EQ(trace.Asserts(), 0);
    TestCmd("&Test|One");
    EXPECT_EQ(trace.Count("CMD: &Test|One"), 1);
}

TEST_F(MenuMgr, ThePathOpensAndClosesMenus)
{
    CMenuPath path;
    path.Push("&View");
    path.Push("Panels");
    EXPECT_EQ(path, "&View|Panels|");
    SString name;
    EXPECT_TRUE(path.Pop(&name));
    EXPECT_EQ(name, "Panels");
    EXPECT_EQ(path, "&View|");
    EXPECT_FALSE(path.Pop(&name));
    EXPECT_EQ(path, "");
    EXPECT_FALSE(path.Pop());

    // The free Push adds under the global path; a null label is a separator.
    gMenuPath.Empty();
    gMenuPath.Push("&Edit ");
    ::Push("&Undo\tCtrl+Z", nullptr);
    ::Push(nullptr, nullptr);
    gMenuPath.Pop();
    ASSERT_EQ(manager->GetCommands().size(), 2u);
    EXPECT_EQ(manager->GetCommands()[0]->label, "&Edit |&Undo\tCtrl+Z");
    EXPECT_EQ(manager->GetCommands()[1]->label, "&Edit |");
}

TEST_F(MenuMgr, TheTreeGroupsItemsByExactMenuNames)
{
    std::vector<std::unique_ptr<CMenuMgr::CCommand>> commands;
    CMenuNode root;
    for (char const* path : {"&Edit |Undo", "&Edit|Redo", "&Edit |", "&Edit |Sub|A", "&Edit |Sub|A"}) {
        commands.push_back(std::make_unique<CMenuMgr::CCommand>(path, nullptr));
        root.Push(path, commands.back().get());
    }
    ASSERT_EQ(root.children.size(), 2u);
    CMenuNode const& spaced = *root.children[0];
    EXPECT_EQ(spaced.name, "&Edit ");
    EXPECT_FALSE(spaced.IsLeaf());
    EXPECT_EQ(root.children[1]->name, "&Edit");
    ASSERT_EQ(spaced.children.size(), 3u);
    EXPECT_EQ(spaced.children[0]->command, commands[0].get());
    EXPECT_EQ(spaced.children[1]->name, "");
    EXPECT_TRUE(spaced.children[1]->IsLeaf());
    // Two leaves of one name stay two.
    EXPECT_EQ(spaced.children[2]->children.size(), 2u);

    // FillMenu fills nothing; each leaf below it is reported.
    TraceRecorder trace;
    SMenu menu;
    root.FillMenu(menu);
    EXPECT_TRUE(menu.items.empty());
    EXPECT_EQ(trace.Asserts(), 5);
}
