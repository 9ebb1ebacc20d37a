// The real window's speed: the Release program under a private Xvfb, its
// input sent through XTest by this program. A sample is one step that
// presented: from the moment its input was sent to the first present after
// it, which the input caused ("Window: presented at <us>" in its frame trace,
// MORVA_TRACE_FRAMES, stamped by the same steady clock). Steps that
// presented nothing (a move the tool takes no step for) are counted apart.
// Every scene holds five lathes at the default resolution in the start-up
// layout. Every step driven counts: one whose busy/idle pair never comes
// fails the run, named. Prints the median and 90th percentile of each
// interaction against its target, both over the same steps: every
// presenting step of two interleaved rounds, pooled. Beside them, the
// processor time the program and the X server spent on those steps (every
// thread counted), which a loaded machine inflates far less.
#include "support/x11/StartXvfb.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>
#include <time.h>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

// One frame at 60 Hz, and the worst frame in ten we accept.
constexpr double kMedianTarget = 16.7, kP90Target = 25.0;
// The client area sits below the menu strip; the views lie between the
// docked columns, two by two (as the end-to-end tests lay them out).
constexpr int kStripHeight = 20;
constexpr int kViewsLeft = 158, kViewsRight = 866, kClientHeight = 768;
// A frame trace that never comes: the program is stuck or the step drew nothing.
constexpr std::chrono::seconds kNoFrame(20);
// Quiet after an idle line before the next step: the step's last frames.
constexpr std::chrono::milliseconds kSettle(80);
constexpr int kRounds = 2;
// The longest an arrow is held for one orbit step.
constexpr std::chrono::milliseconds kLongPress(500);

enum class EView { Top, Perspective, Front, Left };

struct Point {
    int x, y;
};

// A point in a view at fractions of its size, in window coordinates.
Point InView(EView view, double fx, double fy)
{
    int const w = (kViewsRight - kViewsLeft) / 2, h = kClientHeight / 2;
    bool const right = view == EView::Perspective || view == EView::Left;
    bool const bottom = view == EView::Front || view == EView::Left;
    return {kViewsLeft + (right ? w : 0) + int(w * fx), kStripHeight + (bottom ? h : 0) + int(h * fy)};
}

// Milliseconds of processor time a process has used, every thread counted;
// 0 when it cannot be read.
double ProcessorMs(pid_t pid)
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
std::string Run(std::vector<std::string> const& args)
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

// The moment a trace line was stamped with ("... at <us> us"), on the
// steady clock; none when the line carries no stamp.
bool Stamp(std::string const& line, Clock::time_point* at)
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

double Ms(Clock::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

// What one step drove: whether the program went busy and rested again, how
// many presents it made between, and the time from the step's start to the
// first of them.
struct Step {
    bool paired = false;
    int presents = 0;
    double ms = -1;
    double handledMs = -1;  // to the program's busy line: its wait for the input
};

// The program, its trace lines, and the input sent to its window.
class Morva {
public:
    Morva(std::string const& display, pid_t server, std::filesystem::path const& script) : m_server(server)
    {
        std::vector<std::string> vars{"DISPLAY=" + display, "MORVA_TRACE_FRAMES=1",
                                      "MORVA_DIALOG_ANSWERS=" + (script.parent_path() / "answers.txt").string()};
        for (char** e = environ; *e; ++e)
            if (std::strncmp(*e, "DISPLAY=", 8) != 0 && std::strncmp(*e, "MORVA_", 6) != 0)
                vars.push_back(*e);
        std::vector<char*> env;
        for (std::string& v : vars)
            env.push_back(v.data());
        env.push_back(nullptr);
        m_child.Spawn({MORVA_BIN_DIR "/morva", script.string()}, true, env.data());
        m_display = display;
    }
    ~Morva()
    {
        m_child.Stop();
        if (m_x)
            XCloseDisplay(m_x);
    }

    // Reads what arrives within the time.
    void Pump(std::chrono::milliseconds wait)
    {
        pollfd p{m_child.out, POLLIN, 0};
        if (m_child.out < 0 || poll(&p, 1, int(wait.count())) <= 0)
            return;
        char buffer[8192];
        ssize_t const n = read(m_child.out, buffer, sizeof buffer);
        m_ended = n == 0;
        for (ssize_t i = 0; i < n; ++i) {
            if (buffer[i] != '\n') {
                m_partial += buffer[i];
                continue;
            }
            m_lines.push_back({m_partial});
            m_partial.clear();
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
    // Waits until the program rests and has traced nothing for a moment.
    void Settle()
    {
        for (;;) {
            size_t const seen = m_lines.size();
            Pump(kSettle);
            if (m_lines.size() != seen)
                continue;
            if (Resting())
                return;
            if (WaitFor("Window: idle", seen) < 0)
                return;
        }
    }
    // The first busy line after `from` to the idle line that follows it,
    // with the presents between; the time runs from `start` (or from the
    // busy line's stamp) to the first present's stamp.
    Step BusyToIdle(size_t from, Clock::time_point const* start = nullptr)
    {
        Step step;
        long const busy = WaitFor("Window: busy", from);
        if (busy < 0)
            return step;
        long const idle = WaitFor("Window: idle", size_t(busy));
        if (idle < 0)
            return step;
        Clock::time_point begin{}, shown{};
        step.paired = start || Stamp(m_lines[size_t(busy)].text, &begin);
        if (start) {
            begin = *start;
            Clock::time_point handled{};
            if (Stamp(m_lines[size_t(busy)].text, &handled))
                step.handledMs = Ms(handled - begin);
        }
        for (size_t i = size_t(busy); i < size_t(idle); ++i) {
            if (m_lines[i].text.find("Window: presented") == std::string::npos)
                continue;
            // The first present after a rest is the one the input caused.
            if (step.presents++ == 0) {
                step.paired = step.paired && Stamp(m_lines[i].text, &shown);
                step.ms = Ms(shown - begin);
            }
        }
        return step;
    }
    size_t Seen() const { return m_lines.size(); }
    // The processor time of the program and its X server so far.
    double ProcessorMs() const { return ::ProcessorMs(m_child.pid) + ::ProcessorMs(m_server); }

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
        return Send([&] { XTestFakeMotionEvent(m_x, -1, m_origin.x + p.x, m_origin.y + p.y, 0); });
    }
    Clock::time_point Button(unsigned button, bool down)
    {
        return Send([&] { XTestFakeButtonEvent(m_x, button, down, 0); });
    }
    Clock::time_point Click(unsigned button)
    {
        return Send([&] {
            XTestFakeButtonEvent(m_x, button, True, 0);
            XTestFakeButtonEvent(m_x, button, False, 0);
        });
    }
    Clock::time_point Key(KeySym key, bool down)
    {
        return Send([&] { XTestFakeKeyEvent(m_x, XKeysymToKeycode(m_x, key), down, 0); });
    }
    // The keys pressed in order and released the other way round.
    Clock::time_point Keys(std::vector<KeySym> const& keys)
    {
        return Send([&] {
            for (KeySym k : keys)
                XTestFakeKeyEvent(m_x, XKeysymToKeycode(m_x, k), True, 0);
            for (size_t i = keys.size(); i-- > 0;)
                XTestFakeKeyEvent(m_x, XKeysymToKeycode(m_x, keys[i]), False, 0);
        });
    }

private:
    Clock::time_point Send(std::function<void()> const& input)
    {
        Clock::time_point const at = Clock::now();
        input();
        XFlush(m_x);
        return at;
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

    struct Line {
        std::string text;
    };
    Child m_child;
    std::string m_display, m_partial;
    std::vector<Line> m_lines;
    pid_t m_server = -1;
    bool m_ended = false;  // its output closed
    Display* m_x = nullptr;
    Point m_origin{0, 0};  // the window's client origin on the screen
};

// Five lathes side by side, as a drag with the lathe tool draws each; the
// middle one is made last and stays selected.
std::string FiveLathes()
{
    std::string script;
    for (float const x0 : {-1.6f, -0.8f, 0.8f, 1.6f, 0.0f}) {
        float const y0 = -0.6f;
        script += "!?ScratchCurve:Drawing:Prepare\nSetListener:?ScratchCurve\nSTART:AddPoint\n";
        for (int i = 0; i < 12; ++i)
            script += std::to_string(x0 + 0.03f * float(i * (12 - i)) / 6) + ", " + std::to_string(y0 + 0.1f * i) +
                      ", 0\n";
        script += "END:AddPoint\n!?ScratchCurve:Drawing:CleanUp\n!Misc:Create:Lathe\n";
    }
    return script;
}

using Samples = std::vector<double>;

double Percentile(Samples s, double share)
{
    if (s.empty())
        return NAN;
    std::sort(s.begin(), s.end());
    size_t const i = size_t(std::ceil(share * double(s.size()))) - 1;
    return s[std::min(i, s.size() - 1)];
}

// The step left undriven, from MORVA_WINDOW_BENCH_DROP="<interaction>:<step>"
// (steps count from 1 in each round): its pair never comes, which shows the
// count failing the run. Not for measuring.
struct DroppedStep {
    std::string interaction;
    size_t step = 0;

    static DroppedStep FromEnvironment()
    {
        DroppedStep d;
        char const* text = std::getenv("MORVA_WINDOW_BENCH_DROP");
        std::string const s = text ? text : "";
        size_t const colon = s.rfind(':');
        if (colon != std::string::npos) {
            d.interaction = s.substr(0, colon);
            d.step = size_t(std::strtoul(s.c_str() + colon + 1, nullptr, 10));
        }
        return d;
    }
};
DroppedStep const gDropped = DroppedStep::FromEnvironment();

// One round of one interaction: every step it drove, and the processor time
// each took.
struct Round {
    std::string interaction;
    bool attached = false;  // the program showed its window
    std::vector<Step> steps;
    Samples cpu;

    void Add(Step const& step, double cpuMs)
    {
        steps.push_back(step);
        cpu.push_back(cpuMs);
    }

    // Whether the step about to be driven is the one left undriven.
    bool DropsNext() const { return interaction == gDropped.interaction && steps.size() + 1 == gDropped.step; }
};

// One interaction: the steps it takes, and how each step's frame is taken.
struct Interaction {
    char const* name;
    std::string setup;  // script lines after the five lathes
    std::function<void(Morva&, Round&)> run;
};

// Sends the step's input and counts the step, timed from the moment the
// input was sent.
void Sample(Morva& m, Round& round, std::function<Clock::time_point()> const& step)
{
    m.Settle();
    size_t const from = m.Seen();
    double const cpu = m.ProcessorMs();
    Clock::time_point const sent = round.DropsNext() ? Clock::now() : step();
    Step const s = m.BusyToIdle(from, &sent);
    round.Add(s, m.ProcessorMs() - cpu);
}

// A drag through the points, one frame sampled for each move.
void Stroke(Morva& m, Round& round, std::vector<Point> const& points, unsigned button = 1)
{
    m.MoveTo(points.front());
    m.Settle();
    m.Button(button, true);
    for (size_t i = 1; i < points.size(); ++i)
        Sample(m, round, [&] { return m.MoveTo(points[i]); });
    m.Settle();
    m.Button(button, false);
    m.Settle();
}

// A horizontal stroke of the steps across a view's middle band.
std::vector<Point> Across(EView view, double fy, double from, double to, int steps)
{
    std::vector<Point> points;
    for (int i = 0; i <= steps; ++i)
        points.push_back(InView(view, from + (to - from) * i / steps, fy));
    return points;
}

std::vector<Interaction> Interactions()
{
    // The selected lathe, in the middle, converted to a quad mesh.
    std::string const converted = "!Misc:Mesh:Convert\n";
    return {
        {"orbit key step", "",
         [](Morva& m, Round& r) {
             m.MoveTo(InView(EView::Perspective, 0.9, 0.9));
             // A held arrow turns the view every frame: held until the first
             // frame it turned is shown (or a long press passes).
             for (int i = 0; i < 12; ++i)
                 Sample(m, r, [&] {
                     size_t const from = m.Seen();
                     Clock::time_point const sent = m.Key(XK_Left, true);
                     m.WaitFor("Window: presented", from, kLongPress);
                     m.Key(XK_Left, false);
                     return sent;
                 });
         }},
        {"wheel step over Perspective", "",
         [](Morva& m, Round& r) {
             m.MoveTo(InView(EView::Perspective, 0.5, 0.5));
             for (int i = 0; i < 12; ++i)
                 Sample(m, r, [&] { return m.Click(i % 2 ? 5 : 4); });
         }},
        {"lathe stroke frame", "!ToolManager:SetTool:tCLathe\n",
         [](Morva& m, Round& r) {
             for (int n = 0; n < 2; ++n) {
                 std::vector<Point> path;
                 Point const c = InView(EView::Front, 0.3 + 0.4 * n, 0.5);
                 for (int i = 0; i <= 16; ++i) {
                     int const y = -80 + 10 * i;
                     path.push_back({c.x + 30 - y * y / 220, c.y + y});
                 }
                 Stroke(m, r, path);
             }
         }},
        {"warp stroke frame", converted + "!ToolManager:SetTool:tWarpAdd\n",
         [](Morva& m, Round& r) {
             for (int n = 0; n < 2; ++n)
                 Stroke(m, r, Across(EView::Front, 0.45 + 0.1 * n, 0.42, 0.58, 12));
         }},
        {"paint stroke frame, map view",
         converted + "!GUIManager:SwitchViews:6,10\n!PaintBox:SetActiveTexture:3\n!ToolManager:SetTool:tPaint\n",
         [](Morva& m, Round& r) {
             for (int n = 0; n < 2; ++n)
                 Stroke(m, r, Across(EView::Top, 0.4 + 0.2 * n, 0.2, 0.8, 12));
         }},
        {"paint stroke frame, 3D view", converted + "!PaintBox:SetActiveTexture:3\n!ToolManager:SetTool:tPaint\n",
         [](Morva& m, Round& r) {
             for (int n = 0; n < 2; ++n)
                 Stroke(m, r, Across(EView::Front, 0.45 + 0.1 * n, 0.42, 0.58, 12));
         }},
        {"tooltip appearing", "",
         [](Morva& m, Round& r) {
             // Over a tool button, away from it, again: the tip's timer.
             Point const button{kViewsRight + 66, kStripHeight + 31}, away = InView(EView::Left, 0.9, 0.9);
             for (int i = 0; i < 6; ++i) {
                 m.MoveTo(away);
                 m.Settle();
                 // The move's own frame first, then the tip's, once its
                 // timer runs out: timed from the timer, as the program
                 // stamps its busy line.
                 size_t const from = m.Seen();
                 if (!r.DropsNext())
                     m.MoveTo(button);
                 long const moved = m.WaitFor("Window: idle", from);
                 double const cpu = m.ProcessorMs();
                 Step const s = moved < 0 ? Step{} : m.BusyToIdle(size_t(moved));
                 r.Add(s, m.ProcessorMs() - cpu);
             }
             m.MoveTo(away);
         }},
        {"menu opened", "",
         [](Morva& m, Round& r) {
             m.MoveTo(InView(EView::Left, 0.9, 0.9));
             for (int i = 0; i < 8; ++i) {
                 Sample(m, r, [&] { return m.Keys({XK_Alt_L, XK_v}); });
                 m.Keys({XK_Escape});
             }
         }},
    };
}

} // namespace

// Arguments that do not start with "--" pick the interactions whose names
// hold them; the rest (the benchmark runner's flags) are ignored.
int main(int argc, char** argv)
{
    std::vector<std::string> picked;
    for (int i = 1; i < argc; ++i)
        if (std::strncmp(argv[i], "--", 2) != 0)
            picked.push_back(argv[i]);
    auto const wanted = [&](std::string const& name) {
        return picked.empty() || std::any_of(picked.begin(), picked.end(), [&](std::string const& p) {
                   return name.find(p) != std::string::npos;
               });
    };
    std::signal(SIGPIPE, SIG_IGN);
    PrivateDisplay display;
    if (!display.Start()) {
        std::printf("window_bench: no Xvfb could start; nothing measured\n");
        return 1;
    }
    char pattern[] = "/tmp/morva-window-bench-XXXXXX";
    if (!mkdtemp(pattern))
        return 1;
    std::filesystem::path const folder = pattern;
    std::ofstream(folder / "answers.txt").flush();

    std::vector<Interaction> interactions = Interactions();
    interactions.erase(std::remove_if(interactions.begin(), interactions.end(),
                                      [&](Interaction const& it) { return !wanted(it.name); }),
                       interactions.end());
    std::map<std::string, std::vector<Round>> rounds;
    for (int round = 0; round < kRounds; ++round)
        for (Interaction const& it : interactions) {
            std::filesystem::path const script = folder / "scene.txt";
            std::ofstream(script) << FiveLathes() << it.setup;
            Morva morva(display.Name(), display.Pid(), script);
            Round r;
            r.interaction = it.name;
            r.attached = morva.Attach();
            if (r.attached) {
                morva.Settle();
                it.run(morva, r);
            }
            rounds[it.name].push_back(r);
        }
    std::filesystem::remove_all(folder);

    std::printf("Window benchmark: Release program, Xvfb 1280x1024x24, start-up layout, five lathes;\n"
                "per step that presented, from its input sent (XTest) to its first present (MORVA_TRACE_FRAMES),\n"
                "wall clock; the tooltip from its timer's frame starting; steps that presented nothing apart;\n"
                "every step of %d rounds pooled; processor time of the program and the X server per\n"
                "presenting step (median, p90) over the same steps; the median wait from the input sent\n"
                "to the program's busy line (the idle frame's pause, the X server, the scheduler)\n",
                kRounds);
    std::printf("%-30s %6s %6s %6s %9s %7s %9s %7s %8s %10s %9s %11s\n", "interaction", "steps", "shown", "none",
                "median", "target", "p90", "target", "", "cpu median", "cpu p90", "to busy med");
    std::vector<std::string> failures;
    for (Interaction const& it : interactions) {
        Samples shown, shownCpu, handled;
        size_t steps = 0, none = 0;
        bool whole = true;
        for (size_t n = 0; n < rounds[it.name].size(); ++n) {
            Round const& r = rounds[it.name][n];
            std::string const where = std::string(it.name) + ", round " + std::to_string(n + 1);
            if (!r.attached || r.steps.empty()) {
                failures.push_back(where + (r.attached ? ": drove no step" : ": the program showed no window"));
                whole = false;
            }
            for (size_t i = 0; i < r.steps.size(); ++i) {
                ++steps;
                Step const& s = r.steps[i];
                if (!s.paired) {
                    failures.push_back(where + " step " + std::to_string(i + 1) + ": no busy/idle pair");
                    whole = false;
                } else if (s.presents == 0) {
                    ++none;
                } else {
                    shown.push_back(s.ms);
                    shownCpu.push_back(r.cpu[i]);
                    if (s.handledMs >= 0)
                        handled.push_back(s.handledMs);
                }
            }
        }
        if (whole && shown.empty()) {
            failures.push_back(std::string(it.name) + ": no step presented");
            whole = false;
        }
        double const median = Percentile(shown, 0.5), p90 = Percentile(shown, 0.9);
        bool const met = median <= kMedianTarget && p90 <= kP90Target;
        std::printf("%-30s %6zu %6zu %6zu %7.1fms %5.1fms %7.1fms %5.1fms %8s %8.1fms %7.1fms %9.1fms\n", it.name,
                    steps, shown.size(), none, median, kMedianTarget, p90, kP90Target,
                    !whole ? "FAILED" : met ? "met" : "MISSED", Percentile(shownCpu, 0.5), Percentile(shownCpu, 0.9),
                    Percentile(handled, 0.5));
    }
    for (std::string const& f : failures)
        std::printf("FAILED: %s\n", f.c_str());
    bool const failed = !failures.empty();
    return failed ? 1 : 0;
}
