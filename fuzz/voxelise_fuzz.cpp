// Voxelises a triangle soup read from the bytes (any floats: NaN, infinity,
// huge, zero area) under a low cell limit, then subtracts, intersects and
// meshes the result: every input must finish.
#include "solid/EditSolid.h"
#include "tests/solid/SolidTestItems.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// Grids stay small so each input runs quickly.
constexpr double kFuzzCellLimit = 30000.0;
// At most this many triangles an input.
constexpr size_t kMaxTriangles = 64;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size)
{
    if (size < 4)
        return 0;
    g_SolidCellLimit = kFuzzCellLimit;
    float cell;
    std::memcpy(&cell, data, 4);
    data += 4, size -= 4;
    SoupItem soup;
    size_t const n = std::min(size / 36, kMaxTriangles) * 3;
    soup.positions.resize(n);
    if (n)
        std::memcpy(soup.positions.data(), data, n * 12);
    for (size_t i = 0; i < n; ++i)
        soup.triangles.push_back(static_cast<uint32_t>(i));

    CEditSolid a;
    a.SetCellSize(cell);
    a.SolidFromItems({&soup});
    CEditSolid b;
    b.SetCellSize(0.1f);
    b.SolidFromItems({&soup});
    std::unique_ptr<CEditItem> copy(a.Copy());
    a.BooleanOp(&b, (size & 1) != 0);
    static_cast<CEditSolid*>(copy.get())->BooleanOp(&a, (size & 1) == 0);
    long const tris = a.NumExportTris(), verts = a.NumExportVerts();
    std::vector<uint32_t> indices(static_cast<size_t>(tris) * 3);
    std::vector<PN_UV_VERTEX> vertices(static_cast<size_t>(verts));
    a.FillBuffers(indices.data(), vertices.data(), 0, false);
    return 0;
}
