#include "gui/WindowsGUI.h"

#include "platform/Services.h"

CSWindowsGUI* gpWindowsGUI = nullptr;

bool CSWindowsGUI::OnMouseDown(EMouseButton, CPoint const& point)
{
    pressPoint = point;
    return true;
}

int CSWindowsGUI::OnMouseUp(EMouseButton, CPoint const& point)
{
    pressPoint = point;
    return 0;
}

bool CSWindowsGUI::OnMouseMove(unsigned flags, CPoint const& point)
{
    mousePoint = point;
    if (flags & 0x70)
        pressPoint = point;
    return true;
}

void WindowsGUI_OnKeyDown(unsigned key)
{
    if (gpWindowsGUI)
        gpWindowsGUI->OnKeyDown(key);
}

void WindowsGUI_OnKeyUp(unsigned key)
{
    if (gpWindowsGUI)
        gpWindowsGUI->OnKeyUp(key);
}

void WindowsGUI_OnMouseDown(int button, CPoint const& point)
{
    if (gpWindowsGUI)
        gpWindowsGUI->OnMouseDown(static_cast<EMouseButton>(button), point);
}

void WindowsGUI_OnMouseUp(int button, CPoint const& point)
{
    if (gpWindowsGUI)
        gpWindowsGUI->OnMouseUp(static_cast<EMouseButton>(button), point);
}

void WindowsGUI_OnMouseMove(unsigned flags, CPoint const& point)
{
    if (gpWindowsGUI)
        gpWindowsGUI->OnMouseMove(flags, point);
}

void WindowsGUI_OnMouseWheel(float delta, CPoint const& point)
{
    if (gpWindowsGUI)
        gpWindowsGUI->OnMouseWheel(delta, point);
}

CPoint WindowsGUI_MousePoint()
{
    return gpWindowsGUI ? gpWindowsGUI->mousePoint : CPoint(0, 0);
}
