#include "app/Camera.h"

#include "app/Editor.h"
#include "app/Misc.h"
#include "gui/GUIRectManager.h"
#include "gui/GUIRenderPrimitives.h"
#include "gui/Input.h"
#include "gui/Text.h"
#include "platform/Services.h"
#include "render/Effects.h"
#include "render/GLDevice.h"
#include "scene/EditItem.h"
#include "scene/Scene.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

CDirtyViewManager g_DirtyViewManager;
CVec3 g_CurrentUpVector;
CVec3 g_CurrentRightVector;
CVec3 g_CurrentForwardVector;
CVec3 g_light_dir;
CMat4 g_matWorld;
CMat4 g_matView;
CMat4 g_matProj;
CMat4 gMatWVP;
CMat4 g_matWV;

char const* const frame_names[8] = {"Perspective", "Front", "Back", "Left", "Right", "Top", "Bottom", "INVALID"};
EVIEWPORT const alternate_views[8] = {VIEW_PERSPECTIVE, VIEW_CAMERA, VIEW_BACK, VIEW_FRONT,
                                      VIEW_RIGHT, VIEW_LEFT,        VIEW_BOTTOM, VIEW_TOP};

namespace {

// The widest field of view: 80 degrees.
constexpr float kMaxFov = 1.3962635f;
constexpr float kPi = 3.14159265f;
// The depth range around the target: 40 either side, never nearer than 1,
// both growing as the eye backs away; and wider where the scene reaches
// further, but never so deep that the depth buffer loses its resolution.
constexpr float kDepthHalfRange = 40.0f;
constexpr float kMinNear = 1.0f;
constexpr float kMaxDepthRatio = 1e5f;
// A framed sphere fills this share of the view's shorter side, and the zoom
// limit leaves the whole scene this share of it.
constexpr float kFitShare = 0.9f;
constexpr float kLimitShare = 0.5f;
// Device transform states and render states.
constexpr uint32_t kTransformWorld = 256;
constexpr uint32_t kTransformView = 2;
constexpr uint32_t kTransformProjection = 3;
constexpr unsigned long kRenderStateFog = 28;
constexpr unsigned long kRenderStateAmbient = 139;
// A faint ambient, so unlit faces are not pure black.
constexpr unsigned long kSceneAmbient = 0x00040404;

// The command ticket cameras compare theirs with; nothing advances it.
uint32_t command_ticket = 0;

// The captions' place and palette: the text sits right of the corner icon,
// drawn twice a pixel apart for its shadow.
constexpr float kCaptionIndent = 21.0f;
constexpr float kCaptionDrop = 3.0f;
constexpr float kActivityRight = 20.0f;
constexpr float kActivityRise = 14.0f;
constexpr float kActivityCharWidth = 6.0f;
constexpr float kCornerIconInset = 17.0f;
CPoint const kCornerIconCell{0, 1};
CPoint const kIconCellSize{16, 16};

// The caption of a camera's view in frame_names: the axis views in pairs,
// any other view "INVALID".
char const* FrameName(EVIEWPORT viewport)
{
    switch (viewport) {
    case VIEW_PERSPECTIVE: return frame_names[0];
    case VIEW_FRONT: return frame_names[1];
    case VIEW_BACK: return frame_names[2];
    case VIEW_LEFT: return frame_names[3];
    case VIEW_RIGHT: return frame_names[4];
    case VIEW_TOP: return frame_names[5];
    case VIEW_BOTTOM: return frame_names[6];
    default: return frame_names[7];
    }
}

// A caption with its shadow: a pixel lower in palette colour 3, then a pixel
// higher in colour 2.
void DrawCaption(float x, float y, char const* text)
{
    g_text.DrawText(x, y + 1.0f, gGUIRenderManager.GetColour(GUI_COLS(3)), text);
    g_text.DrawText(x, y - 1.0f, gGUIRenderManager.GetColour(GUI_COLS(2)), text);
}

bool ValidView(long view)
{
    return SCHECK(view >= 0 && view < NUM_VIEWPORTS);
}

CVec3 Row(CMat4 const& m, int row)
{
    return CVec3(m.m[row * 4], m.m[row * 4 + 1], m.m[row * 4 + 2]);
}

bool ValidZoom(float zoom)
{
    return std::isfinite(zoom) && zoom > 0.0f;
}

bool FiniteBox(CBoundingBox const& box)
{
    for (int k = 0; k < 3; ++k)
        if (!std::isfinite(box.min[k]) || !std::isfinite(box.max[k]) || box.min[k] > box.max[k])
            return false;
    return true;
}

// The widest field of view's zoom at a camera distance.
float WidestZoom(float distance)
{
    return kMaxFov * 4.0f / kPi * distance / 5.0f;
}

} // namespace

bool VisibleSceneBounds(CBoundingBox* box)
{
    CScene* scene = CScene::Get();
    CEditor const* editor = CEditor::Get();
    if (!box || !scene)
        return false;
    box->Init();
    for (CEditItem* item : scene->GetItems()) {
        if (!item || (editor && !editor->IsVisible(item)))
            continue;
        // A curve being drawn or an item with nothing built has no box yet.
        if (FiniteBox(*item->GetBBox()))
            box->ExtendToBox(*item->GetBBox());
    }
    return !box->IsEmpty();
}

// ----------------------------------------------------------------------------
// CMutableCameraSettings

void CMutableCameraSettings::Switch(EVIEWPORT viewport)
{
    yaw = -yaw;
    pitch = -pitch;
    if (viewport == VIEW_FRONT)
        yaw = 0.0f;
    else if (viewport == VIEW_BACK)
        yaw = kPi;
}

// ----------------------------------------------------------------------------
// CCamera

CCamera::CCamera(CVec4 const& d, float dist, float pitchAngle, float yawAngle, bool persp, EVIEWPORT vp,
                 uint32_t lastWord)
    : dimensions(d), distance(dist), perspective(persp), viewport(vp), tag(lastWord)
{
    D3DXMatrixIdentity(&view);
    D3DXMatrixIdentity(&projection);
    D3DXMatrixIdentity(&world);
    D3DXMatrixIdentity(&wvp);
    settings.yaw = yawAngle;
    settings.pitch = pitchAngle;
    saved = settings;
}

void CCamera::FillViewExtents(float& left, float& right, float& top, float& bottom) const
{
    CRect area = gpGUIRectManager ? gpGUIRectManager->freeRect : CRect{0, 0, 0, 0};
    float const L = static_cast<float>(area.left), T = static_cast<float>(area.top);
    float const w = static_cast<float>(area.right - area.left), h = static_cast<float>(area.bottom - area.top);
    left = L + w * dimensions.x;
    right = L + w * dimensions.y;
    top = T + h * dimensions.z;
    bottom = T + h * dimensions.w;
}

bool CCamera::ComputeCameraMatrices()
{
    float left, right, top, bottom;
    FillViewExtents(left, right, top, bottom);
    float const W = gD3D ? static_cast<float>(gD3D->GetWindowWidth()) : 0.0f;
    float const H = gD3D ? static_cast<float>(gD3D->GetWindowHeight()) : 0.0f;
    float const width = right - left, height = bottom - top;
    // A tiny window or wide docks leave no area to look through.
    if (!(width > 0.0f) || !(height > 0.0f) || !(W > 0.0f) || !(H > 0.0f) || !(distance > 0.0f))
        return false;

    D3DXMatrixIdentity(&world);
    float const zoom = ValidZoom(settings.zoom) ? std::clamp(settings.zoom, kMinZoom, kFarthestZoom) : 1.0f;
    float const fov = std::clamp(5.0f * zoom / distance * kPi / 4.0f, VERY_SMALL, kMaxFov);
    float const eyeDistance = EyeDistance(zoom);

    CMat4 rx, ry;
    D3DXMatrixRotationX(&rx, settings.pitch);
    D3DXMatrixRotationY(&ry, settings.yaw);
    CMat4 const r = rx * ry;
    eye = settings.target + TransformDirection(CVec3(0, 0, -eyeDistance), r);
    lookAt = settings.target;
    up = TransformDirection(CVec3(0, 1, 0), r);
    D3DXMatrixLookAtLH(&view, &eye, &lookAt, &up);

    // The depth range scales with the eye's retreat, and takes in the whole
    // visible scene: a model larger than the range is not cut open.
    float const reach = eyeDistance / distance;
    float nearPlane = std::max(kMinNear * reach, eyeDistance - kDepthHalfRange * reach);
    float farPlane = eyeDistance + kDepthHalfRange * reach;
    CBoundingBox scene;
    if (VisibleSceneBounds(&scene)) {
        CVec3 const forward = TransformDirection(CVec3(0, 0, 1), r);
        CVec3 const centre = scene.Center();
        float const radius = 0.5f * Length(scene.max - scene.min);
        float const depth = Dot(centre - eye, forward);
        if (std::isfinite(depth) && std::isfinite(radius)) {
            nearPlane = std::min(nearPlane, std::max(kMinNear * reach, depth - radius));
            farPlane = std::max(farPlane, depth + radius);
        }
    }
    nearPlane = std::max(nearPlane, farPlane / kMaxDepthRatio);
    D3DXMatrixPerspectiveFovLH(&projection, fov, width / height, nearPlane, farPlane);
    // Onto the view's rectangle of a viewport that covers the window.
    projection.m[0] *= width / W;
    projection.m[5] *= height / H;
    CMat4 shift;
    D3DXMatrixTranslation(&shift, (right + left - W) / W, (H - (bottom + top)) / H, 0.0f);
    projection = projection * shift;

    m_left = left;
    m_right = right;
    m_top = top;
    m_bottom = bottom;
    m_windowWidth = W;
    m_windowHeight = H;
    m_computed = true;
    return true;
}

void CCamera::ApplyToD3D()
{
    g_matWorld = world;
    g_matView = view;
    g_matProj = projection;
    wvp = world * view * projection;
    gMatWVP = wvp;
    CMat4 flipY;
    D3DXMatrixScaling(&flipY, 1.0f, -1.0f, 1.0f);
    g_matWV = world * view * flipY;
    if (gUseShaders) {
        GetEffect()->SetMatrix("g_mWVP", &wvp);
        GetEffect()->SetMatrix("g_mWV", &g_matWV);
    }
    if (!gD3D)
        return;
    gD3D->SetTransform(kTransformWorld, &world);
    gD3D->SetTransform(kTransformProjection, &projection);
    gD3D->SetTransform(kTransformView, &view);
    gD3D->SetRenderState(kRenderStateFog, 0);
    gD3D->SetRenderState(kRenderStateAmbient, kSceneAmbient);
}

bool CCamera::Pick(CPoint const& point, CRay* ray) const
{
    if (!m_computed || !ray)
        return false;
    float const width = m_right - m_left, height = m_bottom - m_top;
    float const nx = 2.0f * (static_cast<float>(point.x) - m_left) / width - 1.0f;
    float const ny = -(2.0f * (static_cast<float>(point.y) - m_top) / height - 1.0f);
    float const x = width / m_windowWidth * nx / projection.m[0];
    float const y = height / m_windowHeight * ny / projection.m[5];
    CMat4 inverse;
    if (!D3DXMatrixInverse(&inverse, nullptr, &view))
        return false;
    *ray = CRay(Row(inverse, 3), Row(inverse, 0) * x + Row(inverse, 1) * y + Row(inverse, 2));
    return true;
}

bool CCamera::GetMouse3DRay(CRay* ray, CPoint const& point) const
{
    float left, right, top, bottom;
    FillViewExtents(left, right, top, bottom);
    float const x = static_cast<float>(point.x), y = static_cast<float>(point.y);
    if (x < left || x >= right || y < top || y >= bottom)
        return false;
    return Pick(point, ray);
}

bool CCamera::GetMouse3D(CVec3* out, CPoint const& point) const
{
    CRay ray;
    if (!out || !GetMouse3DRay(&ray, point))
        return false;
    CVec3 const normal = lookAt - eye;
    float const facing = D3DXVec3Dot(&normal, &ray.direction);
    if (std::fabs(facing) <= VERY_SMALL)
        return false;
    float const t = -D3DXVec3Dot(&normal, &ray.origin) / facing;
    CVec3 const hit = ray.origin + ray.direction * t;
    if (!std::isfinite(hit.x) || !std::isfinite(hit.y) || !std::isfinite(hit.z))
        return false;
    *out = hit;
    return true;
}

bool CCamera::GetMouse3DRay(CRay* ray) const
{
    return GetMouse3DRay(ray, gInput.mouse.GetScaledMousePos());
}

bool CCamera::GetMouse3D(CVec3* out) const
{
    return GetMouse3D(out, gInput.mouse.GetScaledMousePos());
}

float CCamera::EyeDistance(float zoom) const
{
    float const widest = WidestZoom(distance);
    return widest > 0.0f && zoom > widest ? distance * (zoom / widest) : distance;
}

float CCamera::FitZoom(float radius) const
{
    float left, right, top, bottom;
    FillViewExtents(left, right, top, bottom);
    float const width = right - left, height = bottom - top;
    if (!(width > 0.0f) || !(height > 0.0f) || !(distance > 0.0f) || !std::isfinite(radius))
        return 0.0f;
    // The sphere fits when it lies within the narrower half angle a of the
    // view: sin a = radius / eye distance. The horizontal half angle's
    // tangent is the vertical one's times the aspect.
    float const narrow = std::min(1.0f, width / height);
    float const need = std::max(radius, 0.0f) / kFitShare;
    float const s = need / distance;
    if (s < 1.0f) {
        float const fov = 2.0f * std::atan(std::tan(std::asin(s)) / narrow);
        if (fov <= kMaxFov)
            return fov * 4.0f / kPi * distance / 5.0f;
    }
    // Past the widest angle the eye backs away to where the sphere fits.
    float const half = std::atan(std::tan(0.5f * kMaxFov) * narrow);
    return WidestZoom(distance) * need / std::sin(half) / distance;
}

float CCamera::ZoomLimit() const
{
    // Without a scene to hold, out to the widest angle, as far as the
    // camera ever reached with its eye in place.
    float const widest = std::min(WidestZoom(distance), kFarthestZoom);
    CBoundingBox scene;
    if (!VisibleSceneBounds(&scene))
        return widest;
    // From the target, the scene reaches as far as its far side.
    float const radius = Length(scene.Center() - settings.target) + 0.5f * Length(scene.max - scene.min);
    float const fit = FitZoom(radius * kFitShare / kLimitShare);
    return std::isfinite(fit) ? std::clamp(fit, widest, kFarthestZoom) : widest;
}

float CCamera::ClampZoom(float zoom, float fallback) const
{
    if (!ValidZoom(zoom))
        return fallback;
    // A zoom already past the limit (the scene has shrunk since) is kept:
    // only zooming further out stops.
    float const most = std::max({kMinZoom, ZoomLimit(), std::min(settings.zoom, kFarthestZoom)});
    return std::clamp(zoom, kMinZoom, most);
}

void CCamera::SetZoom(float zoom, CPoint const& point)
{
    if (!ValidZoom(zoom)) {
        CX_Trace("Camera: zoom %g refused", static_cast<double>(zoom));
        return;
    }
    zoom = ClampZoom(zoom, settings.zoom);
    if (zoom == settings.zoom)
        return;
    CVec3 before, after;
    bool const had = GetMouse3D(&before, point);
    settings.zoom = zoom;
    ComputeCameraMatrices();
    if (had && GetMouse3D(&after, point)) {
        settings.target -= after - before;
        ComputeCameraMatrices();
    }
    g_DirtyViewManager.SetDirtyViewFlag(viewport);
}

void CCamera::Pan(CPoint const& from, CPoint const& to)
{
    if (from.x == to.x && from.y == to.y)
        return;
    CVec3 a, b;
    if (!GetMouse3D(&a, from) || !GetMouse3D(&b, to))
        return;
    settings.target -= b - a;
    ComputeCameraMatrices();
    g_DirtyViewManager.SetDirtyViewFlag(viewport);
}

void CCamera::SwitchViews()
{
    if (!SCHECK(viewport >= 0 && viewport < 8))
        return;
    viewport = alternate_views[viewport];
    settings.Switch(viewport);
    saved.Switch(viewport);
    g_DirtyViewManager.SetDirtyViewFlag(viewport);
}

bool CCamera::ActiveTicket() const
{
    return ticket == command_ticket;
}

void CCamera::SetupZStencil()
{
    bool const viewDirty = g_DirtyViewManager.GetDirtyViewFlag(viewport) != 0;
    if ((!viewDirty && !g_DirtyViewManager.GetDirtyLineFlag(viewport)) || !gD3D)
        return;
    float left, right, top, bottom;
    FillViewExtents(left, right, top, bottom);
    gD3D->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 0.0f, 0);
    D3DRECT const rect{static_cast<int32_t>(left), static_cast<int32_t>(top), static_cast<int32_t>(right),
                       static_cast<int32_t>(bottom)};
    uint32_t const flags = D3DCLEAR_ZBUFFER | (viewDirty ? D3DCLEAR_TARGET : 0u);
    // A random colour shows at a glance which views redrew.
    gD3D->Clear(1, &rect, flags, static_cast<D3DCOLOR>(std::rand()), 1.0f, 0);
}

void CCamera::SetupZStencilForLines()
{
    float left, right, top, bottom;
    FillViewExtents(left, right, top, bottom);
}

void CCamera::RenderGUI()
{
    float left, right, top, bottom;
    FillViewExtents(left, right, top, bottom);
    DrawCaption(left + kCaptionIndent, top + kCaptionDrop, FrameName(viewport));
    gGUIRenderManager.RenderIcon(CVec2(left, top), kCornerIconCell, kIconCellSize);
    SString const activity = gpMisc ? gpMisc->GetActivity() : SString();
    float const width = kActivityCharWidth * static_cast<float>(activity.GetLength());
    DrawCaption(right - kActivityRight - width, bottom - kActivityRise, activity.c_str());
    gGUIRenderManager.RenderIcon(CVec2(right - kCornerIconInset, bottom - kCornerIconInset), kCornerIconCell,
                                 kIconCellSize);
}

// ----------------------------------------------------------------------------
// CDirtyViewManager

void CDirtyViewManager::SetDirtyViewFlag(long view)
{
    if (ValidView(view))
        viewMask |= 1u << view;
}

void CDirtyViewManager::SetDirtyLineFlag(long view)
{
    if (ValidView(view))
        lineMask |= 1u << view;
}

void CDirtyViewManager::ClearDirtyFlag(long view)
{
    if (!ValidView(view))
        return;
    viewMask &= ~(1u << view);
    lineMask &= ~(1u << view);
}

int CDirtyViewManager::GetDirtyViewFlag(long view) const
{
    return ValidView(view) ? (viewMask >> view) & 1u : 0;
}

int CDirtyViewManager::GetDirtyLineFlag(long view) const
{
    return ValidView(view) ? (lineMask >> view) & 1u : 0;
}

void DirtyViewManager_SetDirtyViewFlags()
{
    g_DirtyViewManager.SetDirtyViewFlags();
}
