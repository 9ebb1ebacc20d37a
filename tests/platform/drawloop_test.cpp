// The draw loop's rest between display steps, on a clock and display of the
// test's own: a drag's step that presented gathers the moves until its next
// step may start, as long before its present as the last step took; an idle
// program rests out its frame period, woken by the pointer's moves only
// while a button is held; and each step's start reaches the pacer.
#include "platform/DrawLoop.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <vector>

namespace {

using Clock = CStepRest::Clock;
using std::chrono::microseconds;

long long Us(Clock::duration d) { return std::chrono::duration_cast<microseconds>(d).count(); }

// The display's waits, each noted, on a clock that moves only when told or
// waited on: a gather lasts until its moment, a rest its whole length.
struct FakeDisplay {
    Clock::time_point now{std::chrono::seconds(100)};
    std::vector<Clock::time_point> gathers;
    struct Rest {
        microseconds most;
        bool movesEndIt;
    };
    std::vector<Rest> rests;

    CStepRest::SWaits Waits()
    {
        return {[this] { return now; },
                [this](Clock::time_point until) {
                    gathers.push_back(until);
                    now = std::max(now, until);
                },
                [this](microseconds most, bool movesEndIt) {
                    rests.push_back({most, movesEndIt});
                    now += most;
                }};
    }
};

// One step as the shell runs it: it takes `took` to its present, if it
// presents, and ends.
void Step(CPresentPacer& pacer, CStepRest& rest, FakeDisplay& display, microseconds took, bool presents,
          bool buttonHeld, bool moreWork)
{
    display.now += took;
    if (presents)
        pacer.Next(display.now);
    rest.AfterStep(presents, buttonHeld, moreWork);
}

TEST(StepRest, WhatAStepWaitsForAfterItEnds)
{
    microseconds const period = CPresentPacer::kPeriod, margin = CPresentPacer::kMargin;
    microseconds const idle = CStepRest::kIdlePeriod, took(5000);
    // A step that presents at once (the first) may be followed by one that
    // presents a period later: the next starts what this one took, and the
    // margin, before that.
    microseconds const gatherEnds = took + period - (took + margin);
    struct Case {
        char const* what;
        bool presents, buttonHeld, moreWork;
        microseconds took;
        std::optional<microseconds> gatherUntil;  // from the step's start
        std::optional<FakeDisplay::Rest> rest;
    };
    Case const cases[] = {
        {"a drag's step that presented gathers, then rests out the period, woken by moves", true, true, false,
         took, gatherEnds, FakeDisplay::Rest{idle - gatherEnds, true}},
        {"a hover's step that presented rests, moves waiting for its end", true, false, false, took, std::nullopt,
         FakeDisplay::Rest{idle - took, false}},
        {"a drag's step that showed nothing gathers nothing", false, true, false, took, std::nullopt,
         FakeDisplay::Rest{idle - took, true}},
        {"a drag's step with more work gathers and does not rest", true, true, true, took, gatherEnds,
         std::nullopt},
        {"a step past the period does not rest", true, false, false, idle + microseconds(3000), std::nullopt,
         std::nullopt},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        CPresentPacer pacer;
        FakeDisplay display;
        CStepRest rest(pacer, display.Waits());
        rest.Start();
        // A drag's step that presented came before: the pacer knows when
        // the next present may go out.
        Step(pacer, rest, display, took, true, true, false);
        display.gathers.clear();
        display.rests.clear();
        Clock::time_point const start = display.now;
        Step(pacer, rest, display, c.took, c.presents, c.buttonHeld, c.moreWork);
        ASSERT_EQ(display.gathers.size(), c.gatherUntil ? 1u : 0u);
        if (c.gatherUntil) {
            EXPECT_EQ(Us(display.gathers[0] - start), c.gatherUntil->count());
        }
        ASSERT_EQ(display.rests.size(), c.rest ? 1u : 0u);
        if (c.rest) {
            EXPECT_EQ(display.rests[0].most.count(), c.rest->most.count());
            EXPECT_EQ(display.rests[0].movesEndIt, c.rest->movesEndIt);
        }
        EXPECT_EQ(pacer.StepStarted(), display.now) << "the next step starts when the rest ends";
    }
}

// Each step is timed from its own start: a drag whose steps take 5 ms, then
// 9 ms, gathers each time until what that step took, and the margin, before
// the next present may go out.
TEST(StepRest, EachStepIsTimedFromItsOwnStart)
{
    microseconds const period = CPresentPacer::kPeriod, margin = CPresentPacer::kMargin;
    CPresentPacer pacer;
    FakeDisplay display;
    CStepRest rest(pacer, display.Waits());
    rest.Start();
    std::vector<Clock::time_point> presents, expected;
    for (microseconds took : {microseconds(5000), microseconds(9000), microseconds(4000)}) {
        display.now += took;
        presents.push_back(pacer.Next(display.now));
        expected.push_back(presents.back() + period - (took + margin));
        rest.AfterStep(true, true, false);
    }
    ASSERT_EQ(display.gathers.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(Us(display.gathers[i] - presents[i]), Us(expected[i] - presents[i])) << "step " << i + 1;
}

// Where the display paces the presents, the pacer paces none, and a drag's
// step gathers nothing: its present waits for the refresh instead.
TEST(StepRest, ADragGathersNothingWhereTheDisplayPaces)
{
    CPresentPacer pacer;
    FakeDisplay display;
    CStepRest rest(pacer, display.Waits());
    rest.Start();
    for (int i = 0; i < 3; ++i) {
        display.now += microseconds(5000);
        rest.AfterStep(true, true, false);
    }
    EXPECT_TRUE(display.gathers.empty());
    EXPECT_EQ(display.rests.size(), 3u);
}

} // namespace
