// The clock that waits on the program under test run on. A busy machine
// makes the program slow, not wrong: the time the machine keeps the
// program, its X server or the test itself from a processor while they are
// ready to run is not counted against a wait's limit, so a limit that holds
// on a quiet machine holds on a loaded one. A hang is told by the program
// itself, not by the clock: one that writes nothing and uses no processor
// time for kNoProgress is stopped or blocked, however busy the machine, and
// every wait on it gives up then and says so.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <map>
#include <string>
#include <sys/types.h>
#include <time.h>
#include <unistd.h>

namespace programclock {

using Clock = std::chrono::steady_clock;

// A program that is ready to run gets a processor within a second or two
// even on a machine loaded many times over; one quiet this long is stopped
// or blocked.
constexpr std::chrono::seconds kNoProgress(30);
// How often a wait reads the kernel's times: fine enough for a limit of a
// second, seldom enough to cost nothing.
constexpr std::chrono::milliseconds kSample(100);
// The X server the programs draw on, when the test started it, to count
// the time it waits for a processor too (x11/PrivateDisplay.cpp sets it).
constexpr char kServerPidVariable[] = "MORVA_TEST_SERVER_PID";

// Seconds with one decimal, for messages.
inline std::string Seconds(Clock::duration d)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.1f s", std::chrono::duration<double>(d).count());
    return text;
}

// The processor time the process has used, all its threads; -1 once it
// cannot be read (the process is gone).
inline long long ProcessorNs(pid_t pid)
{
    clockid_t id;
    timespec t{};
    if (pid <= 0 || clock_getcpuclockid(pid, &id) != 0 || clock_gettime(id, &t) != 0)
        return -1;
    return static_cast<long long>(t.tv_sec) * 1000000000LL + t.tv_nsec;
}

} // namespace programclock

// The time a process's threads have spent ready to run but waiting for a
// processor (the kernel's schedstat), read in steps.
class ReadyWaits {
public:
    explicit ReadyWaits(pid_t pid = 0) : m_pid(pid) { Take(); }

    // How long the process was held back since the last call: the longest
    // any one thread waited, as threads that wait side by side (a render's)
    // hold it back together. Zero for a process that cannot be read.
    programclock::Clock::duration Take()
    {
        if (m_pid <= 0)
            return {};
        std::string const folder = "/proc/" + std::to_string(m_pid) + "/task";
        DIR* tasks = opendir(folder.c_str());
        if (!tasks) {
            m_waited.clear();
            return {};
        }
        std::map<long, long long> now;
        long long most = 0;
        while (dirent const* entry = readdir(tasks)) {
            char* end = nullptr;
            long const tid = std::strtol(entry->d_name, &end, 10);
            if (end == entry->d_name || *end != '\0')
                continue;
            FILE* file = std::fopen((folder + "/" + entry->d_name + "/schedstat").c_str(), "r");
            if (!file)
                continue;
            long long ran = 0, waited = 0;
            bool const read = std::fscanf(file, "%lld %lld", &ran, &waited) == 2;
            std::fclose(file);
            if (!read)
                continue;
            now[tid] = waited;
            // A thread started since the last call waited all its life since.
            auto const was = m_waited.find(tid);
            most = std::max(most, waited - (was == m_waited.end() ? 0 : was->second));
        }
        closedir(tasks);
        bool const first = !m_read;
        m_read = true;
        m_waited.swap(now);
        return first ? programclock::Clock::duration{} : std::chrono::nanoseconds(most);
    }

private:
    pid_t m_pid;
    bool m_read = false;
    std::map<long, long long> m_waited;
};

// Whether the program moves: when it last wrote output or used processor
// time. Kept for the program's life, across waits, so a wait that starts on
// a program already quiet that long gives up at once.
class ProgramProgress {
public:
    using Clock = programclock::Clock;

    // The program's pid, and the count of bytes read from its output.
    void Watch(pid_t pid, size_t const* written)
    {
        m_pid = pid;
        m_written = written;
        m_bytes = *written;
        m_processor = programclock::ProcessorNs(pid);
        m_moved = Clock::now();
    }
    pid_t Pid() const { return m_pid; }
    // Looks at the program now: how long since it last wrote or ran.
    Clock::duration Quiet(Clock::time_point now)
    {
        long long const processor = programclock::ProcessorNs(m_pid);
        size_t const bytes = m_written ? *m_written : 0;
        if (processor != m_processor || bytes != m_bytes) {
            m_processor = processor;
            m_bytes = bytes;
            m_moved = now;
        }
        return now - m_moved;
    }

private:
    pid_t m_pid = -1;
    size_t const* m_written = nullptr;
    size_t m_bytes = 0;
    long long m_processor = -1;
    Clock::time_point m_moved = Clock::now();
};

// One wait on the program: it goes on while the program makes progress and
// the limit, counted in the time the machine let the program, its X server
// and the test run, is not spent.
class WaitClock {
public:
    using Clock = programclock::Clock;

    WaitClock(ProgramProgress& program, Clock::duration limit)
        : m_program(&program), m_limit(limit), m_start(Clock::now()), m_sampled(m_start),
          m_held{ReadyWaits(program.Pid()), ReadyWaits(ServerPid()), ReadyWaits(getpid())}
    {
        if (m_program->Quiet(m_start) >= programclock::kNoProgress)
            Stop(kHung, m_start);
    }

    // Whether the wait may go on; once it may not, Why() says why.
    bool Going()
    {
        if (m_state != kGoing)
            return false;
        Clock::time_point const now = Clock::now();
        if (now - m_sampled >= programclock::kSample)
            Sample(now);
        if (m_state == kGoing && Own(now) >= m_limit)
            Stop(kSpent, now);
        return m_state == kGoing;
    }
    // What is left of the limit, at least a millisecond: for a wait within
    // this one.
    std::chrono::milliseconds Left() const
    {
        auto const left = std::chrono::duration_cast<std::chrono::milliseconds>(m_limit - Own(Clock::now()));
        return std::max(left, std::chrono::milliseconds(1));
    }
    // The program made no progress for kNoProgress.
    bool Hung() const { return m_state == kHung; }
    std::string Why() const
    {
        using programclock::Seconds;
        if (m_state == kHung)
            return "the program made no progress for " + Seconds(programclock::kNoProgress) +
                   ": it wrote nothing and used no processor time (stopped or blocked)";
        if (m_state == kSpent)
            return "its " + Seconds(m_limit) + " ran out: " + Seconds(m_end - m_start) +
                   " on the clock, the machine held the program, its X server or the test back " + Seconds(m_heldFor);
        return "";
    }

private:
    enum EState { kGoing, kSpent, kHung };

    static pid_t ServerPid()
    {
        char const* pid = std::getenv(programclock::kServerPidVariable);
        return pid ? pid_t(std::atol(pid)) : 0;
    }
    // The time waited that the machine did not hold back.
    Clock::duration Own(Clock::time_point now) const { return now - m_start - m_heldFor; }
    void Sample(Clock::time_point now)
    {
        // The program and its X server mostly wait on each other, and the
        // test on both: their waits add up, within the step.
        Clock::duration held{};
        for (ReadyWaits& process : m_held)
            held += process.Take();
        m_heldFor += std::min(held, now - m_sampled);
        m_sampled = now;
        if (m_program->Quiet(now) >= programclock::kNoProgress)
            Stop(kHung, now);
    }
    void Stop(EState state, Clock::time_point now)
    {
        m_state = state;
        m_end = now;
    }

    ProgramProgress* m_program;
    Clock::duration m_limit;
    Clock::time_point m_start, m_sampled, m_end;
    Clock::duration m_heldFor{};
    ReadyWaits m_held[3];
    EState m_state = kGoing;
};
