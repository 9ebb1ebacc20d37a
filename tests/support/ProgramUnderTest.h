// The real program as a child process with its standard output on a pipe,
// for tests that run it under Xvfb; stopped when dropped.
#pragma once

#include "support/RunCommand.h"

#include <chrono>
#include <csignal>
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
    // Every line read so far, whether or not a wait matched it.
    std::string const& Output() const { return m_seen; }

    // Reads output until a line contains text or the time runs out.
    bool WaitForLine(std::string const& text, std::chrono::seconds limit)
    {
        Clock::time_point end = Clock::now() + limit;
        for (;;) {
            size_t at;
            while ((at = m_buffer.find('\n')) != std::string::npos) {
                std::string line = m_buffer.substr(0, at);
                m_buffer.erase(0, at + 1);
                m_seen += line + "\n";
                if (line.find(text) != std::string::npos)
                    return true;
            }
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now());
            if (left.count() <= 0)
                return false;
            if (Pump(static_cast<int>(left.count())) < 0)
                return false;
        }
    }

    // Reads what the program writes for the time given into Output(), line
    // by line, waiting for no line in particular.
    void ReadFor(std::chrono::milliseconds limit)
    {
        Clock::time_point const end = Clock::now() + limit;
        for (;;) {
            size_t at;
            while ((at = m_buffer.find('\n')) != std::string::npos) {
                m_seen += m_buffer.substr(0, at + 1);
                m_buffer.erase(0, at + 1);
            }
            auto const left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now());
            if (left.count() <= 0 || Pump(static_cast<int>(left.count())) < 0)
                return;
        }
    }

private:
    // Reads what the program wrote within ms milliseconds: the bytes read,
    // 0 for none, -1 once the output has ended.
    int Pump(int ms)
    {
        pollfd p{m_out, POLLIN, 0};
        if (m_out < 0 || poll(&p, 1, ms) <= 0)
            return 0;
        char chunk[4096];
        ssize_t n = read(m_out, chunk, sizeof chunk);
        if (n <= 0)
            return -1;
        m_buffer.append(chunk, static_cast<size_t>(n));
        return static_cast<int>(n);
    }

    pid_t m_pid = -1;
    int m_out = -1;
    int m_status = 0;
    std::string m_buffer;
    std::string m_seen;
};


// The X window id of the program's main window, waiting for it to map;
// empty when there is none.
inline std::string FindMainWindow()
{
    std::string id = RunCommand("xdotool search --sync --name '^Vindrell Morva 3D$' 2>/dev/null | head -n 1");
    while (!id.empty() && (id.back() == '\n' || id.back() == ' '))
        id.pop_back();
    return id;
}
