// The quad mesh's OBJ writer on a 512 x 512-quad grid (BM_ObjExport), beside
// its anchor, a plain fprintf loop writing the same lines in the same run,
// its numbers in the writer's form (the shortest text that reads back as the
// same float, from std::to_chars). Both files must come out equal, byte for
// byte. Target: the writer's processor time at most the loop's (cpu_ratio
// <= 1), best against best over 8 turns; in each turn both write once, the
// first alternating, and each order's median of its turns' ratios is
// printed beside, to show the order does not move the ratio (the second
// writer of a turn finds the page cache and the heap as the first left
// them). BM_PrintfObj is the loop alone, for its own time.
#include "app/Misc.h"
#include "foundation/SFile.h"
#include "mesh/EditQMesh.h"
#include "support/MapsFolder.h"
#include "support/QMeshGrid.h"

#include "Budget.h"
#include "ProcessClock.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kGrid = 512;
constexpr double kTarget = 1.0;
// An even count, so that each writer goes first as often.
constexpr int kTurns = 8;

// Wall and processor milliseconds of one write; below 0, a write that failed.
struct STimes {
    double wall = -1.0;
    double cpu = -1.0;
};

STimes Since(ProcessClock const& clock)
{
    return STimes{clock.WallSeconds() * 1e3, clock.CpuSecondsSince() * 1e3};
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

STimes ObjExportMs(std::string const& path)
{
    CEditQMesh& mesh = Grid();
    ProcessClock const start;
    SStdioFile file;
    if (!file.Open(path.c_str(), SStdioFile::modeWrite))
        return STimes();
    long v = 1, t = 1, n = 1;
    mesh.ExportOBJ(file, &v, &t, &n);
    if (file.Close() != 0)
        return STimes();
    return Since(start);
}

// A number as the writer gives it: shortest, a negated 0 as 0.
struct SNumber {
    explicit SNumber(float value) { *std::to_chars(text, text + sizeof text - 1, value + 0.0f).ptr = '\0'; }
    char text[32];
};

// The same lines as the writer, each followed by an empty one.
STimes PrintfObjMs(std::string const& path)
{
    CEditQMesh& mesh = Grid();
    ProcessClock const start;
    FILE* f = std::fopen(path.c_str(), "w");
    if (!f)
        return STimes();
    std::fprintf(f, "o %s\n\n", mesh.GetName().c_str());
    for (QPoint const& p : mesh.Points())
        std::fprintf(f, "v %s %s %s\n\n", SNumber(p.display.x).text, SNumber(p.display.y).text,
                     SNumber(-p.display.z).text);
    for (QUVPoint const& uv : mesh.UVPoints())
        std::fprintf(f, "vt %s %s\n\n", SNumber(uv.uv.x).text, SNumber(1.0f - uv.uv.y).text);
    // Numbered from 1 in long arithmetic, as the writer counts.
    auto const n = [](int32_t index) { return long(index) + 1; };
    for (QFace const& q : mesh.Faces())
        std::fprintf(f, "f %ld/%ld %ld/%ld %ld/%ld %ld/%ld\n\n", n(q.p3), n(q.uv3), n(q.p2), n(q.uv2), n(q.p1),
                     n(q.uv1), n(q.p0), n(q.uv0));
    if (std::fclose(f) != 0)
        return STimes();
    return Since(start);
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
    STimes best{1e30, 1e30}, anchor{1e30, 1e30};
    std::vector<double> ratiosByOrder[2];
    int turn = 0;
    bool failed = false;
    for (auto _ : state) {
        // Interleaved, so that both meet the same load; each goes first in
        // every other turn.
        int const order = turn++ % 2; // 0: the writer first
        STimes a, b;
        if (order == 0) {
            a = ObjExportMs(ours);
            b = PrintfObjMs(plain);
        } else {
            b = PrintfObjMs(plain);
            a = ObjExportMs(ours);
        }
        state.SetIterationTime(std::max(a.wall, 0.0) / 1000.0);
        if (a.wall < 0.0 || b.wall < 0.0) {
            failed = true;
            continue;
        }
        best = STimes{std::min(best.wall, a.wall), std::min(best.cpu, a.cpu)};
        anchor = STimes{std::min(anchor.wall, b.wall), std::min(anchor.cpu, b.cpu)};
        ratiosByOrder[order].push_back(a.cpu / b.cpu);
    }
    bool const same = !failed && Contents(ours) == Contents(plain);
    std::remove(ours.c_str());
    std::remove(plain.c_str());
    if (failed) {
        state.SkipWithError("a file could not be written");
        return;
    }
    if (!same) {
        state.SkipWithError("the writer and the fprintf loop wrote different files");
        return;
    }
    double const cpuRatio = best.cpu / anchor.cpu;
    double const writerFirst = Median(ratiosByOrder[0]), loopFirst = Median(ratiosByOrder[1]);
    state.counters["quads"] = double(Grid().Faces().GetSize());
    state.counters["ObjExport_ms"] = best.wall;
    state.counters["PrintfObj_ms"] = anchor.wall;
    state.counters["ratio"] = best.wall / anchor.wall;
    state.counters["ObjExport_cpu_ms"] = best.cpu;
    state.counters["PrintfObj_cpu_ms"] = anchor.cpu;
    state.counters["cpu_ratio"] = cpuRatio;
    state.counters["cpu_ratio_writer_first"] = writerFirst;
    state.counters["cpu_ratio_loop_first"] = loopFirst;
    state.counters["target_ratio"] = kTarget;
    bool const met = cpuRatio <= kTarget;
    state.SetLabel(met ? "" : "MISSED");
    std::fprintf(stderr,
                 "OBJ export, %d x %d quads: processor %.1f ms against the fprintf loop's %.1f ms, best of %d turns "
                 "each, cpu_ratio %.2f (target <= %.2f, %s); median of the turns' ratios with the writer first "
                 "%.2f, with the loop first %.2f\n",
                 kGrid, kGrid, best.cpu, anchor.cpu, turn, cpuRatio, kTarget, met ? "met" : "MISSED", writerFirst,
                 loopFirst);
}
BENCHMARK(BM_ObjExport)->Unit(benchmark::kMillisecond)->Iterations(kTurns)->UseManualTime();

void BM_PrintfObj(benchmark::State& state)
{
    std::string const plain = TempPath("plain.obj");
    bool failed = false;
    for (auto _ : state) {
        STimes const t = PrintfObjMs(plain);
        failed = failed || t.wall < 0.0;
        state.SetIterationTime(std::max(t.wall, 0.0) / 1000.0);
    }
    std::remove(plain.c_str());
    if (failed)
        state.SkipWithError("the file could not be written");
}
BENCHMARK(BM_PrintfObj)->Unit(benchmark::kMillisecond)->Iterations(kTurns)->UseManualTime();

} // namespace
