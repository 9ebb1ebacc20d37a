#include "platform/DrawLoop.h"

#include "platform/WindowWatch.h"
#include "render/FrameDamage.h"

void TakeWindowNews(CFramePresenter& presenter, int width, int height)
{
    if (TakeXErrors() > 0)
        presenter.RequestFailed(width, height);
    CRect exposed;
    if (TakeExposed(&exposed))
        gFrame.Exposed(exposed);
}

void CStepRest::Start()
{
    m_pacer.StepStarts(m_waits.now());
}

void CStepRest::AfterStep(bool presented, bool buttonHeld, bool moreWork)
{
    // A drag's next step starts when its present may go out as soon as it is
    // drawn: the moves that come meanwhile are drawn in it, rather than the
    // step being drawn at once and its present waiting with them left out.
    if (presented && buttonHeld) {
        Clock::time_point const until = m_pacer.NextStepStart();
        if (until != Clock::time_point{})
            m_waits.gatherMoves(until);
    }
    // Without a refresh-tied swap an idle program would spin: pace it, but
    // wake for input, which is then drawn at once rather than a pause late.
    // The pointer hovering is taken at the pause's end; a drag's moves are
    // input like any other.
    Clock::duration const spent = m_waits.now() - m_pacer.StepStarted();
    if (!moreWork && spent < kIdlePeriod)
        m_waits.waitForEvents(std::chrono::duration_cast<std::chrono::microseconds>(kIdlePeriod - spent),
                              buttonHeld);
    m_pacer.StepStarts(m_waits.now());
}
