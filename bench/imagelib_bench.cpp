// The inflation's image operations, one at a time, on a 1024 x 1024 white disc
// with a thin white ring around it.
#include "render/Image.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace {

// Times the inflation's image operations separately, each on inputs made once by running the
// stages in sequence over a synthetic picture. A benchmark first makes sure those shared inputs
// exist, then repeats one operation in its timed loop, writing to an image of its own, and reports
// its pixel rate. The inputs are therefore the finished results of the setup, not what a stage saw
// midway through it.
constexpr int kSize = 1024;

struct Pipeline {
    CImageRGB source;
    // The number given to each image is repeated for the local output of the matching benchmark,
    // so the two have to change together.
    CImageF region{1}, boundary{1}, chamfer{1};
    CImageF spans{8}, arcs{4}, normals{3}, height{1};

    Pipeline()
    {
        source.Init(CPoint(kSize, kSize));
        // The pointer runs on from row to row with no stride, so rows must be packed; 1024 pixels
        // take 3072 bytes, already a multiple of four.
        unsigned char* p = source.Bits();
        float const c = kSize / 2.0f;
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x, p += 3) {
                float r = std::hypot(float(x) - c, float(y) - c);
                // Radius 400 falls in the black gap and 443 in the six-pixel ring, whose outer
                // edge stays 66 pixels inside the image border.
                bool white = r < 380.0f || (r >= 440.0f && r < 446.0f);
                p[0] = p[1] = p[2] = white ? 255 : 0;
            }
        MakeRegionsV(region, source);
        RegionBoundary(boundary, region);
        RegionChamfer(chamfer, region);
        RegionSpans(spans, region);
        // Smoothed in place before the arcs and the height are derived, so both come from smoothed
        // spans.
        SmoothPatternF(spans, spans, chamfer, &region);
        Spans2Arcs(arcs, spans);
        SmoothPatternF(arcs, arcs, chamfer, &region);
        Arcs2Norm(normals, arcs);
        ClearRegionNorm(normals, region);
        Spans2Height(height, region, chamfer, spans);
    }
};

// Built by the first P() of each benchmark, before its timed loop.
Pipeline& P()
{
    // Constructed once per process and then shared by reference, so a benchmark must not write
    // into it.
    static Pipeline pipeline;
    return pipeline;
}

void Pixels(benchmark::State& state)
{
    // Counts one whole image, 1,048,576 pixels, per iteration; called after the loop, when the
    // iteration count is final.
    state.SetItemsProcessed(state.iterations() * long(kSize) * kSize);
}

void BM_MakeRegionsV(benchmark::State& state)
{
    // Under a filter any benchmark may run first, so each makes this call itself to keep the setup
    // out of its timing.
    P();
    CImageF out(1);
    for (auto _ : state)
        MakeRegionsV(out, P().source);
    Pixels(state);
}
BENCHMARK(BM_MakeRegionsV)->Unit(benchmark::kMillisecond);

void BM_RegionBoundary(benchmark::State& state)
{
    P();
    CImageF out(1);
    for (auto _ : state)
        RegionBoundary(out, P().region);
    Pixels(state);
}
BENCHMARK(BM_RegionBoundary)->Unit(benchmark::kMillisecond);

void BM_RegionChamfer(benchmark::State& state)
{
    P();
    CImageF out(1);
    for (auto _ : state)
        RegionChamfer(out, P().region);
    Pixels(state);
}
BENCHMARK(BM_RegionChamfer)->Unit(benchmark::kMillisecond);

void BM_RegionSpans(benchmark::State& state)
{
    P();
    CImageF out(8);
    for (auto _ : state)
        RegionSpans(out, P().region);
    Pixels(state);
}
BENCHMARK(BM_RegionSpans)->Unit(benchmark::kMillisecond);

void BM_SmoothPatternF_Spans(benchmark::State& state)
{
    P();
    CImageF out(8);
    for (auto _ : state)
        SmoothPatternF(out, P().spans, P().chamfer, &P().region);
    Pixels(state);
}
BENCHMARK(BM_SmoothPatternF_Spans)->Unit(benchmark::kMillisecond);

void BM_ClampSpans(benchmark::State& state)
{
    P();
    // The operation has no separate output, so it gets a local image; from the second iteration on
    // it clamps spans already clamped to 64.
    CImageF spans = P().spans;
    for (auto _ : state)
        ClampSpans(spans, 64.0f);
    Pixels(state);
}
BENCHMARK(BM_ClampSpans)->Unit(benchmark::kMillisecond);

void BM_Spans2Arcs(benchmark::State& state)
{
    P();
    CImageF out(4);
    for (auto _ : state)
        Spans2Arcs(out, P().spans);
    Pixels(state);
}
BENCHMARK(BM_Spans2Arcs)->Unit(benchmark::kMillisecond);

void BM_SmoothPatternF_Arcs(benchmark::State& state)
{
    P();
    CImageF out(4);
    for (auto _ : state)
        SmoothPatternF(out, P().arcs, P().chamfer, &P().region);
    Pixels(state);
}
BENCHMARK(BM_SmoothPatternF_Arcs)->Unit(benchmark::kMillisecond);

void BM_RemapArcs(benchmark::State& state)
{
    P();
    // The arc normals stand in for edge normals along the boundary.
    CImageF out(4);
    for (auto _ : state)
        RemapArcs(out, P().arcs, P().normals, P().boundary);
    Pixels(state);
}
BENCHMARK(BM_RemapArcs)->Unit(benchmark::kMillisecond);

void BM_Arcs2Norm(benchmark::State& state)
{
    P();
    CImageF out(3);
    for (auto _ : state)
        Arcs2Norm(out, P().arcs);
    Pixels(state);
}
BENCHMARK(BM_Arcs2Norm)->Unit(benchmark::kMillisecond);

void BM_ClearRegionNorm(benchmark::State& state)
{
    P();
    // Also updated in place, starting from normals the setup has already cleared once.
    CImageF normals = P().normals;
    for (auto _ : state)
        ClearRegionNorm(normals, P().region);
    Pixels(state);
}
BENCHMARK(BM_ClearRegionNorm)->Unit(benchmark::kMillisecond);

void BM_Spans2Height(benchmark::State& state)
{
    P();
    CImageF out(1);
    for (auto _ : state)
        Spans2Height(out, P().region, P().chamfer, P().spans);
    Pixels(state);
}
BENCHMARK(BM_Spans2Height)->Unit(benchmark::kMillisecond);

void BM_RippleZ(benchmark::State& state)
{
    P();
    // The relaxation ring of three height images.
    CImageF ring[3] = {P().height, P().height, P().height};
    int k = 1;
    for (auto _ : state) {
        // The roles rotate: k = 1 passes images 2, 1, 0, then k = 2 passes 0, 2, 1, so the first
        // argument of one call is the second of the next.
        RippleZ(ring[(k + 1) % 3], ring[k], ring[(k + 2) % 3], P().normals, P().region);
        k = (k + 1) % 3;
    }
    // Read once after the loop, so it shows the value left at the end of the run.
    state.counters["max mismatch"] = gMaxV;
    Pixels(state);
}
BENCHMARK(BM_RippleZ)->Unit(benchmark::kMillisecond);

void BM_ChamferHeight(benchmark::State& state)
{
    P();
    CImageF out(1);
    for (auto _ : state)
        ChamferHeight(out, P().region, P().chamfer);
    Pixels(state);
}
BENCHMARK(BM_ChamferHeight)->Unit(benchmark::kMillisecond);

}  // namespace
