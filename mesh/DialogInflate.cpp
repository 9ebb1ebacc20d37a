#include "mesh/DialogInflate.h"

#include "gui/EditControls.h"
#include "gui/FileDialog.h"
#include "gui/GUIRenderPrimitives.h"
#include "gui/ModalMgr.h"
#include "render/Image.h"

#include <algorithm>
#include <cmath>

CDialogInflate gDInf;

namespace {

// Where the dialog opens, in window pixels.
const CRect kDialogRect(350, 150, 350 + 408, 150 + 377);
// The radio icons: unchosen and chosen, 16-pixel skin cells drawn a little
// above the row so they sit on the label's text line.
const CPoint kRadioOffCell(1, 13), kRadioOnCell(2, 13);
const CPoint kSmallIcon(16, 16);
constexpr long kRadioLift = 3;

// The image panel offers BMP files only.
char const kBmpFilter[] = "BMP (*.bmp) |*.bmp||";
char const kBmpExtension[] = "bmp";
// g_FileDialogExtMode's BMP and JPEG files.
constexpr int kImageFilesMode = 1;
// The extra maps' panel starts at no real file.
char const kMapStartName[] = "PATH_DUMMY";

// Typed values beyond these make meshes or runs no one waits for.
constexpr float kMinQuadSize = 1.0f;
constexpr float kMaxSteps = 10000.0f;
// A clamp at or below 0 would leave spans of no length.
constexpr float kMinClampHeight = 0.01f;

CRect At(long left, long top, long width, long height)
{
    return CRect(left, top, left + width, top + height);
}

// v when it is a finite number, else the fallback; then clamped.
float Finite(float v, float fallback, float lo, float hi)
{
    return std::isfinite(v) ? std::clamp(v, lo, hi) : fallback;
}

} // namespace

CInflateSettings CInflateSettings::Bounded() const
{
    CInflateSettings const defaults;
    CInflateSettings b = *this;
    float const big = 1e30f;
    b.m_quadSize = Finite(m_quadSize, defaults.m_quadSize, kMinQuadSize, big);
    b.m_meshScaleXY = Finite(m_meshScaleXY, defaults.m_meshScaleXY, -big, big);
    b.m_meshScaleZ = Finite(m_meshScaleZ, defaults.m_meshScaleZ, -big, big);
    b.m_steps = Finite(m_steps, defaults.m_steps, 0.0f, kMaxSteps);
    b.m_clampHeight = Finite(m_clampHeight, defaults.m_clampHeight, kMinClampHeight, big);
    if (m_mode != INFLATE_RELIEF && m_mode != INFLATE_AUTO)
        b.m_mode = defaults.m_mode;
    return b;
}

// ---------------------------------------------------------------------------
// CDialogInflate

CDialogInflate::CDialogInflate(void*) : SDialog("DialogInflate", nullptr) {}

CDialogInflate::~CDialogInflate()
{
    ClearWeights();
}

void CDialogInflate::Construct()
{
    rect = kDialogRect;
    if (children.GetSize() > 0)
        return;
    auto text = [this](CRect const& r, char const* label) { AddChild(new CSStaticTextPanel(this, r, label)); };
    auto number = [this](CRect const& r, float* target) { AddChild(new CSNumberEditControl(this, r, target)); };
    auto check = [this](CRect const& r, bool* target) { AddChild(new CSCheckButtonControl(this, r, target)); };

    text(At(4, 4, 165, 16), "Inflate Image");
    text(At(20, 37, 92, 18), "Quad Size (Pixels)");
    number(At(123, 37, 69, 18), &m_quadSize);
    text(At(20, 65, 92, 18), "Mesh Scale (X,Y)");
    number(At(123, 65, 69, 18), &m_meshScaleXY);
    text(At(225, 65, 92, 18), "Mesh Scale (Z)");
    number(At(328, 65, 69, 18), &m_meshScaleZ);
    text(At(26, 102, 146, 18), "Inflation Mode");
    text(At(54, 120, 347, 18), "Relief - Create heightmap using intensity");
    AddChild(new CSInflateRadioControl(this, At(30, 120, 347, 18), INFLATE_RELIEF));
    text(At(54, 141, 347, 18), "Auto - Create 3D model from selected/white area of image");
    AddChild(new CSInflateRadioControl(this, At(30, 141, 347, 18), INFLATE_AUTO));
    text(At(44, 175, 362, 18), "Smooth - Create a curved surface");
    check(At(20, 175, 362, 18), &m_smooth);
    text(At(20, 196, 92, 18), "Quality (Steps)");
    number(At(123, 196, 69, 18), &m_steps);
    text(At(44, 240, 174, 18), "Mirror to Make Back Faces");
    check(At(20, 240, 174, 18), &m_mirror);
    text(At(44, 260, 174, 18), "Pure Quad Mesh");
    check(At(20, 260, 174, 18), &m_pureQuad);
    text(At(44, 280, 174, 18), "Clamp Height");
    check(At(20, 280, 174, 18), &m_clamp);
    text(At(170, 280, 92, 18), "Clamp Height (Pixels)");
    number(At(309, 280, 72, 18), &m_clampHeight);
    AddChild(new CSNamedButtonControl(this, At(20, 304, 92, 24), "Image...", "Load", &OnInflateImageButton));
    AddChild(new CSStringEditControl(this, At(102, 304, 278, 24), &m_imagePath));
    AddChild(new CSNamedButtonControl(this, At(317, 340, 73, 24), "OK", "", &OnInflateButton));
}

void CDialogInflate::OnInflateImageButton(SString&)
{
    g_FileDialogExtMode = kImageFilesMode;
    SFileDialog dialog(true, kBmpExtension, gDInf.m_imagePath.c_str(), 0, kBmpFilter);
    if (dialog.DoModal() == 1)
        gDInf.m_imagePath = dialog.path;
}

void CDialogInflate::OnInflateButton(SString&)
{
    gDInf.Settings() = gDInf.Bounded();
    CModalMgr* modal = CModalMgr::Get();
    if (!modal)
        return;
    // The completion is the inflation; the dialog closes before it runs so
    // that the new model is drawn without it.
    void (*done)() = modal->onDone;
    modal->SetModalDialog(nullptr, nullptr);
    if (done)
        done();
}

void CDialogInflate::LoadMap(long)
{
    g_FileDialogExtMode = kImageFilesMode;
    SFileDialog dialog(true, kBmpExtension, kMapStartName, 0, kBmpFilter);
    dialog.DoModal();
}

// ---------------------------------------------------------------------------
// CSInflateRadioControl

CSInflateRadioControl::CSInflateRadioControl(CDialogInflate* parent, CRect const& r, long value)
    : CSGUIButtonControl(parent, r.TopLeft(), kRadioOffCell, CPoint(r.Width(), r.Height())), value(value)
{
}

void CSInflateRadioControl::Render()
{
    auto* dialog = static_cast<CDialogInflate*>(parent);
    if (IsHidden() || (dialog && dialog->IsHidden()))
        return;
    CRect const r = GetRect();
    bool const chosen = dialog && dialog->m_mode == value;
    gGUIRenderManager.RenderIcon(CVec2(float(r.left), float(r.top - kRadioLift)), chosen ? kRadioOnCell : kRadioOffCell,
                                 kSmallIcon);
}

void CSInflateRadioControl::OnClick()
{
    if (auto* dialog = static_cast<CDialogInflate*>(parent))
        dialog->m_mode = value;
}
