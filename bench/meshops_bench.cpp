// The mesh commands the user waits for once: "Mesh:Join" of 50 lathes at 128
// segments (budget 1 s) and "Mesh:Convert" of one lathe at 256 segments
// (budget 100 ms). Each is set beside the floor of the same work: the
// lathes' export triangles copied into one buffer (BM_CopyBuffers, run
// first), and the ratio is printed. A budget is judged on the least
// processor time of the iterations.
#include "app/AppMgr.h"
#include "app/Misc.h"
#include "app/MorvaApp.h"
#include "render/GLDevice.h"
#include "scene/EditCurve.h"
#include "scene/EditItem.h"
#include "scene/MessageRouter.h"
#include "scene/PolyLine.h"
#include "scene/Scene.h"
#include "support/MapsFolder.h"

#include "bench/Budget.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

constexpr int kJoinLathes = 50;
constexpr long kJoinSegments = 128;
constexpr long kConvertSegments = 256;
constexpr int kProfilePoints = 60;
constexpr double kJoinBudgetMs = 1000.0;
constexpr double kConvertBudgetMs = 100.0;

// The resolution that gives n segments around a lathe.
float ResolutionFor(long segments)
{
    return std::sqrt(float(segments - 4) / 252.0f);
}

// The application with its scene, in a scratch folder for the whole run.
struct SApp {
    SApp()
    {
        InitApp();
        gpMisc->Register();
        CScene::Get()->Register();
    }
    MapsFolder folder;
};

SApp& App()
{
    static SApp app;
    return app;
}

// A new selected lathe of a wavy profile, moved along x by shift.
CEditItem* MakeLathe(float shift, long segments)
{
    CPolyLine& line = gpMisc->scratchCurve->GetPolyLine();
    line.Clear();
    for (int i = 0; i < kProfilePoints; ++i) {
        float const t = float(i) / float(kProfilePoints - 1);
        line.AddPoint(CVec3(shift + 0.3f + 0.2f * std::sin(t * 6.0f), 2.0f * t, 0.0f));
    }
    gpMisc->Create("Lathe");
    CEditItem* lathe = CScene::Get()->SelectedItem();
    lathe->GetProperties().PrivateSetMorvaResolution(ResolutionFor(segments));
    lathe->SetRebuild(true);
    lathe->Rebuild();
    return lathe;
}

// The first lathe with the others below it, so that a join takes them all.
CEditItem* FillJoinScene()
{
    CScene* scene = CScene::Get();
    scene->EmptyScene(true);
    CEditItem* root = MakeLathe(0.0f, kJoinSegments);
    for (int i = 1; i < kJoinLathes; ++i) {
        CEditItem* lathe = MakeLathe(float(i) * 0.1f, kJoinSegments);
        scene->SetParent(lathe, root->GetItemID());
    }
    scene->Select(root);
    return root;
}

// The best per-iteration time of each anchor, for the ratios.
double g_copyJoinMs = 0.0;
double g_copyConvertMs = 0.0;

double Ms(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// The best times against the budget and the anchor, as the label and
// counters. The best of the iterations shows the code's own cost on a busy
// machine.
void Report(benchmark::State& state, char const* what, SBestMs const& best, double budget, double anchor)
{
    char line[200];
    std::snprintf(line, sizeof line, "%s %.1f ms, cpu %.1f ms %s, %.1fx the plain copy", what, best.wall, best.cpu,
                  AtMost(best.cpu, budget, " ms").c_str(), anchor > 0.0 ? best.wall / anchor : 0.0);
    state.SetLabel(line);
    state.counters["best_ms"] = best.wall;
    state.counters["budget_ratio"] = best.cpu / budget;
    if (anchor > 0.0)
        state.counters["ratio_to_copy"] = best.wall / anchor;
}

// The export triangles of the items, taken once; each iteration copies them
// into one buffer with the indices shifted, as a join must at the least.
void BM_CopyBuffers(benchmark::State& state)
{
    App();
    bool const join = state.range(0) != 0;
    std::vector<CEditItem*> items;
    if (join) {
        FillJoinScene();
        for (CEditItem* item : CScene::Get()->GetItems())
            items.push_back(item);
    } else {
        CScene::Get()->EmptyScene(true);
        items.push_back(MakeLathe(0.0f, kConvertSegments));
    }
    std::vector<std::vector<uint32_t>> indices;
    std::vector<std::vector<PN_UV_VERTEX>> vertices;
    size_t totalIndices = 0, totalVertices = 0;
    for (CEditItem* item : items) {
        indices.emplace_back();
        vertices.emplace_back();
        AppendExportBuffers(*item, indices.back(), vertices.back());
        totalIndices += indices.back().size();
        totalVertices += vertices.back().size();
    }
    double best = 1e30;
    for (auto _ : state) {
        auto const start = std::chrono::steady_clock::now();
        std::vector<uint32_t> allIndices(totalIndices);
        std::vector<PN_UV_VERTEX> allVertices(totalVertices);
        size_t i0 = 0, v0 = 0;
        for (size_t k = 0; k < items.size(); ++k) {
            for (size_t i = 0; i < indices[k].size(); ++i)
                allIndices[i0 + i] = indices[k][i] + uint32_t(v0);
            std::memcpy(allVertices.data() + v0, vertices[k].data(), vertices[k].size() * sizeof(PN_UV_VERTEX));
            i0 += indices[k].size();
            v0 += vertices[k].size();
        }
        benchmark::DoNotOptimize(allIndices.data());
        benchmark::DoNotOptimize(allVertices.data());
        best = std::min(best, Ms(start));
    }
    (join ? g_copyJoinMs : g_copyConvertMs) = best;
    state.counters["best_ms"] = best;
    state.counters["triangles"] = double(totalIndices / 3);
    state.SetLabel(join ? "the join's 50 lathes" : "the converted lathe");
}
BENCHMARK(BM_CopyBuffers)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

void BM_JoinLathes(benchmark::State& state)
{
    App();
    CEditItem* root = FillJoinScene();
    CScene* scene = CScene::Get();
    SBestMs best;
    for (auto _ : state) {
        best.Time([] { gpMessageRouter->EmitInstantMessage("!Misc:Mesh:Join"); });
        state.PauseTiming();
        // The joined mesh goes again, so every iteration joins the same lathes.
        scene->DeleteByID(scene->GetItem(scene->GetNumItems() - 1)->GetItemID());
        scene->Select(root);
        state.ResumeTiming();
    }
    Report(state, "join of 50 lathes", best, kJoinBudgetMs, g_copyJoinMs);
}
BENCHMARK(BM_JoinLathes)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_ConvertLathe(benchmark::State& state)
{
    App();
    CScene* scene = CScene::Get();
    SBestMs best;
    for (auto _ : state) {
        state.PauseTiming();
        scene->EmptyScene(true);
        MakeLathe(0.0f, kConvertSegments);
        state.ResumeTiming();
        best.Time([] { gpMessageRouter->EmitInstantMessage("!Misc:Mesh:Convert"); });
    }
    Report(state, "conversion of a lathe", best, kConvertBudgetMs, g_copyConvertMs);
}
BENCHMARK(BM_ConvertLathe)->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace
