#include "gui/GUIRectManager.h"

#include "platform/Services.h"

CGUIRectManager* gpGUIRectManager = nullptr;

void DirtyGui(long bits)
{
    if (gpGUIRectManager)
        gpGUIRectManager->SetDirtyRenderFlag(static_cast<unsigned long>(bits));
}

void GUIRectManager_ShowToolTip(CPoint const& point)
{
    if (gpGUIRectManager)
        gpGUIRectManager->ShowToolTip(point);
}

void GUIRectManager_HideToolTip()
{
    if (gpGUIRectManager)
        gpGUIRectManager->HideToolTip();
}

void GUIRectManager_SetGUICursor(CPoint const& point)
{
    if (gpGUIRectManager)
        gpGUIRectManager->SetGUICursor(point);
}
