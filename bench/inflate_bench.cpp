// Image inflation of a 1024 x 1024 disk in Auto mode with Smooth, Quality
// 100 and Quad Size 4, imported into the scene. It shows no progress, so the
// whole run must stay within 5 s of processor time, the better of two runs.
// The stages are timed on their own as well: outlines and spans, relaxation,
// and the mesh with its OBJ round trip.
#include "app/MorvaApp.h"
#include "mesh/DialogInflate.h"
#include "mesh/Inflator.h"
#include "render/BitmapFile.h"
#include "scene/Scene.h"
#include "Budget.h"
#include "ProcessClock.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr int kSide = 1024;
constexpr double kBudgetMs = 5000.0;

using Clock = std::chrono::steady_clock;
double MsSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// A scratch folder with the disk image and the default maps a new item
// loads; the program's app object over it.
class Workshop {
public:
    Workshop()
    {
        char pattern[] = "/tmp/morva-inflate-bench-XXXXXX";
        m_dir = mkdtemp(pattern) ? pattern : "/tmp";
        unsigned char const grey[8] = {128, 128, 128, 128, 128, 128, 0, 0};
        for (char const* name : {"maps_default.BMP", "baselights_default.BMP", "highlights_default.BMP",
                                 "maps_white.BMP", "maps_defaultmorva.BMP"})
            WriteBMP((m_dir / name).c_str(), grey, 2, 1, 8);
        int const stride = BmpRowBytes(kSide);
        std::vector<unsigned char> rows(size_t(stride) * kSide, 0);
        float const c = kSide / 2.0f, r = kSide * 0.4f;
        for (int y = 0; y < kSide; ++y)
            for (int x = 0; x < kSide; ++x)
                if ((x - c) * (x - c) + (y - c) * (y - c) < r * r)
                    for (int k = 0; k < 3; ++k)
                        rows[size_t(y) * stride + 3 * x + k] = 255;
        image = (m_dir / "disk.bmp").string();
        WriteBMP(image.c_str(), rows.data(), kSide, kSide, stride);
        m_oldDir = std::filesystem::current_path();
        std::filesystem::current_path(m_dir);
        InitApp();
    }
    ~Workshop()
    {
        delete pTheApp;
        std::filesystem::current_path(m_oldDir);
        std::filesystem::remove_all(m_dir);
    }

    std::string image;

private:
    std::filesystem::path m_dir, m_oldDir;
};

void BM_InflateAuto(benchmark::State& state)
{
    Workshop shop;
    CInflateSettings const saved = gDInf;
    gDInf.Settings() = CInflateSettings();
    gDInf.m_mode = INFLATE_AUTO;
    gDInf.m_smooth = true;
    gDInf.m_steps = 100;
    gDInf.m_quadSize = 4;
    gDInf.m_imagePath = shop.image.c_str();

    double best = 1e30, bestCpu = 1e30;
    double outlines = 0, relax = 0, mesh = 0;
    long result = 1;
    size_t points = 0;
    for (auto _ : state) {
        CScene::Get()->EmptyScene(false);
        auto start = Clock::now();
        ProcessClock clock;
        CSmoothInflator whole;
        result = whole.Run();
        best = std::min(best, MsSince(start));
        // On a loaded machine the wall clock also counts the wait for a
        // processor; the processor time is the work itself.
        bestCpu = std::min(bestCpu, clock.CpuSecondsSince() * 1e3);
        points = whole.Mesh().Points().size();

        // The same stages one by one, for the breakdown.
        state.PauseTiming();
        CScene::Get()->EmptyScene(false);
        CSmoothInflator staged;
        start = Clock::now();
        staged.LoadImages(gDInf.m_imagePath);
        staged.PrepareFixedData();
        outlines = MsSince(start);
        start = Clock::now();
        staged.MakeNorms();
        staged.MakeHeight();
        staged.RelaxZ(50);
        staged.FreezeZVelocity();
        staged.RelaxZ(50);
        relax = MsSince(start);
        start = Clock::now();
        staged.ImportMesh();
        mesh = MsSince(start);
        state.ResumeTiming();
    }
    gDInf.Settings() = saved;
    state.counters["ms"] = best;
    state.counters["cpu_ms"] = bestCpu;
    state.counters["outlines_ms"] = outlines;
    state.counters["relax_ms"] = relax;
    state.counters["mesh_ms"] = mesh;
    state.counters["points"] = double(points);
    char line[160];
    std::snprintf(line, sizeof line, "%d px disk: %.0f ms, cpu %.0f ms %s; result %ld", kSide, best, bestCpu,
                  AtMost(bestCpu, kBudgetMs, " ms").c_str(), result);
    state.SetLabel(line);
}
BENCHMARK(BM_InflateAuto)->Unit(benchmark::kMillisecond)->Iterations(2);

} // namespace
