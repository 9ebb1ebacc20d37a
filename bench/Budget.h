// Times a benchmark's loop by wall clock and by this thread's processor
// time, and labels the benchmark with the figure against its budget, e.g.
// "lathe rebuild 4.1 ms / 5 ms budget (0.82), cpu 4.0 ms".
#pragma once

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <string>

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
        std::snprintf(line, sizeof line, "%s %.2f ms / %g ms budget (%.2f), cpu %.2f ms", what, wall, budgetMs,
                      wall / budgetMs, cpu);
        state.SetLabel(line);
        state.counters["budget_ratio"] = wall / budgetMs;
    }

private:
    static double ThreadCpuMs()
    {
        timespec t{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return double(t.tv_sec) * 1e3 + double(t.tv_nsec) * 1e-6;
    }

    std::chrono::steady_clock::time_point m_wall;
    double m_cpu;
};
