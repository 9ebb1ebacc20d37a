// The paint box's bakes as a user waits for them (no progress display): a
// 1024 x 1024 Morva map on a flat 256 x 256-quad grid, against a child of
// 100,000 triangles, a rolling height field that lies within the reach over
// the whole grid. BakeAdd casts one ray a texel, BakeShadow four; each
// reports texel rays a second (items per second) against the target of a
// million, machine preparation included, judged on the least processor time
// of its bakes.
#include "app/Misc.h"
#include "mesh/EditQMesh.h"
#include "mesh/ImagePaintBox.h"
#include "mesh/ImageSet.h"
#include "render/BitmapFile.h"
#include "render/GLDevice.h"
#include "scene/ObjProperties.h"
#include "scene/Scene.h"
#include "solid/ApplyMachine.h"
#include "support/MapsFolder.h"
#include "support/PrimHolderItem.h"
#include "support/QMeshGrid.h"

#include "bench/Budget.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <vector>

namespace {

constexpr int kGrid = 256;
constexpr int kMapSide = 1024;
// 250 x 200 cells of two triangles.
constexpr int kFieldColumns = 250;
constexpr int kFieldRows = 200;
constexpr float kDisplacement = 0.25f;
constexpr double kTargetRaysPerSecond = 1.0e6;

// The child: heights between 0.05 and 0.15 above the grid.
std::vector<Triangle> HeightField()
{
    auto point = [](int c, int r) {
        float const x = float(c) / kFieldColumns, y = float(r) / kFieldRows;
        return CVec3(x, y, 0.1f + 0.05f * std::sin(9.0f * x) * std::cos(7.0f * y));
    };
    std::vector<Triangle> tris;
    tris.reserve(size_t(kFieldColumns) * kFieldRows * 2);
    for (int r = 0; r < kFieldRows; ++r)
        for (int c = 0; c < kFieldColumns; ++c) {
            tris.push_back({point(c, r), point(c + 1, r), point(c + 1, r + 1)});
            tris.push_back({point(c, r), point(c + 1, r + 1), point(c, r + 1)});
        }
    return tris;
}

// The scene of both bakes, made once: the selected grid with its map
// prepared for painting, and the height field below it in the tree.
struct SBakeScene {
    SBakeScene()
    {
        std::vector<unsigned char> grey(size_t(BmpRowBytes(kMapSide)) * kMapSide, 100);
        WriteBMP("morva.bmp", grey.data(), kMapSide, kMapSide, BmpRowBytes(kMapSide));
        CEditQMesh mesh;
        MakeQMeshGrid(mesh, kGrid);
        mesh.GetGroup().SetItemID(1);
        mesh.GetProperties().SetOPF(OPF_DISPLACEMENT, kDisplacement);
        scene.AddItem(&mesh);
        parent = scene.SelectedItem();
        box.SetActiveTextureType(MAP_KIND_MORVA);
        box.ExecuteMessage("LoadTexture:morva.bmp");
        auto* field = new PrimHolderItem(HeightField());
        field->GetGroup().SetItemID(2);
        field->GetGroup().SetParentID(1);
        scene.AppendItem(field);
        FaceUp();
        box.PrepareImage(true);
    }

    // The sweep reads the grid's normals; the rebuild after loading the map
    // may have tilted them with its displacement.
    void FaceUp()
    {
        auto* mesh = static_cast<CEditQMesh*>(parent);
        for (long i = 0; i < mesh->Points().GetCount(); ++i)
            mesh->Points()[i].normal = CVec3(0, 0, 1);
    }

    bool Ready() const { return parent && box.target && box.width == kMapSide && box.height == kMapSide; }

    MapsFolder folder;
    CMisc misc;
    CScene scene;
    CImagePaintBox box;
    CEditItem* parent = nullptr;
};

SBakeScene& Scene()
{
    static SBakeScene scene;
    return scene;
}

void RunBakeBench(benchmark::State& state, void (*bake)(CImagePaintBox&), double raysPerTexel)
{
    SBakeScene& s = Scene();
    if (!s.Ready()) {
        state.SkipWithError("the bake scene could not be made");
        return;
    }
    double const rays = raysPerTexel * double(kMapSide) * kMapSide;
    SBestMs best;
    for (auto _ : state)
        best.Time([&] { bake(s.box); });
    double const perSecond = rays / (best.cpu * 1e-3), wallPerSecond = rays / (best.wall * 1e-3);
    state.SetItemsProcessed(int64_t(rays) * int64_t(state.iterations()));
    state.counters["ratio"] = perSecond / kTargetRaysPerSecond;
    state.counters["triangles"] = double(kFieldColumns) * kFieldRows * 2;
    // The last bake's work per ray: the machine's statistics.
    state.counters["tests_per_ray"] = double(g_NUM_INTERSECTIONS) / rays;
    state.counters["cells_per_ray"] = double(g_NUM_CELLS) / rays;
    state.counters["repeats_per_ray"] = double(g_NUM_DUPLICATES) / rays;
    char label[160];
    std::snprintf(label, sizeof label, "best %.2f M rays/s, cpu %.2f M %s", wallPerSecond * 1e-6, perSecond * 1e-6,
                  AtLeast(perSecond * 1e-6, kTargetRaysPerSecond * 1e-6, " M").c_str());
    state.SetLabel(label);
}

void BakeAdd(benchmark::State& state)
{
    RunBakeBench(state, [](CImagePaintBox& box) { box.ApplyChildren(true); }, 1.0);
}

void BakeShadow(benchmark::State& state)
{
    RunBakeBench(state, [](CImagePaintBox& box) { box.ShadowChildren(); }, 4.0);
}

} // namespace

BENCHMARK(BakeAdd)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BakeShadow)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
