// The pointer record the polled input holds: where the mouse is, the view
// under it, the wheel, and what each button did since the last update.
#pragma once

#include "foundation/WinGeometry.h"

// One mouse button's record.
struct CMouseButtonState {
    bool pressed = false;  // went down since the last update
    long view = -1;        // the view under the press (0 to 14), -1 none yet
};

class CMouse {
public:
    // The window point; equal to the window GUI's pointer after every move.
    CPoint point{0, 0};
    // The view under the pointer (0 to 14), -1 before it was over one.
    long view = -1;
    // Wheel notches (each window delta / 100), summed.
    float wheel = 0.0f;
    // Left, right, middle.
    CMouseButtonState buttons[3];

    // The point plus the main frame's window corner.
    CPoint GetScreenPosition() const;
    // The point times the application's display scaling, truncated.
    CPoint GetScaledMousePos() const;
};
