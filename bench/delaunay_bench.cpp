// Random points in the unit square inserted one by one into a Delaunay
// triangulation, beside CGAL's Delaunay_triangulation_2 (exact predicates,
// inexact constructions) inserting the same points one by one. Our insertion
// tests every face for each point where CGAL walks to it, so the ratio falls
// as the count grows; at 1,000 points CGAL's time / ours should be 0.2 or more.
// Both sides run once in each iteration, in turns; each is its best
// processor time in the final batch of iterations, the cold first batch
// being Google Benchmark's warm-up.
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
    long faces = 0;
    size_t cgalFaces = 0;
    bool morvaFirst = true;
    // Each iteration one run of each, in turns, the first alternating: both
    // sides get as many samples, under the same load.
    for (auto _ : state) {
        if (morvaFirst) {
            best = std::min(best, MorvaMs(points, &faces));
            cgal = std::min(cgal, CgalMs(points, &cgalFaces));
        } else {
            cgal = std::min(cgal, CgalMs(points, &cgalFaces));
            best = std::min(best, MorvaMs(points, &faces));
        }
        morvaFirst = !morvaFirst;
        benchmark::DoNotOptimize(faces);
        benchmark::DoNotOptimize(cgalFaces);
    }
    double const ratio = cgal / best;
    state.counters["faces"] = double(faces);
    state.counters["cgal_faces"] = double(cgalFaces);
    state.counters["morva_ms"] = best;
    state.counters["cgal_ms"] = cgal;
    state.counters["vs_cgal"] = ratio;
    char label[160];
    std::snprintf(label, sizeof label, "morva %.2f ms, CGAL %.2f ms, best of %ld each, vs_cgal %.3f %s", best, cgal,
                  long(state.iterations()), ratio,
                  n == 1000 ? AtLeast(ratio, kTargetAt1000).c_str() : "(reported)");
    state.SetLabel(label);
}
BENCHMARK(BM_DelaunayRandom)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->MinTime(0.5);

} // namespace
