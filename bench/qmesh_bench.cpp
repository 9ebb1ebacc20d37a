// The quad mesh's hot paths: the rebuild every warp word and widget move
// runs (target 8 ms on a 256 x 256-quad grid), and the weld that converts an
// object (target twice a plain sort of the same records). The rebuilds are
// judged on their least processor time, the weld on the best of each side.
#include "app/Misc.h"
#include "mesh/EditQMesh.h"
#include "mesh/ImageSet.h"
#include "render/BitmapFile.h"
#include "render/GLDevice.h"
#include "scene/Material.h"
#include "scene/ObjProperties.h"
#include "support/MapsFolder.h"
#include "support/QMeshGrid.h"

#include "bench/Budget.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>


namespace {

constexpr int kGrid = 256;
constexpr int kMapSide = 1024;
constexpr long kWeldTriangles = 2000000;
constexpr double kRebuildTargetMs = 8.0, kWeldTarget = 2.0;

// The least times as the counters and the label.
void ReportRebuild(benchmark::State& state, SBestMs const& best, long points)
{
    state.counters["best_ms"] = best.wall;
    state.counters["best_cpu_ms"] = best.cpu;
    state.counters["points"] = double(points);
    char line[120];
    std::snprintf(line, sizeof line, "best %.2f ms, cpu %.2f ms %s", best.wall, best.cpu,
                  AtMost(best.cpu, kRebuildTargetMs, " ms").c_str());
    state.SetLabel(line);
}

// The default maps and a painted Morva map in a scratch folder, current for
// the whole run.
struct SMaps {
    SMaps()
    {
        std::vector<unsigned char> painted(size_t(kMapSide) * kMapSide * 3);
        for (int y = 0; y < kMapSide; ++y)
            for (int x = 0; x < kMapSide; ++x)
                for (int k = 0; k < 3; ++k)
                    painted[(size_t(y) * kMapSide + x) * 3 + k] =
                        (unsigned char)(128 + 100 * std::sin(x * 0.05f) * std::cos(y * 0.03f));
        WriteBMP("painted.bmp", painted.data(), kMapSide, kMapSide, kMapSide * 3);
        slot = g_imageset.CndLoad("painted.bmp", "maps_white.BMP");
    }
    MapsFolder folder;
    long slot = INVALID_IMAGE;
};

SMaps& Maps()
{
    static SMaps maps;
    return maps;
}

void BM_QMeshRebuild(benchmark::State& state)
{
    CMisc misc;
    SMaps const& maps = Maps();
    if (g_imageset.GetName(maps.slot) != SString("painted.bmp")) {
        state.SkipWithError("painted map not loaded");
        return;
    }
    CEditQMesh mesh;
    MakeQMeshGrid(mesh, kGrid);
    mesh.GetOwnMaterial().SetMap(MM_MORVA, maps.slot);
    mesh.GetProperties().SetOPF(OPF_SMOOTH, 1.0f);
    mesh.GetProperties().SetOPF(OPF_DISPLACEMENT, 0.05f);
    mesh.Rebuild();
    SBestMs best;
    for (auto _ : state) {
        best.Time([&] { mesh.Rebuild(); });
        benchmark::DoNotOptimize(mesh.GetFreeMesh().GetVertices());
    }
    ReportRebuild(state, best, mesh.Points().GetSize());
}
BENCHMARK(BM_QMeshRebuild)->Unit(benchmark::kMillisecond);

// One widget drag step: every point moved by its weight, then the rebuild.
void BM_QMeshWidgitMove(benchmark::State& state)
{
    CMisc misc;
    Maps();
    CEditQMesh mesh;
    MakeQMeshGrid(mesh, kGrid);
    mesh.GetProperties().SetOPF(OPF_SMOOTH, 0.0f);
    mesh.SetupWidgitWeights(kGrid * (kGrid + 1) / 2, misc.GetWidgitVerts());
    mesh.Rebuild();
    SBestMs best;
    for (auto _ : state)
        best.Time([&] {
            mesh.ExecuteAction("WidgitMove", "0,0.001,0");
            mesh.Rebuild();
        });
    ReportRebuild(state, best, mesh.Points().GetSize());
}
BENCHMARK(BM_QMeshWidgitMove)->Unit(benchmark::kMillisecond);

// Rows of quads, each row with vertices of its own, so that every inner
// grid point arrives twice and welds: 2M triangles over about 2M vertices.
struct SWeldInput {
    SWeldInput()
    {
        long const rows = 1000, cols = kWeldTriangles / (2 * rows);
        for (long r = 0; r < rows; ++r) {
            auto const base = uint32_t(vertices.size());
            for (long k = 0; k < 2; ++k)
                for (long c = 0; c <= cols; ++c) {
                    float const x = float(c) / float(cols), y = float(r + k) / float(rows);
                    vertices.push_back(PN_UV_VERTEX{x, y, 0.1f * std::sin(7.0f * x + 5.0f * y), 0, 0, -1, x, y});
                }
            for (long c = 0; c < cols; ++c) {
                auto const a = base + uint32_t(c), d = a + uint32_t(cols) + 1;
                for (uint32_t i : {a, a + 1, d, d + 1, d, a + 1})
                    indices.push_back(i);
            }
        }
    }
    std::vector<PN_UV_VERTEX> vertices;
    std::vector<uint32_t> indices;
};

SWeldInput const& WeldInput()
{
    static SWeldInput input;
    return input;
}

struct SPositionRecord {
    float x, y, z;
    long vertex;
};

// The anchor: a plain sort of the same position records by z, x, y.
double PlainSortMs(std::vector<PN_UV_VERTEX> const& v)
{
    std::vector<SPositionRecord> records(v.size());
    for (size_t i = 0; i < v.size(); ++i)
        records[i] = {v[i].x, v[i].y, v[i].z, long(i)};
    auto const start = std::chrono::steady_clock::now();
    std::sort(records.begin(), records.end(), [](SPositionRecord const& a, SPositionRecord const& b) {
        if (a.z != b.z)
            return a.z < b.z;
        if (a.x != b.x)
            return a.x < b.x;
        return a.y < b.y;
    });
    benchmark::DoNotOptimize(records.data());
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

void BM_QMeshWeld(benchmark::State& state)
{
    CMisc misc;
    Maps();
    SWeldInput const& in = WeldInput();
    long const nVerts = long(in.vertices.size());
    long const nTris = long(in.indices.size() / 3);
    double fastest = 1e30, fresh = 0.0;
    long points = 0, faces = 0;
    // PlainSort's records are in memory before its clock starts; so are the
    // mesh's arrays after the first weld into it. The first weld's time,
    // with the kernel's fresh pages, is shown apart.
    CEditQMesh mesh;
    for (auto _ : state) {
        auto const start = std::chrono::steady_clock::now();
        mesh.SetupFromBuffers(in.indices.data(), in.vertices.data(), nVerts, nTris);
        double const ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(ms / 1000.0);
        if (fresh == 0.0)
            fresh = ms;
        fastest = std::min(fastest, ms);
        points = mesh.Points().GetSize();
        faces = mesh.Faces().GetSize();
    }
    double best = 1e30;
    for (int i = 0; i < 5; ++i)
        best = std::min(best, PlainSortMs(in.vertices));
    // Best of each, so that other load on the machine counts least.
    double const weld = fastest;
    state.counters["triangles"] = double(nTris);
    state.counters["points"] = double(points);
    state.counters["faces"] = double(faces);
    state.counters["PlainSort_ms"] = best;
    state.counters["weld_ms"] = weld;
    state.counters["first_weld_ms"] = fresh;
    state.counters["ratio"] = weld / best;
    char line[120];
    std::snprintf(line, sizeof line, "best weld %.1f ms / best sort %.1f ms = %.2f %s", weld, best, weld / best,
                  AtMost(weld / best, kWeldTarget).c_str());
    state.SetLabel(line);
}
BENCHMARK(BM_QMeshWeld)->Unit(benchmark::kMillisecond)->Iterations(5)->UseManualTime();

} // namespace
