#include "app/View.h"

#include "app/Editor.h"
#include "gui/GUIRectManager.h"
#include "gui/Input.h"
#include "gui/GUIRenderPrimitives.h"
#include "gui/Panel.h"
#include "render/GLDevice.h"

#include <algorithm>

int gRender4x = 1;
bool gRenderAlphaChannel = false;

namespace {
// Render pass bits: base, active, GUI.
constexpr unsigned kBasePass = 1, kActivePass = 2, kGuiPass = 4;

// The 2D views' names and the map kind each shows, from view 8 on.
struct MapViewRow {
    char const* name;
    unsigned long mapKind;
};
const MapViewRow kMapViews[] = {
    {"Base Light", 1}, {"Highlight", 2}, {"Base Colour", 3}, {"Highlight Colour", 6},
    {"Detail Map", 0}, {"Bump Map", 5},  {"Morva Map", 4},
};
char const* const kOrthogonalNames[] = {"Front", "Back", "Left", "Right", "Top", "Bottom"};

void ClearScreenRect(CRect const& r, unsigned long flags, D3DCOLOR colour, float z)
{
    if (!gD3D || r.Width() <= 0 || r.Height() <= 0)
        return;
    D3DRECT d{int32_t(r.left), int32_t(r.top), int32_t(r.right), int32_t(r.bottom)};
    gD3D->Clear(1, &d, flags, colour, z, 0);
}
} // namespace

CSView::CSView(SString const&) : CGUIRect("View") {}

CRect CSView::GetRect()
{
    CRect area = gpGUIRectManager ? gpGUIRectManager->freeRect : CRect(0, 0, 0, 0);
    float w = static_cast<float>(area.Width()), h = static_cast<float>(area.Height());
    return CRect(area.left + static_cast<long>(w * dimension.x), area.top + static_cast<long>(h * dimension.y),
                 area.left + static_cast<long>(w * dimension.z), area.top + static_cast<long>(h * dimension.w));
}

CRect CSView::GetActiveRect()
{
    CRect r = GetRect();
    r.DeflateRect(1, 1);
    return r;
}

bool CSView::PointTest(CPoint const& pt)
{
    return GetActiveRect().PtInRect(pt);
}

bool CSView::GetMessageGenerator(CSMessageGenerator** out)
{
    *out = this;
    return true;
}

bool CSView::OverPanel(CPoint const& pt)
{
    for (long i = 0; i < children.GetSize(); ++i)
        if (children[i]->OverPanel(pt))
            return true;
    return false;
}

void CSView::ExecuteAction(SString const& action, SString const& args)
{
    if (action == "Reset" && args == "View")
        Init(viewport);
}

void CSView::ClearRect(bool target, bool depth, float z)
{
    unsigned long flags = (target ? D3DCLEAR_TARGET : 0) | (depth ? D3DCLEAR_ZBUFFER : 0);
    if (flags)
        ClearScreenRect(GetActiveRect(), flags, gGUIRenderManager.GetColour(GUI_COL_VIEW_CLEAR), z);
}

void CSView::RenderBorder()
{
    CRect r = GetRect();
    D3DCOLOR colour = gGUIRenderManager.GetColour(GUI_COL_VIEW_BACK);
    unsigned long flags = D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER;
    ClearScreenRect(CRect(r.left, r.top, r.left + 1, r.bottom), flags, colour, 0.0f);
    ClearScreenRect(CRect(r.right - 1, r.top, r.right, r.bottom), flags, colour, 0.0f);
    ClearScreenRect(CRect(r.left, r.top, r.right, r.top + 1), flags, colour, 0.0f);
    ClearScreenRect(CRect(r.left, r.bottom - 1, r.right, r.bottom), flags, colour, 0.0f);
}

void CSView::Render()
{
    unsigned passes = CEditor::Get() ? CEditor::Get()->renderFlags : 0;
    CGUIRect* focus = gpGUIRectManager ? gpGUIRectManager->singleView : nullptr;
    if (!passes || (focus && focus != this))
        return;
    if (passes & (kBasePass | kActivePass)) {
        RenderBorder();
        ClearRect(true, true, 1.0f);
        PrepareForRender();
        RenderViewBase();
        RenderViewActive();
    }
    if (passes & kGuiPass)
        RenderChildren();
}

// ----------------------------------------------------------------------------

CVec3 CS3DView::Get3DOffset()
{
    CVec3 point;
    if (!GetPos3D(&point))
        return CVec3(0, 0, 0);
    CVec3 const offset = point - lastPoint;
    lastPoint = point;
    return offset;
}

void CS3DView::Update3DPoint()
{
    CVec3 point;
    if (SCHECK(GetPos3D(&point)))
        lastPoint = point;
}

CSPerspective3DView::CSPerspective3DView()
{
    name = "Perspective";
}

void CSPerspective3DView::Init(int vp)
{
    SASSERT(vp == VIEW_PERSPECTIVE);
    viewport = VIEW_PERSPECTIVE;
    camera = CCamera();
}

CSCamera3DView::CSCamera3DView()
{
    name = "Camera";
}

void CSCamera3DView::Init(int vp)
{
    SASSERT(vp == VIEW_CAMERA);
    viewport = VIEW_CAMERA;
    camera = CCamera();
}

CSOrthogonal3DView::CSOrthogonal3DView()
{
    name = "Default Orthogonal View";
    viewport = VIEW_FRONT;
}

void CSOrthogonal3DView::Init(int vp)
{
    if (!SCHECK(vp >= VIEW_FRONT && vp <= VIEW_BOTTOM))
        return;
    viewport = vp;
    name = kOrthogonalNames[vp - VIEW_FRONT];
    camera = CCamera();
}

// ----------------------------------------------------------------------------

CVec2 CS2DView::Get2DPos(CPoint const& point)
{
    CRect const r = GetActiveRect();
    float const size = static_cast<float>(std::min(r.Width(), r.Height())) * zoom;
    if (!(size > 0.0f))
        return centre;
    CVec2 const c(static_cast<float>((r.left + r.right) / 2), static_cast<float>((r.top + r.bottom) / 2));
    return CVec2((static_cast<float>(point.x) - c.x) / size + centre.x,
                 (static_cast<float>(point.y) - c.y) / size + centre.y);
}

CVec2 CS2DView::CurPos2D()
{
    return Get2DPos(gInput.mouse.GetScaledMousePos());
}

void CSMap2DView::Init(int vp)
{
    viewport = vp;
    if (!SCHECK(vp >= VIEW_FIRST_MAP && vp <= VIEW_LAST_MAP))
        return;
    name = kMapViews[vp - VIEW_FIRST_MAP].name;
    mapKind = kMapViews[vp - VIEW_FIRST_MAP].mapKind;
}
