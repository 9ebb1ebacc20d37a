// Skin weights over a posed mesh: building the weights of a grid of 129 x 129
// vertices towards a network of one bone and its child bones, and applying
// them on every rebuild while posing. The Time column is one whole pass.
#include "app/Editor.h"
#include "app/Misc.h"
#include "foundation/SimpleVertex.h"
#include "scene/BoneData.h"
#include "scene/SkinData.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

class BenchBone : public CBoneData {
public:
    BenchBone(CVec3 start, CVec3 end) { SetShape(start, end, 0.4f, 0.3f); }
    CMat4 const& GetSkinMatrix() const override { return world; }
    CMat4 world;
};

// A root bone up the y axis and the given number of child bones fanning out
// from its end.
struct Rig {
    explicit Rig(int children)
    {
        bones.push_back(std::make_unique<BenchBone>(CVec3(0, 0, 0), CVec3(0, 2, 0)));
        for (int i = 0; i < children; ++i) {
            float const a = 6.2831853f * float(i) / float(children);
            bones.push_back(std::make_unique<BenchBone>(CVec3(0, 2, 0), CVec3(std::cos(a), 3, std::sin(a))));
            bones.back()->SetParentBone(bones.front().get());
        }
        for (auto& bone : bones)
            network.push_back(bone.get());
    }
    std::vector<std::unique_ptr<BenchBone>> bones;
    std::vector<CBoneData*> network;
};

// A cylinder of 129 rings of 129 vertices around the rig.
std::vector<SIMPLEVERTEX> Mesh()
{
    std::vector<SIMPLEVERTEX> v(129 * 129);
    for (int r = 0; r < 129; ++r)
        for (int c = 0; c < 129; ++c) {
            float const a = 6.2831853f * float(c) / 128.0f;
            v[r * 129 + c].position = CVec3(0.5f * std::cos(a), 3.0f * float(r) / 128.0f, 0.5f * std::sin(a));
        }
    return v;
}

void BM_SkinBuild(benchmark::State& state)
{
    Rig rig(static_cast<int>(state.range(0)));
    std::vector<SIMPLEVERTEX> mesh = Mesh();
    for (auto _ : state) {
        CSkinData skin;
        benchmark::DoNotOptimize(skin.Build(rig.network, &mesh[0].position, long(mesh.size()), sizeof(SIMPLEVERTEX)));
    }
    state.counters["bones"] = double(rig.network.size());
    state.counters["points"] = double(mesh.size());
}
BENCHMARK(BM_SkinBuild)->Arg(1)->Arg(4)->Arg(16)->Unit(benchmark::kMillisecond);

void BM_SkinApply(benchmark::State& state)
{
    CMisc misc;
    CEditor editor;
    misc.options[OP_POSING_MODE] = 1;
    Rig rig(static_cast<int>(state.range(0)));
    for (auto& bone : rig.bones)
        D3DXMatrixRotationY(&bone->world, 0.3f);
    std::vector<SIMPLEVERTEX> const rest = Mesh();
    CSkinData skin;
    skin.Build(rig.network, &rest[0].position, long(rest.size()), sizeof(SIMPLEVERTEX));
    std::vector<SIMPLEVERTEX> mesh = rest;
    for (auto _ : state) {
        mesh = rest;
        skin.Apply(&mesh[0].position, long(mesh.size()), sizeof(SIMPLEVERTEX));
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_SkinApply)->Arg(1)->Arg(4)->Arg(16)->Unit(benchmark::kMillisecond);

} // namespace
