// What the window shell needs from the folders above it. Each function is
// defined beside the object it reaches, named in the comment above it.
#pragma once

#include "foundation/Vec.h"

class CGLUTApp;
class CPoint;

// app/MorvaApp.cpp: builds the one application object (pTheApp) and returns it.
CGLUTApp* CreateMorvaApp();

// app/Camera.cpp: the right and up vectors of the 3D view being drawn.
extern CVec3 g_CurrentRightVector;
extern CVec3 g_CurrentUpVector;
// app/Camera.cpp: marks every view's scene dirty (g_DirtyViewManager).
void DirtyViewManager_SetDirtyViewFlags();

// app/MenuMgr.cpp: runs or updates the menu command with that id (CMenuMgr).
bool MenuMgr_OnCmdMsg(unsigned id, int code, void* extra, void* handlerInfo);

// gui/GUIRectManager.cpp: ORs passes (render/FramePasses.h) into the GUI
// manager's dirty word.
void DirtyGui(long flags);
// gui/GUIRectManager.cpp: the GUI manager's tooltip and cursor (gpGUIRectManager).
void GUIRectManager_ShowToolTip(CPoint const& point);
void GUIRectManager_HideToolTip();
void GUIRectManager_SetGUICursor(CPoint const& point);

// gui/WindowsGUI.cpp: the window GUI (gpWindowsGUI) receives the view's input.
// typed: the character the key typed, 0 when none.
void WindowsGUI_OnKeyDown(unsigned key, unsigned typed);
void WindowsGUI_OnKeyUp(unsigned key);
void WindowsGUI_OnMouseDown(int button, unsigned flags, CPoint const& point);
void WindowsGUI_OnMouseUp(int button, CPoint const& point);
void WindowsGUI_OnMouseMove(unsigned flags, CPoint const& point);
void WindowsGUI_OnMouseWheel(float delta, CPoint const& point);
// The Ctrl and Shift bits of a mouse flag word, from a key event that told them.
void WindowsGUI_OnModifiers(unsigned flags);
CPoint WindowsGUI_MousePoint();
// The window lost the keyboard (the pointer left it, or it was hidden).
void WindowsGUI_OnFocusLost();

// gui/ModalMgr.cpp: whether a control takes typed text now (CModalMgr): the
// strip's accelerators then stand aside, so that no key runs a command.
bool ModalMgr_TakesText();

// gui/Input.cpp: the polled input (gInput).
void Input_AddWheel(float amount);
void Input_SetFocus();
