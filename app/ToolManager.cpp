/*
 * Works out which tool a mouse drag runs and which cursor shows it. A static table of 34 rows
 * holds, for each tool, the tools that buttons and keys turn it into and flags for the selection
 * it needs. "SetTool" stores the user's choice in selectedTool; GetCurrentTool starts from that
 * choice, applies view, buttons, selection and keys in a fixed order, and keeps the answer in
 * effectiveTool. GetCurrentToolObject only reads that stored answer, so GetCurrentTool has to run
 * before it. The user's choice itself is not changed by the resolution.
 */
#include "app/ToolManager.h"

#include "app/MorvaApp.h"
#include "app/ToolSelect.h"
#include "app/ToolTransform.h"
#include "gui/GUIRectManager.h"
#include "gui/WindowsGUI.h"
#include "mesh/ImagePaintBox.h"
#include "platform/Cursor.h"
#include "platform/Services.h"
#include "render/FramePasses.h"
#include "scene/MessageRouter.h"
#include "scene/Scene.h"

CToolManager* gpToolManager = nullptr;
// Null until InitTools has run. GetToolDesc builds the table on demand; code that indexes this
// pointer directly calls InitTools first, as LoadCursors and SetTool do.
CToolDesc* gToolDesc = nullptr;

namespace {

// Tool numbers the resolution names.
constexpr E_TOOL kSelectTool = 0, kDrawDetailsTool = 8, kPaintBrushTool = 16;
// The GUI manager's type of a 2D map view under the mouse.
constexpr int kMapViewType = 2;
// The paint activity: a paint tool works on a map, whatever is selected.
constexpr CORE_ACTIVITY kFileActivity = 0, kObjectActivity = 1, kCurveActivity = 2, kPaintActivity = 3;

// What the resolution reads of the scene, once.
struct SSelection {
    // The defaults stand for a missing scene: nothing selected, so rows that need a selection fall
    // back.
    bool object = false, curve = false, mesh = false;
};

SSelection ReadSelection()
{
    SSelection s;
    if (CScene const* scene = CScene::Get()) {
        s.object = scene->IsObjSelected();
        s.curve = scene->IsCurveSelected();
        s.mesh = scene->IsMeshSelected();
    }
    return s;
}

// Whether a row with these flags cannot run with the selection.
bool LacksSelection(unsigned long f, SSelection const& s)
{
    // Each need flag that is set must be met, and a row without such flags passes. Widgit Move
    // (0x2A00) carries 0x2000, so a curve or a mesh is enough for it.
    return ((f & TF_NEEDS_OBJECT) && !s.object) || ((f & TF_NEEDS_CURVE) && !s.curve) ||
           ((f & TF_NEEDS_CURVE_OR_MESH) && !s.curve && !s.mesh) ||
           ((f & TF_NEEDS_OBJECT_OR_CURVE) && !s.object && !s.curve) ||
           ((f & TF_NEEDS_OBJECT_PAINT) && !s.object);
}

} // namespace

// ----------------------------------------------------------------------------
// CTool

void CTool::SaveForUndo()
{
    SaveSelectionForUndo(row);
}

void SaveSelectionForUndo(CToolDesc const* row)
{
    // With no item selected there is nothing to save, so no message goes out and no undo step is
    // asked for.
    CScene const* scene = CScene::Get();
    if (!scene || !scene->SelectedItem() || !gpMessageRouter)
        return;
    gpMessageRouter->EmitInstantMessage("!UndoManager:SaveSelection:" + (row ? row->displayName : SString()));
}

// ----------------------------------------------------------------------------
// The table

CToolDesc::CToolDesc(CORE_ACTIVITY activity_, E_TOOL self_, E_TOOL middle, E_TOOL right, E_TOOL followUp,
                     E_TOOL ctrl, E_TOOL shift, E_TOOL ctrlShift, unsigned long flags_, char const* command_,
                     char const* id_, CPoint icon, unsigned cursor, char const* displayName_, CTool* toolObject_)
    : self(self_), middleTool(middle), rightTool(right), id(id_), displayName(displayName_), iconCell(icon),
      cursorId(cursor), followUpTool(followUp), ctrlTool(ctrl), shiftTool(shift), ctrlShiftTool(ctrlShift),
      flags(flags_), command(command_), activity(activity_), toolObject(toolObject_)
{
    // The tool object keeps this address, so the row must not move: rows cannot be copied and live
    // in a static array.
    if (toolObject)
        toolObject->row = this;
}

// The statics are initialised on the first call only. The tool objects come before the rows
// because the rows take their pointers. A tool's constructor must not call InitTools or
// GetToolDesc, as that would re-enter a static still being initialised.
void InitTools()
{
    // The tool objects in this order: each adds its command handlers to the
    // registries as it is built, and the order of the handlers is theirs.
    static CTool* const select = ToolSelect();
    static CTool* const move = ToolMove();
    static CTool* const rotate = ToolRotate();
    static CTool* const scale = ToolScale();
    // Columns: activity, own number, then the middle, right, follow-up, Ctrl, Shift and Ctrl+Shift
    // tools, then flags. A row's own number must equal its index, since lookups index by number. A
    // 0 in a tool column is Select, not "none": a right drag with Move selects. Flags add up, so
    // 0x807 is 0x800 + 0x4 + 0x2 + 0x1: paints in a map, deselects, has a follow-up, draws a
    // curve.
    static CToolDesc rows[NUM_TOOLS] = {
        {0, 0, 21, 0, 0, 2, 3, 1, 0x800, "", "tSelect", CPoint(3, 0), 162, "Select", select},
        {0, 1, 21, 0, 6, 2, 3, 1, 0x807, "!Misc:Create:Lathe", "tCLathe", CPoint(4, 0), 159, "Create Lathe", nullptr},
        {0, 2, 21, 0, 6, 2, 3, 1, 0x807, "!Misc:Create:Line", "tCLine", CPoint(5, 0), 160, "Create Line", nullptr},
        {0, 3, 21, 0, 6, 2, 3, 1, 0x807, "!Misc:Create:Loft", "tCLoft", CPoint(6, 0), 161, "Create Loft", nullptr},
        {0, 4, 21, 0, 6, 2, 3, 1, 0x807, "!Misc:Create:Bone", "tCBone", CPoint(9, 4), 196, "Create Bone", nullptr},
        {0, 5, 21, 0, 6, 2, 3, 1, 0x807, "!Misc:Create:Sketch", "tCSketch", CPoint(8, 1), 196, "Create Sketch",
         nullptr},
        {1, 6, 21, 0, 0, 12, 11, 13, 0x909, "!?SelectedObject:Curve:New", "tCAdd", CPoint(3, 1), 163, "Add Curve",
         nullptr},
        {2, 7, 21, 0, 0, 15, 14, 7, 0x811, "!?SelectedCurve:ReDraw:_", "tCRedraw", CPoint(6, 1), 164,
         "Redraw Curve", nullptr},
        {2, 8, 21, 0, 0, 15, 14, 7, 0x811, "!?SelectedCurve:DetReDraw:_", "tCDRedraw", CPoint(5, 1), 165,
         "Draw Details", nullptr},
        {2, 9, 21, 0, 0, 15, 14, 7, 0x810, "!?SelectedObject:Trans:Update", "tCTrim", CPoint(5, 2), 184,
         "Trim Curve", nullptr},
        {2, 10, 21, 0, 0, 15, 14, 7, 0x810, "!?SelectedObject:Trans:Update", "tCRule", CPoint(6, 2), 185,
         "Straighten Curve Segment", nullptr},
        {1, 11, 21, 0, 0, 12, 11, 13, 0x820, "!?SelectedObject:Trans:Update", "tMove", CPoint(4, 1), 166, "Move",
         move},
        {1, 12, 21, 0, 0, 12, 11, 13, 0x820, "!?SelectedObject:Trans:Update", "tRotate", CPoint(3, 2), 167,
         "Rotate", rotate},
        {1, 13, 21, 0, 0, 12, 11, 13, 0x820, "!?SelectedObject:Trans:Update", "tScale", CPoint(4, 2), 168, "Scale",
         scale},
        {2, 14, 21, 0, 0, 15, 14, 8, 0x2A00, "!?SelectedObject:Trans:Update", "tWidgit", CPoint(3, 3), 169,
         "Widgit Move", nullptr},
        {2, 15, 21, 0, 0, 15, 14, 8, 0x2A00, "!?SelectedObject:Trans:Update", "tWidRot", CPoint(6, 3), 180,
         "Widgit Rotate", nullptr},
        {3, 16, 21, 0, 0, 18, 17, 19, 0x440, "", "tPaint", CPoint(4, 3), 170, "Paint Brush", nullptr},
        {3, 17, 21, 0, 0, 18, 17, 19, 0x440, "", "tSmooth", CPoint(5, 3), 171, "Smooth Brush", nullptr},
        {3, 18, 21, 0, 0, 18, 20, 19, 0x400, "", "tDropcol", CPoint(4, 4), 172, "Pick Colour", nullptr},
        {3, 19, 21, 0, 0, 18, 20, 19, 0x800, "", "tDropsurf", CPoint(5, 4), 173, "Pick Material", nullptr},
        {3, 20, 21, 0, 0, 18, 20, 19, 0x800, "", "tDropmod", CPoint(6, 4), 174, "Pick Properties", nullptr},
        {0, 21, 21, 0, 0, 22, 21, 23, 0, "", "tPan", CPoint(3, 4), 175, "Pan", nullptr},
        {0, 22, 21, 0, 0, 22, 21, 23, 0, "", "tOrbit", CPoint(3, 5), 176, "Orbit", nullptr},
        {0, 23, 21, 0, 0, 22, 21, 23, 0, "", "tZoom", CPoint(4, 5), 177, "Zoom", nullptr},
        {1, 24, 21, 25, 0, 27, 26, 28, 0x4008, "", "tWarpAdd", CPoint(7, 3), 191, "Warp Add", nullptr},
        {1, 25, 21, 24, 0, 27, 26, 28, 0x4008, "", "tWarpSub", CPoint(8, 3), 192, "Warp Sub", nullptr},
        {1, 26, 21, 33, 0, 27, 26, 28, 0x4008, "", "tWarpSmooth", CPoint(9, 3), 193, "Warp Smooth", nullptr},
        {0, 27, 21, 25, 0, 27, 26, 28, 0x4000, "!Misc:Warp:SizeStop", "tWarpSize", CPoint(7, 4), 194, "Warp Size",
         nullptr},
        {1, 28, 21, 26, 0, 27, 26, 28, 0x4008, "", "tWarpPinch", CPoint(8, 4), 195, "Warp Pinch", nullptr},
        {1, 29, 21, 30, 0, 27, 26, 28, 0x4008, "", "tWarpInflate", CPoint(7, 5), 191, "Warp Inflate", nullptr},
        {1, 30, 21, 29, 0, 27, 26, 28, 0x4008, "", "tWarpDeflate", CPoint(5, 5), 192, "Warp Deflate", nullptr},
        {1, 31, 21, 29, 0, 27, 26, 28, 0x4008, "", "tWarpFlatten", CPoint(8, 5), 193, "Warp Flatten", nullptr},
        {1, 32, 21, 29, 0, 27, 26, 28, 0x4008, "", "tWarpFlattenLocal", CPoint(6, 5), 193, "Warp Flatten Local",
         nullptr},
        {1, 33, 21, 26, 0, 27, 26, 28, 0x4008, "", "tWarpNoise", CPoint(9, 5), 195, "Warp Noise", nullptr},
    };
    gToolDesc = rows;
}

CToolDesc const* GetToolDesc(E_TOOL t)
{
    // E_TOOL is signed, so both ends are tested; callers rely on null for a bad number.
    if (t < 0 || t >= NUM_TOOLS)
        return nullptr;
    if (!gToolDesc)
        InitTools();
    return &gToolDesc[t];
}

E_TOOL ApplyKeyMods(E_TOOL t)
{
    CToolDesc const* row = GetToolDesc(t);
    if (!row || !gpWindowsGUI)
        return t;
    bool const ctrl = gpWindowsGUI->IsCtrlDown(), shift = gpWindowsGUI->IsShiftDown();
    // Both keys are tested first, or Ctrl alone would win. From Move (11), Ctrl gives 12 (Rotate),
    // Shift gives 11 and both give 13 (Scale).
    if (ctrl && shift)
        return row->ctrlShiftTool;
    if (ctrl)
        return row->ctrlTool;
    if (shift)
        return row->shiftTool;
    return t;
}

// ----------------------------------------------------------------------------
// CToolManager

void CToolManager::Init()
{
    InitTools();
    Register();
    LoadCursors();
}

void CToolManager::LoadCursors()
{
    InitTools();
    for (E_TOOL t = 0; t < NUM_TOOLS; ++t)
        gToolDesc[t].cursorHandle = LoadCursorOSX(static_cast<long>(gToolDesc[t].cursorId));
}

void CToolManager::ExecuteAction(SString const& action, SString const& args)
{
    // START and END are accepted without any work; other unknown words are reported through
    // NotTaken.
    if (action == "SetTool")
        SetTool(args);
    else if (action != "START" && action != "END")
        NotTaken();
}

// An unknown id leaves the current tool as it was, though the GUI is still marked for redrawing.
void CToolManager::SetTool(SString const& id)
{
    DirtyGui(kPassGui);
    InitTools();
    for (E_TOOL t = 0; t < NUM_TOOLS; ++t) {
        CToolDesc const& row = gToolDesc[t];
        if (row.id != id)
            continue;
        selectedTool = row.self;
        // Only the creation rows 1 to 5 carry this flag. The scene must be made the active
        // listener first, because the message goes to whichever listener is active.
        if ((row.flags & TF_DESELECTS) && gpMessageRouter) {
            gpMessageRouter->SetActiveListener("Scene");
            gpMessageRouter->SendMessageToActiveListener("Select:None");
        }
        return;
    }
}

E_TOOL CToolManager::GetCurrentTool()
{
    CSWindowsGUI* input = gpWindowsGUI;
    int viewType = 0;
    // Without a GUI manager or input the type stays 0, so the map rule below does not apply.
    if (gpGUIRectManager && input) {
        bool overView = false;
        viewType = gpGUIRectManager->GetGUIRectType(input->mousePoint, &overView);
    }
    // selectedTool is a public field and may hold a bad number; falling back to Select keeps base
    // non-null for the rest of the method.
    CToolDesc const* base = GetToolDesc(selectedTool);
    if (!base)
        base = GetToolDesc(kSelectTool);
    // This replaces the base row before buttons and keys are read, so they act on the Paint
    // Brush's row. Move over a map becomes 16; with no object selected, the last check then turns
    // 16 into Select.
    if ((base->flags & TF_PAINTS_IN_MAP) && viewType == kMapViewType)
        base = GetToolDesc(kPaintBrushTool);
    SSelection const selection = ReadSelection();

    E_TOOL t = base->self;
    // The middle button wins when both are down.
    if (input && input->IsButtonDown(MOUSE_MIDDLE))
        t = base->middleTool;
    else if (input && input->IsButtonDown(MOUSE_RIGHT))
        t = base->rightTool;
    // Only Add Curve has this flag: with a curve selected it becomes Draw Details, whose own need
    // for a curve is then met.
    if ((GetToolDesc(t)->flags & TF_CURVE_DETAILS) && selection.curve)
        t = kDrawDetailsTool;
    // This comes before the keys, so they act on the creation tool. Add Curve without an object
    // becomes defaultTool, say 1 (Create Lathe), and Ctrl then makes it 2 (Create Line).
    if ((GetToolDesc(t)->flags & TF_NEEDS_OBJECT) && !selection.object && GetToolDesc(defaultTool))
        t = defaultTool;
    t = ApplyKeyMods(t);
    // The keys can lead to a row with other needs, so the result is checked again. Warp Size (27)
    // needs no object, but Shift turns it into 26, which does; without an object that ends at
    // Select, not at defaultTool.
    if (!GetToolDesc(t) || LacksSelection(GetToolDesc(t)->flags, selection))
        t = kSelectTool;
    effectiveTool = t;
    return t;
}

CTool* CToolManager::GetCurrentToolObject()
{
    // Uses the last resolved tool instead of resolving again, so a key or button changed since
    // then has no effect here. Only Select, Move, Rotate and Scale have an object; other rows give
    // null.
    CToolDesc const* row = GetToolDesc(effectiveTool);
    return row ? row->toolObject : nullptr;
}

void CToolManager::SetToolCursor()
{
    // Resolving here also updates effectiveTool. The cursor is set on each call, but the app is
    // asked to render only when the handle changes.
    CToolDesc const* row = GetCurrentToolDesc();
    void* const cursor = row ? row->cursorHandle : nullptr;
    SetCursorOSX(cursor);
    if (cursor != m_shownCursor) {
        // The window system shows the cursor; the Tools panel follows the
        // tool as it shows it.
        m_shownCursor = cursor;
        if (pTheApp)
            pTheApp->RenderAuto("SetCursor1");
    }
}

void CToolManager::SetDefaultCursor()
{
    // m_shownCursor is left alone, so going back to a view with the same tool sets its cursor
    // without another render.
    SetCursorOSX(GetToolDesc(kSelectTool)->cursorHandle);
}

CORE_ACTIVITY CToolManager::GetCoreActivity()
{
    CScene const* scene = CScene::Get();
    // The selection is tested before the tool, so a paint tool without a selected object still
    // counts as file work.
    if (!scene || !scene->IsObjSelected())
        return kFileActivity;
    // Goes by the chosen tool, not the resolved one, so holding a button or key does not change
    // the activity.
    CToolDesc const* row = GetToolDesc(selectedTool);
    if (row && row->activity == kPaintActivity)
        return kPaintActivity;
    return scene->IsCurveSelected() ? kCurveActivity : kObjectActivity;
}

SString CToolManager::GetActivityName(CORE_ACTIVITY activity)
{
    switch (activity) {
    case kFileActivity: return "File";
    case kObjectActivity: return "Object";
    case kCurveActivity: return "Curve";
    // The paint box may not exist yet, and the name is then "Null".
    case kPaintActivity: return gpPaintBox ? gpPaintBox->GetTextureName() : SString("Null");
    default: return "Null";
    }
}

// ----------------------------------------------------------------------------
// The tool sets

E_TOOL const TOOLBAR_TOOLS[12] = {0, 1, 11, 6, 16, 21, 27, 24, 29, 26, 28, 32};
E_TOOL const CREATE_SET[5] = {1, 2, 3, 4, 5};
// The order is the chooser's, not the table's: 10 (Straighten) comes before 9 (Trim).
E_TOOL const DRAW_CURVE_SET[5] = {6, 7, 8, 10, 9};
E_TOOL const TRANSFORM_SET[5] = {11, 12, 13, 14, 15};
// These two are also the last entries of TRANSFORM_SET; a tool may belong to several sets, as 18
// does in the next two.
E_TOOL const WIDGIT_SET[2] = {14, 15};
E_TOOL const PAINT_SET[3] = {16, 17, 18};
E_TOOL const DROPPER_SET[3] = {18, 19, 20};
E_TOOL const VIEW_CONTROL_SET[3] = {21, 22, 23};
// All six entries are the Select tool, so the choice of entry does not change the tool number.
E_TOOL const SELECT_SET[6] = {0, 0, 0, 0, 0, 0};
// In the first three warp sets each tool is the other's right-button tool, as 24 and 25 are. In
// the fourth, both 32 and 31 turn into 29 instead.
E_TOOL const WARP_SET_1[2] = {24, 25};
E_TOOL const WARP_SET_2[2] = {29, 30};
E_TOOL const WARP_SET_3[2] = {26, 33};
E_TOOL const WARP_SET_4[2] = {32, 31};
