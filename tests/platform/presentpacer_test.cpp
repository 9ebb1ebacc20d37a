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

} // namespace
