// The window GUI: receives the window's keys and mouse events and hands them
// to the control under the pointer.
#pragma once

#include "foundation/WinGeometry.h"
#include "gui/MessageGenerator.h"

class CSWindowsGUI {
public:
    CSWindowsGUI() = default;
    virtual ~CSWindowsGUI() = default;
    CSWindowsGUI(CSWindowsGUI const&) = delete;
    CSWindowsGUI& operator=(CSWindowsGUI const&) = delete;

    bool OnMouseDown(EMouseButton, CPoint const& point);
    int OnMouseUp(EMouseButton, CPoint const& point);
    bool OnMouseMove(unsigned flags, CPoint const& point);
    virtual void OnMouseWheel(float, CPoint const&) {}
    virtual void OnIdle() {}
    void OnKeyDown(unsigned) {}
    void OnKeyUp(unsigned) {}

    CSMessageGenerator* captured = nullptr;
    CPoint pressPoint{0, 0};  // the last press, release or button-held move
    CPoint mousePoint{0, 0};  // the pointer, updated on every move
};

extern CSWindowsGUI* gpWindowsGUI;
