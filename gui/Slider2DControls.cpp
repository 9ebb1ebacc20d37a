/*
 * Two-axis slider fields that turn a pointer position into a pair of values, send it to the paint
 * box as a text command, and draw the field with a pointer at the value read back. The base class
 * maps both ways between pixels and the range of GetMinValue and GetMaxValue, and runs the drag;
 * subclasses supply the value, the command and the picture. The colour fields work in hue,
 * saturation and luminance, and share the last usable hue and saturation, which reading the active
 * colour refreshes. A colour drag must send the scratch colour before its first update, because
 * each update starts from it.
 */
#include "gui/SliderControls.h"

#include "foundation/NumberText.h"
#include "gui/ControlSupport.h"
#include "gui/GUIRectManager.h"
#include "gui/GUIRenderPrimitives.h"
#include "gui/Services.h"
#include "gui/WindowsGUI.h"
#include "render/FramePasses.h"
#include "render/HSL.h"

#include <algorithm>
#include <cstdint>

namespace {

// The field's sunken frame, four pixels inside the control.
const CPoint kFrameCell(1, 2), kFrameCellSize(16, 16);
constexpr long kFrameFlags = 4;
constexpr float kFieldInset = 4.0f;
// The pointer: an eight-pixel cross centred on the value.
const CPoint kPointerCell(0, 11), kPointerSize(8, 8);
constexpr float kPointerHalf = 4.0f;
// The colour fields are a 17 x 17 vertex grid (16 x 16 cells).
constexpr int kFieldCells = 16, kFieldSide = kFieldCells + 1;
constexpr int kFieldVertices = kFieldSide * kFieldSide;
// Each row is a strip of 2 x 17 indices; rows join by repeating the last
// index of one and the first of the next.
constexpr int kFieldIndices = kFieldCells * 2 * kFieldSide + (kFieldCells - 1) * 2;
// The hue/saturation field is drawn at half luminance.
constexpr float kFieldLuminance = 0.5f;
// Below this saturation a colour has no usable hue; outside these
// luminances no usable saturation.
constexpr float kNoHue = 0.01f, kLowLuminance = 0.01f, kHighLuminance = 0.99f;
// The brush profile: 49 columns whose tops reach at most 80 % of the
// field, plus one pixel so that a zero falloff still shows a line.
constexpr int kProfileColumns = 49;
constexpr float kProfileHeight = 0.8f, kProfileFloor = 1.0f;
constexpr D3DCOLOR kBlack = 0xFF000000, kWhite = 0xFFFFFFFF;
constexpr unsigned long kOpaqueAlpha = 0xFF000000;
constexpr float kScreenZ = 0.5f, kScreenRhw = 0.5f;
constexpr int kCommandDigits = 3;

// The active colour as hue, saturation and luminance. A usable hue and
// saturation are remembered for the colours that lack them.
CVec3 ActiveColourHSL()
{
    CVec3 hsl;
    CHSL::SVector4RGB2SVector3HSL(SFloatColour(ActiveColour()).ToSVector4(), hsl);
    // Near black and near white the computed saturation is noise, so neither memory is touched. A
    // mid grey (saturation 0, luminance 0.5) does store its saturation of 0 but leaves the
    // remembered hue alone.
    bool const usableSaturation = hsl.z >= kLowLuminance && hsl.z <= kHighLuminance;
    if (hsl.y >= kNoHue && usableSaturation)
        g_last_good_hue = hsl.x;
    if (usableSaturation)
        g_last_good_saturation = hsl.y;
    return hsl;
}

// Sets up untextured, vertex-coloured drawing in screen space. Nothing is put back here, so these
// states stay in force after the caller's draw.
void TexturingOff(SGLDevice* d)
{
    d->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_DISABLE);
    d->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    d->SetRenderState(D3DRS_ALPHATESTENABLE, 0);
    d->SetFVF(FVF_SCREEN_COLOUR);
}

// The row-joined strip over the field grid, built once.
uint16_t const* FieldIndices()
{
    static uint16_t indices[kFieldIndices];
    static bool built = false;
    if (!built) {
        int n = 0;
        for (int j = 0; j < kFieldCells; ++j) {
            // Rows 0 and 1 join as 16, 33, 33, 17, 17, 34: the triangles across the join each
            // repeat an index and so have no area. Two extra indices per join keep the strip's
            // winding parity.
            if (j > 0)
                indices[n++] = uint16_t(j * kFieldSide);  // repeats the next row's first index
            for (int i = 0; i < kFieldSide; ++i) {
                indices[n++] = uint16_t(j * kFieldSide + i);
                indices[n++] = uint16_t((j + 1) * kFieldSide + i);
            }
            if (j + 1 < kFieldCells) {
                indices[n] = indices[n - 1];  // repeats this row's last index
                ++n;
            }
        }
        built = true;
    }
    return indices;
}

} // namespace

// ----------------------------------------------------------------------------

CS2DSliderControl::CS2DSliderControl(CGUIRect* parent, CPoint const& position, CPoint const& size)
    : CSBaseButtonControl(parent, CRect(position.x, position.y, position.x + size.x, position.y + size.y))
{
}

CVec2 CS2DSliderControl::InnerCorner()
{
    CRect const r = GetRect();
    return CVec2(float(r.left) + kFieldInset, float(r.top) + kFieldInset);
}

// Not clamped: a control under eight pixels wide or high gives a negative size, which ValueAt
// treats as an empty field.
CVec2 CS2DSliderControl::InnerSize()
{
    CRect const r = GetRect();
    return CVec2(float(r.Width()) - 2 * kFieldInset, float(r.Height()) - 2 * kFieldInset);
}

// Linear from the inner corner: with a range of 0 to 1 and a field 128 pixels wide, a point 32
// pixels in gives 0.25. A point outside the field gives a value outside the range, and an empty
// field gives the minimum.
CVec2 CS2DSliderControl::ValueAt(CPoint const& p)
{
    CVec2 const at = InnerCorner(), size = InnerSize();
    CVec2 const lo = GetMinValue(), hi = GetMaxValue();
    float const tx = size.x > 0.0f ? (float(p.x) - at.x) / size.x : 0.0f;
    float const ty = size.y > 0.0f ? (float(p.y) - at.y) / size.y : 0.0f;
    return CVec2(lo.x + tx * (hi.x - lo.x), lo.y + ty * (hi.y - lo.y));
}

// The inverse of ValueAt, used to place the pointer. An axis whose minimum equals its maximum puts
// it at the left or top edge instead of dividing by zero.
CVec2 CS2DSliderControl::PointOf(CVec2 const& value)
{
    CVec2 const at = InnerCorner(), size = InnerSize();
    CVec2 const lo = GetMinValue(), hi = GetMaxValue();
    float const tx = hi.x != lo.x ? (value.x - lo.x) / (hi.x - lo.x) : 0.0f;
    float const ty = hi.y != lo.y ? (value.y - lo.y) / (hi.y - lo.y) : 0.0f;
    return CVec2(at.x + tx * size.x, at.y + ty * size.y);
}

// The press itself counts as the first update, so a click without movement already sets the value.
void CS2DSliderControl::LeftDragStart()
{
    LeftDragUpdate();
    pressed = true;
}

void CS2DSliderControl::LeftDragUpdate()
{
    SetDynamic(ValueAt(current));
    DirtyGui(kPassGui);
    RequestGuiRender("Slider2DDrag");
}

void CS2DSliderControl::LeftDragFinish()
{
    // The held flag is cleared before the redraw is requested, so a colour field's pointer is then
    // placed from the stored colour and no longer from the mouse.
    SetFinal(ValueAt(current));
    pressed = false;
    DirtyGui(kPassGui);
    RequestGuiRender("Slider2DDragEnd");
}

void CS2DSliderControl::Render()
{
    RenderBar();
    RenderPointer(PointOf(GetCurrentValue()));
}

void CS2DSliderControl::AddShownValues(CShownValues& shown)
{
    CVec2 const value = GetCurrentValue();
    shown.Add(double(value.x));
    shown.Add(double(value.y));
}

void CS2DSliderControl::RenderBar()
{
    gGUIRenderManager.RenderInnerBorder(InnerCorner(), InnerSize(), kFrameCell, kFrameCellSize, kFrameFlags);
}

void CS2DSliderControl::RenderPointer(CVec2 const& at)
{
    gGUIRenderManager.RenderIcon(CVec2(at.x - kPointerHalf, at.y - kPointerHalf), kPointerCell, kPointerSize);
}

// ----------------------------------------------------------------------------

CS2DColourSlider::CS2DColourSlider(CGUIRect* parent, CPoint const& position, CPoint const& size,
                                   COL_SLIDER_TYPE type)
    : CS2DSliderControl(parent, position, size), type(type)
{
}

// The scratch colour goes first because the base call runs SetDynamic at once, and that reads it.
// Alpha is forced to opaque.
void CS2DColourSlider::LeftDragStart()
{
    SendScratchColour(ActiveColour() | kOpaqueAlpha);
    CS2DSliderControl::LeftDragStart();
}

CVec2 CS2DColourSlider::GetCurrentValue()
{
    // While held, the pointer itself: the colour it makes may not map back
    // to the same point (greys have no hue).
    if (pressed && gpWindowsGUI) {
        // The mouse may leave the field during a drag; the clamp holds the drawn pointer at the
        // nearest edge.
        CVec2 const v = ValueAt(gpWindowsGUI->mousePoint);
        CVec2 const lo = GetMinValue(), hi = GetMaxValue();
        return CVec2(std::clamp(v.x, lo.x, hi.x), std::clamp(v.y, lo.y, hi.y));
    }
    // This call also refreshes the remembered hue and saturation, so it must come before they are
    // used as fallbacks below.
    CVec3 const hsl = ActiveColourHSL();
    CVec2 value;
    if (type == COL_SLIDER_LUM_SAT)
        value.x = hsl.z;
    else
        value.x = hsl.y < kNoHue ? g_last_good_hue : hsl.x;
    // Screen y grows downwards while saturation grows upwards: a saturation of 0.75 lies a quarter
    // of the way down. SetDynamic and FieldVertices use the same flip.
    value.y = 1.0f - hsl.y;
    // Black and white have no saturation: the pointer keeps the height of
    // the last colour that had one.
    if (hsl.z < kLowLuminance || hsl.z > kHighLuminance)
        value.y = 1.0f - g_last_good_saturation;
    return value;
}

void CS2DColourSlider::SetDynamic(CVec2 const& value)
{
    if (!gpPaintBox)
        return;
    CVec3 hsl;
    CHSL::SVector4RGB2SVector3HSL(gpPaintBox->scratchColour, hsl);
    // The luminance/saturation field replaces all three components, with the hue taken from memory
    // so that dragging through grey or black does not lose it. The hue/saturation field keeps the
    // scratch colour's luminance.
    if (type == COL_SLIDER_LUM_SAT) {
        hsl.x = g_last_good_hue;
        hsl.z = value.x;
    } else {
        hsl.x = value.x;
    }
    hsl.y = 1.0f - value.y;
    CVec4 rgb(0, 0, 0, 1);
    CHSL::SVector3HSL2SVector4RGB(hsl, rgb);
    EmitCommand("!PaintBox:SetActiveColour:" + ToString(rgb.ToDWORD() | kOpaqueAlpha));
}

void CS2DColourSlider::FieldVertices(SCREENVERTEX out[kFieldVertices])
{
    CVec2 const at = InnerCorner(), size = InnerSize();
    float hue = 0.0f;
    // Only this field needs a base hue. It falls back to the remembered one for greys, so the
    // field keeps its tint when the active colour has none.
    if (type == COL_SLIDER_LUM_SAT) {
        CVec3 const hsl = ActiveColourHSL();
        hue = hsl.y < kNoHue ? g_last_good_hue : hsl.x;
    }
    for (int j = 0; j < kFieldSide; ++j)
        for (int i = 0; i < kFieldSide; ++i) {
            // Row 0 is the bottom edge: j = 4 gives v = 0.25, drawn three quarters of the way
            // down. Colours are computed at the grid points and blended between them.
            float const u = float(i) / kFieldCells, v = float(j) / kFieldCells;
            CVec3 const hsl = type == COL_SLIDER_LUM_SAT ? CVec3(hue, v, u) : CVec3(u, v, kFieldLuminance);
            CVec4 rgb(0, 0, 0, 1);
            CHSL::SVector3HSL2SVector4RGB(hsl, rgb);
            out[j * kFieldSide + i] = {at.x + u * size.x, at.y + (1.0f - v) * size.y, kScreenZ, kScreenRhw,
                                       D3DCOLOR(rgb.ToDWORD())};
        }
}

void CS2DColourSlider::RenderBar()
{
    CS2DSliderControl::RenderBar();
    SGLDevice* d = gD3D;
    if (!d)
        return;
    SCREENVERTEX vertices[kFieldVertices];
    FieldVertices(vertices);
    TexturingOff(d);
    // A strip of n indices makes n - 2 triangles: 16 rows of 34 plus 15 joins of 2 is 574 indices,
    // hence 572.
    d->DrawIndexedPrimitiveUP(D3DPT_TRIANGLESTRIP, 0, kFieldVertices, kFieldIndices - 2, FieldIndices(),
                              D3DFMT_INDEX16, vertices, sizeof(SCREENVERTEX));
}

SString CS2DColourSlider::GetToolTip() { return type == COL_SLIDER_LUM_SAT ? "Luminance/Saturation" : "Hue/Saturation"; }

// ----------------------------------------------------------------------------

CVec2 CS2DBrushShapeSlider::GetCurrentValue() { return CVec2(CurrentBrushRecord().z, 0.0f); }

void CS2DBrushShapeSlider::SetDynamic(CVec2 const& value)
{
    // The command carries intensity, size and shape together, so the first two are sent back
    // unchanged. Only the horizontal value is used; the vertical one is ignored.
    CVec4 const record = CurrentBrushRecord();
    EmitCommand("!PaintBox:Set" + CImagePaintBox::GetBrushTypeName() + "Brush:" +
                ToString(CVec3(record.x, record.y, value.x), kCommandDigits));
}

// Writes a bottom and a top vertex per column, in strip order.
void CS2DBrushShapeSlider::ProfileVertices(SCREENVERTEX out[2 * kProfileColumns])
{
    CVec2 const at = InnerCorner(), size = InnerSize();
    float const softness = CurrentBrushRecord().z;
    float const bottom = at.y + size.y;
    for (int i = 0; i < kProfileColumns; ++i) {
        // Columns run from -1 to 1 across the brush; the odd count puts column 24 exactly at the
        // centre. In a field 100 pixels high, a falloff of 1 gives a column of 81 pixels.
        float const t = float(i) / float(kProfileColumns - 1);
        float const x = at.x + t * size.x;
        float const height = BrushIntensity(1.0f, softness, 2.0f * t - 1.0f) * kProfileHeight * size.y + kProfileFloor;
        out[2 * i] = {x, bottom, kScreenZ, kScreenRhw, kWhite};
        out[2 * i + 1] = {x, bottom - height, kScreenZ, kScreenRhw, kWhite};
    }
}

void CS2DBrushShapeSlider::RenderBar()
{
    CS2DSliderControl::RenderBar();
    CVec2 const at = InnerCorner(), size = InnerSize();
    // The black ground must be drawn before the white profile, which would otherwise be covered.
    gGUIRenderManager.RenderRect(at, size.x, size.y, kBlack, kBlack);
    SGLDevice* d = gD3D;
    if (!d)
        return;
    SCREENVERTEX vertices[2 * kProfileColumns];
    ProfileVertices(vertices);
    TexturingOff(d);
    // Without the depth test the profile shows over the ground whatever depth is already stored.
    // The test is switched on again afterwards, not returned to its earlier setting.
    d->SetRenderState(D3DRS_ZENABLE, 0);
    d->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2 * kProfileColumns - 2, vertices, sizeof(SCREENVERTEX));
    d->SetRenderState(D3DRS_ZENABLE, 1);
}
