// Voxelising a fine sphere (81,920 triangles, radius 0.8, cells of 0.005:
// about 37 million cells) beside OpenVDB's narrow-band level set of the same
// triangles at the same voxel size, one thread; and drawing the solid's
// surface voxels beside a bare glDrawArrays of the same points.
#include "render/GLDevice.h"
#include "solid/EditSolid.h"
#include "support/EglContext.h"
#include "SolidBench.h"

#include <benchmark/benchmark.h>

#include <GL/gl.h>
#include <tbb/global_control.h>

namespace {

constexpr int kViewW = 1024, kViewH = 768;

SoupItem& TheSphere()
{
    static std::unique_ptr<SoupItem> sphere = FineSphere();
    return *sphere;
}

void BM_VoxeliseSphereFine(benchmark::State& state)
{
    double best = 1e30;
    size_t voxels = 0;
    for (auto _ : state) {
        auto const start = std::chrono::steady_clock::now();
        CEditSolid solid;
        solid.SetCellSize(kFine);
        solid.SolidFromItems({&TheSphere()});
        voxels = solid.GetSolid().Voxels().Size();
        best = std::min(best, MsSince(start));
    }
    tbb::global_control one(tbb::global_control::max_allowed_parallelism, 1);
    double vdb = 1e30;
    for (int i = 0; i < 2; ++i) {
        auto const start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(VdbLevelSet(TheSphere())->activeVoxelCount());
        vdb = std::min(vdb, MsSince(start));
    }
    state.counters["voxels"] = double(voxels);
    state.counters["morva_ms"] = best;
    state.counters["openvdb_ms"] = vdb;
    state.counters["vs_openvdb"] = vdb / best;
}
BENCHMARK(BM_VoxeliseSphereFine)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_PointCloudDraw(benchmark::State& state)
{
    EglContext gl(kViewW, kViewH);
    if (!gl.Ok()) {
        state.SkipWithError(gl.Error().c_str());
        return;
    }
    SGLDevice device;
    SGLDevice* saved = gD3D;
    gD3D = &device;
    device.SetWindowSize(kViewW, kViewH);
    CMat4 world, view, projection;
    CVec3 eye(0, 0, -3), at(0, 0, 0), up(0, 1, 0);
    D3DXMatrixLookAtLH(&view, &eye, &at, &up);
    D3DXMatrixPerspectiveFovLH(&projection, 1.0f, float(kViewW) / kViewH, 0.5f, 10.0f);
    device.SetTransform(D3DTS_PROJECTION, &projection);
    device.SetTransform(D3DTS_VIEW, &view);
    device.SetTransform(D3DTS_WORLD, &world);

    CEditSolid solid;
    solid.SetCellSize(kFine);
    solid.SolidFromItems({&TheSphere()});
    long const count = solid.GetPointCloud().GetCount();
    const unsigned char* bytes = solid.GetPointCloud().GetBuffer()->GetBytes();

    // The bare client-array draw of the same points, run in turn with the
    // program's so both meet the same load; the best of each is compared.
    auto bareDraw = [&] {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glEnableClientState(GL_VERTEX_ARRAY);
        glEnableClientState(GL_COLOR_ARRAY);
        glVertexPointer(3, GL_FLOAT, 28, bytes);
        glColorPointer(GL_BGRA, GL_UNSIGNED_BYTE, 28, bytes + 24);
        glDrawArrays(GL_POINTS, 0, GLsizei(count));
        glDisableClientState(GL_COLOR_ARRAY);
        glDisableClientState(GL_VERTEX_ARRAY);
        glFinish();
    };
    double morva = 1e30, bare = 1e30;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        solid.InitForRender();
        solid.DrawPrims();
        glFinish();
        morva = std::min(morva, MsSince(start));
        start = std::chrono::steady_clock::now();
        bareDraw();
        bare = std::min(bare, MsSince(start));
    }
    gD3D = saved;
    state.counters["points"] = double(count);
    state.counters["morva_ms"] = morva;
    state.counters["gl_ms"] = bare;
    state.counters["vs_gl"] = bare / morva;
}
BENCHMARK(BM_PointCloudDraw)->Unit(benchmark::kMillisecond)->Iterations(60);

} // namespace
