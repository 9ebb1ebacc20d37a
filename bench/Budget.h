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

// Times each iteration by this thread's processor time, and labels the
// benchmark with the least against its budget, the median and the mean
// beside it, e.g. "lathe rebuild cpu best 3.90 ms, median 4.20, mean 4.50
// (0.78 of the budget) target <= 5 ms met". The same work's processor time
// grows with the machine's load (preemptions, caches shared with other
// programs) and a mean follows it; the least stays the work's own.
class BestIterationClock {
public:
    template <class F>
    void Time(F&& work)
    {
        double const start = ThreadCpuMs();
        work();
        m_ms.push_back(ThreadCpuMs() - start);
    }

    void Label(benchmark::State& state, char const* what, double budgetMs)
    {
        if (m_ms.empty())
            return;
        double sum = 0.0;
        for (double ms : m_ms)
            sum += ms;
        double const best = *std::min_element(m_ms.begin(), m_ms.end()), median = Median(m_ms);
        char line[200];
        std::snprintf(line, sizeof line, "%s cpu best %.2f ms, median %.2f, mean %.2f (%.2f of the budget) %s", what,
                      best, median, sum / double(m_ms.size()), best / budgetMs,
                      AtMost(best, budgetMs, " ms").c_str());
        state.SetLabel(line);
        state.counters["budget_ratio"] = best / budgetMs;
        state.counters["cpu_best_ms"] = best;
        state.counters["cpu_median_ms"] = median;
    }

private:
    std::vector<double> m_ms;
};
