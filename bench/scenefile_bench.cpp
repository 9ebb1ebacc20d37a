// Saving and opening a whole document of 100 items. Lathe items do not exist
// yet, so each item is a quad mesh with the vertex grid of a 128-segment
// lathe of 64 rings (129 × 65 points, 128 × 64 quads).
#include "foundation/SFile.h"
#include "mesh/EditQMesh.h"
#include "mesh/MeshItems.h"
#include "render/BitmapFile.h"
#include "scene/Scene.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

constexpr long kItems = 100;
constexpr long kSegments = 128, kRings = 64;

std::string DocumentPath()
{
    return "/tmp/morva-bench-scenefile-" + std::to_string(::getpid()) + ".mrv";
}

void MakeGrid(CEditQMesh& mesh)
{
    long const across = kSegments + 1;
    for (long r = 0; r <= kRings; ++r) {
        for (long c = 0; c <= kSegments; ++c) {
            QPoint p;
            p.base = CVec3(float(c), float(r), 0.01f * float(r * c));
            mesh.Points().Add(p);
            QUVPoint uv;
            uv.uv = CVec2(float(c) / kSegments, float(r) / kRings);
            uv.index = r * across + c;
            mesh.UVPoints().Add(uv);
        }
    }
    for (long r = 0; r < kRings; ++r) {
        for (long c = 0; c < kSegments; ++c) {
            long const a = r * across + c, b = a + 1, d = a + across, e = d + 1;
            QFace face(a, b, e, d, a, b, e, d);
            mesh.Faces().Add(face);
        }
    }
}

// The scene every benchmark here shares, in a folder holding the default
// maps that each item's material loads.
CScene& Document()
{
    static CScene* scene = [] {
        std::filesystem::path const dir =
            std::filesystem::temp_directory_path() / ("morva-bench-maps-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
        unsigned char const pixels[8] = {90, 90, 90, 90, 90, 90, 0, 0};
        for (char const* name : {"maps_default.BMP", "baselights_default.BMP", "highlights_default.BMP",
                                 "maps_white.BMP", "maps_defaultmorva.BMP"})
            WriteBMP((dir / name).c_str(), pixels, 2, 1, 8);
        std::filesystem::current_path(dir);
        RegisterMeshItems();
        auto* s = new CScene;
        CEditQMesh mesh;
        MakeGrid(mesh);
        for (long i = 1; i <= kItems; ++i) {
            mesh.GetGroup().SetItemID(i);
            mesh.GetGroup().SetParentID(i > 1 ? 1 : -1);
            s->AddItem(&mesh);
        }
        return s;
    }();
    return *scene;
}

void BM_SaveDocument(benchmark::State& state)
{
    CScene& scene = Document();
    std::string const path = DocumentPath();
    for (auto _ : state)
        if (!scene.SaveChunkerFile(path.c_str()))
            state.SkipWithError("save failed");
    state.counters["bytes"] = double(std::filesystem::file_size(path));
    state.counters["items"] = double(scene.GetNumItems());
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(std::filesystem::file_size(path)));
}
BENCHMARK(BM_SaveDocument)->Unit(benchmark::kMillisecond);

void BM_OpenDocument(benchmark::State& state)
{
    CScene& scene = Document();
    std::string const path = DocumentPath();
    scene.SaveChunkerFile(path.c_str());
    for (auto _ : state)
        if (!scene.OpenChunkerFile(path.c_str()))
            state.SkipWithError("open failed");
    state.counters["bytes"] = double(std::filesystem::file_size(path));
    state.counters["items"] = double(scene.GetNumItems());
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(std::filesystem::file_size(path)));
    std::filesystem::remove(path);
}
BENCHMARK(BM_OpenDocument)->Unit(benchmark::kMillisecond);

} // namespace
