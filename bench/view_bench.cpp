// One paint step in a 3D view: a 30-pixel mouse move over a selected
// 256-segment lathe, sampled five times, each sample a ray traced against
// the lathe's render mesh for its texture coordinate. The anchor is the same
// five rays tested against every triangle in a plain loop.
#include "app/MorvaApp.h"
#include "app/View.h"
#include "gui/GUIRectManager.h"
#include "render/BitmapFile.h"
#include "render/GLDevice.h"
#include "scene/EditLathe.h"
#include "scene/ObjProperties.h"
#include "scene/Scene.h"
#include "scene/TriMesh.h"
#include "support/MapsFolder.h"

#include "bench/Budget.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <vector>

namespace {

constexpr float kPi = 3.14159265358979f;
constexpr int kW = 1024, kH = 768;
// Every 6 pixels of a 30-pixel move.
constexpr int kStep = 30;
// The step's budget, and its processor time against the plain loop's.
constexpr double kStepBudgetMs = 8.0, kStepTarget = 1.2;

// The program's views over a scene holding one selected detailed lathe.
class PaintScene {
public:
    PaintScene()
    {
        InitApp();
        pTheApp->m_width = kW;
        pTheApp->m_height = kH;
        gD3D->SetWindowSize(kW, kH);
        gpGUIRectManager->Init();
        gpGUIRectManager->ComputeLayout();

        auto* lathe = new CEditLathe;
        for (int i = 0; i < 4; ++i) {
            float const a = 0.5f * kPi * float(i);
            CPolyLine m;
            for (long k = 0; k < 500; ++k) {
                float const t = float(k) / 499.0f;
                float const r = 0.2f + std::sin(t * kPi) * 0.8f;
                m.AddPoint(CVec3(r * std::cos(a), 2.0f * t - 1.0f, r * std::sin(a)));
            }
            CEditCurve curve(m, CVec3(0, 0, 1));
            lathe->GetCurves().Add(curve);
        }
        // The finest resolution: 256 segments round.
        lathe->GetProperties().PrivateSetMorvaResolution(1.0f);
        lathe->SetRebuild(true);
        lathe->Rebuild();
        CScene::Get()->AppendItem(lathe);
        CScene::Get()->Select(lathe);
        mesh = lathe->GetTriMesh();

        view = static_cast<CS3DView*>(gpGUIRectManager->views[VIEW_FRONT]);
        view->UpdateCamera();
        CRect const r = view->GetActiveRect();
        centre = CPoint((r.left + r.right) / 2 - kStep / 2, (r.top + r.bottom) / 2);
        view->dragging = true;
    }
    ~PaintScene()
    {
        view->dragging = false;
        delete pTheApp;
    }

    // The five rays of one step, as the view samples it.
    std::vector<CRay> Rays()
    {
        std::vector<CRay> rays;
        for (int i = 1; i <= kStep / 6; ++i) {
            CVec3 p;
            if (view->GetPos3D(&p, CPoint(centre.x + kStep * i / 5, centre.y)))
                rays.emplace_back(view->camera.eye, p - view->camera.eye);
        }
        return rays;
    }

    CTriMesh* mesh = nullptr;
    CS3DView* view = nullptr;
    CPoint centre{0, 0};

private:
    // The application reads its maps from there.
    MapsFolder m_folder;
};

// The view's step per iteration, in milliseconds of wall clock and of this
// thread's processor time, for the anchor's ratio: on a loaded machine the
// wall clock mostly measures the queue for the processors.
double gStepMs = 0.0, gStepCpuMs = 0.0;

double MsSince(std::chrono::steady_clock::time_point t0)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

// The nearest facing hit's texture coordinate, tested triangle by triangle.
bool PlainTrace(CTriMesh const& mesh, CRay const& ray, CVec2* uv)
{
    SIMPLEVERTEX const* v = mesh.GetVertices();
    CMorvaTri const* tris = mesh.GetTris();
    float best = 1e30f;
    bool hit = false;
    for (long i = 0; i < mesh.GetTriangleCount(); ++i) {
        CVec3 const& a = v[tris[i].a].position;
        CVec3 const e1 = v[tris[i].b].position - a, e2 = v[tris[i].c].position - a;
        CVec3 const p = Cross(ray.direction, e2);
        float const det = Dot(e1, p);
        if (det <= 1e-12f)
            continue;
        CVec3 const s = ray.origin - a;
        float const bu = Dot(s, p) / det;
        if (bu < 0 || bu > 1)
            continue;
        CVec3 const q = Cross(s, e1);
        float const bv = Dot(ray.direction, q) / det;
        if (bv < 0 || bu + bv > 1)
            continue;
        float const t = Dot(e2, q) / det;
        if (t < best) {
            best = t;
            *uv = v[tris[i].a].uv * (1 - bu - bv) + v[tris[i].b].uv * bu + v[tris[i].c].uv * bv;
            hit = true;
        }
    }
    return hit;
}

void BM_Get2DPosStep(benchmark::State& state)
{
    PaintScene s;
    BudgetClock const clock;
    size_t samples = 0;
    auto const t0 = std::chrono::steady_clock::now();
    double const cpu0 = ThreadCpuMs();
    for (auto _ : state) {
        std::vector<CVec2> list;
        s.view->dragStartPoint = s.centre;
        s.view->current = CPoint(s.centre.x + kStep, s.centre.y);
        s.view->Get2DPos(list, false);
        samples = list.size();
        benchmark::DoNotOptimize(list.data());
    }
    state.counters["triangles"] = double(s.mesh->GetTriangleCount());
    state.counters["samples"] = double(samples);
    gStepMs = MsSince(t0) / double(std::max<int64_t>(state.iterations(), 1));
    gStepCpuMs = (ThreadCpuMs() - cpu0) / double(std::max<int64_t>(state.iterations(), 1));
    clock.Label(state, "paint step", kStepBudgetMs);
}
BENCHMARK(BM_Get2DPosStep)->Unit(benchmark::kMillisecond);

void BM_RayLoop(benchmark::State& state)
{
    PaintScene s;
    std::vector<CRay> const rays = s.Rays();
    size_t hits = 0;
    auto const t0 = std::chrono::steady_clock::now();
    double const cpu0 = ThreadCpuMs();
    for (auto _ : state) {
        hits = 0;
        for (CRay const& ray : rays) {
            CVec2 uv;
            hits += PlainTrace(*s.mesh, ray, &uv);
            benchmark::DoNotOptimize(uv);
        }
    }
    state.counters["triangles"] = double(s.mesh->GetTriangleCount());
    state.counters["samples"] = double(hits);
    double const n = double(std::max<int64_t>(state.iterations(), 1));
    double const loopMs = MsSince(t0) / n, loopCpuMs = (ThreadCpuMs() - cpu0) / n;
    double const ratio = loopMs > 0 ? gStepMs / loopMs : 0.0;
    double const cpuRatio = loopCpuMs > 0 ? gStepCpuMs / loopCpuMs : 0.0;
    char line[200];
    std::snprintf(line, sizeof line, "plain loop %.2f ms (cpu %.2f); paint step / loop = %.2f, cpu %.2f %s", loopMs,
                  loopCpuMs, ratio, cpuRatio, AtMost(cpuRatio, kStepTarget).c_str());
    state.SetLabel(line);
    state.counters["step_ratio"] = ratio;
    state.counters["step_ratio_cpu"] = cpuRatio;
}
BENCHMARK(BM_RayLoop)->Unit(benchmark::kMillisecond);

} // namespace
