// The real program as a child process with its standard output on a pipe,
// for tests that run it under Xvfb; stopped when dropped.
#pragma once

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
    }
    ~Program()
    {
        Stop();
        if (m_out >= 0)
            close(m_out);
    }

    bool Started() const { return m_pid > 0; }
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
    void Stop()
    {
        if (m_pid <= 0)
            return;
        kill(m_pid, SIGTERM);
        waitpid(m_pid, &m_status, 0);
        m_pid = -1;
    }

    // Waits for the process to end by itself; its wait status in *status.
    bool WaitForExit(std::chrono::seconds limit, int* status)
    {
        Clock::time_point const end = Clock::now() + limit;
        while (Running()) {
            if (Clock::now() >= end)
                return false;
            Pump(50);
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
        Clock::time_point const end = Clock::now() + limit;
        for (;;) {
            while (m_next < m_lines.size())
                if (m_lines[m_next++].find(text) != std::string::npos)
                    return true;
            if (!PumpUntil(end))
                return false;
        }
    }

    // Reads what the program writes for the time given into Output(), line
    // by line, waiting for no line in particular; later waits look past it.
    void ReadFor(std::chrono::milliseconds limit)
    {
        Clock::time_point const end = Clock::now() + limit;
        while (PumpUntil(end)) {
        }
        m_next = m_lines.size();
    }

    // Waits for the program to answer the sync request of this number.
    bool WaitForSyncAnswer(long number, std::chrono::milliseconds limit)
    {
        std::string const answer = kSyncAnswer + std::to_string(number);
        Clock::time_point const end = Clock::now() + limit;
        for (;;) {
            for (; m_nextSync < m_syncs.size(); ++m_nextSync)
                if (m_syncs[m_nextSync] == answer)
                    return true;
            if (!PumpUntil(end))
                return false;
        }
    }

    // Whether the program's output has ended: it has ended or is ending.
    bool OutputEnded() const { return m_ended; }

    static constexpr char const* kSyncAnswer = "Window: synced ";

private:
    // Reads what the program wrote until the time given or a whole line
    // came: false once the time is up or the output has ended.
    bool PumpUntil(Clock::time_point end)
    {
        size_t const lines = m_lines.size(), syncs = m_syncs.size();
        while (m_lines.size() == lines && m_syncs.size() == syncs) {
            auto const left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now());
            if (left.count() <= 0 || Pump(static_cast<int>(left.count())) < 0)
                return false;
        }
        return true;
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
    std::string m_buffer;
    std::string m_seen;
    std::vector<std::string> m_lines, m_syncs;
    size_t m_next = 0, m_nextSync = 0;
};

// The X window id of the program's main window on $DISPLAY, as xdotool
// takes it, waiting up to a minute for it to map; empty when there is none.
std::string FindMainWindow();
