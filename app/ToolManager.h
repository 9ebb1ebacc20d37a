// The tool table and the tool manager: what each tool is, which tool the
// buttons, keys, selection and view turn it into, and the tool the user
// chose ("!ToolManager:SetTool:").
#pragma once

#include "foundation/SString.h"
#include "foundation/WinGeometry.h"
#include "scene/MessageListener.h"

class CS2DView;
class CS3DView;
struct CToolDesc;

// A tool number, 0 to 33: the index of its row in the tool table.
using E_TOOL = long;
constexpr E_TOOL NUM_TOOLS = 34;

// What a tool works on: 0 file, 1 object, 2 curve, 3 paint.
using CORE_ACTIVITY = long;

// The rows' flag bits: how a view runs a drag of the row.
enum : unsigned long {
    TF_DRAWS_CURVE = 0x1,         // the drag draws the scratch curve
    TF_FOLLOW_UP = 0x2,           // the follow-up tool is current after it
    TF_DESELECTS = 0x4,           // choosing it deselects everything
    TF_NEEDS_OBJECT = 0x8,        // else the last creation tool, then Select
    TF_NEEDS_CURVE = 0x10,        // else Select
    TF_NEEDS_OBJECT_OR_CURVE = 0x20,
    TF_NEEDS_OBJECT_PAINT = 0x40,
    TF_CURVE_DETAILS = 0x100,     // a selected curve turns it into Draw Details
    TF_WIDGIT = 0x200,
    TF_PAINT_BOX = 0x400,
    TF_PAINTS_IN_MAP = 0x800,     // over a 2D map view it is the Paint Brush
    TF_NEEDS_CURVE_OR_MESH = 0x2000,
    TF_WARP = 0x4000,
    // A drag of these rows with a selection saves the selection for undo.
    TF_SAVES_SELECTION = 0x2038,
};

// A tool that takes whole drags in the views (select, move, rotate, scale).
class CTool {
public:
    virtual ~CTool() = default;
    virtual void DragStart3D(CS3DView*) {}
    virtual void DragUpdate3D(CS3DView*) {}
    virtual void DragFinish3D(CS3DView*) {}
    virtual void DragStart2D(CS2DView*) {}
    virtual void DragUpdate2D(CS2DView*) {}
    virtual void DragFinish2D(CS2DView*) {}
    // Before every render, after the items.
    virtual void PrepareForRender() {}
    // With an item selected, saves the selection for undo under the tool's
    // display name.
    void SaveForUndo();

    // The tool's row; set when the row is built.
    CToolDesc const* row = nullptr;
};

// One row of the tool table.
struct CToolDesc {
    // Stores the row in the tool object's row pointer.
    CToolDesc(CORE_ACTIVITY activity, E_TOOL self, E_TOOL middleTool, E_TOOL rightTool, E_TOOL followUpTool,
              E_TOOL ctrlTool, E_TOOL shiftTool, E_TOOL ctrlShiftTool, unsigned long flags, char const* command,
              char const* id, CPoint iconCell, unsigned cursorId, char const* displayName, CTool* toolObject);
    CToolDesc(CToolDesc const&) = delete;
    CToolDesc& operator=(CToolDesc const&) = delete;

    E_TOOL self;
    E_TOOL middleTool;    // while the middle button is down
    E_TOOL rightTool;     // while the right button is down
    SString id;           // the word after "!ToolManager:SetTool:"
    SString displayName;  // tooltips and undo labels
    CPoint iconCell;      // in the skin's 24-texel grid
    unsigned cursorId;
    void* cursorHandle = nullptr;  // loaded by CToolManager::LoadCursors
    E_TOOL followUpTool;  // current after a drag of a TF_FOLLOW_UP row
    E_TOOL ctrlTool, shiftTool, ctrlShiftTool;
    unsigned long flags;
    SString command;      // sent when a drag ends; empty for none
    CORE_ACTIVITY activity;
    CTool* toolObject;    // not owned; null for rows the views run
};

// Builds the table on the first call and points gToolDesc at its first row.
void InitTools();
extern CToolDesc* gToolDesc;
// Row t, or null when t is not a tool number.
CToolDesc const* GetToolDesc(E_TOOL t);
// The tool t becomes with the modifier keys held in the window GUI.
E_TOOL ApplyKeyMods(E_TOOL t);
// With an item selected, saves the selection for undo under the row's
// display name (an empty one for no row).
void SaveSelectionForUndo(CToolDesc const* row);

class CToolManager : public CSMessageListener {
public:
    CToolManager() = default;
    ~CToolManager() override = default;
    CToolManager(CToolManager const&) = delete;
    CToolManager& operator=(CToolManager const&) = delete;

    // Registers "ToolManager" and loads the tools' cursors.
    void Init();
    void LoadCursors();
    // "SetTool" with a row's id makes it the current tool; a row that
    // deselects sends "Select:None" to the scene. Other words are ignored.
    void ExecuteAction(SString const& action, SString const& args) override;
    SString GetListenerID() const override { return "ToolManager"; }

    // The tool the next drag runs: the current tool turned by the view
    // under the mouse, the buttons, the selection and the modifier keys.
    E_TOOL GetCurrentTool();
    CToolDesc const* GetCurrentToolDesc() { return GetToolDesc(GetCurrentTool()); }
    // The tool object of the tool the next drag runs, or null.
    CTool* GetCurrentToolObject();
    // The cursor of the tool the next drag runs, over a view; the arrow
    // (the Select row's) over GUI controls.
    void SetToolCursor();
    void SetDefaultCursor();
    // The activity of the current work: 0 without a selection, 3 for a
    // paint tool, else 2 with a curve selected, else 1.
    CORE_ACTIVITY GetCoreActivity();
    // "File", "Object", "Curve", the painted map's name; "Null" otherwise.
    static SString GetActivityName(CORE_ACTIVITY activity);

    E_TOOL selectedTool = 1;    // the current tool, chosen by the user
    E_TOOL effectiveTool = 1;   // the last answer of GetCurrentTool
    // The last creation tool: current again once the selected object
    // closes, and the stand-in for a tool that needs an object.
    E_TOOL defaultTool = 1;
    E_TOOL toolAfterPaste = 11; // Move: current after "Paste" and "MirrorPaste"

private:
    void SetTool(SString const& id);
    void* m_shownCursor = nullptr;  // the handle SetToolCursor set last
};

extern CToolManager* gpToolManager;

// The tool panel's buttons, one per entry, and the tool sets its choosers
// offer, in chooser order.
extern E_TOOL const TOOLBAR_TOOLS[12];
extern E_TOOL const CREATE_SET[5];
extern E_TOOL const DRAW_CURVE_SET[5];
extern E_TOOL const TRANSFORM_SET[5];
extern E_TOOL const WIDGIT_SET[2];
extern E_TOOL const PAINT_SET[3];
extern E_TOOL const DROPPER_SET[3];
extern E_TOOL const VIEW_CONTROL_SET[3];
extern E_TOOL const SELECT_SET[6];
extern E_TOOL const WARP_SET_1[2];
extern E_TOOL const WARP_SET_2[2];
extern E_TOOL const WARP_SET_3[2];
extern E_TOOL const WARP_SET_4[2];
