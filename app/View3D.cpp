// The 3D views: their cameras, the drags that run the tool table's rows,
// the camera words that scripts replay, and the scene passes.
#include "app/View.h"

#include "app/Editor.h"
#include "app/Misc.h"
#include "app/MorvaApp.h"
#include "app/ToolManager.h"
#include "app/ToolTransform.h"
#include "app/ViewDrag.h"
#include "gui/ControlSupport.h"
#include "gui/FileDialog.h"
#include "gui/GUIRectManager.h"
#include "gui/Input.h"
#include "gui/ViewButtons.h"
#include "gui/WindowsGUI.h"
#include "mesh/EditQMesh.h"
#include "mesh/ImagePaintBox.h"
#include "mesh/ImageSet.h"
#include "render/FrameDamage.h"
#include "render/FramePasses.h"
#include "render/GLDevice.h"
#include "scene/EditCurve.h"
#include "scene/EditItem.h"
#include "scene/Material.h"
#include "scene/MessageData.h"
#include "scene/MessageRouter.h"
#include "scene/Scene.h"
#include "scene/TriMesh.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

constexpr float kPi = 3.1415927f;
constexpr float kHalfPi = 1.5707964f;
// The perspective and scene-camera views stand this far from their target;
// the axis views far enough that their perspective looks flat.
constexpr float kPerspectiveDistance = 20.0f;
constexpr float kAxisDistance = 1000.0f;
// The widest field of view: 80 degrees.
constexpr float kMaxFov = 1.3962635f;
// The scene camera's depth range.
constexpr float kSceneCameraNear = 0.001f, kSceneCameraFar = 40.0f;

// Orbit radians per pixel, zoom change per pixel, zoom per wheel unit.
constexpr float kOrbitPerPixel = 0.02f;
constexpr float kZoomPerPixel = 0.005f;
constexpr float kWheelZoom = 0.75f;
// Paint strokes are sampled about this often, in pixels.
constexpr float kPaintSampleStep = 6.0f;
// Widget rotation: radians per pixel, and the pixels past which it is fast.
constexpr float kWidgitRotatePerPixel = 0.02f;
constexpr float kWidgitRotateRamp = 100.0f;
// Keyboard orbit: radians per second, and the longest step a slow frame
// may take.
constexpr float kKeyOrbitRate = 2.5f;
constexpr float kMaxKeyOrbitStep = 0.1f;
// The curve row's grab spread sent with a widget's point.
constexpr long kWidgitSpread = 1000;
// The key-up that ends a keyboard orbit.
constexpr unsigned kOrbitKeyUp = KEY_DRAG_FIRST;

// Tools the views run themselves.
constexpr long kTrimTool = 9, kRuleTool = 10, kWidgitMoveTool = 14, kWidgitRotateTool = 15;
constexpr long kPanTool = 21, kOrbitTool = 22, kZoomTool = 23;
constexpr long kWarpSizeTool = 27;
constexpr long kFirstCreateTool = 1, kLastCreateTool = 5;
// A curve drag that never drew farther than this from its press is a click
// or a press held still (whose held button the window nudges by a pixel):
// it has no extent, and turning it into a curve would make a sliver.
constexpr long kStillStrokeReach = 2;
// Rows that send single texture coordinates.
constexpr unsigned long TF_SENDS_UV = 0x1000;

constexpr uint32_t kRenderStateClipPlanes = 152;
// A mask with one bit per user clip plane, so 15 switches on planes 0 to 3. ClipOn sets it and
// ClipOff writes 0.
constexpr uint32_t kAllClipPlanes = 15;
constexpr uint32_t kTssColorArg1 = 2, kTssAlphaOp = 4, kTopSelectArg1 = 2, kTaTexture = 2;
constexpr uint32_t kSamplerMipBias = 13;

// Indexed by the view number less VIEW_FRONT in CSOrthogonal3DView::Init, so the order here must
// follow the view constants from VIEW_FRONT to VIEW_BOTTOM.
char const* const kOrthogonalNames[] = {"Front", "Back", "Left", "Right", "Top", "Bottom"};

// Read by DrawPrimitiveUP as raw memory under FVF_XYZ_COLOUR_UV, so the field order is fixed:
// position, then colour, then texture coordinates. That is 12 + 4 + 8 = 24 bytes, the stride
// RenderBackdrop passes.
struct BackdropVertex {
    float x, y, z;
    D3DCOLOR colour;
    float u, v;
};
static_assert(sizeof(BackdropVertex) == 24, "format 322 is 24 bytes");

using viewdrag::Router;

char const* WarpAction(long tool)
{
    // Any number without a case gives WarpAdd. The size tool, 27, would too, but AnyDragStart
    // handles it before it asks for a name here.
    switch (tool) {
    case 25: return "WarpSub";
    case 26: return "WarpSmooth";
    case 28: return "WarpPinch";
    case 29: return "WarpInflate";
    case 30: return "WarpDeflate";
    case 31: return "WarpFlatten";
    case 32: return "WarpFlattenLocal";
    case 33: return "WarpNoise";
    default: return "WarpAdd";
    }
}

CVec3 UnitOr(CVec3 const& v, CVec3 const& fallback)
{
    // A vector too short to have a direction gives the fallback instead of a division by nearly
    // zero. The fallback is returned as it stands, so the caller must pass a unit vector if it
    // needs one back.
    float const len = Length(v);
    return len > VERY_SMALL ? v * (1.0f / len) : fallback;
}

// The unit vectors the scene's drawing reads, from a camera's frame.
void SetCurrentVectors(CCamera const& c)
{
    // The forward vector must be set before the right one, which is computed from it. The up
    // vector is copied as the camera holds it, neither normalised nor made square to forward.
    g_CurrentUpVector = c.up;
    g_CurrentForwardVector = UnitOr(c.lookAt - c.eye, g_ForwardVector);
    g_CurrentRightVector = UnitOr(Cross(g_CurrentForwardVector, c.up), CVec3(1, 0, 0));
}

CScene* Scene()
{
    return CScene::Get();
}

} // namespace

CVec3 GetZOffset(int viewport, float& size, CVec3 const& a, CVec3 const& b)
{
    // Size goes in as the backdrop's distance and comes out as its half-height. In the perspective
    // view the offset uses the size passed in and then size grows by half: 2 gives an offset of
    // Cross(a, b) * 2 and a size of 3. The other views take a fixed world axis and leave size
    // alone.
    switch (viewport) {
    case VIEW_PERSPECTIVE: {
        CVec3 const c = Cross(a, b) * size;
        size *= 1.5f;
        return c;
    }
    case VIEW_BACK: return CVec3(0, 0, -size);
    case VIEW_LEFT: return CVec3(-size, 0, 0);
    case VIEW_RIGHT: return CVec3(size, 0, 0);
    case VIEW_TOP: return CVec3(0, -size, 0);
    case VIEW_BOTTOM: return CVec3(0, size, 0);
    default: return CVec3(0, 0, size);
    }
}

// ----------------------------------------------------------------------------
// CS3DView

CS3DView::CS3DView()
    : CSView(""), camera(CVec4(0, 1, 0, 1), kPerspectiveDistance, 0.0f, 0.0f, true, VIEW_PERSPECTIVE, 0)
{
    CPoint const buttonSize(24, 24);
    // The three buttons are 24 pixels high and their y offsets are 24 apart, so they stack without
    // gaps.
    AddChild(new CSCenterButton(this, CPoint(0, -72), CPoint(8, 7), buttonSize));
    AddChild(new CSOrbitButton(this, CPoint(0, -48), CPoint(6, 7), buttonSize));
    AddChild(new CSZoomButton(this, CPoint(0, -24), CPoint(7, 7), buttonSize));
}

CPoint CS3DView::MousePoint() const
{
    return viewdrag::MousePoint(*this);
}

bool CS3DView::UpdateCamera()
{
    // The camera takes the two middle components in the opposite order from the view's own
    // rectangle. With no area the matrices are not recomputed and the result is false, which
    // callers take as nothing to draw.
    camera.SetDimensions(CVec4(dimension.x, dimension.z, dimension.y, dimension.w));
    return HasArea() && camera.ComputeCameraMatrices();
}

bool CS3DView::GetPos3D(CVec3* out, CPoint const& point)
{
    // A view without an inside picks nothing.
    return HasArea() && camera.HasMatrices() && camera.GetMouse3D(out, point);
}

bool CS3DView::GetPos3D(CVec3* out)
{
    return GetPos3D(out, MousePoint());
}

CVec3 CS3DView::Get3DOffset()
{
    // Reading the offset also uses it up: with lastPoint at x = 1 and the mouse over x = 3 the
    // first call gives 2 and a second one gives 0. When the pick fails lastPoint stays, so the
    // movement missed is part of the next successful offset.
    CVec3 p;
    if (!GetPos3D(&p))
        return CVec3(0, 0, 0);
    CVec3 const offset = p - lastPoint;
    lastPoint = p;
    return offset;
}

void CS3DView::Update3DPoint()
{
    SCHECK(GetPos3D(&lastPoint));
}

CVec3 CS3DView::GetFreeDir()
{
    return UnitOr(camera.lookAt - camera.eye, g_ForwardVector);
}

bool CS3DView::RayTo(CPoint const& point, CRay* ray)
{
    // The ray runs from the eye through the picked point, and the direction passed on is the plain
    // difference, not a unit vector. On failure *ray is left as it was.
    CVec3 p;
    if (!GetPos3D(&p, point))
        return false;
    *ray = CRay(camera.eye, p - camera.eye);
    return true;
}

void CS3DView::Get2DPos(std::vector<CVec2>& list, bool single)
{
    // Walks the straight line from the last sampled point to the mouse and traces a ray at each
    // step, so a quick move leaves no gaps. The start is left out because the call before ended on
    // it. A move from (0,0) to (20,0) gives n = 3 and samples at x = 6, 13 and 20. Rays that miss
    // the mesh add nothing, so the list may be shorter than n or empty.
    CPoint const now = MousePoint();
    CPoint const offset(now.x - dragStartPoint.x, now.y - dragStartPoint.y);
    float const length = std::sqrt(float(offset.x) * offset.x + float(offset.y) * offset.y);
    long n = 1;
    if (!single && length > kPaintSampleStep)
        n = std::max(long(length / kPaintSampleStep), 1L);
    CEditItem* item = Scene() ? Scene()->SelectedItem() : nullptr;
    CTriMesh* mesh = item ? item->GetTriMesh() : nullptr;
    for (long i = 1; i <= n && mesh; ++i) {
        CPoint const sample = i == n ? now
                                     : CPoint(dragStartPoint.x + offset.x * i / n, dragStartPoint.y + offset.y * i / n);
        CRay ray;
        CVec3 hit;
        CVec2 uv;
        if (RayTo(sample, &ray) && mesh->RayTrace(ray, &hit, &uv))
            list.push_back(uv);
    }
    // Moves on even when nothing was hit, so the next call does not join its line to a point from
    // before the miss.
    dragStartPoint = now;
}

long CS3DView::CurvePointUnderMouse()
{
    // The result -1 covers no curve, an empty curve and a mouse position that gives no ray.
    // Callers test for a negative index before they open an action.
    CEditCurve* curve = Scene() ? Scene()->GetSelectedEditCurve() : nullptr;
    CRay ray;
    // An empty curve has no point to name.
    if (!curve || curve->GetPolyLine().NumPoints() == 0 || !RayTo(MousePoint(), &ray))
        return -1;
    return curve->GetPolyLine().FindPointNearRay(ray);
}

void CS3DView::SendZoom(float zoom, CPoint const& at)
{
    // Within the camera's own limit, which reaches as far as the scene does.
    SString text;
    // This is the text that ExecuteAction's Zoom branch hands to ParseZoom: the new zoom, not a
    // factor, then the pixel to hold still. Three significant digits are kept, so 1.23456 goes out
    // as 1.23.
    text.Format("%.3g,%ld,%ld", double(camera.ClampZoom(zoom, camera.settings.zoom)), at.x, at.y);
    Router()->SendCStringToActiveListener(text);
}

// ----------------------------------------------------------------------------
// Drags

void CS3DView::AnyDragStart()
{
    // For most rows the press opens an action and leaves it open; AnyDragUpdate sends values into
    // it and AnyDragFinish ends it, so a change to a branch here needs a look at its counterparts
    // there. A tool object takes the whole drag instead. Flags are tested before the view tools'
    // numbers, so a flagged row does not reach those branches.
    dragStartPoint = current;
    CToolDesc const* row = viewdrag::StartRow(*this);
    if (!row)
        return;
    CSMessageRouter* r = Router();
    // The picks below read the camera's matrices, so these must first match the view's present
    // rectangle and settings.
    UpdateCamera();
    if (row->toolObject) {
        row->toolObject->DragStart3D(this);
        return;
    }
    unsigned long const flags = row->flags;
    if ((flags & TF_DRAWS_CURVE) && (flags & TF_DESELECTS)) {
        r->SetActiveListener("Scene");
        r->SendMessageToActiveListener("Select:None");
    }
    CVec3 p;
    if (flags & TF_PAINT_BOX) {
        r->SetActiveListener("PaintBox");
        r->StartAction(PaintToolAction(tool));
        // Sends the press itself as the first sample, so a click without a move still paints.
        // Get2DPos sees no distance yet and takes one sample.
        AnyDragUpdate();
    } else if (flags & TF_WARP) {
        // Binds the selected mesh to the stroke, converting another item
        // first when the user agrees; the stroke's undo step is the mesh's,
        // after the conversion's own. Without a mesh a stroke starts
        // nothing, and its moves send nothing.
        bool const mesh = gpMisc && gpMisc->PrepareWarpTarget(camera.eye);
        if (mesh && (flags & TF_SAVES_SELECTION))
            SaveSelectionForUndo(row);
        // This branch does not ask for a mesh. The press point goes to Misc in a WarpStart action
        // of its own, closed before WarpSize opens, because WarpSize stays open to take the points
        // of the moves that follow.
        if (tool == kWarpSizeTool) {
            r->SetActiveListener("Misc");
            if (GetPos3D(&p)) {
                r->StartAction("WarpStart");
                r->SendSVector3ToActiveListener(p);
                r->EndAction();
            }
            r->StartAction("WarpSize");
        } else if (mesh) {
            r->StartAction(WarpAction(tool));
        }
        AnyDragUpdate();
    } else if (flags & TF_DRAWS_CURVE) {
        if (Scene() && Scene()->IsMeshSelected()) {
            r->SetActiveListener("?SelectedObject");
            r->StartAction("SetRayOrigin");
            r->SendSVector3ToActiveListener(camera.eye);
            r->EndAction();
        }
        // Must be cleared before the AnyDragUpdate below, which already measures this stroke.
        // AnyDragFinish reads it to tell a stroke from a click.
        strokeReach = 0;
        r->SetActiveListener("?ScratchCurve");
        r->SendMessageToActiveListener("Drawing:Prepare");
        r->StartAction("SetFreeDir");
        r->SendSVector3ToActiveListener(GetFreeDir());
        r->EndAction();
        r->StartAction("AddPoint");
        AnyDragUpdate();
    } else if (tool == kPanTool) {
        // Without a point under the mouse there is nothing to pan by.
        if (!SCHECK(GetPos3D(&p)))
            return;
        lastPoint = p;
        viewdrag::StartViewAction(*this, "Pan");
    } else if (tool == kOrbitTool) {
        gInput.StartMouseCapture();
        // Kept as (pitch, yaw), the order the Orbit word uses, so AnyDragFinish can send it back
        // unchanged when the orbit is to be undone.
        orbitStart = CVec2(camera.settings.pitch, camera.settings.yaw);
        viewdrag::StartViewAction(*this, "Orbit");
    } else if (tool == kZoomTool) {
        gInput.StartMouseCapture();
        viewdrag::StartViewAction(*this, "Zoom");
    } else if (tool == kRuleTool) {
        // A rule takes two curve points: the one under the press goes out here as RuleStart, and
        // the one under the release goes out from AnyDragFinish as RuleEnd.
        long const i = CurvePointUnderMouse();
        if (i >= 0) {
            r->SetActiveListener("?SelectedCurve");
            r->StartAction("RuleStart");
            r->SendCStringToActiveListener(NumberText(i));
            r->EndAction();
        }
    } else if (flags & TF_WIDGIT) {
        WidgitStart();
    }
}

void CS3DView::WidgitStart()
{
    CSMessageRouter* r = Router();
    // A press off the ground plane, with nothing selected or with no point
    // to grab starts nothing: the drag's moves then send nothing either.
    if (!GetPos3D(&lastPoint))
        return;
    SString target;
    long i = -1;
    CScene* scene = Scene();
    if (scene && scene->IsCurveSelected()) {
        target = "?SelectedCurve";
        i = CurvePointUnderMouse();
    } else {
        target = "?SelectedItem";
        CEditItem* item = scene ? scene->SelectedItem() : nullptr;
        // With no item, or one that is not a quad mesh, the cast gives null and i stays -1, so the
        // press starts nothing.
        if (auto* mesh = dynamic_cast<CEditQMesh*>(item)) {
            // A vertex already selected wins over the one under the mouse. The value -1 asks for
            // the search along the ray; any other negative value skips it and ends at the test
            // below.
            i = mesh->GetSelectedVert();
            CRay ray;
            if (i == -1 && RayTo(MousePoint(), &ray))
                i = mesh->FindPointNearRay(ray);
        }
    }
    if (i < 0)
        return;
    r->SetActiveListener("Misc");
    r->StartAction("SetWidgitParams");
    // The point is used as a pair of numbers, not a position: vertex 7 is sent as (7, 1000).
    r->SendCPointToActiveListener(CPoint(i, kWidgitSpread));
    r->EndAction();
    r->SendMessageToActiveListener("Widgit:Prepare");
    if (tool == kWidgitMoveTool) {
        // The axis keys held at the press limit the move.
        PrepareMaskedDrag();
        r->SetActiveListener(target);
        r->StartAction("WidgitMove");
    } else if (tool == kWidgitRotateTool) {
        gInput.StartMouseCapture();
        // The centre and axis go to Misc, still the active listener, so they must be sent before
        // the switch to the target. The widget turns about the point picked at the press, around
        // the line of sight.
        r->StartAction("SetTransformCentre");
        r->SendSVector3ToActiveListener(lastPoint);
        r->EndAction();
        r->StartAction("SetRotationAxis");
        r->SendSVector3ToActiveListener(GetFreeDir());
        r->EndAction();
        r->SetActiveListener(target);
        r->StartAction("WidgitRotate");
    } else {
        SASSERT(!"a widget row the views do not run");
    }
}

void CS3DView::AnyDragUpdate()
{
    CToolDesc const* row = viewdrag::Row(*this);
    if (!row)
        return;
    CSMessageRouter* r = Router();
    if (row->toolObject) {
        row->toolObject->DragUpdate3D(this);
        return;
    }
    unsigned long const flags = row->flags;
    CVec3 p;
    if (flags & TF_PAINT_BOX) {
        std::vector<CVec2> list;
        Get2DPos(list, false);
        // When all the samples miss the mesh nothing is sent, but the action stays open, so the
        // stroke goes on once the mouse is back over it.
        if (!list.empty()) {
            r->SendSVector2vToActiveListener(list);
            Focus();
        }
    } else if (flags & TF_WARP) {
        if (!r->GetCurrentAction().IsEmpty() && GetPos3D(&p))
            r->SendSVector3ToActiveListener(p);
    } else if (flags & TF_DRAWS_CURVE) {
        if (GetPos3D(&p)) {
            r->SendSVector3ToActiveListener(p);
            // Holds the farthest reach so far on either axis, not the present distance. A stroke
            // that goes out 50 pixels and comes back to its start keeps 50 and still counts as
            // drawn.
            strokeReach = std::max({strokeReach, std::labs(total.x), std::labs(total.y)});
            Focus();
        }
    } else if (flags & TF_SENDS_UV) {
        std::vector<CVec2> list;
        Get2DPos(list, true);
        if (!list.empty() && SCHECK(list.size() == 1))
            r->SendSVector2ToActiveListener(list[0]);
    } else if (tool == kPanTool) {
        if (!GetPos3D(&p))
            return;
        // The target moves against the mouse, which keeps the grabbed point under it: with
        // lastPoint at x = 1 and p at x = 3, the target shifts by -2.
        r->SendSVector3ToActiveListener(camera.settings.target - (p - lastPoint));
        Focus();
        // Once the Pan word has moved the camera, the same pixel picks a different point, so
        // lastPoint is picked again. Keeping p instead would make the next step undo part of this
        // one.
        GetPos3D(&lastPoint);
    } else if (tool == kOrbitTool) {
        // Sends the resulting angles, not the change: a step of 10 pixels adds 0.2 radians to the
        // current value. Vertical movement drives pitch and horizontal movement drives yaw.
        r->SendSVector2ToActiveListener(CVec2(camera.settings.pitch + kOrbitPerPixel * step.y,
                                              camera.settings.yaw + kOrbitPerPixel * step.x));
        Focus();
    } else if (tool == kZoomTool) {
        // A step of 20 pixels gives a factor of 1.1. The lower bound matters for fast moves the
        // other way: -200 pixels would give 0 and wipe out the zoom. The press point, not the
        // current one, is held still during the whole drag.
        float const factor = std::max(kMinZoomStep, 1.0f + kZoomPerPixel * step.y);
        SendZoom(factor * camera.settings.zoom, start);
        Focus();
    } else if ((flags & TF_WIDGIT) && r->GetCurrentAction().IsEmpty()) {
        // The press found nothing to grab.
    } else if ((flags & TF_WIDGIT) && tool == kWidgitMoveTool) {
        if (GetPos3D(&p)) {
            // Sends the change since the last move. The camera stays put here, so p can serve as
            // the next lastPoint without the second pick that panning needs.
            r->SendSVector3ToActiveListener(p - lastPoint);
            lastPoint = p;
        }
    } else if ((flags & TF_WIDGIT) && tool == kWidgitRotateTool) {
        // Works from the whole distance since the press, so the value sent is the total angle. The
        // gain f climbs from 0.1 at the press to 2 at 100 pixels and stays there, which gives fine
        // control near the start. For 50 pixels to the right rr is 0.5, f is 1.05 and the angle is
        // 1.05 radians. Equal movement right and down cancels out.
        float const tx = float(total.x), ty = float(total.y);
        float const rr = std::sqrt(tx * tx + ty * ty) / kWidgitRotateRamp;
        float const f = rr > 1.0f ? 2.0f : 0.1f * (1.0f - rr) + 2.0f * rr;
        r->SendFloatToActiveListener((tx - ty) * f * kWidgitRotatePerPixel);
    }
}

void CS3DView::AnyDragFinish()
{
    CToolDesc const* row = viewdrag::Row(*this);
    if (!row)
        return;
    CSMessageRouter* r = Router();
    if (row->toolObject) {
        row->toolObject->DragFinish3D(this);
        return;
    }
    unsigned long const flags = row->flags;
    if (flags & TF_PAINT_BOX) {
        r->EndAction();
    } else if (flags & TF_DRAWS_CURVE) {
        // AddPoint must end before the listener is set again for CleanUp, which goes out as a
        // message and not as another point.
        r->EndAction();
        r->SetActiveListener("?ScratchCurve");
        r->SendMessageToActiveListener("Drawing:CleanUp");
        // Nothing drawn: no curve, no item, and the tool stays (the step the
        // press recorded goes with the gesture, which changed nothing).
        if (strokeReach <= kStillStrokeReach) {
            r->ClearActiveListener();
            return;
        }
        // Reached only after a real stroke, so a mere click with a create tool does not change the
        // default. It is set before FinishToolRow runs.
        if (tool >= kFirstCreateTool && tool <= kLastCreateTool && gpToolManager)
            gpToolManager->defaultTool = tool;
    } else if (tool == kPanTool || tool == kZoomTool) {
        viewdrag::EndViewAction(*this);
    } else if (tool == kOrbitTool) {
        // The starting angles go out as the last value of the open Orbit action, so this has to
        // come before the action is ended.
        if (ShouldResetOrbit() && !r->GetCurrentAction().IsEmpty())
            r->SendSVector2ToActiveListener(orbitStart);
        viewdrag::EndViewAction(*this);
    } else if (flags & TF_WIDGIT) {
        if (!r->GetCurrentAction().IsEmpty()) {
            r->EndAction();
            r->SetActiveListener("Misc");
            r->SendMessageToActiveListener("Widgit:CleanUp");
        }
    } else if (tool == kTrimTool || tool == kRuleTool) {
        // Both tools act on the point under the release, so the index is looked up afresh here. A
        // release away from a point sends nothing.
        long const i = CurvePointUnderMouse();
        if (i >= 0) {
            r->SetActiveListener("?SelectedCurve");
            r->StartAction(tool == kTrimTool ? "Trim" : "RuleEnd");
            r->SendCStringToActiveListener(NumberText(i));
            r->EndAction();
        }
    } else {
        // Rows without a branch of their own end here, the warp rows among them, whether or not
        // the press opened an action.
        r->LazyEndAction();
    }
    FinishToolRow(*row);
}

void CS3DView::OnMouseWheel(float delta, CPoint const& point)
{
    // The view's own zoom text: its limit is the camera's, past the 2D views'.
    if (!std::isfinite(delta) || !Router())
        return;
    viewdrag::StartViewAction(*this, "Zoom");
    // A power keeps the factor positive and makes opposite turns cancel: one unit gives 0.75 and
    // minus one gives 1.333. The action has to be open already, since the text goes to whatever
    // action is current.
    SendZoom(camera.settings.zoom * std::pow(kWheelZoom, delta), point);
    Router()->EndAction();
}

// ----------------------------------------------------------------------------
// Keyboard orbit

void CS3DView::OnKeyDown(unsigned, CPoint const&)
{
    // The keyOrbiting test ignores further key-downs during an orbit. Without it a second one
    // would overwrite orbitStart with angles already turned and start another action over the open
    // one.
    if (!gpWindowsGUI || !gpWindowsGUI->IsOrbiting() || keyOrbiting || !Router())
        return;
    keyOrbiting = true;
    orbitStart = CVec2(camera.settings.pitch, camera.settings.yaw);
    Router()->SetActiveListener(ViewListener());
    Router()->StartAction("Orbit");
}

void CS3DView::OnIdle()
{
    if (!keyOrbiting || !Router())
        return;
    // Ends the orbit here when the keys are no longer down but no key-up has reached this view.
    // OnKeyUp ignores its arguments, so the values passed do not matter.
    if (!gpWindowsGUI || !gpWindowsGUI->IsOrbiting()) {
        OnKeyUp(kOrbitKeyUp, CPoint(0, 0));
        return;
    }
    float const frameTime = pTheApp ? pTheApp->m_frameTime : 0.0f;
    float const dx = (gpWindowsGUI->OrbitKey(0) ? -1.0f : 0.0f) + (gpWindowsGUI->OrbitKey(1) ? 1.0f : 0.0f);
    // Key 3 does not turn the camera: it advances Misc by the full frame time, while the turn
    // below uses the shortened dt.
    if (gpWindowsGUI->OrbitKey(3) && gpMisc)
        gpMisc->Advance(frameTime);
    float const dy = gpWindowsGUI->OrbitKey(2) ? -kKeyOrbitRate : 0.0f;
    // With the cap, a frame of half a second turns the camera by 0.25 radians instead of jumping
    // by 1.25.
    float const dt = std::min(frameTime, kMaxKeyOrbitStep);
    Router()->SendSVector2ToActiveListener(
        CVec2(camera.settings.pitch + dt * dy, camera.settings.yaw + kKeyOrbitRate * dx * dt));
    Focus();
    g_MoreTime = true;
    if (pTheApp)
        pTheApp->RenderAuto("Idle");
}

void CS3DView::OnKeyUp(unsigned, CPoint const&)
{
    // Closes what OnKeyDown opened. Because the flag is cleared at the end, a key-up that arrives
    // after OnIdle has already finished the orbit does nothing.
    if (!keyOrbiting || !Router())
        return;
    if (ShouldResetOrbit())
        Router()->SendSVector2ToActiveListener(orbitStart);
    Router()->EndAction();
    Focus();
    keyOrbiting = false;
}

// ----------------------------------------------------------------------------
// Words

void CS3DView::ExecuteAction(SString const& action, SString const& args)
{
    // The camera words carry final values, not steps, so a script gives the same view whatever the
    // frame rate was. Each branch recomputes the matrices at once, because the next pick may come
    // before the next draw.
    if (action == "Pan") {
        DirtyGui(kPassBase);
        Focus();
        camera.settings.target = DataToSVector3(args);
        UpdateCamera();
    } else if (action == "Orbit") {
        DirtyGui(kPassBase);
        Focus();
        CVec2 const v = DataToSVector2(args);
        camera.settings.pitch = v.x;
        camera.settings.yaw = v.y;
        UpdateCamera();
    } else if (action == "Zoom") {
        DirtyGui(kPassBase);
        Focus();
        float z;
        CPoint at;
        if (!viewdrag::ParseZoom(args, &z, &at))
            return;
        // The first pick needs matrices for the settings as they are now, the second for the new
        // zoom. The target then moves by the difference: if the pixel showed x = 4 and now shows x
        // = 2, the target goes up by 2 and the pixel shows 4 again. If either pick fails, the zoom
        // still applies, without the correction.
        UpdateCamera();
        CVec3 before, after;
        bool const had = GetPos3D(&before, at);
        camera.settings.zoom = camera.ClampZoom(z, camera.settings.zoom);
        UpdateCamera();
        if (had && GetPos3D(&after, at)) {
            camera.settings.target -= after - before;
            UpdateCamera();
        }
    } else if (action == "Background") {
        if (args == "Load") {
            g_FileDialogExtMode = 1;
            SString const start = gpPaintBox ? gpPaintBox->GetActiveTexturePath() : SString();
            SFileDialog dialog(true, nullptr, start, 0, "All Files (*.*) |*.*|JPEG (*.jpg) |*.jpg|BMP (*.bmp) |*.bmp||");
            // A cancelled dialog gives INVALID_IMAGE, and the test below then keeps the background
            // already shown.
            long const image = dialog.DoModal() == 1 ? g_imageset.LoadChosen(dialog.GetPathName(), "background")
                                                       : INVALID_IMAGE;
            if (image != INVALID_IMAGE)
                backgroundImage = image;
            DirtyGui(kPassBase);
        } else if (args == "Clear") {
            backgroundImage = INVALID_IMAGE;
            DirtyGui(kPassBase);
        }
    } else {
        CSView::ExecuteAction(action, args);
    }
}

// ----------------------------------------------------------------------------
// Rendering

void CS3DView::PrepareForRender()
{
    // On failure the device and the global vectors keep what an earlier view set. RenderBackdrop
    // reads those vectors, so this has to run before the passes.
    if (!UpdateCamera())
        return;
    camera.ApplyToD3D();
    SetCurrentVectors(camera);
}

void CS3DView::SetupClipPlanes()
{
    // Nothing lasts: the clip planes are switched per pass.
}

void CS3DView::ClipOff()
{
    if (!gD3D)
        return;
    // Does more than switch the planes off: RenderBackdrop leaves culling disabled, and in
    // RenderViewBase this call turns it on again before the items are drawn.
    gD3D->SetRenderState(kRenderStateClipPlanes, 0);
    gD3D->SetRenderState(D3DRS_CULLMODE, D3DCULL_CCW);
    gD3D->SetRenderState(D3DRS_ZENABLE, 1);
    gD3D->SetRenderState(D3DRS_ZWRITEENABLE, 1);
}

void CS3DView::ClipOn()
{
    if (gD3D)
        gD3D->SetRenderState(kRenderStateClipPlanes, kAllClipPlanes);
}

void CS3DView::RenderViewBase()
{
    ClipOn();
    // The backdrop goes first and writes no depth, so all the items then draw over it however near
    // it stands.
    RenderBackdrop(false);
    ClipOff();
    // A part passes over the items that cannot reach its pixels.
    auto const shows = [this](CEditItem* item) { return MayShowInPart(item); };
    if (CEditor::Get())
        CEditor::Get()->RenderView(EVIEWPORT(viewport), false, shows);
}

void CS3DView::RenderViewActive()
{
    ClipOff();
    CEditor* editor = CEditor::Get();
    auto const shows = [this](CEditItem* item) { return MayShowInPart(item); };
    if (editor)
        editor->RenderView(EVIEWPORT(viewport), true, shows);
    ClipOn();
    // The overlay ignores depth and therefore covers the items drawn so far. The editor's lines
    // come after it so that they stay on top at full strength.
    if (editor && editor->overlayBackdrop)
        RenderBackdrop(true);
    if (editor)
        editor->RenderAppLines();
}

void CS3DView::RenderBackdrop(bool active)
{
    if (backgroundImage == INVALID_IMAGE || !gD3D)
        return;
    SGLTexture* texture = g_imageset.GetTexture(backgroundImage);
    if (!texture || texture->GetHeight() == 0)
        return;
    float size = 2.0f;
    // Must come before R and U, since it may change size. In the perspective view a 512 by 256
    // image has aspect 2 and size 3, so R is 6 long, U is 3 long and the quad measures 12 by 6,
    // centred 2 units from the origin.
    CVec3 const c = GetZOffset(viewport, size, g_CurrentUpVector, g_CurrentRightVector);
    float const aspect = float(texture->GetWidth()) / float(texture->GetHeight());
    CVec3 const R = g_CurrentRightVector * (size * aspect), U = g_CurrentUpVector * size;
    // The top byte is the opacity: 0x81 is 129 of 255, about half, so the items show through the
    // overlay.
    D3DCOLOR const colour = active ? 0x81FFFFFFu : 0xFFFFFFFFu;
    auto vertex = [colour](CVec3 const& p, float u, float v) { return BackdropVertex{p.x, p.y, p.z, colour, u, v}; };
    BackdropVertex const quad[4] = {vertex(c - R - U, 1, 1), vertex(c - R + U, 1, 0), vertex(c + R - U, 0, 1),
                                    vertex(c + R + U, 0, 0)};
    if (active) {
        gD3D->SetRenderState(D3DRS_ALPHABLENDENABLE, 1);
        gD3D->SetRenderState(D3DRS_ALPHATESTENABLE, 0);
    }
    gD3D->SetRenderState(D3DRS_ZENABLE, 0);
    gD3D->SetRenderState(D3DRS_ZWRITEENABLE, 0);
    gD3D->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    gD3D->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    gD3D->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    gD3D->SetTextureStageState(0, D3DTSS_COLOROP, kTopSelectArg1);
    gD3D->SetTextureStageState(0, kTssColorArg1, kTaTexture);
    gD3D->SetTextureStageState(0, kTssAlphaOp, D3DTOP_DISABLE);
    gD3D->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
    float const bias = -1.0f;
    uint32_t biasBits;
    // The sampler state takes a 32-bit integer but reads it as a float, so the bits are copied
    // unchanged; converting the value would pass a different number. A bias of -1 picks a mip
    // level one step sharper.
    std::memcpy(&biasBits, &bias, sizeof biasBits);
    gD3D->SetSamplerState(0, kSamplerMipBias, biasBits);
    gD3D->SetTexture(0, texture);
    gD3D->SetFVF(FVF_XYZ_COLOUR_UV);
    gD3D->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(BackdropVertex));
    gD3D->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_DISABLE);
    gD3D->SetTextureStageState(0, kTssAlphaOp, D3DTOP_DISABLE);
    gD3D->SetRenderState(D3DRS_ALPHABLENDENABLE, 0);
    gD3D->SetRenderState(D3DRS_ZWRITEENABLE, 1);
    gD3D->SetRenderState(D3DRS_ZENABLE, 1);
}

// ----------------------------------------------------------------------------
// CSPerspective3DView

CSPerspective3DView::CSPerspective3DView()
{
    name = "Perspective";
}

void CSPerspective3DView::Init(int vp)
{
    SCHECK(vp == VIEW_PERSPECTIVE);
    viewport = VIEW_PERSPECTIVE;
    camera = CCamera(CVec4(0, 1, 0, 1), kPerspectiveDistance, 0.0f, 0.0f, true, VIEW_PERSPECTIVE, 0);
}

// ----------------------------------------------------------------------------
// CSCamera3DView

CSCamera3DView::CSCamera3DView()
{
    name = "Camera";
}

void CSCamera3DView::Init(int vp)
{
    SCHECK(vp == VIEW_CAMERA);
    viewport = VIEW_CAMERA;
    // The camera is built as a perspective one although the view is VIEW_CAMERA. UpdateCamera
    // replaces its eye, target and matrices, while its zoom still sets the field of view when no
    // FOV item exists.
    camera = CCamera(CVec4(0, 1, 0, 1), kPerspectiveDistance, 0.0f, 0.0f, true, VIEW_PERSPECTIVE, 0);
}

bool CSCamera3DView::UpdateCamera()
{
    // The base call comes first because it sets the view's rectangle, which FillViewExtents needs
    // below, and rejects a view without area. What it computed for the eye, projection and view is
    // then overwritten from the scene's items.
    if (!CS3DView::UpdateCamera())
        return false;
    CVec3 eye = g_ForwardVector * -kPerspectiveDistance, at = g_ForwardVector, fovPoint;
    CVec3 const up = g_UpVector;
    bool hasFov = false;
    if (CScene* scene = Scene())
        for (CEditItem* item : scene->GetItems()) {
            // Hidden items do not steer the camera. Names match whatever their case, and if two
            // visible items share a name the later one in the list wins.
            if (!item || (CEditor::Get() && !CEditor::Get()->IsVisible(item)))
                continue;
            SString const& n = item->GetName();
            CVec3 const centre = item->GetBBox()->Center();
            if (n.CompareNoCase("LOOKAT") == 0)
                at = centre;
            else if (n.CompareNoCase("CAMERA") == 0)
                eye = centre;
            else if (n.CompareNoCase("FOV") == 0) {
                fovPoint = centre;
                hasFov = true;
            }
        }
    // An eye on the look-at point looks nowhere.
    if (Length(at - eye) <= VERY_SMALL) {
        eye = g_ForwardVector * -kPerspectiveDistance;
        at = g_ForwardVector;
    }
    CVec3 const forward = UnitOr(at - eye, g_ForwardVector);
    // Looking straight along the up vector makes the cross product vanish, hence the fixed x axis
    // as fallback. The third vector is then built square to the other two, and both serve to
    // measure the FOV item's direction.
    CVec3 const right = UnitOr(Cross(up, forward), CVec3(1, 0, 0));
    CVec3 const upward = UnitOr(Cross(forward, right), g_UpVector);
    float fov;
    if (hasFov) {
        CVec3 const d = UnitOr(fovPoint - eye, forward);
        // For a unit direction each component is the sine of its angle off the line of sight; the
        // larger one is doubled into a full angle. An item 30 degrees to the right gives 0.5 and a
        // field of view of 60 degrees. The clamp in the next line keeps rounding from passing asin
        // a value above 1.
        float const s = std::max(std::fabs(Dot(d, right)), std::fabs(Dot(d, upward)));
        fov = 2.0f * std::asin(std::clamp(s, -1.0f, 1.0f));
    } else {
        // At zoom 1 and distance 20 this is a quarter of 45 degrees, 11.25 degrees. A larger zoom
        // value widens the view.
        fov = 5.0f * ClampViewZoom(camera.settings.zoom, 1.0f) / camera.distance * kPi / 4.0f;
    }
    fov = std::clamp(fov, VERY_SMALL, kMaxFov);

    float left, rightEdge, top, bottom;
    camera.FillViewExtents(left, rightEdge, top, bottom);
    float const W = float(gD3D->GetWindowWidth()), H = float(gD3D->GetWindowHeight());
    float const width = rightEdge - left, height = bottom - top;
    D3DXMatrixIdentity(&camera.world);
    D3DXMatrixPerspectiveFovLH(&camera.projection, fov, width / height, kSceneCameraNear, kSceneCameraFar);
    // The projection was made for the view's rectangle alone, but clip space spans the whole
    // window, so it is shrunk by the view's share and then shifted to the view's centre. A view
    // covering pixels 400 to 800 of an 800-pixel window is scaled by 0.5 and moved by 0.5, the
    // middle of the right half.
    camera.projection.m[0] *= width / W;
    camera.projection.m[5] *= height / H;
    CMat4 shift;
    D3DXMatrixTranslation(&shift, (rightEdge + left - W) / W, (H - (bottom + top)) / H, 0.0f);
    camera.projection = camera.projection * shift;
    // Stored back because RayTo starts its rays at camera.eye, and GetFreeDir and
    // SetCurrentVectors take their direction from eye and lookAt.
    camera.eye = eye;
    camera.lookAt = at;
    camera.up = up;
    D3DXMatrixLookAtLH(&camera.view, &eye, &at, &up);
    return true;
}

void CSCamera3DView::PrepareForRender()
{
    if (!UpdateCamera())
        return;
    camera.ApplyToD3D();
    SetCurrentVectors(camera);
}

// ----------------------------------------------------------------------------
// CSOrthogonal3DView

CSOrthogonal3DView::CSOrthogonal3DView()
{
    name = "Default Orthogonal View";
    viewport = VIEW_FRONT;
}

void CSOrthogonal3DView::Init(int vp)
{
    if (!SCHECK(vp >= VIEW_CAMERA && vp <= VIEW_LAST_MAP))
        return;
    // Set before the narrower test, so a number that is in range but not an axis view keeps its
    // viewport and leaves the name and camera untouched.
    viewport = vp;
    if (vp < VIEW_FRONT || vp > VIEW_BOTTOM)
        return;
    name = kOrthogonalNames[vp - VIEW_FRONT];
    // Saved because the camera is replaced as a whole below, and the new one should keep the
    // rectangle.
    CVec4 const dims = camera.dimensions;
    // Each back view is its front view turned round.
    EVIEWPORT const base = vp == VIEW_BACK ? VIEW_FRONT : vp == VIEW_RIGHT ? VIEW_LEFT : vp == VIEW_BOTTOM ? VIEW_TOP : EVIEWPORT(vp);
    // The bottom view, for example, takes the top view's pitch of a quarter turn and a yaw of 0,
    // and SwitchViews then turns the camera to the opposite side because the base differs from the
    // view asked for.
    float const pitch = base == VIEW_TOP ? kHalfPi : 0.0f;
    float const yaw = base == VIEW_LEFT ? -kHalfPi : 0.0f;
    camera = CCamera(dims, kAxisDistance, pitch, yaw, true, base, 0);
    if (base != vp)
        camera.SwitchViews();
}
