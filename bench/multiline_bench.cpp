// Rebuilding a detailed lathe item as interactive editing does, on four
// 500-point profiles at 256 segments, smoothed at 1.0 and displaced by a
// painted 256 x 256 Morva map:
// - BM_LatheFullRebuild, the full rebuild after every curve edit: target a
//   median of at most 5 ms;
// - BM_LatheReshape, the reshaping one from the unmapped grid after every
//   property slider step: target a median of at most 3 ms.
// Both: a 90th percentile within 8.3 ms, half a 60 Hz frame, so that the
// slow edits too leave the frame its drawing. No anchor: the budgets are the
// frame's. Each iteration is timed by this thread's processor time, which
// the load of a shared machine lengthens less than the wall clock; the
// median and the 90th percentile are judged, the least only printed (a
// verdict on it flipped between runs of one build).
#include "render/BitmapFile.h"
#include "scene/EditLathe.h"
#include "scene/Services.h"

#include "bench/Budget.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr float kPi = 3.14159265358979f;
// The budgets of an edit's rebuild; the slowest tenth of either must still
// leave half of a 60 Hz frame for drawing it.
constexpr double kRebuildMedianMs = 5.0, kReshapeMedianMs = 3.0, kP90Ms = 8.3;

// A lathe with everything that makes a rebuild slow switched on.
class BenchLathe {
public:
    BenchLathe()
    {
        char pattern[] = "/tmp/morva-multiline-bench-XXXXXX";
        if (!::mkdtemp(pattern)) {
            m_error = "no scratch folder for the maps";
            return;
        }
        m_dir = pattern;
        std::error_code ec;
        std::filesystem::current_path(m_dir, ec);
        if (ec) {
            m_error = "the scratch folder cannot be entered";
            return;
        }
        // Every material loads its default maps from the working folder.
        unsigned char const grey[8] = {128, 128, 128, 128, 128, 128, 0, 0};
        for (char const* name : {"maps_default.BMP", "baselights_default.BMP", "highlights_default.BMP",
                                 "maps_white.BMP", "maps_defaultmorva.BMP"})
            if (!WriteBMP(name, grey, 2, 1, 8))
                m_error = "a default map could not be written";
        // A bumpy 256 x 256 map, named as the user's own.
        std::vector<unsigned char> pixels(256 * 256 * 3);
        for (int y = 0; y < 256; ++y)
            for (int x = 0; x < 256; ++x)
                for (int c = 0; c < 3; ++c)
                    pixels[size_t(y * 256 + x) * 3 + size_t(c)] =
                        (unsigned char)(128 + 100 * std::sin(float(x) * 0.2f) * std::cos(float(y) * 0.15f));
        WriteBMP("bumps.BMP", pixels.data(), 256, 256, 256 * 3);
        long const slot = g_imageset.CndLoad("bumps.BMP", "bumps.BMP");
        // Without its map the lathe would be timed undisplaced.
        if (g_imageset.LastFailure().reason != SImageReadFailure::NONE)
            m_error = "the displacement map could not be read";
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
        if (lathe.GetLathe().GetVertexCount() == 0)
            m_error = "the lathe built no vertices";
    }
    ~BenchLathe()
    {
        std::error_code ec;
        std::filesystem::remove_all(m_dir, ec);
    }

    CEditLathe& Lathe() { return *m_lathe; }
    // Why the lathe is not the one described; empty when it is.
    std::string const& Error() const { return m_error; }

private:
    std::unique_ptr<CEditLathe> m_lathe;
    std::string m_error;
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
    if (!b.Error().empty()) {
        state.SkipWithError(b.Error().c_str());
        return;
    }
    IterationClock clock;
    for (auto _ : state) {
        clock.Time([&] {
            b.Lathe().SetRebuild(true);
            b.Lathe().Rebuild();
        });
        benchmark::DoNotOptimize(b.Lathe().GetLathe().GetVertices());
    }
    Counters(state, b.Lathe());
    // From the curves: 4 x 500 points, 256 segments, smooth 1.0, displaced.
    clock.Label(state, "lathe rebuild", kRebuildMedianMs, kP90Ms);
}
BENCHMARK(BM_LatheFullRebuild)->Unit(benchmark::kMillisecond)->MinTime(1.0);

void BM_LatheReshape(benchmark::State& state)
{
    BenchLathe b;
    if (!b.Error().empty()) {
        state.SkipWithError(b.Error().c_str());
        return;
    }
    IterationClock clock;
    for (auto _ : state) {
        clock.Time([&] { b.Lathe().Rebuild(); });
        benchmark::DoNotOptimize(b.Lathe().GetLathe().GetVertices());
    }
    Counters(state, b.Lathe());
    // From the unmapped grid, as after a property change.
    clock.Label(state, "lathe reshape", kReshapeMedianMs, kP90Ms);
}
BENCHMARK(BM_LatheReshape)->Unit(benchmark::kMillisecond)->MinTime(1.0);

} // namespace
