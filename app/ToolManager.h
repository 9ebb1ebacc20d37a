// The tool manager: the tool the user chose and the tool the next drag runs.
#pragma once

class CToolManager {
public:
    void Init() {}
    // The current tool's cursor, and the arrow over GUI controls.
    void SetToolCursor() {}
    void SetDefaultCursor() {}

    long selectedTool = 1;  // the tool last set, before buttons and keys
    long defaultTool = 0;   // current again once the selected object closes
};

extern CToolManager* gpToolManager;
