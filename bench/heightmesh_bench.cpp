// The height mesher over a 1024 x 1024 dome, mirrored into a pillow, at quad
// sizes 4 and 1. An inflation shows no progress, so size 1 must stay under
// half a second.
#include "mesh/DialogInflate.h"
#include "render/Image.h"
#include "solid/SolidMesh.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>

namespace {

constexpr int kSide = 1024;
// Budget of the quad-size-1 build.
constexpr double kBudgetMs = 500.0;

const CImageFN<1>& TheDome()
{
    static CImageFN<1> dome = [] {
        CImageFN<1> img;
        img.Init(CPoint(kSide, kSide));
        float const c = kSide / 2.0f, r = kSide * 0.4f;
        for (int y = 0; y < kSide; ++y)
            for (int x = 0; x < kSide; ++x) {
                float const r2 = (x - c) * (x - c) + (y - c) * (y - c);
                *img.Pixel(x, y) = r2 < r * r ? std::sqrt(r * r - r2) : 0.0f;
            }
        return img;
    }();
    return dome;
}

void BM_BuildQuadDome(benchmark::State& state)
{
    float const cell = static_cast<float>(state.range(0));
    gDInf.Settings() = CInflateSettings();
    const CImageFN<1>& dome = TheDome();
    double best = 1e30;
    size_t points = 0, faces = 0;
    for (auto _ : state) {
        auto const start = std::chrono::steady_clock::now();
        nsSolid::CMesh mesh;
        mesh.BuildQuad(dome, cell);
        best = std::min(best, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        points = mesh.Points().size();
        faces = mesh.Faces().size();
    }
    state.counters["ms"] = best;
    state.counters["points"] = static_cast<double>(points);
    state.counters["faces"] = static_cast<double>(faces);
    std::fprintf(stderr, "BuildQuad dome %d px, quad size %g: %.1f ms, %zu points, %zu faces%s\n", kSide, cell, best,
                 points, faces, cell == 1.0f ? (best < kBudgetMs ? " (within 500 ms)" : " (OVER 500 ms)") : "");
}
BENCHMARK(BM_BuildQuadDome)->Arg(4)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(1.0);

} // namespace
