// Meshing the fine sphere solid of the voxelise benchmark beside OpenVDB's
// volumeToMesh of its level set at the same voxel size, and a whole
// subtraction (two spheres voxelised, subtracted, meshed) beside OpenVDB's
// two level sets, csgDifference and volumeToMesh; OpenVDB on one thread.
#include "solid/EditSolid.h"
#include "solid/SolidMesh.h"
#include "SolidBench.h"

#include <benchmark/benchmark.h>

#include <openvdb/tools/Composite.h>
#include <openvdb/tools/VolumeToMesh.h>
#include <tbb/global_control.h>

namespace {

// The second sphere of the subtraction sits this far along x.
constexpr float kApart = 0.4f;

struct Spheres {
    std::unique_ptr<SoupItem> a = FineSphere();
    std::unique_ptr<SoupItem> b = FineSphere(CVec3(kApart, 0, 0));
};

Spheres& TheSpheres()
{
    static Spheres spheres;
    return spheres;
}

size_t VdbMesh(const openvdb::FloatGrid& grid)
{
    std::vector<openvdb::Vec3s> points;
    std::vector<openvdb::Vec3I> tris;
    std::vector<openvdb::Vec4I> quads;
    openvdb::tools::volumeToMesh(grid, points, tris, quads, 0.0);
    return quads.size() + tris.size();
}

void BM_BuildSolidFine(benchmark::State& state)
{
    CEditSolid solid;
    solid.SetCellSize(kFine);
    solid.SolidFromItems({TheSpheres().a.get()});
    double best = 1e30;
    size_t faces = 0;
    for (auto _ : state) {
        auto const start = std::chrono::steady_clock::now();
        nsSolid::CMesh mesh;
        mesh.BuildSolid(solid.GetSolid(), 1.0f);
        faces = mesh.Faces().size();
        best = std::min(best, MsSince(start));
    }
    tbb::global_control one(tbb::global_control::max_allowed_parallelism, 1);
    auto grid = VdbLevelSet(*TheSpheres().a);
    double vdb = 1e30;
    size_t vdbFaces = 0;
    for (int i = 0; i < 3; ++i) {
        auto const start = std::chrono::steady_clock::now();
        vdbFaces = VdbMesh(*grid);
        vdb = std::min(vdb, MsSince(start));
    }
    state.counters["quads"] = double(faces);
    state.counters["openvdb_faces"] = double(vdbFaces);
    state.counters["morva_ms"] = best;
    state.counters["openvdb_ms"] = vdb;
    state.counters["vs_openvdb"] = vdb / best;
}
BENCHMARK(BM_BuildSolidFine)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_SubtractFine(benchmark::State& state)
{
    double best = 1e30;
    size_t faces = 0;
    for (auto _ : state) {
        auto const start = std::chrono::steady_clock::now();
        CEditSolid a, b;
        a.SetCellSize(kFine);
        b.SetCellSize(kFine);
        a.SolidFromItems({TheSpheres().a.get()});
        b.SolidFromItems({TheSpheres().b.get()});
        a.BooleanOp(&b, false);
        nsSolid::CMesh mesh;
        mesh.BuildSolid(a.GetSolid(), 1.0f);
        faces = mesh.Faces().size();
        best = std::min(best, MsSince(start));
    }
    tbb::global_control one(tbb::global_control::max_allowed_parallelism, 1);
    double vdb = 1e30;
    for (int i = 0; i < 2; ++i) {
        auto const start = std::chrono::steady_clock::now();
        auto a = VdbLevelSet(*TheSpheres().a);
        auto b = VdbLevelSet(*TheSpheres().b);
        openvdb::tools::csgDifference(*a, *b);
        benchmark::DoNotOptimize(VdbMesh(*a));
        vdb = std::min(vdb, MsSince(start));
    }
    state.counters["quads"] = double(faces);
    state.counters["morva_ms"] = best;
    state.counters["openvdb_ms"] = vdb;
    state.counters["vs_openvdb"] = vdb / best;
}
BENCHMARK(BM_SubtractFine)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
