// The work of a redraw (merging a stroke into a curve from another view)
// and of the shape fits, by the number of points involved.
#include "scene/EditCurve.h"

#include "bench/Budget.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace {

// A wobbly curve of n points in the z = 0 plane.
CPolyLine Wave(long n, float phase)
{
    CPolyLine line;
    for (long i = 0; i < n; ++i) {
        float const t = 10.0f * float(i) / float(n - 1);
        line.AddPoint(CVec3(t, std::sin(t + phase) + 0.01f * float(i % 3), 0.0f));
    }
    return line;
}

// A planar curve redrawn from a view at right angles: two merges, each
// sampling both curves at every merged point.
void BM_RedrawFromAnotherView(benchmark::State& state)
{
    long const n = state.range(0);
    CEditCurve const curve(Wave(n, 0.0f), CVec3(0, 0, 1));
    CPolyLine side = Wave(n, 1.0f);
    for (CVec3& p : side.GetPoints())
        p = CVec3(p.x, 0.0f, p.y);
    CEditCurve const stroke(side, CVec3(0, 1, 0));
    BudgetClock const clock;
    for (auto _ : state) {
        CEditCurve c = curve;
        c.ApplyCurve(stroke, true, false);
        c.ApplyCurve(curve, true, false);
        benchmark::DoNotOptimize(c.GetPolyLine().GetPoints().GetData());
    }
    state.SetComplexityN(n);
    // The budget is for 8,192 points; the fitted complexity follows the runs.
    if (n == 8192)
        clock.Label(state, "curve redraw at 8192 points", 2.0);
    else
        state.SetLabel("points of curve and stroke");
}
BENCHMARK(BM_RedrawFromAnotherView)->Arg(128)->Arg(1024)->Arg(8192)->Complexity();

void BM_Fit(benchmark::State& state)
{
    CPolyLine const src = Wave(1024, 0.0f);
    BEAUTIFY_MODE const mode = BEAUTIFY_MODE(state.range(0));
    for (auto _ : state) {
        CPolyLine line = src;
        line.Beautify(mode);
        benchmark::DoNotOptimize(line.GetPoints().GetData());
    }
    state.SetLabel("mode, on 1024 points");
}
BENCHMARK(BM_Fit)->DenseRange(B_LINE, B_BEZIER_CURVE);

} // namespace
