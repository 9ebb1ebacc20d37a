// Texture painting on a 1024 x 1024 map with a GL context, so that every
// unlock uploads: one "Paint" message of four spacings with a size-64 brush
// (target at most half of a whole-map upload, and at most 4 ms), beside
// FullUpload, one upload of the whole map; and a flood fill of the whole map
// (target 16 ms). A driver may copy an upload lazily: every upload timing
// ends with glFinish, and the "Drawn" figures go on to the end of a draw that
// samples the whole map, as a frame would; the fill ends with that draw.
// Like for like, the message's target is judged on medians: of its own times
// and of whole-map uploads taken in turn with the messages, every tenth.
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

#include "Budget.h"
#include "ProcessClock.h"

#include <benchmark/benchmark.h>

#include <GL/gl.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kSide = 1024;
constexpr float kBrushSize = 64.0f;
constexpr int kSpacingsPerMessage = 4;
// A whole-map upload after every this many messages, for the ratio.
constexpr int kFullUploadEvery = 10;
constexpr double kMessageTargetMs = 4.0, kMessageTarget = 0.5, kFloodFillTargetMs = 16.0;

double Ms(std::chrono::steady_clock::time_point since)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - since).count();
}

// What a frame does with the map: a quad that samples all of it, finished.
void DrawSampled(SGLTexture* map)
{
    map->Bind();
    glEnable(GL_TEXTURE_2D);
    glBegin(GL_QUADS);
    glTexCoord2f(0, 0);
    glVertex2f(-1, -1);
    glTexCoord2f(1, 0);
    glVertex2f(1, -1);
    glTexCoord2f(1, 1);
    glVertex2f(1, 1);
    glTexCoord2f(0, 1);
    glVertex2f(-1, 1);
    glEnd();
    glDisable(GL_TEXTURE_2D);
    glFinish();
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
        MakeQMeshGrid(mesh, 2);
        mesh.GetGroup().SetItemID(1);
        scene.AddItem(&mesh);
        box.brushes[BRUSH_PAINT] = CVec4(1, kBrushSize, 0.5f, 0);
        box.paintColour = CVec4(1, 0, 0, 1);
        box.ExecuteMessage("LoadTexture:paint.bmp");
        box.ExecuteMessage("START:Paint");
        if (box.target)
            DrawSampled(box.target); // the first upload of the whole texture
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
    CEditQMesh mesh;
    CImagePaintBox box;
};

SPaintScene& Scene()
{
    static SPaintScene s;
    return s;
}

// Wall and processor time (every thread: llvmpipe draws on threads of its
// own) of one piece of work.
struct STimes {
    double wall = 0.0, cpu = 0.0;
    void Add(ProcessClock const& start)
    {
        wall += start.WallSeconds() * 1e3;
        cpu += start.CpuSecondsSince() * 1e3;
    }
    void Least(ProcessClock const& start)
    {
        wall = std::min(wall, start.WallSeconds() * 1e3);
        cpu = std::min(cpu, start.CpuSecondsSince() * 1e3);
    }
    static STimes Huge() { return STimes{1e30, 1e30}; }
};

// Each timing of one piece of work, for the medians.
struct SSamples {
    std::vector<double> wall, cpu;
    void Add(ProcessClock const& start)
    {
        wall.push_back(start.WallSeconds() * 1e3);
        cpu.push_back(start.CpuSecondsSince() * 1e3);
    }
};

// The least of ten uploads of the texels a rectangle holds (null: the whole
// map), each finished by glFinish, and (drawn) each finished by a draw that
// samples the map.
void BestUploads(SPaintScene& s, long const* rect, STimes& finished, STimes& drawn)
{
    finished = drawn = STimes::Huge();
    for (int i = 0; i < 10; ++i) {
        ProcessClock const start;
        s.box.LockTarget(rect);
        s.box.UnlockTarget();
        glFinish();
        finished.Least(start);
        ProcessClock const again;
        s.box.LockTarget(rect);
        s.box.UnlockTarget();
        DrawSampled(s.box.target);
        drawn.Least(again);
    }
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
    // Each message is timed to its glFinish, then on to the end of a draw
    // that samples the map; its own work is timed in this thread.
    STimes drawn;
    SSamples each, fullEach;
    double work = 0.0;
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
        double const thread = ThreadCpuMs();
        s.box.ExecuteMessage(message);
        work += ThreadCpuMs() - thread;
        glFinish();
        each.Add(start);
        DrawSampled(s.box.target);
        drawn.Add(start);
        if (++messages % kFullUploadEvery == 0) {
            state.PauseTiming();
            ProcessClock const full;
            s.box.LockTarget(nullptr);
            s.box.UnlockTarget();
            glFinish();
            fullEach.Add(full);
            state.ResumeTiming();
        }
    }
    double const n = double(std::max(messages, 1L));
    STimes full, fullDrawn;
    BestUploads(s, nullptr, full, fullDrawn);
    // What one message sends: the rows and columns its spots reach, about
    // a brush and four spacings wide.
    long const reach = long(kBrushSize / 2.0f + 2.0f);
    long const spread = long(float(kSpacingsPerMessage) * s.box.strokeSpacing * float(kSide)) + 1;
    long const rect[4] = {kSide / 2 - reach, kSide / 2 - reach, kSide / 2 + reach + spread, kSide / 2 + reach};
    STimes rows, rowsDrawn;
    BestUploads(s, rect, rows, rowsDrawn);
    double const messageMs = Median(each.wall), messageCpu = Median(each.cpu);
    double const fullMs = Median(fullEach.wall), fullCpu = Median(fullEach.cpu);
    double const cpuRatio = fullCpu > 0.0 ? messageCpu / fullCpu : 0.0;
    state.counters["PaintMessage_ms"] = messageMs;
    state.counters["PaintMessage_cpu_ms"] = messageCpu;
    state.counters["MessageWork_cpu_ms"] = work / n;
    state.counters["MessageUpload_ms"] = rows.wall;
    state.counters["FullUpload_ms"] = fullMs;
    state.counters["FullUpload_cpu_ms"] = fullCpu;
    state.counters["ratio"] = fullMs > 0.0 ? messageMs / fullMs : 0.0;
    state.counters["cpu_ratio"] = cpuRatio;
    // The same to the end of a sampling draw: the draw's own cost is in
    // both, so these ratios sit nearer 1.
    state.counters["Drawn_PaintMessage_ms"] = drawn.wall / n;
    state.counters["Drawn_FullUpload_ms"] = fullDrawn.wall;
    state.counters["Drawn_ratio"] = drawn.wall / n / fullDrawn.wall;
    state.counters["Drawn_cpu_ratio"] = drawn.cpu / n / fullDrawn.cpu;
    char line[160];
    std::snprintf(line, sizeof line, "median message %.3f ms %s; cpu %.2f x a whole-map upload's %s", messageMs,
                  AtMost(messageMs, kMessageTargetMs, " ms").c_str(), cpuRatio, AtMost(cpuRatio, kMessageTarget).c_str());
    state.SetLabel(line);
}

void BM_FullUpload(benchmark::State& state)
{
    SPaintScene& s = Scene();
    if (!s.Ok()) {
        state.SkipWithError("no GL context or no paint target");
        return;
    }
    STimes finished, drawn;
    long n = 0;
    for (auto _ : state) {
        ProcessClock const start;
        s.box.LockTarget(nullptr);
        s.box.UnlockTarget();
        glFinish();
        finished.Add(start);
        DrawSampled(s.box.target);
        drawn.Add(start);
        ++n;
    }
    state.counters["FullUpload_ms"] = finished.wall / double(std::max(n, 1L));
    state.counters["FullUpload_cpu_ms"] = finished.cpu / double(std::max(n, 1L));
    state.counters["Drawn_FullUpload_ms"] = drawn.wall / double(std::max(n, 1L));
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
        DrawSampled(s.box.target);
        total += Ms(start);
        ++n;
    }
    double const ms = total / double(std::max(n, 1L));
    state.counters["FloodFill_ms"] = ms;
    char line[80];
    std::snprintf(line, sizeof line, "flood fill %.2f ms %s", ms, AtMost(ms, kFloodFillTargetMs, " ms").c_str());
    state.SetLabel(line);
}

} // namespace

BENCHMARK(BM_PaintMessage)->Unit(benchmark::kMillisecond)->Iterations(400);
BENCHMARK(BM_FullUpload)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FloodFill)->Unit(benchmark::kMillisecond);
