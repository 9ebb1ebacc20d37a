// What the window benchmark gathers from the program: each step it drove,
// each stroke at the mouse's rate and each hover, round by round, and the
// figures a line is judged by.
#pragma once

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace window_bench {

// A mouse reports about every 8 ms; a stroke long enough to reach a steady
// rate, its moves 2 s from the first to the last.
constexpr std::chrono::milliseconds kMovePeriod(8);
constexpr int kContinuousMoves = 251;
// A fast pointer's event rate, for long enough to average the idle steps.
constexpr std::chrono::microseconds kHoverPeriod(1000);
constexpr int kHoverEvents = 5000;

using Samples = std::vector<double>;

// The sample at the share of the sorted samples (nearest rank); none with none.
inline double Percentile(Samples s, double share)
{
    if (s.empty())
        return NAN;
    std::sort(s.begin(), s.end());
    size_t const i = size_t(std::ceil(share * double(s.size()))) - 1;
    return s[std::min(i, s.size() - 1)];
}

// The step left undriven, from MORVA_WINDOW_BENCH_DROP="<interaction>:<step>"
// (steps count from 1 in each round): its pair never comes, which shows the
// count failing the run. Not for measuring.
struct DroppedStep {
    std::string interaction;
    size_t step = 0;

    static DroppedStep FromEnvironment()
    {
        DroppedStep d;
        char const* text = std::getenv("MORVA_WINDOW_BENCH_DROP");
        std::string const s = text ? text : "";
        size_t const colon = s.rfind(':');
        if (colon != std::string::npos) {
            d.interaction = s.substr(0, colon);
            d.step = size_t(std::strtoul(s.c_str() + colon + 1, nullptr, 10));
        }
        return d;
    }
};
inline DroppedStep const gDropped = DroppedStep::FromEnvironment();

// What a step that presented nothing means for its line.
enum class ENone {
    Apart,  // counted apart, not timed (a move the tool takes no step for)
    Rest,   // it may show nothing: timed from its input to its rest
    Fault,  // it must show something: the line misses its target
};

// What one step drove: whether the program went busy and rested again, how
// many presents it made between, and its time.
struct Step {
    std::string line;  // the line it counts for
    bool paired = false;
    int presents = 0;
    double ms = -1;         // the step's time; -1 when it has none
    double handledMs = -1;  // to the program's busy line: its wait for the input
    double cpu = 0;
    ENone none = ENone::Apart;
    std::string missing;  // a trace line the step should have caused and did not
};

// One stroke at the mouse's rate.
struct Continuous {
    std::string line;
    bool rested = false;  // the program came to rest after the last move
    int moves = 0, presents = 0;
    double spanMs = 0;  // from the first move sent to the last
    double catchUpMs = NAN;
    double programCpuPerS = 0, serverCpuPerS = 0;
};

// The pointer over a view at a fast pointer's rate, and the same time at rest.
struct Hover {
    bool rested = false;
    int events = 0;
    double programCpuPerS = 0, serverCpuPerS = 0, restCpuPerS = 0;
};

// One round of one interaction: every step it drove, and what went wrong.
struct Round {
    std::string interaction;
    bool attached = false;  // the program showed its window
    std::vector<Step> steps;
    std::vector<Continuous> strokes;
    std::vector<Hover> hovers;
    std::vector<std::string> faults;

    // Whether the step about to be driven is the one left undriven.
    bool DropsNext() const { return interaction == gDropped.interaction && steps.size() + 1 == gDropped.step; }
    // A fault of the step driven last.
    void StepFault(std::string const& what)
    {
        faults.push_back("step " + std::to_string(steps.size()) + " (" + steps.back().line + "): " + what);
    }
};

// What every round gathered in one of its lists.
template <class T>
std::vector<T> Pooled(std::vector<Round> const& rounds, std::vector<T> Round::*list)
{
    std::vector<T> all;
    for (Round const& r : rounds)
        all.insert(all.end(), (r.*list).begin(), (r.*list).end());
    return all;
}

// The steps of every round of an interaction, line by line in the order
// they were first driven; steps of the interaction's own line have no name.
inline std::vector<std::pair<std::string, std::vector<Step>>> ByLine(std::string const& interaction,
                                                                   std::vector<Round> const& rounds)
{
    std::vector<std::pair<std::string, std::vector<Step>>> lines;
    for (Round const& r : rounds)
        for (Step const& s : r.steps) {
            std::string const name = s.line.empty() ? interaction : s.line;
            auto found = std::find_if(lines.begin(), lines.end(), [&](auto const& l) { return l.first == name; });
            if (found == lines.end())
                found = lines.insert(lines.end(), {name, {}});
            found->second.push_back(s);
        }
    return lines;
}

// A line's timed steps: their times, processor times and waits for the
// program to take the input.
struct Figures {
    Samples times, cpu, handled;
};

} // namespace window_bench
