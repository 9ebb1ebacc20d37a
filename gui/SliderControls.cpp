#include "gui/SliderControls.h"

#include "foundation/NumberText.h"
#include "gui/ControlSupport.h"
#include "gui/GUIRectManager.h"
#include "gui/GUIRenderPrimitives.h"
#include "gui/ModalMgr.h"
#include "gui/Services.h"
#include "gui/Text.h"
#include "render/FramePasses.h"
#include "scene/EditItem.h"
#include "scene/ObjProperties.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace {

// The bar's sunken frame and the pointer above it.
const CPoint kFrameCell(1, 2), kFrameCellSize(16, 16);
constexpr long kFrameFlags = 4;
const CPoint kPointerCell(0, 10), kPointerSize(8, 8);
// The bar's frame stands this far inside the control on every side.
constexpr long kBarInset = 4;
// The pointer's track: it starts two pixels in and leaves six pixels of
// the width unused, so that its eight-pixel icon stays over the bar.
constexpr long kPointerStartX = 2, kPointerTrackLoss = 6, kPointerLift = 2;
// The pointer icon's hot spot: its top centre sits on the track.
constexpr float kPointerHalf = 4.0f, kPointerDrop = 2.0f;
// The number boxes left of the brush and resolution bars.
const CVec2 kBrushBox(float(kBrushBoxSize.x), float(kBrushBoxSize.y)),
    kResolutionBox(float(kResolutionBoxSize.x), float(kResolutionBoxSize.y));
// Number texts in commands and boxes.
constexpr int kCommandDigits = 3, kSizeDigits = 2;
// Gradients of the colour bars, dark end to full colour, by component.
constexpr D3DCOLOR kColourBarFrom[4] = {0xFF440000, 0xFF004400, 0xFF000044, 0xFF444444};
constexpr D3DCOLOR kColourBarTo[4] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF};
char const* const kColourTips[4] = {"Red Slider", "Green Slider", "Blue Slider", "Alpha Slider"};
constexpr D3DCOLOR kBlack = 0xFF000000, kWhite = 0xFFFFFFFF;
constexpr unsigned long kOpaqueAlpha = 0xFF000000;
// The alpha bar shows a gradient for items whose alpha cuts out.
constexpr uint32_t kCutoutFlag = 1;
// The edit box draws its text this far in from its left edge (a glyph's
// advance already holds the gap after it).
constexpr float kBoxTextLeft = 2.0f;
// Significant digits a shortened number is tried with, most first.
constexpr int kMostBoxDigits = 4;
// Scales a long number is shown in, largest first.
struct NumberScale {
    double size;
    char const* suffix;
};
constexpr NumberScale kNumberScales[] = {{1e9, "G"}, {1e6, "M"}, {1e3, "k"}};
constexpr double kRoundsUpToScale = 0.9995;
// Triangle counts convert to segments (two triangles a quad) and segments
// to resolution by the properties' rule: segments = 252 r^2 + 4.
constexpr float kResolutionSpan = 252.0f, kResolutionBase = 4.0f, kTrianglesPerQuad = 2.0f;

// The bar's frame and its gradient, used by the colour and alpha bars:
// the whole width, four pixels in from the top and bottom.
void RenderFullWidthFrame(CRect const& r)
{
    gGUIRenderManager.RenderInnerBorder(CVec2(float(r.left), float(r.top + kBarInset)),
                                        CVec2(float(r.Width()), float(r.Height() - 2 * kBarInset)), kFrameCell,
                                        kFrameCellSize, kFrameFlags);
}

// The part of a colour (ARGB word) as a float.
float Component(unsigned long argb, COL_SLIDER_TYPE type)
{
    CVec4 const c = SFloatColour(argb).ToSVector4();
    return type >= 0 && type < 4 ? c[int(type)] : 0.0f;
}

// A share of a maximum; 0 for a maximum of 0 rather than a division by it.
float Share(float value, float maximum) { return maximum != 0.0f ? value / maximum : 0.0f; }

CVec4 BrushMax() { return gpPaintBox ? gpPaintBox->brushMax : CVec4(); }

// "!PaintBox:Set<brush>Brush:" with intensity, size and shape.
void SendBrush(CVec3 const& values)
{
    EmitCommand("!PaintBox:Set" + CImagePaintBox::GetBrushTypeName() + "Brush:" + ToString(values, kCommandDigits));
}

float TextWidth(SString const& text)
{
    return float(g_text.GetTextExtent(text.c_str()).cx);
}

// The digits of the number's whole part; 1 for a number below 10.
int WholeDigits(double value)
{
    return int(std::floor(std::log10(std::max(1.0, std::fabs(value))))) + 1;
}

// The value with that many significant digits, then the suffix.
SString Formatted(int digits, double value, char const* suffix)
{
    SString text;
    text.Format("%.*g", digits, value);
    return text + suffix;
}

} // namespace

SString FitBoxText(SString const& text, float boxWidth, bool typed)
{
    float const room = boxWidth - kBoxTextLeft;
    if (TextWidth(text) <= room)
        return text;
    if (typed) {
        // The end of what is typed, as a field scrolls to its caret.
        for (int from = 1; from < text.GetLength(); ++from)
            if (TextWidth(text.Mid(from)) <= room)
                return text.Mid(from);
        return SString();
    }
    char const* start = text.c_str();
    char* end = nullptr;
    double const value = std::strtod(start, &end);
    if (end == start || !std::isfinite(value))
        return text;
    SString const suffix(end);
    std::vector<SString> tries;
    for (NumberScale const& scale : kNumberScales)
        // A number that would round to a thousand of one scale ("1000k")
        // takes the next ("1M").
        if (std::fabs(value) >= scale.size * kRoundsUpToScale) {
            // Never fewer digits than the whole part has: "130k", not
            // "1.3e+02k".
            double const scaled = value / scale.size;
            for (int digits = 3; digits >= WholeDigits(scaled); --digits)
                tries.push_back(Formatted(digits, scaled, (scale.suffix + suffix).c_str()));
            break;
        }
    for (int digits = kMostBoxDigits; digits >= std::min(WholeDigits(value), kMostBoxDigits); --digits)
        tries.push_back(Formatted(digits, value, suffix.c_str()));
    for (SString const& t : tries)
        if (TextWidth(t) <= room)
            return t;
    return tries.back();
}

CVec4 CurrentBrushRecord() { return gpPaintBox ? gpPaintBox->brushes[CImagePaintBox::GetBrushType()] : CVec4(); }

unsigned long ActiveColour() { return gpPaintBox ? gpPaintBox->GetColour(gpPaintBox->activeColourType) : 0; }

void SendScratchColour(unsigned long argb)
{
    EmitCommand("!PaintBox:SetScratchColour:" + ToString(argb));
}

// ----------------------------------------------------------------------------

CSSliderControl::CSSliderControl(CGUIRect* parent, CPoint const& position, CPoint const& size)
    : CSBaseButtonControl(parent, CRect(position.x, position.y, position.x + size.x, position.y + size.y))
{
}

float CSSliderControl::ValueAt(long x)
{
    CRect const r = GetRect();
    float const t = r.Width() > 0 ? float(x - r.left) / float(r.Width()) : 0.0f;
    return t * (GetMaxValue() - GetMinValue()) + GetMinValue();
}

CVec2 CSSliderControl::PointerAt(float value)
{
    CRect const r = GetRect();
    float const span = GetMaxValue() - GetMinValue();
    float const t = span != 0.0f ? (value - GetMinValue()) / span : 0.0f;
    return CVec2(float(r.left + kPointerStartX) + t * float(r.Width() - kPointerTrackLoss),
                 float(r.top - kPointerLift));
}

SString CSSliderControl::BoxShown(SString const& idle, float boxWidth)
{
    CModalMgr const* modal = CModalMgr::Get();
    bool const typed = box && modal && modal->textControl == box;
    return FitBoxText(typed ? box->GetCurrentText() : idle, boxWidth, typed);
}

void CSSliderControl::LeftDragUpdate()
{
    SetDynamic(ValueAt(current.x));
    DirtyGui(kPassGui);
    RequestGuiRender("SliderDrag");
}

void CSSliderControl::LeftDragFinish()
{
    SetFinal(ValueAt(current.x));
    DirtyGui(kPassGui);
    RequestGuiRender("SliderDragEnd");
}

void CSSliderControl::RightDragFinish()
{
    SendScratchColour(ActiveColour() | kOpaqueAlpha);
}

void CSSliderControl::Render()
{
    if (IsHidden())
        return;
    RenderBar();
    RenderPointer(PointerAt(GetCurrentValue()));
}

void CSSliderControl::AddShownValues(CShownValues& shown)
{
    shown.Add(double(GetCurrentValue()));
    shown.Add(double(GetDisplayValue()));
}

void CSSliderControl::RenderBar()
{
    CRect const r = GetRect();
    gGUIRenderManager.RenderInnerBorder(CVec2(float(r.left + kBarInset), float(r.top + kBarInset)),
                                        CVec2(float(r.Width() - 2 * kBarInset), float(r.Height() - 2 * kBarInset)),
                                        kFrameCell, kFrameCellSize, kFrameFlags);
}

void CSSliderControl::RenderPointer(CVec2 const& at)
{
    gGUIRenderManager.RenderIcon(CVec2(at.x - kPointerHalf, at.y + kPointerDrop), kPointerCell, kPointerSize);
}

// ----------------------------------------------------------------------------

CSColourSlider::CSColourSlider(CGUIRect* parent, CPoint const& position, CPoint const& size, COL_SLIDER_TYPE type)
    : CSSliderControl(parent, position, size), type(type)
{
}

void CSColourSlider::LeftDragStart()
{
    SendScratchColour(ActiveColour());
    CSSliderControl::LeftDragStart();
}

float CSColourSlider::GetCurrentValue() { return Component(ActiveColour(), type); }

void CSColourSlider::SetDynamic(float value)
{
    if (!gpPaintBox || type < 0 || type >= 4)
        return;
    CVec4 colour = gpPaintBox->scratchColour;
    colour[int(type)] = value;
    EmitCommand("!PaintBox:SetActiveColour:" + ToString(colour.ToDWORD()));
}

void CSColourSlider::RenderBar()
{
    CRect const r = GetRect();
    RenderFullWidthFrame(r);
    if (type < 0 || type >= 4)
        return;
    gGUIRenderManager.RenderRectH(CVec2(float(r.left), float(r.top + kBarInset)), float(r.Width()),
                                  float(r.Height() - 2 * kBarInset), kColourBarFrom[type], kColourBarTo[type]);
}

float CSColourSlider::GetDisplayValue() { return std::floor(GetCurrentValue() * 255.0f); }

SString CSColourSlider::GetToolTip() { return type >= 0 && type < 4 ? SString(kColourTips[type]) : SString(); }

// ----------------------------------------------------------------------------

float CSAlphaSlider::GetCurrentValue() { return gpPaintBox ? gpPaintBox->GetBaseAlpha() : 0.0f; }

void CSAlphaSlider::SetDynamic(float value)
{
    EmitCommand("!PaintBox:SetBaseAlpha:" + ToString(value, kCommandDigits));
}

void CSAlphaSlider::RenderBar()
{
    CRect const r = GetRect();
    RenderFullWidthFrame(r);
    CEditItem* item = SelectedSceneItem();
    if (!item)
        return;
    CVec2 const at(float(r.left), float(r.top + kBarInset));
    float const h = float(r.Height() - 2 * kBarInset);
    if (item->GetProperties().GetRenderFlags() & kCutoutFlag) {
        gGUIRenderManager.RenderRectH(at, float(r.Width()), h, kBlack, kWhite);
    } else {
        float const half = float(r.Width()) / 2.0f;
        gGUIRenderManager.RenderRect(at, half, h, kBlack, kBlack);
        gGUIRenderManager.RenderRect(CVec2(at.x + half, at.y), float(r.Width()) - half, h, kWhite, kWhite);
    }
}

void CSAlphaSlider::AddShownValues(CShownValues& shown)
{
    CEditItem* item = SelectedSceneItem();
    shown.Add(item ? long(item->GetProperties().GetRenderFlags() & kCutoutFlag) : -1L);
    CSSliderControl::AddShownValues(shown);
}

float CSAlphaSlider::GetDisplayValue() { return std::floor(GetCurrentValue() * 255.0f); }

// ----------------------------------------------------------------------------

float CSBrushIntensitySlider::GetCurrentValue() { return Share(CurrentBrushRecord().x, BrushMax().x); }

void CSBrushIntensitySlider::SetDynamic(float value)
{
    CVec4 const record = CurrentBrushRecord();
    SendBrush(CVec3(value * BrushMax().x, record.y, record.z));
}

float CSBrushIntensitySlider::GetDisplayValue() { return std::floor(GetCurrentValue() * 100.0f + 0.5f); }

SString CSBrushIntensitySlider::BoxText()
{
    // A brush that still works never reads as 0 %.
    return ToString(std::max(1L, long(GetDisplayValue()))) + "%";
}

void CSBrushIntensitySlider::RenderBar()
{
    CSSliderControl::RenderBar();
    CRect const r = GetRect();
    gGUIRenderManager.RenderEditTextBox(BoxShown(BoxText(), kBrushBox.x),
                                        CVec2(float(r.left - kBrushBoxGap), float(r.top)), kBrushBox);
}

// ----------------------------------------------------------------------------

float CSBrushSizeSlider::GetCurrentValue() { return Share(CurrentBrushRecord().y, BrushMax().y); }

void CSBrushSizeSlider::SetDynamic(float value)
{
    CVec4 const record = CurrentBrushRecord();
    SendBrush(CVec3(record.x, value * BrushMax().y, record.z));
}

float CSBrushSizeSlider::GetDisplayValue() { return GetCurrentValue() * BrushMax().y; }

float CSBrushSizeSlider::GetValFromDisplay(float v) { return Share(v, BrushMax().y); }

SString CSBrushSizeSlider::BoxText() { return ToString(GetDisplayValue(), kSizeDigits); }

// ----------------------------------------------------------------------------

float CSBrushPinchSlider::GetCurrentValue() { return Share(CurrentBrushRecord().w, BrushMax().w); }

void CSBrushPinchSlider::SetDynamic(float value)
{
    EmitCommand("!PaintBox:SetWarpPinch:" + ToString(value * BrushMax().w, kCommandDigits));
}

SString CSBrushPinchSlider::BoxText() { return ToString(GetDisplayValue(), kCommandDigits) + "%"; }

// ----------------------------------------------------------------------------

float CSResolutionSlider::GetCurrentValue()
{
    CEditItem* item = SelectedSceneItem();
    return item ? item->GetProperties().GetMorvaResolution() : 0.0f;
}

void CSResolutionSlider::SetDynamic(float value)
{
    value = std::clamp(value, GetMinValue(), GetMaxValue());
    if (SelectedSceneItem())
        EmitCommand("!?SelectedObject:SetMorvaResolution:" + ToString(value, kCommandDigits));
}

void CSResolutionSlider::RenderBar()
{
    CSSliderControl::RenderBar();
    if (!SelectedSceneItem())
        return;
    CRect const r = GetRect();
    gGUIRenderManager.RenderEditTextBox(BoxShown(ToString(long(GetDisplayValue())), kResolutionBox.x),
                                        CVec2(float(r.left - kResolutionBoxGap), float(r.top)), kResolutionBox);
}

float CSResolutionSlider::GetDisplayValue()
{
    CEditItem* item = SelectedSceneItem();
    return item ? float(item->GetNumTris()) : 0.0f;
}

float CSResolutionSlider::GetValFromDisplay(float v)
{
    float const segments = std::sqrt(std::max(VERY_SMALL, v) / kTrianglesPerQuad);
    // Fewer triangles than the fewest segments make: the lowest resolution,
    // not the root of a negative number.
    return std::sqrt(std::max(0.0f, (segments - kResolutionBase) / kResolutionSpan));
}

// ----------------------------------------------------------------------------

CSObjectFloatVarSlider::CSObjectFloatVarSlider(CGUIRect* parent, CPoint const& position, CPoint const& size,
                                               long index)
    : CSSliderControl(parent, position, size), index(index)
{
}

float CSObjectFloatVarSlider::GetMinValue() { return index >= 0 && index < NUM_OPF ? gOPFRange[index].min : 0.0f; }
float CSObjectFloatVarSlider::GetMaxValue() { return index >= 0 && index < NUM_OPF ? gOPFRange[index].max : 1.0f; }

float CSObjectFloatVarSlider::GetCurrentValue()
{
    CEditItem* item = SelectedSceneItem();
    return item ? item->GetProperties().GetOPF(index) : 0.0f;
}

void CSObjectFloatVarSlider::SetDynamic(float value)
{
    value = std::clamp(value, GetMinValue(), GetMaxValue());
    if (SelectedSceneItem())
        EmitCommand("!?SelectedObject:SetOPF:" + ToString(index) + "," + ToString(value, kCommandDigits));
}

SString CSObjectFloatVarSlider::GetToolTip() { return index >= 0 && index < NUM_OPF ? SString(gOPFTip[index]) : SString(); }

// ----------------------------------------------------------------------------

CSSliderNumberBox::CSSliderNumberBox(CSSliderControl* slider, CRect const& rect, unsigned long flags)
    : CSNumberEditControl(slider->parent, rect, &value), slider(slider), flags(flags)
{
}

CSSliderNumberBox* CSSliderNumberBox::Attach(CSSliderControl* slider, long gap, CPoint const& size,
                                             bool requiresObject)
{
    CRect const bar = slider->rect;
    CRect const rect(bar.left - gap, bar.top, bar.left - gap + size.x, bar.top + size.y);
    auto* box = new CSSliderNumberBox(slider, rect, EDIT_NUMBER_MODE | (requiresObject ? EDIT_REQUIRES_OBJECT : 0));
    slider->box = box;
    if (slider->parent)
        slider->parent->AddChild(box);
    return box;
}

SString CSSliderNumberBox::GetText()
{
    value = slider->GetDisplayValue();
    return CSNumberEditControl::GetText();
}

void CSSliderNumberBox::SetText(SString const& text)
{
    float typed;
    if (!ParseNumber(text, &typed))
        return;
    // The bar's ends bound a typed value as they bound a drag.
    float const v = std::clamp(slider->GetValFromDisplay(typed), slider->GetMinValue(), slider->GetMaxValue());
    value = typed;
    slider->SetDynamic(v);
    slider->SetFinal(v);
    DirtyGui(kPassGui);
}
