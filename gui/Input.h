// The polled input: keys, the mouse record, and the relative mouse capture
// whose movement becomes damped pointer moves once a frame.
#pragma once

#include "foundation/WinGeometry.h"
#include "gui/Services.h"

class CMouseCapture;

class CInput {
public:
    // Publishes InputMouseEventHandler as the capture service's callback.
    CInput();
    ~CInput();
    CInput(CInput const&) = delete;
    CInput& operator=(CInput const&) = delete;

    void Init();
    // A view or navigation drag turns the pointer into relative movement.
    void StartMouseCapture();
    // Ends a capture when the window regains focus.
    void SetFocus();
    // Once at the end of every idle step.
    void Tick();
    // Steps 2 to 4 of Tick: the movement gathered this frame, damped, as a
    // left-button move; then the end of the capture if it was reported.
    void ApplyCaptureMovement();
    // The capture service's events: kind 0 ends the capture, 3 moves.
    static void InputMouseEventHandler(CPoint const& delta, unsigned char button, unsigned char kind);
    void OnKeyDown(unsigned key);
    void OnKeyUp(unsigned key);

    unsigned char keys[256] = {};
    unsigned lastKey = 0;
    CMouse mouse;
    CMouseCapture* capture = nullptr;  // owned

    static CPoint sCaptureMouseAbsPos;
    static CPoint sCaptureMouseDelta;
    static bool sEndCapture;
    static float outsize;  // the damping factor
    static bool use_outsize;
};

extern CInput gInput;
