// The program the window benchmark drives: the Release program on a private
// Xvfb, its frame trace (MORVA_TRACE_FRAMES) read from a pipe, its input
// sent through XTest by this process. Both stamp by the same steady clock,
// so a present's stamp can be set against the moment its input was sent.
// With MORVA_WINDOW_BENCH_TRACE naming a file, every trace line read and
// every input sent is appended to it, for reading a few steps by hand.
#pragma once

#include "support/x11/StartXvfb.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <time.h>
#include <unistd.h>
#include <vector>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

extern char** environ;

namespace window_bench {

using Clock = std::chrono::steady_clock;

// A frame trace that never comes: the program is stuck or the step drew nothing.
constexpr std::chrono::seconds kNoFrame(20);
// Quiet after an idle line before the next step: the step's last frames.
constexpr std::chrono::milliseconds kSettle(80);

struct Point {
    int x, y;
};

inline double Ms(Clock::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

inline long long Us(Clock::time_point t)
{
    return std::chrono::duration_cast<std::chrono::microseconds>(t.time_since_epoch()).count();
}

// The moment a trace line was stamped with ("... at <us> us"), on the
// steady clock; none when the line carries no stamp.
inline bool Stamp(std::string const& line, Clock::time_point* at)
{
    size_t const mark = line.rfind(" at ");
    if (mark == std::string::npos)
        return false;
    char* end = nullptr;
    long long const us = std::strtoll(line.c_str() + mark + 4, &end, 10);
    if (end == line.c_str() + mark + 4 || std::strncmp(end, " us", 3) != 0)
        return false;
    *at = Clock::time_point(std::chrono::microseconds(us));
    return true;
}

// Milliseconds of processor time a process has used, every thread counted;
// 0 when it cannot be read.
inline double ProcessorMs(pid_t pid)
{
    clockid_t clock;
    timespec t{};
    if (pid <= 0 || clock_getcpuclockid(pid, &clock) != 0 || clock_gettime(clock, &t) != 0)
        return 0;
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) * 1e-6;
}

// A child process with its standard output on a pipe (or none).
struct Child {
    pid_t pid = -1;
    int out = -1;

    void Spawn(std::vector<std::string> const& args, bool pipeOut, char** env = environ)
    {
        int fds[2] = {-1, -1};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        if (pipeOut && pipe(fds) == 0) {
            posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
            posix_spawn_file_actions_addclose(&actions, fds[0]);
        }
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
        std::vector<char*> argv;
        for (std::string const& a : args)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), env) != 0)
            pid = -1;
        posix_spawn_file_actions_destroy(&actions);
        if (fds[1] >= 0)
            close(fds[1]);
        out = fds[0];
    }
    void Stop()
    {
        if (pid > 0) {
            kill(pid, SIGTERM);
            waitpid(pid, nullptr, 0);
        }
        if (out >= 0)
            close(out);
        pid = out = -1;
    }
};

// Runs a command to its end; its standard output.
inline std::string Run(std::vector<std::string> const& args)
{
    Child c;
    c.Spawn(args, true);
    std::string text;
    char buffer[4096];
    ssize_t n;
    while (c.out >= 0 && (n = read(c.out, buffer, sizeof buffer)) > 0)
        text.append(buffer, size_t(n));
    if (c.pid > 0)
        waitpid(c.pid, nullptr, 0);
    if (c.out >= 0)
        close(c.out);
    return text;
}

// The private display: Xvfb picks a free number and writes it to a pipe.
class PrivateDisplay {
public:
    bool Start() { return StartXvfb(&m_pid, &m_name).empty(); }
    ~PrivateDisplay()
    {
        if (m_pid > 0) {
            kill(m_pid, SIGTERM);
            waitpid(m_pid, nullptr, 0);
        }
    }
    std::string const& Name() const { return m_name; }
    pid_t Pid() const { return m_pid; }

private:
    pid_t m_pid = -1;
    std::string m_name;
};

// The hand-reading log named by MORVA_WINDOW_BENCH_TRACE; none when unset.
inline FILE* TraceLog()
{
    static FILE* const log = [] {
        char const* path = std::getenv("MORVA_WINDOW_BENCH_TRACE");
        return path && *path ? std::fopen(path, "a") : nullptr;
    }();
    return log;
}

// The program, its trace lines, and the input sent to its window.
class Morva {
public:
    struct Line {
        std::string text;
        Clock::time_point read;  // when this process read it
    };

    // Without `traced` the program writes no frame trace, which costs it a
    // few lines at every rest: the busy and idle lines then never come.
    Morva(std::string const& display, pid_t server, std::filesystem::path const& script, std::string const& label,
          bool traced = true)
        : m_server(server)
    {
        std::vector<std::string> vars{"DISPLAY=" + display,
                                      "MORVA_DIALOG_ANSWERS=" + (script.parent_path() / "answers.txt").string()};
        if (traced)
            vars.push_back("MORVA_TRACE_FRAMES=1");
        for (char** e = environ; *e; ++e)
            if (std::strncmp(*e, "DISPLAY=", 8) != 0 && std::strncmp(*e, "MORVA_", 6) != 0)
                vars.push_back(*e);
        std::vector<char*> env;
        for (std::string& v : vars)
            env.push_back(v.data());
        env.push_back(nullptr);
        m_child.Spawn({MORVA_BIN_DIR "/morva", script.string()}, true, env.data());
        m_display = display;
        Mark("program for " + label);
    }
    ~Morva()
    {
        m_child.Stop();
        if (m_x)
            XCloseDisplay(m_x);
        if (TraceLog())
            std::fflush(TraceLog());
    }

    // Reads what arrives within the time.
    void Pump(std::chrono::milliseconds wait)
    {
        pollfd p{m_child.out, POLLIN, 0};
        if (m_child.out >= 0 && poll(&p, 1, int(wait.count())) > 0)
            ReadSome();
    }
    // Reads what arrives until the moment, and returns no earlier.
    void PumpUntil(Clock::time_point end)
    {
        for (;;) {
            Clock::duration const left = end - Clock::now();
            if (left <= Clock::duration::zero())
                return;
            if (m_child.out < 0 || m_ended) {
                std::this_thread::sleep_until(end);
                return;
            }
            auto const ns = std::chrono::duration_cast<std::chrono::nanoseconds>(left).count();
            timespec const wait{time_t(ns / 1000000000), long(ns % 1000000000)};
            pollfd p{m_child.out, POLLIN, 0};
            if (ppoll(&p, 1, &wait, nullptr) > 0)
                ReadSome();
        }
    }
    // The index of the first line at or after `from` holding the text, -1
    // when none came in time.
    long WaitFor(std::string const& text, size_t from, std::chrono::milliseconds limit = kNoFrame)
    {
        Clock::time_point const end = Clock::now() + limit;
        for (;;) {
            for (size_t i = from; i < m_lines.size(); ++i)
                if (m_lines[i].text.find(text) != std::string::npos)
                    return long(i);
            from = m_lines.size();
            // An ended program sends nothing more: every step left has no pair.
            if (m_ended || Clock::now() >= end)
                return -1;
            Pump(std::chrono::milliseconds(20));
        }
    }
    // Waits until the program rests and has traced nothing for a moment
    // since its last output and the last input sent (the quiet already
    // passed counts); the processor time (program and X server) at the last
    // moment it was seen to come to rest.
    double Settle()
    {
        NoteRest();
        for (;;) {
            Clock::duration const quiet = Clock::now() - std::max(m_lastRead, m_lastSent);
            if (!Resting()) {
                if (WaitFor("Window: idle", m_lines.size() > 0 ? m_lines.size() - 1 : 0) < 0)
                    return RestedProgramMs() + RestedServerMs();
                NoteRest();
                continue;
            }
            if (quiet >= kSettle)
                return RestedProgramMs() + RestedServerMs();
            size_t const seen = m_lines.size();
            Pump(std::chrono::duration_cast<std::chrono::milliseconds>(kSettle - quiet) + std::chrono::milliseconds(1));
            if (m_lines.size() != seen && Resting())
                NoteRest();
        }
    }
    // The processor time of the program, and of its X server, when the last
    // settle saw the program come to rest.
    double RestedProgramMs() const { return m_restedProgram; }
    double RestedServerMs() const { return m_restedServer; }
    // Notes in the hand-reading log where the next steps begin.
    void Mark(std::string const& what) const
    {
        if (TraceLog())
            std::fprintf(TraceLog(), "== %s\n", what.c_str());
    }
    size_t Seen() const { return m_lines.size(); }
    Line const& At(size_t i) const { return m_lines[i]; }
    // The processor time of the program, and of its X server, so far.
    double ProgramMs() const { return window_bench::ProcessorMs(m_child.pid); }
    double ServerMs() const { return window_bench::ProcessorMs(m_server); }
    double ProcessorMs() const { return ProgramMs() + ServerMs(); }

    // The main window, once it is mapped, and a connection to send input by.
    bool Attach()
    {
        if (WaitFor("Script: played to the end", 0, std::chrono::seconds(120)) < 0)
            return false;
        setenv("DISPLAY", m_display.c_str(), 1);
        std::string id = Run({"xdotool", "search", "--sync", "--onlyvisible", "--name", "Morva"});
        id = id.substr(0, id.find('\n'));
        m_x = id.empty() ? nullptr : XOpenDisplay(m_display.c_str());
        if (!m_x)
            return false;
        ::Window child;
        return XTranslateCoordinates(m_x, ::Window(std::strtoul(id.c_str(), nullptr, 10)), DefaultRootWindow(m_x), 0,
                                     0, &m_origin.x, &m_origin.y, &child);
    }

    // Each sends its input at once and returns the moment it was sent.
    Clock::time_point MoveTo(Point p)
    {
        return Send("move to " + std::to_string(p.x) + "," + std::to_string(p.y),
                    [&] { XTestFakeMotionEvent(m_x, -1, m_origin.x + p.x, m_origin.y + p.y, 0); });
    }
    Clock::time_point Button(unsigned button, bool down)
    {
        return Send(std::string(down ? "press " : "release ") + std::to_string(button),
                    [&] { XTestFakeButtonEvent(m_x, button, down, 0); });
    }
    Clock::time_point Click(unsigned button)
    {
        return Send("click " + std::to_string(button), [&] {
            XTestFakeButtonEvent(m_x, button, True, 0);
            XTestFakeButtonEvent(m_x, button, False, 0);
        });
    }
    Clock::time_point Key(KeySym key, bool down)
    {
        return Send(std::string(down ? "key down " : "key up ") + XKeysymToString(key),
                    [&] { XTestFakeKeyEvent(m_x, XKeysymToKeycode(m_x, key), down, 0); });
    }
    // The keys pressed in order and released the other way round.
    Clock::time_point Keys(std::vector<KeySym> const& keys)
    {
        std::string what = "keys";
        for (KeySym k : keys)
            what += std::string(" ") + XKeysymToString(k);
        return Send(what, [&] {
            for (KeySym k : keys)
                XTestFakeKeyEvent(m_x, XKeysymToKeycode(m_x, k), True, 0);
            for (size_t i = keys.size(); i-- > 0;)
                XTestFakeKeyEvent(m_x, XKeysymToKeycode(m_x, keys[i]), False, 0);
        });
    }

private:
    Clock::time_point Send(std::string const& what, std::function<void()> const& input)
    {
        Clock::time_point const at = Clock::now();
        input();
        XFlush(m_x);
        m_lastSent = at;
        if (TraceLog())
            std::fprintf(TraceLog(), "bench: %s sent at %lld us\n", what.c_str(), Us(at));
        return at;
    }
    void ReadSome()
    {
        char buffer[8192];
        ssize_t const n = read(m_child.out, buffer, sizeof buffer);
        m_ended = n == 0;
        Clock::time_point const now = Clock::now();
        if (n > 0)
            m_lastRead = now;
        for (ssize_t i = 0; i < n; ++i) {
            if (buffer[i] != '\n') {
                m_partial += buffer[i];
                continue;
            }
            if (TraceLog())
                std::fprintf(TraceLog(), "read %lld | %s\n", Us(now), m_partial.c_str());
            m_lines.push_back({m_partial, now});
            m_partial.clear();
        }
    }
    void NoteRest()
    {
        m_restedProgram = ProgramMs();
        m_restedServer = ServerMs();
    }
    bool Resting() const
    {
        for (size_t i = m_lines.size(); i-- > 0;) {
            if (m_lines[i].text.find("Window: idle") != std::string::npos)
                return true;
            if (m_lines[i].text.find("Window: busy") != std::string::npos)
                return false;
        }
        return true;
    }

    Child m_child;
    std::string m_display, m_partial;
    std::vector<Line> m_lines;
    pid_t m_server = -1;
    bool m_ended = false;        // its output closed
    Clock::time_point m_lastRead;  // when the last of its output came
    Clock::time_point m_lastSent;  // when the last input was sent
    double m_restedProgram = 0, m_restedServer = 0;
    Display* m_x = nullptr;
    Point m_origin{0, 0};  // the window's client origin on the screen
};

} // namespace window_bench
