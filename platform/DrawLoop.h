// The draw loop's decisions, apart from GLUT so that they can be driven:
// what the window server said since the last display step, taken into the
// frame before it is drawn, and the rest between one step and the next.
#pragma once

#include "platform/FramePresent.h"

#include <chrono>
#include <functional>

// Takes what the window server said of the window since the last step into
// the frame: a failed request makes the frame be drawn whole, and what
// another window uncovered is put back at the next present.
void TakeWindowNews(CFramePresenter& presenter, int width, int height);

// Between one display step and the next. A drag's step that presented
// gathers the moves that come until its next step may start (the pacer
// says when); an idle program then rests until input comes or its frame
// period ends, the pointer's moves ending the rest only while a button is
// held; and the next step's start is told to the pacer, which times the
// steps by it.
class CStepRest {
public:
    using Clock = std::chrono::steady_clock;
    // About 60 steps a second when the program has nothing to do.
    static constexpr std::chrono::microseconds kIdlePeriod{16667};

    // The clock and the waits on the display (platform/WindowWatch.h).
    struct SWaits {
        std::function<Clock::time_point()> now;
        // Waits until then while nothing but pointer moves comes.
        std::function<void(Clock::time_point until)> gatherMoves;
        // Waits at most that long for input; pointer moves end the wait only
        // when `movesEndIt`.
        std::function<void(std::chrono::microseconds most, bool movesEndIt)> waitForEvents;
    };

    CStepRest(CPresentPacer& pacer, SWaits waits) : m_pacer(pacer), m_waits(std::move(waits)) {}

    // The first step starts.
    void Start();
    // A step ended: whether it presented, whether a mouse button is held,
    // and whether more work waits at once.
    void AfterStep(bool presented, bool buttonHeld, bool moreWork);

private:
    CPresentPacer& m_pacer;
    SWaits m_waits;
};
