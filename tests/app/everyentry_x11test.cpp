// Every entry of the real program leaves the evidence it should: every item
// of the menu strip, every shortcut key of the menu tree, every row of the
// Perspective view's menus (its "View" menu and the File, Object, Curve and
// Paint activity menus) and every tool the Tools panel offers, tried in five
// states (nothing selected; a lathe; a lathe with its curve picked; a quad
// mesh made from a lathe; a merged solid's mesh).
//
// The oracle is the table of EveryEntryTable.h, written from the menu tables
// of the design (the menu tree, the view menus and the menu manager's key
// rules) and from its tool table, not from the program's code: for each
// entry, the words its listener must take, the questions it must ask, the
// options it must flip, the page it must open, the panels it must show or
// hide, the dialog it must open, the tool it must choose. An entry passes
// when its part of the trace holds all of that and nothing else of the same
// kinds, and when no listener refused a word and nothing asserted. An entry
// that leaves nothing, or leaves another entry's evidence, fails by name.
// Where the design gives an entry no effect in a state, kNoEffect says which
// and why, and the entry must then leave nothing.
//
// The program's own menu tree and start-up layout, built in the test's
// process, say only where each entry is reached (the strip's keys, the rows'
// points, the tool buttons' choosers); the strip's items, the view menus'
// rows and the Tools panel's buttons are checked against the table both
// ways. The window is driven in one stream of input, each entry preceded by
// a marker (Morva 3D > About, whose scripted box is traced) so that the
// trace names the entry that did it. An entry that leaves the state other
// than it found it is followed by a restore: File > New, a lathe drawn with
// the mouse, and what the state needs on top of it.
#include "app/AppMgr.h"
#include "app/MenuHandlers.h"
#include "app/MenuMgr.h"
#include "app/MorvaApp.h"
#include "app/ToolManager.h"
#include "app/View.h"
#include "gui/ButtonControls.h"
#include "gui/ChooserButtons.h"
#include "gui/DockablePanel.h"
#include "gui/GUIRectManager.h"
#include "gui/TextMenuControls.h"
#include "platform/MenuStrip.h"

#include "app/EveryEntryTable.h"

#include <gtest/gtest.h>

// After gtest: Xlib's macros would clash with its names.
#include "support/EndToEndScene.h"
#include "support/ClientLayout.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

using namespace everyentry;

// ----------------------------------------------------------------------------
// Entries as the sweep runs them

// One thing the user can invoke: its name, the input that invokes it in
// xdotool's words (the window's id stands as %W), and the evidence the
// table asks of it in the state it runs in.
struct Entry {
    std::string name;
    std::string input;
    std::vector<Ev> evidence;
    // Why it must leave nothing, when the design gives it no effect here.
    char const* nothingBecause = nullptr;
    bool again = false;          // its second run, for what toggles
};

std::string StripMenuName(std::string text)
{
    text.erase(std::remove(text.begin(), text.end(), '&'), text.end());
    return text;
}

// The menu path as the strip names it: "View > Panels > Tools".
std::string ItemName(Item const& item)
{
    std::string path = item.menu;
    for (size_t at; (at = path.find('|')) != std::string::npos;)
        path.replace(at, 1, " > ");
    return StripMenuName(path + " > " + item.label);
}

// xdotool's name of a key text ("Ctrl+S", "F7", "SPACE", "M").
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

std::string Times(int n, char const* key)
{
    std::string keys;
    for (int i = 0; i < n; ++i)
        keys += std::string(" ") + key;
    return keys;
}

std::string MoveTo(ClientPoint p)
{
    return "mousemove --window %W " + std::to_string(p.x) + " " + std::to_string(p.y + kMenuStripHeight);
}

// A press at one client point and a release at another, moving between.
std::string PressMoveRelease(ClientPoint from, ClientPoint to)
{
    return MoveTo(from) + " mousedown 1 " + MoveTo({from.x + 1, from.y}) + " " + MoveTo(to) + " mouseup 1";
}

// A drag through the points, one motion event each.
std::string Stroke(std::vector<ClientPoint> const& points)
{
    std::string input = MoveTo(points[0]) + " mousedown 1";
    for (size_t i = 1; i < points.size(); ++i)
        input += " " + MoveTo(points[i]);
    return input + " mouseup 1";
}

CPoint Centre(CRect const& r) { return CPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2); }

// The marker: Morva 3D > "&About Morva...", the strip's first item.
constexpr char kMarkerInput[] = "key --window %W --delay 4 alt+m Return";
constexpr char kMarkerTrace[] = "SMessageBox: \"Morva 3D, version";

// Where the program puts what the table names, read from its own menu
// tree, strip and start-up layout.
struct Plan {
    // The strip's items by ItemName, as keys that reach them.
    std::map<std::string, std::string> stripInput;
    // Each strip item's key text, by ItemName, as the program's tree has it.
    std::map<std::string, std::string> stripKey;
    std::vector<std::string> problems;
    // The view menus' rows: by "Title > Label", the press and release.
    std::map<std::string, std::string> rowInput;
    // The Tools panel's buttons in its order, each with what it offers as
    // the program shows it: a plain button its one tool, a chooser each of
    // its options, with the click (a press on the button, the release on
    // the option) that chooses it.
    struct Choice {
        std::string tip, id, click;
    };
    std::vector<std::vector<Choice>> toolButtons;
};

// How the problems name a Tools panel button: by its place, two rows of six.
std::string ToolButtonName(size_t b)
{
    return "the Tools panel's button " + std::to_string(b + 1) + " (row " + std::to_string(b / 6 + 1) +
           ", column " + std::to_string(b % 6 + 1) + ")";
}

template <class Tools>
std::string Offers(Tools const& tools)
{
    std::string text;
    for (auto const& t : tools)
        text += (text.empty() ? "\"" : ", \"") + std::string(t.tip) + "\" (" + t.id + ")";
    return text.empty() ? "nothing" : text;
}

CMenuMgr::CCommand const* CommandWithID(unsigned id)
{
    for (CMenuMgr::CCommand const* c : CMenuMgr::Get()->GetCommands())
        if (c->id == id)
            return c;
    return nullptr;
}

Plan BuildPlan()
{
    Plan plan;
    CGUIRectManager* gui = LayOutAtClientSize();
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
            std::vector<std::pair<std::string, SMenuItem const*>> leaves;
            std::vector<std::string> keys;
            if (item.submenu) {
                int sub = 0;
                for (SMenuItem const& inner : item.submenu->items) {
                    if (inner.separator)
                        continue;
                    leaves.push_back({item.title.str() + " > " + inner.title.str(), &inner});
                    keys.push_back(down + " Right" + Times(sub++, "Down"));
                }
            } else {
                leaves.push_back({item.title.str(), &item});
                keys.push_back(down);
            }
            for (size_t l = 0; l < leaves.size(); ++l) {
                std::string const name = strip.items[t].title.str() + " > " + leaves[l].first;
                if (plan.stripInput.count(name))
                    continue; // About stands in two menus under two names; a repeat is the same item
                plan.stripInput[name] = KeyInput(open + keys[l] + " Return");
                CMenuMgr::CCommand const* c = CommandWithID(leaves[l].second->tag);
                std::string const label = c ? c->label.str() : "";
                size_t const tab = label.rfind('\t');
                plan.stripKey[name] = tab == std::string::npos ? "" : label.substr(tab + 1);
            }
        }
    }

    // The Tools panel's buttons, each option clicked where it shows.
    auto const idOf = [](E_TOOL tool) {
        CToolDesc const* row = GetToolDesc(tool);
        return row ? row->id.str() : std::string("no tool ") + std::to_string(tool);
    };
    for (int i = 0; i < gui->panelCount; ++i) {
        CSDockablePanel* panel = gui->panels[i];
        if (panel->name != "Tools")
            continue;
        for (long k = 0; k < panel->children.GetSize(); ++k) {
            CSPanel* child = panel->children[k];
            auto* set = dynamic_cast<CSMultiToolButton*>(child);
            auto* one = dynamic_cast<CSToolButton*>(child);
            if (!one && !set)
                continue;
            CPoint const c = Centre(child->GetRect());
            ClientPoint const at{int(c.x), int(c.y)};
            std::vector<Plan::Choice> choices;
            if (one) {
                choices.push_back({one->GetToolTip().str(), idOf(one->tool), PressMoveRelease(at, at)});
            } else {
                CPoint const origin = set->GetOptionChooserOrigin();
                CPoint const grid = set->GetOptionsDimension(), size = set->GetOptionSize();
                for (long o = 0; o < set->GetNumOptions(); ++o) {
                    ClientPoint const to{int(origin.x + (o % grid.x) * size.x + size.x / 2),
                                         int(origin.y + (o / grid.x) * size.y + size.y / 2)};
                    choices.push_back({set->GetToolTip(o).str(), o < set->count ? idOf(set->tools[o]) : "none",
                                       PressMoveRelease(at, to)});
                }
            }
            plan.toolButtons.push_back(choices);
        }
    }
    std::vector<std::vector<PanelTool>> const& table = ToolsPanel();
    for (size_t b = 0; b < std::max(table.size(), plan.toolButtons.size()); ++b) {
        std::string const ours = b < plan.toolButtons.size() ? Offers(plan.toolButtons[b]) : "nothing";
        std::string const theirs = b < table.size() ? Offers(table[b]) : "nothing";
        if (ours != theirs)
            plan.problems.push_back(ToolButtonName(b) + " offers " + ours + " where the table has " + theirs);
    }

    // The Perspective view's menus, rows as clicks: press on the title,
    // release on the row. Every activity menu stands where the others do.
    CSView* view = gui->views[0];
    for (long k = 0; k < view->children.GetSize(); ++k) {
        auto* menu = dynamic_cast<CSViewMenuControl*>(view->children[k]);
        if (!menu)
            continue;
        auto* activity = dynamic_cast<CSViewActivityMenuControl*>(menu);
        // The core activities, by number.
        char const* const activities[] = {"File", "Object", "Curve", "Paint"};
        long const a = activity ? activity->activity : -1;
        std::string const title = !activity ? "View" : a >= 0 && a < 4 ? activities[a] : "?";
        CPoint const at = Centre(menu->GetRect());
        CPoint const origin = menu->GetOptionChooserOrigin();
        CPoint const grid = menu->GetOptionsDimension(), size = menu->GetOptionSize();
        for (long i = 0; i < menu->GetNumOptions(); ++i) {
            std::string const label = menu->GetOptionText(i).str();
            ClientPoint const to{int(origin.x + (i % grid.x) * size.x + size.x / 2),
                                 int(origin.y + (i / grid.x) * size.y + size.y / 2)};
            std::string const key = title + " > " + label;
            if (label[0] != '-')
                plan.rowInput[key] = PressMoveRelease({int(at.x), int(at.y)}, to);
        }
        // The rows as the program holds them, against the table.
        ViewMenu const* table = nullptr;
        for (ViewMenu const& m : ViewMenus())
            if (title == m.title)
                table = &m;
        if (!table) {
            plan.problems.push_back("the Perspective view has a menu \"" + title + "\" the table lacks");
            continue;
        }
        std::string ours, theirs;
        for (long i = 0; i < menu->GetNumOptions(); ++i)
            ours += menu->GetOptionText(i).str() + (menu->GetOptionValid(i) ? "" : " (not usable)") + "\n";
        for (Row const& r : table->rows)
            theirs += std::string(r.label) + (r.command[0] == '-' ? " (not usable)" : "") + "\n";
        if (ours != theirs)
            plan.problems.push_back("the view menu \"" + title + "\" holds\n" + ours + "where the table has\n" +
                                    theirs);
    }
    delete pTheApp;
    return plan;
}

Plan const& ThePlan()
{
    static Plan const plan = BuildPlan();
    return plan;
}

// The trace cut into logical lines: a box whose text runs over several
// lines is one line.
std::vector<std::string> Lines(std::string const& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    bool open = false;
    for (std::string line; std::getline(in, line);) {
        if (open) {
            lines.back() += "\n" + line;
            open = line.find("\" answered \"") == std::string::npos;
            continue;
        }
        lines.push_back(line);
        open = line.rfind("SMessageBox: \"", 0) == 0 && line.find("\" answered \"") == std::string::npos;
    }
    return lines;
}

bool IsEvidence(std::string const& line)
{
    for (char const* kind : kEvidenceKinds)
        if (line.rfind(kind, 0) == 0)
            return true;
    return false;
}

bool Matches(Ev const& e, std::string const& text, std::string const& line)
{
    switch (e.match) {
    case Ev::kExact: return line == text;
    case Ev::kPrefix: return line.rfind(text, 0) == 0;
    default:
        return line.rfind("Web link: ", 0) == 0 && line.size() >= text.size() &&
               line.compare(line.size() - text.size(), text.size(), text) == 0;
    }
}

// What is wrong with an entry's part of the trace; empty when nothing is.
std::string Judge(Entry const& e, unsigned state, std::vector<std::string> const& lines)
{
    std::ostringstream wrong;
    std::vector<bool> used(lines.size(), false);
    bool anyWord = false;
    // What must come first: what may come takes only what is left.
    std::vector<Ev const*> order;
    for (bool optional : {false, true})
        for (Ev const& ev : e.evidence)
            if (ev.optional == optional)
                order.push_back(&ev);
    for (Ev const* each : order) {
        Ev const& ev = *each;
        if (!(ev.states & state))
            continue;
        std::string const& text = e.again && !ev.again.empty() ? ev.again : ev.first;
        bool found = false;
        for (size_t i = 0; i < lines.size() && !found; ++i)
            if (!used[i] && Matches(ev, text, lines[i]))
                used[i] = found = true;
        anyWord |= found && text.rfind("Command: ", 0) == 0;
        if (!found && !ev.optional)
            wrong << "  left no " << (ev.match == Ev::kSuffix ? "Web link: ..." : "") << text
                  << (ev.match == Ev::kPrefix ? "..." : "") << "\n";
    }
    for (size_t i = 0; i < lines.size(); ++i) {
        std::string const& line = lines[i];
        if (line.find("Assert:") == 0 || line.find("MessageRouter: no listener") == 0) {
            wrong << "  " << line << "\n";
            continue;
        }
        if (used[i] || !IsEvidence(line))
            continue;
        // An edit the entry made is recorded for Undo first.
        if (anyWord && line.rfind("Command: !UndoManager:SaveSelection:", 0) == 0)
            continue;
        wrong << "  left " << line << ", which is not its evidence\n";
    }
    return wrong.str();
}

// ----------------------------------------------------------------------------

class EveryEntry : public EndToEndFlow {
protected:
    // The program started on an empty scene, with every dialog answered
    // "first" (a question's first button, a file panel's Cancel) and web
    // pages opened by a stand-in that only notes them.
    void StartSweep()
    {
        ASSERT_TRUE(ThePlan().problems.empty()) << Join(ThePlan().problems);
        std::filesystem::create_directories(Path("bin"));
        std::ofstream(Path("bin/xdg-open")) << "#!/bin/sh\necho \"$1\" >> \"$(dirname \"$0\")/../opened.txt\"\n";
        std::filesystem::permissions(Path("bin/xdg-open"), std::filesystem::perms::owner_all);
        char const* path = std::getenv("PATH");
        ChildEnvironment const opener("PATH", Path("bin").string() + ":" + (path ? path : ""));
        FillAnswers(0);
        Start();
    }

    static std::string Join(std::vector<std::string> const& lines)
    {
        std::string all;
        for (std::string const& l : lines)
            all += l + "\n";
        return all;
    }

    // Every dialog from the one numbered `before` on takes `answer`. The
    // program reads the file afresh for each dialog, past the answers it has
    // used, which stay as they were.
    void FillAnswers(size_t before, std::string const& answer = "first")
    {
        std::ofstream out(answers);
        for (size_t i = 0; i < before; ++i)
            out << "first\n";
        for (int i = 0; i < 4000; ++i)
            out << answer << "\n";
    }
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
    // Waits until the trace holds `count` markers, or until it has said
    // nothing new for a minute of the program's clock.
    bool WaitForMarkers(size_t count)
    {
        size_t seen = morva->Output().size();
        WaitClock quiet = morva->Wait(std::chrono::seconds(60));
        while (Markers() < count) {
            morva->ReadFor(std::chrono::milliseconds(200));
            if (morva->Output().size() != seen) {
                seen = morva->Output().size();
                quiet = morva->Wait(std::chrono::seconds(60));
            } else if (!quiet.Going() || !morva->Running()) {
                return morva->GaveUp(quiet);
            }
        }
        return true;
    }

    // Runs the entries, each after a marker, in one stream of input, and
    // judges each by the trace between its marker and the next.
    void RunEntries(std::vector<Entry> const& entries, unsigned state)
    {
        size_t const before = Markers();
        std::string input;
        for (Entry const& e : entries)
            input += std::string(kMarkerInput) + " " + e.input + " " + KeyInput("Escape") + " ";
        input += kMarkerInput;
        Xdo(ForWindow(input));
        // The About box an entry opens counts as a marker too.
        size_t aboutBoxes = 0;
        for (Entry const& e : entries)
            for (Ev const& ev : e.evidence)
                aboutBoxes += ev.first == std::string("SMessageBox: \"Morva 3D, version") && (ev.states & state);
        size_t const expected = before + entries.size() + 1 + aboutBoxes;
        ASSERT_TRUE(WaitForMarkers(expected))
            << StateName(state) << ": " << Markers() - before << " markers came of " << expected - before
            << "; the last entries were " << entries.back().name;

        std::vector<std::vector<std::string>> byEntry(entries.size());
        std::vector<bool> gotBox(entries.size(), false);
        size_t seen = 0, index = 0;
        for (std::string const& line : Lines(morva->Output())) {
            if (line.rfind(kMarkerTrace, 0) == 0) {
                ++seen;
                if (seen <= before + 1)
                    continue;
                // An entry that is itself the About box: its box is its evidence.
                if (index < entries.size() && IsAboutEntry(entries[index], state) && !gotBox[index]) {
                    gotBox[index] = true;
                    byEntry[index].push_back(line);
                    continue;
                }
                ++index;
                continue;
            }
            if (seen <= before || index >= entries.size())
                continue;
            byEntry[index].push_back(line);
        }
        for (size_t i = 0; i < entries.size(); ++i) {
            Entry const& e = entries[i];
            std::ostringstream log;
            for (std::string const& line : byEntry[i])
                log << "    " << line << "\n";
            std::cout << "[" << StateName(state) << "] " << e.name << "\n" << log.str();
            std::string const wrong = Judge(e, state, byEntry[i]);
            std::string const because =
                e.nothingBecause ? std::string(" (must do nothing: ") + e.nothingBecause + ")" : std::string();
            EXPECT_TRUE(wrong.empty()) << StateName(state) << ": " << e.name << because << "\n"
                                       << wrong << "  its trace:\n"
                                       << log.str();
        }
    }
    static bool IsAboutEntry(Entry const& e, unsigned state)
    {
        for (Ev const& ev : e.evidence)
            if (ev.first == "SMessageBox: \"Morva 3D, version" && (ev.states & state))
                return true;
        return false;
    }

    std::string ForWindow(std::string input) const
    {
        for (size_t at; (at = input.find("%W")) != std::string::npos;)
            input.replace(at, 2, id);
        return input;
    }

    // -- the states ---------------------------------------------------------

    // The strip item of the table, as an entry run in a state.
    Entry MenuEntry(Item const& item, unsigned state, bool again = false) const
    {
        std::string const name = ItemName(item);
        Entry e{"Menu " + name + (again ? " (again)" : ""), ThePlan().stripInput.at(name), {}};
        Fill(e, item, state, again);
        return e;
    }
    static void Fill(Entry& e, Item const& item, unsigned state, bool again)
    {
        e.again = again;
        if (!(EnabledIn(item.needs) & state))
            e.nothingBecause = WhyNothing(item.needs, state);
        else
            e.evidence = item.evidence;
    }
    static Item const& FindItem(char const* menu, char const* label)
    {
        for (Item const& item : MenuTree())
            if (std::string(item.menu) == menu && std::string(item.label) == label)
                return item;
        ADD_FAILURE() << "no item " << menu << " > " << label;
        return MenuTree().front();
    }

    // Option `option` of the Tools panel's button `button`: where the
    // program's panel shows it, and the word the table asks of it.
    static Entry ToolEntry(size_t button, size_t option)
    {
        PanelTool const& tool = ToolsPanel()[button][option];
        return {"Tools button " + std::to_string(button + 1) + " " + tool.tip,
                ThePlan().toolButtons.at(button).at(option).click,
                {Word(std::string("!ToolManager:SetTool:") + tool.id)}};
    }
    // The tool of the table's id, chosen from the Tools panel.
    static Entry ChooseTool(std::string const& id)
    {
        std::vector<std::vector<PanelTool>> const& table = ToolsPanel();
        for (size_t b = 0; b < table.size(); ++b)
            for (size_t o = 0; o < table[b].size(); ++o)
                if (table[b][o].id == id)
                    return ToolEntry(b, o);
        ADD_FAILURE() << "the Tools panel's table has no " << id;
        return {};
    }

    // The input that makes the state from any other: File > New, a lathe
    // drawn with Create Lathe in the Front view, then what the state needs.
    Entry Restore(unsigned state) const
    {
        Plan const& plan = ThePlan();
        std::string const selectTool = ChooseTool("tSelect").input;
        Entry e{std::string("restore: ") + StateName(state), plan.stripInput.at("File > New"),
                {Word("!Scene:File:Clear"), Ask("Clear current model and start with an empty scene?")}};
        if (state == kNothing)
            return e;
        ClientPoint const c = endtoend::InView(EView::Front, 0.5, 0.5);
        std::vector<ClientPoint> stroke;
        for (int i = 0; i <= 10; ++i) {
            int const y = -60 + 12 * i;
            stroke.push_back({c.x + 25 - y * y / 150, c.y + y});
        }
        // The select tool, then C for the first creation tool.
        e.input += " " + selectTool + " " + KeyInput("c") + " " + Stroke(stroke);
        e.evidence.push_back(Word("!ToolManager:SetTool:tSelect"));
        e.evidence.push_back(Word("!ToolManager:SetTool:tCLathe"));
        e.evidence.push_back(Word("!Misc:Create:Lathe"));
        if (state == kCurve) {
            // The curve picked where the stroke bows out furthest, and the
            // Curve menu's Smooth to show that it is.
            e.input += " " + selectTool + " " + MoveTo({c.x + 25, c.y}) + " click 1 " +
                       plan.stripInput.at("Curve > Smooth");
            e.evidence.push_back(Word("!ToolManager:SetTool:tSelect"));
            e.evidence.push_back(Word("!?SelectedObject:Smooth:Curve"));
        } else if (state == kQMesh) {
            e.input += " " + KeyInput("k");
            e.evidence.push_back(Word("!Misc:Mesh:Convert"));
            e.evidence.push_back(MayAsk(kAll));
        } else if (state == kMerged) {
            // The merge adds the mesh and selects it.
            e.input += " " + plan.stripInput.at("Model > Merge Group");
            e.evidence.push_back(Word("!?SelectedObject:Mesh:SMerge"));
            e.evidence.push_back(MayAsk(kAll));
        }
        return e;
    }

    // The entries of a state: those that keep it first, then each that
    // changes it followed by a restore.
    std::vector<Entry> Entries(unsigned state) const
    {
        Plan const& plan = ThePlan();
        std::vector<Entry> keep, change;
        auto const add = [&](Entry e, bool toggles, unsigned changes) {
            bool const changed = (changes & state) != 0;
            std::vector<Entry>& to = changed ? change : keep;
            to.push_back(e);
            if (toggles) {
                e.name += " (again)";
                e.again = true;
                to.push_back(e);
            }
            if (changed)
                to.push_back(Restore(state));
        };

        // The view menus' rows shown in this state.
        auto const addRows = [&](ViewMenu const& menu) {
            for (Row const& row : menu.rows) {
                if (row.command[0] == '-')
                    continue;
                std::string const key = std::string(menu.title) + " > " + row.label;
                Entry e{"View menu " + key, plan.rowInput.at(key), {}};
                std::string const command = row.command;
                bool const enabled = !(row.flags & kRowNeedsSelection) || (state & kAnyItem);
                if (!enabled) {
                    e.nothingBecause = "a row for the selection does nothing with nothing selected";
                } else {
                    if (row.flags & kRowNeedsSelection)
                        e.evidence.push_back(Word(std::string("!UndoManager:SaveSelection:") + row.label));
                    e.evidence.push_back(command[0] == '!' ? Word(command) : ViewWord(command));
                    e.evidence.insert(e.evidence.end(), row.more.begin(), row.more.end());
                }
                add(e, row.toggles, row.changes);
            }
        };
        std::vector<Entry> paintRows;
        for (ViewMenu const& menu : ViewMenus()) {
            if (!(menu.shows & state))
                continue;
            if (std::string(menu.title) == "Paint") {
                // Shown while a paint tool is chosen: the paint tools' button,
                // the rows, then the select tool again.
                keep.push_back(ChooseTool("tPaint"));
                addRows(menu);
                keep.push_back(ChooseTool("tSelect"));
                continue;
            }
            addRows(menu);
        }

        // The strip's items.
        for (Item const& item : MenuTree()) {
            std::string const name = ItemName(item);
            if (name == "Morva 3D > About Morva..." || name == "Morva 3D > Quit Morva")
                continue;  // the marker itself, and the end
            Entry e = MenuEntry(item, state);
            add(e, item.toggles, item.changes);
        }

        // Each key text of the table once: the later item that carries it
        // runs (the strip runs Ctrl and function keys, the menu manager the
        // others; both take the later of two).
        std::map<std::string, Item const*> byKey;
        std::vector<std::string> keys;
        for (Item const& item : MenuTree()) {
            if (!*item.key || std::string(item.key) == "Ctrl+Q")
                continue;
            if (!byKey.count(item.key))
                keys.push_back(item.key);
            byKey[item.key] = &item;
        }
        for (std::string const& key : keys) {
            Item const& item = *byKey[key];
            Entry e{"Key " + key + " (" + ItemName(item) + ")", KeyInput(KeyName(key)), {}};
            Fill(e, item, state, false);
            add(e, item.toggles, item.changes);
        }

        // The tools of the Tools panel; those that create close the
        // selection. Choosing a tool does not hang on the selection: every
        // option of the choosers runs with nothing selected, each button's
        // first in the other states.
        std::vector<Entry> tools;
        for (size_t b = 0; b < ToolsPanel().size(); ++b)
            for (size_t o = 0; o < (state == kNothing ? ToolsPanel()[b].size() : 1); ++o)
                tools.push_back(ToolEntry(b, o));
        tools.push_back(Restore(state));

        std::vector<Entry> all = keep;
        all.insert(all.end(), change.begin(), change.end());
        all.insert(all.end(), tools.begin(), tools.end());
        return all;
    }

    // -- the end ------------------------------------------------------------

    // The stand-in browser was asked for exactly the pages the trace says.
    void ExpectPagesOpened()
    {
        std::vector<std::string> traced, opened;
        for (std::string const& line : Lines(morva->Output()))
            if (line.rfind("Web link: ", 0) == 0)
                traced.push_back(line.substr(10));
        // The stand-in runs beside the program: its last note may come late.
        WaitClock wait = morva->Wait(std::chrono::seconds(10));
        do {
            opened.clear();
            std::ifstream in(Path("opened.txt"));
            for (std::string line; std::getline(in, line);)
                opened.push_back(line);
            std::sort(opened.begin(), opened.end());
        } while (opened.size() < traced.size() && wait.Going() &&
                 (std::this_thread::sleep_for(std::chrono::milliseconds(100)), true));
        std::sort(traced.begin(), traced.end());
        EXPECT_EQ(opened, traced) << "the browser was not given the pages the program traced";
    }

    // The document saved, opened again on an empty scene and saved again:
    // both saves agree. The first holds what the last restore made, and
    // nothing that the entries before it left: File > New emptied the scene.
    void ExpectReopensEqual(unsigned state)
    {
        char const* const selection = StateName(state);
        std::filesystem::path const first = Path("first.mrv"), second = Path("second.mrv");
        FillAnswers(Answered(), first.string());
        Keys("ctrl+s");
        ASSERT_TRUE(WaitForFile(first)) << selection << ": the document was not saved";
        FillAnswers(Answered());
        Xdo(ForWindow(ThePlan().stripInput.at("File > New")));
        ASSERT_TRUE(WaitForTrace("SMessageBox: \"Clear current model")) << selection;
        FillAnswers(Answered(), first.string());
        Xdo(ForWindow(ThePlan().stripInput.at("File > Open...")));
        ASSERT_TRUE(WaitForTrace("SFileDialog: \"")) << selection << ": File > Open asked nothing";
        FillAnswers(Answered(), second.string());
        Keys("ctrl+s");
        ASSERT_TRUE(WaitForFile(second, 60)) << selection << ": the reopened document was not saved";
        SavedScene const a = ReadSavedScene(first), b = ReadSavedScene(second);
        ASSERT_TRUE(a.read && b.read) << selection;
        std::vector<uint32_t> kinds;
        for (SavedItem const& item : a.items)
            kinds.push_back(item.chunk);
        std::vector<uint32_t> const made = state == kNothing ? std::vector<uint32_t>{}
                                           : state == kQMesh  ? std::vector<uint32_t>{kQuadMeshChunk}
                                           : state == kMerged ? std::vector<uint32_t>{kLatheChunk, kQuadMeshChunk}
                                                              : std::vector<uint32_t>{kLatheChunk};
        EXPECT_EQ(kinds, made) << selection << ": the items the last restore should have left";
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

    // Quit, last, by the menu or by its key: the program ends by itself,
    // cleanly.
    void ExpectQuits(char const* selection, bool byKey)
    {
        Xdo(ForWindow(byKey ? KeyInput("ctrl+q") : ThePlan().stripInput.at("Morva 3D > Quit Morva")));
        int status = -1;
        ASSERT_TRUE(morva->WaitForExit(std::chrono::seconds(30), &status))
            << selection << ": Quit Morva " << (byKey ? "(Ctrl+Q) " : "") << "left it running";
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << selection << ": status " << status;
        EXPECT_EQ(Errors().find("ERROR: "), std::string::npos) << Errors();
    }

    void Sweep(unsigned state)
    {
        ASSERT_NO_FATAL_FAILURE(StartSweep());
        ASSERT_NO_FATAL_FAILURE(RunEntries({Restore(state)}, state));
        ASSERT_NO_FATAL_FAILURE(RunEntries(Entries(state), state));
        // Help > About, alone: its box is a marker's twin, so the count of
        // markers tells whether it came.
        Entry about = MenuEntry(FindItem("&Help", "&About Morva..."), state);
        ASSERT_NO_FATAL_FAILURE(RunEntries({about}, state));
        ExpectPagesOpened();
        ASSERT_NO_FATAL_FAILURE(ExpectReopensEqual(state));
        ExpectQuits(StateName(state), state == kNothing);
    }
};

// The table and the program agree: the menu tree item for item and key for
// key, the view menus row for row, the Tools panel button for button.
TEST_F(EveryEntry, TheTableCoversTheProgramsMenuTree)
{
    Plan const& plan = ThePlan();
    std::set<std::string> table;
    for (Item const& item : MenuTree()) {
        std::string const name = ItemName(item);
        table.insert(name);
        auto const at = plan.stripKey.find(name);
        if (at == plan.stripKey.end()) {
            ADD_FAILURE() << "the strip lacks " << name;
            continue;
        }
        EXPECT_EQ(at->second, item.key) << name << ": the key text";
    }
    for (auto const& [name, input] : plan.stripInput)
        EXPECT_TRUE(table.count(name)) << "the table lacks the strip's " << name;
    EXPECT_TRUE(plan.problems.empty()) << Join(plan.problems);
}

TEST_F(EveryEntry, WithNothingSelected) { Sweep(kNothing); }

TEST_F(EveryEntry, WithALatheSelected) { Sweep(kLathe); }

TEST_F(EveryEntry, WithALathesCurvePicked) { Sweep(kCurve); }

TEST_F(EveryEntry, WithAQuadMeshFromALatheSelected) { Sweep(kQMesh); }

TEST_F(EveryEntry, WithAMergedSolidsMeshSelected) { Sweep(kMerged); }

} // namespace
