// The views' redraws on the offscreen context: a view's scene stays inside its
// rectangle, held there by the device's scissor state; a GUI pass lays the
// controls over the views' kept pictures without drawing a scene, and leaves
// the window as a whole redraw does.
#include "app/ToolSelect.h"
#include "gui/GUIRenderPrimitives.h"
#include "render/BitmapFile.h"
#include "mesh/EditQMesh.h"
#include "mesh/ImagePaintBox.h"
#include "render/FrameDamage.h"
#include "scene/UndoManager.h"

#include "ViewTest.h"
#include "support/CurvedLathe.h"
#include "support/EglContext.h"
#include "support/MapsFolder.h"

#include <cmath>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr uint32_t kFloodColour = 0xFFFF0000u;  // D3D red
constexpr uint32_t kFloodPixel = 0xFF0000FFu;   // as the framebuffer holds it
constexpr uint32_t kGroundPixel = 0x0000FFFFu;  // the blue the target starts as

// A view whose scene is one quad over the whole window.
class FloodView : public CSView {
public:
    FloodView() : CSView("Flood") {}
    void PrepareForRender() override {}
    void RenderViewBase() override {}
    void RenderViewActive() override
    {
        float const w = float(gD3D->GetWindowWidth()), h = float(gD3D->GetWindowHeight());
        SCREENVERTEX const quad[4] = {
            {0, 0, 0.5f, 1, kFloodColour}, {w, 0, 0.5f, 1, kFloodColour},
            {0, h, 0.5f, 1, kFloodColour}, {w, h, 0.5f, 1, kFloodColour}};
        gD3D->SetFVF(FVF_SCREEN_COLOUR);
        gD3D->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(SCREENVERTEX));
    }
    void Init(int) override {}
};

// The device's requests, in order, as its call hook sees them.
struct CallLog {
    std::vector<SGLCall> calls;
    static void Hook(SGLCall const& call, void* self) { static_cast<CallLog*>(self)->calls.push_back(call); }
    long Count(SGLCall::EOp op) const
    {
        long n = 0;
        for (SGLCall const& c : calls)
            n += c.op == op;
        return n;
    }
    // The index of the first request that passes the test, or -1.
    template <class Test>
    long Find(Test const& test) const
    {
        for (size_t i = 0; i < calls.size(); ++i)
            if (test(calls[i]))
                return long(i);
        return -1;
    }
};

class ViewRedrawGL : public ViewTest {
protected:
    explicit ViewRedrawGL(int samples = 0) : m_gl{kW, kH, samples} {}
    void SetUp() override
    {
        ASSERT_TRUE(m_gl.Ok()) << m_gl.Error();
        ViewTest::SetUp();
    }
    void TearDown() override
    {
        gD3D->SetCallHook(nullptr, nullptr);
        gGUIRenderManager.Release();
        ViewTest::TearDown();
    }

    EglContext m_gl;
    MapsFolder maps;  // the items' materials load the default maps
};

TEST_F(ViewRedrawGL, AViewsScenePassesLandOnlyInsideItsRectangle)
{
    // Controls only under the mouse, and the mouse away: the scene alone.
    g_options[OP_EXPERT_GUI] = 1;
    gpWindowsGUI->mousePoint = CPoint(kW - 1, kH - 1);
    FloodView view;
    view.viewport = VIEW_BOTTOM;
    view.SetDimension(CVec4(0.25f, 0.25f, 0.5f, 0.5f));
    CRect const outer = view.GetRect(), inner = view.GetActiveRect();
    ASSERT_GT(inner.Width(), 10);
    m_gl.ClearAll(0, 0, 1, 1);
    CallLog log;
    gD3D->SetCallHook(&CallLog::Hook, &log);
    view.MarkSceneDirty();
    CEditor::Get()->renderFlags = 1;
    view.Render();
    gD3D->SetCallHook(nullptr, nullptr);

    // The scissor box is the inside, switched on before the scene and off after.
    long const box = log.Find([&](SGLCall const& c) {
        return c.op == SGLCall::SET_SCISSOR_RECT && long(c.a) == inner.left && long(c.b) == inner.top &&
               long(c.c) == inner.right && long(c.d) == inner.bottom;
    });
    long const on = log.Find([](SGLCall const& c) {
        return c.op == SGLCall::RENDER_STATE && c.a == D3DRS_SCISSORTESTENABLE && c.b == 1;
    });
    long const draw = log.Find([](SGLCall const& c) { return c.op == SGLCall::DRAW_PRIMITIVE_UP; });
    long const off = log.Find([&](SGLCall const& c) {
        return c.op == SGLCall::RENDER_STATE && c.a == D3DRS_SCISSORTESTENABLE && c.b == 0;
    });
    ASSERT_GE(box, 0);
    ASSERT_GE(on, 0);
    ASSERT_GE(draw, 0);
    EXPECT_LT(box, draw);
    EXPECT_LT(on, draw);
    EXPECT_GT(off, draw);
    EXPECT_FALSE(gD3D->IsScissorEnabled()) << "the scissor test outlives the view";

    // Every pixel inside is the scene's; none outside the view's rectangle is.
    std::vector<uint8_t> const rgba = m_gl.ReadRGBA();
    auto pixel = [&](long x, long y) {
        uint8_t const* p = &rgba[(size_t(y) * kW + size_t(x)) * 4];
        return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
    };
    long inside = 0, spilled = 0;
    for (long y = 0; y < kH; ++y)
        for (long x = 0; x < kW; ++x) {
            bool const in = inner.PtInRect(CPoint(x, y));
            if (in)
                inside += pixel(x, y) == kFloodPixel;
            else if (!outer.PtInRect(CPoint(x, y)))
                spilled += pixel(x, y) != kGroundPixel;
        }
    EXPECT_EQ(inside, long(inner.Width()) * inner.Height());
    EXPECT_EQ(spilled, 0);
    // The border is the view's own, not the scene's.
    EXPECT_NE(pixel(outer.left, outer.top + 5), kFloodPixel);
    EXPECT_NE(pixel(outer.right - 1, outer.top + 5), kFloodPixel);
}

// The program's views and panels in the start-up layout, with its skin and
// font, over a selected lathe.
class ProgramFrameGL : public ViewRedrawGL {
protected:
    explicit ProgramFrameGL(int samples = 0) : ViewRedrawGL(samples) {}
    void SetUp() override
    {
        ViewRedrawGL::SetUp();
        if (HasFatalFailure())
            return;
        std::filesystem::path const old = std::filesystem::current_path();
        std::filesystem::current_path(MORVA_RESOURCE_DIR);
        bool const loaded = LoadGuiResources();
        std::filesystem::current_path(old);
        ASSERT_TRUE(loaded);
        CEditLathe* lathe = NewCurvedLathe();
        CScene::Get()->AppendItem(lathe);
        CScene::Get()->Select(lathe);
        gpWindowsGUI->mousePoint = Centre(gui->views[VIEW_PERSPECTIVE]);
    }
    // Pixels whose colour differs between two reads of the framebuffer.
    static long DifferingPixels(std::vector<uint8_t> const& a, std::vector<uint8_t> const& b)
    {
        long n = 0;
        for (size_t i = 0; i + 3 < a.size(); i += 4)
            n += a[i] != b[i] || a[i + 1] != b[i + 1] || a[i + 2] != b[i + 2];
        return n;
    }
    std::vector<uint8_t> Frame(long dirty)
    {
        DirtyGui(dirty);
        pTheApp->RenderImmediate();
        return m_gl.ReadRGBA();
    }
};

TEST_F(ProgramFrameGL, AGuiPassDrawsNoSceneAndLeavesTheWindowAsAWholeRedrawDoes)
{
    m_gl.ClearAll(0, 0, 1, 1);
    g_DirtyViewManager.SetDirtyViewFlags();
    std::vector<uint8_t> const whole = Frame(7);

    CallLog log;
    gD3D->SetCallHook(&CallLog::Hook, &log);
    unsigned long const scenes = gFrame.Scenes();
    std::vector<uint8_t> const guiPass = Frame(kPassGui);
    gD3D->SetCallHook(nullptr, nullptr);
    EXPECT_EQ(log.Count(SGLCall::DRAW_INDEXED_PRIMITIVE), 0) << "a GUI pass drew the scene";
    EXPECT_EQ(gFrame.Scenes(), scenes) << "a GUI pass drew a view's scene passes";
    // Two bands a view, along its top and bottom edges, under its controls.
    EXPECT_EQ(log.Count(SGLCall::RESTORE_SCREEN_RECT), 8) << "each shown view's picture is put back";
    EXPECT_EQ(DifferingPixels(whole, guiPass), 0);

    // A drag's step draws the focus view alone and keeps no picture (the
    // copy would split the step's drawing in two), and owes no draw when the
    // drag rests. The first GUI pass after it draws that view's scene again
    // only where its controls were and go, and keeps the picture then; the
    // next puts it back, as the other views' are.
    log.calls.clear();
    gD3D->SetCallHook(&CallLog::Hook, &log);
    gui->views[VIEW_PERSPECTIVE]->Focus();
    std::vector<uint8_t> const one = Frame(1);
    gD3D->SetCallHook(nullptr, nullptr);
    EXPECT_GT(log.Count(SGLCall::DRAW_INDEXED_PRIMITIVE), 0) << "the focus view drew no scene";
    EXPECT_EQ(log.Count(SGLCall::SAVE_SCREEN_RECT), 0) << "a drag's step kept its picture";
    EXPECT_EQ(log.Count(SGLCall::RESTORE_SCREEN_RECT), 0);
    EXPECT_EQ(DifferingPixels(whole, one), 0) << "the same scene drawn again";
    EXPECT_FALSE(pTheApp->renderRequest) << "a draw is owed after the drag";
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass == 0 ? "the first GUI pass after the drag" : "the next GUI pass");
        log.calls.clear();
        unsigned long const before = gFrame.Scenes(), partsBefore = gFrame.Parts();
        gD3D->SetCallHook(&CallLog::Hook, &log);
        std::vector<uint8_t> const after = Frame(kPassGui);
        gD3D->SetCallHook(nullptr, nullptr);
        EXPECT_EQ(gFrame.Scenes() - before, 0u) << "a whole scene was drawn";
        EXPECT_EQ(gFrame.Parts() - partsBefore, pass == 0 ? 1u : 0u)
            << "the dragged view's scene under its controls";
        EXPECT_EQ(log.Count(SGLCall::SAVE_SCREEN_RECT), pass == 0 ? 1 : 0);
        EXPECT_EQ(log.Count(SGLCall::RESTORE_SCREEN_RECT), pass == 0 ? 6 : 8);
        EXPECT_EQ(DifferingPixels(whole, after), 0);
    }
}

// A part redraws only the controls over it, which holds while every control
// of a view draws inside its own rectangle and the pixels along its edges (a
// screen quad may reach half a pixel past).
TEST_F(ProgramFrameGL, EveryViewControlDrawsInsideItsRectangle)
{
    g_DirtyViewManager.SetDirtyViewFlags();
    Frame(kPassAll);
    for (int v = 0; v < gui->activeCount; ++v) {
        CSView* view = gui->activeViews[v];
        for (long i = 0; i < view->children.GetSize(); ++i) {
            auto* control = view->children[i];
            if (control->IsHidden())
                continue;
            m_gl.ClearAll(0, 0, 1, 1);
            std::vector<uint8_t> const ground = m_gl.ReadRGBA();
            control->Render();
            std::vector<uint8_t> const drawn = m_gl.ReadRGBA();
            CRect r = control->GetRect();
            r.InflateRect(1, 1);
            long inside = 0, outside = 0;
            for (long y = 0; y < kH; ++y)
                for (long x = 0; x < kW; ++x) {
                    size_t const k = (size_t(y) * kW + size_t(x)) * 4;
                    bool const changed = drawn[k] != ground[k] || drawn[k + 1] != ground[k + 1] ||
                                         drawn[k + 2] != ground[k + 2];
                    (r.PtInRect(CPoint(x, y)) ? inside : outside) += changed;
                }
            EXPECT_GT(inside, 0) << view->name.c_str() << " control " << i << " drew nothing";
            EXPECT_EQ(outside, 0) << view->name.c_str() << " control " << i << " drew outside its rectangle";
        }
    }
}

// A part of the scene drawn alone must leave the window as a whole redraw
// of the same model does, pixel for pixel. The scene: the lathe converted to
// a quad mesh and selected, and a second lathe beside it, which the Left
// view sees through the mesh's outline.
class SceneParts : public ProgramFrameGL {
protected:
    explicit SceneParts(int samples) : ProgramFrameGL(samples) {}
    void SetUp() override
    {
        ProgramFrameGL::SetUp();
        if (HasFatalFailure())
            return;
        CScene* scene = CScene::Get();
        CEditItem* lathe = scene->SelectedItem();
        mesh = dynamic_cast<CEditQMesh*>(lathe->ConvertToMesh());
        ASSERT_NE(mesh, nullptr);
        delete scene->ExchangeItem(lathe, mesh);
        mesh->Rebuild();
        scene->AppendItem(NewCurvedLathe(1.5f));
        scene->Select(mesh);
        m_gl.ClearAll(0, 0, 1, 1);
        Whole();
    }
    // The pointer moved there and the render it asks (its controls may show).
    static void PointerTo(CPoint at)
    {
        gpWindowsGUI->mousePoint = at;
        DirtyGui(kPassGui);
        pTheApp->RenderAuto("pointer");
    }
    // The window drawn whole from the model.
    std::vector<uint8_t> Whole()
    {
        gFrame.DamageWhole();
        pTheApp->RenderImmediate();
        return m_gl.ReadRGBA();
    }
    // Runs the change and the render it asks for; the window after it, with
    // how many views drew a part and how many their whole scene.
    struct Drawn {
        std::vector<uint8_t> pixels;
        unsigned long parts, scenes;
    };
    // What the change drew; every pixel it changed lies where the frame says
    // it drew, or a present of those parts would leave it behind.
    template <class Change>
    Drawn After(Change const& change)
    {
        unsigned long const parts = gFrame.Parts(), scenes = gFrame.Scenes();
        std::vector<uint8_t> const before = m_gl.ReadRGBA();
        gFrame.NotePresented();
        change();
        Drawn drawn{m_gl.ReadRGBA(), gFrame.Parts() - parts, gFrame.Scenes() - scenes};
        SDamageRects noted;
        if (gFrame.ChangedPart(kW, 0, &noted)) {
            long outside = 0;
            for (long y = 0; y < kH; ++y)
                for (long x = 0; x < kW; ++x) {
                    size_t const k = (size_t(y) * kW + size_t(x)) * 4;
                    bool const changed = before[k] != drawn.pixels[k] || before[k + 1] != drawn.pixels[k + 1] ||
                                         before[k + 2] != drawn.pixels[k + 2];
                    bool inside = false;
                    for (int i = 0; i < noted.count && changed && !inside; ++i)
                        inside = x >= noted.rect[i].left && x < noted.rect[i].right && y >= noted.rect[i].top &&
                                 y < noted.rect[i].bottom;
                    outside += changed && !inside;
                }
            EXPECT_EQ(outside, 0) << "pixels changed where the frame says nothing was drawn";
        }
        return drawn;
    }

    // The Top view turned to a map view (the Base Colour map's unless
    // named), its map of the selected mesh a map of 64 by 64 stripes the
    // paint tool's stroke start has made paintable (a copy of its file),
    // the pointer over it.
    static constexpr int kSide = 64;
    CS2DView* StripedMap(int viewport = VIEW_FIRST_MAP + 2)
    {
        gui->AutoSwitchViews(CPoint(VIEW_TOP, viewport));
        auto* map = static_cast<CS2DView*>(gui->views[viewport]);
        EXPECT_NE(map->Get2DMapView(), nullptr);
        SetTool(kPaintTool);
        gpPaintBox->paintColour = CVec4(0, 1, 0, 1);
        gpWindowsGUI->mousePoint = Centre(map);
        std::vector<unsigned char> stripes(kSide * kSide * 3);
        for (size_t i = 0; i < stripes.size(); ++i)
            stripes[i] = (i / 3 / 4) % 2 ? 200 : 60;
        EXPECT_TRUE(WriteBMP("stripes.bmp", stripes.data(), kSide, kSide, kSide * 3));
        gpPaintBox->ExecuteAction("LoadTexture", "stripes.bmp");
        gpPaintBox->ExecuteAction("START", "Paint");
        pTheApp->OnIdle(0);
        return map;
    }
    // The texels turned magenta, as a stroke's step leaves them, and the
    // render that follows.
    void PaintTexels(CRect const& texels)
    {
        long const rect[4] = {texels.left, texels.top, texels.right, texels.bottom};
        ASSERT_TRUE(gpPaintBox->LockTarget(rect));
        for (long y = texels.top; y < texels.bottom; ++y)
            for (long x = texels.left; x < texels.right; ++x) {
                unsigned char* p = gpPaintBox->bits + y * gpPaintBox->pitch + x * 4;
                p[0] = 255, p[1] = 0, p[2] = 255;
            }
        gpPaintBox->UnlockTarget();
        gpPaintBox->PerStrokeAction();
        pTheApp->RenderImmediate();
    }

    // Pixels of an area read alone (ReadArea) that differ from the same
    // area of a whole window's read.
    static long DifferingPixels(std::vector<uint8_t> const& area, CRect const& at, std::vector<uint8_t> const& window)
    {
        size_t const width = size_t(at.Width()) * 4;
        long n = 0;
        for (long y = at.top; y < at.bottom; ++y) {
            uint8_t const* a = area.data() + size_t(y - at.top) * width;
            uint8_t const* b = window.data() + (size_t(y) * kW + size_t(at.left)) * 4;
            for (size_t k = 0; k < width; k += 4)
                n += a[k] != b[k] || a[k + 1] != b[k + 1] || a[k + 2] != b[k + 2];
        }
        return n;
    }
    // The panels beside the views show what a GUI pass last drew; the parts
    // are the views'.
    long DifferingPixels(std::vector<uint8_t> const& a, std::vector<uint8_t> const& b)
    {
        CRect const views = gui->freeRect;
        long n = 0;
        for (long y = views.top; y < views.bottom; ++y)
            for (long x = views.left; x < views.right; ++x) {
                size_t const k = (size_t(y) * kW + size_t(x)) * 4;
                n += a[k] != b[k] || a[k + 1] != b[k + 1] || a[k + 2] != b[k + 2];
            }
        return n;
    }

    // The change and the idle step after it, which must show something new.
    Drawn IdleAfter(std::function<void()> const& change)
    {
        std::vector<uint8_t> const before = m_gl.ReadRGBA();
        Drawn const drawn = After([&] {
            change();
            pTheApp->OnIdle(0);
        });
        EXPECT_GT(DifferingPixels(before, drawn.pixels), 0) << "nothing changed on screen";
        return drawn;
    }

    CEditQMesh* mesh = nullptr;
};

class ScenePartsGL : public SceneParts, public ::testing::WithParamInterface<int> {
protected:
    ScenePartsGL() : SceneParts(GetParam()) {}
};

// Parts under a GUI pass, which puts back pictures copied from the
// framebuffer: the window's is multisampled and the copy resolves it, the
// kept frame of the swap path is single-sampled, and an offscreen
// multisampled framebuffer cannot be copied at all: single-sampled here
// (the settled-window tests judge the window's own).
class GuiPassPartsGL : public SceneParts {
protected:
    GuiPassPartsGL() : SceneParts(0) {}
};

// Strokes that raise and sink the surface, and one on a mesh drawn again
// mirrored, which changes where the stroke is not.
TEST_P(ScenePartsGL, AWarpStrokeDrawsOnlyWhatMovedAndLeavesWhatAWholeRedrawShows)
{
    struct Case {
        char const* word;
        long tool;
        bool mirrored;
    } const cases[] = {{"WarpAdd", 24, false}, {"WarpSub", 25, false}, {"WarpSub", 25, true}};
    // A strong brush: each step moves the surface by several pixels.
    CEditQMesh::msWarpRadius = 0.4f;
    gpPaintBox->brushes[BRUSH_WARP].x = 1.0f;
    CVec3 const eye = View(VIEW_FRONT)->camera.eye;
    for (Case const& c : cases) {
        SCOPED_TRACE(std::string(c.word) + (c.mirrored ? ", mirrored" : ""));
        SetTool(c.tool);
        if (c.mirrored) {
            mesh->SetFlag(EF_SYMMETRICAL, true);
            mesh->Rebuild();
        }
        std::vector<uint8_t> before = Whole();
        mesh->SetRayOrigin(eye);
        // Each step against a whole redraw, which the next step starts from.
        long changed = 0;
        for (int i = 0; i <= 6; ++i) {
            SCOPED_TRACE("step " + std::to_string(i));
            Drawn const step = After([&] {
                mesh->Warp(c.word, CVec3(0.1f + 0.1f * float(i), 0.3f - 0.05f * float(i), 0.0f));
                pTheApp->RenderImmediate();
            });
            changed += DifferingPixels(before, step.pixels);
            EXPECT_EQ(step.scenes, 0u) << "a view drew its whole scene for a warp";
            EXPECT_TRUE(step.parts > 0 || i == 0) << "a step drew no part";
            before = Whole();
            EXPECT_EQ(DifferingPixels(step.pixels, before), 0);
        }
        EXPECT_GT(changed, 0) << "the warp changed nothing on screen";
    }
}

TEST_P(ScenePartsGL, APaintStrokeInAMapViewLeavesWhatAWholeRedrawShows)
{
    CS2DView* map = StripedMap();
    ASSERT_FALSE(HasFailure());
    std::vector<uint8_t> const before = Whole();

    Drawn const stroke = After([&] {
        gpPaintBox->ExecuteAction("Paint", "0.30,0.40:0.35,0.42:0.40,0.45:0.45,0.47");
        pTheApp->RenderImmediate();
    });
    EXPECT_GT(DifferingPixels(before, stroke.pixels), 0) << "the stroke changed nothing on screen";
    EXPECT_GE(stroke.parts, 2u) << "the map and the views showing the mesh draw parts";
    EXPECT_EQ(stroke.scenes, 0u) << "a view drew its whole scene for a stroke";
    EXPECT_EQ(DifferingPixels(stroke.pixels, Whole()), 0);

    // Single texels, inside the map seen close and on its edges, which it
    // repeats across: a texel reaches the pixels that filter it. A texel on
    // an edge reaches across the map, to the view's controls: that view may
    // draw whole.
    struct Texel {
        CPoint at;
        float zoom;
        bool mapPart;
    } const texels[] = {{CPoint(20, 30), 6.0f, true},
                        {CPoint(0, 10), 1.0f, false},
                        {CPoint(kSide - 1, kSide - 1), 1.0f, false}};
    for (Texel const& c : texels) {
        CPoint const t = c.at;
        SCOPED_TRACE("texel " + std::to_string(t.x) + "," + std::to_string(t.y));
        map->zoom = c.zoom;
        map->centre = c.zoom > 1.0f ? CVec2((float(t.x) + 0.5f) / kSide, (float(t.y) + 0.5f) / kSide)
                                    : CVec2(0.5f, 0.5f);
        Whole();
        unsigned const mapParts = map->partCount;
        Drawn const texel = After([&] { PaintTexels(CRect(t.x, t.y, t.x + 1, t.y + 1)); });
        EXPECT_GT(texel.parts, 0u);
        if (c.mapPart) {
            EXPECT_GT(map->partCount, mapParts) << "the map view drew no part";
        }
        EXPECT_EQ(DifferingPixels(texel.pixels, Whole()), 0);
    }
    map->zoom = 1.0f;
    map->centre = CVec2(0.5f, 0.5f);

    // The brush outline follows the pointer: where it was and where it goes.
    std::vector<uint8_t> const settled = Whole();
    Drawn const moved = After([&] {
        gpWindowsGUI->mousePoint = Centre(map) + CPoint(37, 21);
        pTheApp->OnIdle(0);
    });
    EXPECT_GT(DifferingPixels(settled, moved.pixels), 0) << "the outline stayed";
    EXPECT_EQ(moved.parts, 1u);
    EXPECT_EQ(moved.scenes, 0u);
    EXPECT_EQ(DifferingPixels(moved.pixels, Whole()), 0);
}

// Items that come and go and a selection that moves change what every view
// shows only where those items draw: each view draws them as parts, under
// the GUI pass the panels need (the Groups list, the activity's menus),
// and leaves what a whole redraw shows. The frame as the program runs it:
// the change, then its idle step; then a GUI pass that puts back the kept
// pictures the parts were drawn into. The other lathe glows (additive) and
// writes its depth: a selected item is drawn after it, so where the mesh
// lies behind it the mesh shows through only while not selected.
TEST_F(GuiPassPartsGL, ItemsComingAndGoingAndTheSelectionMovingDrawPartsThatLeaveWhatAWholeRedrawShows)
{
    CScene* scene = CScene::Get();
    CEditItem* lathe = scene->GetItems().GetTail();
    ASSERT_NE(lathe, mesh);
    lathe->GetProperties().SetRenderFlags(RF_ADDITIVE);
    gpWindowsGUI->mousePoint = Centre(View(VIEW_PERSPECTIVE));
    // The Front view close enough that the items reach the bands under its
    // controls, which the next GUI pass puts back from its picture.
    View(VIEW_FRONT)->camera.settings.zoom = 0.6f;
    auto const select = [&](char const* word) { ToolSelect()->SceneSelect(scene, "Select", word); };
    struct Step {
        char const* what;
        std::function<void()> change;
    } const steps[] = {
        {"the select tool pressed: every item shows its curves", [&] { select("Prepare"); }},
        {"released on nothing: the mesh deselected", [&] { select("CleanUp"); }},
        {"the mesh selected", [&] { scene->Select(mesh); }},
        {"the other lathe selected", [&] { scene->Select(lathe); }},
        {"nothing selected", [&] { scene->Select(nullptr); }},
        {"the mesh selected again", [&] { scene->Select(mesh); }},
        {"a new lathe added and selected",
         [&] {
             CEditItem* made = NewCurvedLathe(-1.4f);
             made->GetGroup().SetItemID(scene->GetNewUniqueID());
             scene->AppendItem(made);
             scene->Select(made);
         }},
        {"the new lathe deleted", [&] { scene->DeleteSelection("Delete"); }},
        {"the delete undone",
         [&] {
             gpUndoManager->PopUndoState();
             DirtyGui(kPassGui);
         }},
    };
    std::vector<uint8_t> before = Whole();
    for (Step const& step : steps) {
        SCOPED_TRACE(step.what);
        // And a GUI pass after it, which puts back the pictures the parts
        // were drawn into.
        Drawn const drawn = After([&] {
            step.change();
            pTheApp->OnIdle(0);
            DirtyGui(kPassGui);
            pTheApp->RenderImmediate();
        });
        EXPECT_GT(DifferingPixels(before, drawn.pixels), 0) << "nothing changed on screen";
        EXPECT_EQ(drawn.scenes, 0u) << "a view drew its whole scene";
        EXPECT_GE(drawn.parts, 3u) << "the 3D views drew no parts";
        before = Whole();
        EXPECT_EQ(DifferingPixels(drawn.pixels, before), 0);
    }
}

// What the views show of the selection besides its items: a map view shows
// the selected item's map (or says there is none), and draws whole when the
// selection changes it;
// a stroke's curve, an overlay, goes where it was drawn when the stroke
// ends.
TEST_F(GuiPassPartsGL, AMapViewFollowsTheSelectionAndAStrokesCurveGoesWhenItEnds)
{
    CScene* scene = CScene::Get();
    gui->AutoSwitchViews(CPoint(VIEW_TOP, VIEW_FIRST_MAP + 2));
    CSView* map = gui->views[VIEW_FIRST_MAP + 2];
    ASSERT_NE(map->Get2DMapView(), nullptr);
    gpWindowsGUI->mousePoint = Centre(View(VIEW_PERSPECTIVE));
    // The frames the switch asked for.
    while (pTheApp->HasPendingRender())
        pTheApp->OnIdle(0);
    Whole();
    // Its map, then no map for no selection.
    for (CEditItem* selected : {static_cast<CEditItem*>(nullptr), static_cast<CEditItem*>(mesh)}) {
        SCOPED_TRACE(selected ? "the mesh selected" : "nothing selected");
        unsigned const mapScenes = map->baseCount + map->activeCount;
        Drawn const drawn = After([&] {
            scene->Select(selected);
            pTheApp->OnIdle(0);
        });
        EXPECT_GT(map->baseCount + map->activeCount, mapScenes) << "the map view kept the map it showed";
        EXPECT_EQ(DifferingPixels(drawn.pixels, Whole()), 0);
    }

    CEditCurve* stroke = gpMisc->scratchCurve;
    stroke->ExecuteAction("Drawing", "Prepare");
    for (int i = 0; i <= 8; ++i)
        stroke->ExecuteAction("AddPoint", ToString(CVec3(-1.2f + 0.3f * float(i), 0.8f - 0.1f * float(i), 0.0f), 4));
    std::vector<uint8_t> const drawnStroke = Whole();
    // The mouse's release asks for the frame.
    Drawn const ended = After([&] {
        stroke->ExecuteAction("Drawing", "CleanUp");
        pTheApp->RenderAuto("Mouse Up");
        pTheApp->OnIdle(0);
    });
    EXPECT_GT(DifferingPixels(drawnStroke, ended.pixels), 0) << "the stroke's curve stayed";
    EXPECT_EQ(ended.scenes, 0u) << "a view drew its whole scene";
    EXPECT_EQ(DifferingPixels(ended.pixels, Whole()), 0);
}

// A drag's view keeps no picture; the GUI pass after a drag lays its
// controls over its scene drawn again where they were and go, with the part
// of the selection that moved, and no whole scene. In Expert GUI the
// controls show over the view under the pointer alone: they come and go.
TEST_F(GuiPassPartsGL, AfterADragTheDraggedViewDrawsItsSceneUnderItsControlsAndNoWholeScene)
{
    CScene* scene = CScene::Get();
    CS3DView* dragged = View(VIEW_PERSPECTIVE);
    struct Step {
        char const* what;
        std::function<void()> change;
    } const steps[] = {
        {"the other lathe selected", [&] { scene->Select(scene->GetItems().GetTail()); }},
        {"Expert GUI, the pointer into the view: its controls show",
         [&] {
             g_options[OP_EXPERT_GUI] = 1;
             PointerTo(Centre(dragged));
         }},
        {"the pointer out of it: they go", [&] { PointerTo(Centre(View(VIEW_LEFT))); }},
    };
    for (Step const& step : steps) {
        SCOPED_TRACE(step.what);
        // A drag's step: the focus view drawn alone, no picture kept.
        Whole();
        dragged->Focus();
        DirtyGui(kPassBase);
        pTheApp->RenderImmediate();
        ASSERT_FALSE(dragged->pictureKept);
        unsigned const parts = dragged->partCount;
        Drawn const drawn = IdleAfter(step.change);
        EXPECT_EQ(drawn.scenes, 0u) << "a view drew its whole scene";
        EXPECT_GT(dragged->partCount, parts) << "the dragged view drew nothing under its controls";
        EXPECT_EQ(DifferingPixels(drawn.pixels, Whole()), 0);
    }
}

// A part that would cost nearly the whole scene is the whole scene, which
// keeps a picture as it goes: the mesh filling the zoomed Front view and
// deselected.
TEST_F(GuiPassPartsGL, APartThatFillsAViewDrawsItWhole)
{
    CS3DView* front = View(VIEW_FRONT);
    front->camera.settings.zoom = 0.25f;
    Whole();
    unsigned const parts = front->partCount, scenes = front->baseCount;
    Drawn const drawn = After([&] {
        CScene::Get()->Select(nullptr);
        pTheApp->OnIdle(0);
    });
    EXPECT_EQ(front->partCount, parts) << "the Front view drew a part that fills it";
    EXPECT_EQ(front->baseCount, scenes + 1) << "the Front view did not draw its whole scene";
    EXPECT_TRUE(front->pictureKept);
    EXPECT_GE(drawn.parts, 3u) << "the other views drew no parts";
    EXPECT_EQ(DifferingPixels(drawn.pixels, Whole()), 0);
}

// With no view keeping a picture (a drag's view keeps none), a GUI pass
// draws each view's scene again where its controls were and go, and the
// selection's parts: multisampled, a control colours the column past its
// right edge, which must be drawn again under it too. No picture is put
// back, so the offscreen target's samples take no copy either.
// Selection changes with no GUI pass: the highlight's parts, where they meet
// a view's controls, under the controls laid again, and the controls that
// name what is selected; each render leaves what a whole redraw shows, and
// changes nothing where the frame says it drew nothing (After).
TEST_P(ScenePartsGL, SelectionChangesLeaveWhatAWholeRedrawShowsAndChangeOnlyWhatTheyNote)
{
    CScene* scene = CScene::Get();
    CEditItem* lathe = scene->GetItems().GetTail();
    ASSERT_NE(lathe, static_cast<CEditItem*>(mesh));
    struct Step {
        char const* what;
        CEditItem* selected;
    } const steps[] = {{"the mesh deselected", nullptr}, {"the lathe selected", lathe},
                       {"the mesh selected", mesh}, {"the lathe selected again", lathe}, {"nothing", nullptr}};
    // The Front view close enough that the items reach the bands under its
    // controls.
    View(VIEW_FRONT)->camera.settings.zoom = 0.6f;
    Whole();
    for (Step const& step : steps) {
        SCOPED_TRACE(step.what);
        Drawn const drawn = After([&] {
            scene->Select(step.selected);
            pTheApp->RenderImmediate();
        });
        // The offscreen multisampled target keeps no pictures to draw parts
        // under the controls over.
        if (GetParam() == 0) {
            EXPECT_EQ(drawn.scenes, 0u) << "a view drew its whole scene for a selection";
        }
        EXPECT_EQ(DifferingPixels(drawn.pixels, Whole()), 0);
    }
}

TEST_P(ScenePartsGL, WithNoKeptPictureAGuiPassDrawsTheScenesUnderTheControls)
{
    CScene* scene = CScene::Get();
    struct Step {
        char const* what;
        std::function<void()> change;
    } const steps[] = {
        {"the other lathe selected", [&] { scene->Select(scene->GetItems().GetTail()); }},
        {"nothing selected", [&] { scene->Select(nullptr); }},
        {"Expert GUI, the pointer into the Front view: its controls show",
         [&] {
             g_options[OP_EXPERT_GUI] = 1;
             PointerTo(Centre(View(VIEW_FRONT)));
         }},
        {"the pointer into the Left view: they go there and show here", [&] { PointerTo(Centre(View(VIEW_LEFT))); }},
    };
    for (Step const& step : steps) {
        SCOPED_TRACE(step.what);
        Whole();
        for (int v = 0; v < gui->activeCount; ++v)
            gui->activeViews[v]->pictureKept = false;
        Drawn const drawn = IdleAfter(step.change);
        EXPECT_EQ(drawn.scenes, 0u) << "a view drew its whole scene";
        EXPECT_EQ(DifferingPixels(drawn.pixels, Whole()), 0);
    }
}

// Drawn single-sampled, as the kept framebuffer is, and with four samples a
// pixel, as the window is: a pixel covered in part takes its colour at its
// centre, past the edge of what covers it.
INSTANTIATE_TEST_SUITE_P(Samples, ScenePartsGL, ::testing::Values(0, 4),
                         [](::testing::TestParamInfo<int> const& info) {
                             return info.param ? "Multisampled" : "SingleSampled";
                         });

// Parts at their edges, each against a whole redraw of the same model: a
// map's edges, a camera moved under a pending part, a part beside a
// control, and a mirrored mesh apart from its copy.
class PartEdgesGL : public ScenePartsGL {
protected:
    // A warp stroke's step and the frame's render it asks for.
    Drawn WarpStep(char const* word, CVec3 const& at)
    {
        return After([&] {
            mesh->Warp(word, at);
            pTheApp->RenderImmediate();
        });
    }
    void StrongBrush(CS3DView* seenFrom)
    {
        CEditQMesh::msWarpRadius = 0.4f;
        gpPaintBox->brushes[BRUSH_WARP].x = 1.0f;
        mesh->SetRayOrigin(seenFrom->camera.eye);
    }
    // The fixture's mesh replaced by one made from a lathe about x, selected.
    void MeshAbout(float x)
    {
        CScene* scene = CScene::Get();
        std::unique_ptr<CEditItem> lathe(NewCurvedLathe(x));
        auto* other = dynamic_cast<CEditQMesh*>(lathe->ConvertToMesh());
        ASSERT_NE(other, nullptr);
        delete scene->ExchangeItem(mesh, other);
        mesh = other;
        mesh->Rebuild();
        scene->Select(mesh);
    }
    // Strokes of each word seen from the Front view, rightwards from x, each
    // step against a whole redraw; each step after the first draws a part.
    void FrontStrokes(float x, std::vector<char const*> const& words)
    {
        CSView* front = View(VIEW_FRONT);
        for (char const* word : words) {
            SCOPED_TRACE(word);
            SetTool(std::string(word) == "WarpAdd" ? 24 : 25);
            StrongBrush(View(VIEW_FRONT));
            Whole();
            for (int i = 0; i <= 4; ++i) {
                SCOPED_TRACE("step " + std::to_string(i));
                unsigned const parts = front->partCount;
                Drawn const step = WarpStep(word, CVec3(x + 0.1f * float(i), 0.3f - 0.05f * float(i), 0.0f));
                EXPECT_TRUE(front->partCount > parts || i == 0) << "the Front view drew no part";
                EXPECT_EQ(DifferingPixels(step.pixels, Whole()), 0);
            }
        }
    }
};

// Seen whole with its edges inside the view, away from the controls, and
// each edge a fraction into a pixel, where a multisampled pixel covered in
// part takes its texel from past the edge, across the map.
TEST_P(PartEdgesGL, StrokesReachingTheMapsEdgesDrawPartsThatLeaveWhatAWholeRedrawShows)
{
    CS2DView* map = StripedMap();
    ASSERT_FALSE(HasFailure());
    map->zoom = 0.61f;
    float const d = map->Get2DDimension();
    CPoint const c = map->GetViewCenter();
    float const left = std::floor(float(c.x) - 0.5f * d) + 0.7f, top = std::floor(float(c.y) - 0.5f * d) + 0.7f;
    map->centre = CVec2((float(c.x) - left) / d, (float(c.y) - top) / d);
    struct Stroke {
        char const* where;
        CRect texels;
    } const strokes[] = {
        {"along the right edge", CRect(kSide - 3, 20, kSide, 40)},
        {"along the bottom edge", CRect(20, kSide - 3, 40, kSide)},
        {"into the far corner", CRect(kSide - 6, kSide - 4, kSide, kSide)},
        {"one texel short of the far edges", CRect(kSide - 6, kSide - 6, kSide - 1, kSide - 1)},
        {"along the left edge", CRect(0, 20, 3, 40)},
        {"along the top edge", CRect(20, 0, 40, 3)},
    };
    for (Stroke const& stroke : strokes) {
        SCOPED_TRACE(stroke.where);
        Whole();
        unsigned const mapParts = map->partCount, mapDraws = map->renderFrameCount;
        Drawn const painted = After([&] { PaintTexels(stroke.texels); });
        EXPECT_EQ(map->partCount - mapParts, 1u) << "the map view drew no part";
        EXPECT_EQ(map->renderFrameCount - mapDraws, 1u) << "the map view drew more than its part";
        EXPECT_EQ(DifferingPixels(painted.pixels, Whole()), 0);
    }
}

// The Camera view looks at the item named LOOKAT: a warp that moves that
// mesh's middle across the Camera view's sight turns its camera, with no
// view marked, while the part is pending.
TEST_P(PartEdgesGL, AWarpThatMovesTheCameraViewsTargetDrawsThatViewWhole)
{
    gui->AutoSwitchViews(CPoint(VIEW_TOP, VIEW_CAMERA));
    CS3DView* camera = View(VIEW_CAMERA);
    mesh->SetName("LOOKAT");
    SetTool(24);
    StrongBrush(View(VIEW_LEFT));
    Whole();
    int turns = 0;
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE("step " + std::to_string(i));
        CVec3 const target = mesh->GetBBox()->Center();
        unsigned const parts = camera->partCount;
        Drawn const step = WarpStep("WarpAdd", CVec3(0.0f, 0.1f - 0.05f * float(i), -0.1f + 0.05f * float(i)));
        // The eye looks along z: only a move across z turns it.
        CVec3 const now = mesh->GetBBox()->Center();
        if (now.x != target.x || now.y != target.y) {
            ++turns;
            EXPECT_EQ(camera->partCount, parts) << "the Camera view drew a part with another camera";
        }
        EXPECT_EQ(DifferingPixels(step.pixels, Whole()), 0);
    }
    EXPECT_GT(turns, 0) << "the warp never turned the Camera view";
}

// Parts beside each control of each shown view, on each side, as near as
// they may be drawn alone and one pixel nearer: a control drawn over the
// part's edge before would lose what it laid there. A part draws inside its
// view (the scissor tests above hold it there): each is read back with the
// view and a band around it, against the same pixels of a whole redraw.
TEST_P(PartEdgesGL, APartBesideAViewsControlLeavesItAsAWholeRedrawDoes)
{
    gpWindowsGUI->mousePoint = Centre(View(VIEW_PERSPECTIVE));
    std::vector<uint8_t> whole = Whole();
    constexpr long kSize = 6, kBand = 8;
    std::vector<uint8_t> drawn;
    for (int v = 0; v < gui->activeCount; ++v) {
        CSView* view = gui->activeViews[v];
        SCOPED_TRACE(view->name.c_str());
        CRect const inside = view->GetActiveRect();
        CRect read = view->GetRect();
        read.InflateRect(kBand, kBand);
        IntersectRect(&read, &read, &gui->freeRect);
        unsigned drawnAlone = 0;
        for (long i = 0; i < view->children.GetSize(); ++i) {
            if (view->children[i]->IsHidden())
                continue;
            CRect const r = view->children[i]->GetRect();
            long const midX = (r.left + r.right) / 2, midY = (r.top + r.bottom) / 2;
            for (long gap = 0; gap <= 3; ++gap) {
                CRect const beside[] = {
                    CRect(r.left - gap - kSize, midY - kSize / 2, r.left - gap, midY + kSize / 2),
                    CRect(r.right + gap, midY - kSize / 2, r.right + gap + kSize, midY + kSize / 2),
                    CRect(midX - kSize / 2, r.top - gap - kSize, midX + kSize / 2, r.top - gap),
                    CRect(midX - kSize / 2, r.bottom + gap, midX + kSize / 2, r.bottom + gap + kSize),
                };
                for (int side = 0; side < 4; ++side) {
                    CRect part;
                    if (!IntersectRect(&part, &beside[side], &inside))
                        continue;
                    SCOPED_TRACE("control " + std::to_string(i) + ", side " + std::to_string(side) + ", gap " +
                                 std::to_string(gap));
                    unsigned const parts = view->partCount;
                    gFrame.DamageViewPixels(view->viewport, part);
                    pTheApp->RenderImmediate();
                    drawnAlone += view->partCount - parts;
                    m_gl.ReadArea(read.left, read.top, read.Width(), read.Height(), drawn);
                    if (DifferingPixels(drawn, read, whole) != 0) {
                        ADD_FAILURE() << "the part left the window otherwise than a whole redraw";
                        whole = Whole();
                    }
                }
            }
        }
        EXPECT_GT(drawnAlone, 0u) << "no part beside a control was drawn alone";
    }
}

// The mesh moved off the mirror plane and drawn again mirrored: a stroke on
// it changes its copy, on the other side, as well.
TEST_P(PartEdgesGL, StrokesOnAMirroredMeshApartFromItsCopyLeaveWhatAWholeRedrawShows)
{
    ASSERT_NO_FATAL_FAILURE(MeshAbout(1.1f));
    mesh->SetFlag(EF_SYMMETRICAL, true);
    mesh->Rebuild();
    FrontStrokes(1.0f, {"WarpAdd", "WarpSub"});
    CSView* front = View(VIEW_FRONT);
    // Texels of the Base Colour map the mesh and its copy both show.
    StripedMap();
    ASSERT_FALSE(HasFailure());
    for (CRect const& texels : {CRect(10, 20, 30, 26), CRect(40, 5, 44, 60)}) {
        SCOPED_TRACE("texels " + std::to_string(texels.left) + "," + std::to_string(texels.top));
        Whole();
        unsigned const parts = front->partCount;
        Drawn const painted = After([&] { PaintTexels(texels); });
        EXPECT_GT(front->partCount, parts) << "the Front view drew no part";
        EXPECT_EQ(DifferingPixels(painted.pixels, Whole()), 0);
    }
}

// A lathe drawn again mirrored, apart from its copy, which lies over a mesh
// being stroked: a part there draws the copy as well, though the lathe's own
// half lies elsewhere.
TEST_P(PartEdgesGL, AStrokeUnderAMirroredLathesCopyLeavesWhatAWholeRedrawShows)
{
    ASSERT_NO_FATAL_FAILURE(MeshAbout(-1.2f));
    for (CEditItem* item : CScene::Get()->GetItems())
        if (item != mesh)
            item->SetFlag(EF_SYMMETRICAL, true);
    FrontStrokes(-1.4f, {"WarpSub", "WarpAdd"});
}

// No view draws a bump map but the map views that show it (no bump texture
// is made from it): a stroke on it changes their pixels and nothing else,
// so its changed texels alone bound all it changes. Outside a script each
// step refreshes the bump and marks every view; a script's throttled steps
// draw the texels' parts alone.
TEST_P(PartEdgesGL, ABumpMapStrokeChangesOnlyTheMapViewThatShowsIt)
{
    CS2DView* bump = StripedMap(VIEW_FIRST_MAP + 5);
    ASSERT_FALSE(HasFailure());
    ASSERT_EQ(gpPaintBox->activeTexture, 5u);
    gpWindowsGUI->mousePoint = Centre(View(VIEW_PERSPECTIVE));
    pTheApp->OnIdle(0);
    int const speed = g_ScriptSpeed;
    struct Step {
        bool scripted;
        CRect texels;
    } const steps[] = {{false, CRect(4, 4, 12, 12)}, {true, CRect(20, 6, 26, 30)}};
    for (Step const& step : steps) {
        SCOPED_TRACE(step.scripted ? "a script's step" : "a step");
        std::vector<uint8_t> const before = Whole();
        unsigned const parts = bump->partCount;
        gPlayingScript = step.scripted;
        g_ScriptSpeed = 100;
        Drawn const painted = After([&] { PaintTexels(step.texels); });
        gPlayingScript = false;
        g_ScriptSpeed = speed;
        if (step.scripted) {
            EXPECT_EQ(bump->partCount - parts, 1u) << "the Bump Map view drew no part";
        }
        EXPECT_EQ(DifferingPixels(painted.pixels, Whole()), 0);
        CRect const shown = bump->GetRect(), views = gui->freeRect;
        long inside = 0, outside = 0;
        for (long y = views.top; y < views.bottom; ++y)
            for (long x = views.left; x < views.right; ++x) {
                size_t const k = (size_t(y) * kW + size_t(x)) * 4;
                bool const changed = before[k] != painted.pixels[k] || before[k + 1] != painted.pixels[k + 1] ||
                                     before[k + 2] != painted.pixels[k + 2];
                (shown.PtInRect(CPoint(x, y)) ? inside : outside) += changed;
            }
        EXPECT_GT(inside, 0) << "the stroke changed nothing in the Bump Map view";
        EXPECT_EQ(outside, 0) << "the bump map changed what another view shows";
    }
}

INSTANTIATE_TEST_SUITE_P(Samples, PartEdgesGL, ::testing::Values(0, 4),
                         [](::testing::TestParamInfo<int> const& info) {
                             return info.param ? "Multisampled" : "SingleSampled";
                         });

} // namespace
