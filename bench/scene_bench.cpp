// The scene's per-frame questions over a large scene: rebuilding the item
// tree, asking every item whether it lies below the selection (each item
// asks once a frame), walking the selection, and a pick.
#include "foundation/Trace.h"
#include "render/BitmapFile.h"
#include "scene/EditItem.h"
#include "scene/ItemFactory.h"
#include "scene/Scene.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <unistd.h>

namespace {

class BenchItem : public CEditItem {
public:
    uint32_t GetChunkID() const override { return CHUNK_EDIT_LATHE; }
    uint32_t GetVersion() const override { return 1; }
    CEditItem* Copy() const override
    {
        auto* item = new BenchItem;
        item->MakeEqual(this);
        return item;
    }
    CTriMesh* GetTriMesh() override { return nullptr; }
    void Rebuild() override {}
    void PrepareForRender() override {}
    void InitForRender() override {}
    void DrawPrims() override {}
    bool TestRay(CRay const&, float* distance, float*) override
    {
        *distance = 0.05f + 0.001f * static_cast<float>(GetItemID() % 40);
        return true;
    }
    SString GetTypeName() const override { return "Bench"; }
    SString GetActivity() const override { return "Object"; }
};

// The materials' default maps, in a folder of their own.
struct MapsFolder {
    MapsFolder()
    {
        char pattern[] = "/tmp/morva-scenebench-XXXXXX";
        if (::mkdtemp(pattern))
            dir = pattern;
        unsigned char const pixels[8] = {90, 90, 90, 90, 90, 90, 0, 0};
        for (char const* name : {"maps_default.BMP", "baselights_default.BMP", "highlights_default.BMP",
                                 "maps_white.BMP", "maps_defaultmorva.BMP"})
            WriteBMP((dir / name).c_str(), pixels, 2, 1, 8);
        std::filesystem::current_path(dir);
    }
    ~MapsFolder() { std::filesystem::remove_all(dir); }
    std::filesystem::path dir;
};

// n items in groups of ten: each group a chain of three under a head, the
// rest loose. The items arrive as a load brings them; the selection is the
// first head.
void Fill(CScene& scene, long n)
{
    static MapsFolder folder;
    CEditItemFactory::RegisterItem(CHUNK_EDIT_LATHE, []() -> CEditItem* { return new BenchItem; });
    for (long id = 1; id <= n; ++id) {
        auto* item = static_cast<CEditItem*>(scene.GetSubChunkReader(CHUNK_EDIT_LATHE, 1));
        item->GetGroup().SetItemID(id);
        long const inGroup = (id - 1) % 10;
        item->GetGroup().SetParentID(inGroup >= 1 && inGroup <= 3 ? id - 1 : -1);
    }
    scene.FillTree();
    scene.Select(scene.GetItem(0));
}

void BM_FillTree(benchmark::State& state)
{
    CScene scene;
    Fill(scene, state.range(0));
    for (auto _ : state) {
        scene.FillTree();
        benchmark::DoNotOptimize(scene.GetSceneTree());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_FillTree)->Arg(100)->Arg(1000)->Arg(10000);

// One frame's worth of ParentSelected, with the tree and selection unchanged.
void BM_BelowSelectionEveryItem(benchmark::State& state)
{
    CScene scene;
    Fill(scene, state.range(0));
    for (auto _ : state) {
        long below = 0;
        for (CEditItem* item : scene.GetItems())
            below += scene.IsBelowSelection(item);
        benchmark::DoNotOptimize(below);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_BelowSelectionEveryItem)->Arg(100)->Arg(1000)->Arg(10000);

// A selection change before every frame's questions.
void BM_BelowSelectionAfterReselect(benchmark::State& state)
{
    CScene scene;
    Fill(scene, state.range(0));
    long i = 0;
    for (auto _ : state) {
        scene.Select(scene.GetItem((i++ * 10) % scene.GetNumItems()));
        long below = 0;
        for (CEditItem* item : scene.GetItems())
            below += scene.IsBelowSelection(item);
        benchmark::DoNotOptimize(below);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_BelowSelectionAfterReselect)->Arg(100)->Arg(1000)->Arg(10000);

void BM_IterateSelection(benchmark::State& state)
{
    CScene scene;
    Fill(scene, state.range(0));
    for (auto _ : state) {
        long count = 0;
        scene.StartIterating();
        while (scene.GetNext())
            ++count;
        benchmark::DoNotOptimize(count);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_IterateSelection)->Arg(1000)->Arg(10000);

void BM_PickByRay(benchmark::State& state)
{
    CScene scene;
    Fill(scene, state.range(0));
    CRay const ray(CVec3(0, 0, -5), CVec3(0, 0, 1));
    for (auto _ : state) {
        scene.SelectEditItem(ray);
        benchmark::DoNotOptimize(scene.SelectedItem());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_PickByRay)->Arg(1000)->Arg(10000);

} // namespace
