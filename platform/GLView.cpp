/*
 * SetTimer and KillTimer of any view reach one global pair of timers, so views share them and the
 * last call on an id wins. TimerUpdate counts them down for the child view alone.
 */
#include "platform/GLView.h"

#include "foundation/Trace.h"
#include "platform/ChildView.h"

CFrameTimers timers;

void CGLView::KillTimer(long id)
{
    timers.Kill(static_cast<unsigned>(id));
}

void CGLView::SetTimer(unsigned id, unsigned ms, void*)
{
    timers.Set(id, ms);
}

CFrameTimers::STimer* CFrameTimers::Find(unsigned id)
{
    // Ids 123 and 124 take slots 0 and 1; others have none.
    if (id == TOOLTIP_TIMER || id == PRESS_TIMER)
        return &m_timers[id - TOOLTIP_TIMER];
    return nullptr;
}

void CFrameTimers::Set(unsigned id, unsigned ms)
{
    STimer* t = Find(id);
    if (!SCHECK(t))
        return;
    t->active = true;
    t->secondsLeft = static_cast<float>(ms) / 1000.0f;
}

void CFrameTimers::Kill(unsigned id)
{
    if (STimer* t = Find(id))
        t->active = false;
}

bool CFrameTimers::IsActive(unsigned id) const
{
    // Find is asked first, which keeps the index inside the array.
    return const_cast<CFrameTimers*>(this)->Find(id) && m_timers[id - TOOLTIP_TIMER].active;
}

void CFrameTimers::Update(float seconds, CGLView& view)
{
    for (unsigned id : {unsigned(TOOLTIP_TIMER), unsigned(PRESS_TIMER)}) {
        STimer& t = *Find(id);
        if (!t.active)
            continue;
        // A 500 ms timer under 0.2 s frames fires on the third; the overshoot is dropped.
        t.secondsLeft -= seconds;
        if (t.secondsLeft > 0.0f)
            continue;
        // Disarmed before the call, so a handler that arms it again keeps it.
        t.active = false;
        view.OnTimer(id);
    }
}

void TimerUpdate(float seconds)
{
    if (gpChildView)
        timers.Update(seconds, *gpChildView);
}
