// The view base's helpers that no pass uses yet: the stencil mask, the debug
// counters, and what a view is before its kind names it.
#include "gui/GUIRenderPrimitives.h"
#include "gui/Text.h"

#include "ViewTest.h"
#include "support/GuiTestFiles.h"

#include <string>
#include <vector>

namespace {

using ViewHelpers = ViewTest;

// A view of no kind.
class BareView : public CSView {
public:
    explicit BareView(SString const& rectName) : CSView(rectName) {}
    void PrepareForRender() override {}
    void RenderViewBase() override {}
    void RenderViewActive() override {}
    void Init(int vp) override { viewport = vp; }
};

TEST_F(ViewHelpers, ANewViewIsCalledViewWithItsCountsAtZero)
{
    for (char const* rectName : {"", "Bare"}) {
        BareView fresh(rectName);
        EXPECT_EQ(fresh.name, "View") << rectName;
        EXPECT_EQ(fresh.renderFrameCount + fresh.baseCount + fresh.activeCount + fresh.guiCount, 0u);
        EXPECT_EQ(fresh.clearedWord, 0u);
        EXPECT_EQ(fresh.children.GetSize(), 9) << "the corner controls";
    }
}

TEST_F(ViewHelpers, StencilHelpersPassOnlyTheMarkedInsideThenEveryPixelAgain)
{
    RecordingDevice rec;
    CSView* v = gui->views[VIEW_FRONT];
    v->PrepareStencil();
    EXPECT_EQ(rec.LastState(52), 1);  // stencil on
    EXPECT_EQ(rec.LastState(56), 3);  // passes where equal
    EXPECT_EQ(rec.LastState(57), 1);  // to 1
    v->CleanUpStencil();
    EXPECT_EQ(rec.LastState(52), 0);
    EXPECT_EQ(rec.LastState(56), 8);  // always passes
    EXPECT_EQ(rec.LastState(57), 1) << "the reference stays";
}

// What each text draw of the debug counters puts down: its glyph count, its
// first glyph's top-left corner and its colour.
struct TextDraw {
    uint32_t glyphs;
    float x, y;
    uint32_t colour;
    bool operator==(TextDraw const& o) const
    {
        return glyphs == o.glyphs && x == o.x && y == o.y && colour == o.colour;
    }
};

void SeeTextDraw(SGLCall const& call, void* out)
{
    struct Vertex {
        float x, y, z, rhw;
        uint32_t colour;
        float u, v;
    };
    if (call.op != SGLCall::DRAW_PRIMITIVE)
        return;
    auto const* v = reinterpret_cast<Vertex const*>(g_text.font->vertexBuffer->GetBytes());
    // A glyph's second vertex is its top-left.
    static_cast<std::vector<TextDraw>*>(out)->push_back({call.b / 2, v[1].x, v[1].y, v[1].colour});
}

TEST_F(ViewHelpers, DebugCountersAreLabelledRowsInTheMiddleOfTheInsideTop)
{
    SGLDevice device;
    std::vector<TextDraw> draws;
    device.SetCallHook(&SeeTextDraw, &draws);
    auto const font = MakeTestFont(512, 8, 4, 8);
    ASSERT_TRUE(g_text.font->LoadFromMemory(font.data(), font.size()));
    g_text.font->device = &device;
    g_text.RestoreDeviceObjects();
    D3DCOLOR const saved[2] = {gGUIRenderManager.palette[GUI_COL_VIEW_TEXT],
                               gGUIRenderManager.palette[GUI_COL_VIEW_TEXT_SHADOW]};
    gGUIRenderManager.palette[GUI_COL_VIEW_TEXT] = 0xFF00FF00;
    gGUIRenderManager.palette[GUI_COL_VIEW_TEXT_SHADOW] = 0xFF000000;

    gui->freeRect = CRect(0, 0, 1000, 700);
    CSView* v = gui->views[VIEW_FRONT];
    v->SetDimension(CVec4(0.2f, 0.1f, 0.5f, 0.5f));  // inside (201, 71) to (499, 349)
    v->renderFrameCount = 7;
    v->baseCount = 12;
    v->activeCount = 0;
    v->guiCount = 345;
    v->RenderDebugCounters();

    float const centre = 350, top = 71;
    struct Row {
        uint32_t labelGlyphs, valueGlyphs;
    } const rows[] = {{12, 1}, {5, 2}, {7, 1}, {4, 3}};  // "RenderFrame:" 7, "Base:" 12, ...
    std::vector<TextDraw> want;
    for (int i = 0; i < 4; ++i) {
        float const y = top + 16.0f * float(i);
        for (auto [glyphs, x] : {std::pair{rows[i].labelGlyphs, centre - 30}, std::pair{rows[i].valueGlyphs, centre + 60}}) {
            want.push_back({glyphs, x + 1, y + 1, 0xFF000000});  // the shadow first
            want.push_back({glyphs, x, y, 0xFF00FF00});
        }
    }
    EXPECT_EQ(draws, want);

    g_text.Destroy();
    g_text.font->device = nullptr;
    gGUIRenderManager.palette[GUI_COL_VIEW_TEXT] = saved[0];
    gGUIRenderManager.palette[GUI_COL_VIEW_TEXT_SHADOW] = saved[1];
}

} // namespace
