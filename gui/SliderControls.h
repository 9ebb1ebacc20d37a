// Sliders: a horizontal bar for one number and a square field for a pair.
// A slider keeps no value: it reads the model each time it draws and sends
// every change as a command, while dragging (SetDynamic) and on release
// (SetFinal).
#pragma once

#include "foundation/Vec.h"
#include "gui/ButtonControls.h"
#include "gui/EditControls.h"
#include "render/GLDevice.h"

// Which part of a colour a colour slider edits: 0 red, 1 green, 2 blue,
// 3 alpha; the two colour fields are 7 (luminance/saturation) and 8
// (hue/saturation).
using COL_SLIDER_TYPE = long;
constexpr COL_SLIDER_TYPE COL_SLIDER_RED = 0, COL_SLIDER_GREEN = 1, COL_SLIDER_BLUE = 2, COL_SLIDER_ALPHA = 3;
constexpr COL_SLIDER_TYPE COL_SLIDER_LUM_SAT = 7, COL_SLIDER_HUE_SAT = 8;

class CSSliderControl : public CSBaseButtonControl {
public:
    CSSliderControl(CGUIRect* parent, CPoint const& position, CPoint const& size);

    bool IsHidden() override { return CSPanel::IsHidden() || hidden; }
    void Render() override;
    void AddShownValues(CShownValues& shown) override;
    // A press sets the value at once, as a drag step does.
    void LeftDragStart() override { LeftDragUpdate(); }
    void LeftDragUpdate() override;
    void LeftDragFinish() override;

    virtual float GetCurrentValue() { return 0.5f; }
    virtual void SetDynamic(float) {}
    virtual void SetFinal(float) {}
    virtual float GetMinValue() { return 0.0f; }
    virtual float GetMaxValue() { return 1.0f; }
    virtual void RenderZero() {}
    virtual void RenderBar();
    virtual void RenderPointer(CVec2 const& at);
    // Makes the active colour, opaque, the paint box's scratch colour.
    void RightDragFinish() override;
    // The number the slider's text box shows, and the value for a typed one.
    virtual float GetDisplayValue() { return GetCurrentValue(); }
    virtual float GetValFromDisplay(float v) { return v; }

    // The value at a window x: the bar's ends give the range's ends, and
    // points past them give values past them.
    float ValueAt(long x);
    // Where the pointer is drawn for a value.
    CVec2 PointerAt(float value);

    // The text the slider's number box shows, fitted to the box's width:
    // while typed into, the text being typed; otherwise what the slider
    // shows there when idle.
    SString BoxShown(SString const& idle, float boxWidth);

    bool hidden = false;  // hidden by its panel, whatever the panel shows
    class CSSliderNumberBox* box = nullptr;  // its number box, a sibling
};

// ----------------------------------------------------------------------------
// The number box left of a brush or resolution bar, a field of the slider's
// panel: a typed number is the slider's display value, turned into its
// value and kept within its range; the slider draws the box.
class CSSliderNumberBox : public CSNumberEditControl {
public:
    // Made and added to the slider's parent, gap pixels left of the bar and
    // size pixels large; with requiresObject it takes text only with a
    // selection.
    static CSSliderNumberBox* Attach(CSSliderControl* slider, long gap, CPoint const& size, bool requiresObject);

    bool IsHidden() override { return slider->IsHidden(); }
    void Render() override {}
    SString GetText() override;
    void SetText(SString const& text) override;
    unsigned long TextFlags() override { return flags; }
    SString GetToolTip() override { return slider->GetToolTip(); }

    CSSliderControl* slider;
    float value = 0.0f;
    unsigned long flags;

private:
    CSSliderNumberBox(CSSliderControl* slider, CRect const& rect, unsigned long flags);
};

// ----------------------------------------------------------------------------
// A red, green, blue or alpha component of the paint box's active colour.
class CSColourSlider : public CSSliderControl {
public:
    CSColourSlider(CGUIRect* parent, CPoint const& position, CPoint const& size, COL_SLIDER_TYPE type);

    // The active colour becomes the scratch colour before the first step.
    void LeftDragStart() override;
    float GetCurrentValue() override;
    void SetDynamic(float value) override;
    void RenderBar() override;
    float GetDisplayValue() override;
    float GetValFromDisplay(float v) override { return v / 255.0f; }
    SString GetToolTip() override;

    COL_SLIDER_TYPE type;
};

// ----------------------------------------------------------------------------
// The alpha of the selected item's base colour.
class CSAlphaSlider : public CSSliderControl {
public:
    using CSSliderControl::CSSliderControl;

    float GetCurrentValue() override;
    void SetDynamic(float value) override;
    void RenderBar() override;
    float GetDisplayValue() override;
    float GetValFromDisplay(float v) override { return v / 255.0f; }
    SString GetToolTip() override { return "Object Alpha"; }
    // Its bar shows whether the selected item cuts out.
    void AddShownValues(CShownValues& shown) override;
};

// ----------------------------------------------------------------------------
// The current brush's intensity, as a share of the brushes' maximum.
class CSBrushIntensitySlider : public CSSliderControl {
public:
    using CSSliderControl::CSSliderControl;

    float GetCurrentValue() override;
    void SetDynamic(float value) override;
    void RenderBar() override;
    float GetDisplayValue() override;
    float GetValFromDisplay(float v) override { return v / 100.0f; }
    SString GetToolTip() override { return "Paint Opacity"; }
    // The text in the box left of the bar.
    virtual SString BoxText();
};

// ----------------------------------------------------------------------------
class CSBrushSizeSlider : public CSBrushIntensitySlider {
public:
    using CSBrushIntensitySlider::CSBrushIntensitySlider;

    float GetCurrentValue() override;
    void SetDynamic(float value) override;
    float GetDisplayValue() override;
    float GetValFromDisplay(float v) override;
    SString GetToolTip() override { return "Brush Size"; }
    SString BoxText() override;
};

// ----------------------------------------------------------------------------
// The warp pinch brush's pinch.
class CSBrushPinchSlider : public CSBrushIntensitySlider {
public:
    using CSBrushIntensitySlider::CSBrushIntensitySlider;

    float GetCurrentValue() override;
    void SetDynamic(float value) override;
    SString GetToolTip() override { return "Warp Pinch"; }
    SString BoxText() override;
};

// ----------------------------------------------------------------------------
// The selected item's surface resolution; its box shows the triangle count.
class CSResolutionSlider : public CSSliderControl {
public:
    using CSSliderControl::CSSliderControl;

    float GetCurrentValue() override;
    void SetDynamic(float value) override;
    void RenderBar() override;
    float GetDisplayValue() override;
    // The resolution giving about v triangles; 0 for counts too small for
    // any resolution.
    float GetValFromDisplay(float v) override;
    SString GetToolTip() override { return "Resolution"; }
};

// ----------------------------------------------------------------------------
// One of the selected item's thirteen tuning values, within its range.
class CSObjectFloatVarSlider : public CSSliderControl {
public:
    CSObjectFloatVarSlider(CGUIRect* parent, CPoint const& position, CPoint const& size, long index);

    float GetCurrentValue() override;
    void SetDynamic(float value) override;
    float GetMinValue() override;
    float GetMaxValue() override;
    SString GetToolTip() override;

    long index;  // 0 to 12
};

// ============================================================================
// A pair of values in a square field.
class CS2DSliderControl : public CSBaseButtonControl {
public:
    CS2DSliderControl(CGUIRect* parent, CPoint const& position, CPoint const& size);

    void Render() override;
    void AddShownValues(CShownValues& shown) override;
    void LeftDragStart() override;
    void LeftDragUpdate() override;
    void LeftDragFinish() override;

    virtual CVec2 GetCurrentValue() { return CVec2(0.5f, 0.5f); }
    virtual void SetDynamic(CVec2 const&) {}
    // The last step of a drag is its final state.
    virtual void SetFinal(CVec2 const& value) { SetDynamic(value); }
    virtual CVec2 GetMinValue() { return CVec2(0.0f, 0.0f); }
    virtual CVec2 GetMaxValue() { return CVec2(1.0f, 1.0f); }
    virtual void RenderZero() {}
    virtual void RenderBar();
    virtual void RenderPointer(CVec2 const& at);

    // The field inside the frame, in window pixels: corner and size.
    CVec2 InnerCorner();
    CVec2 InnerSize();
    // The value at a window point, and the point of a value (its inverse).
    CVec2 ValueAt(CPoint const& p);
    CVec2 PointOf(CVec2 const& value);
};

// ----------------------------------------------------------------------------
// The active colour in hue, saturation and luminance: type 7 shows
// luminance across and saturation down, type 8 hue across and saturation
// down.
class CS2DColourSlider : public CS2DSliderControl {
public:
    CS2DColourSlider(CGUIRect* parent, CPoint const& position, CPoint const& size, COL_SLIDER_TYPE type);

    // The active colour, opaque, becomes the scratch colour first.
    void LeftDragStart() override;
    CVec2 GetCurrentValue() override;
    void SetDynamic(CVec2 const& value) override;
    void RenderBar() override;
    SString GetToolTip() override;

    // The field's 17 x 17 vertices, row j from the bottom (j x 17 + i).
    void FieldVertices(SCREENVERTEX out[17 * 17]);

    COL_SLIDER_TYPE type;
};

// ----------------------------------------------------------------------------
// The current brush's softness, shown as the brush's profile.
class CS2DBrushShapeSlider : public CS2DSliderControl {
public:
    using CS2DSliderControl::CS2DSliderControl;

    CVec2 GetCurrentValue() override;
    void SetDynamic(CVec2 const& value) override;
    void RenderBar() override;
    void RenderPointer(CVec2 const&) override {}
    SString GetToolTip() override { return "Brush Shape Control"; }

    // The profile's 98 vertices: the bottom and top of 49 columns.
    void ProfileVertices(SCREENVERTEX out[98]);
};

// Where the brush and resolution bars' number boxes stand: this many pixels
// left of the bar, this large.
constexpr long kBrushBoxGap = 34, kResolutionBoxGap = 37;
inline CPoint const kBrushBoxSize(30, 14), kResolutionBoxSize(33, 14);

// The text as a number box of that width shows it, within the box: whole
// when it fits; typed text by its end, where the typing goes on; a number
// too long for the box with fewer digits, a large one in thousands,
// millions or billions ("130k", "1.3M"), any text after it kept.
SString FitBoxText(SString const& text, float boxWidth, bool typed);

// The paint box's active colour (packed ARGB); 0 without a paint box.
unsigned long ActiveColour();
// The paint box's record of the current brush (zeros without a paint box).
CVec4 CurrentBrushRecord();
// Sends the colour as the paint box's scratch colour.
void SendScratchColour(unsigned long argb);
