// Sliders: the value under the pointer, the command each slider sends, the
// numbers their boxes show, the colour fields and the brush profile.
#include "gui/GUIRenderPrimitives.h"
#include "gui/SliderControls.h"
#include "gui/Text.h"

#include "app/ToolManager.h"
#include "mesh/Brush.h"
#include "mesh/ImagePaintBox.h"
#include "render/HSL.h"

#include "ControlTest.h"
#include "support/GuiTestFiles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>

namespace {

using Log = std::vector<std::string>;

// Every slider here spans x 10 to 110 at y 20.
const CPoint kAt(10, 20), kSize(100, 12);

class GuiSlider : public ::testing::Test {
protected:
    void SetUp() override
    {
        gpToolManager = &tools;
        tools.selectedTool = 0;  // paints
        saveHue = g_last_good_hue;
        saveSaturation = g_last_good_saturation;
    }
    void TearDown() override
    {
        gpToolManager = nullptr;
        g_last_good_hue = saveHue;
        g_last_good_saturation = saveSaturation;
    }
    // The commands of one press at x with no drag.
    Log PressAt(CSMouseMessageGenerator& slider, long x)
    {
        rec.log.clear();
        slider.On_MouseDown(MOUSE_LEFT, CPoint(x, 25));
        Log const sent = rec.log;
        slider.On_MouseUp(CPoint(x, 25));
        return sent;
    }

    CToolManager tools;
    CImagePaintBox box;
    CScene scene;
    CommandRecorder rec{{"PaintBox"}};
    float saveHue = 0, saveSaturation = 0;
};

TEST_F(GuiSlider, PressSendsTheValueUnderThePointerAtOnce)
{
    CEditItem* item = AddSelected(scene, 4);
    item->GetProperties().SetOPF(0, 1.0f);
    box.brushes[BRUSH_PAINT] = CVec4(0.5f, 8, 0.25f, 0);
    box.scratchColour = CVec4(0, 0, 0, 1);
    struct Case {
        char const* what;
        std::function<CSSliderControl*()> make;
        long x;
        char const* sent;
    };
    Case const cases[] = {
        // The left end is the range's minimum: -2 for displacement.
        {"object left end", [] { return new CSObjectFloatVarSlider(nullptr, kAt, kSize, 0); }, 10,
         "SelectedObject:SetOPF:0,-2"},
        {"object middle", [] { return new CSObjectFloatVarSlider(nullptr, kAt, kSize, 0); }, 60,
         "SelectedObject:SetOPF:0,0"},
        // Past the ends the object sliders send the range's ends...
        {"object past right", [] { return new CSObjectFloatVarSlider(nullptr, kAt, kSize, 1); }, 400,
         "SelectedObject:SetOPF:1,1"},
        {"object past left", [] { return new CSObjectFloatVarSlider(nullptr, kAt, kSize, 1); }, -50,
         "SelectedObject:SetOPF:1,0"},
        {"resolution past right", [] { return new CSResolutionSlider(nullptr, kAt, kSize); }, 200,
         "SelectedObject:SetMorvaResolution:1"},
        // ...the brush and colour sliders what the pointer says.
        {"size past right", [] { return new CSBrushSizeSlider(nullptr, kAt, kSize); }, 210,
         "PaintBox:SetPaintBrush:0.5,128,0.25"},
        {"intensity left end", [] { return new CSBrushIntensitySlider(nullptr, kAt, kSize); }, 10,
         "PaintBox:SetPaintBrush:0,8,0.25"},
        {"alpha quarter", [] { return new CSAlphaSlider(nullptr, kAt, kSize); }, 35, "PaintBox:SetBaseAlpha:0.25"},
    };
    for (auto const& c : cases) {
        std::unique_ptr<CSSliderControl> slider(c.make());
        EXPECT_EQ(PressAt(*slider, c.x), Log({c.sent})) << c.what;
    }
}

TEST_F(GuiSlider, ObjectSlidersNeedASelection)
{
    CSObjectFloatVarSlider smooth(nullptr, kAt, kSize, 1);
    CSResolutionSlider resolution(nullptr, kAt, kSize);
    EXPECT_TRUE(PressAt(smooth, 60).empty());
    EXPECT_TRUE(PressAt(resolution, 60).empty());
    EXPECT_EQ(smooth.GetCurrentValue(), 0.0f);
    EXPECT_EQ(resolution.GetDisplayValue(), 0.0f);
    EXPECT_EQ(smooth.GetToolTip(), "Smooth Intensity");

    CEditItem* item = AddSelected(scene, 2);
    item->GetProperties().SetOPF(1, 0.75f);
    EXPECT_EQ(smooth.GetCurrentValue(), 0.75f);
    EXPECT_EQ(smooth.GetMinValue(), gOPFRange[1].min);
    EXPECT_EQ(smooth.GetMaxValue(), gOPFRange[1].max);
}

TEST_F(GuiSlider, ColourPressSendsTheScratchColourFirst)
{
    box.activeColourType = 3;
    box.paintColour = SFloatColour(0x80336699).ToSVector4();
    // The listener has not answered yet: each step builds from the scratch
    // colour the paint box holds, with only the slider's part replaced.
    box.scratchColour = SFloatColour(0x80336699).ToSVector4();
    CSColourSlider green(nullptr, kAt, kSize, COL_SLIDER_GREEN);
    EXPECT_EQ(PressAt(green, 110), Log({"PaintBox:SetScratchColour:" + std::to_string(0x80336699UL),
                                        "PaintBox:SetActiveColour:" + std::to_string(0x8033FF99UL)}));
    EXPECT_NEAR(green.GetCurrentValue(), 0x66 / 255.0f, 1e-6f);
    EXPECT_EQ(green.GetDisplayValue(), 102.0f);
    EXPECT_EQ(green.GetToolTip(), "Green Slider");

    // The two-value fields send it opaque, and so does a right release.
    CS2DColourSlider field(nullptr, CPoint(0, 0), CPoint(48, 48), COL_SLIDER_HUE_SAT);
    rec.log.clear();
    Drag(field, CPoint(4, 4), {});
    ASSERT_FALSE(rec.log.empty());
    EXPECT_EQ(rec.log[0], "PaintBox:SetScratchColour:" + std::to_string(0xFF336699UL));
    rec.log.clear();
    Drag(green, CPoint(50, 25), {}, MOUSE_RIGHT);
    EXPECT_EQ(rec.log, Log({"PaintBox:SetScratchColour:" + std::to_string(0xFF336699UL)}));
}

TEST_F(GuiSlider, BrushSlidersFollowTheCurrentBrush)
{
    tools.selectedTool = 28;  // the warp pinch brush
    box.brushes[BRUSH_WARP_PINCH] = CVec4(0.25f, 16, 0.5f, 0.25f);
    CSBrushIntensitySlider intensity(nullptr, kAt, kSize);
    CSBrushSizeSlider size(nullptr, kAt, kSize);
    CSBrushPinchSlider pinch(nullptr, kAt, kSize);
    CS2DBrushShapeSlider shape(nullptr, CPoint(0, 0), CPoint(48, 32));
    EXPECT_EQ(PressAt(intensity, 60), Log({"PaintBox:SetWarpPinchBrush:0.5,16,0.5"}));
    EXPECT_EQ(PressAt(size, 60), Log({"PaintBox:SetWarpPinchBrush:0.25,32,0.5"}));
    EXPECT_EQ(PressAt(pinch, 60), Log({"PaintBox:SetWarpPinch:0.5"}));
    EXPECT_EQ(PressAt(shape, 24), Log({"PaintBox:SetWarpPinchBrush:0.25,16,0.5"}));

    EXPECT_FLOAT_EQ(intensity.GetCurrentValue(), 0.25f);
    EXPECT_FLOAT_EQ(size.GetCurrentValue(), 0.25f);
    EXPECT_EQ(size.BoxText(), "16");
    EXPECT_EQ(intensity.BoxText(), "25%");
    EXPECT_EQ(pinch.BoxText(), "25%");
    EXPECT_EQ(shape.GetCurrentValue().x, 0.5f);

    // A weak brush never reads 0 %.
    box.brushes[BRUSH_WARP_PINCH].x = 0.001f;
    EXPECT_EQ(intensity.GetDisplayValue(), 0.0f);
    EXPECT_EQ(intensity.BoxText(), "1%");
    // A maximum of 0 shows the slider at 0 instead of dividing by it.
    box.brushMax = CVec4(0, 0, 0, 0);
    EXPECT_EQ(intensity.GetCurrentValue(), 0.0f);
    EXPECT_EQ(size.GetCurrentValue(), 0.0f);
    EXPECT_EQ(pinch.GetCurrentValue(), 0.0f);
    EXPECT_EQ(size.GetValFromDisplay(10), 0.0f);
}

TEST_F(GuiSlider, IntensityBoxShowsTheNearestWholePerCent)
{
    CSBrushIntensitySlider intensity(nullptr, kAt, kSize);
    struct Case {
        float share;
        char const* shown;
    } const cases[] = {
        {0.2975f, "30%"}, {0.2949f, "29%"}, {0.996f, "100%"}, {0.994f, "99%"}, {0.506f, "51%"},
        {0.0149f, "1%"},  {0.004f, "1%"},   {0.0f, "1%"},     {1.0f, "100%"},
    };
    for (float max : {1.0f, 0.8f}) {
        box.brushMax.x = max;
        for (Case const& c : cases) {
            box.brushes[BRUSH_PAINT].x = c.share * max;
            EXPECT_EQ(intensity.BoxText(), c.shown) << c.share << " of " << max;
        }
    }
}

TEST_F(GuiSlider, ResolutionFromATriangleCount)
{
    CSResolutionSlider resolution(nullptr, kAt, kSize);
    struct Case {
        float triangles, resolution;
    };
    // Two triangles a quad, 252 r^2 + 4 segments a side.
    Case const cases[] = {{2 * 256 * 256, 1.0f}, {2 * 67 * 67, 0.5f}, {2 * 4 * 4, 0.0f},
                          // Fewer than the fewest segments make: 0, never the root of a negative.
                          {10, 0.0f}, {0, 0.0f}, {-5, 0.0f}};
    for (auto const& c : cases)
        EXPECT_NEAR(resolution.GetValFromDisplay(c.triangles), c.resolution, 1e-4f) << c.triangles;
}

TEST_F(GuiSlider, TwoValueMappingAndItsInverse)
{
    // The field inside the frame: (4, 4) to (44, 28) for a 48 x 32 control.
    CS2DBrushShapeSlider field(nullptr, CPoint(0, 0), CPoint(48, 32));
    CVec2 const v = field.ValueAt(CPoint(14, 10));
    EXPECT_FLOAT_EQ(v.x, 0.25f);
    EXPECT_FLOAT_EQ(v.y, 0.25f);
    for (CVec2 value : {CVec2(0, 0), CVec2(1, 1), CVec2(0.3f, 0.8f)}) {
        CVec2 const p = field.PointOf(value);
        CVec2 const back = field.ValueAt(CPoint(long(p.x), long(p.y)));
        EXPECT_NEAR(back.x, value.x, 0.03f);
        EXPECT_NEAR(back.y, value.y, 0.05f);
    }
}

TEST_F(GuiSlider, ColourFieldsUseTheLastGoodHueForGreys)
{
    box.activeColourType = 3;
    CS2DColourSlider lumSat(nullptr, CPoint(0, 0), CPoint(48, 48), COL_SLIDER_LUM_SAT);
    CS2DColourSlider hueSat(nullptr, CPoint(0, 0), CPoint(102, 48), COL_SLIDER_HUE_SAT);

    box.paintColour = CVec4(1, 0, 0, 1);  // red: a hue, remembered
    CVec2 const red = hueSat.GetCurrentValue();
    EXPECT_NEAR(red.y, 0.0f, 0.01f);  // full saturation at the top
    float const redHue = g_last_good_hue;
    EXPECT_NEAR(red.x, redHue, 1e-6f);

    box.paintColour = SFloatColour(0xFF808080).ToSVector4();  // grey: no hue of its own
    EXPECT_NEAR(hueSat.GetCurrentValue().x, redHue, 1e-6f);
    EXPECT_NEAR(lumSat.GetCurrentValue().x, 0.5f, 0.01f);
    SCREENVERTEX grid[17 * 17];
    lumSat.FieldVertices(grid);
    // Vertex (8, 8): the remembered hue at saturation and luminance 8/16.
    CVec4 expect(0, 0, 0, 1);
    CHSL::SVector3HSL2SVector4RGB(CVec3(redHue, 0.5f, 0.5f), expect);
    EXPECT_EQ(grid[8 * 17 + 8].colour, D3DCOLOR(expect.ToDWORD()));
    EXPECT_FLOAT_EQ(grid[0].x, 4.0f);
    EXPECT_FLOAT_EQ(grid[0].y, 44.0f);  // row 0 at the bottom
    EXPECT_FLOAT_EQ(grid[16 * 17 + 16].y, 4.0f);

    // Black has no saturation: the pointer keeps the last good height.
    g_last_good_saturation = 0.25f;
    box.paintColour = CVec4(0, 0, 0, 1);
    EXPECT_NEAR(lumSat.GetCurrentValue().y, 0.75f, 1e-6f);

    // Dragging the luminance field gives the remembered hue, not the grey
    // scratch colour's.
    box.scratchColour = CVec4(0.5f, 0.5f, 0.5f, 1);
    rec.log.clear();
    lumSat.On_MouseDown(MOUSE_LEFT, CPoint(24, 4));  // luminance 1/2, saturation 1
    CVec4 made(0, 0, 0, 1);
    CHSL::SVector3HSL2SVector4RGB(CVec3(redHue, 1.0f, 0.5f), made);
    ASSERT_EQ(rec.log.size(), 2u);
    EXPECT_EQ(rec.log[1], "PaintBox:SetActiveColour:" + std::to_string(made.ToDWORD() | 0xFF000000UL));
    EXPECT_EQ(made.ToDWORD() & 0xFF0000, 0xFF0000UL);  // red, as remembered
}

// What the number boxes show, measured with the program's font: inside the
// box, whatever the number. A text that fits stays as it is; a number too
// long for the box keeps its value to a few digits and its sign after it;
// typed text shows its end, where the typing goes on.
TEST(GuiNumberBox, ShowsItsTextInsideTheBox)
{
    std::ifstream in(std::string(MORVA_RESOURCE_DIR) + "/font.bin", std::ios::binary);
    std::vector<uint8_t> const bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    CSD3DFont font("Arial", 8, 1);
    ASSERT_TRUE(font.LoadFromMemory(bytes.data(), bytes.size()));
    CSD3DFont* const oldFont = g_text.font;
    g_text.font = &font;
    auto width = [](SString const& text) { return float(g_text.GetTextExtent(text.c_str()).cx); };
    // The box's text starts 2 pixels in.
    float const resolution = float(kResolutionBoxSize.x), brush = float(kBrushBoxSize.x);
    struct Case {
        char const* text;
        float box;
        bool typed;
    } const cases[] = {
        {"130380", resolution, false},  // "1e9" typed as a resolution: the most triangles
        {"1303800", resolution, false}, {"999999", resolution, false}, {"-250000", resolution, false},
        {"12", resolution, false},      {"64.00", brush, false},         {"100%", brush, false},
        {"0.125%", brush, false},       {"1e9", resolution, true},       {"123456789", resolution, true},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.text);
        SString const text(c.text);
        SString const shown = FitBoxText(text, c.box, c.typed);
        EXPECT_LE(width(shown), c.box - 2.0f) << shown.str();
        if (width(text) <= c.box - 2.0f) {
            EXPECT_EQ(shown, text);
            continue;
        }
        if (c.typed) {
            EXPECT_FALSE(shown.IsEmpty());
            EXPECT_EQ(text.Right(shown.GetLength()), shown);
            continue;
        }
        // The value it reads as, to within half its last digit.
        char* end = nullptr;
        double const value = std::strtod(text.c_str(), &end);
        char* shownEnd = nullptr;
        double const read = std::strtod(shown.c_str(), &shownEnd);
        std::string const number(shown.c_str(), size_t(shownEnd - shown.c_str()));
        std::string rest = shownEnd;
        double const scale = !rest.empty() && rest[0] == 'k' ? 1e3 : !rest.empty() && rest[0] == 'M' ? 1e6 : 1.0;
        if (scale != 1.0)
            rest.erase(0, 1);
        size_t const point = number.find('.');
        int const decimals = point == std::string::npos ? 0 : int(number.size() - point - 1);
        EXPECT_EQ(rest, std::string(end));
        EXPECT_NEAR(read * scale, value, 0.5 * std::pow(10.0, -decimals) * scale + 1e-9) << shown.str();
    }
    g_text.font = oldFont;
}

class GuiSliderDraw : public GuiSlider {
protected:
    void SetUp() override
    {
        GuiSlider::SetUp();
        std::string const atlas = folder.File("GUI.BMP"), alpha = folder.File("GUI_Alpha.BMP");
        auto grey = [](int, int) { return TestRgb{128, 128, 128}; };
        ASSERT_TRUE(WriteTestBmp(atlas, 256, 256, grey));
        ASSERT_TRUE(WriteTestBmp(alpha, 256, 256, grey));
        ASSERT_TRUE(gGUIRenderManager.UpdateFromFile(atlas.c_str(), alpha.c_str()));
    }
    void TearDown() override
    {
        gGUIRenderManager.Release();
        GuiSlider::TearDown();
    }
    std::vector<SGLCall> DrawsOf(CSPanel& control)
    {
        dev.calls.clear();
        control.Render();
        return dev.Draws();
    }
    ScratchFolder folder;
    RecordingDevice dev;
};

TEST_F(GuiSliderDraw, FieldsAreOneStripEach)
{
    CS2DColourSlider hueSat(nullptr, CPoint(0, 0), CPoint(102, 48), COL_SLIDER_HUE_SAT);
    auto draws = DrawsOf(hueSat);
    // Frame, the 17 x 17 grid as one strip of 16 rows (2 x 16 triangles
    // each, 4 joining triangles between rows), the pointer.
    ASSERT_EQ(draws.size(), 3u);
    EXPECT_EQ(draws[1].op, SGLCall::DRAW_INDEXED_PRIMITIVE_UP);
    EXPECT_EQ(draws[1].a, uint32_t(D3DPT_TRIANGLESTRIP));
    EXPECT_EQ(draws[1].b, 16u * 32u + 15u * 4u);
    EXPECT_EQ(draws[1].c, 17u * 17u);

    tools.selectedTool = 0;
    box.brushes[BRUSH_PAINT].z = 0.3f;
    CS2DBrushShapeSlider shape(nullptr, CPoint(0, 0), CPoint(48, 32));
    draws = DrawsOf(shape);
    // Frame, black fill, the 98-vertex profile; no pointer.
    ASSERT_EQ(draws.size(), 3u);
    EXPECT_EQ(draws[2].op, SGLCall::DRAW_PRIMITIVE_UP);
    EXPECT_EQ(draws[2].b, 96u);
    EXPECT_EQ(dev.LastState(D3DRS_ZENABLE), 1);
    SCREENVERTEX profile[98];
    shape.ProfileVertices(profile);
    // Field (4, 4) 40 x 24: the middle column peaks at the brush's centre.
    EXPECT_FLOAT_EQ(profile[48].y, 28.0f);
    EXPECT_FLOAT_EQ(profile[49].y, 28.0f - (BrushIntensity(1, 0.3f, 0) * 0.8f * 24 + 1));
    EXPECT_FLOAT_EQ(profile[97].x, 44.0f);
}

TEST_F(GuiSliderDraw, HiddenSlidersAndBoxes)
{
    CSBrushSizeSlider size(nullptr, kAt, kSize);
    EXPECT_EQ(DrawsOf(size).size(), 3u);  // frame, number box, pointer
    size.hidden = true;
    EXPECT_TRUE(size.IsHidden());
    EXPECT_TRUE(DrawsOf(size).empty());

    CSResolutionSlider resolution(nullptr, kAt, kSize);
    EXPECT_EQ(DrawsOf(resolution).size(), 2u);  // no count box without a selection
    AddSelected(scene, 1);
    EXPECT_EQ(DrawsOf(resolution).size(), 3u);
}

} // namespace
