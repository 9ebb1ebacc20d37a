// Whole frames of the program in its start-up layout, with its own skin and
// font, into a 1024 x 768 offscreen target, over five lathes at the default
// resolution:
// - BM_OneViewFrame, the anchor: the Perspective view's scene drawn alone
//   (its passes, nothing else of the program) and presented as a frame is;
// - BM_OrbitStepFrame: the frame after one orbit step in that view, through
//   the program's render and its present; target at most 1.2 times the
//   anchor's processor time. Run first under the C library's own heap
//   policy, then under the program's (platform/HeapPolicy.h: freed heap
//   kept up to 64 MiB, blocks under 32 MiB from the heap), which the
//   window's lathe strokes need and these frames barely feel;
// - BM_GuiOnlyPass: the frame after DirtyGui(kPassGui) alone, presented;
//   target no scene drawn (the views' own pass counters) and at most 8 ms;
// - BM_GuiPassAfterDrag: the same pass just after an orbit step (untimed):
//   a drag's steps keep no picture of the view, so this pass draws that
//   view's scene once, and no other (target 1 view drawn). The cost the
//   orbit steps no longer pay lands here, so the pass has the GUI pass's
//   own target: a median of at most 8 ms. Printed beside it: its best and
//   90th percentile, a plain GUI pass timed right after it in each turn,
//   the median of the turns' differences, and the anchor;
// - BM_HeapPolicyMemory: what the program's heap policy keeps resident,
//   beside the speed it buys. Each policy in processes of its own, in
//   turns, the first alternating: the program itself in a private Xvfb,
//   at start (once its first frames are done), under the C library's
//   policy through a preloaded library that makes its mallopt calls
//   no-ops; and bench/HeapResident.cpp, which starts the program offscreen,
//   imports a million-quad OBJ file as File > Import does, draws it, deletes
//   it and draws again. The speed beside it: the orbit step's processor time
//   under either policy, and the child's import and frames. No target: the
//   figures are stated for the policy to be weighed by.
// The present is the swap path's, the costlier one: the kept frame drawn
// into the window's framebuffer (here the offscreen target's); the strip and
// the tooltip need a GLUT window and are left out.
// The frames are timed by wall clock and processor time (the GL driver
// draws on threads of its own, so the wall clock judges the GUI pass), the
// anchor and the frame taken in turns so that a shared machine's load falls
// on both alike.
#include "Budget.h"
#include "ProcessClock.h"
#include "Resident.h"
#include "StartedProgram.h"
#include "app/Camera.h"
#include "app/Editor.h"
#include "app/MorvaApp.h"
#include "app/View.h"
#include "foundation/SFile.h"
#include "gui/GUIRectManager.h"
#include "mesh/EditQMesh.h"
#include "platform/HeapPolicy.h"
#include "render/FramePasses.h"
#include "render/GLDevice.h"
#include "scene/MessageRouter.h"
#include "scene/Scene.h"
#include "support/CurvedLathe.h"
#include "support/QMeshGrid.h"
#include "support/x11/StartXvfb.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <fstream>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

constexpr int kLathes = 5;
// One orbit step: what a few pixels of mouse move turn the view by.
constexpr float kOrbitStep = 0.02f;
constexpr double kOrbitTarget = 1.2, kGuiTargetMs = 8.0;
// The heap benchmark's import: a million quads (a 114 MB file), large enough
// that what a policy keeps of it stands well clear of the noise.
constexpr int kImportGrid = 1024;
// Turns of the heap benchmark, each running both policies: resident sizes
// barely vary, and the median of four steadies the processor times beside.
constexpr int kHeapTurns = 4;
// Far past the program's start on a loaded machine, short of a hang.
constexpr int kStartLimitSeconds = 120;

// Every scene pass the views have drawn: their own counters.
long ScenePasses()
{
    long n = 0;
    for (CSView* v : gpGUIRectManager->views)
        if (v)
            n += long(v->baseCount + v->activeCount);
    return n;
}

// The program started, and the lathes.
struct Program {
    StartedProgram started;
    CS3DView* view = nullptr;

    Program()
    {
        if (!started.Ok())
            return;
        for (int i = 0; i < kLathes; ++i)
            CScene::Get()->AppendItem(NewCurvedLathe(2.0f * float(i) - 4.0f));
        CScene::Get()->Select(nullptr);
        view = static_cast<CS3DView*>(gpGUIRectManager->views[VIEW_PERSPECTIVE]);
        // Every view's picture of the lathes, and the panels.
        Whole();
    }

    void Present() { started.Present(); }
    void Whole() { started.Whole(); }

    // The view's scene alone (border, clears, its two passes), then the same
    // present as the program's frames: the anchor, like for like.
    void OneView()
    {
        CMat4 identity;
        D3DXMatrixIdentity(&identity);
        gD3D->SetTransform(D3DTS_WORLD, &identity);
        view->PrepareForBaseActiveRender(true, true);
        view->RenderViewBase();
        view->RenderViewActive();
        view->CleanUpScreen();
        Present();
    }

    // One orbit step as a drag sends it, then the frame the program renders.
    void OrbitStep()
    {
        static float sign = 1.0f;
        sign = -sign;
        CSMessageRouter* r = gpMessageRouter;
        r->SetActiveListener(view->ViewListener());
        r->StartAction("Orbit");
        r->SendSVector2ToActiveListener(
            CVec2(view->camera.settings.pitch, view->camera.settings.yaw + sign * kOrbitStep));
        r->EndAction();
        view->Focus();
        pTheApp->RenderImmediate();
        Present();
    }

    void GuiOnly()
    {
        DirtyGui(kPassGui);
        pTheApp->RenderImmediate();
        Present();
    }
};

Program& TheProgram()
{
    static Program program;
    return program;
}

// The program, or none when the offscreen target failed (the run says why).
Program* ProgramFor(benchmark::State& state)
{
    Program& p = TheProgram();
    if (p.started.Ok())
        return &p;
    state.SkipWithError(p.started.Error().c_str());
    return nullptr;
}

struct Times {
    double wall = 0.0, cpu = 0.0;
    template <class F>
    void Time(F&& frame)
    {
        ProcessClock const clock;
        frame();
        wall += clock.WallSeconds();
        cpu += clock.CpuSecondsSince();
    }
};

double gOneViewMs = 0.0, gOneViewCpuMs = 0.0;

void BM_OneViewFrame(benchmark::State& state)
{
    Program* const p = ProgramFor(state);
    if (!p)
        return;
    Times one;
    for (auto _ : state)
        one.Time([&] { p->OneView(); });
    double const n = double(state.iterations());
    gOneViewMs = one.wall / n * 1e3;
    gOneViewCpuMs = one.cpu / n * 1e3;
    state.counters["ms_per_frame"] = gOneViewMs;
    state.counters["cpu_ms_per_frame"] = gOneViewCpuMs;
    p->Whole();
}
BENCHMARK(BM_OneViewFrame)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

// The library policy's processor time a frame, which the program's is put
// against: the policy is the whole process's, so the anchor moves with it
// and only the frames' own figures compare.
double gDefaultHeapCpuMs = 0.0, gTunedHeapCpuMs = 0.0;

// Arg 0: the C library's heap policy; 1: the program's, set for good.
void BM_OrbitStepFrame(benchmark::State& state)
{
    Program* const p = ProgramFor(state);
    if (!p)
        return;
    bool const tunedHeap = state.range(0) == 1;
    if (tunedHeap)
        UseProgramHeapPolicy();
    // The anchor after each frame, outside the timing: on a shared machine
    // the ratio of work taken side by side is what stays steady.
    Times orbit, one;
    for (auto _ : state) {
        orbit.Time([&] { p->OrbitStep(); });
        state.PauseTiming();
        one.Time([&] { p->OneView(); });
        state.ResumeTiming();
    }
    double const n = double(state.iterations());
    double const ms = orbit.wall / n * 1e3, cpuMs = orbit.cpu / n * 1e3;
    double const ratio = one.wall > 0 ? orbit.wall / one.wall : 0.0;
    double const cpuRatio = one.cpu > 0 ? orbit.cpu / one.cpu : 0.0;
    state.counters["ms_per_frame"] = ms;
    state.counters["cpu_ms_per_frame"] = cpuMs;
    state.counters["x_one_view"] = ratio;
    state.counters["x_one_view_cpu"] = cpuRatio;
    std::string const verdict = AtMost(cpuRatio, kOrbitTarget);
    char line[240];
    if (!tunedHeap) {
        gDefaultHeapCpuMs = cpuMs;
        std::snprintf(line, sizeof line, "C library heap: orbit step %.2f ms / one view %.2f ms = %.3f, cpu %.3f %s",
                      ms, one.wall / n * 1e3, ratio, cpuRatio, verdict.c_str());
    } else {
        gTunedHeapCpuMs = cpuMs;
        std::snprintf(line, sizeof line,
                      "program heap: orbit step %.2f ms / one view %.2f ms = %.3f, cpu %.3f %s; "
                      "cpu a frame %.2f ms against the library policy's %.2f ms = %.2f",
                      ms, one.wall / n * 1e3, ratio, cpuRatio, verdict.c_str(), cpuMs, gDefaultHeapCpuMs,
                      gDefaultHeapCpuMs > 0 ? cpuMs / gDefaultHeapCpuMs : 0.0);
    }
    state.SetLabel(line);
    p->Whole();
}
BENCHMARK(BM_OrbitStepFrame)->ArgName("tuned_heap")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

void BM_GuiOnlyPass(benchmark::State& state)
{
    Program* const p = ProgramFor(state);
    if (!p)
        return;
    Times gui;
    long const scenesBefore = ScenePasses();
    for (auto _ : state)
        gui.Time([&] { p->GuiOnly(); });
    long const scenes = ScenePasses() - scenesBefore;
    double const n = double(state.iterations());
    double const ms = gui.wall / n * 1e3, cpuMs = gui.cpu / n * 1e3;
    state.counters["ms_per_frame"] = ms;
    state.counters["cpu_ms_per_frame"] = cpuMs;
    state.counters["scene_passes"] = double(scenes);
    char line[200];
    std::snprintf(line, sizeof line, "GUI pass %.2f ms %s, cpu %.2f ms, scene passes %ld %s", ms,
                  AtMost(ms, kGuiTargetMs, " ms").c_str(), cpuMs, scenes, AtMost(double(scenes), 0).c_str());
    state.SetLabel(line);
}
BENCHMARK(BM_GuiOnlyPass)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

void BM_GuiPassAfterDrag(benchmark::State& state)
{
    Program* const p = ProgramFor(state);
    if (!p)
        return;
    std::vector<double> wall, cpu, plain, added;
    long scenes = 0, dragged = 0;
    for (auto _ : state) {
        state.PauseTiming();
        p->OrbitStep();
        state.ResumeTiming();
        long const before = ScenePasses();
        unsigned const viewBefore = p->view->baseCount;
        ProcessClock const pass;
        p->GuiOnly();
        wall.push_back(pass.WallSeconds() * 1e3);
        cpu.push_back(pass.CpuSecondsSince() * 1e3);
        scenes += ScenePasses() - before;
        dragged += long(p->view->baseCount - viewBefore);
        // A plain GUI pass right after, under the same load: the turn's
        // difference is what the drag left to this pass.
        state.PauseTiming();
        ProcessClock const plainPass;
        p->GuiOnly();
        plain.push_back(plainPass.WallSeconds() * 1e3);
        added.push_back(wall.back() - plain.back());
        state.ResumeTiming();
    }
    double const n = double(state.iterations());
    double const ms = Median(wall), cpuMs = Median(cpu), plainMs = Median(plain);
    // Each scene drawn is a base and an active pass.
    double const viewsDrawn = double(scenes) / 2.0 / n, draggedDrawn = double(dragged) / n;
    bool const onlyDragged = viewsDrawn == 1.0 && draggedDrawn == 1.0;
    state.counters["ms_per_frame"] = ms;
    state.counters["cpu_ms_per_frame"] = cpuMs;
    state.counters["best_ms"] = *std::min_element(wall.begin(), wall.end());
    state.counters["p90_ms"] = Percentile(wall, 0.9);
    state.counters["views_drawn"] = viewsDrawn;
    char line[400];
    std::snprintf(line, sizeof line,
                  "GUI pass after an orbit step: median %.2f ms %s (best %.2f, p90 %.2f; cpu median %.2f ms), a "
                  "plain GUI pass's median %.2f ms: +%.2f ms (median of the turns' differences), one view's frame "
                  "%.2f ms; views drawn a frame %.2f, the dragged one %.2f, target 1 %s",
                  ms, AtMost(ms, kGuiTargetMs, " ms").c_str(), state.counters["best_ms"].value,
                  state.counters["p90_ms"].value, cpuMs, plainMs, Median(added), gOneViewMs, viewsDrawn,
                  draggedDrawn, Verdict(onlyDragged));
    state.SetLabel(line);
}
BENCHMARK(BM_GuiPassAfterDrag)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

// ---------------------------------------------------------------------------
// The heap policies' resident memory

// This process's environment with the settings given (each "NAME=value")
// put in place of any it has.
std::vector<std::string> EnvironmentWith(std::vector<std::string> const& settings)
{
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        std::string const entry = *e;
        bool replaced = false;
        for (std::string const& s : settings)
            replaced = replaced || entry.compare(0, s.find('=') + 1, s, 0, s.find('=') + 1) == 0;
        if (!replaced)
            env.push_back(entry);
    }
    env.insert(env.end(), settings.begin(), settings.end());
    return env;
}

// Starts the program (args[0]) with its standard output into a pipe, whose
// reading end *out gets; false when it cannot start.
bool Spawn(std::vector<std::string> args, std::vector<std::string> env, pid_t* pid, int* out)
{
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0)
        return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, ends[1], STDOUT_FILENO);
    std::vector<char*> argv, envp;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    for (std::string& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    int const spawned = posix_spawn(pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    ::close(ends[1]);
    if (spawned != 0) {
        ::close(ends[0]);
        return false;
    }
    *out = ends[0];
    return true;
}

// Whether the process has the file mapped: a library it loaded.
bool Maps(pid_t pid, char const* path)
{
    std::ifstream maps("/proc/" + std::to_string(long(pid)) + "/maps");
    for (std::string line; std::getline(maps, line);)
        if (line.find(path) != std::string::npos)
            return true;
    return false;
}

// The program in its window on the display, under its own heap policy or
// (the preloaded library making its mallopt calls no-ops) the C library's:
// its resident kB once its first frames are done ("Window: idle" in its
// frame trace), the start the user sees; -1, with *why set, when it never
// got there or the library did not load (the loader only warns, and the
// program would run under its own policy).
long ResidentAtStartInWindow(std::string const& display, bool libraryHeap, std::string* why)
{
    std::vector<std::string> settings = {"DISPLAY=" + display, "MORVA_TRACE_FRAMES=1"};
    if (libraryHeap)
        settings.push_back(std::string("LD_PRELOAD=") + MORVA_LIBRARY_HEAP);
    pid_t pid = 0;
    int out = -1;
    *why = "the program did not start: " MORVA_PROGRAM;
    if (!Spawn({MORVA_PROGRAM}, EnvironmentWith(settings), &pid, &out))
        return -1;
    *why = "the program ended, or did not reach \"Window: idle\" in its window within " +
           std::to_string(kStartLimitSeconds) + " s";
    long kb = -1;
    std::string seen;
    auto const end = std::chrono::steady_clock::now() + std::chrono::seconds(kStartLimitSeconds);
    while (kb < 0) {
        auto const left =
            std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now()).count();
        pollfd ready{out, POLLIN, 0};
        char chunk[4096];
        ssize_t got = 0;
        if (left <= 0 || ::poll(&ready, 1, int(left)) <= 0 || (got = ::read(out, chunk, sizeof chunk)) <= 0)
            break;
        seen.append(chunk, size_t(got));
        if (seen.find("Window: idle") != std::string::npos) {
            if (libraryHeap && !Maps(pid, MORVA_LIBRARY_HEAP)) {
                *why = "the preloaded library that makes mallopt a no-op did not load";
                break;
            }
            kb = ResidentKB(pid);
            if (kb < 0) {
                *why = "no VmRSS in the program's /proc status";
                break;
            }
        } else if (seen.size() > sizeof chunk) // the tail, for a line read in two parts
            seen.erase(0, seen.size() - 64);
    }
    // Nothing of the user's to keep: it ends at once.
    ::kill(pid, SIGKILL);
    ::close(out);
    ::waitpid(pid, nullptr, 0);
    if (kb >= 0)
        why->clear();
    return kb;
}

// One heap_resident child's figures (bench/HeapResident.cpp); start below 0
// when the child failed.
struct SResident {
    long start = -1, imported = -1, deleted = -1, faces = 0;
    double importMs = 0.0, frameMs = 0.0, deleteMs = 0.0;
};

SResident ImportAndDelete(bool libraryHeap, std::string const& obj)
{
    SResident r;
    pid_t pid = 0;
    int out = -1;
    if (!Spawn({MORVA_HEAP_RESIDENT, libraryHeap ? "library" : "program", obj}, EnvironmentWith({}), &pid, &out))
        return r;
    std::string text;
    char chunk[256];
    for (ssize_t got; (got = ::read(out, chunk, sizeof chunk)) > 0;)
        text.append(chunk, size_t(got));
    ::close(out);
    int status = 0;
    bool const ended = ::waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    SResident read;
    if (ended && std::sscanf(text.c_str(), "resident_kb %ld %ld %ld cpu_ms %lf %lf %lf faces %ld", &read.start,
                             &read.imported, &read.deleted, &read.importMs, &read.frameMs, &read.deleteMs,
                             &read.faces) == 7)
        r = read;
    return r;
}

// The import: a grid of kImportGrid x kImportGrid quads with a UV point a
// point, written by the program's own OBJ writer.
std::string WriteImport()
{
    std::string const path = "/tmp/morva-heap-bench-" + std::to_string(::getpid()) + ".obj";
    CEditQMesh grid;
    MakeQMeshGrid(grid, kImportGrid, 3.0f);
    for (QPoint& point : grid.Points())
        point.display = point.base; // the writer writes the shown points
    grid.SetName("Grid");
    SStdioFile file;
    if (!file.Open(path.c_str(), SStdioFile::modeWrite))
        return std::string();
    long v = 1, t = 1, normals = 1;
    grid.ExportOBJ(file, &v, &t, &normals);
    return file.Close() == 0 ? path : std::string();
}

// A private X server for the program's windows, ended with the benchmark.
struct SDisplay {
    pid_t server = -1;
    std::string name, error;
    SDisplay() { error = StartXvfb(&server, &name); }
    ~SDisplay()
    {
        if (server > 0) {
            ::kill(server, SIGTERM);
            ::waitpid(server, nullptr, 0);
        }
    }
};

double MB(double kb) { return kb / 1024.0; }

// One policy's figures, a value a run: figures[0] below holds the C
// library's, figures[1] the program's.
struct SPolicyFigures {
    std::vector<double> startInWindow, start, imported, deleted, importMs, frameMs, deleteMs;
};

void BM_HeapPolicyMemory(benchmark::State& state)
{
    Program* const p = ProgramFor(state); // the OBJ writer's option bytes
    if (!p)
        return;
    SDisplay const display;
    if (!display.error.empty()) {
        state.SkipWithError(display.error.c_str());
        return;
    }
    std::string const obj = WriteImport();
    if (obj.empty()) {
        state.SkipWithError("the OBJ file to import could not be written");
        return;
    }
    SPolicyFigures figures[2];
    long faces = 0;
    int turn = 0;
    std::string why; // the first failure
    for (auto _ : state) {
        int const first = turn++ % 2;
        for (int k = 0; k < 2 && why.empty(); ++k) {
            int const policy = k == 0 ? first : 1 - first;
            bool const library = policy == 0;
            long const atStart = ResidentAtStartInWindow(display.name, library, &why);
            if (atStart < 0) {
                why = (library ? "under the C library's heap policy, " : "under its own heap policy, ") + why;
                break;
            }
            SResident const r = ImportAndDelete(library, obj);
            if (r.start < 0) {
                why = library ? "heap_resident under the C library's heap policy failed"
                              : "heap_resident under the program's heap policy failed";
                break;
            }
            SPolicyFigures& f = figures[policy];
            f.startInWindow.push_back(MB(double(atStart)));
            f.start.push_back(MB(double(r.start)));
            f.imported.push_back(MB(double(r.imported)));
            f.deleted.push_back(MB(double(r.deleted)));
            f.importMs.push_back(r.importMs);
            f.frameMs.push_back(r.frameMs);
            f.deleteMs.push_back(r.deleteMs);
            faces = r.faces;
        }
    }
    std::remove(obj.c_str());
    if (!why.empty()) {
        state.SkipWithError(why.c_str());
        return;
    }
    auto const median = [&](std::vector<double> SPolicyFigures::*figure, int policy) {
        return Median(figures[policy].*figure);
    };
    double const window[2] = {median(&SPolicyFigures::startInWindow, 0), median(&SPolicyFigures::startInWindow, 1)};
    double const start[2] = {median(&SPolicyFigures::start, 0), median(&SPolicyFigures::start, 1)};
    double const deleted[2] = {median(&SPolicyFigures::deleted, 0), median(&SPolicyFigures::deleted, 1)};
    state.counters["window_start_MB_library"] = window[0];
    state.counters["window_start_MB_program"] = window[1];
    state.counters["offscreen_start_MB_library"] = start[0];
    state.counters["offscreen_start_MB_program"] = start[1];
    state.counters["deleted_MB_library"] = deleted[0];
    state.counters["deleted_MB_program"] = deleted[1];
    state.counters["kept_at_start_MB"] = window[1] - window[0];
    state.counters["kept_after_delete_MB"] = deleted[1] - deleted[0];
    char speed[160] = "orbit steps not timed in this run";
    if (gDefaultHeapCpuMs > 0 && gTunedHeapCpuMs > 0)
        std::snprintf(speed, sizeof speed, "an orbit step's frame cpu %.2f ms against %.2f (x%.2f)", gTunedHeapCpuMs,
                      gDefaultHeapCpuMs, gTunedHeapCpuMs / gDefaultHeapCpuMs);
    char line[700];
    std::snprintf(line, sizeof line,
                  "the program's heap policy against the C library's, resident: at start in its window %.1f MB "
                  "against %.1f (+%.1f); offscreen, at start %.1f against %.1f, with a %ld-quad import %.1f against "
                  "%.1f, after it is deleted %.1f against %.1f (+%.1f); speed: %s, the import cpu %.0f ms against "
                  "%.0f, its first frame %.0f against %.0f, the delete and a frame %.0f against %.0f; medians of %zu "
                  "runs each, no target",
                  window[1], window[0], window[1] - window[0], start[1], start[0], faces,
                  median(&SPolicyFigures::imported, 1), median(&SPolicyFigures::imported, 0), deleted[1], deleted[0],
                  deleted[1] - deleted[0], speed, median(&SPolicyFigures::importMs, 1),
                  median(&SPolicyFigures::importMs, 0), median(&SPolicyFigures::frameMs, 1),
                  median(&SPolicyFigures::frameMs, 0), median(&SPolicyFigures::deleteMs, 1),
                  median(&SPolicyFigures::deleteMs, 0), figures[1].start.size());
    state.SetLabel(line);
}
// After the orbit steps, whose figures under either policy it prints; each
// turn runs both policies, the first alternating.
BENCHMARK(BM_HeapPolicyMemory)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(kHeapTurns);

} // namespace
