// One frame of the start-up two-by-two layout over 20 lathes (64 segments
// around and along) into a 1024 x 768 offscreen target: each camera applied
// and its view's passes drawn through the editor, beside the same items drawn
// in the same four viewports by a plain loop of their Render calls.
#include "Budget.h"
#include "BuiltResources.h"
#include "ProcessClock.h"
#include "app/Camera.h"
#include "app/Editor.h"
#include "app/MorvaApp.h"
#include "foundation/FilePaths.h"
#include "gui/GUIRectManager.h"
#include "render/GLDevice.h"
#include "scene/Scene.h"
#include "support/EglContext.h"
#include "support/MeshHolderItem.h"

#include <benchmark/benchmark.h>

#include <GL/gl.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kWidth = 1024, kHeight = 768;
constexpr int kItems = 20;
constexpr long kSegments = 64;
// The editor frame's processor time against the plain loop's.
constexpr double kTarget = 1.1;
constexpr ER_PASS kPasses[] = {ER_OPAQUE, ER_CUTOUT, ER_ADDITIVE};


class BenchItem : public MeshHolderItem {
public:
    CEditItem* Copy() const override
    {
        auto* item = new BenchItem;
        item->MakeEqual(this);
        MakeLatheGrid(item->mesh, kSegments, kSegments, 1.2f, 1.4f, centre);
        item->centre = centre;
        return item;
    }
    CVec3 centre;
};

// The program, its scene of lathes and the offscreen target, made once.
struct Frame {
    EglContext gl{kWidth, kHeight};

    Frame()
    {
        if (!gl.Ok())
            return;
        UseBuiltResources();
        InitApp();
        gD3D->SetWindowSize(kWidth, kHeight);
        gpGUIRectManager->freeRect = CRect{0, 0, kWidth, kHeight};
        CEditor::Get()->Init();
        g_CurrentRightVector = CVec3(1, 0, 0);
        g_CurrentUpVector = CVec3(0, 1, 0);
        for (int i = 0; i < kItems; ++i) {
            BenchItem item;
            item.centre = CVec3(float(i % 5) * 3.0f - 6.0f, 0.0f, float(i / 5) * 3.0f - 4.5f);
            item.GetGroup().SetItemID(i + 1);
            CScene::Get()->AddItem(&item);
        }
        CScene::Get()->Select(CScene::Get()->GetItem(0));
        for (long i = 0; i < CScene::Get()->GetNumItems(); ++i)
            CScene::Get()->GetItem(i)->PrepareForRender();
        for (CCamera& camera : CEditor::Get()->cameras)
            camera.ComputeCameraMatrices();
    }
    ~Frame() { delete pTheApp; }
};

Frame& TheFrame()
{
    static Frame frame;
    return frame;
}

// One frame of the four views: the items drawn by a plain loop of their
// Render calls, or through the editor's passes.
void PlainFrame()
{
    CScene* scene = CScene::Get();
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    for (CCamera& camera : CEditor::Get()->cameras) {
        camera.ApplyToD3D();
        for (ER_PASS pass : kPasses)
            for (long i = 0; i < scene->GetNumItems(); ++i)
                scene->GetItem(i)->Render(pass);
    }
    glFinish();
}

void EditorFrame()
{
    CEditor* editor = CEditor::Get();
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    for (CCamera& camera : editor->cameras) {
        camera.ApplyToD3D();
        editor->RenderView(camera.viewport, false);
        editor->RenderView(camera.viewport, true);
    }
    glFinish();
}

// Wall and processor seconds of the frames timed so far.
struct FrameTimes {
    double wall = 0.0, cpu = 0.0;
    void Time(void (*frame)())
    {
        ProcessClock const clock;
        frame();
        wall += clock.WallSeconds();
        cpu += clock.CpuSecondsSince();
    }
};

void BM_PlainFrame(benchmark::State& state)
{
    if (!TheFrame().gl.Ok()) {
        state.SkipWithError("no EGL context");
        return;
    }
    FrameTimes plain;
    for (auto _ : state)
        plain.Time(PlainFrame);
    double const n = double(state.iterations());
    state.counters["ms_per_frame"] = plain.wall / n * 1e3;
    state.counters["cpu_ms_per_frame"] = plain.cpu / n * 1e3;
}
BENCHMARK(BM_PlainFrame)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

void BM_EditorFrame(benchmark::State& state)
{
    if (!TheFrame().gl.Ok()) {
        state.SkipWithError("no EGL context");
        return;
    }
    // A plain frame after each editor frame, outside the timing: on a shared
    // machine the ratio of frames taken side by side is what stays steady.
    FrameTimes editor, plain;
    for (auto _ : state) {
        editor.Time(EditorFrame);
        state.PauseTiming();
        plain.Time(PlainFrame);
        state.ResumeTiming();
    }
    double const n = double(state.iterations());
    state.counters["ms_per_frame"] = editor.wall / n * 1e3;
    state.counters["cpu_ms_per_frame"] = editor.cpu / n * 1e3;
    if (plain.cpu > 0.0 && plain.wall > 0.0) {
        double const ratio = editor.cpu / plain.cpu;
        state.counters["x_plain"] = ratio;
        state.counters["x_plain_wall"] = editor.wall / plain.wall;
        char line[120];
        std::snprintf(line, sizeof line, "cpu %.3f x the plain loop's %s", ratio, AtMost(ratio, kTarget).c_str());
        state.SetLabel(line);
    }
}
BENCHMARK(BM_EditorFrame)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

} // namespace
