// The two hot tests of the ray tracer and the voxeliser: ten million calls
// each; the Time column is the cost of one call in ns.
#include "foundation/Geometry.h"
#include "foundation/SimpleVertex.h"

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

namespace {

// The wrap by mask in both loops needs a power of two: at i = 4095, 4096 & 4095 gives 0.
const int kCases = 4096; // a power of two, cycled through
const int64_t kCalls = 10000000;

CVec3 RandomPoint(std::mt19937& rng, float range)
{
    std::uniform_real_distribution<float> d(-range, range);
    return CVec3(d(rng), d(rng), d(rng));
}

void BM_RayTriangle(benchmark::State& state)
{
    std::mt19937 rng(1);
    // Sized in full before the loop: each triangle is built from addresses inside this vector, and
    // growing it would move the vertices.
    std::vector<SIMPLEVERTEX> vertices(3 * kCases);
    std::vector<STraceTri> triangles;
    std::vector<CRay> rays;
    triangles.reserve(kCases);
    for (int i = 0; i < kCases; ++i) {
        for (int k = 0; k < 3; ++k)
            vertices[3 * i + k].position = RandomPoint(rng, 1.0f);
        triangles.emplace_back(&vertices[3 * i], &vertices[3 * i + 1], &vertices[3 * i + 2], i & 1);
        // Aimed near the triangle so that about half the tests hit.
        const CVec3 origin = RandomPoint(rng, 5.0f);
        // The middle of the first edge, shifted by up to 0.3 on each axis, so the aim falls to
        // either side of that edge. The direction below is not normalised; its length is the
        // distance from origin to target.
        const CVec3 target = (vertices[3 * i].position + vertices[3 * i + 1].position) * 0.5f + RandomPoint(rng, 0.3f);
        rays.emplace_back(origin, target - origin);
    }
    int64_t hits = 0;
    int i = 0;
    for (auto _ : state) {
        float u, v, t;
        unsigned char back;
        hits += rays[i].IntersectTri(&triangles[i], u, v, t, back);
        benchmark::DoNotOptimize(t);
        i = (i + 1) & (kCases - 1);
    }
    // 10,000,000 calls are 2441 full rounds of the 4096 cases plus 1664 more, so the first 1664
    // cases weigh slightly more in the fraction.
    state.counters["hit_fraction"] = static_cast<double>(hits) / static_cast<double>(state.iterations());
    state.SetLabel("ns per ray/triangle test");
}
BENCHMARK(BM_RayTriangle)->Iterations(kCalls)->Unit(benchmark::kNanosecond);

void BM_TriBoxOverlap(benchmark::State& state)
{
    std::mt19937 rng(2);
    struct Case {
        CVec3 centre, half, a, b, c;
    };
    std::vector<Case> cases;
    std::uniform_real_distribution<float> size(0.05f, 1.0f);
    for (int i = 0; i < kCases; ++i) {
        // One anchor shared by the three corners keeps each within 1 of it per axis, while the
        // anchor itself may lie up to 1.5 from the origin, so near and distant triangles both
        // occur.
        const CVec3 anchor = RandomPoint(rng, 1.5f);
        cases.push_back({RandomPoint(rng, 0.5f), CVec3(size(rng), size(rng), size(rng)), anchor + RandomPoint(rng, 1.0f),
                         anchor + RandomPoint(rng, 1.0f), anchor + RandomPoint(rng, 1.0f)});
    }
    int64_t overlaps = 0;
    int i = 0;
    for (auto _ : state) {
        const Case& c = cases[i];
        overlaps += tri_box_overlap(c.centre, c.half, c.a, c.b, c.c);
        i = (i + 1) & (kCases - 1);
    }
    // Once after the loop is enough, since the sum depends on every call's result.
    benchmark::DoNotOptimize(overlaps);
    state.counters["overlap_fraction"] = static_cast<double>(overlaps) / static_cast<double>(state.iterations());
    state.SetLabel("ns per tri_box_overlap call");
}
BENCHMARK(BM_TriBoxOverlap)->Iterations(kCalls)->Unit(benchmark::kNanosecond);

} // namespace
