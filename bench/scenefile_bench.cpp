// Saving and opening a whole document of 100 lathes at 128 segments. A lathe
// stores only its profile curve, so opening is mostly the rebuild of each
// primitive. The vertex count of the rebuilt meshes is reported.
#include "foundation/SFile.h"
#include "render/BitmapFile.h"
#include "scene/EditLathe.h"
#include "scene/MultiLineItems.h"
#include "scene/Scene.h"

#include "bench/Budget.h"

#include <cmath>

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

constexpr long kItems = 100;
constexpr long kSegments = 128;
constexpr long kProfilePoints = 100;

std::string DocumentPath()
{
    return "/tmp/morva-bench-scenefile-" + std::to_string(::getpid()) + ".mrv";
}

// A vase profile; the lathe turns it about the line joining its ends.
void MakeLathe(CEditLathe& lathe)
{
    CPolyLine profile;
    for (long k = 0; k < kProfilePoints; ++k) {
        float const t = float(k) / float(kProfilePoints - 1);
        float const r = 0.3f + 0.5f * std::sin(t * 3.14159265f) + 0.1f * std::sin(t * 17.0f);
        profile.AddPoint(CVec3(r, 2.0f * t, 0.0f));
    }
    CEditCurve curve(profile, CVec3(0, 0, 1));
    lathe.GetCurves().Add(curve);
    // 252 r² + 4 segments.
    lathe.GetProperties().PrivateSetMorvaResolution(std::sqrt((float(kSegments - 4) + 0.5f) / 252.0f));
    lathe.SetRebuild(true);
    lathe.Rebuild();
}

long Vertices(CScene& scene)
{
    long n = 0;
    for (CEditItem* item : scene.GetItems())
        n += item->NumExportVerts();
    return n;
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
        RegisterMultiLineItems();
        auto* s = new CScene;
        CEditLathe lathe;
        MakeLathe(lathe);
        for (long i = 1; i <= kItems; ++i) {
            lathe.GetGroup().SetItemID(i);
            lathe.GetGroup().SetParentID(i > 1 ? 1 : -1);
            s->AddItem(&lathe);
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
    BudgetClock const clock;
    for (auto _ : state)
        if (!scene.OpenChunkerFile(path.c_str()))
            state.SkipWithError("open failed");
    clock.Label(state, "100-lathe document open", 400.0);
    state.counters["bytes"] = double(std::filesystem::file_size(path));
    state.counters["items"] = double(scene.GetNumItems());
    state.counters["segments"] = double(scene.GetItem(0)->GetProperties().GetNumMeshSegments());
    state.counters["vertices"] = double(Vertices(scene));
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(std::filesystem::file_size(path)));
    std::filesystem::remove(path);
}
BENCHMARK(BM_OpenDocument)->Unit(benchmark::kMillisecond);

} // namespace
