// The render mesh's per-frame and per-export work on a grid primitive of
// the size a detailed lathe reaches: buffer refill after an edit, a pick
// ray, and a 3DS export that must split.
#include "foundation/SFile.h"
#include "scene/TriMesh.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

// (n + 1)² vertices and 2n² triangles over the unit square.
void MakeGrid(CTriMesh& mesh, int n)
{
    // At n = 128 this reserves 129 x 129 = 16,641 vertices and 32,768 triangles; the long operands
    // keep the products out of int arithmetic.
    mesh.AllocateInternalBuffers(long(n + 1) * (n + 1), 2L * n * n);
    for (int r = 0; r <= n; ++r)
        for (int c = 0; c <= n; ++c) {
            SIMPLEVERTEX v(CVec3(float(c) / float(n), float(r) / float(n), 0.0f), CVec3(0, 0, -1));
            v.uv = CVec2(float(c) / float(n), float(r) / float(n));
            mesh.AddVert(v);
        }
    for (int r = 0; r < n; ++r)
        for (int c = 0; c < n; ++c) {
            auto const i = uint32_t(r * (n + 1) + c);
            // Vertices lie row by row, so the next row starts n + 1 further on. The corners go in
            // as two row pairs, not round the edge: with n = 128, r = 1, c = 2 they are 131, 132,
            // 260, 261.
            mesh.AddQuad(CMorvaQuad(i, i + 1, i + uint32_t(n) + 1, i + uint32_t(n) + 2));
        }
}

void BM_RebuildRenderMesh(benchmark::State& state)
{
    SGLDevice device;
    // The global only borrows this stack device, so it is cleared again before the function
    // returns.
    gD3D = &device;
    CTriMesh mesh;
    MakeGrid(mesh, int(state.range(0)));
    for (auto _ : state) {
        mesh.SetDirty();
        benchmark::DoNotOptimize(mesh.RebuildRenderMesh());
    }
    state.counters["triangles"] = double(mesh.GetTriangleCount());
    state.counters["wide_indices"] = mesh.GetRenderChunk().Is32BitIndices();
    state.SetItemsProcessed(state.iterations() * mesh.GetTriangleCount());
    gD3D = nullptr;
}
// The two sizes fall either side of what 16-bit indices can address: 16,641 vertices fit, 257 x
// 257 = 66,049 do not.
BENCHMARK(BM_RebuildRenderMesh)->Arg(128)->Arg(256)->Unit(benchmark::kMicrosecond);

void BM_RayTracePoint(benchmark::State& state)
{
    CTriMesh mesh;
    MakeGrid(mesh, int(state.range(0)));
    // Meets the grid's plane at distance 1, inside a cell rather than on its border: at n = 128,
    // column 47 and row 78.
    CRay const ray(CVec3(0.37f, 0.61f, -1.0f), CVec3(0, 0, 1));
    for (auto _ : state) {
        CVec3 point;
        float distance;
        benchmark::DoNotOptimize(mesh.RayTracePoint(ray, &point, &distance));
    }
    state.SetItemsProcessed(state.iterations() * mesh.GetTriangleCount());
    state.SetLabel("items = triangle tests");
}
BENCHMARK(BM_RayTracePoint)->Arg(128)->Arg(256)->Unit(benchmark::kMicrosecond);

void BM_Export3DS(benchmark::State& state)
{
    CTriMesh mesh;
    MakeGrid(mesh, int(state.range(0)));
    // A writable array, because mkstemp replaces the X's in place.
    char path[] = "/tmp/morva-bench-3ds-XXXXXX";
    int const fd = mkstemp(path);
    if (fd < 0) {
        state.SkipWithError("no temporary file");
        return;
    }
    close(fd);
    int objects = 0;
    long long bytes = 0;
    for (auto _ : state) {
        SFile file;
        file.Open(path, SFile::modeWrite);
        objects = mesh.Export3DSChunk(file, false, "Grid", nullptr);
        // Read while the file is still open; the position after the last write is the export's
        // size.
        bytes = file.GetPosition();
        file.Close();
    }
    std::remove(path);
    state.counters["objects"] = objects;
    state.SetBytesProcessed(state.iterations() * bytes);
}
// Both 66,049 vertices and 131,072 triangles exceed the 16-bit counts of a 3DS object.
BENCHMARK(BM_Export3DS)->Arg(256)->Unit(benchmark::kMillisecond);

}  // namespace
