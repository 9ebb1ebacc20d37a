// Presents paced by the clock: one a refresh period at most, the period
// counted from when each went out, so a stroke that keeps the program busy
// is shown at the display's rate and the copy's own time is not added to it.
#include "platform/FramePresent.h"

#include <gtest/gtest.h>

namespace {

using std::chrono::microseconds;
using Clock = CPresentPacer::Clock;

TEST(PresentPacer, PresentsGoOutARefreshPeriodApartFromWhenEachWentOut)
{
    microseconds const period = CPresentPacer::kPeriod;
    struct Step {
        char const* what;
        microseconds askedAfterLast;  // from the last present's going out
        microseconds goesOutAfterLast;
    } const steps[] = {
        {"a frame whose render and copy took 5 ms", microseconds(5000), period},
        {"one that took 12 ms", microseconds(12000), period},
        {"one past the period: at once", microseconds(20000), microseconds(20000)},
        {"the next counts from that one", microseconds(3000), period},
        {"one that took exactly the period", period, period},
    };
    CPresentPacer pacer;
    Clock::time_point last = pacer.Next(Clock::time_point(std::chrono::seconds(100)));
    EXPECT_EQ(last, Clock::time_point(std::chrono::seconds(100))) << "the first present waits for nothing";
    for (Step const& s : steps) {
        Clock::time_point const out = pacer.Next(last + s.askedAfterLast);
        EXPECT_EQ(std::chrono::duration_cast<microseconds>(out - last).count(), s.goesOutAfterLast.count()) << s.what;
        last = out;
    }
}

// A paced step starts so that its present may go out as soon as it is
// drawn: the input that comes until then is drawn in it.
TEST(PresentPacer, AStepStartsWhatItTakesBeforeThePresentMayGoOut)
{
    microseconds const period = CPresentPacer::kPeriod;
    CPresentPacer pacer;
    Clock::time_point const out = pacer.Next(Clock::time_point(std::chrono::seconds(100)));
    struct Case {
        char const* what;
        microseconds takes;
        microseconds startsAfterLast;
    } const cases[] = {
        {"a step of 9 ms", microseconds(9000), period - microseconds(9000)},
        {"one of nothing", microseconds(0), period},
        {"one past the period: at once", period + microseconds(5000), microseconds(0)},
    };
    for (Case const& c : cases)
        EXPECT_EQ(std::chrono::duration_cast<microseconds>(pacer.StepStart(c.takes) - out).count(),
                  c.startsAfterLast.count())
            << c.what;
}

// What a step took, from the start it was told to the present it asked
// for, is what the next is taken to take: it starts that long, and the
// margin, before its present may go out.
TEST(PresentPacer, TheNextStepStartsWhatTheLastTookAndTheMarginBeforeItsPresent)
{
    microseconds const period = CPresentPacer::kPeriod, margin = CPresentPacer::kMargin;
    struct Case {
        char const* what;
        microseconds took;
        microseconds startsAfterPresent;
    } const cases[] = {
        {"a step of 9 ms", microseconds(9000), period - microseconds(9000) - margin},
        {"one of nothing: the margin early", microseconds(0), period - margin},
        {"one the margin takes past the period: at its present", period - microseconds(1000), microseconds(0)},
    };
    for (Case const& c : cases) {
        CPresentPacer pacer;
        Clock::time_point const start(std::chrono::seconds(100));
        pacer.StepStarts(start);
        Clock::time_point const out = pacer.Next(start + c.took);
        EXPECT_EQ(std::chrono::duration_cast<microseconds>(pacer.NextStepStart() - out).count(),
                  c.startsAfterPresent.count())
            << c.what;
    }
}

// Before it paced a present, or for a present of a step whose start it was
// never told, the pacer asks no step to wait: where the display paces the
// presents, its pacer paces none.
TEST(PresentPacer, NoStepWaitsForAPacerThatPacedNoTimedStep)
{
    CPresentPacer pacer;
    EXPECT_EQ(pacer.NextStepStart(), Clock::time_point{}) << "no present paced yet";
    pacer.Next(Clock::time_point(std::chrono::seconds(100)));
    EXPECT_EQ(pacer.NextStepStart(), Clock::time_point{}) << "no step's start was told";
}

} // namespace
