// The frame trace a driver of the window times it by: each present is
// traced with the moment it was made, as are the start of the work after a
// rest, the rest and a held button's nudge, on the steady clock the driver
// reads in its own process.
#include <gtest/gtest.h>

// After gtest: Xlib's macros would clash with its names.
#include "support/EndToEnd.h"

#include <chrono>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

namespace {

using endtoend::InView;

// A trace line "<what> at <us> us": the moment, or none.
bool Moment(std::string const& line, std::string const& what, std::chrono::steady_clock::time_point* at)
{
    long long us = 0;
    char tail[4] = {};
    if (line.compare(0, what.size() + 4, what + " at ") != 0 ||
        std::sscanf(line.c_str() + what.size() + 4, "%lld %3s", &us, tail) != 2 || std::string(tail) != "us")
        return false;
    *at = std::chrono::steady_clock::time_point(std::chrono::microseconds(us));
    return true;
}

// Microseconds on the steady clock, for messages that read.
long long Us(std::chrono::steady_clock::time_point at)
{
    return std::chrono::duration_cast<std::chrono::microseconds>(at.time_since_epoch()).count();
}

// The presents the last rest in the text counted since the program started.
long PresentsCounted(std::string const& text)
{
    size_t const at = text.rfind("Frames: ");
    unsigned long presents = 0;
    if (at == std::string::npos ||
        std::sscanf(text.c_str() + at, "Frames: %*lu renders, %*lu scenes, %lu presents", &presents) != 1)
        return -1;
    return long(presents);
}

class FrameTrace : public EndToEndFlow {
protected:
    // Reads until the last of the busy and idle lines is an idle one.
    bool Resting()
    {
        for (WaitClock wait = morva->Wait(std::chrono::seconds(20)); wait.Going();) {
            std::string const& out = morva->Output();
            size_t const idle = out.rfind("Window: idle"), busy = out.rfind("Window: busy");
            if (idle != std::string::npos && (busy == std::string::npos || idle > busy))
                return true;
            morva->ReadFor(std::chrono::milliseconds(50));
        }
        return false;
    }

private:
    ChildEnvironment m_traceFrames{"MORVA_TRACE_FRAMES", "1"};
};

} // namespace

TEST_F(FrameTrace, EachPresentIsTracedWithTheMomentItWasMade)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    // A few steps of the wheel over the Perspective view, each a zoom the
    // window shows, each from a rest; the pointer is there before.
    ClientPoint const over = InView(EView::Perspective, 0.5, 0.5);
    Move(over);
    for (int step = 0; step < 3; ++step) {
        SCOPED_TRACE("wheel step " + std::to_string(step));
        ASSERT_TRUE(Resting());
        long const before = PresentsCounted(morva->Output());
        ASSERT_GE(before, 0);
        size_t const from = morva->Output().size();
        Clock::time_point const sent = Clock::now();
        Click(over, step % 2 ? 5 : 4);
        ASSERT_TRUE(WaitForTrace("Window: idle", 20));
        Clock::time_point const rested = Clock::now();
        // The step's lines, to its rest.
        std::string const& out = morva->Output();
        size_t const idle = out.find("Window: idle", from);
        ASSERT_NE(idle, std::string::npos);
        std::string const traced = out.substr(from, idle - from);

        std::istringstream lines(traced);
        Clock::time_point busy{}, last{};
        bool sawBusy = false;
        long presents = 0;
        for (std::string line; std::getline(lines, line);) {
            Clock::time_point at{};
            if (line.rfind("Window: busy", 0) == 0) {
                ASSERT_TRUE(Moment(line, "Window: busy", &at)) << line;
                EXPECT_FALSE(sawBusy) << "busy twice without a rest";
                EXPECT_LE(Us(sent), Us(at)) << "busy before the input was sent";
                busy = last = at;
                sawBusy = true;
            } else if (line.rfind("Window: presented", 0) == 0) {
                ASSERT_TRUE(Moment(line, "Window: presented", &at)) << line;
                EXPECT_TRUE(sawBusy) << "a present before the window went busy";
                EXPECT_LE(Us(last), Us(at)) << "a present stamped before what came before it";
                last = at;
                ++presents;
            }
        }
        EXPECT_TRUE(sawBusy);
        EXPECT_LE(Us(last), Us(rested)) << "a present stamped after the trace said so";
        // The rest is stamped after the last present, and before it was read.
        Clock::time_point idleAt{};
        ASSERT_TRUE(Moment(out.substr(idle, out.find('\n', idle) - idle), "Window: idle", &idleAt));
        EXPECT_LE(Us(last), Us(idleAt)) << "a rest stamped before the present it followed";
        EXPECT_LE(Us(idleAt), Us(rested)) << "a rest stamped after the trace said so";
        EXPECT_GE(presents, 1) << "the zoom showed with no present traced";
        // Every present the program counted is traced, and nothing else is.
        EXPECT_EQ(presents, PresentsCounted(traced) - before) << traced;
    }
}

// A drag's step that presented waits for the moment its next step may
// present as soon as it is drawn (a moment already past for a step slower
// than the period), gathering the moves meanwhile: traced, and only while
// the button is held.
TEST_F(FrameTrace, ADragsMovesGatherUntilItsNextStepMayPresent)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    // A lathe's stroke in the Front view: each move draws.
    ClientPoint const from = InView(EView::Front, 0.3, 0.3);
    Move(from);
    Keys("c");
    ASSERT_TRUE(Resting());
    size_t const start = morva->Output().size();
    Press(from);
    for (int i = 1; i <= 12; ++i)
        Move({from.x + 8 * i, from.y + 3 * i});
    ASSERT_TRUE(WaitForTrace("Window: a drag's moves gathered", 20));
    // Every step until here had the button held.
    std::string const held = morva->Output().substr(start);
    Release({from.x + 96, from.y + 36});
    ASSERT_TRUE(Resting());
    std::istringstream lines(held);
    int gathers = 0;
    Clock::time_point until{};
    for (std::string line; std::getline(lines, line);) {
        Clock::time_point at{};
        if (Moment(line, "Window: presented", &at)) {
            // The pacer's period holds from the present before the wait.
            if (until != Clock::time_point{}) {
                EXPECT_LE(Us(until), Us(at)) << "a step presented before the moment it waited for";
            }
            until = Clock::time_point{};
        } else if (line.rfind("Window: a drag's moves gathered until ", 0) == 0) {
            long long us = 0;
            ASSERT_EQ(std::sscanf(line.c_str() + 38, "%lld us", &us), 1) << line;
            until = Clock::time_point(std::chrono::microseconds(us));
            ++gathers;
        }
    }
    EXPECT_GE(gathers, 1) << held;

    // With no button held the pointer's moves gather nothing: they wait for
    // the pause's end as a hover's do, and so does a step that presents, as
    // the Tools panel's Move button shows its tip under the resting pointer.
    size_t const hovered = morva->Output().size();
    for (int i = 1; i <= 6; ++i)
        Move({from.x + 96 - 8 * i, from.y + 36});
    Move({endtoend::kClientWidth - 92, 31});
    for (WaitClock wait = morva->Wait(std::chrono::seconds(20));
         morva->Output().find("Window: presented", hovered) == std::string::npos && wait.Going();)
        morva->ReadFor(std::chrono::milliseconds(50));
    ASSERT_NE(morva->Output().find("Window: presented", hovered), std::string::npos) << "the tip showed nothing";
    ASSERT_TRUE(Resting());
    EXPECT_EQ(morva->Output().find("Window: a drag's moves gathered", hovered), std::string::npos)
        << morva->Output().substr(hovered);
}

TEST_F(FrameTrace, AHeldButtonsNudgeIsTracedOnceWithItsMoment)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    // Held still in a view, a pressed button is nudged once by its timer,
    // 150 ms after the press: a driver tells the timer's frames from the
    // press's by this line.
    ClientPoint const at = InView(EView::Perspective, 0.5, 0.8);
    Move(at);
    ASSERT_TRUE(Resting());
    size_t const from = morva->Output().size();
    Clock::time_point const sent = Clock::now();
    Press(at);
    ASSERT_TRUE(WaitForTrace("Window: held button nudged", 20));
    // Long enough for a second nudge, were the timer to run again.
    morva->ReadFor(std::chrono::milliseconds(600));
    Release(at);
    ASSERT_TRUE(Resting());
    std::string const traced = morva->Output().substr(from);
    std::istringstream lines(traced);
    int nudges = 0;
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("Window: held button nudged", 0) != 0)
            continue;
        Clock::time_point nudged{};
        ASSERT_TRUE(Moment(line, "Window: held button nudged", &nudged)) << line;
        // The timer counts whole frames, the first from before the press:
        // it may run out up to a frame and a pause early.
        EXPECT_GE(Us(nudged) - Us(sent), 120000) << "nudged long before the timer ran out";
        ++nudges;
    }
    EXPECT_EQ(nudges, 1) << traced;
}
