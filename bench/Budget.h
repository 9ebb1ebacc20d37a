// Targets and budgets in a benchmark's own line. A verdict reads "met" or
// "MISSED" right after the figure it judges, so one word finds every miss in
// a run; a miss is reported, never an error (a loaded machine would fail the
// run). Google Benchmark reports only its last batch of iterations, so a
// label set at the end of the benchmark function carries the final figures,
// where a line printed from every batch also carries the first, cold one.
// The figure judged: for one thread's work its processor
// time, since the load of a shared machine lengthens the wall clock, not the
// work; for work the GL driver spreads over threads of its own the wall
// clock, since their processor time adds up past it; for a ratio to an
// anchor, processor time on both sides where the line has it.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

// This thread's processor time, in milliseconds.
inline double ThreadCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) * 1e-6;
}

// The middle value, or the mean of the two middle ones; 0 with none.
inline double Median(std::vector<double> values)
{
    if (values.empty())
        return 0.0;
    std::sort(values.begin(), values.end());
    size_t const n = values.size();
    return n % 2 ? values[n / 2] : 0.5 * (values[n / 2 - 1] + values[n / 2]);
}

// The value that share of the values lie at or below (nearest rank: one of
// the values, never between two); 0 with none.
inline double Percentile(std::vector<double> values, double share)
{
    if (values.empty())
        return 0.0;
    std::sort(values.begin(), values.end());
    size_t const rank = size_t(std::ceil(share * double(values.size())));
    return values[std::min(std::max(rank, size_t(1)), values.size()) - 1];
}

inline char const* Verdict(bool met) { return met ? "met" : "MISSED"; }

// "target <= 8 ms met", "target >= 0.8 MISSED"; unit as printed after the
// number, e.g. " ms" or "x".
inline std::string AtMost(double figure, double target, char const* unit = "")
{
    char text[80];
    std::snprintf(text, sizeof text, "target <= %g%s %s", target, unit, Verdict(figure <= target));
    return text;
}

inline std::string AtLeast(double figure, double target, char const* unit = "")
{
    char text[80];
    std::snprintf(text, sizeof text, "target >= %g%s %s", target, unit, Verdict(figure >= target));
    return text;
}

// The least wall-clock and thread processor times of the pieces of work it
// timed, in milliseconds: on a busy machine the least is the work's own.
struct SBestMs {
    double wall = 1e30, cpu = 1e30;

    template <class F>
    void Time(F&& work)
    {
        auto const start = std::chrono::steady_clock::now();
        double const cpu0 = ThreadCpuMs();
        work();
        cpu = std::min(cpu, ThreadCpuMs() - cpu0);
        wall = std::min(wall, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
};

// Times a benchmark's loop by wall clock and by this thread's processor
// time, and labels the benchmark with the figure against its budget, e.g.
// "lathe rebuild 4.10 ms, cpu 4.00 ms (0.80 of the budget) target <= 5 ms met".
class BudgetClock {
public:
    BudgetClock() : m_wall(std::chrono::steady_clock::now()), m_cpu(ThreadCpuMs()) {}

    // Per iteration, in milliseconds, since construction.
    void Label(benchmark::State& state, char const* what, double budgetMs) const
    {
        double const n = state.iterations() > 0 ? double(state.iterations()) : 1.0;
        double const wall = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - m_wall).count() / n;
        double const cpu = (ThreadCpuMs() - m_cpu) / n;
        char line[200];
        std::snprintf(line, sizeof line, "%s %.2f ms, cpu %.2f ms (%.2f of the budget) %s", what, wall, cpu,
                      cpu / budgetMs, AtMost(cpu, budgetMs, " ms").c_str());
        state.SetLabel(line);
        state.counters["budget_ratio"] = cpu / budgetMs;
    }

private:
    std::chrono::steady_clock::time_point m_wall;
    double m_cpu;
};

// Times each iteration by this thread's processor time, and judges the
// median and the 90th percentile of the last batch, with the least beside
// them, e.g. "lathe rebuild cpu median 4.20 ms target <= 5 ms met, p90 5.10
// ms target <= 8.3 ms met, best 3.90 ms, over 120 iterations". The least is
// printed, never judged: it is the one iteration the machine's load spared,
// it says nothing of the slow edits a user feels, and a verdict on it
// flipped between runs of one build. The median and the p90 still grow with the machine's load
// (caches and memory shared with other programs): a miss on a busy machine
// is worth a run on a quiet one.
class IterationClock {
public:
    template <class F>
    void Time(F&& work)
    {
        double const start = ThreadCpuMs();
        work();
        m_ms.push_back(ThreadCpuMs() - start);
    }

    void Label(benchmark::State& state, char const* what, double medianMs, double p90Ms)
    {
        if (m_ms.empty())
            return;
        double const best = *std::min_element(m_ms.begin(), m_ms.end());
        double const median = Median(m_ms), p90 = Percentile(m_ms, 0.9);
        char line[240];
        std::snprintf(line, sizeof line, "%s cpu median %.2f ms %s, p90 %.2f ms %s, best %.2f ms, over %zu iterations",
                      what, median, AtMost(median, medianMs, " ms").c_str(), p90, AtMost(p90, p90Ms, " ms").c_str(),
                      best, m_ms.size());
        state.SetLabel(line);
        state.counters["budget_ratio"] = median / medianMs;
        state.counters["cpu_best_ms"] = best;
        state.counters["cpu_median_ms"] = median;
        state.counters["cpu_p90_ms"] = p90;
    }

private:
    std::vector<double> m_ms;
};
