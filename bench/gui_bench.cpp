// Text drawing: 10,000 glyphs through the GUI's text drawer into a 1024 x 768
// offscreen target, against the same quads drawn from one client-side array.
// The groups tree over a scene of 10,000 items scrolled to its middle: one
// draw, and 1,000 row lookups against 1,000 plain walks of the same tree.
// One GUI pass of the views' controls and the seven panels over a lathe with
// curves, beside the whole frame under it.
#include "gui/GUIRectManager.h"
#include "gui/GUIRenderPrimitives.h"
#include "gui/GroupDisplay.h"
#include "gui/Text.h"

#include "app/Camera.h"
#include "app/Editor.h"
#include "app/Misc.h"
#include "app/MorvaApp.h"
#include "foundation/FilePaths.h"
#include "render/FramePasses.h"
#include "scene/EditLathe.h"
#include "scene/EditItem.h"
#include "scene/ItemFactory.h"
#include "scene/Material.h"
#include "scene/Scene.h"
#include "scene/SceneTree.h"

#include "support/CurvedLathe.h"
#include "support/EglContext.h"
#include "support/GuiTestFiles.h"

#include "bench/Budget.h"

#include <benchmark/benchmark.h>

#include <GL/gl.h>
#include <GL/glu.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include <unistd.h>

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

// ----------------------------------------------------------------------------
// The groups tree.

constexpr long kTreeItems = 10000;
constexpr int kLookups = 1000;

class BenchItem : public CEditItem {
public:
    BenchItem(long id, long parent)
    {
        m_group.SetItemID(id);
        m_group.SetParentID(parent);
    }
    uint32_t GetChunkID() const override { return CHUNK_EDIT_LATHE; }
    uint32_t GetVersion() const override { return 1; }
    CEditItem* Copy() const override
    {
        auto* item = new BenchItem(-1, -1);
        item->MakeEqual(this);
        return item;
    }
    CTriMesh* GetTriMesh() override { return nullptr; }
    void Rebuild() override {}
    void PrepareForRender() override {}
    void InitForRender() override {}
    void DrawPrims() override {}
    bool TestRay(CRay const&, float*, float*) override { return false; }
    SString GetTypeName() const override { return "Bench"; }
    SString GetActivity() const override { return "Object"; }
};

// Every item's material loads the default maps by name; without them each
// of the 10,000 items would try and trace seven failed loads. Small
// stand-ins in a folder of their own, made the working root once.
void UseScratchDefaultMaps()
{
    static ScratchFolder folder;
    static bool made = false;
    if (made)
        return;
    made = true;
    std::string path;
    for (long i = 0; i < NUM_MATERIAL_MAPS; ++i) {
        path = folder.File(CMaterial::GetDefaultMapName(i).c_str());
        WriteTestBmp(path, 8, 8, [](int, int) { return TestRgb{255, 255, 255}; });
    }
    if (chdir(path.substr(0, path.rfind('/')).c_str()) == 0)
        RecordWorkingRoot();
}

// A scene of 10,000 items: runs of nested groups one to six deep, some
// closed, and the groups panel's tree control over the window's height,
// scrolled to the list's middle.
struct GroupsScene {
    CScene scene;
    CMisc misc;
    CSGroupDisplay tree{"GroupDisplay", nullptr, CRect(4, 20, 154, 764)};
    GroupsScene()
    {
        UseScratchDefaultMaps();
        uint32_t seed = 12345;
        long parent = -1, depth = 0;
        for (long id = 1; id <= kTreeItems; ++id) {
            seed = seed * 1664525u + 1013904223u;
            BenchItem item(id, parent);
            SString name;
            name.Format("Item %ld", id);
            item.SetName(name);
            scene.AddItem(&item);
            // Go one deeper, stay, or start again at the top.
            int const move = int(seed >> 29);
            if (move < 3 && depth < 6) {
                parent = id;
                ++depth;
            } else if (move == 7) {
                parent = -1;
                depth = 0;
            }
        }
        scene.Select(nullptr);
        scene.FillTree();
        tree.scrollOffset = kTreeItems / 2 * CSGroupDisplay::kRowHeight;
    }
};

long CountNodes(CSceneTree* node)
{
    long n = node->GetItem() ? 1 : 0;
    for (long i = 0; i < node->GetNumChildren(); ++i)
        n += CountNodes(node->GetChild(i));
    return n;
}

double g_walkSeconds = 0.0;

// A plain grey skin and the test font, as the GUI's own.
void LoadTestSkinAndFont(Target& t)
{
    ScratchFolder folder;
    std::string const atlas = folder.File("GUI.BMP"), alpha = folder.File("GUI_Alpha.BMP");
    auto grey = [](int, int) { return TestRgb{128, 128, 128}; };
    WriteTestBmp(atlas, 256, 256, grey);
    WriteTestBmp(alpha, 256, 256, grey);
    gGUIRenderManager.UpdateFromFile(atlas.c_str(), alpha.c_str());
    // A CMisc of an earlier run (the groups scene, the GUI pass's application)
    // releases the text drawer's font as it goes.
    if (!g_text.font)
        g_text.font = new CSD3DFont("Arial", 8, 1);
    auto const bytes = MakeTestFont(1024, 16, kGlyphW, kGlyphH);
    g_text.font->LoadFromMemory(bytes.data(), bytes.size());
    g_text.font->device = &t.device;
    g_text.font->RestoreDeviceObjects();
}

void BM_GroupsRender(benchmark::State& state)
{
    Target t;
    if (!t.gl.Ok()) {
        state.SkipWithError(t.gl.Error().c_str());
        return;
    }
    LoadTestSkinAndFont(t);
    GroupsScene groups;
    for (auto _ : state) {
        groups.tree.Render();
        glFinish();
    }
    gGUIRenderManager.Release();
}
BENCHMARK(BM_GroupsRender)->Unit(benchmark::kMillisecond);

void BM_TreeWalk(benchmark::State& state)
{
    GroupsScene groups;
    CSceneTree* root = groups.misc.GetSceneTreeRoot();
    long total = 0;
    auto const start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        for (int i = 0; i < kLookups; ++i)
            total += CountNodes(root);
        benchmark::DoNotOptimize(total);
    }
    g_walkSeconds = SecondsPerIteration(start, state);
    state.counters["nodes"] = double(CountNodes(root));
}
BENCHMARK(BM_TreeWalk)->Unit(benchmark::kMillisecond);

void BM_GroupsFindItemAt(benchmark::State& state)
{
    GroupsScene groups;
    CRect const r = groups.tree.GetRect();
    long found = 0;
    auto const start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        for (int i = 0; i < kLookups; ++i) {
            CPoint const p(r.left + 20, r.top + 1 + (i * 37) % (r.Height() - 2));
            found += groups.tree.FindItemAt(p) ? 1 : 0;
        }
        benchmark::DoNotOptimize(found);
    }
    double const seconds = SecondsPerIteration(start, state);
    state.counters["hits"] = double(found) / double(std::max<int64_t>(1, state.iterations()));
    if (g_walkSeconds > 0)
        state.counters["x_walk"] = seconds / g_walkSeconds;
}
BENCHMARK(BM_GroupsFindItemAt)->Unit(benchmark::kMillisecond);

// ----------------------------------------------------------------------------
// One GUI pass: the views' controls over their kept pictures and the seven
// panels, with a lathe of four curves selected in the views, drawn with the
// program's own skin and font as its start-up loads them from the generated
// resources. Target: no triangle of the scene and at most 8 ms. Beside it,
// the digest of what the panels show, which every idle step reads to find
// stale panels: target at most 0.5 ms, 3% of a 60 Hz frame.

constexpr double kGuiPassBudgetMs = 8.0, kDigestBudgetMs = 0.5;
constexpr int kDigests = 1000;

struct DrawCounter {
    long draws = 0, triangles = 0, sceneTriangles = 0;
    static void Hook(SGLCall const& call, void* self)
    {
        auto* c = static_cast<DrawCounter*>(self);
        bool const indexed = call.op == SGLCall::DRAW_INDEXED_PRIMITIVE_UP || call.op == SGLCall::DRAW_INDEXED_PRIMITIVE;
        if (call.op != SGLCall::DRAW_PRIMITIVE_UP && call.op != SGLCall::DRAW_PRIMITIVE && !indexed)
            return;
        ++c->draws;
        if (call.a == D3DPT_TRIANGLELIST || call.a == D3DPT_TRIANGLESTRIP || call.a == D3DPT_TRIANGLEFAN)
            c->triangles += long(call.b);
        // The meshes' draw: the scene.
        if (call.op == SGLCall::DRAW_INDEXED_PRIMITIVE)
            c->sceneTriangles += long(call.b);
    }
};

void BM_GuiPass(benchmark::State& state)
{
    Target t;
    if (!t.gl.Ok()) {
        state.SkipWithError(t.gl.Error().c_str());
        return;
    }
    // The program starts in its resources folder, as the shell makes it:
    // its skin, font and default maps are read from there. An earlier
    // benchmark's stand-in skin and font go, so only the program's own can
    // show.
    gGUIRenderManager.Release();
    g_text.Destroy();
    if (chdir(MORVA_RESOURCE_DIR) != 0) {
        state.SkipWithError("no resources folder: build morva_resources");
        return;
    }

    InitApp();
    pTheApp->m_width = kWidth;
    pTheApp->m_height = kHeight;
    // The application's own device took over from the target's.
    gD3D->SetWindowSize(kWidth, kHeight);
    // The program's own start: its options, lights, skin, font and views,
    // as the window's first frame makes them.
    pTheApp->InitDeviceObjects();
    bool const skinned = gGUIRenderManager.HasSkin() && g_text.font && g_text.font->HasGlyphs();
    if (!skinned) {
        delete pTheApp;
        state.SkipWithError("the program's skin or font did not load from " MORVA_RESOURCE_DIR);
        return;
    }
    CGUIRectManager* gui = gpGUIRectManager;
    gui->ComputeLayout();
    CEditLathe* lathe = NewCurvedLathe();
    CScene::Get()->AppendItem(lathe);
    CScene::Get()->Select(lathe);
    // A whole frame first: the views' pictures, which GUI passes keep.
    DrawCounter whole;
    gD3D->SetCallHook(&DrawCounter::Hook, &whole);
    DirtyGui(kPassAll);
    pTheApp->RenderImmediate();
    gD3D->SetCallHook(nullptr, nullptr);

    DrawCounter counter;
    gD3D->SetCallHook(&DrawCounter::Hook, &counter);
    DirtyGui(kPassGui);
    pTheApp->RenderImmediate();
    gD3D->SetCallHook(nullptr, nullptr);
    auto const start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        DirtyGui(kPassGui);
        pTheApp->RenderImmediate();
        glFinish();
    }
    double const ms = SecondsPerIteration(start, state) * 1e3;
    uint64_t digest = 0;
    auto const digestStart = std::chrono::steady_clock::now();
    for (int i = 0; i < kDigests; ++i)
        digest ^= gui->ShownDigest();
    benchmark::DoNotOptimize(digest);
    double const digestMs =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - digestStart).count() / kDigests;
    state.counters["digest_ms"] = digestMs;
    state.counters["skinned"] = skinned ? 1 : 0;
    state.counters["draws"] = double(counter.draws);
    state.counters["triangles"] = double(counter.triangles);
    state.counters["scene_triangles"] = double(counter.sceneTriangles);
    state.counters["whole_frame_scene_triangles"] = double(whole.sceneTriangles);
    char line[260];
    std::snprintf(line, sizeof line,
                  "GUI pass %.2f ms %s, scene triangles %ld %s (whole frame %ld); panel digest %.3f ms %s", ms,
                  AtMost(ms, kGuiPassBudgetMs, " ms").c_str(), counter.sceneTriangles,
                  AtMost(double(counter.sceneTriangles), 0).c_str(), whole.sceneTriangles, digestMs,
                  AtMost(digestMs, kDigestBudgetMs, " ms").c_str());
    state.SetLabel(line);
    delete pTheApp;
    gGUIRenderManager.Release();
}
BENCHMARK(BM_GuiPass)->Unit(benchmark::kMillisecond);

} // namespace
