// The application manager: holds the system's managers and publishes a
// global pointer to each.
#pragma once

#include "app/ToolManager.h"
#include "gui/GUIRectManager.h"
#include "gui/WindowsGUI.h"
#include "mesh/ImagePaintBox.h"
#include "scene/MessageRouter.h"
#include "scene/UndoManager.h"

class CAppMgr {
public:
    CAppMgr();
    ~CAppMgr();
    CAppMgr(CAppMgr const&) = delete;
    CAppMgr& operator=(CAppMgr const&) = delete;

    static CAppMgr* Get();

    // First frame: input, views and panels, tools, listeners, editor, menus.
    void Init();
    // The whole menu tree, then the menu bar shown from it.
    void BuildMenu();
    // Before every render.
    void Update();
    // Draws the GUI tree; the dirty views are clean afterwards.
    void Render();
    // The device's lost and reset events, for the effects.
    void OnLostDevice();
    void OnResetDevice();

    // Constructed in this order, destroyed in reverse.
    CGUIRectManager guiManager;
    CSWindowsGUI windowsGUI;
    CSMessageRouter router;
    CToolManager toolManager;
    CUndoManager undoManager;
    CImagePaintBox paintBox; // gpPaintBox
};

extern CAppMgr* gAppMgr;
