// The tool manager: the tool the user chose and the tool the next drag runs,
// and the tool table the tool buttons and menus draw and send from.
#pragma once

#include "foundation/SString.h"
#include "foundation/WinGeometry.h"

// A tool number, 0 to 33: the index of its row in the tool table.
using E_TOOL = long;
constexpr E_TOOL NUM_TOOLS = 34;

// What a tool works on: 0 file, 1 object, 2 curve, 3 paint.
using CORE_ACTIVITY = long;

// One row of the tool table: what the GUI shows of a tool and the tools the
// mouse buttons and modifier keys turn it into.
struct CToolDesc {
    E_TOOL self;
    E_TOOL middleTool;    // while the middle button is down
    E_TOOL rightTool;     // while the right button is down
    SString id;           // the word after "!ToolManager:SetTool:"
    SString displayName;  // tooltips and undo labels
    CPoint iconCell;      // in the skin's 24-texel grid
    unsigned cursorId;
    E_TOOL followUpTool;  // current after a drag that asks for it
    E_TOOL ctrlTool, shiftTool, ctrlShiftTool;
    CORE_ACTIVITY activity;
};

// Builds the table on the first call and points gToolDesc at its first row.
void InitTools();
extern CToolDesc const* gToolDesc;
// Row t, or null when t is not a tool number.
CToolDesc const* GetToolDesc(E_TOOL t);

// A tool that takes a whole drag (select, move, rotate, scale).
class CTool {
public:
    virtual ~CTool() = default;
    // Before every render, with the items.
    virtual void PrepareForRender() {}
};

class CToolManager {
public:
    void Init() { InitTools(); }
    // The current tool's cursor, and the arrow over GUI controls.
    void SetToolCursor() {}
    void SetDefaultCursor() {}
    // The activity of the current work: 0 without a selection, 3 for a
    // paint tool, else 2 with a curve selected, else 1.
    CORE_ACTIVITY GetCoreActivity();
    // "File", "Object", "Curve", the painted map's name; "Null" otherwise.
    static SString GetActivityName(CORE_ACTIVITY activity);
    // The tool the next drag runs.
    E_TOOL GetCurrentTool()
    {
        effectiveTool = selectedTool;
        return effectiveTool;
    }

    long selectedTool = 1;  // the tool last set, before buttons and keys
    long defaultTool = 0;   // current again once the selected object closes
    long effectiveTool = 1;  // the last answer of GetCurrentTool
    long toolAfterPaste = 11;  // Move: current after "Paste" and "MirrorPaste"

    // The current row's tool object; no row carries one yet.
    CTool* GetCurrentToolObject() { return nullptr; }
};

extern CToolManager* gpToolManager;
