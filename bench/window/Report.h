// The window benchmark's report: each line's figures against its target,
// with "met" or "MISSED" after them, or "FAILED" where a step of it failed.
#pragma once

#include "Records.h"

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace window_bench {

// One frame at 60 Hz, and the worst frame in ten we accept.
constexpr double kMedianTarget = 16.7, kP90Target = 25.0;
// A stroke followed at the display's rate, a few frames a second spared.
constexpr double kPresentsTarget = 55.0;
// The last move of a stroke shown within the frame the steps are held to.
constexpr double kCatchUpTarget = kP90Target;
// What hovering cost while the idle pause did not wake for motion.
constexpr double kHoverCpuTarget = 75.0;
// Input after a rest reaches the program at once, not a pause late.
constexpr double kToBusyTarget = 1.0;
// A click after a drag no slower than one with none before it, noise spared.
constexpr double kClickRatioTarget = 1.1;

// Prints one line of steps, and names what failed in it.
inline Figures PrintSteps(std::string const& name, std::vector<Step> const& steps, std::vector<std::string>* failures)
{
    Samples times, cpu, handled;
    size_t shown = 0, none = 0, faults = 0;
    bool whole = true;
    for (Step const& s : steps) {
        if (!s.paired || !s.missing.empty())
            whole = false;
        if (!s.paired)
            continue;
        if (s.presents > 0) {
            ++shown;
        } else {
            ++none;
            faults += s.none == ENone::Fault;
        }
        if (s.ms >= 0) {
            times.push_back(s.ms);
            cpu.push_back(s.cpu);
        }
        if (s.handledMs >= 0)
            handled.push_back(s.handledMs);
    }
    if (whole && times.empty() && faults == 0) {
        failures->push_back(name + ": no step was timed");
        whole = false;
    }
    double const median = Percentile(times, 0.5), p90 = Percentile(times, 0.9);
    bool const met = median <= kMedianTarget && p90 <= kP90Target && faults == 0;
    std::string noneText = std::to_string(none);
    if (none > 0)
        noneText += faults > 0 ? " must" : steps.front().none == ENone::Rest ? " may" : " apart";
    char toBusy[32] = "-";
    if (!handled.empty())
        std::snprintf(toBusy, sizeof toBusy, "%.2fms", Percentile(handled, 0.5));
    std::printf("%-36s %5zu %5zu %7s %7.1fms %7.1fms %7s %8.1fms %7.1fms %9s\n", name.c_str(), steps.size(), shown,
                noneText.c_str(), median, p90, !whole ? "FAILED" : met ? "met" : "MISSED", Percentile(cpu, 0.5),
                Percentile(cpu, 0.9), toBusy);
    return {times, cpu, handled};
}

// Prints one stroke at the mouse's rate over its rounds, the table's head first.
inline void PrintStrokes(std::vector<Continuous> const& runs, bool* headed)
{
    if (runs.empty())
        return;
    if (!*headed)
        std::printf("\nMoves sent %lld ms apart for %.1f s, the button held; presents per second while they come,\n"
                    "the catch-up from the last move sent to the last present (worst of the rounds), processor\n"
                    "time per second to the program's rest (program, X server):\n"
                    "%-36s %5s %10s %8s %7s %9s %8s %7s %10s %9s\n",
                    (long long)kMovePeriod.count(), (kContinuousMoves - 1) * kMovePeriod.count() / 1e3, "stroke",
                    "moves", "presents/s", "target", "", "catch-up", "target", "", "cpu/s", "X cpu/s");
    *headed = true;
    int moves = 0, presents = 0;
    double span = 0, catchUp = -INFINITY, program = 0, server = 0;
    bool rested = true;
    for (Continuous const& c : runs) {
        moves += c.moves;
        presents += c.presents;
        span += c.spanMs;
        catchUp = std::max(catchUp, std::isnan(c.catchUpMs) ? INFINITY : c.catchUpMs);
        program += c.programCpuPerS / double(runs.size());
        server += c.serverCpuPerS / double(runs.size());
        rested = rested && c.rested;
    }
    double const perSecond = presents / std::max(span / 1e3, 1e-3);
    std::printf("%-36s %5d %10.1f %8.0f %7s %7.1fms %6.0fms %7s %8.0fms %7.0fms\n", runs.front().line.c_str(), moves,
                perSecond, kPresentsTarget, !rested ? "FAILED" : perSecond >= kPresentsTarget ? "met" : "MISSED",
                catchUp, kCatchUpTarget, !rested ? "FAILED" : catchUp <= kCatchUpTarget ? "met" : "MISSED", program,
                server);
}

// Prints the hover line over its rounds.
inline void PrintHover(char const* name, std::vector<Hover> const& hovers)
{
    if (hovers.empty())
        return;
    double program = 0, server = 0, rest = 0;
    int events = 0;
    bool rested = true;
    for (Hover const& h : hovers) {
        events += h.events;
        program += h.programCpuPerS / double(hovers.size());
        server += h.serverCpuPerS / double(hovers.size());
        rest += h.restCpuPerS / double(hovers.size());
        rested = rested && h.rested;
    }
    std::printf("\nThe pointer moved every %lld us for %.1f s; the program's processor time per second of it,\n"
                "to its rest (mean of the rounds), beside the same at rest with no input and the X server's:\n"
                "%-36s %6s %9s %8s %7s %9s %9s\n%-36s %6d %7.0fms %6.0fms %7s %7.0fms %7.0fms\n",
                (long long)kHoverPeriod.count(), kHoverEvents * kHoverPeriod.count() / 1e6, "hover", "events", "cpu/s",
                "target", "", "at rest", "X cpu/s", name, events, program, kHoverCpuTarget,
                !rested ? "FAILED" : program <= kHoverCpuTarget ? "met" : "MISSED", rest, server);
}

// Prints the click after a drag against the click with none before it,
// judged by processor time, since ten steps' wall-clock medians move by more
// than the margin between runs on a loaded machine; then how soon a click
// after a rest reached the program.
inline void PrintClicks(char const* name, Figures const& after, Figures const& before)
{
    if (!after.times.empty() && !before.times.empty()) {
        double const cpuRatio = Percentile(after.cpu, 0.5) / Percentile(before.cpu, 0.5);
        std::printf("\n%-36s processor median %.1f ms against %.1f ms with no drag before: ratio %.2f, "
                    "target <= %.1f %s;\n%-36s wall-clock medians %.1f ms against %.1f ms, ratio %.2f\n",
                    name, Percentile(after.cpu, 0.5), Percentile(before.cpu, 0.5), cpuRatio, kClickRatioTarget,
                    cpuRatio <= kClickRatioTarget ? "met" : "MISSED", "", Percentile(after.times, 0.5),
                    Percentile(before.times, 0.5), Percentile(after.times, 0.5) / Percentile(before.times, 0.5));
    }
    Samples toBusy = after.handled;
    toBusy.insert(toBusy.end(), before.handled.begin(), before.handled.end());
    if (!toBusy.empty()) {
        double const median = Percentile(toBusy, 0.5);
        std::printf("%-36s median %.2f ms from a click sent after a rest to the busy line (%zu clicks), "
                    "target <= %.0f ms %s\n",
                    "input at rest", median, toBusy.size(), kToBusyTarget, median <= kToBusyTarget ? "met" : "MISSED");
    }
}

} // namespace window_bench
