// The view base's helpers on the offscreen context, by what they leave in
// the picture: the stencil mask that keeps a draw inside the view, and the
// debug counters' labelled rows.
#include "gui/GUIRenderPrimitives.h"
#include "gui/Text.h"

#include "ViewTest.h"
#include "support/EglContext.h"
#include "support/GuiTestFiles.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

constexpr uint32_t kBlue = 0x0000FFFFu, kRed = 0xFF0000FFu, kGreen = 0x00FF00FFu, kBlack = 0x000000FFu;

class ViewBaseGL : public ViewTest {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_gl.Ok()) << m_gl.Error();
        ViewTest::SetUp();
        m_gl.ClearAll(0, 0, 1, 1);
    }
    void TearDown() override
    {
        gGUIRenderManager.Release();
        ViewTest::TearDown();
    }

    // A quad of the colour (D3D order) over the whole window, with no depth
    // test: only the stencil can hold it back.
    static void Flood(D3DCOLOR colour)
    {
        gD3D->SetRenderState(D3DRS_ZENABLE, 0);
        float const w = float(kW + 1), h = float(kH + 1);
        SCREENVERTEX const quad[4] = {
            {-1, -1, 0.5f, 1, colour}, {w, -1, 0.5f, 1, colour}, {-1, h, 0.5f, 1, colour}, {w, h, 0.5f, 1, colour}};
        gD3D->SetFVF(FVF_SCREEN_COLOUR);
        gD3D->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(SCREENVERTEX));
    }
    // The framebuffer as 0xRRGGBBAA, the top row first.
    std::vector<uint32_t> Pixels() const
    {
        std::vector<uint8_t> const rgba = m_gl.ReadRGBA();
        std::vector<uint32_t> out(rgba.size() / 4);
        for (size_t i = 0; i < out.size(); ++i)
            out[i] = uint32_t(rgba[4 * i]) << 24 | uint32_t(rgba[4 * i + 1]) << 16 | uint32_t(rgba[4 * i + 2]) << 8 |
                     rgba[4 * i + 3];
        return out;
    }

    EglContext m_gl{kW, kH};
};

// The box and number of pixels of one colour.
struct Area {
    long count = 0;
    int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;  // inclusive
    bool IsRect(CRect const& r) const
    {
        return left == r.left && top == r.top && right == r.right - 1 && bottom == r.bottom - 1 &&
               count == long(r.Width()) * r.Height();
    }
};

Area Where(std::vector<uint32_t> const& pixels, uint32_t colour, int x0 = 0, int y0 = 0, int x1 = kW, int y1 = kH)
{
    Area a;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            if (pixels[size_t(y) * kW + x] == colour) {
                ++a.count;
                a.left = std::min(a.left, x);
                a.right = std::max(a.right, x);
                a.top = std::min(a.top, y);
                a.bottom = std::max(a.bottom, y);
            }
    return a;
}

TEST_F(ViewBaseGL, TheStencilPassesOnlyTheMarkedInsideUntilCleanedUp)
{
    CSView* v = gui->views[VIEW_FRONT];
    CRect const inside = v->GetActiveRect();
    ASSERT_GT(inside.Width(), 0);
    ASSERT_LT(inside.Width(), kW);

    // The inside marked, then a draw over the whole window: it lands inside.
    v->ClearRectStencil(false, false, 1.0f, 1);
    v->PrepareStencil();
    Flood(0xFFFF0000u);
    std::vector<uint32_t> pixels = Pixels();
    EXPECT_TRUE(Where(pixels, kRed).IsRect(inside)) << "the marked draw spilled or fell short";
    EXPECT_EQ(Where(pixels, kBlue).count, long(kW) * kH - long(inside.Width()) * inside.Height());

    // Cleaned up: every pixel passes again.
    v->CleanUpStencil();
    Flood(0xFF00FF00u);
    EXPECT_EQ(Where(Pixels(), kGreen).count, long(kW) * kH) << "the stencil still holds draws back";

    // The mark went with the clean-up: a masked draw now passes nowhere.
    v->PrepareStencil();
    Flood(0xFFFF0000u);
    EXPECT_EQ(Where(Pixels(), kRed).count, 0) << "the inside is still marked";
    v->CleanUpStencil();
}

// The counters are four labelled rows at the top of the view's inside,
// labels in one column left of its middle and values in a column right of
// it, each value as wide as its digits, in the view text colour over its
// shadow.
TEST_F(ViewBaseGL, DebugCountersAreLabelledRowsInTheMiddleOfTheInsideTop)
{
    auto const font = MakeTestFont(512, 8, 4, 8);
    ASSERT_TRUE(g_text.font->LoadFromMemory(font.data(), font.size()));
    g_text.font->device = gD3D;
    g_text.RestoreDeviceObjects();
    D3DCOLOR const saved[2] = {gGUIRenderManager.palette[GUI_COL_VIEW_TEXT],
                               gGUIRenderManager.palette[GUI_COL_VIEW_TEXT_SHADOW]};
    gGUIRenderManager.palette[GUI_COL_VIEW_TEXT] = 0xFF00FF00;
    gGUIRenderManager.palette[GUI_COL_VIEW_TEXT_SHADOW] = 0xFF000000;

    gui->freeRect = CRect(0, 0, 1000, 700);
    CSView* v = gui->views[VIEW_FRONT];
    v->SetDimension(CVec4(0.2f, 0.1f, 0.5f, 0.5f));
    CRect const inside = v->GetActiveRect();
    int const middle = (inside.left + inside.right) / 2;
    // The rows' values: 7, 12, 0 and 345, then 345 made 5.
    v->renderFrameCount = 7;
    v->baseCount = 12;
    v->activeCount = 0;
    v->guiCount = 345;
    auto const draw = [&] {
        m_gl.ClearAll(0, 0, 1, 1);
        v->RenderDebugCounters();
        return Pixels();
    };
    std::vector<uint32_t> const first = draw();
    v->guiCount = 5;
    std::vector<uint32_t> const second = draw();

    // Nothing outside the inside's top; text over its shadow.
    Area const ink = Where(first, kGreen), shadow = Where(first, kBlack);
    ASSERT_GT(ink.count, 0) << "no text";
    EXPECT_GT(shadow.count, 0) << "no shadow";
    EXPECT_EQ(Where(first, kBlue).count + ink.count + shadow.count, long(kW) * kH) << "other colours";
    EXPECT_GE(ink.left, inside.left);
    EXPECT_LT(ink.right, inside.right);
    EXPECT_GE(ink.top, inside.top);
    EXPECT_LT(ink.top, inside.top + 8) << "the rows start below the top";
    EXPECT_EQ(shadow.right, ink.right + 1);
    EXPECT_EQ(shadow.bottom, ink.bottom + 1);

    // Four rows of ink one under another, each a label and a value apart.
    struct Row {
        int top, bottom, labelLeft, labelRight, valueLeft, valueRight;
    };
    auto const rows = [&](std::vector<uint32_t> const& pixels) {
        std::vector<Row> found;
        bool in = false;
        for (int y = inside.top; y <= inside.bottom; ++y) {
            Area const line = Where(pixels, kGreen, inside.left, y, inside.right, y + 1);
            if (line.count > 0 && !in)
                found.push_back({y, y, 0, 0, 0, 0});
            if (line.count > 0)
                found.back().bottom = y;
            in = line.count > 0;
        }
        for (Row& r : found) {
            // The widest gap in the row's ink parts label from value.
            std::vector<bool> column(size_t(kW), false);
            for (int y = r.top; y <= r.bottom; ++y)
                for (int x = inside.left; x < inside.right; ++x)
                    column[size_t(x)] = column[size_t(x)] || pixels[size_t(y) * kW + x] == kGreen;
            int left = -1, right = -1, gapFrom = -1, gapTo = -1, lastInk = -1;
            for (int x = inside.left; x < inside.right; ++x)
                if (column[size_t(x)]) {
                    if (left < 0)
                        left = x;
                    if (lastInk >= 0 && x - lastInk - 1 > gapTo - gapFrom) {
                        gapFrom = lastInk + 1;
                        gapTo = x;
                    }
                    lastInk = right = x;
                }
            r.labelLeft = left;
            r.labelRight = gapFrom - 1;
            r.valueLeft = gapTo;
            r.valueRight = right;
        }
        return found;
    };
    std::vector<Row> const before = rows(first), after = rows(second);
    ASSERT_EQ(before.size(), 4u);
    ASSERT_EQ(after.size(), 4u);
    int const glyph = before[0].valueRight - before[0].valueLeft + 1;  // "7"
    int const digits[] = {1, 2, 1, 3};
    for (size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE("row " + std::to_string(i));
        if (i > 0) {
            EXPECT_GT(before[i].top, before[i - 1].bottom) << "rows overlap";
            EXPECT_EQ(before[i].top - before[i - 1].top, before[1].top - before[0].top) << "rows unevenly spaced";
        }
        EXPECT_EQ(before[i].labelLeft, before[0].labelLeft) << "labels not in one column";
        EXPECT_EQ(before[i].valueLeft, before[0].valueLeft) << "values not in one column";
        EXPECT_LT(before[i].labelLeft, middle);
        EXPECT_GT(before[i].valueLeft, middle);
        EXPECT_GT(before[i].valueLeft, before[i].labelRight + 1);
        EXPECT_NEAR(before[i].valueRight - before[i].valueLeft + 1, digits[i] * glyph, digits[i])
            << "the value is not its digits";
    }
    // The GUI count alone changed: its value narrowed, nothing else moved.
    for (size_t i = 0; i < 3; ++i)
        EXPECT_EQ(after[i].valueRight, before[i].valueRight) << "row " << i;
    EXPECT_NEAR(after[3].valueRight - after[3].valueLeft + 1, glyph, 1);
    EXPECT_EQ(after[3].labelLeft, before[3].labelLeft);

    g_text.Destroy();
    g_text.font->device = nullptr;
    gGUIRenderManager.palette[GUI_COL_VIEW_TEXT] = saved[0];
    gGUIRenderManager.palette[GUI_COL_VIEW_TEXT_SHADOW] = saved[1];
}

} // namespace
