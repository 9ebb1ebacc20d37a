// A Move drag over a detailed lathe: four 500-point profiles at 256
// segments, selected. One drag step is the "Move" word through the router to
// the selected item (its mesh and curves moved, its box updated) and the
// render buffers refilled; beside it, a plain loop moving the same vertices
// (run first, the anchor); target at most 5 times its processor time.
// Also the undo record that a drag's start takes of that lathe, and the
// judgement of it at the drag's release.
#include "app/AppMgr.h"
#include "app/Editor.h"
#include "app/Misc.h"
#include "app/MorvaApp.h"
#include "app/ToolTransform.h"
#include "render/BitmapFile.h"
#include "scene/EditLathe.h"
#include "scene/MessageRouter.h"
#include "scene/Scene.h"
#include "scene/UndoManager.h"
#include "support/MapsFolder.h"

#include "bench/Budget.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <vector>

namespace {

constexpr float kPi = 3.14159265358979f;
// A drag step's processor time against the plain loop's.
constexpr double kTarget = 5.0;

// The application's objects, and the lathe selected in its scene.
class DragScene {
public:
    DragScene()
    {
        InitApp();
        pTheApp->misc->Register();
        gAppMgr->undoManager.Register();
        CScene::Get()->Register();
        CEditor::Get()->Init();

        CEditLathe lathe;
        for (int i = 0; i < 4; ++i) {
            float const a = 0.5f * kPi * float(i);
            CPolyLine m;
            for (long k = 0; k < 500; ++k) {
                float const t = float(k) / 499.0f;
                float const r = 0.2f + std::sin(t * kPi) * (0.8f + 0.1f * std::sin(t * 9.0f + float(i)));
                m.AddPoint(CVec3(r * std::cos(a), 2.0f * t, r * std::sin(a)));
            }
            CEditCurve curve(m, CVec3(0, 0, 1));
            lathe.GetCurves().Add(curve);
        }
        lathe.GetProperties().PrivateSetMorvaResolution(1.0f);
        lathe.GetGroup().SetItemID(1);
        CScene::Get()->AddItem(&lathe);
        m_item = dynamic_cast<CEditLathe*>(CScene::Get()->SelectedItem());
        m_item->SetRebuild(true);
        m_item->Rebuild();
        m_item->GetLathe().RebuildRenderMesh();
    }
    ~DragScene()
    {
        delete pTheApp;
    }

    CEditLathe& Item() { return *m_item; }

private:
    // First made, last gone: the application reads its maps from there.
    MapsFolder m_folder;
    CEditLathe* m_item = nullptr;
};

void Counters(benchmark::State& state, CEditLathe& item)
{
    CPoint const dims = item.GetLathe().GetActualDims();
    state.counters["U"] = double(dims.x);
    state.counters["V"] = double(dims.y);
    state.counters["vertices"] = double(item.GetLathe().GetVertexCount());
}

// The plain loop's processor time per iteration, from its final batch: the
// anchor, run first.
double gTranslateCpuMs = 0.0;

void BM_TranslateLoop(benchmark::State& state)
{
    DragScene scene;
    CMorvaLathe& mesh = scene.Item().GetLathe();
    SIMPLEVERTEX* v = mesh.GetVertices();
    long const n = mesh.GetVertexCount();
    float sign = 1.0f;
    double const cpu = ThreadCpuMs();
    for (auto _ : state) {
        CVec3 const d(0.01f * sign, 0.02f * sign, 0.0f);
        for (long i = 0; i < n; ++i) {
            v[i].position += d;
            v[i].backupPosition += d;
        }
        benchmark::DoNotOptimize(v);
        benchmark::ClobberMemory();
        sign = -sign;
    }
    gTranslateCpuMs = (ThreadCpuMs() - cpu) / double(state.iterations());
    Counters(state, scene.Item());
}
BENCHMARK(BM_TranslateLoop)->Unit(benchmark::kMillisecond);

void BM_MoveDragStep(benchmark::State& state)
{
    DragScene scene;
    CSMessageRouter& router = *gpMessageRouter;
    router.SetActiveListener("?SelectedItem");
    router.StartAction("Move");
    float sign = 1.0f;
    double const cpu = ThreadCpuMs();
    for (auto _ : state) {
        router.SendSVector3ToActiveListener(CVec3(0.01f * sign, 0.02f * sign, 0.0f));
        scene.Item().GetLathe().RebuildRenderMesh();
        sign = -sign;
    }
    double const stepCpuMs = (ThreadCpuMs() - cpu) / double(state.iterations());
    router.EndAction();
    Counters(state, scene.Item());
    if (gTranslateCpuMs > 0.0) {
        double const ratio = stepCpuMs / gTranslateCpuMs;
        state.counters["x_translate"] = ratio;
        char line[160];
        std::snprintf(line, sizeof line, "cpu %.3f ms / plain translate loop %.3f ms = %.2f %s", stepCpuMs,
                      gTranslateCpuMs, ratio, AtMost(ratio, kTarget).c_str());
        state.SetLabel(line);
    }
}
BENCHMARK(BM_MoveDragStep)->Unit(benchmark::kMillisecond);

void BM_DragStartUndo(benchmark::State& state)
{
    DragScene scene;
    for (auto _ : state)
        ToolMove()->SaveForUndo();
    Counters(state, scene.Item());
}
BENCHMARK(BM_DragStartUndo)->Unit(benchmark::kMillisecond);

// The judgement at the drag's release of the step its start saved: kept
// after a move (the lathe's curves moved), dropped after a click that moved
// nothing. The press is untimed.
void BM_DragEndUndo(benchmark::State& state, bool moved)
{
    DragScene scene;
    CUndoManager& undo = gAppMgr->undoManager;
    CSMessageRouter& router = *gpMessageRouter;
    float sign = 1.0f;
    double cpu = 0.0;
    for (auto _ : state) {
        state.PauseTiming();
        undo.ClearUndoBuffer();
        long const start = undo.GetPushSerial();
        ToolMove()->SaveForUndo();
        if (moved) {
            router.SetActiveListener("?SelectedItem");
            router.StartAction("Move");
            router.SendSVector3ToActiveListener(CVec3(0.01f * sign, 0.02f * sign, 0.0f));
            router.EndAction();
            sign = -sign;
        }
        state.ResumeTiming();
        double const cpu0 = ThreadCpuMs();
        int const dropped = undo.WithdrawUnchangedSince(start);
        cpu += ThreadCpuMs() - cpu0;
        if (dropped != (moved ? 0 : 1))
            state.SkipWithError("the judgement kept what changed nothing, or dropped a change");
    }
    undo.ClearUndoBuffer();
    Counters(state, scene.Item());
    state.counters["judge_cpu_ms"] = cpu / double(state.iterations());
}
BENCHMARK_CAPTURE(BM_DragEndUndo, AfterAMove, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_DragEndUndo, AfterAClick, false)->Unit(benchmark::kMillisecond);

} // namespace
