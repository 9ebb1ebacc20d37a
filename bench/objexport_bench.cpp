// The quad mesh's OBJ writer on a 512 x 512-quad grid, beside a plain
// fprintf loop writing the same lines in the same run. Both files must come
// out equal, byte for byte.
#include "app/Misc.h"
#include "foundation/SFile.h"
#include "mesh/EditQMesh.h"
#include "support/MapsFolder.h"
#include "support/QMeshGrid.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>

namespace {

constexpr int kGrid = 512;

using Clock = std::chrono::steady_clock;

double MsSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

std::string TempPath(char const* name)
{
    return std::string("/tmp/morva-bench-") + std::to_string(::getpid()) + "-" + name;
}

CEditQMesh& Grid()
{
    static CEditQMesh* mesh = [] {
        static MapsFolder maps; // the default maps a material loads
        auto* m = new CEditQMesh;
        MakeQMeshGrid(*m, kGrid, 3.0f);
        for (QPoint& p : m->Points())
            p.display = p.base;
        m->SetName("Grid");
        return m;
    }();
    return *mesh;
}

double ObjExportMs(std::string const& path)
{
    CEditQMesh& mesh = Grid();
    auto const start = Clock::now();
    SStdioFile file;
    file.Open(path.c_str(), SStdioFile::modeWrite);
    long v = 1, t = 1, n = 1;
    mesh.ExportOBJ(file, &v, &t, &n);
    file.Close();
    return MsSince(start);
}

// The same lines as the writer, each followed by an empty one.
double PrintfObjMs(std::string const& path)
{
    CEditQMesh& mesh = Grid();
    auto const start = Clock::now();
    FILE* f = std::fopen(path.c_str(), "w");
    std::fprintf(f, "o %s\n\n", mesh.GetName().c_str());
    for (QPoint const& p : mesh.Points())
        std::fprintf(f, "v %.5g %.5g %.5g\n\n", double(p.display.x + 0.0f), double(p.display.y),
                     double(-p.display.z + 0.0f));
    for (QUVPoint const& uv : mesh.UVPoints())
        std::fprintf(f, "vt %.3g %.3g\n\n", double(uv.uv.x), double(1.0f - uv.uv.y));
    for (QFace const& q : mesh.Faces())
        std::fprintf(f, "f %ld/%ld %ld/%ld %ld/%ld %ld/%ld\n\n", q.p3 + 1, q.uv3 + 1, q.p2 + 1, q.uv2 + 1,
                     q.p1 + 1, q.uv1 + 1, q.p0 + 1, q.uv0 + 1);
    std::fclose(f);
    return MsSince(start);
}

std::string Contents(std::string const& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void BM_ObjExport(benchmark::State& state)
{
    CMisc misc; // option bytes: Sculptie Mode off
    std::string const ours = TempPath("ours.obj");
    std::string const plain = TempPath("plain.obj");
    double best = 1e30, anchor = 1e30;
    for (auto _ : state) {
        double const ms = ObjExportMs(ours);
        state.SetIterationTime(ms / 1000.0);
        best = std::min(best, ms);
        // Interleaved, so that both meet the same load.
        anchor = std::min(anchor, PrintfObjMs(plain));
    }
    if (Contents(ours) != Contents(plain))
        state.SkipWithError("the writer and the fprintf loop wrote different files");
    state.counters["quads"] = double(Grid().Faces().GetSize());
    state.counters["ObjExport_ms"] = best;
    state.counters["PrintfObj_ms"] = anchor;
    state.counters["ratio"] = best / anchor;
    state.counters["target_ratio"] = 1.0;
    std::remove(ours.c_str());
    std::remove(plain.c_str());
}
BENCHMARK(BM_ObjExport)->Unit(benchmark::kMillisecond)->Iterations(7)->UseManualTime();

void BM_PrintfObj(benchmark::State& state)
{
    std::string const plain = TempPath("plain.obj");
    for (auto _ : state)
        state.SetIterationTime(PrintfObjMs(plain) / 1000.0);
    std::remove(plain.c_str());
}
BENCHMARK(BM_PrintfObj)->Unit(benchmark::kMillisecond)->Iterations(7)->UseManualTime();

} // namespace
