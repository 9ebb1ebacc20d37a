// A part of a view's scene against the whole scene, on this renderer at four
// samples a pixel, as the window draws: where a view redraws the rectangles
// of the items that changed and where it draws its whole scene instead
// (app/View.cpp, CoversMost) is chosen by these figures. No targets: each
// line prints its work's medians by wall clock and processor time (the
// driver's threads counted) beside the whole scene's, taken in turns with
// it so that a shared machine's load falls on both, and the ratio, which a
// loaded machine moves far less than either.
// - BM_ViewPartAgainstWhole/<percent>: the Front view of the start-up layout
//   over five lathes; a rectangle in the middle of its inside covering that
//   share of it drawn as a part (its exact clear and the scene passes inside
//   it), each waited for (glFinish).
// - BM_ViewPartRectangles/<n>: n rectangles of 2% each: what each
//   rectangle's scene passes cost besides its pixels.
// - BM_ViewPartsApart: two rectangles of 10% each at either side of the view
//   against one rectangle round both, which the boxes kept apart spare.
// - BM_SelectionFrame: the program's frame (RenderImmediate, waited for) when
//   the selection moves to another lathe, beside a GUI pass alone and the
//   four views drawn whole with one: what the parts add to the GUI pass the
//   changed panels need, and the floor they replace.
#include "ProcessClock.h"
#include "StartedProgram.h"
#include "app/MorvaApp.h"
#include "app/View.h"
#include "gui/GUIRectManager.h"
#include "render/FrameDamage.h"
#include "scene/Scene.h"
#include "support/CurvedLathe.h"

#include "bench/Budget.h"

#include <GL/gl.h>
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <vector>

namespace {

// The window's samples a pixel.
constexpr int kSamples = 4;
constexpr int kLathes = 5;

struct Scene {
    StartedProgram started{kSamples};
    CSView* view = nullptr;

    Scene()
    {
        if (!started.Ok())
            return;
        for (int i = 0; i < kLathes; ++i)
            CScene::Get()->AppendItem(NewCurvedLathe(1.6f * float(i) - 3.2f));
        CScene::Get()->Select(nullptr);
        view = gpGUIRectManager->views[VIEW_FRONT];
        started.Whole();
    }

    // A rectangle of the share of the view's inside round the middle of a
    // point of it (fractions of the inside), of the inside's own proportions.
    CRect Share(double share, double fx = 0.5, double fy = 0.5) const
    {
        CRect const inside = view->GetActiveRect();
        double const side = std::sqrt(share);
        long const w = long(std::lround(inside.Width() * side)), h = long(std::lround(inside.Height() * side));
        long const cx = inside.left + long(inside.Width() * fx), cy = inside.top + long(inside.Height() * fy);
        CRect r(cx - w / 2, cy - h / 2, cx - w / 2 + w, cy - h / 2 + h);
        IntersectRect(&r, &r, &inside);
        return r;
    }

    void Part(SDamageRects const& rects)
    {
        view->DrawScenePart(rects, false);
        glFinish();
    }

    void Whole()
    {
        view->DrawScene(kPassAll);
        glFinish();
    }
};

Scene* SceneFor(benchmark::State& state)
{
    static Scene scene;
    if (scene.started.Ok())
        return &scene;
    state.SkipWithError(scene.started.Error().c_str());
    return nullptr;
}

// Two pieces of work taken in turns, each timed on both clocks.
struct Turns {
    std::vector<double> wall[2], cpu[2];

    template <class F>
    void Time(int which, F&& work)
    {
        ProcessClock const clock;
        work();
        wall[which].push_back(clock.WallSeconds() * 1e3);
        cpu[which].push_back(clock.CpuSecondsSince() * 1e3);
    }
    std::string Line(char const* first, char const* second) const
    {
        double const w0 = Median(wall[0]), w1 = Median(wall[1]), c0 = Median(cpu[0]), c1 = Median(cpu[1]);
        char line[240];
        std::snprintf(line, sizeof line, "%s %.2f ms (cpu %.2f), %s %.2f ms (cpu %.2f): %.2f of it (cpu %.2f)",
                      first, w0, c0, second, w1, c1, w1 > 0 ? w0 / w1 : 0.0, c1 > 0 ? c0 / c1 : 0.0);
        return line;
    }
};

void BM_ViewPartAgainstWhole(benchmark::State& state)
{
    Scene* const s = SceneFor(state);
    if (!s)
        return;
    SDamageRects rects;
    rects.Add(s->Share(double(state.range(0)) / 100.0));
    Turns turns;
    for (auto _ : state) {
        turns.Time(0, [&] { s->Part(rects); });
        state.PauseTiming();
        turns.Time(1, [&] { s->Whole(); });
        state.ResumeTiming();
    }
    state.counters["part_ms"] = Median(turns.wall[0]);
    state.counters["whole_ms"] = Median(turns.wall[1]);
    state.SetLabel(turns.Line("part", "whole view"));
}
BENCHMARK(BM_ViewPartAgainstWhole)
    ->ArgName("percent")
    ->DenseRange(10, 100, 10)
    ->Arg(5)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(1.0);

// Rectangles of 2% each spread over the view, as many as the argument,
// against the whole scene: what each scene pass costs besides its pixels.
void BM_ViewPartRectangles(benchmark::State& state)
{
    Scene* const s = SceneFor(state);
    if (!s)
        return;
    SDamageRects rects;
    int const n = int(state.range(0));
    for (int i = 0; i < n; ++i)
        rects.Add(s->Share(0.02, 0.1 + 0.8 * (i % 4) / 3.0, i < 4 ? 0.3 : 0.7));
    Turns turns;
    for (auto _ : state) {
        turns.Time(0, [&] { s->Part(rects); });
        state.PauseTiming();
        turns.Time(1, [&] { s->Whole(); });
        state.ResumeTiming();
    }
    state.SetLabel(turns.Line("rectangles", "whole view"));
}
BENCHMARK(BM_ViewPartRectangles)
    ->ArgName("rectangles")
    ->Arg(1)
    ->Arg(2)
    ->Arg(4)
    ->Arg(8)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(1.0);

void BM_ViewPartsApart(benchmark::State& state)
{
    Scene* const s = SceneFor(state);
    if (!s)
        return;
    SDamageRects apart, joined;
    apart.Add(s->Share(0.1, 0.2, 0.5));
    apart.Add(s->Share(0.1, 0.8, 0.5));
    joined.Add(apart.Bounds());
    Turns turns;
    for (auto _ : state) {
        turns.Time(0, [&] { s->Part(apart); });
        state.PauseTiming();
        turns.Time(1, [&] { s->Part(joined); });
        state.ResumeTiming();
    }
    state.SetLabel(turns.Line("two apart", "one round both"));
}
BENCHMARK(BM_ViewPartsApart)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);

// Frames of the program (RenderImmediate, waited for): a GUI pass alone, a
// selection moved to another lathe (every view's part, under a GUI pass),
// and the four views drawn whole with the GUI pass, in turns.
void BM_SelectionFrame(benchmark::State& state)
{
    Scene* const s = SceneFor(state);
    if (!s)
        return;
    std::vector<CEditItem*> items(CScene::Get()->GetItems().begin(), CScene::Get()->GetItems().end());
    size_t next = 0;
    std::vector<double> wall[3];
    auto const frame = [&](int which, auto const& change) {
        ProcessClock const clock;
        change();
        pTheApp->RenderImmediate();
        glFinish();
        wall[which].push_back(clock.WallSeconds() * 1e3);
    };
    for (auto _ : state) {
        frame(0, [&] {
            CScene::Get()->Select(items[next++ % items.size()]);
            DirtyGui(kPassGui);
        });
        state.PauseTiming();
        frame(1, [] { DirtyGui(kPassGui); });
        frame(2, [] { DirtyGui(kPassAll); });
        state.ResumeTiming();
    }
    char line[200];
    std::snprintf(line, sizeof line, "selection moved %.2f ms, GUI pass alone %.2f ms, four views whole %.2f ms",
                  Median(wall[0]), Median(wall[1]), Median(wall[2]));
    state.SetLabel(line);
}
BENCHMARK(BM_SelectionFrame)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);

} // namespace
