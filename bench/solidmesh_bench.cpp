// Meshing the fine sphere solid of the voxelise benchmark beside OpenVDB's
// volumeToMesh of its level set at the same voxel size (both a quad mesh of
// the same surface, about 480,000 quads), and a whole subtraction (two
// spheres voxelised, subtracted, meshed) beside OpenVDB's two level sets,
// csgDifference and volumeToMesh; OpenVDB on one thread, as Morva runs.
// Each iteration runs the two in turn, so both meet the same load; the best
// processor time of each is compared, and the label says whether the
// ratio met its target.
#include "solid/EditSolid.h"
#include "solid/SolidMesh.h"
#include "Budget.h"
#include "ProcessClock.h"
#include "SolidBench.h"

#include <benchmark/benchmark.h>

#include <openvdb/tools/Composite.h>
#include <openvdb/tools/VolumeToMesh.h>
#include <tbb/global_control.h>

#include <algorithm>
#include <cstdio>

namespace {

// The second sphere of the subtraction sits this far along x.
constexpr float kApart = 0.4f;
// How many times OpenVDB's speed each must reach.
constexpr double kMeshTarget = 1.3;
constexpr double kSubtractTarget = 2.0;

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

// Processor milliseconds of one call.
template <class F>
double CpuMs(F&& f)
{
    double const start = ProcessClock::CpuSeconds();
    f();
    return (ProcessClock::CpuSeconds() - start) * 1e3;
}

// The best of each side, their ratio and the target in the counters and
// the label.
void Report(benchmark::State& state, char const* what, double morvaMs, double vdbMs, double target)
{
    double const ratio = vdbMs / morvaMs;
    state.counters["morva_cpu_ms"] = morvaMs;
    state.counters["openvdb_cpu_ms"] = vdbMs;
    state.counters["vs_openvdb"] = ratio;
    char label[160];
    std::snprintf(label, sizeof label, "%s %.1f ms, OpenVDB %.1f ms (cpu): %.2fx, %s", what, morvaMs, vdbMs, ratio,
                  AtLeast(ratio, target, "x").c_str());
    state.SetLabel(label);
}

void BM_BuildSolidFine(benchmark::State& state)
{
    tbb::global_control one(tbb::global_control::max_allowed_parallelism, 1);
    CEditSolid solid;
    solid.SetCellSize(kFine);
    solid.SolidFromItems({TheSpheres().a.get()});
    auto grid = VdbLevelSet(*TheSpheres().a);
    double morva = 1e30, vdb = 1e30;
    size_t faces = 0, vdbFaces = 0;
    for (auto _ : state) {
        morva = std::min(morva, CpuMs([&] {
                             nsSolid::CMesh mesh;
                             mesh.BuildSolid(solid.GetSolid(), 1.0f);
                             faces = mesh.Faces().size();
                         }));
        vdb = std::min(vdb, CpuMs([&] { vdbFaces = VdbMesh(*grid); }));
    }
    state.counters["quads"] = double(faces);
    state.counters["openvdb_faces"] = double(vdbFaces);
    Report(state, "mesh", morva, vdb, kMeshTarget);
}
BENCHMARK(BM_BuildSolidFine)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_SubtractFine(benchmark::State& state)
{
    tbb::global_control one(tbb::global_control::max_allowed_parallelism, 1);
    double morva = 1e30, vdb = 1e30;
    size_t faces = 0, vdbFaces = 0;
    for (auto _ : state) {
        morva = std::min(morva, CpuMs([&] {
                             CEditSolid a, b;
                             a.SetCellSize(kFine);
                             b.SetCellSize(kFine);
                             a.SolidFromItems({TheSpheres().a.get()});
                             b.SolidFromItems({TheSpheres().b.get()});
                             a.BooleanOp(&b, false);
                             nsSolid::CMesh mesh;
                             mesh.BuildSolid(a.GetSolid(), 1.0f);
                             faces = mesh.Faces().size();
                         }));
        vdb = std::min(vdb, CpuMs([&] {
                           auto a = VdbLevelSet(*TheSpheres().a);
                           auto b = VdbLevelSet(*TheSpheres().b);
                           openvdb::tools::csgDifference(*a, *b);
                           vdbFaces = VdbMesh(*a);
                       }));
    }
    state.counters["quads"] = double(faces);
    state.counters["openvdb_faces"] = double(vdbFaces);
    Report(state, "subtract", morva, vdb, kSubtractTarget);
}
BENCHMARK(BM_SubtractFine)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
