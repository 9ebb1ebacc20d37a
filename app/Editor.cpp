/*
 * Keeps the editor's cameras, layer mask and display modes, and readies the scene for each render.
 * Update settles which view the mouse is in, empties the overlay lines, lets the items, the
 * scratch curve and the current tool prepare, and then deletes inactive items; RenderView later
 * draws the prepared items one view and pass at a time. Cameras live twice: viewCamera holds one
 * slot per view, while cameras holds the working copies of the panes on screen, so SetViewLayout
 * writes the copies back before it rebuilds them. Menu handlers and routed words end in the same
 * setters, which mark the affected passes dirty.
 */
#include "app/Editor.h"

#include "app/Misc.h"
#include "app/MorvaApp.h"
#include "app/ToolManager.h"
#include "foundation/Trace.h"
#include "gui/GUIRectManager.h"
#include "gui/GUIRenderPrimitives.h"
#include "gui/Input.h"
#include "mesh/EditQMesh.h"
#include "platform/CmdUI.h"
#include "render/FramePasses.h"
#include "render/GLDevice.h"
#include "render/LineDraw.h"
#include "scene/EditCurve.h"
#include "scene/EditItem.h"
#include "scene/MessageData.h"
#include "scene/Scene.h"
#include "scene/UndoManager.h"

CEditor* gEditor = nullptr;

namespace {

constexpr float kHalfPi = 1.57079633f;
// Axis cameras stand far off, so their near field of view looks flat.
constexpr float kAxisDistance = 1000.0f;
constexpr float kPerspectiveDistance = 20.0f;
// The views of the start-up layout.
constexpr EVIEWPORT kPerspective = VIEW_PERSPECTIVE, kFront = VIEW_FRONT, kLeft = VIEW_LEFT, kTop = VIEW_TOP;
// Clear flag: the target only.
constexpr uint32_t kClearTarget = 1;
// The passes every item is offered, in order.
constexpr ER_PASS kPasses[] = {ER_OPAQUE, ER_CUTOUT, ER_ADDITIVE};

unsigned LayerBit(long layer)
{
    // The cast and the mask keep the shift within 0 to 31 for any layer, negative ones included:
    // layer 33 gives bit 1 and layer -1 gives bit 31. Layers 1 and 33 therefore share a bit and
    // are shown or hidden together.
    return 1u << (static_cast<unsigned long>(layer) & 31u);
}

// The start-up layout: Top, Perspective, Front, Left, two by two.
struct LayoutCamera {
    EVIEWPORT view;
    CVec4 dimensions;  // left, right, top, bottom
    float distance;
    float pitch;
    float yaw;
    bool perspective;
};
// The four rectangles tile the unit square. The order here is also the order of the cameras list,
// in which the mouse is matched.
LayoutCamera const kLayout[] = {
    {kTop, {0.0f, 0.5f, 0.0f, 0.5f}, kAxisDistance, kHalfPi, 0.0f, false},
    {kPerspective, {0.5f, 1.0f, 0.0f, 0.5f}, kPerspectiveDistance, 0.0f, 0.0f, true},
    {kFront, {0.0f, 0.5f, 0.5f, 1.0f}, kAxisDistance, 0.0f, 0.0f, false},
    {kLeft, {0.5f, 1.0f, 0.5f, 1.0f}, kAxisDistance, 0.0f, -kHalfPi, false},
};

} // namespace

CEditor::CEditor()
{
    SASSERT(!gEditor);
    gEditor = this;
}

CEditor::~CEditor()
{
    // Only the editor that is registered clears the pointer, so destroying another one leaves Get
    // working.
    if (gEditor == this)
        gEditor = nullptr;
}

CEditor* CEditor::Get()
{
    return gEditor;
}

// ---------------------------------------------------------------------------
// Cameras and layout

void CEditor::Init()
{
    Register();
    SetupCameras();
}

void CEditor::InitViews()
{
    // The layout call first saves the old cameras into their slots; SetupCameras must come second,
    // so that the start-up values overwrite them.
    SetViewLayout(0);
    SetupCameras();
}

void CEditor::SetupCameras()
{
    cameras.clear();
    for (LayoutCamera const& c : kLayout) {
        CCamera camera(c.dimensions, c.distance, c.pitch, c.yaw, c.perspective, c.view, 0);
        // The slot and the list get separate copies. Later changes to the list reach the slot only
        // through SetViewLayout.
        viewCamera[c.view] = camera;
        cameras.push_back(camera);
    }
    // This needs the slots filled above. SwitchViews changes the copy's viewport, and that new
    // value picks the slot it is stored in, so the source view keeps its own camera.
    for (EVIEWPORT view : {kTop, kFront, kLeft}) {
        CCamera opposite = viewCamera[view];
        opposite.SwitchViews();
        viewCamera[opposite.viewport] = opposite;
    }
}

void CEditor::SetViewLayout(EVIEW_LAYOUT n)
{
    // A negative result means the scene did not begin, so both the clear and the matching EndScene
    // are skipped. The layout change below goes ahead without a device too.
    if (gD3D && gD3D->BeginScene() >= 0) {
        D3DRECT const all{0, 0, gD3D->GetWindowWidth(), gD3D->GetWindowHeight()};
        gD3D->Clear(1, &all, kClearTarget, gGUIRenderManager.GetColour(GUI_COLS(0)), 1.0f, 0);
        gD3D->EndScene();
    }
    layout = n;
    // Saved by the viewport each camera has now, not by its pane: a Top pane switched to the
    // opposite view is kept in the opposite slot, and the rebuilt pane takes the Top slot again.
    // This must precede the clear, or the cameras' movements would be lost.
    for (CCamera const& camera : cameras)
        if (camera.viewport >= 0 && camera.viewport < VIEW_COUNT)
            viewCamera[camera.viewport] = camera;
    cameras.clear();
    for (LayoutCamera const& c : kLayout) {
        CCamera camera = viewCamera[c.view];
        camera.SetDimensions(c.dimensions);
        camera.tag &= ~1u;
        cameras.push_back(camera);
    }
    g_DirtyViewManager.SetDirtyViewFlags();
}

void CEditor::UpdateCameras()
{
    for (CCamera& camera : cameras)
        camera.Update();
}

void CEditor::UpdateMouseDownViews()
{
    CMouse& mouse = gInput.mouse;
    for (CCamera& camera : cameras) {
        // Nothing else computes the editor's cameras: without this a press
        // would be matched against matrices of no view.
        camera.ComputeCameraMatrices();
        CVec3 point;
        // The first camera that accepts the mouse point wins, and the point itself is not used. If
        // none accepts it, mouse.view keeps its former value, which new presses then receive.
        if (camera.GetMouse3D(&point, mouse.point)) {
            mouse.view = camera.viewport;
            break;
        }
    }
    // Each press is consumed once, so a button keeps the view it went down in while the mouse
    // moves on to others. This has to follow the search above, which sets mouse.view.
    for (CMouseButtonState& button : mouse.buttons) {
        if (button.pressed) {
            button.pressed = false;
            button.view = mouse.view;
        }
    }
}

// ---------------------------------------------------------------------------
// Frame

void CEditor::Update()
{
    // The lines are emptied before the preparation that fills them again, and deletion waits until
    // the walk over the items has ended.
    UpdateMouseDownViews();
    g_DebugDraw.ClearDynamic();
    g_LineDraw.Clear();
    PrepareForRender();
    if (CScene* scene = CScene::Get())
        scene->DeleteInactiveObjects();
}

void CEditor::PrepareForRender()
{
    g_DebugDraw.SetWorldMatrix(nullptr);
    if (CScene* scene = CScene::Get()) {
        bool const posing = IsPosing();
        scene->StartIterating();
        while (CEditItem* item = scene->GetNextVisible()) {
            // While posing, overlay points an item gives in its own space
            // are drawn where its pose puts them.
            if (posing)
                g_DebugDraw.SetWorldMatrix(&item->GetWorldMatrix());
            item->PrepareForRender();
        }
    }
    // What follows draws in world space, and the last item may be deleted
    // before the next frame.
    g_DebugDraw.SetWorldMatrix(nullptr);
    if (!gDrawing2D && gpMisc && gpMisc->scratchCurve)
        gpMisc->scratchCurve->PrepareForRender();
    if (gpToolManager)
        if (CTool* tool = gpToolManager->GetCurrentToolObject())
            tool->PrepareForRender();
    CEditQMesh::DisplayWarpCursor();
}

void CEditor::RenderView(EVIEWPORT, bool active, std::function<bool(CEditItem*)> const& shows)
{
    CScene* scene = CScene::Get();
    if (!scene)
        return;
    // Passes form the outer loop so that the opaque parts of all items are drawn before any
    // cutout, and additive parts blend over both. With the loops swapped, a later opaque item
    // could cover an earlier additive one.
    for (ER_PASS pass : kPasses) {
        for (CEditItem* item : scene->GetItems()) {
            // Comparing with active puts an item in exactly one of the two renders. An empty shows
            // must be tested before the call, since calling an empty std::function throws.
            if (scene->IsEditItemSelected(item) == active && IsVisible(item) && (!shows || shows(item)))
                item->Render(pass);
        }
    }
}

void CEditor::RenderAppLines()
{
    g_LineDraw.RenderSimple();
    g_DebugDraw.RenderLines();
}

void CEditor::RenderFullScreenItems()
{
    if (gpUndoManager)
        gpUndoManager->RenderUndoBuffer();
}

// ---------------------------------------------------------------------------
// Layers, modes and words

bool CEditor::IsPosing() const
{
    return g_options && g_options[OP_POSING_MODE];
}

bool CEditor::IsPosingBonesOnly() const
{
    // IsPosing comes first because it also checks that g_options exists.
    return IsPosing() && g_options[OP_POSE_BONES_ONLY];
}

bool CEditor::GetLayerVisibility(long layer) const
{
    return (layerMask & LayerBit(layer)) != 0;
}

void CEditor::SetLayerVisibility(long layer, bool visible)
{
    if (visible)
        layerMask |= LayerBit(layer);
    else
        layerMask &= ~LayerBit(layer);
    // Both selected and unselected items may be on the layer, so every pass is marked. Unlike the
    // two toggles below, this requests no render itself.
    DirtyGui(kPassAll);
}

bool CEditor::IsVisible(CEditItem const* item) const
{
    return item && !item->GetFlag(EF_HIDDEN) && GetLayerVisibility(item->GetLayer());
}

void CEditor::OnOverlayBackdrop()
{
    overlayBackdrop = !overlayBackdrop;
    CX_Trace("Overlay backdrop: %s", overlayBackdrop ? "on" : "off");
    DirtyGui(kPassActive);
    if (pTheApp)
        pTheApp->RenderAuto("OverlayBackdrop");
}

void CEditor::OnUpdateOverlayBackdrop(CCmdUI* ui)
{
    if (ui)
        ui->SetCheck(overlayBackdrop);
}

void CEditor::SetRenderMode(unsigned char mode)
{
    // With mode 2 set, asking for 2 gives 0 and asking for 3 gives 3; asking for 0 always gives 0.
    g_DebugDraw.m_RenderMode = g_DebugDraw.m_RenderMode == mode ? 0 : mode;
    DirtyGui(kPassAll);
    if (pTheApp)
        pTheApp->RenderAuto("RenderMode");
}

void CEditor::DynamicUpdate()
{
    gRequestDynamic = true;
}

void CEditor::ExecuteAction(SString const& action, SString const& args)
{
    // The layer words set a state and can be repeated without effect, while "Background:Overlay"
    // and a repeated "RenderMode" toggle. "START" and "END" are accepted and do nothing.
    if (action == "ShowLayer")
        SetLayerVisibility(DataToS32(args), true);
    else if (action == "HideLayer")
        SetLayerVisibility(DataToS32(args), false);
    else if (action == "Background") {
        if (args == "Overlay")
            OnOverlayBackdrop();
    } else if (action == "RenderMode")
        SetRenderMode(static_cast<unsigned char>(DataToS32(args)));
    else if (action != "START" && action != "END") {
        SASSERT(!"unknown Editor word");
        NotTaken();
    }
}
