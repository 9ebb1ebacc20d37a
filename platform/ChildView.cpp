/*
 * Passes key, mouse and wheel events on to the window GUI, telling CGLApp of each one first, and
 * runs two one-shot timers. The handlers keep the latest flags and pointer position, because a
 * timer that fires later brings neither with it. StartTimer and StopTimer keep m_timerStarted in
 * step with the running timers, and OnTimer stops a timer before acting on it.
 */
#include "platform/ChildView.h"

#include "foundation/Trace.h"
#include "platform/GLApp.h"
#include "platform/Services.h"

CChildView* gpChildView = nullptr;

namespace {
enum { LEFT_BUTTON = 0, RIGHT_BUTTON = 1, MIDDLE_BUTTON = 2 };

// Timer 0 is the tooltip timer, 1 the press timer.
bool ValidTimer(long which)
{
    if (which == 0 || which == 1)
        return true;
    SASSERT(false);
    return false;
}
} // namespace

CChildView::CChildView()
{
    gpChildView = this;
}

CChildView::~CChildView()
{
    // A view built later has taken the pointer over, and the end of an older one must leave it
    // alone.
    if (gpChildView == this)
        gpChildView = nullptr;
}

void CChildView::OnKeyDown(unsigned key, unsigned, unsigned)
{
    CGLApp::NoteInput();
    WindowsGUI_OnKeyDown(key, m_typedChar);
}

void CChildView::OnKeyUp(unsigned key, unsigned, unsigned)
{
    CGLApp::NoteInput();
    WindowsGUI_OnKeyUp(key);
}

void CChildView::OnButton(int button, bool down, unsigned flags, CPoint point)
{
    CGLApp::NoteInput();
    m_lastFlags = flags;
    m_lastPoint = point;
    if (down)
        WindowsGUI_OnMouseDown(button, flags, point);
    else
        WindowsGUI_OnMouseUp(button, point);
}

void CChildView::OnLButtonDown(unsigned flags, CPoint point) { OnButton(LEFT_BUTTON, true, flags, point); }
void CChildView::OnLButtonUp(unsigned flags, CPoint point) { OnButton(LEFT_BUTTON, false, flags, point); }
void CChildView::OnRButtonDown(unsigned flags, CPoint point) { OnButton(RIGHT_BUTTON, true, flags, point); }
void CChildView::OnRButtonUp(unsigned flags, CPoint point) { OnButton(RIGHT_BUTTON, false, flags, point); }
void CChildView::OnMButtonDown(unsigned flags, CPoint point) { OnButton(MIDDLE_BUTTON, true, flags, point); }
void CChildView::OnMButtonUp(unsigned flags, CPoint point) { OnButton(MIDDLE_BUTTON, false, flags, point); }

void CChildView::OnMouseMove(unsigned flags, CPoint point)
{
    CGLApp::NoteInput();
    m_lastFlags = flags;
    // m_lastPoint still holds the previous position while the GUI handles the move; OnButton
    // stores the new point first.
    WindowsGUI_OnMouseMove(flags, point);
    m_lastPoint = point;
}

bool CChildView::OnMouseWheel(unsigned flags, short delta, CPoint point)
{
    CGLApp::NoteInput();
    m_lastFlags = flags;
    // A delta of 120 gives 1.2, and -120 gives -1.2.
    float amount = static_cast<float>(delta) / 100.0f;
    Input_AddWheel(amount);
    WindowsGUI_OnMouseWheel(amount, point);
    return false;
}

void CChildView::StartTimer(long which)
{
    if (!ValidTimer(which))
        return;
    // Starting a running timer begins its wait afresh; for timer 0 this also hides the tooltip.
    StopTimer(which);
    if (which == 0)
        SetTimer(TOOLTIP_TIMER, 250, nullptr);
    else
        SetTimer(PRESS_TIMER, 150, nullptr);
    m_timerStarted[which] = true;
}

void CChildView::StopTimer(long which)
{
    if (!ValidTimer(which))
        return;
    if (m_timerStarted[which]) {
        // Relies on PRESS_TIMER being TOOLTIP_TIMER + 1.
        KillTimer(TOOLTIP_TIMER + which);
        m_timerStarted[which] = false;
    }
    if (which == 0)
        GUIRectManager_HideToolTip();
}

void CChildView::OnTimer(unsigned id)
{
    if (id == TOOLTIP_TIMER) {
        SASSERT(m_timerStarted[0]);
        // Stopped first, because StopTimer(0) hides the tooltip and would take away the one shown
        // next.
        StopTimer(0);
        GUIRectManager_ShowToolTip(m_lastPoint);
    } else if (id == PRESS_TIMER) {
        SASSERT(m_timerStarted[1]);
        StopTimer(1);
        // A held, still button keeps its drag alive with one nudge. Traced:
        // its frames are the timer's, not the press's.
        if (CGLApp::TraceFrames())
            CGLApp::TraceFrameMoment("Window: held button nudged");
        // Goes straight to the GUI, so m_lastPoint stays put and no input is noted: (40, 60) is
        // sent as (40, 61).
        WindowsGUI_OnMouseMove(m_lastFlags, m_lastPoint + CPoint(0, 1));
    }
}
