// Every menu item, view-menu row, Tools panel button and shortcut key of the
// real program, tried in turn on four selections (nothing, a lathe, a quad
// mesh made from a lathe, a merged solid's mesh): after each the program
// lives, asserts nothing, and every command it sent was taken by a
// listener; the document it then holds saves and opens again as it was.
// The entries and where they stand on screen come from the program's own
// menu tree and start-up layout, built here in the test's process; the
// window is driven through the menu strip's keyboard and the mouse in one
// stream of input, each entry preceded by a marker (Morva 3D > About, whose
// scripted box is traced), so that the trace names the entry that did it.
// The Curve activity's rows show only while a curve is picked in a view;
// the sweep does not pick one, so they are not among its entries.
#include "app/AppMgr.h"
#include "app/Editor.h"
#include "app/MenuHandlers.h"
#include "app/MenuMgr.h"
#include "app/MorvaApp.h"
#include "app/View.h"
#include "gui/ChooserButtons.h"
#include "gui/ButtonControls.h"
#include "gui/DockablePanel.h"
#include "gui/GUIRectManager.h"
#include "gui/TextMenuControls.h"
#include "platform/MenuStrip.h"

#include <gtest/gtest.h>

// After gtest: Xlib's macros would clash with its names.
#include "support/EndToEndScene.h"

#include <cctype>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// One thing a user can invoke, and the input that invokes it in xdotool's
// words (the window's id stands as %W).
struct Entry {
    std::string name;
    std::string input;
    // A command the entry must have sent, when it is sure to send one.
    std::string command;
    // Markers the entry traces itself (the Help menu's About box).
    int markers = 0;
};

// What the user can invoke, read from the program's own tree and layout.
// Clicks come first, while the panels and views stand as at start-up; the
// menus and keys that show, hide or toggle something run twice, so that
// they leave it as they found it; what takes the selection away runs last.
struct Plan {
    std::vector<Entry> viewRows;
    // The rows of the Perspective view's activity menu, by activity: only
    // the current activity's menu shows. Those that take the selection away
    // are apart.
    std::vector<Entry> activityRows[4], lateActivityRows[4];
    std::vector<Entry> toolButtons;
    // The Tools panel buttons of the paint tools (the Paint activity) and of
    // the select tool.
    Entry paintTools, selectTool;
    // The Groups panel's first row: selects the scene's first item again.
    Entry reselect;
    std::vector<Entry> menus, keys, late;
    Entry quit, newScene;
};

// The marker: Morva 3D > "&About Morva...", the strip's first item.
constexpr char kMarkerInput[] = "key --window %W --delay 4 alt+m Return";
constexpr char kMarkerTrace[] = "SMessageBox: \"Morva 3D, version 2.0";

// xdotool's name of a menu tree key text ("Ctrl+S", "F7", "SPACE", "M").
std::string KeyName(std::string const& text)
{
    if (text.rfind("Ctrl+", 0) == 0)
        return "ctrl+" + KeyName(text.substr(5));
    if (text == "SPACE")
        return "space";
    if (text == "TAB")
        return "Tab";
    if (text.size() == 1)
        return std::string(1, char(std::tolower(static_cast<unsigned char>(text[0]))));
    return text;
}

std::string KeyInput(std::string const& keys) { return "key --window %W --delay 4 " + keys; }

// A key pressed n times, each with a blank before it.
std::string Times(int n, char const* key)
{
    std::string keys;
    for (int i = 0; i < n; ++i)
        keys += std::string(" ") + key;
    return keys;
}

// A press at one client point and a release at another, moving between.
std::string PressMoveRelease(ClientPoint from, ClientPoint to)
{
    auto at = [](ClientPoint p) {
        return "mousemove --window %W " + std::to_string(p.x) + " " + std::to_string(p.y + kMenuStripHeight);
    };
    return at(from) + " mousedown 1 " + at({from.x + 1, from.y}) + " " + at(to) + " mouseup 1";
}

// Commands that take the selection away.
bool TakesSelectionAway(std::string const& command)
{
    for (char const* word : {"!Scene:Delete:Selected", "!Scene:Close:Object", "!Misc:Edit:Cut", "!Misc:Edit:Undo",
                             "!Misc:Mesh:Explode"})
        if (command == word)
            return true;
    return false;
}

// What a menu command sends, when it is a message; empty for the others.
std::string CommandOf(CMenuHandler* handler)
{
    auto* message = dynamic_cast<CMsgHandler*>(handler);
    return message ? message->GetCommand().str() : std::string();
}

// Whether running the command twice leaves things as they were: options,
// panel keys, properties and the two switches of the View menu.
bool Toggles(CMenuHandler* handler)
{
    return dynamic_cast<CCmdOption*>(handler) || dynamic_cast<CCmdKey*>(handler) ||
           dynamic_cast<CCmdProperty*>(handler) || dynamic_cast<CCmd<CMorvaApp>*>(handler) ||
           dynamic_cast<CCmd<CEditor>*>(handler);
}

CMenuMgr::CCommand const* CommandWithID(unsigned id)
{
    for (CMenuMgr::CCommand const* c : CMenuMgr::Get()->GetCommands())
        if (c->id == id)
            return c;
    return nullptr;
}

// An entry once, or twice when it toggles.
void AddEntry(Plan& plan, std::vector<Entry>& group, Entry e, CMenuHandler* handler)
{
    std::string const command = CommandOf(handler);
    std::vector<Entry>& to = TakesSelectionAway(command) ? plan.late : group;
    // A menu item that needs a selection sends nothing without one.
    if (!dynamic_cast<CObjMsg*>(handler) && !dynamic_cast<CCurveMsg*>(handler) &&
        !dynamic_cast<CMeshMsg*>(handler))
        e.command = command;
    to.push_back(e);
    if (Toggles(handler)) {
        e.name += " (again)";
        to.push_back(e);
    }
}

CPoint Centre(CRect const& r) { return CPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2); }

CMenuOption const* ActivityRows(long activity, long* count)
{
    switch (activity) {
    case 0: *count = 15; return MO_FileMenu;
    case 1: *count = 7; return MO_ObjectMenu;
    case 2: *count = 15; return MO_CurveMenu;
    default: *count = 8; return MO_PaintMenu;
    }
}

// The rows of a view menu as clicks: press on its title, release on the row.
// The File menu's "New" is a case of its own, as the strip's is.
void AddMenuRows(std::vector<Entry>& out, std::vector<Entry>& late, CSViewMenuControl* menu, CMenuOption const* rows,
                 long count, std::string const& title)
{
    CPoint const at = Centre(menu->GetRect());
    CPoint const origin = menu->GetOptionChooserOrigin();
    CPoint const grid = menu->GetOptionsDimension(), size = menu->GetOptionSize();
    for (long i = 0; i < count && i < menu->GetNumOptions(); ++i) {
        if (rows[i].command == "-" || rows[i].command == "!Scene:File:Clear" || !menu->GetOptionValid(i))
            continue;
        long const col = i % grid.x, row = i / grid.x;
        ClientPoint const to{int(origin.x + col * size.x + size.x / 2), int(origin.y + row * size.y + size.y / 2)};
        std::string command = rows[i].command.str();
        // Rows for the selection name it; those for the active listener carry
        // the listener's name only in the router.
        if (command[0] != '!' || (rows[i].kind & MENU_SAVE_SELECTION))
            command.clear();
        Entry e{"View menu " + title + " > " + rows[i].label.str(), PressMoveRelease({int(at.x), int(at.y)}, to),
                command};
        (TakesSelectionAway(rows[i].command.str()) ? late : out).push_back(e);
    }
}

// The program's menu tree, Tools panel and Perspective view menus, laid out
// as at start-up, as entries.
Plan BuildPlan()
{
    Plan plan;
    InitApp();
    CMorvaApp* app = pTheApp;
    app->m_width = endtoend::kClientWidth;
    app->m_height = endtoend::kClientHeight;
    CGUIRectManager* gui = gpGUIRectManager;
    gui->Init();
    gui->ComputeLayout();
    gAppMgr->BuildMenu();

    // The strip's items, reached from its first title leftwards (Right
    // would open a submenu that a first row holds).
    SMenu const& strip = *MainMenu();
    int const titles = int(strip.items.size());
    for (int t = 0; t < titles; ++t) {
        SMenu const* menu = strip.items[t].submenu.get();
        if (!menu)
            continue;
        std::string const open = "alt+m" + Times((titles - t) % titles, "Left");
        int row = 0;
        for (SMenuItem const& item : menu->items) {
            if (item.separator)
                continue;
            std::string const down = Times(row++, "Down");
            std::vector<std::pair<std::string, std::string>> leaves;
            std::vector<unsigned> tags;
            if (item.submenu) {
                int sub = 0;
                for (SMenuItem const& inner : item.submenu->items) {
                    if (inner.separator)
                        continue;
                    leaves.push_back({item.title.str() + " > " + inner.title.str(),
                                      down + " Right" + Times(sub++, "Down")});
                    tags.push_back(inner.tag);
                }
            } else {
                leaves.push_back({item.title.str(), down});
                tags.push_back(item.tag);
            }
            for (size_t l = 0; l < leaves.size(); ++l) {
                auto const& [label, keys] = leaves[l];
                Entry e{"Menu " + strip.items[t].title.str() + " > " + label, KeyInput(open + keys + " Return"), ""};
                CMenuMgr::CCommand const* c = CommandWithID(tags[l]);
                if (label.find("Quit Morva") != std::string::npos)
                    plan.quit = e;
                else if (label == "New")
                    plan.newScene = e;
                else if (t == 0 && label.find("About") != std::string::npos)
                    continue;  // the marker itself, run before every entry
                else {
                    e.markers = label.find("About") != std::string::npos;
                    AddEntry(plan, plan.menus, e, c ? c->handler : nullptr);
                }
            }
        }
    }

    // Each shortcut key of the tree once; the later binding of a key runs.
    std::vector<std::string> seen;
    for (CMenuMgr::CCommand const* c : CMenuMgr::Get()->GetCommands()) {
        std::string const label = c->label.str();
        size_t const tab = label.find('\t');
        if (tab == std::string::npos)
            continue;
        std::string const key = label.substr(tab + 1);
        if (key == "Ctrl+Q" || std::find(seen.begin(), seen.end(), key) != seen.end())
            continue;
        seen.push_back(key);
        // The later binding of a key is the one it runs.
        CMenuMgr::CCommand const* runs = c->Ctrl ? c : CMenuMgr::Get()->FindKey(c->keyCode);
        AddEntry(plan, plan.keys, {"Key " + key, KeyInput(KeyName(key)), ""}, runs ? runs->handler : c->handler);
    }

    // The Tools panel's buttons, each clicked where it stands.
    for (int i = 0; i < gui->panelCount; ++i) {
        CSDockablePanel* panel = gui->panels[i];
        if (panel->name != "Tools")
            continue;
        for (long k = 0; k < panel->children.GetSize(); ++k) {
            CSPanel* child = panel->children[k];
            auto* set = dynamic_cast<CSMultiToolButton*>(child);
            if (!dynamic_cast<CSToolButton*>(child) && !set)
                continue;
            CPoint const c = Centre(child->GetRect());
            Entry const e{"Tools button " + child->GetToolTip().str(),
                          PressMoveRelease({int(c.x), int(c.y)}, {int(c.x), int(c.y)}), "!ToolManager:SetTool:"};
            plan.toolButtons.push_back(e);
            if (set && set->count > 0 && set->tools[0] == kPaintTool)
                plan.paintTools = e;
            if (auto* one = dynamic_cast<CSToolButton*>(child); one && one->tool == 0)
                plan.selectTool = e;
        }
    }

    for (int i = 0; i < gui->panelCount; ++i)
        for (long k = 0; k < gui->panels[i]->children.GetSize(); ++k)
            if (gui->panels[i]->children[k]->name == "GroupDisplay") {
                CRect const r = gui->panels[i]->children[k]->GetRect();
                ClientPoint const first{int(r.left + 20), int(r.top + 7)};
                plan.reselect = {"Groups panel > first row", PressMoveRelease(first, first), "!Scene:SelectItem:"};
            }

    // The Perspective view's menus: its "View" menu and the activity menus,
    // of which the selection's is shown (the others' rows miss and are
    // checked by their missing command only where they show).
    CSView* view = gui->views[0];
    for (long k = 0; k < view->children.GetSize(); ++k) {
        CSPanel* child = view->children[k];
        if (auto* activityMenu = dynamic_cast<CSViewActivityMenuControl*>(child)) {
            long count = 0;
            CMenuOption const* rows = ActivityRows(activityMenu->activity, &count);
            long const a = std::clamp(activityMenu->activity, 0L, 3L);
            char const* const names[4] = {"File", "Object", "Curve", "Paint"};
            AddMenuRows(plan.activityRows[a], plan.lateActivityRows[a], activityMenu, rows, count, names[a]);
        } else if (auto* viewMenu = dynamic_cast<CSViewMenuControl*>(child)) {
            AddMenuRows(plan.viewRows, plan.viewRows, viewMenu, MO_ViewMenu, 6, "View");
        }
    }
    delete app;
    return plan;
}

Plan const& ThePlan()
{
    static Plan const plan = BuildPlan();
    return plan;
}

std::string ForWindow(std::string input, std::string const& id)
{
    for (size_t at; (at = input.find("%W")) != std::string::npos;)
        input.replace(at, 2, id);
    return input;
}

// The lines of a trace, split.
std::vector<std::string> Lines(std::string const& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

class EveryEntry : public EndToEndSceneFlow {
protected:
    // The program started on the script, with every dialog answered as the
    // sweep asks and web pages opened by a stand-in that only notes them.
    void StartSweep(std::string const& script)
    {
        std::filesystem::create_directories(Path("bin"));
        std::ofstream(Path("bin/xdg-open")) << "#!/bin/sh\necho \"$1\" >> \"$(dirname \"$0\")/../opened.txt\"\n";
        std::filesystem::permissions(Path("bin/xdg-open"), std::filesystem::perms::owner_all);
        char const* path = std::getenv("PATH");
        ChildEnvironment const opener("PATH", Path("bin").string() + ":" + (path ? path : ""));
        std::ofstream(Path("setup.txt")) << script;
        Start({"setup.txt"});
        ASSERT_TRUE(WaitForTrace("Script: played to the end"));
        FillAnswers(0);
    }

    // Every dialog from here on takes `answer`: by default "first", a
    // question's first button and a file panel's Cancel. The program reads
    // the file afresh for each dialog, past the answers it has used: at
    // least `before`, which stay as they were.
    void FillAnswers(size_t before, std::string const& answer = "first")
    {
        std::ofstream out(answers);
        for (size_t i = 0; i < before; ++i)
            out << "first\n";
        for (int i = 0; i < 4000; ++i)
            out << answer << "\n";
    }
    // Dialogs answered so far, by their traces.
    size_t Answered() const
    {
        size_t n = 0;
        for (std::string const& line : Lines(morva->Output()))
            n += line.rfind("SMessageBox: ", 0) == 0 || line.rfind("SFileDialog: ", 0) == 0;
        return n;
    }
    size_t Markers() const
    {
        size_t n = 0;
        for (std::string const& line : Lines(morva->Output()))
            n += line.rfind(kMarkerTrace, 0) == 0;
        return n;
    }
    // Waits until the trace holds `count` markers.
    bool WaitForMarkers(size_t count, int seconds)
    {
        Clock::time_point const end = Clock::now() + std::chrono::seconds(seconds);
        while (Markers() < count) {
            auto const left = std::chrono::duration_cast<std::chrono::seconds>(end - Clock::now());
            if (left.count() <= 0 || !morva->WaitForLine(kMarkerTrace, left))
                return Markers() >= count;
        }
        return true;
    }

    // Runs the entries, each after a marker, in one stream of input, and
    // checks each by the trace lines between its marker and the next.
    void RunEntries(std::vector<Entry> const& entries, char const* selection)
    {
        size_t const before = Markers();
        std::string input;
        // The marker that each entry's trace starts after, counted from 1.
        std::vector<size_t> start;
        size_t markers = 0;
        for (Entry const& e : entries) {
            input += std::string(kMarkerInput) + " " + e.input + " " + KeyInput("Escape") + " ";
            start.push_back(++markers);
            markers += size_t(e.markers);
        }
        input += kMarkerInput;
        Xdo(ForWindow(input, id));
        ASSERT_TRUE(WaitForMarkers(before + markers + 1, 150))
            << selection << ": the program stopped answering after " << Markers() - before << " markers";

        // The trace from the first marker of this run on, cut at markers.
        std::vector<std::string> const lines = Lines(morva->Output());
        size_t seen = 0, index = 0;
        std::vector<std::vector<std::string>> byEntry(entries.size());
        bool inMarker = false;
        for (std::string const& line : lines) {
            // The marker's box text runs over three lines.
            if (line.rfind(kMarkerTrace, 0) == 0) {
                ++seen;
                inMarker = true;
                continue;
            }
            if (inMarker) {
                inMarker = line.find("\" answered \"") == std::string::npos;
                continue;
            }
            if (seen <= before || seen > before + markers)
                continue;
            while (index + 1 < entries.size() && start[index + 1] <= seen - before)
                ++index;
            byEntry[index].push_back(line);
        }
        for (size_t i = 0; i < entries.size(); ++i) {
            std::ostringstream log;
            bool ok = true, sent = entries[i].command.empty();
            for (std::string const& line : byEntry[i]) {
                log << "    " << line << "\n";
                if (line.find("Assert:") != std::string::npos || line.find("MessageRouter: no listener") != std::string::npos)
                    ok = false;
                if (!sent && line.find("Command: " + entries[i].command) == 0)
                    sent = true;
            }
            std::cout << "[" << selection << "] " << entries[i].name << " (" << entries[i].input << ")\n" << log.str();
            EXPECT_TRUE(ok) << selection << ": " << entries[i].name << " did:\n" << log.str();
            EXPECT_TRUE(sent) << selection << ": " << entries[i].name << " never sent " << entries[i].command
                              << "; it did:\n"
                              << log.str();
        }
    }

    // The document saved, opened again and saved again: both saves agree.
    void ExpectReopensEqual(char const* selection)
    {
        std::filesystem::path const first = Path("first.mrv"), second = Path("second.mrv");
        FillAnswers(Answered(), first.string());
        Keys("ctrl+s");
        ASSERT_TRUE(WaitForFile(first)) << selection << ": the document was not saved";
        Menu("f", 1);
        ASSERT_TRUE(WaitForTrace("SFileDialog: \"" )) << selection << ": File > Open asked nothing";
        FillAnswers(Answered(), second.string());
        Keys("ctrl+s");
        ASSERT_TRUE(WaitForFile(second, 60)) << selection << ": the reopened document was not saved";
        SavedScene const a = ReadSavedScene(first), b = ReadSavedScene(second);
        ASSERT_TRUE(a.read && b.read) << selection;
        ASSERT_EQ(a.items.size(), b.items.size()) << selection;
        for (size_t i = 0; i < a.items.size(); ++i) {
            SavedItem const &x = a.items[i], &y = b.items[i];
            EXPECT_EQ(x.chunk, y.chunk) << selection << " item " << i;
            EXPECT_EQ(x.name, y.name) << selection << " item " << i;
            EXPECT_EQ(x.id, y.id) << selection << " item " << i;
            EXPECT_EQ(x.parent, y.parent) << selection << " item " << i;
            EXPECT_EQ(x.flags, y.flags) << selection << " item " << i;
            EXPECT_EQ(x.renderFlags, y.renderFlags) << selection << " item " << i;
            EXPECT_EQ(x.curves.size(), y.curves.size()) << selection << " item " << i;
            for (size_t c = 0; c < x.curves.size() && c < y.curves.size(); ++c)
                EXPECT_EQ(CurveDistance(x.curves[c], y.curves[c]), 0.0f) << selection << " item " << i;
            EXPECT_EQ(x.meshPoints.size(), y.meshPoints.size()) << selection << " item " << i;
            EXPECT_EQ(x.meshFaces, y.meshFaces) << selection << " item " << i;
        }
    }

    // Quit Morva, last: the program ends by itself, cleanly.
    void ExpectQuits(char const* selection)
    {
        Xdo(ForWindow(ThePlan().quit.input, id));
        int status = -1;
        ASSERT_TRUE(morva->WaitForExit(std::chrono::seconds(30), &status)) << selection << ": Quit Morva left it running";
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << selection << ": status " << status;
        EXPECT_EQ(Errors().find("ERROR: "), std::string::npos) << Errors();
    }

    // activity: the Perspective view's activity menu that the selection
    // shows (0 File with nothing selected, 1 Object with an item).
    void Sweep(std::string const& script, char const* selection, int activity)
    {
        ASSERT_NO_FATAL_FAILURE(StartSweep(script));
        Plan const& plan = ThePlan();
        ASSERT_FALSE(plan.paintTools.name.empty());
        ASSERT_FALSE(plan.selectTool.name.empty());
        ASSERT_FALSE(plan.quit.name.empty());
        ASSERT_FALSE(plan.reselect.name.empty());
        ASSERT_FALSE(plan.newScene.name.empty());
        std::vector<Entry> run;
        auto const add = [&run](std::vector<Entry> const& group) { run.insert(run.end(), group.begin(), group.end()); };
        add(plan.viewRows);
        add(plan.activityRows[activity]);
        // With an item, the paint tools show the Paint activity's menu.
        if (activity != 0) {
            run.push_back(plan.paintTools);
            add(plan.activityRows[3]);
            run.push_back(plan.selectTool);
        }
        add(plan.menus);
        add(plan.keys);
        // Each of the rest finds an item selected again, where there was one.
        auto const addLate = [&](std::vector<Entry> const& group) {
            for (Entry const& e : group) {
                if (activity != 0)
                    run.push_back(plan.reselect);
                run.push_back(e);
            }
        };
        addLate(plan.lateActivityRows[activity]);
        // The creation tools close the selected item.
        add(plan.toolButtons);
        addLate(plan.late);
        ASSERT_GT(run.size(), 100u);
        ASSERT_NO_FATAL_FAILURE(RunEntries(run, selection));
        ASSERT_NO_FATAL_FAILURE(ExpectReopensEqual(selection));
        ExpectQuits(selection);
    }

    static std::string Lathe() { return SpindleScript(0.5f, -0.6f, 1.2f, 0.3f); }
};

TEST_F(EveryEntry, WithNothingSelected) { Sweep("!Scene:Close:Object\n", "nothing", 0); }

TEST_F(EveryEntry, WithALatheSelected) { Sweep(Lathe(), "lathe", 1); }

TEST_F(EveryEntry, WithAQuadMeshFromALatheSelected) { Sweep(Lathe() + "!Misc:Mesh:Convert\n", "quad mesh", 1); }

TEST_F(EveryEntry, WithAMergedSolidsMeshSelected)
{
    // The lathe merged alone: its mesh is the scene's second item.
    Sweep(Lathe() + "!?SelectedObject:Mesh:SMerge\n!Scene:SelectItem:2\n", "merged", 1);
}

// File > New on a scene of two lathes, the second selected.
TEST_F(EveryEntry, NewEmptiesTheSceneAndTheProgramGoesOn)
{
    ASSERT_NO_FATAL_FAILURE(StartSweep(SpindleScript(-1.0f, -0.6f, 1.2f, 0.3f) + Lathe()));
    ASSERT_NO_FATAL_FAILURE(RunEntries({ThePlan().newScene}, "new"));
    std::filesystem::path const saved = Path("empty.mrv");
    FillAnswers(Answered(), saved.string());
    Keys("ctrl+s");
    ASSERT_TRUE(WaitForFile(saved));
    SavedScene const scene = ReadSavedScene(saved);
    EXPECT_TRUE(scene.read);
    EXPECT_TRUE(scene.items.empty());
    ExpectQuits("new");
}

} // namespace
