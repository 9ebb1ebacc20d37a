// Sculpting strokes on a 256 x 256-quad grid (66,049 points), R = 0.05: a
// dab should cost at most 0.5 ms and a word (five dabs and the rebuild) at
// most 8 ms. PointScan, a bare distance loop over every point, is the floor
// of a dab that visits them all. Both targets are judged on processor time.
#include "app/Misc.h"
#include "app/ToolManager.h"
#include "mesh/EditQMesh.h"
#include "mesh/ImagePaintBox.h"
#include "render/BitmapFile.h"
#include "scene/ObjProperties.h"
#include "support/MapsFolder.h"
#include "support/QMeshGrid.h"

#include "Budget.h"
#include "ProcessClock.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>


namespace {

constexpr int kGrid = 256;
constexpr float kRadius = 0.05f;
constexpr float kSpacing = 0.2f * kRadius;
constexpr int kWords = 200;
// A word moves a little over five spacings, so it lays five dabs.
constexpr float kWordMove = 5.02f * kSpacing;
// The stroke circles the grid's middle.
constexpr float kPathRadius = 0.3f;
constexpr double kWordTargetMs = 8.0, kDabTargetMs = 0.5;
CVec3 const kEye(0.5f, 0.5f, 10.0f);

CVec3 PathPoint(int word)
{
    float const a = float(word) * kWordMove / kPathRadius;
    return CVec3(0.5f + kPathRadius * std::cos(a), 0.5f + kPathRadius * std::sin(a), 0.0f);
}

SString Vec(CVec3 const& v)
{
    SString text;
    text.Format("%.7f,%.7f,%.7f", v.x, v.y, v.z);
    return text;
}

// The tool that picks each word's brush record.
long ToolFor(std::string const& word)
{
    if (word == "WarpPinch")
        return 28;
    if (word == "WarpSmooth")
        return 26;
    return 24;
}

// The default maps, in place before the first item loads its material.
MapsFolder& Maps()
{
    static MapsFolder folder;
    return folder;
}

struct SSetup {
    SSetup(std::string const& word)
    {
        tools.selectedTool = ToolFor(word);
        gpToolManager = &tools;
        MakeQMeshGrid(mesh, kGrid);
        mesh.GetProperties().SetOPF(OPF_SMOOTH, 0.0f);
        mesh.Rebuild();
        CEditQMesh::msWarpRadius = kRadius;
    }
    MapsFolder& maps = Maps();
    CMisc misc;
    CImagePaintBox paintBox;
    CToolManager tools;
    CEditQMesh mesh;
};

// A whole stroke of warp words, timed per word. A dab's own cost is the
// word's less its rebuild and its surface trace, each timed again on the
// same mesh right after the word.
void BM_WarpStroke(benchmark::State& state, std::string const& word)
{
    SSetup s(word);
    SString const action(word.c_str());
    // Wall and processor time side by side: on a loaded machine the wall
    // clock also counts the wait for a processor.
    double wordMs = 0.0, restMs = 0.0, wordCpu = 0.0, restCpu = 0.0;
    long words = 0, dabs = 0;
    for (auto _ : state) {
        MakeQMeshGrid(s.mesh, kGrid);
        s.mesh.Rebuild();
        s.mesh.ExecuteAction("SetRayOrigin", Vec(kEye));
        s.mesh.Warp(action, PathPoint(0));
        for (int w = 1; w <= kWords; ++w) {
            ProcessClock const start;
            dabs += s.mesh.Warp(action, PathPoint(w));
            wordMs += start.WallSeconds() * 1e3;
            wordCpu += start.CpuSecondsSince() * 1e3;
            ++words;
            ProcessClock const rest;
            s.mesh.GetSurfacePoint(PathPoint(w));
            s.mesh.Rebuild();
            restMs += rest.WallSeconds() * 1e3;
            restCpu += rest.CpuSecondsSince() * 1e3;
        }
    }
    double const wordCpuMs = wordCpu / double(words), dabCpuMs = (wordCpu - restCpu) / double(std::max(dabs, 1L));
    state.counters["WarpWord_ms"] = wordMs / double(words);
    state.counters["WarpDab_ms"] = (wordMs - restMs) / double(std::max(dabs, 1L));
    state.counters["WarpWord_cpu_ms"] = wordCpuMs;
    state.counters["WarpDab_cpu_ms"] = dabCpuMs;
    state.counters["dabs_per_word"] = double(dabs) / double(words);
    char line[160];
    std::snprintf(line, sizeof line, "word cpu %.2f ms %s, dab cpu %.3f ms %s", wordCpuMs,
                  AtMost(wordCpuMs, kWordTargetMs, " ms").c_str(), dabCpuMs, AtMost(dabCpuMs, kDabTargetMs, " ms").c_str());
    state.SetLabel(line);
}

void BM_PointScan(benchmark::State& state)
{
    SSetup s("WarpAdd");
    QPoint const* points = s.mesh.Points().GetData();
    long const n = s.mesh.Points().GetSize();
    double ms = 0.0, cpu = 0.0;
    long scans = 0;
    for (auto _ : state) {
        CVec3 const c = PathPoint(int(scans % kWords));
        ProcessClock const start;
        long inside = 0;
        for (long i = 0; i < n; ++i)
            inside += LengthSq(points[i].base - c) < kRadius * kRadius;
        benchmark::DoNotOptimize(inside);
        ms += start.WallSeconds() * 1e3;
        cpu += start.CpuSecondsSince() * 1e3;
        ++scans;
    }
    state.counters["scan_ms"] = ms / double(scans);
    state.counters["scan_cpu_ms"] = cpu / double(scans);
}

BENCHMARK_CAPTURE(BM_WarpStroke, WarpAdd, std::string("WarpAdd"))->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK_CAPTURE(BM_WarpStroke, WarpSmooth, std::string("WarpSmooth"))->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK_CAPTURE(BM_WarpStroke, WarpPinch, std::string("WarpPinch"))->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK_CAPTURE(BM_WarpStroke, WarpFlattenLocal, std::string("WarpFlattenLocal"))
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);
BENCHMARK(BM_PointScan)->Unit(benchmark::kMicrosecond);

} // namespace
