// The real program as a child process with its standard output on a pipe,
// for tests that run it under Xvfb; stopped when dropped. Its waits run on
// the program's clock (ProgramClock.h): a limit is the time the wait may
// take on a quiet machine, and a program that stops making progress fails
// every wait on it within kNoProgress.
#pragma once

#include "support/ProgramClock.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

class Program {
public:
    using Clock = std::chrono::steady_clock;

    // With errPath, standard error goes to that file (sanitizer reports).
    explicit Program(char const* path, std::vector<std::string> const& args = {}, char const* errPath = nullptr)
    {
        int fds[2];
        if (pipe(fds) != 0)
            return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
        if (errPath)
            posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errPath, O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_addclose(&actions, fds[0]);
        std::vector<char*> argv{const_cast<char*>(path)};
        for (std::string const& arg : args)
            argv.push_back(const_cast<char*>(arg.c_str()));
        argv.push_back(nullptr);
        if (posix_spawn(&m_pid, path, &actions, nullptr, argv.data(), environ) != 0)
            m_pid = -1;
        posix_spawn_file_actions_destroy(&actions);
        close(fds[1]);
        m_out = fds[0];
        m_progress.Watch(m_pid, &m_written);
    }
    ~Program()
    {
        Stop();
        if (m_out >= 0)
            close(m_out);
    }

    bool Started() const { return m_pid > 0; }
    pid_t Pid() const { return m_pid; }
    bool Running()
    {
        if (m_pid <= 0)
            return false;
        if (waitpid(m_pid, &m_status, WNOHANG) == m_pid) {
            m_pid = -1;
            return false;
        }
        return true;
    }
    // Ends the program: asked first, and let go should it be stopped, so
    // that a handler of its own can run; killed when it neither ends nor
    // moves.
    void Stop()
    {
        if (m_pid <= 0)
            return;
        kill(m_pid, SIGTERM);
        kill(m_pid, SIGCONT);
        WaitClock ending = Wait(kStopping);
        while (Running() && ending.Going())
            PumpOrPause();
        if (m_pid <= 0)
            return;
        kill(m_pid, SIGKILL);
        waitpid(m_pid, &m_status, 0);
        m_pid = -1;
    }

    // A wait of the limit given on this program's clock, for a test's own
    // loop: `for (WaitClock wait = morva.Wait(limit); wait.Going();)`.
    WaitClock Wait(std::chrono::milliseconds limit) { return WaitClock(m_progress, limit); }
    // Why the last wait that gave up did, for its failure message.
    std::string const& WaitFailure() const { return m_failure; }
    // Whether the last wait that gave up did because the program made no
    // progress.
    bool Hung() const { return m_hung; }
    // Keeps why a wait gave up, a test's own too, for WaitFailure(); false.
    bool GaveUp(WaitClock const& wait)
    {
        m_failure = wait.Why();
        m_hung = wait.Hung();
        return false;
    }

    // Waits for the process to end by itself; its wait status in *status.
    bool WaitForExit(std::chrono::milliseconds limit, int* status)
    {
        WaitClock wait = Wait(limit);
        while (Running()) {
            if (!wait.Going())
                return GaveUp(wait);
            PumpOrPause();
        }
        *status = m_status;
        return true;
    }
    // Every line read so far, whether or not a wait matched it; the
    // answers to sync requests (see SyncedWindow) are left out.
    std::string const& Output() const { return m_seen; }

    // Reads output until a line after those a wait has passed contains the
    // text, or the time runs out.
    bool WaitForLine(std::string const& text, std::chrono::milliseconds limit)
    {
        WaitClock wait = Wait(limit);
        for (;;) {
            while (m_next < m_lines.size())
                if (m_lines[m_next++].find(text) != std::string::npos)
                    return true;
            if (!PumpWhile(wait))
                return false;
        }
    }

    // Reads what the program writes for the time given into Output(), line
    // by line, waiting for no line in particular; later waits look past it.
    // The time is the clock's: this is a pause, not a limit.
    void ReadFor(std::chrono::milliseconds limit)
    {
        Clock::time_point const end = Clock::now() + limit;
        for (auto left = limit; left.count() > 0 && Pump(int(left.count())) >= 0;)
            left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now());
        m_next = m_lines.size();
    }

    // Waits for the program to answer the sync request of this number.
    bool WaitForSyncAnswer(long number, std::chrono::milliseconds limit)
    {
        std::string const answer = kSyncAnswer + std::to_string(number);
        WaitClock wait = Wait(limit);
        for (;;) {
            for (; m_nextSync < m_syncs.size(); ++m_nextSync)
                if (m_syncs[m_nextSync] == answer)
                    return true;
            if (!PumpWhile(wait))
                return false;
        }
    }

    // Whether the program's output has ended: it has ended or is ending.
    bool OutputEnded() const { return m_ended; }

    static constexpr char const* kSyncAnswer = "Window: synced ";

private:
    // A read waits this long at most between looks at the wait's clock.
    static constexpr int kSliceMs = 50;
    // A program told to end that neither ends nor moves this long is killed.
    static constexpr std::chrono::seconds kStopping{60};

    // Reads what the program writes until a whole line comes: false once
    // the wait gives up or the output has ended.
    bool PumpWhile(WaitClock& wait)
    {
        size_t const lines = m_lines.size(), syncs = m_syncs.size();
        while (m_lines.size() == lines && m_syncs.size() == syncs) {
            if (!wait.Going())
                return GaveUp(wait);
            if (Pump(kSliceMs) < 0) {
                m_failure = "the program's output ended";
                m_hung = false;
                return false;
            }
        }
        return true;
    }
    // Reads for a slice of a wait, which lasts the slice once the output
    // has ended too.
    void PumpOrPause()
    {
        if (Pump(kSliceMs) < 0)
            usleep(kSliceMs * 1000);
    }
    // Reads what the program wrote within ms milliseconds into whole
    // lines: the bytes read, 0 for none, -1 once the output has ended.
    int Pump(int ms)
    {
        pollfd p{m_out, POLLIN, 0};
        if (m_out < 0 || poll(&p, 1, ms) <= 0)
            return 0;
        char chunk[4096];
        ssize_t const n = read(m_out, chunk, sizeof chunk);
        if (n <= 0) {
            m_ended = true;
            return -1;
        }
        m_written += static_cast<size_t>(n);
        m_buffer.append(chunk, static_cast<size_t>(n));
        size_t at;
        while ((at = m_buffer.find('\n')) != std::string::npos) {
            std::string line = m_buffer.substr(0, at);
            m_buffer.erase(0, at + 1);
            if (line.compare(0, std::strlen(kSyncAnswer), kSyncAnswer) == 0) {
                m_syncs.push_back(std::move(line));
                continue;
            }
            m_seen += line + "\n";
            m_lines.push_back(std::move(line));
        }
        return static_cast<int>(n);
    }

    pid_t m_pid = -1;
    int m_out = -1;
    int m_status = 0;
    bool m_ended = false;
    bool m_hung = false;
    size_t m_written = 0;
    ProgramProgress m_progress;
    std::string m_failure;
    std::string m_buffer;
    std::string m_seen;
    std::vector<std::string> m_lines, m_syncs;
    size_t m_next = 0, m_nextSync = 0;
};

// The X window id of the program's main window on $DISPLAY, as xdotool
// takes it, waiting up to a minute for it to map; empty when there is none.
std::string FindMainWindow();
