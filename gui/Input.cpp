/*
 * Gathers relative mouse movement during a capture and replays it to the window GUI as left-button
 * moves and a final release. Capture events come in through a plain callback that only fills
 * static accumulators. Tick clears these, updates the capture and then applies what was gathered,
 * so the callback itself never calls the GUI. Key and wheel input is only recorded.
 */
#include "gui/Input.h"

#include "gui/Services.h"
#include "gui/WindowsGUI.h"
#include "platform/Services.h"
#include "render/MouseCapture.h"

#include <algorithm>
#include <cmath>

CInput gInput;

CPoint CInput::sCaptureMouseAbsPos{0, 0};
CPoint CInput::sCaptureMouseDelta{0, 0};
bool CInput::sEndCapture = false;
float CInput::outsize = 1.0f;
bool CInput::use_outsize = false;

namespace {
// A frame's movement longer than this is a jump, not a drag: it turns the
// damping on, and while damped it is dropped and the factor halved.
constexpr float kJumpLength = 32.0f;
// The damping factor recovers by this much each calm frame, up to 1.
constexpr float kRecovery = 1.05f;
// The capture service's event kinds.
constexpr unsigned char kCaptureEnded = 0, kCaptureMoved = 3;

void CaptureEventThunk(tagPOINT const& delta, unsigned char button, unsigned char kind)
{
    CInput::InputMouseEventHandler(CPoint(delta), button, kind);
}
} // namespace

CInput::CInput() : capture(new CMouseCapture)
{
    gMouseEventHandler = &CaptureEventThunk;
}

CInput::~CInput()
{
    // Clears the callback only while it is still this one, so a handler installed later by other
    // code survives.
    if (gMouseEventHandler == &CaptureEventThunk)
        gMouseEventHandler = nullptr;
    delete capture;
}

void CInput::Init()
{
    capture->Init();
}

void CInput::StartMouseCapture()
{
    g_MoreTime = true;
    sCaptureMouseAbsPos = gpWindowsGUI ? gpWindowsGUI->mousePoint : CPoint(0, 0);
    capture->StartCapture();
    use_outsize = false;
}

void CInput::SetFocus()
{
    if (!capture->IsCapturing())
        return;
    // The GUI gets a release at the accumulated position, so a drag in progress finishes instead
    // of staying open.
    capture->EndCapture();
    if (gpWindowsGUI)
        gpWindowsGUI->OnMouseUp(MOUSE_LEFT, sCaptureMouseAbsPos);
}

void CInput::Tick()
{
    for (CMouseButtonState& button : mouse.buttons)
        button.pressed = false;
    sCaptureMouseDelta = CPoint(0, 0);
    sEndCapture = false;
    capture->Update();
    ApplyCaptureMovement();
}

void CInput::ApplyCaptureMovement()
{
    CPoint delta = sCaptureMouseDelta;
    if (delta != CPoint(0, 0)) {
        float len = std::sqrt(float(delta.x) * float(delta.x) + float(delta.y) * float(delta.y));
        if (len > kJumpLength)
            use_outsize = true;
        // Once on, damping lasts until the next StartMouseCapture. With a factor of 1, a 40-pixel
        // frame is dropped and the factor becomes 0.5; a second one then moves 20 pixels and the
        // factor recovers to 0.525. The casts truncate toward zero, so a damped single pixel is
        // lost.
        if (use_outsize) {
            delta = CPoint(static_cast<long>(float(delta.x) * outsize), static_cast<long>(float(delta.y) * outsize));
            if (len * outsize > kJumpLength) {
                outsize *= 0.5f;
                delta = CPoint(0, 0);
            } else {
                outsize = std::min(outsize * kRecovery, 1.0f);
            }
        }
        sCaptureMouseAbsPos += delta;
        if (gpWindowsGUI)
            gpWindowsGUI->OnMouseMove(MF_LEFT, sCaptureMouseAbsPos);
    }
    // Runs after the move, so the release lands at the final position.
    if (sEndCapture) {
        capture->EndCapture();
        if (gpWindowsGUI)
            gpWindowsGUI->OnMouseUp(MOUSE_LEFT, sCaptureMouseAbsPos);
    }
    if (capture->IsCapturing())
        g_MoreTime = true;
}

void CInput::InputMouseEventHandler(CPoint const& delta, unsigned char, unsigned char kind)
{
    // Movement reported after the end in the same tick is ignored.
    if (sEndCapture)
        return;
    if (kind == kCaptureEnded)
        sEndCapture = true;
    else if (kind == kCaptureMoved)
        sCaptureMouseDelta += delta;
}

void CInput::OnKeyDown(unsigned key)
{
    // Codes outside the range still reach lastKey but never index the array.
    if (key >= 1 && key <= 255)
        keys[key] = 1;
    lastKey = key;
}

void CInput::OnKeyUp(unsigned key)
{
    if (key >= 1 && key <= 255)
        keys[key] = 0;
}

// ----------------------------------------------------------------------------

void Input_AddWheel(float amount)
{
    gInput.mouse.wheel += amount;
}

void Input_SetFocus()
{
    gInput.SetFocus();
}
