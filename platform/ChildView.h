// The one view: hands the window's input to the window GUI and runs its two
// timers (0 the tooltip, 1 the held press).
#pragma once

#include "platform/GLView.h"

class CChildView : public CGLView {
public:
    CChildView();
    ~CChildView() override;

    void OnKeyDown(unsigned key, unsigned repeat, unsigned flags) override;
    void OnKeyUp(unsigned key, unsigned repeat, unsigned flags) override;
    void OnLButtonDown(unsigned flags, CPoint point) override;
    void OnLButtonUp(unsigned flags, CPoint point) override;
    void OnMouseMove(unsigned flags, CPoint point) override;
    void OnRButtonUp(unsigned flags, CPoint point) override;
    void OnRButtonDown(unsigned flags, CPoint point) override;
    void OnMButtonDown(unsigned flags, CPoint point) override;
    void OnMButtonUp(unsigned flags, CPoint point) override;
    bool OnMouseWheel(unsigned flags, short delta, CPoint point) override;
    void StartTimer(long which) override;
    void StopTimer(long which) override;
    void OnTimer(unsigned id) override;
    virtual bool PreCreateWindow(CREATESTRUCT&) { return true; }

    bool m_firstPaint = true;
    unsigned m_lastFlags = 0;
    CPoint m_lastPoint{0, 0};  // where the pointer was last seen: a move, press or release
    bool m_timerStarted[2] = {false, false};

private:
    // Every button's press and release: the pointer and flags are kept for
    // the timers, then the window GUI gets the event.
    void OnButton(int button, bool down, unsigned flags, CPoint point);
};

// The view, reached by the GLUT callbacks and the timers.
extern CChildView* gpChildView;
