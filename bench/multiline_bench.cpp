// Rebuilding a detailed lathe item as interactive editing does: four
// 500-point profiles at 256 segments, smoothed at 1.0 and displaced by a
// painted Morva map. A full rebuild runs after every curve edit; the
// reshaping one after every property slider step. Each is judged by its
// least processor time over the iterations: in a whole run on a busy
// machine the mean rose with the load (per-iteration times of the same
// rebuild spread from 3.8 to 11 ms), the least did not.
#include "render/BitmapFile.h"
#include "scene/EditLathe.h"
#include "scene/Services.h"

#include "bench/Budget.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <vector>

namespace {

constexpr float kPi = 3.14159265358979f;

// A lathe with everything that makes a rebuild slow switched on.
class BenchLathe {
public:
    BenchLathe()
    {
        char pattern[] = "/tmp/morva-multiline-bench-XXXXXX";
        if (::mkdtemp(pattern))
            m_dir = pattern;
        std::filesystem::current_path(m_dir);
        // Every material loads its default maps from the working folder.
        unsigned char const grey[8] = {128, 128, 128, 128, 128, 128, 0, 0};
        for (char const* name : {"maps_default.BMP", "baselights_default.BMP", "highlights_default.BMP",
                                 "maps_white.BMP", "maps_defaultmorva.BMP"})
            WriteBMP(name, grey, 2, 1, 8);
        // A bumpy 256 x 256 map, named as the user's own.
        std::vector<unsigned char> pixels(256 * 256 * 3);
        for (int y = 0; y < 256; ++y)
            for (int x = 0; x < 256; ++x)
                for (int c = 0; c < 3; ++c)
                    pixels[size_t(y * 256 + x) * 3 + size_t(c)] =
                        (unsigned char)(128 + 100 * std::sin(float(x) * 0.2f) * std::cos(float(y) * 0.15f));
        WriteBMP("bumps.BMP", pixels.data(), 256, 256, 256 * 3);
        long const slot = g_imageset.CndLoad("bumps.BMP", "bumps.BMP");
        // Made once the maps are there: its material loads them.
        m_lathe = std::make_unique<CEditLathe>();
        CEditLathe& lathe = *m_lathe;

        for (int i = 0; i < 4; ++i) {
            float const a = 0.5f * kPi * float(i);
            CPolyLine m;
            for (long k = 0; k < 500; ++k) {
                float const t = float(k) / 499.0f;
                float const r = 0.2f + std::sin(t * kPi) * (0.8f + 0.1f * std::sin(t * 9.0f + float(i)));
                m.AddPoint(CVec3(r * std::cos(a), 2.0f * t, r * std::sin(a)));
            }
            CEditCurve curve(m, CVec3(0, 0, 1));
            lathe.GetCurves().Add(curve);
        }
        lathe.GetOwnMaterial().SetMap(MM_MORVA, slot);
        lathe.GetProperties().PrivateSetMorvaResolution(1.0f);
        lathe.GetProperties().SetOPF(OPF_SMOOTH, 1.0f);
        lathe.GetProperties().SetOPF(OPF_DISPLACEMENT, 0.1f);
        lathe.SetRebuild(true);
        lathe.Rebuild();
    }
    ~BenchLathe()
    {
        std::error_code ec;
        std::filesystem::remove_all(m_dir, ec);
    }

    CEditLathe& Lathe() { return *m_lathe; }

private:
    std::unique_ptr<CEditLathe> m_lathe;
    std::filesystem::path m_dir;
};

void Counters(benchmark::State& state, CEditLathe& lathe)
{
    CPoint const dims = lathe.GetLathe().GetActualDims();
    state.counters["U"] = double(dims.x);
    state.counters["V"] = double(dims.y);
    state.counters["vertices"] = double(lathe.GetLathe().GetVertexCount());
    state.counters["smooth_passes"] = double(lathe.GetProperties().GetWord2());
}

void BM_LatheFullRebuild(benchmark::State& state)
{
    BenchLathe b;
    BestIterationClock clock;
    for (auto _ : state) {
        clock.Time([&] {
            b.Lathe().SetRebuild(true);
            b.Lathe().Rebuild();
        });
        benchmark::DoNotOptimize(b.Lathe().GetLathe().GetVertices());
    }
    Counters(state, b.Lathe());
    // From the curves: 4 x 500 points, 256 segments, smooth 1.0, displaced.
    clock.Label(state, "lathe rebuild", 5.0);
}
BENCHMARK(BM_LatheFullRebuild)->Unit(benchmark::kMillisecond);

void BM_LatheReshape(benchmark::State& state)
{
    BenchLathe b;
    BestIterationClock clock;
    for (auto _ : state) {
        clock.Time([&] { b.Lathe().Rebuild(); });
        benchmark::DoNotOptimize(b.Lathe().GetLathe().GetVertices());
    }
    Counters(state, b.Lathe());
    // From the unmapped grid, as after a property change.
    clock.Label(state, "lathe reshape", 3.0);
}
BENCHMARK(BM_LatheReshape)->Unit(benchmark::kMillisecond);

} // namespace
