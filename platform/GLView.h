// The view side of the window framework, and the two timers it uses.
#pragma once

#include "foundation/WinGeometry.h"
#include "foundation/XCompat.h"

// Window creation parameters; nothing in this system reads them.
struct CREATESTRUCT {
};

// The handlers keep the window framework's signatures; GLUT already gives
// most of those services, so the defaults do nothing.
class CGLView {
public:
    virtual ~CGLView() = default;
    virtual HWND GetSafeHwnd() { return nullptr; }
    virtual void SetFocus() {}
    virtual bool OnSetCursor(HWND, unsigned, unsigned) { return true; }
    virtual bool OnCmdMsg(unsigned, int, void*, void*) { return false; }
    virtual void OnSize(unsigned, int, int) {}
    virtual void OnSizing(unsigned, tagRECT*) {}
    virtual void OnKeyDown(unsigned, unsigned, unsigned) {}
    virtual void OnKeyUp(unsigned, unsigned, unsigned) {}
    virtual void OnLButtonDown(unsigned, CPoint) {}
    virtual void OnLButtonUp(unsigned, CPoint) {}
    virtual void OnMouseMove(unsigned, CPoint) {}
    virtual void OnRButtonUp(unsigned, CPoint) {}
    virtual void OnRButtonDown(unsigned, CPoint) {}
    virtual void OnMButtonDown(unsigned, CPoint) {}
    virtual void OnMButtonUp(unsigned, CPoint) {}
    virtual bool OnMouseWheel(unsigned, short, CPoint) { return false; }
    virtual void StartTimer(long) {}
    virtual void StopTimer(long) {}
    virtual void OnTimer(unsigned) {}
    virtual void KillTimer(long id);

    // Arms timer id to fire after ms of frame time; the callback is not used.
    void SetTimer(unsigned id, unsigned ms, void* callback);

    // The character the key being delivered typed (its case kept), 0 when
    // it typed none; text fields read it beside the key code.
    unsigned m_typedChar = 0;
};

// Timer ids: the tooltip and the held-press timers.
enum : unsigned { TOOLTIP_TIMER = 123, PRESS_TIMER = 124 };

// Two one-shot timers counted down by the time between drawn frames, so they
// run only while frames are drawn.
class CFrameTimers {
public:
    struct STimer {
        bool active = false;
        float secondsLeft = 0.0f;
    };

    void Set(unsigned id, unsigned ms);
    void Kill(unsigned id);
    bool IsActive(unsigned id) const;
    // Counts the active timers down (the tooltip timer first) and calls the
    // view's OnTimer for each that runs out.
    void Update(float seconds, CGLView& view);

private:
    STimer* Find(unsigned id);
    STimer m_timers[2];
};

extern CFrameTimers timers;

// The frame loop's step: counts the timers down by the seconds since the
// previous frame and fires them at the view.
void TimerUpdate(float seconds);
