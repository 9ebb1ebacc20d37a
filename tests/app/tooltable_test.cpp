// The tool table and the tool manager: which tool a drag runs for the
// current tool, the buttons and keys held, the selection and the view under
// the mouse; choosing tools by command; activities and cursors.
#include "app/ToolManager.h"
#include "app/ToolSelect.h"
#include "app/ToolTransform.h"
#include "gui/WindowsGUI.h"
#include "mesh/ImagePaintBox.h"
#include "platform/Cursor.h"
#include "scene/Scene.h"

#include "gui/GuiAppTest.h"
#include "scene/SceneTestItem.h"
#include "support/RecordingListener.h"
#include "support/TraceRecorder.h"

#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>

namespace {

// The values index kSelection in the failure messages, so the two lists must keep the same order.
enum ESelection { NOTHING, OBJECT, CURVE, MESH };
// Exactly one button is held in a Resolve call; the value also indexes kButton.
enum EButton { LEFT, MIDDLE, RIGHT };
// CTRL_SHIFT is a value of its own and not a bit mask, which is why Resolve tests for it beside
// CTRL and beside SHIFT. The value also indexes kMods.
enum EMods { NONE, CTRL, SHIFT, CTRL_SHIFT };
// These are compared directly with what GetGUIRectType returns, so they must stay equal to the
// GUI's own numbers for the two view types.
constexpr int k2D = 2, k3D = 3;

// Drives the real tool manager by writing its inputs straight into the GUI state: mouse point,
// buttons, keys, selected tool and scene selection. Nothing goes through window events, so a test
// fully decides what GetCurrentTool sees.
class ToolTable : public GuiAppTest {
protected:
    void SetUp() override
    {
        // The base set-up comes first, so that the pointers copied below are the ones in force
        // while the test runs.
        GuiAppTest::SetUp();
        tools = gpToolManager;
        input = gpWindowsGUI;
    }
    void TearDown() override
    {
        // Tests leave their last item selected; the selection is dropped before the base fixture
        // takes the application down.
        CScene::Get()->Select(nullptr);
        GuiAppTest::TearDown();
    }

    // A point of the window over a view of the type, from whichever layout
    // shows one; the layout stays.
    CPoint OverView(int type)
    {
        // Stops at the first layout with a match and keeps it active, because the returned point
        // is over that view only while this layout is the current one.
        for (VIEW_LAYOUT_TYPE layout = 0; layout <= 5; ++layout) {
            gui->ChangeLayout(layout);
            // The rectangles must be recomputed after the change of layout, or the probes below
            // would hit those of the previous one.
            gui->ComputeLayout();
            // Probing every 16 pixels keeps the search short; a view narrower or lower than that
            // could slip between the probes.
            for (int y = 0; y < kHeight; y += 16)
                for (int x = 0; x < kWidth; x += 16) {
                    // Filled by the call but not used here: the match goes by the returned type
                    // alone.
                    bool overView = false;
                    if (gui->GetGUIRectType(CPoint(x, y), &overView) == type)
                        return CPoint(x, y);
                }
        }
        // This failure does not stop the test, so the caller goes on with the corner point and its
        // own expectations may fail as a consequence.
        ADD_FAILURE() << "no layout shows a view of type " << type;
        return CPoint(0, 0);
    }

    // Replaces the selection with a fresh item of the wanted kind. Earlier items are only
    // deselected and not removed here, so a test with many cases adds many items to the scene, of
    // which the newest is selected.
    void Select(ESelection s)
    {
        CScene* scene = CScene::Get();
        scene->Select(nullptr);
        if (s == NOTHING)
            return;
        auto* item = new SceneTestItem;
        // An OBJECT item gets neither the mesh flag nor an active curve, which is what sets it
        // apart from the other two kinds.
        item->mesh = s == MESH;
        if (s == CURVE)
            item->activeCurve = std::make_unique<CEditCurve>();
        scene->AppendItem(item);
        scene->Select(item);
    }

    // Sets up one complete situation and asks the manager which tool a drag would run. Every
    // button and both modifier keys are written each time, so nothing held in an earlier case
    // leaks into this one.
    E_TOOL Resolve(E_TOOL current, int view, ESelection s, EButton b, EMods m)
    {
        input->mousePoint = OverView(view);
        Select(s);
        input->keyDown[KEY_MOUSE_LEFT] = b == LEFT;
        input->keyDown[KEY_MOUSE_MIDDLE] = b == MIDDLE;
        input->keyDown[KEY_MOUSE_RIGHT] = b == RIGHT;
        input->keyDown[KEY_CONTROL] = m == CTRL || m == CTRL_SHIFT;
        input->keyDown[KEY_SHIFT] = m == SHIFT || m == CTRL_SHIFT;
        // Written directly and not by the SetTool command, since that command can also deselect
        // and would undo the selection just made.
        tools->selectedTool = current;
        E_TOOL const t = tools->GetCurrentTool();
        // GetCurrentTool must also store its answer in effectiveTool, and this holds for each case
        // that passes through here.
        EXPECT_EQ(tools->effectiveTool, t);
        return t;
    }

    DefaultMapsFolder maps;  // the items' materials load their maps
    CToolManager* tools = nullptr;
    CSWindowsGUI* input = nullptr;
};

char const* const kSelection[] = {"nothing", "object", "curve", "mesh"};
char const* const kButton[] = {"left", "middle", "right"};
char const* const kMods[] = {"", "+Ctrl", "+Shift", "+Ctrl+Shift"};

} // namespace

TEST_F(ToolTable, TheRowsAreTheirOwnNumbersAndCarryTheFourToolObjects)
{
    InitTools();
    std::set<std::string> ids;
    // Tools are plain numbers that double as row indexes, so the loop can count through them.
    for (E_TOOL t = 0; t < NUM_TOOLS; ++t) {
        CToolDesc const* row = GetToolDesc(t);
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->self, t);
        // The insert reports false for an id already seen. Ids must be unique because SetTool
        // finds its row by id.
        EXPECT_TRUE(ids.insert(row->id.str()).second) << row->id.str();
        // Each alternative column has to name an existing row, so that following one never ends in
        // a null description.
        for (E_TOOL other : {row->middleTool, row->rightTool, row->followUpTool, row->ctrlTool, row->shiftTool,
                             row->ctrlShiftTool})
            EXPECT_NE(GetToolDesc(other), nullptr) << t;
        // Tools 0, 11, 12 and 13 have an object; all other rows must hold null.
        bool const carries = t == 0 || (t >= 11 && t <= 13);
        EXPECT_EQ(row->toolObject != nullptr, carries) << t;
        if (row->toolObject) {
            // The link runs both ways: the object points back to the row that carries it.
            EXPECT_EQ(row->toolObject->row, row);
        }
    }
    // Both neighbours of the valid range 0 to NUM_TOOLS - 1 give null.
    EXPECT_EQ(GetToolDesc(-1), nullptr);
    EXPECT_EQ(GetToolDesc(NUM_TOOLS), nullptr);
    EXPECT_EQ(GetToolDesc(0)->toolObject, ToolSelect());
    EXPECT_EQ(GetToolDesc(11)->toolObject, ToolMove());
    EXPECT_EQ(GetToolDesc(12)->toolObject, ToolRotate());
    EXPECT_EQ(GetToolDesc(13)->toolObject, ToolScale());
    // A few rows whole, for the columns a table of numbers gets wrong.
    CToolDesc const& lathe = *GetToolDesc(1);
    EXPECT_EQ(lathe.flags, 0x807u);
    EXPECT_EQ(lathe.command, "!Misc:Create:Lathe");
    EXPECT_EQ(lathe.followUpTool, 6);
    EXPECT_EQ(lathe.cursorId, 159u);
    CToolDesc const& size = *GetToolDesc(27);
    EXPECT_EQ(size.activity, 0);
    EXPECT_EQ(size.command, "!Misc:Warp:SizeStop");
    EXPECT_EQ(size.rightTool, 25);
    EXPECT_EQ(GetToolDesc(14)->flags, 0x2A00u);
    EXPECT_EQ(GetToolDesc(6)->displayName, "Add Curve");
    EXPECT_EQ(GetToolDesc(32)->id, "tWarpFlattenLocal");
}

TEST_F(ToolTable, ButtonsKeysSelectionAndViewResolveTheDragsTool)
{
    // One row holds the arguments of one Resolve call and the tool number expected. The order of
    // steps shows in tool 28 with nothing selected and Ctrl held: it first falls back to creation
    // tool 1, whose Ctrl alternative is 2. The rows that expect 1 rely on defaultTool being 1 at
    // the start of the test.
    struct Case {
        E_TOOL current;
        int view;
        ESelection selection;
        EButton button;
        EMods mods;
        E_TOOL expect;
    } const cases[] = {
        // The middle button pans, whatever the tool or the selection.
        {0, k3D, NOTHING, MIDDLE, NONE, 21},
        {24, k3D, MESH, MIDDLE, NONE, 21},
        {16, k2D, OBJECT, MIDDLE, NONE, 21},
        // The right button selects, except that a warp gives another warp.
        {1, k3D, NOTHING, RIGHT, NONE, 0},
        {11, k3D, OBJECT, RIGHT, NONE, 0},
        {24, k3D, MESH, RIGHT, NONE, 25},
        {25, k3D, MESH, RIGHT, NONE, 24},
        {29, k3D, MESH, RIGHT, NONE, 30},
        {30, k3D, MESH, RIGHT, NONE, 29},
        {26, k3D, MESH, RIGHT, NONE, 33},
        {33, k3D, MESH, RIGHT, NONE, 26},
        {28, k3D, MESH, RIGHT, NONE, 26},
        {31, k3D, MESH, RIGHT, NONE, 29},
        {32, k3D, MESH, RIGHT, NONE, 29},
        {27, k3D, MESH, RIGHT, NONE, 25},
        // A warp's right button with nothing selected draws a new curve.
        {24, k3D, NOTHING, RIGHT, NONE, 1},
        // Select with the modifiers: the creation tools.
        {0, k3D, NOTHING, LEFT, CTRL, 2},
        {0, k3D, NOTHING, LEFT, SHIFT, 3},
        {0, k3D, NOTHING, LEFT, CTRL_SHIFT, 1},
        {0, k3D, NOTHING, LEFT, NONE, 0},
        // Add Curve: Draw Details on a selected curve, the last creation
        // tool without an object.
        {6, k3D, CURVE, LEFT, NONE, 8},
        {6, k3D, NOTHING, LEFT, NONE, 1},
        {6, k3D, OBJECT, LEFT, NONE, 6},
        {6, k3D, OBJECT, LEFT, CTRL, 12},
        // Warps without a selection fall back to the last creation tool,
        // before the modifiers; with one, Ctrl sizes the brush.
        {24, k3D, NOTHING, LEFT, NONE, 1},
        {28, k3D, NOTHING, LEFT, CTRL, 2},
        {24, k3D, MESH, LEFT, CTRL, 27},
        {24, k3D, MESH, LEFT, SHIFT, 26},
        // Rows that need a selection resolve to Select without it.
        {11, k3D, NOTHING, LEFT, NONE, 0},
        {11, k3D, OBJECT, LEFT, NONE, 11},
        {11, k3D, CURVE, LEFT, CTRL, 12},
        {7, k3D, OBJECT, LEFT, NONE, 0},
        {7, k3D, CURVE, LEFT, NONE, 7},
        {7, k3D, CURVE, LEFT, SHIFT, 14},
        {14, k3D, OBJECT, LEFT, NONE, 0},
        {14, k3D, MESH, LEFT, NONE, 14},
        {15, k3D, CURVE, LEFT, NONE, 15},
        {16, k3D, NOTHING, LEFT, NONE, 0},
        {16, k3D, OBJECT, LEFT, SHIFT, 17},
        {18, k3D, NOTHING, LEFT, NONE, 18},
        {21, k3D, NOTHING, LEFT, CTRL, 22},
        // Over a map view the painting rows paint; the view tools stay.
        {0, k2D, OBJECT, LEFT, NONE, 16},
        {11, k2D, OBJECT, LEFT, NONE, 16},
        {0, k2D, OBJECT, LEFT, CTRL, 18},
        {19, k2D, OBJECT, LEFT, NONE, 16},
        {0, k2D, NOTHING, LEFT, NONE, 0},
        {0, k2D, OBJECT, RIGHT, NONE, 0},
        {21, k2D, OBJECT, LEFT, NONE, 21},
        {24, k2D, MESH, LEFT, NONE, 24},
    };
    // A mismatch does not end the loop, so one run reports all wrong cases. The message spells out
    // the case, for example "tool 0 in 2D with object, left+Ctrl".
    for (Case const& c : cases)
        EXPECT_EQ(Resolve(c.current, c.view, c.selection, c.button, c.mods), c.expect)
            << "tool " << c.current << " in " << (c.view == k2D ? "2D" : "3D") << " with "
            << kSelection[c.selection] << ", " << kButton[c.button] << kMods[c.mods];
}

TEST_F(ToolTable, TheLastCreationToolStandsInForRowsThatNeedAnObject)
{
    // A value other than the 1 seen in the table above proves that the fallback reads defaultTool
    // and is not a fixed number.
    tools->defaultTool = 3;
    EXPECT_EQ(Resolve(24, k3D, NOTHING, LEFT, NONE), 3);
    EXPECT_EQ(Resolve(6, k3D, NOTHING, LEFT, SHIFT), 3);
    // A current tool out of the table resolves as Select.
    EXPECT_EQ(Resolve(99, k3D, NOTHING, LEFT, NONE), 0);
}

// Calls ApplyKeyMods on its own, without the selection, view and button steps of GetCurrentTool,
// so the results come from the row and the two keys alone.
TEST_F(ToolTable, ModifierKeysPickTheRowsAlternatives)
{
    input->keyDown[KEY_CONTROL] = 0;
    input->keyDown[KEY_SHIFT] = 0;
    EXPECT_EQ(ApplyKeyMods(11), 11);
    input->keyDown[KEY_CONTROL] = 1;
    EXPECT_EQ(ApplyKeyMods(11), 12);
    // Ctrl is still down from the step before, so this is the case of both keys: 11 gives 13,
    // where Ctrl alone gave 12.
    input->keyDown[KEY_SHIFT] = 1;
    EXPECT_EQ(ApplyKeyMods(11), 13);
    input->keyDown[KEY_CONTROL] = 0;
    EXPECT_EQ(ApplyKeyMods(16), 17);
    // A number outside the table comes back unchanged, even with Shift held.
    EXPECT_EQ(ApplyKeyMods(NUM_TOOLS), NUM_TOOLS);
}

TEST_F(ToolTable, SetToolChoosesByIdAndOnlyCreationToolsDeselect)
{
    Log log;
    // The recorder logs what is sent to "Scene", so a deselection appears as the entry "Scene
    // Select|None" and its absence as an empty log.
    Recorder scene("Scene", log);
    gpMessageRouter->RegisterMessageListener("Scene", &scene);
    // The manager has to be registered before the first Send, as the commands reach it through the
    // message router.
    tools->Register();

    struct Case {
        char const* id;
        E_TOOL current;
        bool deselects;
    } const cases[] = {
        {"tCLine", 2, true}, {"tCSketch", 5, true}, {"tMove", 11, false},
        {"tSelect", 0, false}, {"tWarpNoise", 33, false},
    };
    for (Case const& c : cases) {
        log.clear();
        // Tool 7 is none of the expected results, so a command that did nothing would show up.
        tools->selectedTool = 7;
        Send(SString("!ToolManager:SetTool:") + c.id);
        EXPECT_EQ(tools->selectedTool, c.current) << c.id;
        EXPECT_EQ(log, c.deselects ? Log{"Scene Select|None"} : Log{}) << c.id;
    }
    // Unknown ids and other words change nothing; ids are exact.
    for (char const* command : {"!ToolManager:SetTool:tNothing", "!ToolManager:SetTool:tmove",
                                "!ToolManager:SetTool:", "!ToolManager:Other:tMove"}) {
        log.clear();
        tools->selectedTool = 7;
        gui->dirty = 0;
        Send(command);
        EXPECT_EQ(tools->selectedTool, 7) << command;
        EXPECT_TRUE(log.empty()) << command;
    }
    // SetTool itself asks for the tool buttons to redraw.
    gui->dirty = 0;
    Send("!ToolManager:SetTool:tCLoft");
    // Just the bit of value 4 is checked; other bits may be set as well.
    EXPECT_EQ(gui->dirty & 4, 4u);
}

TEST_F(ToolTable, CoreActivityAndItsName)
{
    // A null name stands for the paint box's current texture name, which is what activity 3 shows.
    struct Case {
        E_TOOL current;
        ESelection selection;
        CORE_ACTIVITY expect;
        char const* name;
    } const cases[] = {
        {16, NOTHING, 0, "File"},  {1, OBJECT, 1, "Object"}, {24, MESH, 1, "Object"},
        {1, CURVE, 2, "Curve"},    {17, CURVE, 3, nullptr},   {18, OBJECT, 3, nullptr},
    };
    // Tool 1 gives activity 1 with an object and 2 with a curve, so there the selection decides;
    // tools 17 and 18 give 3 with either kind.
    for (Case const& c : cases) {
        Select(c.selection);
        tools->selectedTool = c.current;
        CORE_ACTIVITY const a = tools->GetCoreActivity();
        EXPECT_EQ(a, c.expect) << "tool " << c.current << " with " << kSelection[c.selection];
        SString const name = CToolManager::GetActivityName(a);
        EXPECT_EQ(name, c.name ? SString(c.name) : gpPaintBox->GetTextureName());
    }
    // Without this, the comparison above would also pass if both names were empty.
    EXPECT_FALSE(gpPaintBox->GetTextureName().IsEmpty());
    // Values just outside 0 to 3 get a fixed name.
    EXPECT_EQ(CToolManager::GetActivityName(4), "Null");
    EXPECT_EQ(CToolManager::GetActivityName(-1), "Null");
}

TEST_F(ToolTable, CursorsLoadOncePerIdAndShowTheResolvedTool)
{
    std::filesystem::path const old = std::filesystem::current_path();
    // The cursors are loaded with the resource folder as working directory; the old directory is
    // put back right after, before any check can end the test early.
    std::filesystem::current_path(MORVA_RESOURCE_DIR);
    TraceRecorder trace;
    tools->LoadCursors();
    std::filesystem::current_path(old);
    EXPECT_EQ(trace.Count("Failed Loading"), 0);

    // The map keeps the first handle seen for a cursor id, and the set keeps the distinct handles.
    // Together they show that equal ids share a handle and different ids do not.
    std::map<unsigned, void*> byId;
    std::set<void*> handles;
    for (E_TOOL t = 0; t < NUM_TOOLS; ++t) {
        CToolDesc const* row = GetToolDesc(t);
        ASSERT_NE(row->cursorHandle, nullptr) << t;
        // Asking again for the same id must return the handle already in the row and not a new
        // one.
        EXPECT_EQ(row->cursorHandle, LoadCursorOSX(static_cast<long>(row->cursorId))) << t;
        // emplace leaves an existing entry alone, so for a repeated id the entry still holds the
        // first row's handle and the next check compares the two rows.
        auto const [at, fresh] = byId.emplace(row->cursorId, row->cursorHandle);
        EXPECT_EQ(at->second, row->cursorHandle) << "rows of cursor " << row->cursorId << " share it";
        // Rows that share a cursor would rightly fail the insert, so it is tried only for an id
        // not seen before.
        if (fresh) {
            EXPECT_TRUE(handles.insert(row->cursorHandle).second) << "cursor " << row->cursorId;
        }
    }

    // Over a view the resolved tool's cursor shows; the window system shows
    // it, and the Tools panel shows the tool: no GUI pass, a part of it.
    input->mousePoint = OverView(k3D);
    Select(NOTHING);
    // Marks the panels as up to date after the layout and selection changes, so that the staleness
    // found below comes from SetToolCursor.
    gui->NotePanelsDrawn();
    tools->selectedTool = 11;  // Move resolves to Select
    gui->dirty = 0;
    tools->SetToolCursor();
    EXPECT_EQ(GetShownCursorOSX(), GetToolDesc(0)->cursorHandle);
    EXPECT_EQ(gui->dirty, 0u);
    EXPECT_TRUE(gui->PanelsStale()) << "the Tools panel frames the tool";
    // A repeated call with nothing changed must not ask for a GUI pass either.
    tools->SetToolCursor();
    EXPECT_EQ(gui->dirty, 0u);
    tools->selectedTool = 22;
    tools->SetToolCursor();
    EXPECT_EQ(GetShownCursorOSX(), GetToolDesc(22)->cursorHandle);
    // Shows the cursor of row 0 although tool 22 is still selected.
    tools->SetDefaultCursor();
    EXPECT_EQ(GetShownCursorOSX(), GetToolDesc(0)->cursorHandle);
}

TEST_F(ToolTable, TheToolSetsNameTheirTools)
{
    // Comparing ids and not numbers makes a failure name the tool that sits in the wrong place.
    auto row = [](E_TOOL t) { return GetToolDesc(t)->id.str(); };
    EXPECT_EQ(row(TOOLBAR_TOOLS[0]), "tSelect");
    EXPECT_EQ(row(TOOLBAR_TOOLS[11]), "tWarpFlattenLocal");
    EXPECT_EQ(row(DRAW_CURVE_SET[3]), "tCRule");
    EXPECT_EQ(row(WARP_SET_4[1]), "tWarpFlatten");
    // Creation tools have all three low flag bits set, as in the lathe row's 0x807, where masking
    // with 0x7 leaves 7.
    for (E_TOOL t : CREATE_SET)
        EXPECT_EQ(GetToolDesc(t)->flags & 0x7, 0x7u) << t;
    // Activity 3 is the same value that GetCoreActivity gives for tools 17 and 18.
    for (E_TOOL t : PAINT_SET)
        EXPECT_EQ(GetToolDesc(t)->activity, 3) << t;
    for (E_TOOL t : SELECT_SET)
        EXPECT_EQ(t, 0);
}
