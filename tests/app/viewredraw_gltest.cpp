// The views' redraws on the offscreen context: a view's scene stays inside its
// rectangle, held there by the device's scissor state; a GUI pass lays the
// controls over the views' kept pictures without drawing a scene, and leaves
// the window as a whole redraw does.
#include "gui/GUIRenderPrimitives.h"
#include "render/FrameDamage.h"

#include "ViewTest.h"
#include "support/CurvedLathe.h"
#include "support/EglContext.h"
#include "support/MapsFolder.h"

#include <filesystem>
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

    EglContext m_gl{kW, kH};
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

    // A scene pass under a drag's focus draws that view alone and keeps its
    // picture as it goes: no second draw is owed once the drag rests, and a
    // GUI pass after it puts the new picture back.
    log.calls.clear();
    gD3D->SetCallHook(&CallLog::Hook, &log);
    gui->views[VIEW_PERSPECTIVE]->Focus();
    std::vector<uint8_t> const one = Frame(1);
    gD3D->SetCallHook(nullptr, nullptr);
    EXPECT_GT(log.Count(SGLCall::DRAW_INDEXED_PRIMITIVE), 0) << "the focus view drew no scene";
    EXPECT_EQ(log.Count(SGLCall::SAVE_SCREEN_RECT), 1);
    EXPECT_EQ(log.Count(SGLCall::RESTORE_SCREEN_RECT), 0);
    EXPECT_EQ(DifferingPixels(whole, one), 0) << "the same scene drawn again";
    EXPECT_FALSE(pTheApp->renderRequest) << "a draw is owed after the drag";
    log.calls.clear();
    gD3D->SetCallHook(&CallLog::Hook, &log);
    std::vector<uint8_t> const after = Frame(4);
    gD3D->SetCallHook(nullptr, nullptr);
    EXPECT_EQ(log.Count(SGLCall::DRAW_INDEXED_PRIMITIVE), 0);
    EXPECT_EQ(DifferingPixels(whole, after), 0);
}

} // namespace
