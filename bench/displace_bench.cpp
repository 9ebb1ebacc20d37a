// Reshaping a primitive of the size a detailed lathe reaches: one
// displacement pass over a painted map, and one smoothing pass.
#include "foundation/WinGeometry.h"
#include "render/GLDevice.h"
#include "scene/TriMesh.h"

#include <benchmark/benchmark.h>

namespace {

// (n + 1)² vertices and 2n² triangles over the unit square.
void MakeGrid(CTriMesh& mesh, int n)
{
    // For n = 64 this reserves 65 * 65 = 4,225 vertices and 8,192 triangles, the counts the two
    // loops below add.
    mesh.AllocateInternalBuffers(long(n + 1) * (n + 1), 2L * n * n);
    for (int r = 0; r <= n; ++r)
        for (int c = 0; c <= n; ++c) {
            SIMPLEVERTEX v(CVec3(float(c) / float(n), float(r) / float(n), 0.0f), CVec3(0, 0, 1));
            v.uv = CVec2(float(c) / float(n), float(r) / float(n));
            mesh.AddVert(v);
        }
    for (int r = 0; r < n; ++r)
        for (int c = 0; c < n; ++c) {
            // Vertices went in row by row, n + 1 to a row, which is what makes this index right.
            // The corners go in as two pairs along c, not around the rim: n = 64, r = 1, c = 0
            // gives 65, 66, 130, 131.
            auto const i = uint32_t(r * (n + 1) + c);
            mesh.AddQuad(CMorvaQuad(i, i + 1, i + uint32_t(n) + 1, i + uint32_t(n) + 2));
        }
}

void BM_ApplyDisplacementMap(benchmark::State& state)
{
    CTriMesh mesh;
    MakeGrid(mesh, int(state.range(0)));
    SGLTexture* map = CreateTexture(CPoint(512, 512));
    // The product wraps at 256, so each channel steps by 28 from one texel to the next and the map
    // is nowhere flat.
    for (long i = 0; i < 512L * 512L * 4; ++i)
        map->GetPixels()[i] = (unsigned char)(i * 7);
    for (auto _ : state)
        mesh.ApplyDisplacementMap(0.001f, -0.5f, map);
    map->Release();
    state.SetItemsProcessed(state.iterations() * mesh.GetVertexCount());
    state.SetLabel("items = vertices");
}
BENCHMARK(BM_ApplyDisplacementMap)->Arg(64)->Arg(256)->Unit(benchmark::kMicrosecond);

void BM_Smooth(benchmark::State& state)
{
    CTriMesh mesh;
    MakeGrid(mesh, int(state.range(0)));
    // One mesh serves all passes, each starting from the last one's result, so building the grid
    // stays untimed.
    for (auto _ : state)
        mesh.Smooth(0.1f);
    state.SetItemsProcessed(state.iterations() * mesh.GetTriangleCount());
    state.SetLabel("items = triangles");
}
BENCHMARK(BM_Smooth)->Arg(64)->Arg(256)->Unit(benchmark::kMicrosecond);

}  // namespace
