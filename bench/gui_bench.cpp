// Text drawing: 10,000 glyphs through the GUI's text drawer into a 1024 x 768
// offscreen target, against the same quads drawn from one client-side array.
#include "gui/Text.h"

#include "support/EglContext.h"
#include "support/GuiTestFiles.h"

#include <benchmark/benchmark.h>

#include <GL/gl.h>
#include <GL/glu.h>

#include <chrono>
#include <string>
#include <vector>

namespace {

constexpr int kWidth = 1024, kHeight = 768;
constexpr int kLines = 100, kPerLine = 100;  // 10,000 glyphs
// Glyph cells of about the GUI font's size.
constexpr uint32_t kGlyphW = 6, kGlyphH = 13;

double g_arraysSeconds = 0.0;  // per iteration, from the anchor

double SecondsPerIteration(std::chrono::steady_clock::time_point start, benchmark::State const& state)
{
    double const total = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return state.iterations() > 0 ? total / double(state.iterations()) : 0.0;
}

std::string Page()
{
    std::string page;
    for (int l = 0; l < kLines; ++l) {
        for (int i = 0; i < kPerLine; ++i)
            page += char('A' + (l + i) % 58);
        page += '\n';
    }
    return page;
}

struct Target {
    EglContext gl{kWidth, kHeight};
    SGLDevice device;
    CText text;
    Target()
    {
        gD3D = &device;
        device.SetWindowSize(kWidth, kHeight);
        auto const bytes = MakeTestFont(1024, 16, kGlyphW, kGlyphH);
        text.font->LoadFromMemory(bytes.data(), bytes.size());
        text.font->device = &device;
        text.font->RestoreDeviceObjects();
    }
    ~Target() { gD3D = nullptr; }
};

void BM_DrawTextArrays(benchmark::State& state)
{
    Target t;
    if (!t.gl.Ok()) {
        state.SkipWithError(t.gl.Error().c_str());
        return;
    }
    // The same quads the drawer makes, laid out once.
    struct V {
        float x, y, z;
        uint32_t colour;
        float u, v;
    };
    std::vector<V> verts;
    std::string const page = Page();
    float const fw = 1024, fh = 16;
    float x = 0, y = 0;
    for (unsigned char c : page) {
        if (c == '\n') {
            x = 0;
            y += kGlyphH;
            continue;
        }
        float const* r = t.text.font->texCoords[c - 32];
        float const w = (r[2] - r[0]) * fw, h = (r[3] - r[1]) * fh;
        V const q[6] = {{x, y + h, 0.9f, ~0u, r[0], r[3]}, {x, y, 0.9f, ~0u, r[0], r[1]},
                        {x + w, y + h, 0.9f, ~0u, r[2], r[3]}, {x + w, y, 0.9f, ~0u, r[2], r[1]},
                        {x + w, y + h, 0.9f, ~0u, r[2], r[3]}, {x, y, 0.9f, ~0u, r[0], r[1]}};
        verts.insert(verts.end(), q, q + 6);
        x += w;
    }
    SGLTexture* glyphs = t.text.font->texture;
    auto const start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        gluOrtho2D(0, kWidth, kHeight, 0);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glEnable(GL_TEXTURE_2D);
        glyphs->Bind();
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glEnableClientState(GL_VERTEX_ARRAY);
        glEnableClientState(GL_COLOR_ARRAY);
        glEnableClientState(GL_TEXTURE_COORD_ARRAY);
        glVertexPointer(3, GL_FLOAT, sizeof(V), &verts[0].x);
        glColorPointer(4, GL_UNSIGNED_BYTE, sizeof(V), &verts[0].colour);
        glTexCoordPointer(2, GL_FLOAT, sizeof(V), &verts[0].u);
        glDrawArrays(GL_TRIANGLES, 0, GLsizei(verts.size()));
        glDisableClientState(GL_VERTEX_ARRAY);
        glDisableClientState(GL_COLOR_ARRAY);
        glDisableClientState(GL_TEXTURE_COORD_ARRAY);
        glFinish();
    }
    g_arraysSeconds = SecondsPerIteration(start, state);
    state.SetItemsProcessed(state.iterations() * kLines * kPerLine);
}
BENCHMARK(BM_DrawTextArrays)->Unit(benchmark::kMillisecond);

void BM_DrawText(benchmark::State& state)
{
    Target t;
    if (!t.gl.Ok()) {
        state.SkipWithError(t.gl.Error().c_str());
        return;
    }
    std::string const page = Page();
    auto const start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        t.text.DrawText(0, 0, 0xFFFFFFFF, page.c_str());
        glFinish();
    }
    double const seconds = SecondsPerIteration(start, state);
    state.SetItemsProcessed(state.iterations() * kLines * kPerLine);
    // The wall time against the anchor's, measured the same way just before.
    if (g_arraysSeconds > 0)
        state.counters["x_arrays"] = seconds / g_arraysSeconds;
}
BENCHMARK(BM_DrawText)->Unit(benchmark::kMillisecond);

} // namespace
