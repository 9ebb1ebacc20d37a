// The height mesher over a 1024 x 1024 dome, mirrored into a pillow, at quad
// sizes 4 and 1. An inflation shows no progress, so size 1 must stay under
// half a second: judged on the least processor time of a build in the final
// batch.
#include "mesh/DialogInflate.h"
#include "render/Image.h"
#include "solid/SolidMesh.h"

#include "bench/Budget.h"

#include <benchmark/benchmark.h>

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
    SBestMs best;
    size_t points = 0, faces = 0;
    for (auto _ : state) {
        nsSolid::CMesh mesh;
        best.Time([&] { mesh.BuildQuad(dome, cell); });
        points = mesh.Points().size();
        faces = mesh.Faces().size();
    }
    state.counters["ms"] = best.wall;
    state.counters["cpu_ms"] = best.cpu;
    state.counters["points"] = static_cast<double>(points);
    state.counters["faces"] = static_cast<double>(faces);
    char line[120];
    std::snprintf(line, sizeof line, "best %.1f ms, cpu %.1f ms %s", best.wall, best.cpu,
                  cell == 1.0f ? AtMost(best.cpu, kBudgetMs, " ms").c_str() : "(reported)");
    state.SetLabel(line);
}
BENCHMARK(BM_BuildQuadDome)->Arg(4)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(1.0);

} // namespace
