// The clock the window tests wait on: a program that is stopped fails the
// waits on it, saying it made no progress, and goes on once let go; the
// time a process is kept from a processor while ready is not counted.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

// After gtest: Xlib's macros would clash with its names.
#include "support/ProgramWindow.h"

#include <chrono>
#include <csignal>
#include <sched.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

using ProgramClockWindow = ProgramWindow;

TEST_F(ProgramClockWindow, AStoppedProgramFailsItsWaitsSayingSoAndGoesOnOnceLetGo)
{
    ASSERT_TRUE(Sync());
    ASSERT_EQ(kill(morva->Pid(), SIGSTOP), 0);
    bool answered = true;
    EXPECT_NONFATAL_FAILURE(answered = Sync(), "made no progress");
    EXPECT_FALSE(answered);
    EXPECT_TRUE(morva->Hung());
    // Every wait on it after that gives up too, on the first look.
    EXPECT_FALSE(morva->WaitForLine("Window: synced", std::chrono::seconds(120)));
    EXPECT_NE(morva->WaitFailure().find("made no progress"), std::string::npos) << morva->WaitFailure();

    // Let go, it runs and answers again.
    long long const stopped = programclock::ProcessorNs(morva->Pid());
    ASSERT_EQ(kill(morva->Pid(), SIGCONT), 0);
    while (programclock::ProcessorNs(morva->Pid()) == stopped)
        usleep(1000);
    EXPECT_TRUE(Sync());

    // Stopped again, it is still ended when the test ends.
    ASSERT_EQ(kill(morva->Pid(), SIGSTOP), 0);
    morva->Stop();
    EXPECT_FALSE(morva->Running());
}

// Spinning children, all on one processor: each gets a share of it.
class Spinners {
public:
    explicit Spinners(int count)
    {
        cpu_set_t one;
        CPU_ZERO(&one);
        CPU_SET(sched_getcpu(), &one);
        for (int i = 0; i < count; ++i) {
            pid_t const pid = fork();
            if (pid == 0) {
                sched_setaffinity(0, sizeof one, &one);
                for (volatile unsigned long n = 0;; n = n + 1) {
                }
            }
            m_pids.push_back(pid);
        }
    }
    ~Spinners()
    {
        for (pid_t pid : m_pids)
            if (pid > 0) {
                kill(pid, SIGKILL);
                waitpid(pid, nullptr, 0);
            }
    }
    pid_t First() const { return m_pids.front(); }

private:
    std::vector<pid_t> m_pids;
};

// A process that shares its processor with two others runs about a third
// of the time: a wait on it lasts about three times its limit, and ends
// saying its limit ran out, not that the process stopped.
TEST(ProgramClock, TheTimeAProcessIsKeptFromAProcessorIsNotCounted)
{
    Spinners const spinners(3);
    ASSERT_GT(spinners.First(), 0);
    size_t const written = 0;
    ProgramProgress progress;
    progress.Watch(spinners.First(), &written);
    constexpr std::chrono::milliseconds kLimit(500);
    auto const start = std::chrono::steady_clock::now();
    WaitClock wait(progress, kLimit);
    while (wait.Going())
        usleep(10000);
    auto const lasted = std::chrono::steady_clock::now() - start;
    EXPECT_GT(std::chrono::duration<double>(lasted).count(), 2 * std::chrono::duration<double>(kLimit).count())
        << wait.Why();
    EXPECT_FALSE(wait.Hung());
    EXPECT_NE(wait.Why().find("ran out"), std::string::npos) << wait.Why();
}

} // namespace
