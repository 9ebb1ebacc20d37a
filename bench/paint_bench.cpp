// Texture painting on a 1024 x 1024 map with a GL context, so that every
// unlock uploads: one "Paint" message of four spacings with a size-64 brush
// (target at most half of a whole-map upload, and at most 4 ms), beside
// FullUpload, one upload of the whole map; and a flood fill of the whole map
// (target 16 ms).
#include "app/Misc.h"
#include "app/ToolManager.h"
#include "mesh/EditQMesh.h"
#include "mesh/ImagePaintBox.h"
#include "render/BitmapFile.h"
#include "render/GLDevice.h"
#include "scene/Scene.h"
#include "scene/UndoManager.h"
#include "support/EglContext.h"
#include "support/MapsFolder.h"
#include "support/QMeshGrid.h"

#include "ProcessClock.h"

#include <benchmark/benchmark.h>

#include <GL/gl.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kSide = 1024;
constexpr float kBrushSize = 64.0f;
constexpr int kSpacingsPerMessage = 4;

double Ms(std::chrono::steady_clock::time_point since)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - since).count();
}

// A scene whose selected quad mesh shows a grey 1024 x 1024 base-colour map,
// prepared for painting with a size-64 brush.
struct SPaintScene {
    SPaintScene()
    {
        if (!gl.Ok())
            return;
        gpToolManager = &tools;
        gpUndoManager = &undo;
        std::vector<unsigned char> grey(size_t(BmpRowBytes(kSide)) * kSide, 100);
        WriteBMP("paint.bmp", grey.data(), kSide, kSide, BmpRowBytes(kSide));
        CEditQMesh mesh;
        MakeQMeshGrid(mesh, 2);
        mesh.GetGroup().SetItemID(1);
        scene.AddItem(&mesh);
        box.brushes[BRUSH_PAINT] = CVec4(1, kBrushSize, 0.5f, 0);
        box.paintColour = CVec4(1, 0, 0, 1);
        box.ExecuteMessage("LoadTexture:paint.bmp");
        box.ExecuteMessage("START:Paint");
        if (box.target)
            box.target->Bind(); // the first upload of the whole texture
        glFinish();
    }
    ~SPaintScene()
    {
        gpToolManager = nullptr;
        gpUndoManager = nullptr;
    }
    bool Ok() const { return gl.Ok() && box.target && box.width == kSide; }

    MapsFolder maps;
    EglContext gl{64, 64};
    CMisc misc;
    CToolManager tools;
    CUndoManager undo;
    CScene scene;
    CImagePaintBox box;
};

SPaintScene& Scene()
{
    static SPaintScene s;
    return s;
}

// The upload alone of the texels a rectangle holds (null: the whole map).
double UploadMs(SPaintScene& s, long const* rect = nullptr, double* cpuMs = nullptr)
{
    ProcessClock const start;
    s.box.LockTarget(rect);
    s.box.UnlockTarget();
    glFinish();
    if (cpuMs)
        *cpuMs = start.CpuSecondsSince() * 1e3;
    return start.WallSeconds() * 1e3;
}

void BM_PaintMessage(benchmark::State& state)
{
    SPaintScene& s = Scene();
    if (!s.Ok()) {
        state.SkipWithError("no GL context or no paint target");
        return;
    }
    float const step = float(kSpacingsPerMessage) * s.box.strokeSpacing;
    s.box.ExecuteMessage("Paint:0.1,0.1");
    float u = 0.1f, v = 0.1f;
    // Wall and processor time (every thread: llvmpipe uploads on its own).
    double total = 0.0, totalCpu = 0.0;
    long messages = 0;
    char message[64];
    for (auto _ : state) {
        u += step;
        if (u > 0.9f) {
            u = 0.1f;
            v = v > 0.85f ? 0.1f : v + 0.05f;
            s.box.ExecuteMessage("END:Paint");
            s.box.ExecuteMessage("START:Paint");
            std::snprintf(message, sizeof message, "Paint:%.6f,%.6f", u, v);
            s.box.ExecuteMessage(message);
            u += step;
        }
        std::snprintf(message, sizeof message, "Paint:%.6f,%.6f", u, v);
        ProcessClock const start;
        s.box.ExecuteMessage(message);
        glFinish();
        total += start.WallSeconds() * 1e3;
        totalCpu += start.CpuSecondsSince() * 1e3;
        ++messages;
    }
    double best = 1e30, bestCpu = 1e30;
    for (int i = 0; i < 10; ++i) {
        double cpu = 0.0;
        best = std::min(best, UploadMs(s, nullptr, &cpu));
        bestCpu = std::min(bestCpu, cpu);
    }
    // What one message sends: the rows and columns its spots reach, about
    // a brush and four spacings wide.
    long const reach = long(kBrushSize / 2.0f + 2.0f);
    long const spread = long(float(kSpacingsPerMessage) * s.box.strokeSpacing * float(kSide)) + 1;
    long const rect[4] = {kSide / 2 - reach, kSide / 2 - reach, kSide / 2 + reach + spread, kSide / 2 + reach};
    double upload = 1e30;
    for (int i = 0; i < 10; ++i)
        upload = std::min(upload, UploadMs(s, rect));
    double const perMessage = total / double(std::max(messages, 1L));
    state.counters["MessageUpload_ms"] = upload;
    state.counters["PaintMessage_ms"] = perMessage;
    state.counters["FullUpload_ms"] = best;
    state.counters["ratio"] = perMessage / best;
    double const perMessageCpu = totalCpu / double(std::max(messages, 1L));
    state.counters["PaintMessage_cpu_ms"] = perMessageCpu;
    state.counters["FullUpload_cpu_ms"] = bestCpu;
    state.counters["cpu_ratio"] = perMessageCpu / bestCpu;
    state.counters["target_ratio"] = 0.5;
    state.counters["target_ms"] = 4.0;
}

void BM_FullUpload(benchmark::State& state)
{
    SPaintScene& s = Scene();
    if (!s.Ok()) {
        state.SkipWithError("no GL context or no paint target");
        return;
    }
    double total = 0.0;
    long n = 0;
    for (auto _ : state) {
        total += UploadMs(s);
        ++n;
    }
    state.counters["FullUpload_ms"] = total / double(std::max(n, 1L));
}

void BM_FloodFill(benchmark::State& state)
{
    SPaintScene& s = Scene();
    if (!s.Ok()) {
        state.SkipWithError("no GL context or no paint target");
        return;
    }
    double total = 0.0;
    long n = 0;
    for (auto _ : state) {
        s.box.paintColour = CVec4(float(n % 2), 0.5f, 0.25f, 1);
        auto const start = std::chrono::steady_clock::now();
        s.box.FloodFillImage();
        glFinish();
        total += Ms(start);
        ++n;
    }
    state.counters["FloodFill_ms"] = total / double(std::max(n, 1L));
    state.counters["target_ms"] = 16.0;
}

} // namespace

BENCHMARK(BM_PaintMessage)->Unit(benchmark::kMillisecond)->Iterations(400);
BENCHMARK(BM_FullUpload)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FloodFill)->Unit(benchmark::kMillisecond);
