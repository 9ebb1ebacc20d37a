// The program's own start-up layout at the end-to-end window's client size,
// built in the test's process: where its controls and menus lie, read
// rather than guessed. Include after support/EndToEnd.h.
#pragma once

#include "app/MorvaApp.h"
#include "gui/GUIRectManager.h"

inline CGUIRectManager* LayOutAtClientSize()
{
    InitApp();
    pTheApp->m_width = endtoend::kClientWidth;
    pTheApp->m_height = endtoend::kClientHeight;
    CGUIRectManager* gui = gpGUIRectManager;
    gui->Init();
    gui->ComputeLayout();
    return gui;
}
