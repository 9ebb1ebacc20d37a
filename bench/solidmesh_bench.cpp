// Meshing the fine sphere solid of the voxelise benchmark beside OpenVDB's
// volumeToMesh of its level set at the same voxel size, and a whole
// subtraction (two spheres voxelised, subtracted, meshed) beside OpenVDB's
// two level sets, csgDifference and volumeToMesh; OpenVDB on one thread.
#include "solid/EditSolid.h"
#include "solid/SolidMesh.h"
#include "solid/SolidTestItems.h"

#include <benchmark/benchmark.h>

#include <openvdb/openvdb.h>
#include <openvdb/tools/Composite.h>
#include <openvdb/tools/MeshToVolume.h>
#include <openvdb/tools/VolumeToMesh.h>
#include <tbb/global_control.h>

#include <chrono>
#include <memory>

namespace {

// The "Fine" cell size of the merge properties.
constexpr float kFine = 0.005f;
// OpenVDB's narrow band, in voxels each side.
constexpr float kHalfWidth = 3.0f;
// The second sphere of the subtraction sits this far along x.
constexpr float kApart = 0.4f;

struct Spheres {
    std::unique_ptr<SoupItem> a{MakeIcosphere(6, 0.8f)};
    std::unique_ptr<SoupItem> b{MakeIcosphere(6, 0.8f, CVec3(kApart, 0, 0))};
};

Spheres& TheSpheres()
{
    static Spheres spheres;
    return spheres;
}

double Ms(std::chrono::steady_clock::time_point since)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - since).count();
}

openvdb::FloatGrid::Ptr LevelSet(const SoupItem& soup)
{
    std::vector<openvdb::Vec3s> points;
    for (const CVec3& p : soup.positions)
        points.emplace_back(p.x, p.y, p.z);
    std::vector<openvdb::Vec3I> tris;
    for (size_t i = 0; i < soup.triangles.size(); i += 3)
        tris.emplace_back(soup.triangles[i], soup.triangles[i + 1], soup.triangles[i + 2]);
    std::vector<openvdb::Vec4I> quads;
    auto xform = openvdb::math::Transform::createLinearTransform(kFine);
    return openvdb::tools::meshToLevelSet<openvdb::FloatGrid>(*xform, points, tris, quads, kHalfWidth);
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
        best = std::min(best, Ms(start));
    }
    tbb::global_control one(tbb::global_control::max_allowed_parallelism, 1);
    openvdb::initialize();
    auto grid = LevelSet(*TheSpheres().a);
    double vdb = 1e30;
    size_t vdbFaces = 0;
    for (int i = 0; i < 3; ++i) {
        auto const start = std::chrono::steady_clock::now();
        vdbFaces = VdbMesh(*grid);
        vdb = std::min(vdb, Ms(start));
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
        best = std::min(best, Ms(start));
    }
    tbb::global_control one(tbb::global_control::max_allowed_parallelism, 1);
    openvdb::initialize();
    double vdb = 1e30;
    for (int i = 0; i < 2; ++i) {
        auto const start = std::chrono::steady_clock::now();
        auto a = LevelSet(*TheSpheres().a);
        auto b = LevelSet(*TheSpheres().b);
        openvdb::tools::csgDifference(*a, *b);
        benchmark::DoNotOptimize(VdbMesh(*a));
        vdb = std::min(vdb, Ms(start));
    }
    state.counters["quads"] = double(faces);
    state.counters["morva_ms"] = best;
    state.counters["openvdb_ms"] = vdb;
    state.counters["vs_openvdb"] = vdb / best;
}
BENCHMARK(BM_SubtractFine)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
