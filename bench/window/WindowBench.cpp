// The real window's speed: the Release program under a private Xvfb, its
// input sent through XTest by this program (ProgramDriver.h; what it
// gathers in Records.h, the lines printed by Report.h). Every scene
// holds five lathes at the default resolution in the start-up layout. Each
// line pools two interleaved rounds; in a round the interactions of one
// scene share a program (a start plays the scene's script a line a frame,
// most of a program's time). No line has an anchor: the targets are a 60 Hz
// display's. Processor time is the program's and the X server's, every
// thread counted, which a loaded machine inflates far less than the wall
// clock.
//
// Step lines. Each step starts with the program at rest and is timed from
// the moment its input was sent to a present the program stamped ("Window:
// presented at <us> us", MORVA_TRACE_FRAMES, the same steady clock); target
// median <= 16.7 ms and p90 <= 25 ms over the line's steps.
// - "wheel step over Perspective": a notch in or out, 12 a round; to the
//   first present.
// - "tooltip appearing": over a tool button, 6 a round; from the tip
//   timer's frame starting (its busy line) to its first present.
// - "menu opened": Alt+V, 8 a round; to the first present.
// - "orbit key step": Left held over Perspective until the first frame it
//   turned is shown, 12 a round; to that present.
// - "<stroke> press", "<stroke> move", "<stroke> release": every step of a
//   drag on its own, two drags a round (five for the orbit); to the last
//   present the step made before the program rested, so a step that shows
//   its result over two frames is timed to the second. A press held still
//   is nudged once by its timer (about 150 ms on; "Window: held button
//   nudged"): the frames from there are the timer's, and the moves wait for
//   it. A step that presented nothing: a move is counted apart when the
//   warp's or paint's dab spacing left it nothing to do, and is a miss for
//   the lathe and the orbit, whose every move shows; a press or release is
//   timed to the program's rest ("Window: idle at <us> us") when it may
//   rightly show nothing (a profile's first point; a warp's or paint's
//   press, which lays no dab until the pointer moves, and its release when
//   the moves showed all they did; an orbit's press and release), and is a
//   miss when it must show (a lathe's release makes the lathe). Strokes:
//   "lathe stroke" (16 moves of a profile in Front, the lathe made at the
//   release), "warp stroke" (Warp Add, 8 moves down the middle lathe made a
//   quad mesh, in Front), "paint stroke, map view" (12 moves across Top
//   switched to the paint map), "paint stroke, 3D view" (8 moves down the
//   middle of the mesh in Front), "orbit drag" (the orbit tool in
//   Perspective, 3 moves out and 3 back).
// - "click after orbit drag", "click, no drag before": a click on a name in
//   the Groups list that selects another lathe, right after an orbit drag or
//   after such a click, five of each a round; to the last present.
// - "click that deselects", "click on an empty spot", "click that selects",
//   "Delete", "Undo of the Delete": the Select tool in Front, five of each a
//   round, each step the one after the last: a click above the
//   lathes with the middle one selected deselects it, one there again
//   changes nothing (it may show nothing: timed to the rest), one on the
//   second lathe's profile selects it, Delete (its question answered yes)
//   takes it away and Ctrl+Z brings it back selected; to the last present.
// Continuous lines ("<stroke> continuous"): the button pressed and held past
// its nudge, then 251 moves sent 8 ms apart by this process's clock, 2 s from
// the first to the last, never waiting on the program (a mouse's own rate);
// the warp and the 3D paint zigzag up and down the mesh with every move
// passing the dab spacing (11 and 4 pixels), as their sampled moves do, so
// each move has something to show. Presents per second while the moves
// come, target >= 55; the catch-up from the last move sent to the last
// present, the worse round's, target <= 25 ms (the p90 the steps are held
// to); processor time per second to the program's rest, no target.
// Hover line: the pointer moved round a circle over Perspective at 1000
// events a second for 5 s, the program writing no frame trace (its lines at
// every event would cost it much of the target); its processor time per
// second of hovering, to its rest, mean of the rounds, target <= 75 ms (what
// hovering cost while the idle pause did not wake for motion); beside it the
// same for 1 s at rest, for reference.
// Click ratio: the median processor time of a click after an orbit drag over
// that of a click with no drag before it, target <= 1.1 (ten steps'
// wall-clock medians move by more than that between runs on a loaded
// machine; their ratio is printed beside it).
// Input at rest: the median from a click sent after a rest to the program's
// busy line (the idle pause, the X server, the scheduler), target <= 1 ms.
//
// Every step driven counts: one whose busy/idle pair never comes, a press
// that starts another tool's drag, a release or click that does not do its
// work, a continuous stroke or hover the program never rests after, fails
// the run, named. MORVA_WINDOW_BENCH_DROP="<interaction>:<step>" leaves a
// step undriven to show that; MORVA_WINDOW_BENCH_TRACE=<file> appends every
// trace line read and input sent to the file, to read steps by hand.
#include "ProgramDriver.h"
#include "Records.h"
#include "Report.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include <X11/keysym.h>

using namespace window_bench;

namespace {

// The client area sits below the menu strip; the views lie between the
// docked columns, two by two (as the end-to-end tests lay them out).
constexpr int kStripHeight = 20;
constexpr int kViewsLeft = 158, kViewsRight = 866, kClientHeight = 768;
// The Groups list's rows for the second and fourth lathes.
constexpr Point kGroupsLathe2{25, 159}, kGroupsLathe4{25, 186};
// The answers to the questions a run asks (Delete's), one a line: yes to
// each, more than a program asks.
constexpr int kYesAnswers = 64;
// Rounds interleaved, so that a change in the machine's load falls on every line.
constexpr int kRounds = 2;
// The two clicks whose medians are compared.
char const* const kClickAfterDrag = "click after orbit drag";
char const* const kClickNoDrag = "click, no drag before";
// The longest an arrow is held for one orbit step.
constexpr std::chrono::milliseconds kLongPress(500);
// A held button's timer runs out 150 ms after the press; its nudge is
// waited for so that it falls in no step after the press.
constexpr std::chrono::milliseconds kNudgeWait(3000);
// The program at rest, for the hover's reference.
constexpr std::chrono::milliseconds kRestPeriod(1000);

enum class EView { Top, Perspective, Front, Left };

// A point in a view at fractions of its size, in window coordinates.
Point InView(EView view, double fx, double fy)
{
    int const w = (kViewsRight - kViewsLeft) / 2, h = kClientHeight / 2;
    bool const right = view == EView::Perspective || view == EView::Left;
    bool const bottom = view == EView::Front || view == EView::Left;
    return {kViewsLeft + (right ? w : 0) + int(w * fx), kStripHeight + (bottom ? h : 0) + int(h * fy)};
}

// A view's size in pixels.
constexpr double kViewWidth = (kViewsRight - kViewsLeft) / 2.0, kViewHeight = kClientHeight / 2.0;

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

// One interaction: the program's scene, and the steps it takes.
struct Interaction {
    char const* name;
    std::string setup;  // script lines after the five lathes
    std::function<void(Morva&, Round&)> run;
    bool traced = true;  // the program writes its frame trace
};

// The first busy line at or after `from` to the idle line that follows it,
// with the presents between; the time runs from `start` (or from the busy
// line's stamp) to the first present's stamp.
Step FirstPresent(Morva& m, size_t from, Clock::time_point const* start = nullptr)
{
    Step step;
    long const busy = m.WaitFor("Window: busy", from);
    if (busy < 0)
        return step;
    long const idle = m.WaitFor("Window: idle", size_t(busy));
    if (idle < 0)
        return step;
    Clock::time_point begin{}, shown{};
    step.paired = start || Stamp(m.At(size_t(busy)).text, &begin);
    if (start) {
        begin = *start;
        Clock::time_point handled{};
        if (Stamp(m.At(size_t(busy)).text, &handled))
            step.handledMs = Ms(handled - begin);
    }
    for (size_t i = size_t(busy); i < size_t(idle); ++i) {
        if (m.At(i).text.find("Window: presented") == std::string::npos)
            continue;
        // The first present after a rest is the one the input caused.
        if (step.presents++ == 0) {
            step.paired = step.paired && Stamp(m.At(i).text, &shown);
            step.ms = Ms(shown - begin);
        }
    }
    return step;
}

// Sends the step's input and counts the step, timed from the moment the
// input was sent to its first present.
void Sample(Morva& m, Round& round, std::function<Clock::time_point()> const& step)
{
    m.Settle();
    size_t const from = m.Seen();
    double const cpu = m.ProcessorMs();
    Clock::time_point const sent = round.DropsNext() ? Clock::now() : step();
    Step s = FirstPresent(m, from, &sent);
    s.cpu = m.ProcessorMs() - cpu;
    round.steps.push_back(s);
}

// Whether a line at or after `from` holds the text.
bool Traced(Morva const& m, size_t from, std::string const& text)
{
    for (size_t i = from; i < m.Seen(); ++i)
        if (m.At(i).text.find(text) != std::string::npos)
            return true;
    return false;
}

// Sends the step's input and counts everything the program did for it until
// it settled: timed to its last present, or to its rest when it presented
// nothing. With `held`, the button stays down and frames from its nudge on
// are the timer's; a click's nudge comes only when its press outlasts the
// timer, and what follows is still the click's.
void SampleSettled(Morva& m, Round& round, std::string const& line, ENone none, std::string const& expect,
                   std::function<Clock::time_point()> const& input, bool held = false)
{
    m.Settle();
    size_t const from = m.Seen();
    double const cpu = m.ProcessorMs();
    bool const dropped = round.DropsNext();
    Clock::time_point const sent = dropped ? Clock::now() : input();
    Step step;
    step.line = line;
    step.none = none;
    long const busy = m.WaitFor("Window: busy", from);
    if (busy >= 0 && m.WaitFor("Window: idle", size_t(busy)) >= 0) {
        step.cpu = m.Settle() - cpu;
        Clock::time_point at{}, last{}, rest{};
        step.paired = Stamp(m.At(size_t(busy)).text, &at);
        step.handledMs = Ms(at - sent);
        for (size_t i = size_t(busy); i < m.Seen(); ++i) {
            std::string const& text = m.At(i).text;
            if (held && text.find("Window: held button nudged") != std::string::npos)
                break;
            if (text.find("Window: presented") != std::string::npos) {
                step.paired = step.paired && Stamp(text, &at);
                last = at;
                ++step.presents;
            } else if (text.find("Window: idle") != std::string::npos && !Stamp(text, &rest)) {
                rest = m.At(i).read;
            }
        }
        if (step.presents > 0)
            step.ms = Ms(last - sent);
        else if (none == ENone::Rest)
            step.ms = Ms(rest - sent);
    }
    if (!dropped && !expect.empty() && !Traced(m, from, expect))
        step.missing = expect;
    round.steps.push_back(step);
}

// How a stroke's steps are judged, and what its press and release must trace.
struct StrokeKind {
    std::string drag;     // the drag the press starts, as the program names it
    ENone press, move, release;
    std::string release_expect;  // a line the release traces, or none
};

// A drag through the points, every step sampled on its own.
void Stroke(Morva& m, Round& round, std::vector<Point> const& points, StrokeKind const& kind, unsigned button = 1)
{
    m.MoveTo(points.front());
    size_t const pressed = m.Seen();
    SampleSettled(
        m, round, round.interaction + " press", kind.press, "Drag: " + kind.drag,
        [&] { return m.Button(button, true); }, true);
    if (!round.steps.back().missing.empty())
        round.StepFault("the press started no \"" + kind.drag + "\" drag");
    // The held button's nudge comes once, 150 ms after the press.
    m.WaitFor("Window: held button nudged", pressed, kNudgeWait);
    for (size_t i = 1; i < points.size(); ++i)
        SampleSettled(
            m, round, round.interaction + " move", kind.move, "", [&] { return m.MoveTo(points[i]); }, true);
    SampleSettled(m, round, round.interaction + " release", kind.release, kind.release_expect,
                  [&] { return m.Button(button, false); });
    if (!round.steps.back().missing.empty())
        round.StepFault("the release traced no \"" + kind.release_expect + "\"");
    m.Settle();
}

// A drag through the points at the mouse's own rate, the moves sent by the
// clock whatever the program does: how often it presents, how late the last
// move shows, and what it costs.
void StrokeAtMouseRate(Morva& m, Round& round, std::vector<Point> const& points, StrokeKind const& kind,
                       unsigned button = 1)
{
    Continuous run;
    run.line = round.interaction + " continuous";
    m.MoveTo(points.front());
    m.Settle();
    size_t const pressed = m.Seen();
    m.Button(button, true);
    m.WaitFor("Window: held button nudged", pressed, kNudgeWait);
    m.Settle();
    if (!Traced(m, pressed, "Drag: " + kind.drag))
        round.faults.push_back("the continuous stroke's press started no \"" + kind.drag + "\" drag");
    size_t const from = m.Seen();
    double const program = m.ProgramMs(), server = m.ServerMs();
    Clock::time_point const first = Clock::now();
    Clock::time_point last = first;
    for (size_t i = 1; i < points.size(); ++i) {
        m.PumpUntil(first + kMovePeriod * (i - 1));
        last = m.MoveTo(points[i]);
        ++run.moves;
    }
    // The last present, and the processor time, once the program rests.
    long const idle = m.WaitFor("Window: idle", m.Seen() > from ? m.Seen() - 1 : from);
    m.Settle();
    Clock::time_point rest = Clock::now(), lastPresent{};
    for (size_t i = from; i < m.Seen(); ++i) {
        Clock::time_point at{};
        std::string const& text = m.At(i).text;
        if (text.find("Window: idle") != std::string::npos && !Stamp(text, &rest))
            rest = m.At(i).read;
        if (text.find("Window: presented") == std::string::npos || !Stamp(text, &at))
            continue;
        lastPresent = at;
        if (at >= first && at <= last)
            ++run.presents;
    }
    run.rested = idle >= 0;
    run.spanMs = Ms(last - first);
    if (lastPresent != Clock::time_point{})
        run.catchUpMs = Ms(lastPresent - last);
    double const seconds = std::max(Ms(rest - first), 1.0) / 1e3;
    run.programCpuPerS = (m.RestedProgramMs() - program) / seconds;
    run.serverCpuPerS = (m.RestedServerMs() - server) / seconds;
    round.strokes.push_back(run);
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

// A vertical stroke of the steps down a view.
std::vector<Point> Down(EView view, double fx, double from, double to, int steps)
{
    std::vector<Point> points;
    for (int i = 0; i <= steps; ++i)
        points.push_back(InView(view, fx, from + (to - from) * i / steps));
    return points;
}

// Up and down a column of the view between two heights (fractions of the
// view), `step` pixels a move, turning at the ends: every move as long as
// the first, so that each passes a warp's or paint's dab spacing as a
// sampled stroke's moves do.
std::vector<Point> ZigZag(EView view, double fx, double from, double to, int step, int moves)
{
    std::vector<Point> points;
    Point const top = InView(view, fx, from), bottom = InView(view, fx, to);
    int y = top.y, dir = 1;
    for (int i = 0; i <= moves; ++i) {
        points.push_back({top.x, y});
        if (y + dir * step > bottom.y || y + dir * step < top.y)
            dir = -dir;
        y += dir * step;
    }
    return points;
}

// A path swept about a point of the view: x swings `xTurns` times across
// [cx - rx, cx + rx] while y swings `yTurns` times across [cy - ry, cy + ry]
// (fractions of the view), so that every move goes a pixel or two.
std::vector<Point> Sweep(EView view, double cx, double cy, double rx, double ry, double xTurns, double yTurns,
                         int moves)
{
    std::vector<Point> points;
    Point const c = InView(view, cx, cy);
    for (int i = 0; i <= moves; ++i) {
        double const t = double(i) / moves;
        points.push_back({c.x + int(std::lround(rx * kViewWidth * std::sin(2 * M_PI * xTurns * t))),
                          c.y + int(std::lround(ry * kViewHeight * std::sin(2 * M_PI * yTurns * t)))});
    }
    return points;
}

// A circle of the radius in pixels round a point of the view, `turns` times.
std::vector<Point> Circle(EView view, double cx, double cy, double radius, double turns, int moves)
{
    std::vector<Point> points;
    Point const c = InView(view, cx, cy);
    for (int i = 0; i <= moves; ++i) {
        double const a = 2 * M_PI * turns * i / moves;
        points.push_back({c.x + int(std::lround(radius * std::sin(a))), c.y - int(std::lround(radius * std::cos(a)))});
    }
    return points;
}

// A drag's steps out along a line and back to where it started.
std::vector<Point> OutAndBack(Point start, int dx, int steps)
{
    std::vector<Point> points;
    for (int i = 0; i <= 2 * steps; ++i)
        points.push_back({start.x + dx * (i <= steps ? i : 2 * steps - i), start.y});
    return points;
}

// Waits, reading the program's processor time, until it uses no more than
// `restPerS` (its own at rest, or a tenth of a processor before that is
// known) twice over for a moment; the processor time at the start of that
// moment, or a negative one when it never rested.
double RestByProcessor(Morva& m, double restPerS)
{
    double const most = std::max(2 * restPerS, 100.0) * Ms(kSettle) / 1e3;
    Clock::time_point const end = Clock::now() + kNoFrame;
    double before = m.ProgramMs();
    while (Clock::now() < end) {
        m.PumpUntil(Clock::now() + kSettle);
        double const after = m.ProgramMs();
        if (after - before <= most)
            return before;
        before = after;
    }
    return -1;
}

// The pointer sent round a circle at a fast pointer's rate: the program's
// processor time per second of it, to its rest, beside the same at rest. The
// program writes no frame trace here, which would cost it a few lines at
// every event: its rest is read from its processor time.
void HoverOver(Morva& m, Round& round, std::vector<Point> const& points)
{
    Hover hover;
    m.MoveTo(points.front());
    bool const settled = RestByProcessor(m, 0) >= 0;
    double const restFrom = m.ProgramMs();
    Clock::time_point const restStart = Clock::now();
    m.PumpUntil(restStart + kRestPeriod);
    hover.restCpuPerS = (m.ProgramMs() - restFrom) / (Ms(Clock::now() - restStart) / 1e3);
    double const program = m.ProgramMs(), server = m.ServerMs();
    Clock::time_point const first = Clock::now();
    for (int i = 1; i <= kHoverEvents; ++i) {
        m.PumpUntil(first + kHoverPeriod * (i - 1));
        // The circle's last point is its first.
        m.MoveTo(points[size_t(i) % (points.size() - 1)]);
        ++hover.events;
    }
    double const seconds = Ms(Clock::now() - first) / 1e3;
    double const rested = RestByProcessor(m, hover.restCpuPerS), serverAtRest = m.ServerMs();
    hover.rested = settled && rested >= 0;
    hover.programCpuPerS = (rested - program) / seconds;
    hover.serverCpuPerS = (serverAtRest - server) / seconds;
    round.hovers.push_back(hover);
}

std::vector<Interaction> Interactions()
{
    // The selected lathe, in the middle, converted to a quad mesh.
    std::string const converted = "!Misc:Mesh:Convert\n";
    // A profile's single first point draws nothing; the release makes the
    // lathe, which must show. A warp's or paint's press adds no dab until
    // the pointer moves, nor a move shorter than the dab spacing (counted
    // apart), nor the release when the moves showed all they did. An
    // orbit's press and release turn nothing.
    StrokeKind const lathe{"Create Lathe", ENone::Rest, ENone::Fault, ENone::Fault, "Command: !Misc:Create:Lathe"};
    StrokeKind const warp{"Warp Add", ENone::Rest, ENone::Apart, ENone::Rest, ""};
    StrokeKind const paint{"Paint Brush", ENone::Rest, ENone::Apart, ENone::Rest, ""};
    StrokeKind const orbit{"Orbit", ENone::Rest, ENone::Fault, ENone::Rest, ""};
    // Down the middle lathe in Front, which the warp and the 3D paint must
    // hit: its axis stands in the middle of the view, its body between 0.37
    // and 0.65 of its height, at least 4 pixels wide either side there. The
    // warp's sampled moves, 11 pixels, each pass its dab spacing. The paint
    // takes to the band between 0.49 and 0.57 only.
    auto const warpDown = [](double fx) { return Down(EView::Front, fx, 0.39, 0.62, 8); };
    auto const paintDown = [](double fx) { return Down(EView::Front, fx, 0.49, 0.57, 8); };
    return {
        // The five with no tool set share a program: the orbit keys, which
        // turn the view, come last.
        {"wheel step over Perspective", "",
         [](Morva& m, Round& r) {
             m.MoveTo(InView(EView::Perspective, 0.5, 0.5));
             for (int i = 0; i < 12; ++i)
                 Sample(m, r, [&] { return m.Click(i % 2 ? 5 : 4); });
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
                 Step s = moved < 0 ? Step{} : FirstPresent(m, size_t(moved));
                 s.cpu = m.ProcessorMs() - cpu;
                 r.steps.push_back(s);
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
        {"hover over Perspective", "",
         [](Morva& m, Round& r) { HoverOver(m, r, Circle(EView::Perspective, 0.5, 0.5, 80, 1, 250)); }, false},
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
        {"lathe stroke", "!ToolManager:SetTool:tCLathe\n",
         [lathe](Morva& m, Round& r) {
             for (int n = 0; n < 2; ++n) {
                 std::vector<Point> path;
                 Point const c = InView(EView::Front, 0.3 + 0.4 * n, 0.5);
                 for (int i = 0; i <= 16; ++i) {
                     int const y = -80 + 10 * i;
                     path.push_back({c.x + 30 - y * y / 220, c.y + y});
                 }
                 Stroke(m, r, path, lathe);
                 // A lathe's drag hands on to the add-curve tool: back to the lathe.
                 m.Keys({XK_c});
             }
             // A wavy profile down the view, a pixel or two a move.
             std::vector<Point> profile;
             Point const c = InView(EView::Front, 0.5, 0.5);
             for (int i = 0; i <= kContinuousMoves; ++i)
                 profile.push_back({c.x + 20 + int(std::lround(25 * std::sin(4 * M_PI * i / kContinuousMoves))),
                                    c.y - 150 + 300 * i / kContinuousMoves});
             StrokeAtMouseRate(m, r, profile, lathe);
             m.Keys({XK_c});
         }},
        {"warp stroke", converted + "!ToolManager:SetTool:tWarpAdd\n",
         [=](Morva& m, Round& r) {
             for (double const fx : {0.497, 0.503})
                 Stroke(m, r, warpDown(fx), warp);
             StrokeAtMouseRate(m, r, ZigZag(EView::Front, 0.5, 0.39, 0.62, 11, kContinuousMoves), warp);
         }},
        {"paint stroke, map view",
         converted + "!GUIManager:SwitchViews:6,10\n!PaintBox:SetActiveTexture:3\n!ToolManager:SetTool:tPaint\n",
         [paint](Morva& m, Round& r) {
             for (int n = 0; n < 2; ++n)
                 Stroke(m, r, Across(EView::Top, 0.4 + 0.2 * n, 0.2, 0.8, 12), paint);
             StrokeAtMouseRate(m, r, Sweep(EView::Top, 0.5, 0.5, 0.3, 0.2, 4, 1, kContinuousMoves), paint);
         }},
        {"paint stroke, 3D view", converted + "!PaintBox:SetActiveTexture:3\n!ToolManager:SetTool:tPaint\n",
         [=](Morva& m, Round& r) {
             for (double const fx : {0.497, 0.503})
                 Stroke(m, r, paintDown(fx), paint);
             StrokeAtMouseRate(m, r, ZigZag(EView::Front, 0.5, 0.49, 0.57, 4, kContinuousMoves), paint);
         }},
        {"orbit drag", "!ToolManager:SetTool:tOrbit\n",
         [orbit](Morva& m, Round& r) {
             // Out and back, so the view ends as it began; then a click that
             // selects another lathe, and a second with no drag before it.
             for (int n = 0; n < 5; ++n) {
                 Stroke(m, r, OutAndBack(InView(EView::Perspective, 0.3, 0.75), 10, 3), orbit);
                 m.MoveTo(kGroupsLathe2);
                 SampleSettled(m, r, kClickAfterDrag, ENone::Fault, "Command: !Scene:SelectItem:2",
                               [&] { return m.Click(1); });
                 if (!r.steps.back().missing.empty())
                     r.StepFault("the click selected no lathe");
                 m.MoveTo(kGroupsLathe4);
                 SampleSettled(m, r, kClickNoDrag, ENone::Fault, "Command: !Scene:SelectItem:4",
                               [&] { return m.Click(1); });
                 if (!r.steps.back().missing.empty())
                     r.StepFault("the click selected no lathe");
             }
             StrokeAtMouseRate(m, r, Circle(EView::Perspective, 0.5, 0.75, 40, 2, kContinuousMoves), orbit);
         }},
        {"select clicks", "!ToolManager:SetTool:tSelect\n",
         [](Morva& m, Round& r) {
             // Above the lathes, clear of the view's buttons; on the second
             // lathe's profile at its widest, where it turns about x = -0.8.
             Point const empty = InView(EView::Front, 0.5, 0.22), onLathe2 = InView(EView::Front, 0.33, 0.5);
             auto const click = [&] { return m.Click(1); };
             auto const step = [&](char const* line, ENone none, char const* expect, auto const& input) {
                 SampleSettled(m, r, line, none, expect, input);
                 if (!r.steps.back().missing.empty())
                     r.StepFault(std::string("the ") + line + " traced no \"" + expect + "\"");
             };
             for (int n = 0; n < 5; ++n) {
                 m.MoveTo(empty);
                 step("click that deselects", ENone::Fault, "Selection: none", click);
                 step("click on an empty spot", ENone::Rest, "", click);
                 m.MoveTo(onLathe2);
                 step("click that selects", ENone::Fault, "Selection: item 2", click);
                 step("Delete", ENone::Fault, "answered \"yes\"", [&] { return m.Keys({XK_Delete}); });
                 step("Undo of the Delete", ENone::Fault, "Selection: item 2",
                      [&] { return m.Keys({XK_Control_L, XK_z}); });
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
    {
        std::ofstream answers(folder / "answers.txt");
        for (int i = 0; i < kYesAnswers; ++i)
            answers << "yes\n";
    }

    std::vector<Interaction> interactions = Interactions();
    interactions.erase(std::remove_if(interactions.begin(), interactions.end(),
                                      [&](Interaction const& it) { return !wanted(it.name); }),
                       interactions.end());
    // Interactions of one scene share a program, in the order listed: a
    // start plays the scene's script a line a frame, most of a program's time.
    std::vector<std::vector<Interaction const*>> programs;
    for (Interaction const& it : interactions) {
        auto const same = [&](auto const& p) { return p.front()->setup == it.setup && p.front()->traced == it.traced; };
        auto const found = std::find_if(programs.begin(), programs.end(), same);
        if (found == programs.end())
            programs.push_back({&it});
        else
            found->push_back(&it);
    }
    std::map<std::string, std::vector<Round>> rounds;
    for (int round = 0; round < kRounds; ++round)
        for (auto const& program : programs) {
            std::filesystem::path const script = folder / "scene.txt";
            std::ofstream(script) << FiveLathes() << program.front()->setup;
            std::string const label = std::string(program.front()->name) + ", round " + std::to_string(round + 1);
            Morva morva(display.Name(), display.Pid(), script, label, program.front()->traced);
            bool const attached = morva.Attach();
            for (Interaction const* it : program) {
                Round r;
                r.interaction = it->name;
                r.attached = attached;
                if (attached) {
                    morva.Mark(std::string(it->name) + ", round " + std::to_string(round + 1));
                    morva.Settle();
                    it->run(morva, r);
                }
                rounds[it->name].push_back(r);
            }
        }
    std::filesystem::remove_all(folder);

    std::printf("Window benchmark: Release program, Xvfb 1280x1024x24, start-up layout, five lathes; %d rounds\n"
                "pooled. Each step from its input sent (XTest) to the present that shows it (MORVA_TRACE_FRAMES),\n"
                "wall clock: the first present for the wheel, tooltip, menu and key lines, the last present\n"
                "before the program rests for strokes and clicks. none: steps that presented nothing; \"apart\"\n"
                "not timed (a move within a dab's spacing); \"may\" where the step may rightly show nothing (a\n"
                "profile's first point, a warp's or paint's press and release, an orbit's press and release),\n"
                "timed to the program's rest; \"must\" where it must show (a lathe's or orbit's move, a lathe's\n"
                "release, a selecting click), a miss. cpu: the program's and the X server's processor time\n"
                "per step; to busy: from the input sent to the program's busy line. Targets: median <= %.1f ms,\n"
                "p90 <= %.0f ms.\n",
                kRounds, kMedianTarget, kP90Target);
    std::printf("%-36s %5s %5s %7s %9s %9s %7s %10s %9s %9s\n", "interaction", "steps", "shown", "none", "median",
                "p90", "", "cpu median", "cpu p90", "to busy");
    std::vector<std::string> failures;
    std::map<std::string, Figures> figures;
    for (Interaction const& it : interactions) {
        for (size_t n = 0; n < rounds[it.name].size(); ++n) {
            Round const& r = rounds[it.name][n];
            std::string const where = std::string(it.name) + ", round " + std::to_string(n + 1);
            if (!r.attached)
                failures.push_back(where + ": the program showed no window");
            else if (r.steps.empty() && r.strokes.empty() && r.hovers.empty())
                failures.push_back(where + ": drove no step");
            for (size_t i = 0; i < r.steps.size(); ++i)
                if (!r.steps[i].paired)
                    failures.push_back(where + " step " + std::to_string(i + 1) +
                                       (r.steps[i].line.empty() ? "" : " (" + r.steps[i].line + ")") +
                                       ": no busy/idle pair");
            for (std::string const& f : r.faults)
                failures.push_back(where + ": " + f);
            for (Continuous const& c : r.strokes)
                if (!c.rested)
                    failures.push_back(where + ": the program never rested after the continuous stroke");
            for (Hover const& h : r.hovers)
                if (!h.rested)
                    failures.push_back(where + ": the program never rested after the hover");
        }
        for (auto const& [name, steps] : ByLine(it.name, rounds[it.name]))
            figures[name] = PrintSteps(name, steps, &failures);
    }

    bool headed = false;
    for (Interaction const& it : interactions)
        PrintStrokes(Pooled(rounds[it.name], &Round::strokes), &headed);
    for (Interaction const& it : interactions)
        PrintHover(it.name, Pooled(rounds[it.name], &Round::hovers));
    PrintClicks(kClickAfterDrag, figures[kClickAfterDrag], figures[kClickNoDrag]);
    for (std::string const& f : failures)
        std::printf("FAILED: %s\n", f.c_str());
    return failures.empty() ? 0 : 1;
}
