// One frame of the start-up two-by-two layout over 20 lathes (64 segments
// around and along) into a 1024 x 768 offscreen target: each camera applied
// and its view's passes drawn through the editor, beside the same items drawn
// in the same four viewports by a plain loop of their Render calls.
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

#include <chrono>
#include <filesystem>
#include <memory>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kWidth = 1024, kHeight = 768;
constexpr int kItems = 20;
constexpr long kSegments = 64;
constexpr ER_PASS kPasses[] = {ER_OPAQUE, ER_CUTOUT, ER_ADDITIVE};

using Clock = std::chrono::steady_clock;
// Seconds of one plain frame, for the editor frame's ratio.
double g_plainSeconds = 0.0;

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
        std::error_code error;
        auto const exe = std::filesystem::read_symlink("/proc/self/exe", error);
        auto const resources = exe.parent_path().parent_path() / "bin" / "resources";
        if (!error && std::filesystem::is_directory(resources) && chdir(resources.c_str()) == 0)
            RecordWorkingRoot();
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

void BM_PlainFrame(benchmark::State& state)
{
    Frame& frame = TheFrame();
    if (!frame.gl.Ok()) {
        state.SkipWithError("no EGL context");
        return;
    }
    CScene* scene = CScene::Get();
    double seconds = 0.0;
    for (auto _ : state) {
        auto const start = Clock::now();
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        for (CCamera& camera : CEditor::Get()->cameras) {
            camera.ApplyToD3D();
            for (ER_PASS pass : kPasses)
                for (long i = 0; i < scene->GetNumItems(); ++i)
                    scene->GetItem(i)->Render(pass);
        }
        glFinish();
        seconds += std::chrono::duration<double>(Clock::now() - start).count();
    }
    g_plainSeconds = seconds / double(state.iterations());
    state.counters["ms_per_frame"] = g_plainSeconds * 1e3;
}
BENCHMARK(BM_PlainFrame)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

void BM_EditorFrame(benchmark::State& state)
{
    Frame& frame = TheFrame();
    if (!frame.gl.Ok()) {
        state.SkipWithError("no EGL context");
        return;
    }
    CEditor* editor = CEditor::Get();
    double seconds = 0.0;
    for (auto _ : state) {
        auto const start = Clock::now();
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        for (CCamera& camera : editor->cameras) {
            camera.ApplyToD3D();
            editor->RenderView(camera.viewport, false);
            editor->RenderView(camera.viewport, true);
        }
        glFinish();
        seconds += std::chrono::duration<double>(Clock::now() - start).count();
    }
    double const perFrame = seconds / double(state.iterations());
    state.counters["ms_per_frame"] = perFrame * 1e3;
    // Target: at most 1.1.
    if (g_plainSeconds > 0.0)
        state.counters["x_plain"] = perFrame / g_plainSeconds;
}
BENCHMARK(BM_EditorFrame)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

} // namespace
