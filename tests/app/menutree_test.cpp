// The application's menu tree as built at start-up: its items and handlers,
// the command each shortcut key runs, the menu strip's function keys and
// the application commands the items reach.
#include "app/AppMgr.h"
#include "app/Editor.h"
#include "app/MenuHandlers.h"
#include "app/Misc.h"
#include "app/MorvaApp.h"
#include "gui/ModalMgr.h"
#include "gui/WindowsGUI.h"
#include "mesh/DialogInflate.h"
#include "platform/CmdUI.h"
#include "platform/MenuStrip.h"
#include "platform/Services.h"
#include "solid/DialogSolid.h"

#include "gui/GuiAppTest.h"
#include "scene/SceneTestItem.h"
#include "support/RecordingListener.h"
#include "support/StandInTool.h"
#include "support/ScriptedAnswers.h"
#include "support/TraceRecorder.h"

#include <GL/freeglut.h>

#include <cstring>
#include <functional>
#include <sstream>
#include <string>

namespace {

// Names a handler's action by comparing its member pointer with each listed pair, since C++ gives
// no way to print a member function's name. T is deduced from cmd alone; the nested braces at the
// call take no part in deduction. The first equal pointer wins.
template <class T>
std::string MemberName(CCmd<T> const& cmd, std::initializer_list<std::pair<void (T::*)(), char const*>> names)
{
    for (auto const& [member, name] : names)
        if (cmd.GetAction() == member)
            return name;
    // An action missing from the caller's list gives "?", which matches no line of the golden
    // text. A menu item bound to a new member function therefore fails the dump until that
    // function is added to the list in Describe.
    return "?";
}

// One line per handler: its kind and what it was made with.
std::string Describe(CMenuHandler* h)
{
    std::ostringstream out;
    // The first cast that succeeds decides the text, so a handler class that derives from another
    // one tested here must come before it, or it would be described as its base. A null handler
    // marks a separator and is caught first. Each CCmd instantiation is a type of its own, so a
    // command on a further class needs its own branch or prints "unknown handler".
    if (!h)
        out << "separator";
    else if (auto* m = dynamic_cast<CObjMsg*>(h))
        out << "CObjMsg " << m->GetCommand().str();
    else if (auto* m = dynamic_cast<CCurveMsg*>(h))
        out << "CCurveMsg " << m->GetCommand().str();
    else if (auto* m = dynamic_cast<CMeshMsg*>(h))
        out << "CMeshMsg " << m->GetCommand().str();
    else if (auto* m = dynamic_cast<CMsgHandler*>(h))
        out << "CMsgHandler " << m->GetCommand().str();
    else if (auto* m = dynamic_cast<CIDRedirectionHandler*>(h))
        out << "CIDRedirectionHandler " << m->GetID();
    else if (auto* m = dynamic_cast<CURLHandler*>(h))
        out << "CURLHandler " << m->GetAddress().str();
    else if (auto* m = dynamic_cast<CCmdRender*>(h))
        out << "CCmdRender " << m->GetScale();
    else if (auto* m = dynamic_cast<CCmdProperty*>(h))
        out << "CCmdProperty " << m->GetID();
    else if (auto* m = dynamic_cast<CCmdOption*>(h))
        out << "CCmdOption " << m->GetOption();
    else if (auto* m = dynamic_cast<CCmdOptionRadio*>(h))
        out << "CCmdOptionRadio " << m->GetOption() << " " << (m->GetValue() ? "true" : "false");
    else if (auto* m = dynamic_cast<CCmdKey*>(h))
        out << "CCmdKey " << m->GetKey() << (m->GetQuery() ? " query" : "");
    else if (auto* m = dynamic_cast<CCmd<CMisc>*>(h))
        out << "CCmd<CMisc> " << MemberName(*m, {{&CMisc::ImportObjDlg, "ImportObjDlg"}, {&CMisc::ReloadMaps, "ReloadMaps"}})
            << (m->GetState() ? " with state" : "") << (m->GetObject() == gpMisc ? "" : " on another object");
    else if (auto* m = dynamic_cast<CCmd<CEditor>*>(h))
        out << "CCmd<CEditor> " << MemberName(*m, {{&CEditor::OnOverlayBackdrop, "OnOverlayBackdrop"}})
            << (m->GetState() == &CEditor::OnUpdateOverlayBackdrop ? " with OnUpdateOverlayBackdrop" : "")
            << (m->GetObject() == CEditor::Get() ? "" : " on another object");
    else if (auto* m = dynamic_cast<CCmd<CMorvaApp>*>(h))
        out << "CCmd<CMorvaApp> "
            << MemberName(*m, {{&CMorvaApp::OnExpertGUI, "OnExpertGUI"},
                               {&CMorvaApp::SolidDlg, "SolidDlg"},
                               {&CMorvaApp::InflateImageDlg, "InflateImageDlg"}})
            << (m->GetState() == &CMorvaApp::OnUpdateExpertGUI ? " with OnUpdateExpertGUI" : "")
            << (m->GetObject() == pTheApp ? "" : " on another object");
    else
        out << "unknown handler";
    // Added for whatever kind was printed above, which is why Fog reads "CCmdProperty 32957,
    // saving the selection". Separators get here with a null h, so the pointer is tested again
    // before the call.
    if (h && h->SavesSelection())
        out << ", saving the selection";
    return out.str();
}

// Makes the tab between an item's text and its key visible in the dump: "&Edit |&Undo\tCtrl+Z"
// becomes "&Edit |&Undo <TAB> Ctrl+Z". Only the dump uses this form; Find and FindKey deal in
// labels with the real tab.
std::string Shown(SString const& label)
{
    std::string s = label.str();
    // The search starts from the front each time and ends because the replacement holds no tab
    // character itself. Putting a real tab into the replacement would make this loop endless.
    for (size_t at; (at = s.find('\t')) != std::string::npos;)
        s.replace(at, 1, " <TAB> ");
    return s;
}

// Fixture whose helpers address items by full label path, ampersands, trailing spaces and key text
// included. They go through MenuMgr_OnCmdMsg with the item's id, so a test exercises the dispatch
// as well as the handler behind it.
class MenuTree : public GuiAppTest {
protected:
    void SetUp() override
    {
        GuiAppTest::SetUp();
        // Builds the tree anew for each test, after the base fixture's own set-up, so every test
        // body finds the commands and their ids in place.
        gAppMgr->BuildMenu();
    }

    CMenuMgr::CCommand* Find(char const* label)
    {
        // Returns the first command with exactly this label. Separators of one menu share a label,
        // as the three "&Edit |" lines of the golden text show, so this can't pick out a
        // particular one of them.
        for (CMenuMgr::CCommand* c : CMenuMgr::Get()->GetCommands())
            if (c->label == label)
                return c;
        // ADD_FAILURE marks the test failed but lets it run on, so callers must be ready for the
        // null returned below.
        ADD_FAILURE() << "no item " << label;
        return nullptr;
    }
    // The item's check mark, as its menu asks it when it opens.
    bool Checked(char const* label)
    {
        CCmdUI ui;
        CMenuMgr::CCommand* c = Find(label);
        // Code 2 asks for the item's state, which the handler writes into ui; code 1, used in Run,
        // carries the item out. The test of c comes first, so a missing item is reported without
        // being dereferenced, and the function then returns the check mark ui began with.
        EXPECT_TRUE(c && MenuMgr_OnCmdMsg(c->id, 2, &ui, nullptr)) << label;
        return ui.m_checked;
    }
    // Carries the item out as a choice from the menu would, and expects the dispatch to report it
    // as handled. That report is also expected for a disabled item, so success here doesn't show
    // that anything happened; DisabledEditsRecordNothingForUndo relies on this.
    void Run(char const* label)
    {
        CMenuMgr::CCommand* c = Find(label);
        EXPECT_TRUE(c && MenuMgr_OnCmdMsg(c->id, 1, nullptr, nullptr)) << label;
    }
};

// Each item: its label path with the key text after "<TAB>", then its
// handler's kind and what it was made with, and whether it records the
// selection for Undo first.
char const kGolden[] = R"(&Morva 3D|&About Morva... = CIDRedirectionHandler 3
&Morva 3D| = separator
&Morva 3D|Quit Morva <TAB> Ctrl+Q = CIDRedirectionHandler 4
&File|&New = CMsgHandler !Scene:File:Clear
&File| = separator
&File|&Open... = CMsgHandler !Scene:File:Open
&File|&Save... <TAB> Ctrl+S = CMsgHandler !Scene:File:Save
&File| = separator
&File|&Merge... = CMsgHandler !Scene:File:Merge
&File|Export... = CMsgHandler !Scene:File:Export
&File|Export Sculpties = CMsgHandler !Scene:File:ExportSculptie
&File|Import... = CCmd<CMisc> ImportObjDlg
&Edit |&Undo <TAB> Ctrl+Z = CMsgHandler !Misc:Edit:Undo
&Edit |Cu&t <TAB> Ctrl+X = CMsgHandler !Misc:Edit:Cut
&Edit |&Copy <TAB> Ctrl+C = CMsgHandler !Misc:Edit:Copy
&Edit |&Paste <TAB> Ctrl+V = CMsgHandler !Misc:Edit:Paste
&Edit |Paste Mirror C&lone <TAB> Ctrl+L = CMsgHandler !Misc:Edit:MirrorPaste
&Edit | = separator
&Edit |&Deselect <TAB> SPACE = CMsgHandler !Scene:Close:Object
&Edit | = separator
&Edit |Delete <TAB> Delete = CMsgHandler !Scene:Delete:Selected
&Edit | = separator
&Edit |Posing Mode <TAB> U = CCmdOption 11
&Edit |Pose &Bones Only = CCmdOption 12
&Edit |Sculptie Mode = CCmdOption 14
&Edit |Uniform Sized Sculpties = CCmdOption 15
&Edit |Mirror Warp Painting = CCmdOption 16
&View|Panels|Tools = CCmdKey 129 query
&View|Panels|Object Properties = CCmdKey 130 query
&View|Panels|Material = CCmdKey 131 query
&View|Panels|Colour = CCmdKey 132 query
&View|Panels|Tool Controls = CCmdKey 133 query
&View|Panels| = separator
&View|Panels|Toggle Layers/Groups Panels <TAB> F7 = CCmdKey 137
&View|Panels|Layers = CCmdKey 134 query
&View|Panels|Groups = CCmdKey 135 query
&View|Quick Hide Panels <TAB> TAB = CCmdKey 146 query
&View| = separator
&View|Hide Bones = CCmdOption 13
&View|Fast Edit <TAB> F8 = CCmdOption 1
&View|&Overlay Backdrop <TAB> F9 = CCmd<CEditor> OnOverlayBackdrop with OnUpdateOverlayBackdrop
&View|Show Edit Curves <TAB> F10 = CCmdOption 2
&View|Show Centre Lines <TAB> F10 = CCmdOption 3
&View|Expert GUI = CCmd<CMorvaApp> OnExpertGUI with OnUpdateExpertGUI
&View| = separator
&View|&Save View|Screenshot 1:1 = CCmdRender 1
&View|&Save View|Screenshot x2 = CCmdRender 2
&View|&Save View|Screenshot x3 = CCmdRender 3
&View|&Save View|Screenshot x4 = CCmdRender 4
&View|&Save View|Screenshot x5 = CCmdRender 5
&View|Slice Anim = CCmdRender -1
&View| = separator
&View|Reset All Views = CMsgHandler !GUIManager:Reset:AllViews
&Object|Paste &Object Properties <TAB> Ctrl+D = CObjMsg !?SelectedObject:Paste:Properties, saving the selection
&Object|Paste Mate&rial <TAB> Ctrl+F = CObjMsg !?SelectedObject:Paste:Material, saving the selection
&Object| = separator
&Object|Local Mirror <TAB> M = CCmdProperty 33014, saving the selection
&Object|Symmetrical Clone <TAB> L = CCmdProperty 33015, saving the selection
&Object|Fog = CCmdProperty 32957, saving the selection
&Object|Glow = CCmdProperty 32956, saving the selection
&Object|Double Sided = CCmdProperty 32958, saving the selection
&Object|Skinned = CCmdProperty 33013, saving the selection
&Object|Cap Ends = CCmdProperty 32959, saving the selection
&Object| = separator
&Object|Hide <TAB> H = CCmdProperty 32911, saving the selection
&Curve|&Smooth <TAB> S = CCurveMsg !?SelectedObject:Smooth:Curve, saving the selection
&Curve| = separator
&Curve|&Clone = CCurveMsg !?SelectedObject:Clone:Curve, saving the selection
&Curve|&Mirror Clone = CCurveMsg !?SelectedObject:Clone:MirrorCurve, saving the selection
&Curve| = separator
&Curve|Straight-Line = CCurveMsg !?SelectedObject:Beautify:Straight Line, saving the selection
&Curve|Semi-Circle = CCurveMsg !?SelectedObject:Beautify:Semi-Circle, saving the selection
&Curve|Semi-Ellipse = CCurveMsg !?SelectedObject:Beautify:Semi-Ellipse, saving the selection
&Curve|Circle-Arc = CCurveMsg !?SelectedObject:Beautify:Circle-Arc, saving the selection
&Curve|Ellipse-Arc = CCurveMsg !?SelectedObject:Beautify:Ellipse-Arc, saving the selection
&Curve|Bezier-Curve = CCurveMsg !?SelectedObject:Beautify:Bezier-Curve, saving the selection
&Curve| = separator
&Curve|Draw Sm&ooth Lines = CCmdOptionRadio 0 true
&Curve|Draw P&recise Lines = CCmdOptionRadio 0 false
&Model|Quick Merge All = CMsgHandler !Misc:Merge:All
&Model| = separator
&Model|Merge Group = CObjMsg !?SelectedObject:Mesh:SMerge
&Model|Subtract Children = CObjMsg !?SelectedObject:Mesh:SSub
&Model|Boolean And = CObjMsg !?SelectedObject:Mesh:SAnd
&Model|Merge Properties = CCmd<CMorvaApp> SolidDlg
&Model| = separator
&Model|&Smooth <TAB> S = CMeshMsg !?SelectedObject:Smooth:Curve, saving the selection
&Model|Convert to &Mesh <TAB> K = CObjMsg !Misc:Mesh:Convert
&Model|&Mirror = CObjMsg !Misc:Mesh:Mirror
&Model|&Explode = CObjMsg !Misc:Mesh:Explode
&Model|&Join = CObjMsg !Misc:Mesh:Join
&Model|&UV Front/Back = CObjMsg !Misc:Mesh:UVFrontBack
&Model| = separator
&Model|Apply to Parent: &Add = CObjMsg !PaintBox:ApplyToParent:Add
&Model|Apply to Parent: &Subtract = CObjMsg !PaintBox:ApplyToParent:Sub
&Model| = separator
&Model|Inflate Image = CCmd<CMorvaApp> InflateImageDlg
&Image|&Open... = CMsgHandler !PaintBox:File:Load
&Image|&Save... = CMsgHandler !PaintBox:File:Save
&Image|Reload Maps <TAB> R = CCmd<CMisc> ReloadMaps
&Image| = separator
&Image|&Flood Fill = CObjMsg !PaintBox:Fill:Paint
&Help|&Help Contents <TAB> F1 = CIDRedirectionHandler 33004
&Help| = separator
&Help|&Tutorials = CURLHandler https://www.vindrell.example/tutorial_page.html
&Help| = separator
&Help|&Get the latest version of Morva 3D = CURLHandler https://www.vindrell.example/upgrade_page.php?v=20
&Help| = separator
&Help|&About Morva... = CIDRedirectionHandler 3
)";

} // namespace

// Compares all commands in the order the manager holds them, so moving an item fails just as a
// changed label or handler does. On a mismatch the whole dump is printed, ready to be checked
// against kGolden and copied into it when the change is intended.
TEST_F(MenuTree, GoldenDumpOfTheWholeTree)
{
    std::ostringstream dump;
    for (CMenuMgr::CCommand* c : CMenuMgr::Get()->GetCommands())
        dump << Shown(c->label) << " = " << Describe(c->handler) << "\n";
    EXPECT_EQ(dump.str(), kGolden) << dump.str();
}

// Walks the menu built for the strip, not the flat command list the dump uses, so the two views of
// the tree check each other: 86 items and 23 separators make the 109 lines of kGolden. An added
// item means changing both tests.
TEST_F(MenuTree, NineMenusTwoSubmenus86ItemsAnd23Separators)
{
    int submenus = 0, items = 0, separators = 0;
    // A std::function, captured by reference, because a lambda held in auto could not call itself
    // by name. The nine top menus are handed in directly from the bar, so submenus counts only
    // those nested inside them: Panels and Save View.
    std::function<void(SMenu const&)> count = [&](SMenu const& menu) {
        for (SMenuItem const& item : menu.items) {
            if (item.submenu) {
                ++submenus;
                count(*item.submenu);
            } else {
                ++(item.separator ? separators : items);
            }
        }
    };
    SMenu const& bar = *MainMenu();
    std::vector<std::string> titles;
    for (SMenuItem const& menu : bar.items) {
        // Must be an ASSERT, as the submenu is dereferenced two lines on.
        ASSERT_TRUE(menu.submenu) << menu.title.str();
        titles.push_back(menu.title.str());
        count(*menu.submenu);
    }
    // Titles have lost the ampersand that marks the access letter, so "&File" in a label path is
    // "File" here. Other characters stay, down to the trailing space of "Edit ".
    EXPECT_EQ(titles, (std::vector<std::string>{"Morva 3D", "File", "Edit ", "View", "Object", "Curve", "Model",
                                                 "Image", "Help"}));
    EXPECT_EQ(submenus, 2);
    EXPECT_EQ(items, 86);
    EXPECT_EQ(separators, 23);
}

// Where two items name the same key, the later one in menu order is expected to get it: S goes to
// Smooth of Model, not of Curve, and F10 to Show Centre Lines, not Show Edit Curves. Reordering
// menus can therefore change what a key does.
TEST_F(MenuTree, EachShortcutKeyRunsOneItem)
{
    struct Case {
        unsigned key;
        char const* label;  // null: no item takes the key
    } const cases[] = {
        {MENU_KEY_SPACE, "&Edit |&Deselect\tSPACE"},
        {147, "&Edit |Delete\tDelete"},
        {'U', "&Edit |Posing Mode\tU"},
        {146, "&View|Quick Hide Panels\tTAB"},
        {MENU_KEY_FUNCTION + 7, "&View|Panels|Toggle Layers/Groups Panels\tF7"},
        {MENU_KEY_FUNCTION + 8, "&View|Fast Edit\tF8"},
        {MENU_KEY_FUNCTION + 9, "&View|&Overlay Backdrop\tF9"},
        {MENU_KEY_FUNCTION + 10, "&View|Show Centre Lines\tF10"},
        {MENU_KEY_FUNCTION + 1, "&Help|&Help Contents\tF1"},
        {'M', "&Object|Local Mirror\tM"},
        {'L', "&Object|Symmetrical Clone\tL"},
        {'H', "&Object|Hide\tH"},
        {'S', "&Model|&Smooth\tS"},
        {'K', "&Model|Convert to &Mesh\tK"},
        {'R', "&Image|Reload Maps\tR"},
        // Ctrl bindings run from the menu strip only.
        {'Q', nullptr}, {'Z', nullptr}, {'X', nullptr}, {'C', nullptr}, {'V', nullptr}, {'D', nullptr},
        {'F', nullptr}, {53, nullptr}, {136, nullptr}, {137, nullptr}, {'5', nullptr},
    };
    for (Case const& c : cases) {
        CMenuMgr::CCommand const* command = CMenuMgr::Get()->FindKey(c.key);
        // Both sides fall back to "(none)", so a key without an item is compared as text and a
        // null command or label is never read. The key code is printed on failure to tell the
        // cases apart.
        EXPECT_EQ(command ? command->label.str() : std::string("(none)"), c.label ? c.label : "(none)") << c.key;
    }
}

TEST_F(MenuTree, FastEditTogglesByItemAndF8ButNeverByBackspace)
{
    // The strip is built on the real menu and passes its commands to the same dispatch that Run
    // uses. Text measuring is replaced by a flat 7 per character, so "File" measures 28 and no
    // font has to be loaded; the last callback does nothing.
    CMenuStrip strip(
        *MainMenu(), [](unsigned tag, int code, void* extra) { return MenuMgr_OnCmdMsg(tag, code, extra, nullptr); },
        [](char const* text) { return 7 * static_cast<int>(std::strlen(text)); }, [] {});
    char const fastEdit[] = "&View|Fast Edit\tF8";
    ASSERT_FALSE(Checked(fastEdit));
    Run(fastEdit);
    EXPECT_EQ(g_options[OP_FAST_EDIT], 1);
    EXPECT_TRUE(Checked(fastEdit));
    // Backspace and Ctrl+H reach the window GUI as 136, F8's old code.
    gpWindowsGUI->OnKeyDown(136, 8);
    gpWindowsGUI->OnKeyUp(136);
    // The option was switched on by the item just above, so a toggle wrongly triggered by code 136
    // would show up here as 0.
    EXPECT_EQ(g_options[OP_FAST_EDIT], 1);
    // The strip runs F8, and F10 runs the later of its two items.
    EXPECT_TRUE(strip.OnSpecial(GLUT_KEY_F8, 0));
    // F8 toggles the same option as the menu item did, so this press takes it from 1 back to 0.
    EXPECT_EQ(g_options[OP_FAST_EDIT], 0);
    EXPECT_FALSE(Checked(fastEdit));
    EXPECT_TRUE(strip.OnSpecial(GLUT_KEY_F10, 0));
    EXPECT_EQ(g_options[OP_SHOW_CENTRE_LINES], 1);
    EXPECT_EQ(g_options[OP_SHOW_EDIT_CURVES], 1);
    EXPECT_TRUE(strip.OnSpecial(GLUT_KEY_F9, 0));
    EXPECT_TRUE(CEditor::Get()->overlayBackdrop);
    EXPECT_TRUE(Checked("&View|&Overlay Backdrop\tF9"));
    // An F-key without an item goes on to the window.
    EXPECT_FALSE(strip.OnSpecial(GLUT_KEY_F2, 0));
}

TEST_F(MenuTree, SpaceDeselectsAndFiveSetsTheBrush)
{
    // Declared ahead of the recorders that write into it, so it is destroyed after them.
    Log log;
    Recorder scene("Scene", log), paint("PaintBox", log);
    gpMessageRouter->RegisterMessageListener("Scene", &scene);
    gpMessageRouter->RegisterMessageListener("PaintBox", &paint);
    // Space and 5 arrive with the same key code, 53, and only the character passed on the press
    // tells them apart. The release carries no character, so the choice made on the press has to
    // last until then.
    gpWindowsGUI->OnKeyDown(53, ' ');
    EXPECT_TRUE(log.empty());  // taken on the press, run on the release
    gpWindowsGUI->OnKeyUp(53);
    EXPECT_EQ(log, Log{"Scene Close|Object"});
    // Emptied so that the count of one below stands for the 5 key alone.
    log.clear();
    gpWindowsGUI->OnKeyDown(53, '5');
    gpWindowsGUI->OnKeyUp(53);
    ASSERT_EQ(log.size(), 1u);
    // With a start position of 0, rfind can match only at the very front, which makes this a
    // "starts with" test. The message and its first value, 0.2, are fixed; whatever follows the
    // comma is left open.
    EXPECT_EQ(log[0].rfind("PaintBox SetPaintBrush|0.2,", 0), 0u) << log[0];
}

TEST_F(MenuTree, ItemsShowTheirStateAndTheSelectionTheyNeed)
{
    // Enabling is reported through a virtual call, so it takes an override to record it. The flag
    // starts as true, which means an item whose handler never calls Enable counts as enabled.
    struct EnableUI : CCmdUI {
        void Enable(bool on) override { enabled = on; }
        bool enabled = true;
    };
    auto enabled = [&](char const* label) {
        EnableUI ui;
        CMenuMgr::CCommand* c = Find(label);
        EXPECT_TRUE(c && MenuMgr_OnCmdMsg(c->id, 2, &ui, nullptr)) << label;
        return ui.enabled;
    };
    char const* const needObject = "&Model|Merge Group";
    char const* const needCurve = "&Curve|&Smooth\tS";
    char const* const needMesh = "&Model|&Smooth\tS";
    char const* const fog = "&Object|Fog";
    // With nothing selected, the items that need an object, a curve or a mesh must all be
    // disabled, and Fog must show no check mark either. The same labels are asked again below once
    // an item is selected.
    EXPECT_FALSE(enabled(needObject));
    EXPECT_FALSE(enabled(needCurve));
    EXPECT_FALSE(enabled(needMesh));
    EXPECT_FALSE(enabled(fog));
    EXPECT_FALSE(Checked(fog));

    DefaultMapsFolder maps;
    auto* item = new SceneTestItem;
    item->GetProperties().SetRenderFlags(1);  // fog
    // The active curve is what the Smooth item of Curve needs. The item is still no mesh, so
    // Smooth of Model stays disabled although it sits on the same key and sends the same message.
    item->activeCurve = std::make_unique<CEditCurve>();
    CScene::Get()->AppendItem(item);
    CScene::Get()->Select(item);
    EXPECT_TRUE(enabled(needObject));
    EXPECT_TRUE(enabled(needCurve));
    EXPECT_FALSE(enabled(needMesh));
    EXPECT_TRUE(enabled(fog));
    EXPECT_TRUE(Checked(fog));
    CScene::Get()->Select(nullptr);

    // The line style is a pair of radio items over option 0.
    EXPECT_TRUE(Checked("&Curve|Draw Sm&ooth Lines"));
    EXPECT_FALSE(Checked("&Curve|Draw P&recise Lines"));
    // Both radio items work on option 0, one made with true and the other with false. Running the
    // second writes 0 into the option, and both check marks must follow from that one value.
    Run("&Curve|Draw P&recise Lines");
    EXPECT_EQ(g_options[OP_SMOOTH_LINES], 0);
    EXPECT_FALSE(Checked("&Curve|Draw Sm&ooth Lines"));
    EXPECT_TRUE(Checked("&Curve|Draw P&recise Lines"));
    // Panel items are checked while their panel shows.
    EXPECT_TRUE(Checked("&View|Panels|Tools"));
    // The panel shows at the start, so running its item hides it and the mark goes.
    Run("&View|Panels|Tools");
    EXPECT_FALSE(Checked("&View|Panels|Tools"));
}

// An item that shows disabled does nothing when run anyway: it records no
// selection for Undo either, or Undo would pop a record of nothing.
TEST_F(MenuTree, DisabledEditsRecordNothingForUndo)
{
    Log log;
    Recorder undo("UndoManager", log);
    gpMessageRouter->RegisterMessageListener("UndoManager", &undo);
    char const* const edits[] = {"&Curve|&Smooth\tS", "&Model|&Smooth\tS", "&Object|Fog",
                                 "&Object|Paste &Object Properties\tCtrl+D"};
    for (char const* label : edits)
        Run(label);
    // Nothing may be logged up to here. That also lets the log go on uncleared into the second
    // half, where it is compared as a whole.
    EXPECT_EQ(log, Log{}) << "with nothing selected";

    DefaultMapsFolder maps;
    auto* item = new SceneTestItem;
    CScene::Get()->AppendItem(item);
    CScene::Get()->Select(item);
    // The same four edits now leave two records, in the order they were run. The name recorded is
    // the last part of the label without ampersand or key text: "&Object|Paste &Object
    // Properties\tCtrl+D" is saved as "Paste Object Properties".
    for (char const* label : edits)
        Run(label);
    // An item with no curve picked that is no mesh: the two Smooth items
    // stay disabled.
    EXPECT_EQ(log, (Log{"UndoManager SaveSelection|Fog", "UndoManager SaveSelection|Paste Object Properties"}));
    CScene::Get()->Select(nullptr);
}

TEST_F(MenuTree, HelpOpensTheUserGuideAndTheWebItemsTheirPages)
{
    // Stands in for the desktop's xdg-open command, so the test can read the arguments it was
    // given instead of having a browser open.
    StandInTool opener("xdg-open");
    Run("&Help|&Help Contents\tF1");
    EXPECT_EQ(opener.Args(), std::vector<std::string>{std::string(kMakerWebHost) +
                                                      "/alpha/userguide/introduction.html"});
    opener.Plan("exit 0");
    Run("&Help|&Tutorials");
    EXPECT_EQ(opener.Args(), std::vector<std::string>{std::string(kMakerWebHost) + "/tutorial_page.html"});
    // Ids the application does not know do nothing.
    opener.Plan("exit 0");
    // Planned afresh just before, so that Ran answers for this call alone and not for the
    // Tutorials page opened earlier.
    pTheApp->OnAppMsg(5);
    EXPECT_FALSE(opener.Ran());
}

TEST_F(MenuTree, ExpertGuiTwiceReturnsToTheStart)
{
    // Set by hand, so that the first run has a true value to turn to false. The flag moves
    // opposite to the option: expert on leaves it false, expert off makes it true again.
    g_request_gui = true;
    char const expert[] = "&View|Expert GUI";
    Run(expert);
    EXPECT_EQ(g_options[OP_EXPERT_GUI], 1);
    EXPECT_FALSE(g_request_gui);
    EXPECT_TRUE(Checked(expert));
    // Masks out the three lowest bits and requires all of them; the other bits may have any value.
    EXPECT_EQ(gui->dirty & 7, 7u);
    EXPECT_TRUE(pTheApp->renderRequest);
    Run(expert);
    EXPECT_EQ(g_options[OP_EXPERT_GUI], 0);
    EXPECT_TRUE(g_request_gui);
    EXPECT_FALSE(Checked(expert));
}

TEST_F(MenuTree, TheTwoDialogsOpenModally)
{
    Run("&Model|Merge Properties");
    EXPECT_EQ(CModalMgr::Get()->dialog, &gDialogSolid);
    // This dialog is opened without a completion callback, unlike Inflate Image below, which must
    // name DoInflate.
    EXPECT_EQ(CModalMgr::Get()->onDone, nullptr);
    EXPECT_EQ(gDialogSolid.GetToolTip(), "DialogSolid");
    EXPECT_EQ(gDialogSolid.rect.right - gDialogSolid.rect.left, 285);

    // Clears the dialog and its callback first, so the checks that follow can't pass on what the
    // previous step left behind.
    CModalMgr::Get()->SetModalDialog(nullptr, nullptr);
    Run("&Model|Inflate Image");
    EXPECT_EQ(CModalMgr::Get()->dialog, gpMisc->inflateDialog);
    // The callback is compared with a plain function address here and called without an object
    // further down, so DoInflate has to remain a static member.
    EXPECT_EQ(CModalMgr::Get()->onDone, &CMorvaApp::DoInflate);
    // The "Misc" word opens it too.
    CModalMgr::Get()->SetModalDialog(nullptr, nullptr);
    gpMisc->ExecuteAction("Image", "Inflate");
    EXPECT_EQ(CModalMgr::Get()->dialog, &gDInf);
    EXPECT_EQ(gDInf.GetToolTip(), "DialogInflate");
    // Has to exist before onDone is called, or the trace lines counted below would be missed.
    TraceRecorder trace;
    ScriptedAnswers const noAnswers({});
    // Calls the completion directly instead of pressing a button in the dialog. The dialog is
    // expected to be closed only by the Escape that follows.
    CModalMgr::Get()->onDone();
    EXPECT_EQ(trace.Count("DoInflate"), 1);
    // No image was chosen: the user is told nothing came of it.
    EXPECT_EQ(trace.Count("No image was chosen; nothing was inflated."), 1);
    // Escape closes a dialog.
    CModalMgr::Get()->OnKeyDown(27);
    EXPECT_EQ(CModalMgr::Get()->dialog, nullptr);
}
