// Reading OBJ text into the quad mesh's arrays, beside tinyobjloader's
// LoadObj on the same file in the same run: a 512 x 512-quad grid with
// texture coordinates (263,169 "v" and "vt" lines, 262,144 "f" lines of v/vt
// corners), the same grid without them, and the grid under a tiled map (four
// "vt" lines, each point naming the one of its row and column parity: every
// texture coordinate is shared by a quarter of the points, so all but four
// points take a copy of theirs, as in a model mapped with one coordinate).
// Target: at least as fast on each.
#include "app/Misc.h"
#include "foundation/SFile.h"
#include "mesh/EditQMesh.h"
#include "support/MapsFolder.h"

#include "ProcessClock.h"

#include <benchmark/benchmark.h>
#include <tiny_obj_loader.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr int kGrid = 512;

enum EUVs { kNoUVs, kOwnUVs, kSharedUVs };

// The "vt" line of a point of the tiled map.
int Tile(int row, int column)
{
    return 1 + (column & 1) + 2 * (row & 1);
}

// Writes the grid; with kOwnUVs each corner names its point's "vt" line,
// with kSharedUVs the tile corner of its point's parity.
std::string WriteGrid(char const* name, EUVs uvs)
{
    std::FILE* f = std::fopen(name, "w");
    if (!f)
        return std::string();
    int const n = kGrid + 1;
    for (int r = 0; r < n; ++r)
        for (int c = 0; c < n; ++c)
            std::fprintf(f, "v %.6f %.6f %.6f\n", double(c) / kGrid, double(r) / kGrid, 0.01 * ((r * 7 + c * 3) % 11));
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

struct SFiles {
    SFiles()
        : paths{WriteGrid("grid.obj", kNoUVs), WriteGrid("grid_uv.obj", kOwnUVs),
                WriteGrid("grid_shared_uv.obj", kSharedUVs)}
    {
    }
    MapsFolder maps; // made first: the files go into its scratch folder
    std::string paths[3];
};

SFiles& Files()
{
    static SFiles files;
    return files;
}

// Wall and processor milliseconds of one read.
struct STimes {
    double wall = -1.0;
    double cpu = -1.0;
};

STimes Since(ProcessClock const& clock)
{
    return STimes{clock.WallSeconds() * 1e3, clock.CpuSecondsSince() * 1e3};
}

STimes ImportMs(std::string const& path, long* faces, long* uvPoints)
{
    CEditQMesh mesh;
    ProcessClock const start;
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
    ProcessClock const start;
    bool const ok = tinyobj::LoadObj(&attrib, &shapes, &materials, &warn, &err, path.c_str(), nullptr, false);
    STimes const ms = Since(start);
    *faces = 0;
    for (tinyobj::shape_t const& s : shapes)
        *faces += long(s.mesh.num_face_vertices.size());
    return ok ? ms : STimes();
}

// Best of each over the iterations, taken in turns so that the machine's
// load falls on both alike.
void ObjImport(benchmark::State& state, EUVs uvs)
{
    CMisc misc;
    std::string const& path = Files().paths[uvs];
    double ours = 1e30, theirs = 1e30, oursCpu = 1e30, theirsCpu = 1e30;
    long ourFaces = 0, theirFaces = 0, uvPoints = 0;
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
        state.SetIterationTime(a.wall / 1000.0);
    }
    state.counters["ObjImport_ms"] = ours;
    state.counters["TinyObjLoad_ms"] = theirs;
    state.counters["ratio"] = ours / theirs;
    state.counters["ObjImport_cpu_ms"] = oursCpu;
    state.counters["TinyObjLoad_cpu_ms"] = theirsCpu;
    state.counters["cpu_ratio"] = oursCpu / theirsCpu;
    state.counters["target_ratio"] = 1.0;
    state.counters["faces"] = double(ourFaces);
    state.counters["tinyobj_faces"] = double(theirFaces);
    state.counters["uv_points"] = double(uvPoints);
}

void BM_ObjImportUV(benchmark::State& state) { ObjImport(state, kOwnUVs); }
void BM_ObjImportNoUV(benchmark::State& state) { ObjImport(state, kNoUVs); }
void BM_ObjImportSharedUV(benchmark::State& state) { ObjImport(state, kSharedUVs); }

} // namespace

BENCHMARK(BM_ObjImportUV)->Unit(benchmark::kMillisecond)->Iterations(15)->UseManualTime();
BENCHMARK(BM_ObjImportNoUV)->Unit(benchmark::kMillisecond)->Iterations(15)->UseManualTime();
BENCHMARK(BM_ObjImportSharedUV)->Unit(benchmark::kMillisecond)->Iterations(15)->UseManualTime();
