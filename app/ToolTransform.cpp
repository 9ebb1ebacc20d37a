/*
 * Turns mouse drags in a 3D view into "Move", "Rotate" and "Scale" words and applies those words
 * as matrices. A drag's start saves for undo, sends the axis mask and opens an action on the
 * selected item; each update sends one vector, angle or factor through the message router; the
 * release ends the action. The handlers further down parse that text, combine it with the shared
 * mask and the centre and axis held by gpMisc, and transform the selection or the curve. The
 * tools' constructors register these handlers.
 */
#include "app/ToolTransform.h"

#include "app/Camera.h"
#include "app/Editor.h"
#include "app/Misc.h"
#include "app/View.h"
#include "foundation/NumberText.h"
#include "foundation/Trace.h"
#include "foundation/XCompat.h"
#include "gui/GUIRectManager.h"
#include "render/FramePasses.h"
#include "scene/EditCurve.h"
#include "scene/EditItem.h"
#include "scene/EditMultiLine.h"
#include "scene/MessageData.h"
#include "scene/MessageRouter.h"
#include "scene/ObjProperties.h"
#include "scene/Scene.h"
#include "scene/SceneTree.h"

#include <algorithm>
#include <cmath>

// Starts with all three bits set, so no axis is held back until a "TransformMask" word arrives.
int32_t gTMask = 7;

namespace {

constexpr int32_t kAllAxes = 7;
// The axis keys: X, Y and Z.
constexpr int kAxisKeys[3] = {88, 89, 90};
// Radians per pixel of mouse step at full speed, and scale per pixel.
constexpr float kRotatePerPixel = 0.02f;
constexpr float kScalePerPixel = 0.005f;
// The smallest factor one scale step may give: a fast leftward drag would
// otherwise collapse or mirror the item.
constexpr float kMinScaleStep = 0.1f;

CSMessageRouter* Router()
{
    return gpMessageRouter;
}

CEditItem* SelectedItem()
{
    CScene const* scene = CScene::Get();
    return scene ? scene->SelectedItem() : nullptr;
}

// The item's skeleton, rebuilt where it is skinned.
void RebuildSkinnedSkeleton(CEditItem* item)
{
    CSceneTree* root = item && gpMisc ? gpMisc->GetSceneTreeRoot() : nullptr;
    if (CSceneTree* skeleton = root ? root->FindSkelRoot(item, false) : nullptr)
        skeleton->RecurseFunc(RebuildSkinned);
}

// The 3D mouse point where the drag starts; the origin when there is none.
CVec3 DragCentre(CS3DView* view)
{
    CVec3 c(0, 0, 0);
    SCHECK(view && view->GetPos3D(&c));
    return c;
}

// Sends one complete action and leaves "Misc" as the active listener, which
// CToolRotate::DragStart3D relies on. Callers check the router first.
void SendMisc(char const* action, CVec3 const& v)
{
    CSMessageRouter* router = Router();
    router->SetActiveListener("Misc");
    router->StartAction(action);
    router->SendSVector3ToActiveListener(v);
    router->EndAction();
}

// Leaves the action open: the drag's updates send their values into it, and DragFinish3D ends it.
// It must therefore be the last thing a drag's start does with the router.
void StartSelectedAction(char const* action)
{
    Router()->SetActiveListener("?SelectedItem");
    Router()->StartAction(action);
}

// After a curve changed: the object's mesh follows it.
void CurveChanged()
{
    if (gpMisc)
        gpMisc->InvalidateMeshSelectedObject();
    if (CEditor* editor = CEditor::Get())
        editor->DynamicUpdate();
}

} // namespace

// The static is constructed once, so its handlers are registered once however often this is
// called.
CToolMove* ToolMove()
{
    static CToolMove tool;
    return &tool;
}

CToolRotate* ToolRotate()
{
    static CToolRotate tool;
    return &tool;
}

CToolScale* ToolScale()
{
    static CToolScale tool;
    return &tool;
}

// ----------------------------------------------------------------------------
// Speed

float TransformSpeed(CPoint const& offset)
{
    // The speed grows with the distance from the drag's start: 0.1 at no distance, 2 from 100
    // pixels on. An offset of (30, 40) is 50 pixels long, so r is 0.5 and the speed 1.05.
    float const tx = static_cast<float>(offset.x), ty = static_cast<float>(offset.y);
    float const r = std::sqrt(tx * tx + ty * ty) / 100.0f;
    return r > 1.0f ? 2.0f : 2.0f * r + 0.1f * (1.0f - r);
}

// Steps right and up count as positive, as screen y grows downward. A step of (5, -5) at full
// speed gives 10 * 2 * 0.02 = 0.4 radians.
float RotateStepAngle(CPoint const& step, CPoint const& offset)
{
    return static_cast<float>(step.x - step.y) * TransformSpeed(offset) * kRotatePerPixel;
}

// The factor belongs to this step alone, not to the whole drag. At full speed 10 pixels to the
// right give 1.1; 100 to the left would give 0 and are held at 0.1.
float ScaleStepFactor(CPoint const& step, CPoint const& offset)
{
    float const factor = static_cast<float>(step.x - step.y) * TransformSpeed(offset) * kScalePerPixel + 1.0f;
    return std::max(factor, kMinScaleStep);
}

// ----------------------------------------------------------------------------
// CToolTransform

void CToolTransform::PrepareDrag(CS3DView* view)
{
    SaveForUndo();
    if (view)
        view->Update3DPoint();
    // Sets gTMask through the router, so a start method may test the mask only after PrepareDrag.
    PrepareMaskedDrag();
}

void CToolTransform::DragFinish3D(CS3DView*)
{
    RebuildSkinnedSkeleton(SelectedItem());
    if (Router())
        Router()->LazyEndAction();
}

// ----------------------------------------------------------------------------
// Move

CToolMove::CToolMove()
{
    CEditItem::ItemActions().Add(&ItemMove);
    CEditCurve::CurveActions().Add(&CurveMove);
    // This handler sets the mask for all three tools: rotate and scale drags send "TransformMask"
    // too.
    CScene::SceneActions().Add(&SceneMove);
}

void CToolMove::DragStart3D(CS3DView* view)
{
    // Tested first, because StartSelectedAction uses the router unchecked.
    if (!Router())
        return;
    PrepareDrag(view);
    StartSelectedAction("Move");
}

void CToolMove::DragUpdate3D(CS3DView* view)
{
    // The offset goes out unmasked; the handlers drop the axes left out in DataToMaskedMoveVector.
    if (view && Router())
        Router()->SendSVector3ToActiveListener(view->Get3DOffset());
}

// ----------------------------------------------------------------------------
// Rotate

CToolRotate::CToolRotate()
{
    CEditItem::ItemActions().Add(&ItemRotate);
    CEditCurve::CurveActions().Add(&CurveRotate);
}

void CToolRotate::DragStart3D(CS3DView* view)
{
    if (!Router() || !view)
        return;
    PrepareDrag(view);
    CVec3 centre = DragCentre(view);
    // With an axis held the item turns about its own centre.
    if (gTMask != kAllAxes)
        if (CEditItem* item = SelectedItem())
            centre = item->GetBBox()->Center();
    // The rotate words carry an angle alone. The centre and the axis go to "Misc" beforehand,
    // while no action is open on the selected item.
    SendMisc("SetTransformCentre", centre);
    CVec3 axis;
    // One key held gives that world axis. All other masks, such as 5 for X and Z together, turn
    // about the viewing direction.
    switch (gTMask) {
    case 1: axis = CVec3(1, 0, 0); break;
    case 2: axis = CVec3(0, 1, 0); break;
    case 4: axis = CVec3(0, 0, 1); break;
    default: {
        CVec3 const forward = view->camera.lookAt - view->camera.eye;
        D3DXVec3Normalize(&axis, &forward);
        break;
    }
    }
    // No listener is set here: SendMisc left "Misc" active.
    Router()->StartAction("SetRotationAxis");
    Router()->SendSVector3ToActiveListener(axis);
    Router()->EndAction();
    StartSelectedAction("Rotate");
}

void CToolRotate::DragUpdate3D(CS3DView* view)
{
    if (!view || !Router())
        return;
    Router()->SendFloatToActiveListener(RotateStepAngle(view->step, view->total));
    // Bones are hidden: only the skinned meshes show the pose, so they
    // follow every step. The action stays open until the release.
    if (g_options && g_options[OP_HIDE_BONES])
        RebuildSkinnedSkeleton(SelectedItem());
}

// ----------------------------------------------------------------------------
// Scale

CToolScale::CToolScale()
{
    CEditItem::ItemActions().Add(&ItemScale);
    CEditCurve::CurveActions().Add(&CurveScale);
}

void CToolScale::DragStart3D(CS3DView* view)
{
    if (!Router())
        return;
    PrepareDrag(view);
    // Taken once at the start, so every step of the drag scales about the same point. Without a
    // view it is the origin.
    SendMisc("SetTransformCentre", DragCentre(view));
    StartSelectedAction("Scale");
}

void CToolScale::DragUpdate3D(CS3DView* view)
{
    if (view && Router())
        Router()->SendFloatToActiveListener(ScaleStepFactor(view->step, view->total));
}

// ----------------------------------------------------------------------------
// Masks and matrices

void PrepareMaskedDrag()
{
    // A negative key state means the key is down. X and Z held give 1 | 4 = 5, sent as
    // "!Scene:TransformMask:5".
    long mask = 0;
    for (int axis = 0; axis < 3; ++axis)
        if (GetAsyncKeyState(kAxisKeys[axis]) < 0)
            mask |= 1L << axis;
    if (mask == 0)
        mask = kAllAxes;
    if (Router())
        Router()->EmitInstantMessage("!Scene:TransformMask:" + ToString(mask));
}

CVec3 DataToMaskedMoveVector(SString const& args)
{
    // With mask 5, "3,4,5" becomes (3, 0, 5).
    CVec3 v = DataToSVector3(args);
    for (int axis = 0; axis < 3; ++axis)
        if (!(gTMask & (1 << axis)))
            v[axis] = 0.0f;
    return v;
}

CMat4 DataToMoveTransform(SString const& args)
{
    CMat4 m;
    GetMoveTransform(DataToMaskedMoveVector(args), &m);
    return m;
}

// Gives the same turn twice: m about the stored centre, for positions, and n about the origin,
// without a translation, for directions.
void DataToRotateTransform(SString const& args, CMat4& m, CMat4& n)
{
    float const angle = DataToFloat(args);
    CVec3 const centre = gpMisc ? gpMisc->transformCentre : CVec3(0, 0, 0);
    CVec3 const axis = gpMisc ? gpMisc->rotationAxis : CVec3(0, 0, 1);
    GetRotateTransform(centre, axis, angle, &m);
    GetRotateTransform(CVec3(0, 0, 0), axis, angle, &n);
}

// Axes left out keep the factor 1: "1.5" with mask 1 scales by (1.5, 1, 1). The raw factor comes
// back in s so that callers can refuse it before they use m.
void DataToScaleTransform(SString const& args, CMat4& m, float& s)
{
    s = DataToFloat(args);
    CVec3 v(s, s, s);
    for (int axis = 0; axis < 3; ++axis)
        if (!(gTMask & (1 << axis)))
            v[axis] = 1.0f;
    GetScaleTransform(gpMisc ? gpMisc->transformCentre : CVec3(0, 0, 0), v, &m);
}

void GetMoveTransform(CVec3 v, CMat4* out)
{
    if (SCHECK(out))
        D3DXMatrixTranslation(out, v.x, v.y, v.z);
}

void GetRotateTransform(CVec3 const& c, CVec3 const& axis, float angle, CMat4* out)
{
    if (!SCHECK(out))
        return;
    // Vectors are rows, so the product applies from left to right: c to the origin, turn, back.
    // With c (10, 0, 0) and a quarter turn about z, (11, 0, 0) goes to (1, 0, 0), (0, 1, 0) and
    // then (10, 1, 0).
    CMat4 to, rotate, back;
    D3DXMatrixTranslation(&to, -c.x, -c.y, -c.z);
    D3DXMatrixRotationAxis(&rotate, &axis, angle);
    D3DXMatrixTranslation(&back, c.x, c.y, c.z);
    *out = to * rotate * back;
}

void GetScaleTransform(CVec3 const& c, CVec3 const& s, CMat4* out)
{
    if (!SCHECK(out))
        return;
    // The same order as for a rotation, so c stays in place. With c.x 10 and factor 2, x 13
    // becomes 3, then 6, then 16.
    CMat4 to, scale, back;
    D3DXMatrixTranslation(&to, -c.x, -c.y, -c.z);
    D3DXMatrixScaling(&scale, s.x, s.y, s.z);
    D3DXMatrixTranslation(&back, c.x, c.y, c.z);
    *out = to * scale * back;
}

void GetScaleTransform(CVec3 const& c, float s, CMat4* out)
{
    GetScaleTransform(c, CVec3(s, s, s), out);
}

// ----------------------------------------------------------------------------
// Redraws and skins

void UpdateForMotion()
{
    // Fast Edit marks only the line flags; without it, or without options, the view flags are set.
    if (g_options && g_options[OP_FAST_EDIT])
        g_DirtyViewManager.SetDirtyLineFlags();
    else
        g_DirtyViewManager.SetDirtyViewFlags();
}

void RebuildSkinned(CEditItem* item)
{
    // Null and unskinned items are passed over, so this can be run over a whole tree.
    if (item && (item->GetProperties().GetRenderFlags() & TMF_SKINNED))
        item->Rebuild();
}

void UpdateSkinAll()
{
    if (CSceneTree* root = gpMisc ? gpMisc->GetSceneTreeRoot() : nullptr)
        root->RecurseFunc(RebuildSkinned);
}

// ----------------------------------------------------------------------------
// Handlers

bool ItemMove(CEditItem*, SString const& action, SString const& args)
{
    // False means the word is not this handler's. Once the name matches the answer is true, even
    // if there was nothing to transform.
    if (action != "Move")
        return false;
    CMat4 m = DataToMoveTransform(args);
    if (gpMisc)
        gpMisc->TransformSelected(&m, nullptr);
    return true;
}

bool ItemRotate(CEditItem*, SString const& action, SString const& args)
{
    if (action != "Rotate")
        return false;
    CMat4 m, n;
    DataToRotateTransform(args, m, n);
    if (gpMisc)
        gpMisc->TransformSelected(&m, &n);
    return true;
}

namespace {

// Zero or a negative factor would collapse or mirror the selection for good.
bool ScaleRefused(float s)
{
    // NaN and infinity are refused too. Drags stay at 0.1 or more by ScaleStepFactor; this check
    // covers factors from any sender.
    if (std::isfinite(s) && s > 0.0f)
        return false;
    CX_Trace("Scale: factor %g refused", static_cast<double>(s));
    return true;
}

} // namespace

bool ItemScale(CEditItem* item, SString const& action, SString const& args)
{
    if (action != "Scale")
        return false;
    CMat4 m;
    float s = 1.0f;
    DataToScaleTransform(args, m, s);
    // Refused before the displacement or the selection is touched; the word still counts as
    // handled.
    if (ScaleRefused(s))
        return true;
    if (item) {
        CObjProperties& properties = item->GetProperties();
        // The displacement takes the raw factor whatever the mask: 2 becomes 3 at factor 1.5, even
        // with x alone.
        properties.SetOPF(OPF_DISPLACEMENT, properties.GetOPF(OPF_DISPLACEMENT) * s);
        // Object Properties shows the displacement.
        DirtyGui(kPassGui);
    }
    if (gpMisc)
        gpMisc->TransformSelected(&m, nullptr);
    // Only a scale that leaves out an axis needs this rebuild, and it comes after the transform so
    // that it works from the scaled item.
    if (item && gTMask != kAllAxes)
        item->Rebuild();
    return true;
}

bool CurveMove(CEditCurve* curve, SString const& action, SString const& args)
{
    if (action != "Move")
        return false;
    CMat4 m = DataToMoveTransform(args);
    if (curve)
        curve->Transform(&m, nullptr);
    // Comes after the transform, so that the mesh is renewed from the moved curve.
    CurveChanged();
    return true;
}

bool CurveRotate(CEditCurve* curve, SString const& action, SString const& args)
{
    if (action != "Rotate")
        return false;
    CMat4 m, n;
    DataToRotateTransform(args, m, n);
    // A curve is transformed directly, not through gpMisc. It gets both matrices here, while a
    // move or a scale passes no second one.
    if (curve)
        curve->Transform(&m, &n);
    CurveChanged();
    return true;
}

bool CurveScale(CEditCurve* curve, SString const& action, SString const& args)
{
    if (action != "Scale")
        return false;
    CMat4 m;
    float s = 1.0f;
    DataToScaleTransform(args, m, s);
    if (ScaleRefused(s))
        return true;
    if (curve)
        curve->Transform(&m, nullptr);
    CurveChanged();
    return true;
}

// Takes no move itself: it stores the mask that later transform words read, so the mask has to
// arrive before them.
bool SceneMove(CScene*, SString const& action, SString const& args)
{
    if (action != "TransformMask")
        return false;
    gTMask = static_cast<int32_t>(DataToS32(args));
    return true;
}
