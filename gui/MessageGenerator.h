// The receivers of input: everything the window GUI can capture for a press.
#pragma once

#include "foundation/WinGeometry.h"

enum EMouseButton { MOUSE_LEFT = 0, MOUSE_RIGHT = 1, MOUSE_MIDDLE = 2 };

class CSMessageGenerator {
public:
    CSMessageGenerator() = default;
    virtual ~CSMessageGenerator() = default;

    virtual bool On_MouseMove(CPoint const&) { return true; }
    virtual bool On_MouseDown(EMouseButton, CPoint const&) { return true; }
    // False releases the capture; the base keeps it.
    virtual bool On_MouseUp(CPoint const&) { return true; }
    virtual void OnMouseWheel(float, CPoint const&) {}
    virtual void OnIdle() {}
    virtual void OnKeyDown(unsigned, CPoint const&) {}
    virtual void OnKeyUp(unsigned, CPoint const&) {}
};

// ----------------------------------------------------------------------------
// Turns one press, its moves and its release into drag start, update and
// finish. A middle-button drag reaches only the Any forms.
class CSMouseMessageGenerator : public CSMessageGenerator {
public:
    bool On_MouseDown(EMouseButton b, CPoint const& pt) override;
    bool On_MouseMove(CPoint const& pt) override;
    // Always false, so a finished drag always drops the capture.
    bool On_MouseUp(CPoint const& pt) override;

    virtual void AnyDragStart() {}
    virtual void AnyDragUpdate() {}
    virtual void AnyDragFinish() {}
    virtual void LeftDragStart() {}
    virtual void LeftDragUpdate() {}
    virtual void LeftDragFinish() {}
    virtual void RightDragStart() {}
    virtual void RightDragUpdate() {}
    virtual void RightDragFinish() {}

    bool dragging = false;
    CPoint start{0, 0};
    CPoint current{0, 0};
    CPoint step{0, 0};   // since the previous update
    CPoint total{0, 0};  // since the press
    EMouseButton button = MOUSE_LEFT;
    // The undo serial at the press: the drag's steps that changed nothing go
    // at its release.
    long undoStart = 0;
};
