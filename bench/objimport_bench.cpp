// Reading OBJ text into the quad mesh's arrays, beside tinyobjloader's
// LoadObj on the same file in the same run: a 512 x 512-quad grid with
// texture coordinates (263,169 "v" and "vt" lines, 262,144 "f" lines of v/vt
// corners), the same grid without them, and the grid under a tiled map (four
// "vt" lines, each point naming the one of its row and column parity: every
// texture coordinate is shared by a quarter of the points, so all but four
// points take a copy of theirs, as in a model mapped with one coordinate).
// Their heights ripple gently, so every quad stays a quad, as in a scanned
// or sculpted surface. Target: processor time at most tinyobjloader's on
// each (cpu_ratio <= 1), in two set-ups of the allocator, both in one run:
//
// - The default allocator (the headline, run first): glibc as the program
//   has it. It maps a block past its threshold afresh (page faults, zeroed
//   pages: system time) and raises the threshold after each such block
//   freed; it gives the heap's top back past twice that. Each reader finds
//   the heap as the other left it, turn after turn, as one import after
//   another in the program does, so a reader's footprint and its fresh
//   mappings count in its time. Each line gives both readers' page faults
//   a read too: what one leaves on the heap the other may reuse.
// - A kept heap (reading alone): mallopt then keeps whatever the heap is
//   given and maps no block of its own, so after the first turn each reader
//   reads into memory already mapped. mallopt holds for the whole process:
//   these cases come after the default ones, and a default case that finds
//   the heap already kept refuses to run (filter the kept ones out to run
//   it alone).
//
// The steep grid (kept heap) is the one with texture coordinates folded so
// sharply (height steps of up to 0.1 across cells 0.002 wide) that more than
// half its quads fold on their own plane and are clipped into triangles: a
// stress of the clipping, with its faces and ratio shown and no target.
//
// Then one face line of 20 million corners over a square's four points
// (78 MB of text): its time and how far it raises the process's peak
// memory, which must follow what the mesh keeps, not the line's length.
#include "app/Misc.h"
#include "foundation/SFile.h"
#include "mesh/EditQMesh.h"
#include "support/MapsFolder.h"

#include "ProcessClock.h"

#include <benchmark/benchmark.h>
#include <tiny_obj_loader.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <malloc.h>
#include <sys/resource.h>
#include <string>
#include <vector>

namespace {

constexpr int kGrid = 512;

enum EUVs { kNoUVs, kOwnUVs, kSharedUVs };

// Height steps of the grids: every quad convex on its plane, or more than
// half of them folded.
constexpr double kGentle = 0.00002;
constexpr double kSteep = 0.01;

// The "vt" line of a point of the tiled map.
int Tile(int row, int column)
{
    return 1 + (column & 1) + 2 * (row & 1);
}

// Writes the grid; with kOwnUVs each corner names its point's "vt" line,
// with kSharedUVs the tile corner of its point's parity.
std::string WriteGrid(char const* name, EUVs uvs, double step)
{
    std::FILE* f = std::fopen(name, "w");
    if (!f)
        return std::string();
    int const n = kGrid + 1;
    for (int r = 0; r < n; ++r)
        for (int c = 0; c < n; ++c)
            std::fprintf(f, "v %.6f %.6f %.6f\n", double(c) / kGrid, double(r) / kGrid,
                         step * ((r * 7 + c * 3) % 11));
    if (uvs == kOwnUVs)
        for (int r = 0; r < n; ++r)
            for (int c = 0; c < n; ++c)
                std::fprintf(f, "vt %.6f %.6f\n", double(c) / kGrid, double(r) / kGrid);
    if (uvs == kSharedUVs)
        std::fprintf(f, "vt 0 0\nvt 1 0\nvt 0 1\nvt 1 1\n");
    for (int r = 0; r < kGrid; ++r)
        for (int c = 0; c < kGrid; ++c) {
            int const a = r * n + c + 1, b = a + 1, d = a + n, e = d + 1;
            if (uvs == kOwnUVs)
                std::fprintf(f, "f %d/%d %d/%d %d/%d %d/%d\n", a, a, b, b, e, e, d, d);
            else if (uvs == kSharedUVs)
                std::fprintf(f, "f %d/%d %d/%d %d/%d %d/%d\n", a, Tile(r, c), b, Tile(r, c + 1), e,
                             Tile(r + 1, c + 1), d, Tile(r + 1, c));
            else
                std::fprintf(f, "f %d %d %d %d\n", a, b, e, d);
        }
    std::fclose(f);
    return name;
}

// Past anything a read frees.
constexpr int kKeepAll = 1 << 30;

enum EHeap { kDefaultHeap, kKeptHeap };

// Whether mallopt has set the heap to keep what it is given: once set, for
// the rest of the process.
int g_heapKept = -1; // -1 not yet asked, 0 could not be set, 1 kept

bool KeepHeap()
{
    if (g_heapKept < 0)
        g_heapKept = mallopt(M_MMAP_MAX, 0) == 1 && mallopt(M_TRIM_THRESHOLD, kKeepAll) == 1;
    return g_heapKept == 1;
}

struct SFiles {
    SFiles()
        : paths{WriteGrid("grid.obj", kNoUVs, kGentle), WriteGrid("grid_uv.obj", kOwnUVs, kGentle),
                WriteGrid("grid_shared_uv.obj", kSharedUVs, kGentle)},
          steep(WriteGrid("grid_steep_uv.obj", kOwnUVs, kSteep))
    {
    }
    MapsFolder maps; // made first: the files go into its scratch folder
    std::string paths[3];
    std::string steep;
};

SFiles& Files()
{
    static SFiles files;
    return files;
}

constexpr long kLongFaceCorners = 20'000'000;

std::string WriteLongFace(char const* name)
{
    std::FILE* f = std::fopen(name, "w");
    if (!f)
        return std::string();
    std::fputs("v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nf", f);
    for (long k = 0; k < kLongFaceCorners / 4; ++k)
        std::fputs(" 1 2 3 4", f);
    std::fputs("\n", f);
    std::fclose(f);
    return name;
}

// The process's resident peak, in MB, from /proc; writing 5 to clear_refs
// starts it again from what is resident now.
double PeakMB()
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.compare(0, 6, "VmHWM:") == 0)
            return std::atof(line.c_str() + 6) / 1024.0;
    return -1.0;
}

bool ResetPeak()
{
    std::FILE* f = std::fopen("/proc/self/clear_refs", "w");
    if (!f)
        return false;
    bool const ok = std::fputs("5", f) >= 0;
    return std::fclose(f) == 0 && ok;
}

// The process's page faults so far that found their page in memory: each
// a fresh page the allocator had mapped and the kernel now zeroes.
long MinorFaults()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

// Wall and processor milliseconds of one read, and its page faults.
struct STimes {
    double wall = -1.0;
    double cpu = -1.0;
    long faults = 0;
};

struct SStart {
    ProcessClock clock;
    long faults = MinorFaults();
};

STimes Since(SStart const& start)
{
    return STimes{start.clock.WallSeconds() * 1e3, start.clock.CpuSecondsSince() * 1e3, MinorFaults() - start.faults};
}

STimes ImportMs(std::string const& path, long* faces, long* uvPoints)
{
    CEditQMesh mesh;
    SStart const start;
    SStdioFile file;
    if (!file.Open(path.c_str(), SStdioFile::modeRead))
        return STimes();
    mesh.ReadOBJ(file);
    STimes const ms = Since(start);
    *faces = mesh.Faces().GetSize();
    *uvPoints = mesh.UVPoints().GetSize();
    return ms;
}

STimes TinyObjMs(std::string const& path, long* faces)
{
    tinyobj::attrib_t attrib;
    std::vector<tinyobj::shape_t> shapes;
    std::vector<tinyobj::material_t> materials;
    std::string warn, err;
    SStart const start;
    bool const ok = tinyobj::LoadObj(&attrib, &shapes, &materials, &warn, &err, path.c_str(), nullptr, false);
    STimes const ms = Since(start);
    *faces = 0;
    for (tinyobj::shape_t const& s : shapes)
        *faces += long(s.mesh.num_face_vertices.size());
    return ok ? ms : STimes();
}

// Best of each over the iterations, taken in turns so that the machine's
// load falls on both alike. A target of 0 states none.
void ObjImport(benchmark::State& state, std::string const& path, char const* what, EHeap heap, double target)
{
    CMisc misc;
    (void)Files();
    if (heap == kDefaultHeap && g_heapKept >= 0) {
        state.SkipWithError("the heap was already set to keep its memory: run the default allocator's cases first");
        return;
    }
    if (heap == kKeptHeap && !KeepHeap()) {
        state.SkipWithError("the allocator could not be set to keep its heap");
        return;
    }
    char const* const setUp = heap == kDefaultHeap ? "default allocator" : "kept heap";
    double ours = 1e30, theirs = 1e30, oursCpu = 1e30, theirsCpu = 1e30;
    long ourFaces = 0, theirFaces = 0, uvPoints = 0;
    long ourFaults = 0, theirFaults = 0, turns = 0;
    for (auto _ : state) {
        STimes const a = ImportMs(path, &ourFaces, &uvPoints);
        STimes const b = TinyObjMs(path, &theirFaces);
        if (a.wall < 0.0 || b.wall < 0.0) {
            state.SkipWithError("the grid file could not be read");
            return;
        }
        ours = std::min(ours, a.wall);
        theirs = std::min(theirs, b.wall);
        oursCpu = std::min(oursCpu, a.cpu);
        theirsCpu = std::min(theirsCpu, b.cpu);
        ourFaults += a.faults;
        theirFaults += b.faults;
        ++turns;
        state.SetIterationTime(a.wall / 1000.0);
    }
    state.counters["ObjImport_ms"] = ours;
    state.counters["TinyObjLoad_ms"] = theirs;
    state.counters["ratio"] = ours / theirs;
    state.counters["ObjImport_cpu_ms"] = oursCpu;
    state.counters["TinyObjLoad_cpu_ms"] = theirsCpu;
    double const cpuRatio = oursCpu / theirsCpu;
    state.counters["cpu_ratio"] = cpuRatio;
    if (target > 0)
        state.counters["target_ratio"] = target;
    state.counters["faces"] = double(ourFaces);
    state.counters["tinyobj_faces"] = double(theirFaces);
    state.counters["uv_points"] = double(uvPoints);
    state.counters["ObjImport_faults"] = double(ourFaults) / double(turns);
    state.counters["TinyObjLoad_faults"] = double(theirFaults) / double(turns);
    char verdict[64] = "no target";
    if (target > 0)
        std::snprintf(verdict, sizeof verdict, "target <= %.2f, %s", target, cpuRatio <= target ? "met" : "MISSED");
    std::fprintf(stderr,
                 "OBJ import, %s, %s: %ld faces (tinyobjloader %ld), processor %.1f ms against tinyobjloader's %.1f "
                 "ms, cpu_ratio %.2f (%s); page faults a read %ld against %ld\n",
                 what, setUp, ourFaces, theirFaces, oursCpu, theirsCpu, cpuRatio, verdict, ourFaults / turns,
                 theirFaults / turns);
    state.SetLabel(target > 0 && cpuRatio > target ? "MISSED" : "");
}

void BM_ObjImportLongFace(benchmark::State& state)
{
    CMisc misc;
    (void)Files(); // the scratch folder
    std::string const path = WriteLongFace("long_face.obj");
    double best = 1e30, grown = 0;
    long faces = 0, uvPoints = 0;
    for (auto _ : state) {
        // What the heap kept from the reads before would hide the growth.
        malloc_trim(0);
        double const before = ResetPeak() ? PeakMB() : -1.0;
        STimes const t = ImportMs(path, &faces, &uvPoints);
        if (t.wall < 0.0 || before < 0.0) {
            state.SkipWithError("the long face could not be read or measured");
            return;
        }
        best = std::min(best, t.wall);
        grown = std::max(grown, PeakMB() - before);
        state.SetIterationTime(t.wall / 1000.0);
    }
    state.counters["ObjImport_ms"] = best;
    state.counters["peak_growth_MB"] = grown;
    state.counters["faces"] = double(faces);
    std::fprintf(stderr, "one face line of %ld corners: %.0f ms, peak memory up %.0f MB, %ld faces kept\n",
                 kLongFaceCorners, best, grown, faces);
    std::remove(path.c_str());
}

constexpr double kTarget = 1.0;

char const* const kGridNames[] = {"grid without texture coordinates", "grid with texture coordinates",
                                  "grid under a tiled map"};

void BM_ObjImport(benchmark::State& state, EUVs uvs, EHeap heap)
{
    ObjImport(state, Files().paths[uvs], kGridNames[uvs], heap, kTarget);
}
void BM_ObjImportSteepUV(benchmark::State& state)
{
    ObjImport(state, Files().steep, "steep grid with texture coordinates", kKeptHeap, 0.0);
}

} // namespace

// In this order: the default allocator's cases before mallopt changes it.
BENCHMARK_CAPTURE(BM_ObjImport, UV_DefaultAllocator, kOwnUVs, kDefaultHeap)
    ->Unit(benchmark::kMillisecond)->Iterations(15)->UseManualTime();
BENCHMARK_CAPTURE(BM_ObjImport, NoUV_DefaultAllocator, kNoUVs, kDefaultHeap)
    ->Unit(benchmark::kMillisecond)->Iterations(15)->UseManualTime();
BENCHMARK_CAPTURE(BM_ObjImport, SharedUV_DefaultAllocator, kSharedUVs, kDefaultHeap)
    ->Unit(benchmark::kMillisecond)->Iterations(15)->UseManualTime();
BENCHMARK_CAPTURE(BM_ObjImport, UV_KeptHeap, kOwnUVs, kKeptHeap)
    ->Unit(benchmark::kMillisecond)->Iterations(15)->UseManualTime();
BENCHMARK_CAPTURE(BM_ObjImport, NoUV_KeptHeap, kNoUVs, kKeptHeap)
    ->Unit(benchmark::kMillisecond)->Iterations(15)->UseManualTime();
BENCHMARK_CAPTURE(BM_ObjImport, SharedUV_KeptHeap, kSharedUVs, kKeptHeap)
    ->Unit(benchmark::kMillisecond)->Iterations(15)->UseManualTime();
BENCHMARK(BM_ObjImportSteepUV)->Unit(benchmark::kMillisecond)->Iterations(15)->UseManualTime();
BENCHMARK(BM_ObjImportLongFace)->Unit(benchmark::kMillisecond)->Iterations(2)->UseManualTime();
