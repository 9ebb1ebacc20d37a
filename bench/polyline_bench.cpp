// The polyline work on every stroke (the clean-up of a drawn stroke) and in
// every primitive build (sampling a curve at evenly spaced lengths).
#include "scene/PolyLine.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace {

// A wobbly stroke of n points, as a mouse draws it.
CPolyLine Stroke(long n)
{
    CPolyLine line;
    for (long i = 0; i < n; ++i) {
        float const t = float(i) / float(n);
        line.AddPoint(CVec3(t * 10.0f, std::sin(t * 20.0f) + 0.01f * float(i % 3), 0.0f));
    }
    return line;
}

void BM_Beautify(benchmark::State& state)
{
    CPolyLine const src = Stroke(state.range(0));
    for (auto _ : state) {
        CPolyLine line = src;
        line.Beautify();
        benchmark::DoNotOptimize(line.GetPoints().GetData());
    }
    state.SetLabel("points of the stroke");
}
BENCHMARK(BM_Beautify)->Arg(64)->Arg(512)->Arg(4096);

// A factory samples V rings along the curve, each by GetAtLength.
void BM_SampleRings(benchmark::State& state)
{
    CPolyLine const line = Stroke(state.range(0));
    float const L = line.Length();
    long const rings = 64;
    for (auto _ : state) {
        CVec3 sum;
        for (long k = 0; k <= rings; ++k)
            sum += line.GetAtLength(L * float(k) / float(rings));
        benchmark::DoNotOptimize(sum);
    }
    state.SetLabel("points of the curve, 65 samples");
}
BENCHMARK(BM_SampleRings)->Arg(128)->Arg(1024);

} // namespace
