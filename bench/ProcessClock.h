// Processor time of the whole process, every thread counted (the GL driver
// rasterises on threads of its own). On a loaded shared machine it follows
// the work done, where the wall clock follows the queue for the processors;
// ratios of two benchmarks in one run are taken on both.
#pragma once

#include <chrono>
#include <ctime>

class ProcessClock {
public:
    ProcessClock() : m_wall(std::chrono::steady_clock::now()), m_cpu(CpuSeconds()) {}

    double WallSeconds() const
    {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - m_wall).count();
    }
    double CpuSecondsSince() const { return CpuSeconds() - m_cpu; }

    static double CpuSeconds()
    {
        timespec t{};
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
        return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
    }

private:
    std::chrono::steady_clock::time_point m_wall;
    double m_cpu;
};
