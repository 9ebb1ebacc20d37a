// The polled input: keys, the wheel and the mouse capture, read once a frame.
#pragma once

class CInput {
public:
    void Init() {}
    // Ends a mouse capture when the window regains focus.
    void SetFocus() {}
    // Once at the end of every idle step.
    void Tick() {}
    // Relative mouse capture for a drag that turns the view (view drags,
    // the orbit and zoom buttons).
    void StartMouseCapture() {}

    // The wheel, in notches (each delta of the window / 100), summed.
    float wheel = 0.0f;
};

extern CInput gInput;
