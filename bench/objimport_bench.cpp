// The whole import of an OBJ file as File > Import runs it (the file read
// into a new quad mesh, its rebuild and its bounding box), beside
// tinyobjloader's LoadObj reading the same file into its arrays (no
// triangulation, no vertex colour fallback), on four grids of 512 x 512
// quads with rippled heights: with texture coordinates (263,169 "v" and
// "vt" lines, 262,144 "f" lines of v/vt corners), without them, under a
// tiled map (four "vt" lines, each point naming the one of its row and
// column parity, so all but four points take a copy), and the steep grid,
// whose texture coordinates fold so sharply (height steps of up to 0.1
// across cells 0.002 wide) that more than half its quads fold on their own
// plane and are clipped into triangles. Target: processor time at most
// tinyobjloader's on every grid (cpu_ratio <= 1).
//
// Each read runs in a child process of its own, so that neither reader
// finds the heap as the other left it: glibc maps a large block afresh and
// moves its threshold after each one freed, so a reader run beside another
// in one process pays or saves page faults by what the other did. Both
// reads of a turn run on the processor the parent was on: on a shared
// machine some processors take half as long again over a read as others,
// and where each child was placed moved a turn's ratio by as much. Two
// set-ups:
// - a fresh process (the headline): the heap as a program that has just
//   started has it, page faults and all, as a first import;
// - a warm heap: the child keeps whatever its heap is given (mallopt),
//   reads the file once, then times a second read into memory it mapped.
// The readers take turns, each going first in every other turn. Beside the
// headline (best against best) each order's ratio is printed, the median of
// its turns' ratios (each turn's two reads met the same load), to show that
// the order does not move it.
//
// Then one face line of 20 million corners over a square's four points
// (78 MB of text), read alone (no rebuild): its time and how far it raises
// the process's peak memory, which must follow what the mesh keeps, not the
// line's length.
#include "app/Misc.h"
#include "foundation/SFile.h"
#include "mesh/EditQMesh.h"
#include "support/MapsFolder.h"

#include "Budget.h"
#include "ProcessClock.h"

#include <benchmark/benchmark.h>
#include <tiny_obj_loader.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <malloc.h>
#include <sched.h>
#include <memory>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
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

enum EGrid { kGentleNoUVs, kGentleOwnUVs, kGentleSharedUVs, kSteepOwnUVs, kGrids };

char const* const kGridNames[kGrids] = {"grid without texture coordinates", "grid with texture coordinates",
                                        "grid under a tiled map", "steep grid with texture coordinates"};

struct SFiles {
    SFiles()
        : paths{WriteGrid("grid.obj", kNoUVs, kGentle), WriteGrid("grid_uv.obj", kOwnUVs, kGentle),
                WriteGrid("grid_shared_uv.obj", kSharedUVs, kGentle),
                WriteGrid("grid_steep_uv.obj", kOwnUVs, kSteep)}
    {
        // The default maps a new item's material loads, loaded once here as
        // the program has them loaded before any import.
        CEditQMesh warm;
    }
    MapsFolder maps; // made first: the files go into its scratch folder
    std::string paths[kGrids];
};

SFiles& Files()
{
    static SFiles files;
    return files;
}

// The process's page faults so far that found their page in memory: each
// a fresh page the allocator had mapped and the kernel now zeroes.
long MinorFaults()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

// One read: wall and processor milliseconds, page faults, and what it made.
// A wall time below 0 is a read that failed.
struct SRead {
    double wall = -1.0;
    double cpu = -1.0;
    long faults = 0;
    long faces = 0;
    long uvPoints = 0;
};

struct SStart {
    ProcessClock clock;
    long faults = MinorFaults();
};

SRead Since(SStart const& start, long faces, long uvPoints)
{
    return SRead{start.clock.WallSeconds() * 1e3, start.clock.CpuSecondsSince() * 1e3,
                 MinorFaults() - start.faults, faces, uvPoints};
}

// As CMisc::ImportObj: a new mesh the file is imported into (read, rebuilt,
// bounded). The mesh is kept, as the scene keeps it: its freeing is not
// timed.
SRead Import(std::string const& path, std::unique_ptr<CEditQMesh>& kept)
{
    SStart const start;
    SStdioFile file;
    if (!file.Open(path.c_str(), SStdioFile::modeRead))
        return SRead();
    auto made = std::make_unique<CEditQMesh>();
    made->ImportOBJ(file);
    file.Close();
    SRead const read = Since(start, long(made->Faces().GetSize()), long(made->UVPoints().GetSize()));
    kept = std::move(made);
    return read;
}

SRead ImportMs(std::string const& path)
{
    std::unique_ptr<CEditQMesh> kept;
    return Import(path, kept);
}

// The reading alone, into a mesh made beforehand.
SRead ReadMs(std::string const& path)
{
    CEditQMesh mesh;
    SStart const start;
    SStdioFile file;
    if (!file.Open(path.c_str(), SStdioFile::modeRead))
        return SRead();
    mesh.ReadOBJ(file);
    return Since(start, long(mesh.Faces().GetSize()), long(mesh.UVPoints().GetSize()));
}

SRead TinyObjMs(std::string const& path)
{
    tinyobj::attrib_t attrib;
    std::vector<tinyobj::shape_t> shapes;
    std::vector<tinyobj::material_t> materials;
    std::string warn, err;
    SStart const start;
    bool const ok = tinyobj::LoadObj(&attrib, &shapes, &materials, &warn, &err, path.c_str(), nullptr,
                                     /*triangulate*/ false, /*default_vcols_fallback*/ false);
    long faces = 0;
    for (tinyobj::shape_t const& s : shapes)
        faces += long(s.mesh.num_face_vertices.size());
    SRead const read = Since(start, faces, long(attrib.texcoords.size() / 2));
    return ok ? read : SRead();
}

// Past anything a read frees.
constexpr int kKeepAll = 1 << 30;

enum EHeap { kFreshProcess, kWarmHeap };

// Runs one read in a child process and returns what it measured there; a
// failed read or child gives wall < 0. With kWarmHeap the child first sets
// its heap to keep what it is given and reads the file once untimed.
SRead InChild(SRead (*reader)(std::string const&), std::string const& path, EHeap heap, int cpu)
{
    int ends[2];
    if (::pipe(ends) != 0)
        return SRead();
    std::fflush(nullptr); // nothing buffered is written twice
    pid_t const pid = ::fork();
    if (pid < 0) {
        ::close(ends[0]);
        ::close(ends[1]);
        return SRead();
    }
    if (pid == 0) {
        ::close(ends[0]);
        if (cpu >= 0) {
            cpu_set_t one;
            CPU_ZERO(&one);
            CPU_SET(cpu, &one);
            sched_setaffinity(0, sizeof one, &one);
        }
        SRead read;
        bool const kept = heap == kFreshProcess ||
                          (mallopt(M_MMAP_MAX, 0) == 1 && mallopt(M_TRIM_THRESHOLD, kKeepAll) == 1);
        if (kept && (heap == kFreshProcess || reader(path).wall >= 0.0))
            read = reader(path);
        bool const sent = ::write(ends[1], &read, sizeof read) == ssize_t(sizeof read);
        ::_exit(sent ? 0 : 1); // no destructors, no atexit: the parent's own
    }
    ::close(ends[1]);
    SRead read;
    bool const got = ::read(ends[0], &read, sizeof read) == ssize_t(sizeof read);
    ::close(ends[0]);
    int status = 0;
    bool const ended = ::waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return got && ended ? read : SRead();
}

// The least processor and wall times of one reader's reads.
struct SBest {
    double wall = 1e30, cpu = 1e30;
    long faults = 0;
    int reads = 0;

    void Add(SRead const& r)
    {
        wall = std::min(wall, r.wall);
        cpu = std::min(cpu, r.cpu);
        faults += r.faults;
        ++reads;
    }
};

// The most the order of the readers may move the ratio.
constexpr double kOrderGap = 0.10;

// Best of each over the turns. The readers take turns, Morva first in the
// even ones: the load of the machine falls on both alike, and the ratio of
// either order's turns shows whether the order moves it.
void ObjImport(benchmark::State& state, EGrid grid, EHeap heap, double target)
{
    CMisc misc;
    std::string const& path = Files().paths[grid];
    char const* const setUp = heap == kFreshProcess ? "fresh process" : "warm heap";
    SBest ours, theirs;
    std::vector<double> ratiosByOrder[2];
    long ourFaces = 0, theirFaces = 0, uvPoints = 0, theirUVs = 0;
    int turn = 0;
    for (auto _ : state) {
        int const order = turn++ % 2; // 0: Morva first
        SRead a, b;
        int const cpu = sched_getcpu();
        if (order == 0) {
            a = InChild(ImportMs, path, heap, cpu);
            b = InChild(TinyObjMs, path, heap, cpu);
        } else {
            b = InChild(TinyObjMs, path, heap, cpu);
            a = InChild(ImportMs, path, heap, cpu);
        }
        if (a.wall < 0.0 || b.wall < 0.0) {
            state.SkipWithError(a.wall < 0.0 ? "the import failed in its child process"
                                             : "tinyobjloader failed in its child process");
            return;
        }
        ours.Add(a);
        theirs.Add(b);
        ratiosByOrder[order].push_back(a.cpu / b.cpu);
        ourFaces = a.faces;
        uvPoints = a.uvPoints;
        theirFaces = b.faces;
        theirUVs = b.uvPoints;
        state.SetIterationTime(a.wall / 1000.0);
    }
    // Every quad comes in, whole or as the triangles of a fold: a reader
    // that left some out would be timed on less work.
    if (ourFaces < theirFaces || uvPoints < theirUVs) {
        state.SkipWithError("the import made fewer faces or UV points than tinyobjloader read");
        return;
    }
    double const cpuRatio = ours.cpu / theirs.cpu;
    double const firstRatio = Median(ratiosByOrder[0]);
    double const secondRatio = Median(ratiosByOrder[1]);
    state.counters["Import_ms"] = ours.wall;
    state.counters["TinyObjLoad_ms"] = theirs.wall;
    state.counters["ratio"] = ours.wall / theirs.wall;
    state.counters["Import_cpu_ms"] = ours.cpu;
    state.counters["TinyObjLoad_cpu_ms"] = theirs.cpu;
    state.counters["cpu_ratio"] = cpuRatio;
    state.counters["cpu_ratio_morva_first"] = firstRatio;
    state.counters["cpu_ratio_tinyobj_first"] = secondRatio;
    state.counters["target_ratio"] = target;
    state.counters["faces"] = double(ourFaces);
    state.counters["tinyobj_faces"] = double(theirFaces);
    state.counters["uv_points"] = double(uvPoints);
    state.counters["Import_faults"] = double(ours.faults) / ours.reads;
    state.counters["TinyObjLoad_faults"] = double(theirs.faults) / theirs.reads;
    // How far the order moves the ratio, against the lesser of the two.
    double const orderGap = std::abs(firstRatio - secondRatio) / std::max(std::min(firstRatio, secondRatio), 1e-9);
    state.counters["order_gap"] = orderGap;
    bool const met = cpuRatio <= target, orderMet = orderGap <= kOrderGap;
    std::fprintf(stderr,
                 "OBJ import, %s, %s: %ld faces, %ld UV points (tinyobjloader %ld faces, %ld texture "
                 "coordinates), processor %.1f ms against tinyobjloader's %.1f ms, cpu_ratio %.2f (target <= "
                 "%.2f, %s); median of the turns' ratios with Morva first %.2f, with tinyobjloader first %.2f, "
                 "apart by %.0f%% (target <= %.0f%%, %s); page faults a read %ld against %ld\n",
                 kGridNames[grid], setUp, ourFaces, uvPoints, theirFaces, theirUVs, ours.cpu, theirs.cpu, cpuRatio,
                 target, met ? "met" : "MISSED", firstRatio, secondRatio, orderGap * 100.0, kOrderGap * 100.0,
                 orderMet ? "met" : "MISSED", ours.faults / ours.reads, theirs.faults / theirs.reads);
    state.SetLabel(met && orderMet ? "" : "MISSED");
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

void BM_ObjImportLongFace(benchmark::State& state)
{
    CMisc misc;
    (void)Files(); // the scratch folder
    std::string const path = WriteLongFace("long_face.obj");
    double best = 1e30, grown = 0;
    long faces = 0;
    for (auto _ : state) {
        // What the heap kept from the reads before would hide the growth.
        malloc_trim(0);
        double const before = ResetPeak() ? PeakMB() : -1.0;
        SRead const t = ReadMs(path);
        if (t.wall < 0.0 || before < 0.0) {
            state.SkipWithError("the long face could not be read or measured");
            return;
        }
        best = std::min(best, t.wall);
        grown = std::max(grown, PeakMB() - before);
        faces = t.faces;
        state.SetIterationTime(t.wall / 1000.0);
    }
    state.counters["Import_ms"] = best;
    state.counters["peak_growth_MB"] = grown;
    state.counters["faces"] = double(faces);
    std::fprintf(stderr, "one face line of %ld corners: %.0f ms, peak memory up %.0f MB, %ld faces kept\n",
                 kLongFaceCorners, best, grown, faces);
    std::remove(path.c_str());
}

constexpr double kTarget = 1.0;

// Each turn forks two readers; 20 turns give each order 10. The fresh
// processes (the headline) first, then the warm heaps.
int const kRegistered = [] {
    char const* const names[kGrids] = {"NoUV", "UV", "SharedUV", "SteepUV"};
    for (EHeap heap : {kFreshProcess, kWarmHeap})
        for (EGrid grid : {kGentleOwnUVs, kGentleNoUVs, kGentleSharedUVs, kSteepOwnUVs}) {
            std::string const name =
                std::string("BM_ObjImport/") + names[grid] + (heap == kWarmHeap ? "_WarmHeap" : "");
            benchmark::RegisterBenchmark(name.c_str(), ObjImport, grid, heap, kTarget)
                ->Unit(benchmark::kMillisecond)
                ->Iterations(20)
                ->UseManualTime();
        }
    return 0;
}();

} // namespace

BENCHMARK(BM_ObjImportLongFace)->Unit(benchmark::kMillisecond)->Iterations(2)->UseManualTime();
