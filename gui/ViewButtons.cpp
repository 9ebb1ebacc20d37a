#include "gui/ViewButtons.h"

#include "gui/GUIRectManager.h"
#include "gui/Input.h"
#include "gui/Services.h"
#include "scene/EditItem.h"
#include "scene/MessageRouter.h"
#include "scene/Scene.h"

#include <algorithm>

namespace {
// Radians of orbit per pixel of drag.
constexpr float kOrbitPerPixel = 0.02f;
// Zoom change per pixel of drag.
constexpr float kZoomPerPixel = 0.005f;
// The smallest factor one step may apply: a fast drag up and right must not
// zero or flip the zoom, which the view could not undo.
constexpr float kMinZoomStep = 0.1f;
// A box the centre button finds at under this share of the size it would
// fill is brought up to fill the view.
constexpr float kSpeckShare = 0.25f;
} // namespace

CSViewNavigationButton::CSViewNavigationButton(CS3DView* view, CPoint const& position, CPoint const& iconCell,
                                               CPoint const& size)
    : CSGUIButtonControl(view, position, iconCell, size), view(view)
{
}

CRect CSViewNavigationButton::GetRect()
{
    if (!SCHECK(view))
        return rect;
    CRect const a = view->GetActiveRect();
    // A negative offset counts from the view's bottom edge.
    long const y = rect.top < 0 ? a.bottom : a.top;
    return CRect(a.left + rect.left, y + rect.top, a.left + rect.right, y + rect.bottom);
}

bool CSViewNavigationButton::TalkToView()
{
    if (!SCHECK(view) || !gpMessageRouter)
        return false;
    gpMessageRouter->SetActiveListener("?View:" + view->name);
    return true;
}

void CSViewNavigationButton::RedrawOnlyTheView()
{
    if (gpGUIRectManager)
        gpGUIRectManager->singleView = view;
}

// ----------------------------------------------------------------------------

void CSOrbitButton::LeftDragStart()
{
    if (!TalkToView())
        return;
    gpMessageRouter->StartAction("Orbit");
    view->orbitStart = CVec2(view->camera.settings.pitch, view->camera.settings.yaw);
    gInput.StartMouseCapture();
}

void CSOrbitButton::LeftDragUpdate()
{
    if (!view || !gpMessageRouter)
        return;
    gpMessageRouter->SendSVector2ToActiveListener(CVec2(view->camera.settings.pitch + step.y * kOrbitPerPixel,
                                                        view->camera.settings.yaw + step.x * kOrbitPerPixel));
    RedrawOnlyTheView();
}

void CSOrbitButton::LeftDragFinish()
{
    if (!view || !gpMessageRouter)
        return;
    if (view->ShouldResetOrbit())
        gpMessageRouter->SendSVector2ToActiveListener(view->orbitStart);
    gpMessageRouter->EndAction();
    RedrawOnlyTheView();
}

// ----------------------------------------------------------------------------

float CSZoomButton::ZoomStep(CPoint const& delta)
{
    return std::max(kMinZoomStep, (delta.y - delta.x) * kZoomPerPixel + 1.0f);
}

void CSZoomButton::LeftDragStart()
{
    gInput.StartMouseCapture();
    if (TalkToView())
        gpMessageRouter->StartAction("Zoom");
}

void CSZoomButton::LeftDragUpdate()
{
    if (!view || !gpMessageRouter)
        return;
    CRect const a = view->GetActiveRect();
    SString text;
    text.Format("%.3f,%ld,%ld", double(ZoomStep(step) * view->camera.settings.zoom), (a.left + a.right) / 2, (a.top + a.bottom) / 2);
    gpMessageRouter->SendCStringToActiveListener(text);
    RedrawOnlyTheView();
}

void CSZoomButton::LeftDragFinish()
{
    if (gpMessageRouter)
        gpMessageRouter->EndAction();
    RedrawOnlyTheView();
}

// ----------------------------------------------------------------------------

void CSCenterButton::LeftDragStart()
{
    // The selected item, or with nothing selected all that the views show.
    CBoundingBox box;
    bool framed = false;
    CScene* scene = CScene::Get();
    if (scene && scene->IsObjSelected()) {
        if (CEditItem* item = scene->SelectedItem()) {
            box = *item->GetBBox();
            framed = !box.IsEmpty();
        }
    } else {
        framed = VisibleSceneBounds(&box);
    }
    CVec3 const target = framed ? box.Center() : CVec3(0, 0, 0);
    if (!TalkToView())
        return;
    // Zooms out as far as the box needs, whatever its size, and in when the
    // box would be but a speck; between those the zoom stays as the user
    // set it. The zoom goes first: the pan then puts the centre exactly
    // where it belongs.
    float const fit = framed ? view->camera.FitZoom(0.5f * Length(box.max - box.min)) : 0.0f;
    float const zoom = view->camera.settings.zoom;
    if (fit > 0.0f && (fit > zoom || fit * kSpeckShare < zoom)) {
        CRect const a = view->GetActiveRect();
        SString text;
        // Every digit of the float, so the zoom set is the zoom asked for.
        text.Format("%.9g,%ld,%ld", double(fit), (a.left + a.right) / 2, (a.top + a.bottom) / 2);
        gpMessageRouter->StartAction("Zoom");
        gpMessageRouter->SendCStringToActiveListener(text);
        gpMessageRouter->EndAction();
        TalkToView();
    }
    gpMessageRouter->StartAction("Pan");
    gpMessageRouter->SendSVector3ToActiveListener(target);
    gpMessageRouter->EndAction();
}
