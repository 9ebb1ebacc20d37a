/*
 * Passes the frame's cursor, command and focus events on to program-wide functions; a resize sets
 * g_onsize to 10 and drops the size given.
 */
#include "platform/MainFrame.h"

#include "platform/GLApp.h"
#include "platform/Services.h"

bool CMainFrame::OnSetCursor(HWND, unsigned, unsigned)
{
    GUIRectManager_SetGUICursor(WindowsGUI_MousePoint());
    return true;
}

bool CMainFrame::OnCmdMsg(unsigned id, int code, void* extra, void* handlerInfo)
{
    return MenuMgr_OnCmdMsg(id, code, extra, handlerInfo);
}

void CMainFrame::OnSize(unsigned, int, int)
{
    g_onsize = 10;
}

void CMainFrame::OnSetFocus(HWND)
{
    Input_SetFocus();
}
