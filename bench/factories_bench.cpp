// Whole builds of the curve primitives from their factories: a loft between
// two 2,000-point sections at the highest resolution, and for comparison a
// four-curve lathe and a tube at the same resolution.
#include "scene/MorvaLathe.h"
#include "scene/MorvaLine.h"
#include "scene/MorvaLoft.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace {

constexpr float kPi = 3.14159265358979f;

using Curves = SArray<CPolyLine, CPolyLine&>;

// A closed, wavy section of n points around the path's start or end.
CPolyLine Section(long n, float radius, float z, float waves)
{
    CPolyLine line;
    for (long i = 0; i < n; ++i) {
        // Dividing by n - 1 brings the last point round to a full turn, onto the first, so n must
        // be at least 2. The radius meets there too only when waves is a whole number, as 5 and 8
        // are below.
        float const a = 2.0f * kPi * float(i) / float(n - 1);
        float const r = radius * (1.0f + 0.15f * std::sin(waves * a));
        line.AddPoint(CVec3(r * std::cos(a), r * std::sin(a), z));
    }
    return line;
}

// A bent path of n points from z = 0 to z = 6.
CPolyLine Path(long n)
{
    CPolyLine line;
    for (long i = 0; i < n; ++i) {
        // t reaches exactly 1 at the last point, so the path runs from (0, 0, 0) to (0, 0, 6), the
        // centres of the two sections the loft is given.
        float const t = float(i) / float(n - 1);
        line.AddPoint(CVec3(1.5f * std::sin(t * kPi), 0.5f * std::sin(2.0f * t * kPi), 6.0f * t));
    }
    return line;
}

// The by-value parameter gives a temporary such as Path(300) a name, since a CPolyLine& cannot
// bind to the temporary itself.
void Add(Curves& curves, CPolyLine line) { curves.Add(line); }

template <class PRIM>
void Counters(benchmark::State& state, PRIM const& prim)
{
    state.counters["U"] = double(prim.GetActualDims().x);
    state.counters["V"] = double(prim.GetActualDims().y);
    state.counters["vertices"] = double(prim.GetVertexCount());
}

void BM_LoftBuild(benchmark::State& state)
{
    Curves curves;
    // The order matters: the path first, then the section at its start (z = 0), then the one at
    // its end (z = 6).
    Add(curves, Path(300));
    Add(curves, Section(2000, 1.0f, 0.0f, 5.0f));
    Add(curves, Section(2000, 0.6f, 6.0f, 8.0f));
    auto const segments = static_cast<unsigned long>(state.range(0));
    CMorvaLoft loft;
    for (auto _ : state) {
        // The same loft is initialised again on every iteration, so Counters afterwards describes
        // the last build.
        loft.Init(curves, segments, false, false);
        benchmark::DoNotOptimize(loft.GetVertices());
    }
    Counters(state, loft);
    state.SetLabel("ms per build; path 300 points, sections 2,000 points each");
}
BENCHMARK(BM_LoftBuild)->Arg(256)->Unit(benchmark::kMillisecond);

void BM_LatheBuildFourCurves(benchmark::State& state)
{
    Curves curves;
    for (int i = 0; i < 4; ++i) {
        // The four curves stand a quarter turn apart around the y axis, at 0, 90, 180 and 270
        // degrees.
        float const a = 0.5f * kPi * float(i);
        CPolyLine m;
        for (long k = 0; k < 2000; ++k) {
            float const t = float(k) / 1999.0f;
            // The sine factor vanishes at both ends, leaving a radius of 0.2 there. Halfway, at t
            // = 0.5, it is about 0.2 + 0.8 - 0.098 = 0.90.
            float const r = 0.2f + std::sin(t * kPi) * (0.8f + 0.1f * std::sin(t * 9.0f));
            m.AddPoint(CVec3(r * std::cos(a), 2.0f * t, r * std::sin(a)));
        }
        curves.Add(m);
    }
    CMorvaLathe lathe;
    for (auto _ : state) {
        lathe.Init(curves, 256, false, false, CVec3(1, 0, 0), CVec3());
        benchmark::DoNotOptimize(lathe.GetVertices());
    }
    Counters(state, lathe);
    state.SetLabel("ms per build; 4 curves of 2,000 points");
}
BENCHMARK(BM_LatheBuildFourCurves)->Unit(benchmark::kMillisecond);

void BM_TubeBuild(benchmark::State& state)
{
    Curves curves;
    Add(curves, Path(2000));
    // The tube's second curve is just two points, 0.6 apart.
    CPolyLine diameter;
    diameter.AddPoint(CVec3(0, 0, 0));
    diameter.AddPoint(CVec3(0.6f, 0, 0));
    Add(curves, diameter);
    CMorvaLine line;
    for (auto _ : state) {
        line.Init(curves, 256, false, false);
        benchmark::DoNotOptimize(line.GetVertices());
    }
    Counters(state, line);
    state.SetLabel("ms per build; spine of 2,000 points");
}
BENCHMARK(BM_TubeBuild)->Unit(benchmark::kMillisecond);

}  // namespace
