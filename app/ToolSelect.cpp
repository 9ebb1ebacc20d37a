#include "app/ToolSelect.h"

#include "app/Editor.h"
#include "app/View.h"
#include "foundation/NumberText.h"
#include "foundation/Trace.h"
#include "gui/GUIRectManager.h"
#include "render/FrameDamage.h"
#include "render/FramePasses.h"
#include "render/LineDraw.h"
#include "scene/EditItem.h"
#include "scene/MessageData.h"
#include "scene/MessageRouter.h"
#include "scene/Scene.h"

#include <charconv>
#include <cmath>

namespace {

// The overlay's packed colours: the outline, and the corner the mouse holds.
constexpr D3DCOLOR kOutline = 0x88224488;
constexpr D3DCOLOR kHeld = 0xAA44FFFF;
// Overlay lines take no lighting from their normals.
CVec3 const kLineNormal(1, 0, 0);
// The eye point of the 2D drag's ray: above the map, looking down.
CVec3 const kMapEye(0, 0, -100);
// The Add Curve tool, current after a creation tool's right drag selects.
constexpr E_TOOL kAddCurveTool = 6;
enum { kSelectClick = 0, kSelectRect = 1, kSelectLoop = 2 };

bool IsPointAction(SString const& action)
{
    return action == "SelectEditItem" || action == "SelectSubItem";
}

// Sixteen finite numbers and nothing else; a field of other text, a
// missing field or an extra one refuses the whole matrix.
bool ReadFiniteMatrix(SString const& text, CMat4& out)
{
    char const* p = text.c_str();
    char const* const end = p + text.str().size();
    CMat4 m;
    for (int i = 0; i < 16; ++i) {
        while (p < end && *p == ' ')
            ++p;
        if (p < end && *p == '+')
            ++p;
        double v = 0.0;
        auto const [next, ec] = std::from_chars(p, end, v);
        if (ec != std::errc() || !std::isfinite(v) || std::fabs(v) > 3.4e38)
            return false;
        m.m[i] = static_cast<float>(v);
        p = next;
        while (p < end && *p == ' ')
            ++p;
        if (i < 15) {
            if (p >= end || *p != ',')
                return false;
            ++p;
        }
    }
    if (p != end)
        return false;
    out = m;
    return true;
}

CSMessageRouter* Router()
{
    return gpMessageRouter;
}

} // namespace

namespace {
CToolSelect* sBuiltTool = nullptr;
} // namespace

CToolSelect* ToolSelect()
{
    static CToolSelect tool;
    return &tool;
}

CToolSelect* BuiltToolSelect() { return sBuiltTool; }

bool SceneSelect(CScene* scene, SString const& action, SString const& args)
{
    return ToolSelect()->SceneSelect(scene, action, args);
}

CToolSelect::CToolSelect()
{
    CScene::SceneActions().Add(&::SceneSelect);
    sBuiltTool = this;
}

CToolSelect::~CToolSelect()
{
    if (sBuiltTool == this)
        sBuiltTool = nullptr;
}

// ----------------------------------------------------------------------------
// Drags

void CToolSelect::DragStart3D(CS3DView* view)
{
    CSMessageRouter* router = Router();
    if (!SCHECK(view != nullptr) || !router)
        return;
    router->SetActiveListener("Scene");
    router->SendMessageToActiveListener("Select:Prepare");
    CRay ray;
    CVec3 const origin = view->camera.GetMouse3DRay(&ray) ? ray.origin : view->camera.eye;
    router->StartAction("SetSelectOrigin");
    router->SendSVector3ToActiveListener(origin);
    router->EndAction();
    router->StartAction("SetWorldToProj");
    // From the camera's current matrices: wvp is only refreshed when the
    // view draws.
    CCamera const& camera = view->camera;
    router->SendMatrixToActiveListener(camera.world * camera.view * camera.projection);
    router->EndAction();
    CScene const* scene = CScene::Get();
    router->StartAction(scene && scene->IsObjSelected() ? "SelectSubItem" : "SelectEditItem");
    DragUpdate3D(view);
}

void CToolSelect::DragUpdate3D(CS3DView* view)
{
    CVec3 p;
    if (view && Router() && view->GetPos3D(&p))
        Router()->SendSVector3ToActiveListener(p);
    // A rectangle's or a loop's outline follows the pointer in the drag's
    // view alone; a click's pick is drawn in every view, as parts.
    if (gpGUIRectManager && selectType != kSelectClick)
        gpGUIRectManager->singleView = view;
}

void CToolSelect::DragFinish3D(CS3DView*)
{
    if (CSMessageRouter* router = Router()) {
        router->LazyEndAction();
        router->SendMessageToActiveListener("Select:CleanUp");
    }
}

void CToolSelect::DragStart2D(CS2DView* view)
{
    CSMessageRouter* router = Router();
    if (!router)
        return;
    router->SetActiveListener("Scene");
    router->SendMessageToActiveListener("Select:Prepare");
    router->StartAction("SetSelectOrigin");
    router->SendSVector3ToActiveListener(kMapEye);
    router->EndAction();
    router->StartAction("SelectMeshCurve");
    DragUpdate2D(view);
}

void CToolSelect::DragUpdate2D(CS2DView* view)
{
    if (view && Router()) {
        CVec2 const p = view->CurPos2D();
        Router()->SendSVector3ToActiveListener(CVec3(p.x, p.y, 0.0f));
    }
    if (gpGUIRectManager)
        gpGUIRectManager->singleView = view;
}

void CToolSelect::DragFinish2D(CS2DView*)
{
    if (CSMessageRouter* router = Router()) {
        router->LazyEndAction();
        router->SendMessageToActiveListener("Select:CleanUp2D");
    }
}

// ----------------------------------------------------------------------------
// The scene's words

bool CToolSelect::SceneSelect(CScene* scene, SString const& action, SString const& args)
{
    if (IsPointAction(action)) {
        PointStep(scene, action, DataToSVector3(args));
    } else if (action == "SelectMeshCurve") {
        // The 2D drag's points: nothing picks by them yet, but they are
        // this tool's words, not unknown ones.
    } else if (action == "SetSelectOrigin") {
        selectOrigin = DataToSVector3(args);
    } else if (action == "SetWorldToProj") {
        // A matrix that is not whole or cannot be inverted would make every
        // later pick meaningless: the previous pair stays.
        CMat4 m, inverse;
        if (!ReadFiniteMatrix(args, m) || !D3DXMatrixInverse(&inverse, nullptr, &m)) {
            CX_Trace("Select: world-to-projection matrix refused");
            return true;
        }
        worldToProj = m;
        projToWorld = inverse;
        rect.SetMatrix(worldToProj, projToWorld);
        loop.SetMatrix(worldToProj, projToWorld);
    } else if (action == "Select") {
        CEditItem* s = scene ? scene->SelectedItem() : nullptr;
        // While it selects, the items show their curves (overlays); what
        // the selection changes the scene says itself, and the panels
        // follow what they show.
        if (args == "Prepare") {
            firstPoint = true;
            selecting = 1;
            deselectOnMiss = scene && scene->IsObjSelected() && s && !s->IsSubObjectSelected();
            gFrame.DamageOverlays();
        } else if (args == "CleanUp2D") {
            gFrame.DamageOverlays();
            selecting = 0;
        } else if (args == "CleanUp") {
            gFrame.DamageOverlays();
            CleanUp(scene);
        } else if (args == "None") {
            // With nothing selected nothing changes: a curve tool's press
            // asks this every time. The panels follow what they show.
            if (scene && scene->IsObjSelected())
                scene->Select(nullptr);
        }
    } else if (action == "SelectType") {
        selectType = static_cast<int32_t>(DataToS32(args));
    } else if (action == "END" && IsPointAction(args) &&
               (selectType == kSelectRect || selectType == kSelectLoop)) {
        ShapeStep(scene, args);
    } else {
        return false;
    }
    return true;
}

void CToolSelect::CleanUp(CScene* scene)
{
    CEditItem* s = scene ? scene->SelectedItem() : nullptr;
    if (s && !s->IsSubObjectSelected() && deselectOnMiss)
        scene->Select(nullptr);
    selecting = 0;
    // A right drag of a creation tool that ends on an item goes on with
    // Add Curve.
    if (scene && scene->SelectedItem() && gpToolManager) {
        CToolDesc const* row = GetToolDesc(gpToolManager->selectedTool);
        if (row && (row->flags & TF_DESELECTS)) {
            gpToolManager->selectedTool = kAddCurveTool;
            gpToolManager->SetToolCursor();
        }
    }
}

void CToolSelect::PointStep(CScene* scene, SString const& action, CVec3 const& p)
{
    switch (selectType) {
    case kSelectClick: {
        if (!scene)
            break;
        CRay const ray(selectOrigin, p - selectOrigin);
        if (action == "SelectEditItem") {
            scene->SelectEditItem(ray);
        } else {
            CEditItem* s = scene->SelectedItem();
            CEditor const* editor = CEditor::Get();
            if (s && !(editor && editor->IsPosing())) {
                // A curve or points of the item: overlays, compared now
                // (a click's drag picks again at each move).
                s->SelectEditItem(LocalRay(s->GetWorldMatrix(), ray));
                gFrame.DamageOverlays();
            }
        }
        break;
    }
    case kSelectRect:
        if (firstPoint)
            rect.cornerA = p;
        rect.cornerB = p;
        DirtyGui(kPassActive);
        break;
    case kSelectLoop:
        if (firstPoint)
            loop.polyline.Clear();
        loop.polyline.AddPoint(p);
        DirtyGui(kPassActive);
        break;
    default:
        SASSERT(!"select type out of range");
        break;
    }
    firstPoint = false;
}

void CToolSelect::ShapeStep(CScene* scene, SString const& action)
{
    CSelectContext& shape = selectType == kSelectRect ? static_cast<CSelectContext&>(rect) : loop;
    shape.Finalise();
    if (!scene)
        return;
    if (action == "SelectEditItem")
        scene->SelectEditItem(shape);
    else if (CEditItem* s = scene->SelectedItem())
        s->SelectEditItem(shape);
}

// ----------------------------------------------------------------------------
// Overlay

void CToolSelect::PrepareForRender()
{
    if (!selecting)
        return;
    if (selectType == kSelectRect) {
        CVec3 c1, c2;
        rect.GetOtherCorners(c1, c2);
        g_LineDraw.Line(rect.cornerA, c1, kLineNormal, kLineNormal, kOutline, kOutline);
        g_LineDraw.Line(c1, rect.cornerB, kLineNormal, kLineNormal, kOutline, kHeld);
        g_LineDraw.Line(rect.cornerA, c2, kLineNormal, kLineNormal, kOutline, kOutline);
        g_LineDraw.Line(c2, rect.cornerB, kLineNormal, kLineNormal, kOutline, kHeld);
    } else if (selectType == kSelectLoop) {
        CPolyLine& line = loop.polyline;
        line.Render(kOutline);
        long const n = line.NumPoints();
        if (n >= 3)
            g_LineDraw.Line(line.GetPoint(0), line.GetPoint(n - 1), kLineNormal, kLineNormal, kHeld, kHeld);
    }
}
