// Saving and opening a whole document of 100 lathes at 128 segments. A lathe
// stores only its profile curve, so opening is mostly the rebuild of each
// primitive. The vertex count of the rebuilt meshes is reported.
#include "foundation/SFile.h"
#include "render/BitmapFile.h"
#include "scene/EditLathe.h"
#include "scene/MultiLineItems.h"
#include "scene/Scene.h"

#include "bench/Budget.h"

#include <chrono>
#include <cmath>

#include <benchmark/benchmark.h>

#include <cstring>
#include <filesystem>
#include <sys/mman.h>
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
    // The first open of the process also takes its memory from the system
    // page by page (the later ones reuse what the scene they replace gave
    // back); it is reported apart, since its cost is mostly the kernel's.
    static double const firstMs = [&] {
        auto const start = std::chrono::steady_clock::now();
        scene.OpenChunkerFile(path.c_str());
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    }();
    // Its anchor: fresh pages as many as the meshes' vertex and triangle
    // arrays hold, written once.
    static double const touchMs = [&] {
        size_t const bytes = size_t(Vertices(scene)) * (sizeof(SIMPLEVERTEX) + 2 * sizeof(CMorvaTri));
        auto const start = std::chrono::steady_clock::now();
        void* p = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (p == MAP_FAILED)
            return 0.0;
        std::memset(p, 1, bytes);
        benchmark::DoNotOptimize(p);
        ::munmap(p, bytes);
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    }();
    BudgetClock const clock;
    for (auto _ : state)
        if (!scene.OpenChunkerFile(path.c_str()))
            state.SkipWithError("open failed");
    clock.Label(state, "100-lathe document open", 400.0);
    state.counters["first_open_ms"] = firstMs;
    state.counters["fresh_pages_ms"] = touchMs;
    state.counters["bytes"] = double(std::filesystem::file_size(path));
    state.counters["items"] = double(scene.GetNumItems());
    state.counters["segments"] = double(scene.GetItem(0)->GetProperties().GetNumMeshSegments());
    state.counters["vertices"] = double(Vertices(scene));
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(std::filesystem::file_size(path)));
    std::filesystem::remove(path);
}
BENCHMARK(BM_OpenDocument)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace
