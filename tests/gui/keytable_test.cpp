// The keyboard command table: each key, with the current tool and the
// selection, sends its commands, recorded by listeners under the targets'
// names.
#include "app/ToolManager.h"
#include "gui/WindowsGUI.h"
#include "platform/CmdUI.h"
#include "mesh/ImagePaintBox.h"
#include "scene/Scene.h"

#include "GuiAppTest.h"
#include "scene/SceneTestItem.h"

#include <memory>
#include <string>
#include <vector>

namespace {

using Commands = std::vector<std::string>;

// Writes each command as "name:action:args". All recorders of a test append to one shared log, so
// the order of commands sent to different targets can be checked as well. Nothing is carried out:
// a recorded command leaves tools, brushes and items as they were.
class Recorder : public CSMessageListener {
public:
    Recorder(char const* name, Commands& log) : name(name), log(log) {}
    void ExecuteAction(SString const& action, SString const& args) override
    {
        log.push_back(name + ":" + action.c_str() + ":" + args.c_str());
    }
    SString GetListenerID() const override { return name.c_str(); }
    std::string name;
    Commands& log;
};

class KeyTable : public GuiAppTest {
protected:
    void SetUp() override
    {
        GuiAppTest::SetUp();
        savedRouter = gpMessageRouter;
        gpMessageRouter = &router;
        // The router is given plain pointers. Each recorder sits in its own allocation, so these
        // stay valid when the vector grows.
        for (char const* name : {"ToolManager", "PaintBox", "UndoManager", "Misc", "Scene", "GUIManager"}) {
            recorders.push_back(std::make_unique<Recorder>(name, log));
            router.RegisterMessageListener(name, recorders.back().get());
        }
        selected = std::make_unique<Recorder>("SelectedObject", log);
        // The selected object is found by role and not by a registered name. The lookup ignores
        // which role is asked for and returns this one recorder.
        router.SetRoleLookup([this](SCENE_LISTENER) -> CSMessageListener* { return selected.get(); });
    }
    void TearDown() override
    {
        // The selection is cleared while the test's router is still in place; the saved one goes
        // back before the base class tears down.
        CScene::Get()->Select(nullptr);
        gpMessageRouter = savedRouter;
        GuiAppTest::TearDown();
    }
    // Clears the log first, so the result holds only what this key sent. DoKey is called directly,
    // without OnKeyDown, so the key itself is not recorded as held.
    Commands Key(unsigned key, long tool)
    {
        log.clear();
        gpToolManager->selectedTool = tool;
        gpWindowsGUI->DoKey(key);
        return log;
    }

    CSMessageRouter router;
    CSMessageRouter* savedRouter = nullptr;
    // Declared before the recorders, which keep a reference to it, so that it outlives them.
    Commands log;
    std::vector<std::unique_ptr<Recorder>> recorders;
    std::unique_ptr<Recorder> selected;
};

std::string Tool(char const* id)
{
    return std::string("ToolManager:SetTool:") + id;
}

TEST_F(KeyTable, LettersChooseAndCycleTools)
{
    // Each row gives the key, the selected tool and the id expected next. 'C' from tools 1, 2 and
    // 3 goes to tCLine, tCLoft and back to tCLathe; from tool 0, outside that cycle, it starts at
    // tCLathe.
    struct Case {
        unsigned key;
        long tool;
        char const* next;
    } const cases[] = {
        {'C', 0, "tCLathe"},    {'C', 1, "tCLine"},     {'C', 2, "tCLoft"},   {'C', 3, "tCLathe"},
        {'D', 6, "tCRedraw"},   {'D', 9, "tCRule"},     {'D', 10, "tCAdd"},   {'E', 12, "tSelect"},
        {'G', 24, "tWarpSub"},  {'G', 32, "tWarpNoise"}, {'G', 33, "tWarpAdd"}, {'T', 12, "tScale"},
        {'T', 13, "tMove"},     {'V', 22, "tZoom"},     {'V', 23, "tOrbit"},  {'W', 14, "tWidRot"},
        {'W', 15, "tWidgit"},   {'B', 16, "tSmooth"},   {'B', 17, "tPaint"},
    };
    // The keys cycle from the tool a drag would run, so each tool has the
    // selection it needs: a curve for the curve-editing rows, else a mesh.
    SceneTestItem item;
    item.mesh = true;
    CScene::Get()->AddItem(&item);  // the scene keeps a copy
    // Later changes must go to the scene's copy, since changing item would no longer affect the
    // selection.
    auto* chosen = static_cast<SceneTestItem*>(CScene::Get()->GetItems().GetHead());
    CScene::Get()->Select(chosen);
    for (auto const& c : cases) {
        bool const curve = c.tool == 9 || c.tool == 10;
        chosen->mesh = !curve;
        chosen->activeCurve.reset(curve ? new CEditCurve : nullptr);
        EXPECT_EQ(Key(c.key, c.tool), Commands{Tool(c.next)}) << char(c.key) << " from " << c.tool;
    }
    chosen->activeCurve.reset();
    // 'B' makes painting the selected tool before it sends.
    Key('B', 0);
    // Key set the tool to 0 and the SetTool command was only recorded, so the 16 can only come
    // from the key handler itself.
    EXPECT_EQ(gpToolManager->selectedTool, 16);
}

TEST_F(KeyTable, NumberKeysSetTheCurrentBrushFirstValue)
{
    // Only the first value may change: '3' turns 0.15 into 0.1, while 12 and 0.25 come back as set
    // here. The fourth value is not part of the command.
    gpPaintBox->brushes[BRUSH_WARP] = CVec4(0.15f, 12, 0.25f, 0);
    EXPECT_EQ(Key('0', 0), Commands{"PaintBox:SetPaintBrush:1,8,0.5"});
    EXPECT_EQ(Key('3', 24), Commands{"PaintBox:SetWarpBrush:0.1,12,0.25"});
    EXPECT_EQ(Key('9', 17), Commands{"PaintBox:SetSmoothBrush:0.75,8,0.5"});
}

TEST_F(KeyTable, SelectionKeysNeedASelectionAndSaveItFirst)
{
    // Without a selection not even the undo save is sent.
    EXPECT_TRUE(Key('L', 0).empty());
    EXPECT_TRUE(Key('M', 0).empty());
    EXPECT_TRUE(Key('S', 0).empty());

    SceneTestItem item;
    CScene::Get()->AddItem(&item);  // the scene keeps a copy
    CScene::Get()->Select(CScene::Get()->GetItems().GetHead());
    CEditItem* chosen = CScene::Get()->SelectedItem();
    ASSERT_NE(chosen, nullptr);
    // With flag 1 set, 'L' sends the opposite, 0. The save names the command that follows it, and
    // comparing whole lists checks that it comes first.
    chosen->SetFlag(1, true);
    EXPECT_EQ(Key('L', 0), (Commands{"UndoManager:SaveSelection:!?SelectedObject:Symmetrical:0",
                                      "SelectedObject:Symmetrical:0"}));
    EXPECT_EQ(Key('M', 0), (Commands{"UndoManager:SaveSelection:!?SelectedObject:LocalMirror:1",
                                      "SelectedObject:LocalMirror:1"}));
    EXPECT_EQ(Key('S', 0), (Commands{"UndoManager:SaveSelection:!?SelectedObject:Smooth:Curve",
                                      "SelectedObject:Smooth:Curve"}));
}

TEST_F(KeyTable, PanelTabDeleteAndUndoKeys)
{
    // For the single-panel keys the panel number is the key less 129, so 135 gives panel 6; 137
    // sends two commands. The last argument is 1 to hide a shown panel. 'Z' without Control sends
    // nothing.
    struct Case {
        unsigned key;
        Commands sent;
    } const cases[] = {
        {129, {"GUIManager:HidePanel:0,1"}},
        {135, {"GUIManager:HidePanel:6,1"}},
        {136, {"GUIManager:HidePanel:7,1"}},
        {137, {"GUIManager:HidePanel:5,1", "GUIManager:HidePanel:6,1"}},
        {146, {"GUIManager:HidePanels:1"}},
        {147, {"Scene:Delete:Selected"}},
        {'Z', {}},
        {27, {}},
    };
    for (auto const& c : cases)
        EXPECT_EQ(Key(c.key, 0), c.sent) << c.key;

    // With the panel and the flag now hidden, the same kind of key sends 0 to show them again.
    gui->panels[2]->SetHidden(true);
    gui->hideAll = true;
    EXPECT_EQ(Key(131, 0), Commands{"GUIManager:HidePanel:2,0"});
    EXPECT_EQ(Key(146, 0), Commands{"GUIManager:HidePanels:0"});
    // Key bypasses OnKeyDown, so Control has to be marked as held in the table directly.
    gpWindowsGUI->keyDown[KEY_CONTROL] = 1;
    EXPECT_EQ(Key('Z', 0), Commands{"Misc:Edit:Undo"});
    gpWindowsGUI->keyDown[KEY_CONTROL] = 0;
}

TEST_F(KeyTable, QueryStatusChecksShownPanelsAndTheHideAllFlag)
{
    gui->panels[3]->SetHidden(true);
    struct Case {
        unsigned key;
        int checked;
    } const cases[] = {{129, 1}, {132, 0}, {135, 1}, {136, 0}, {146, 0}, {'A', 0}};
    for (auto const& c : cases) {
        CCmdUI ui;
        // Starts as the opposite of the expected answer, so a key that QueryStatus left untouched
        // would fail, including 'A', which must come back unchecked.
        ui.m_checked = !c.checked;
        gpWindowsGUI->QueryStatus(c.key, &ui);
        EXPECT_EQ(ui.m_checked, c.checked != 0) << c.key;
    }
    // Key 146 follows this flag, not the panels: above it read unchecked although panel 3 was
    // hidden.
    gui->hideAll = true;
    CCmdUI ui;
    gpWindowsGUI->QueryStatus(146, &ui);
    EXPECT_TRUE(ui.m_checked);
}

} // namespace
