// The tool manager: the tool the user chose and the tool the next drag runs,
// and the tool table the tool buttons and menus draw and send from.
#pragma once

#include "foundation/SString.h"
#include "foundation/WinGeometry.h"

// A tool number, 0 to 33: the index of its row in the tool table.
using E_TOOL = long;
constexpr E_TOOL NUM_TOOLS = 34;

// One row of the tool table: what the GUI shows of a tool.
struct CToolDesc {
    E_TOOL self;
    SString id;           // the word after "!ToolManager:SetTool:"
    SString displayName;  // tooltips and undo labels
    CPoint iconCell;      // in the skin's 24-texel grid
    unsigned cursorId;
};

// Builds the table on the first call and points gToolDesc at its first row.
void InitTools();
extern CToolDesc const* gToolDesc;
// Row t, or null when t is not a tool number.
CToolDesc const* GetToolDesc(E_TOOL t);

class CToolManager {
public:
    void Init() { InitTools(); }
    // The current tool's cursor, and the arrow over GUI controls.
    void SetToolCursor() {}
    void SetDefaultCursor() {}
    // The tool the next drag runs.
    E_TOOL GetCurrentTool()
    {
        effectiveTool = selectedTool;
        return effectiveTool;
    }

    long selectedTool = 1;  // the tool last set, before buttons and keys
    long defaultTool = 0;   // current again once the selected object closes
    long effectiveTool = 1;  // the last answer of GetCurrentTool
};

extern CToolManager* gpToolManager;
