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
//   view's scene once, and no other; printed beside the plain GUI pass and
//   the anchor, the cost the orbit steps no longer pay.
// The present is the swap path's, the costlier one: the kept frame drawn
// into the window's framebuffer (here the offscreen target's); the strip and
// the tooltip need a GLUT window and are left out.
// Timed by wall clock and processor time, the anchor and the frame taken in
// turns so that a shared machine's load falls on both alike.
#include "Budget.h"
#include "BuiltResources.h"
#include "ProcessClock.h"
#include "app/Camera.h"
#include "app/Editor.h"
#include "app/MorvaApp.h"
#include "app/View.h"
#include "gui/GUIRectManager.h"
#include "platform/FramePresent.h"
#include "platform/HeapPolicy.h"
#include "render/FramePasses.h"
#include "render/GLDevice.h"
#include "scene/MessageRouter.h"
#include "scene/Scene.h"
#include "support/CurvedLathe.h"
#include "support/EglContext.h"

#include <benchmark/benchmark.h>

#include <GL/gl.h>

#include <cstdio>

namespace {

constexpr int kWidth = 1024, kHeight = 768;
constexpr int kLathes = 5;
// One orbit step: what a few pixels of mouse move turn the view by.
constexpr float kOrbitStep = 0.02f;
constexpr double kOrbitTarget = 1.2, kGuiTargetMs = 8.0;

// Every scene pass the views have drawn: their own counters.
long ScenePasses()
{
    long n = 0;
    for (CSView* v : gpGUIRectManager->views)
        if (v)
            n += long(v->baseCount + v->activeCount);
    return n;
}

// The program made once: its resources, its views and panels, the lathes.
struct Program {
    EglContext gl{kWidth, kHeight};
    CFramePresenter presenter;
    CS3DView* view = nullptr;

    Program()
    {
        if (!gl.Ok())
            return;
        CFramePresenter::SWindow window;
        window.swap = [] {};
        window.swapWaits = true;
        presenter.Start(window);
        presenter.Prepare(kWidth, kHeight);
        UseBuiltResources();
        InitApp();
        pTheApp->m_width = kWidth;
        pTheApp->m_height = kHeight;
        gD3D->SetWindowSize(kWidth, kHeight);
        pTheApp->InitDeviceObjects();
        pTheApp->OnInitialUpdate(nullptr);
        for (int i = 0; i < kLathes; ++i)
            CScene::Get()->AppendItem(NewCurvedLathe(2.0f * float(i) - 4.0f));
        CScene::Get()->Select(nullptr);
        view = static_cast<CS3DView*>(gpGUIRectManager->views[VIEW_PERSPECTIVE]);
        // A first whole frame: every view's picture and the panels.
        Whole();
    }
    ~Program()
    {
        if (pTheApp)
            delete pTheApp;
    }

    void Present()
    {
        presenter.Present(kWidth, kHeight, nullptr);
        gFrame.NotePresented();
        glFinish();
    }

    void Whole()
    {
        DirtyGui(kPassAll);
        pTheApp->RenderImmediate();
        Present();
    }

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
    if (p.gl.Ok())
        return &p;
    state.SkipWithError(p.gl.Error().c_str());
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
double gDefaultHeapCpuMs = 0.0;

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
    Times gui, plain;
    long scenes = 0, dragged = 0;
    for (auto _ : state) {
        state.PauseTiming();
        p->OrbitStep();
        state.ResumeTiming();
        long const before = ScenePasses();
        unsigned const viewBefore = p->view->baseCount;
        gui.Time([&] { p->GuiOnly(); });
        scenes += ScenePasses() - before;
        dragged += long(p->view->baseCount - viewBefore);
        state.PauseTiming();
        plain.Time([&] { p->GuiOnly(); });
        state.ResumeTiming();
    }
    double const n = double(state.iterations());
    double const ms = gui.wall / n * 1e3, cpuMs = gui.cpu / n * 1e3, plainMs = plain.wall / n * 1e3;
    // Each scene drawn is a base and an active pass.
    double const viewsDrawn = double(scenes) / 2.0 / n, draggedDrawn = double(dragged) / n;
    bool const onlyDragged = viewsDrawn == 1.0 && draggedDrawn == 1.0;
    state.counters["ms_per_frame"] = ms;
    state.counters["cpu_ms_per_frame"] = cpuMs;
    state.counters["views_drawn"] = viewsDrawn;
    char line[240];
    std::snprintf(line, sizeof line,
                  "GUI pass after an orbit step %.2f ms (cpu %.2f ms) against a plain GUI pass %.2f ms: +%.2f ms, "
                  "one view's frame %.2f ms; views drawn a frame %.2f, the dragged one %.2f, target 1 %s",
                  ms, cpuMs, plainMs, ms - plainMs, gOneViewMs, viewsDrawn, draggedDrawn,
                  onlyDragged ? "met" : "MISSED");
    state.SetLabel(line);
}
BENCHMARK(BM_GuiPassAfterDrag)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

} // namespace
