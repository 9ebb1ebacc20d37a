// Random points in the unit square inserted one by one into a Delaunay
// triangulation (BM_DelaunayRandom/<points>), beside the anchor, CGAL's
// Delaunay_triangulation_2 (exact predicates, inexact constructions),
// inserting the same points one by one. Our insertion tests every face for
// each point where CGAL walks to it, so the ratio falls as the count grows.
// Targets: at 1,000 points CGAL's time / ours at least 0.2; at 10,000 points
// none, the ratio reported to show how far it falls. Each turn runs each
// side once, the first alternating, so both get as many samples under the
// same load: 1,000 points for half a second, 10,000 points for 20 turns
// (each side's sample count is printed). Judged by processor time, the best
// of each side's samples; the median of the turns' own ratios beside it.
#include "solid/Delaunay.h"

#include "bench/Budget.h"

#include <benchmark/benchmark.h>

#include <CGAL/Delaunay_triangulation_2.h>
#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>

#include <algorithm>
#include <cstdio>
#include <random>
#include <vector>

namespace {

using Kernel = CGAL::Exact_predicates_inexact_constructions_kernel;
using CgalDelaunay = CGAL::Delaunay_triangulation_2<Kernel>;

// The ratio wanted at 1,000 points.
constexpr double kTargetAt1000 = 0.2;
// Samples a side at 10,000 points: enough for a best and a median that a
// loaded machine's slow turns do not move.
constexpr int kTurnsAt10000 = 20;

std::vector<CVec2> RandomPoints(long n)
{
    std::mt19937 rng(12345);
    std::uniform_real_distribution<float> u(0.0f, 1.0f);
    std::vector<CVec2> points(n);
    for (CVec2& p : points)
        p = CVec2(u(rng), u(rng));
    return points;
}

// One triangulation by each side, timed by processor time.
double MorvaMs(std::vector<CVec2> const& points, long* faces)
{
    double const start = ThreadCpuMs();
    CSDelaunay d;
    d.AddSeedTri(CVec2(-10.0f, -10.0f), CVec2(10.0f, -10.0f), CVec2(0.0f, 20.0f));
    for (CVec2 const& p : points)
        d.AddPoint(p);
    double const ms = ThreadCpuMs() - start;
    *faces = d.FaceCount();
    return ms;
}

double CgalMs(std::vector<CVec2> const& points, size_t* faces)
{
    double const start = ThreadCpuMs();
    CgalDelaunay dt;
    for (CVec2 const& p : points)
        dt.insert(Kernel::Point_2(p.x, p.y));
    double const ms = ThreadCpuMs() - start;
    *faces = dt.number_of_faces();
    return ms;
}

void BM_DelaunayRandom(benchmark::State& state)
{
    long const n = state.range(0);
    std::vector<CVec2> const points = RandomPoints(n);
    double best = 1e30, cgal = 1e30;
    std::vector<double> turnRatios;
    long faces = 0;
    size_t cgalFaces = 0;
    bool morvaFirst = true;
    // Each iteration one run of each, in turns, the first alternating: both
    // sides get as many samples, under the same load.
    for (auto _ : state) {
        double ours = 0.0, theirs = 0.0;
        if (morvaFirst) {
            ours = MorvaMs(points, &faces);
            theirs = CgalMs(points, &cgalFaces);
        } else {
            theirs = CgalMs(points, &cgalFaces);
            ours = MorvaMs(points, &faces);
        }
        morvaFirst = !morvaFirst;
        best = std::min(best, ours);
        cgal = std::min(cgal, theirs);
        turnRatios.push_back(theirs / ours);
        benchmark::DoNotOptimize(faces);
        benchmark::DoNotOptimize(cgalFaces);
    }
    // Both triangulate the same points: a side that made fewer faces did
    // less of the work.
    if (faces < long(cgalFaces)) {
        state.SkipWithError("our triangulation has fewer faces than CGAL's");
        return;
    }
    double const ratio = cgal / best, turnRatio = Median(turnRatios);
    state.counters["faces"] = double(faces);
    state.counters["cgal_faces"] = double(cgalFaces);
    state.counters["morva_ms"] = best;
    state.counters["cgal_ms"] = cgal;
    state.counters["vs_cgal"] = ratio;
    state.counters["vs_cgal_turn_median"] = turnRatio;
    state.counters["samples_each"] = double(turnRatios.size());
    char label[200];
    std::snprintf(label, sizeof label,
                  "%ld points: morva cpu %.2f ms, CGAL cpu %.2f ms, best of %zu samples each, vs_cgal %.3f %s; "
                  "median of the turns' ratios %.3f",
                  n, best, cgal, turnRatios.size(), ratio,
                  n == 1000 ? AtLeast(ratio, kTargetAt1000).c_str() : "(no target, reported)", turnRatio);
    state.SetLabel(label);
}
BENCHMARK(BM_DelaunayRandom)->Arg(1000)->Unit(benchmark::kMillisecond)->MinTime(0.5);
// A turn at 10,000 points takes long enough that half a second would give
// one or two.
BENCHMARK(BM_DelaunayRandom)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(kTurnsAt10000);

} // namespace
