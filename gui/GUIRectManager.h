// The GUI manager: the views, the docked panels and their redraw state.
#pragma once

#include "foundation/WinGeometry.h"

class CGUIRectManager {
public:
    CGUIRectManager() = default;
    CGUIRectManager(CGUIRectManager const&) = delete;
    CGUIRectManager& operator=(CGUIRectManager const&) = delete;

    void Init() {}
    void Render() {}
    void ShowToolTip(CPoint const&) {}
    void HideToolTip() {}
    // True when the point is over nothing that sets a cursor.
    bool SetGUICursor(CPoint const&) { return true; }
    void SetDirtyRenderFlag(unsigned long bits) { dirty |= bits; }

    // What the next render redraws: 1 the scene's base pass, 2 the active
    // pass, 4 the GUI. The application's render step reads and clears it.
    unsigned long dirty = 0;
};

extern CGUIRectManager* gpGUIRectManager;

// ORs bits into the GUI manager's dirty word.
void DirtyGui(long bits);
