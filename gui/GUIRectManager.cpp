/*
 * Builds the views and panels, places them in the window, draws them and finds what lies under a
 * point. Panels take their space first and the views share the remainder, so drawing and point
 * searches start by laying out again. The views and panels arrays own their objects, while
 * activeViews, floater, singleView and dragView only borrow pointers. Redraw requests gather in
 * dirty, but Render decides by the editor's renderFlags and raises the GUI bit there when smaller
 * repairs will not do. Init must come first, since layouts pick from views that already exist.
 */
#include "gui/GUIRectManager.h"

#include "foundation/Trace.h"
#include "gui/DockablePanel.h"
#include "gui/GUIRenderPrimitives.h"
#include "gui/MessageGenerator.h"
#include "gui/ModalMgr.h"
#include "gui/PanelContents.h"
#include "gui/Services.h"
#include "gui/WindowsGUI.h"
#include "platform/Services.h"
#include "platform/ToolTip.h"
#include "render/FrameDamage.h"
#include "render/GLDevice.h"
#include "scene/MessageData.h"
#include "scene/MessageRouter.h"
#include "scene/Scene.h"

#include <cstdlib>
#include <utility>

CGUIRectManager* gpGUIRectManager = nullptr;

namespace {
// The start-up layout: two by two.
constexpr VIEW_LAYOUT_TYPE kStartLayout = 3;
// Tool-manager cursor by rect type: 1 over GUI controls takes the arrow.
constexpr int kTypeGui = 1;

// Magenta: what a whole redraw starts from when pixels left undrawn must show.
constexpr D3DCOLOR kSentinelColour = 0xFFFF00FFu;

constexpr float kThird = 0.33333334f;
constexpr float kTwoThirds = 0.6666667f;

// One view's place in a layout, as fractions of the area the panels leave free rather than of the
// window.
struct LayoutSlot {
    int view;
    CVec4 rect;
};
// Only the first count slots are meaningful; the remaining ones are zero-filled and would read as
// view 0 with an empty rectangle.
struct LayoutRow {
    int count;
    LayoutSlot slots[CGUIRectManager::kMaxActiveViews];
};
// Views and their fractions (left, top, right, bottom), by layout 0 to 5.
const LayoutRow kLayouts[] = {
    {1, {{0, {0, 0, 1, 1}}}},
    {2, {{0, {0.5f, 0, 1, 1}}, {4, {0, 0, 0.5f, 1}}}},
    {3, {{0, {kTwoThirds, 0, 1, 1}}, {4, {kThird, 0, kTwoThirds, 1}}, {2, {0, 0, kThird, 1}}}},
    {4,
     {{0, {0.5f, 0, 1, 0.5f}}, {6, {0, 0, 0.5f, 0.5f}}, {4, {0.5f, 0.5f, 1, 1}}, {2, {0, 0.5f, 0.5f, 1}}}},
    {6,
     {{0, {kTwoThirds, 0, 1, 0.5f}},
      {6, {kThird, 0, kTwoThirds, 0.5f}},
      {7, {0, 0, kThird, 0.5f}},
      {4, {kTwoThirds, 0.5f, 1, 1}},
      {2, {kThird, 0.5f, kTwoThirds, 1}},
      {5, {0, 0.5f, kThird, 1}}}},
    {9,
     {{0, {kTwoThirds, 0, 1, kThird}},
      {6, {kThird, 0, kTwoThirds, kThird}},
      {8, {0, 0, kThird, kThird}},
      {4, {kTwoThirds, kThird, 1, kTwoThirds}},
      {2, {kThird, kThird, kTwoThirds, kTwoThirds}},
      {12, {0, kThird, kThird, kTwoThirds}},
      {14, {kTwoThirds, kTwoThirds, 1, 1}},
      {10, {kThird, kTwoThirds, kTwoThirds, 1}},
      {13, {0, kTwoThirds, kThird, 1}}}},
};

bool ValidView(long v)
{
    return v >= 0 && v < VIEW_COUNT;
}

void RenderAuto(char const* reason)
{
    if (pTheApp)
        pTheApp->RenderAuto(reason);
}

CSView* NewView(int i)
{
    if (i == VIEW_PERSPECTIVE)
        return new CSPerspective3DView;
    if (i == VIEW_CAMERA)
        return new CSCamera3DView;
    // Views 0 and 1 have been handled above, so this takes 2 to 7, and 8 to 14 fall through to the
    // map views. The order of the tests matters, because 0 and 1 would pass this one too.
    if (i <= VIEW_BOTTOM)
        return new CSOrthogonal3DView;
    return new CSMap2DView;
}
} // namespace

CSize WindowSize()
{
    return pTheApp ? CSize(pTheApp->m_width, pTheApp->m_height) : CSize(0, 0);
}

// ----------------------------------------------------------------------------

void CToolTip2::Show(SString const& t, CPoint const& pt)
{
    text = t;
    point = pt;
    ++shown;
    TipAt(pt.x, pt.y, text);
}

void CToolTip2::Hide()
{
    text = "";
    TipHide();
}

// ----------------------------------------------------------------------------

CGUIRectManager::CGUIRectManager() = default;

// The lookup given to the router captures this manager, so it is withdrawn before the views go;
// otherwise the router could call into a destroyed object.
CGUIRectManager::~CGUIRectManager()
{
    if (gpMessageRouter)
        gpMessageRouter->SetViewLookup(nullptr);
    DeleteAll();
}

void CGUIRectManager::DeleteAll()
{
    for (auto*& v : views) {
        delete v;
        v = nullptr;
    }
    for (int i = 0; i < panelCount; ++i) {
        delete panels[i];
        panels[i] = nullptr;
    }
    panelCount = 0;
    // The activeViews entries keep their old pointers here. Loops over them stop at activeCount,
    // so setting it to zero is what keeps the deleted views from being reached.
    activeCount = 0;
    floater = nullptr;
    singleView = nullptr;
}

// The order matters: the views must exist before ChangeLayout chooses among them, and the old set
// is deleted first, so a second call starts afresh instead of leaking.
void CGUIRectManager::Init()
{
    DeleteAll();
    for (int i = 0; i < VIEW_COUNT; ++i) {
        views[i] = NewView(i);
        views[i]->Init(i);
    }
    ChangeLayout(kStartLayout);
    SetupPanels();
    Register();
    if (gpMessageRouter)
        gpMessageRouter->SetViewLookup([this](SString const& n) { return GetViewListener(n); });
}

void CGUIRectManager::SetupPanels()
{
    struct PanelRow {
        CSDockablePanel* panel;
        CRect rect;
        unsigned long side;
    };
    PanelRow const rows[] = {
        {new CSToolPanel(nullptr), CRect(0, 0, 158, 77), PANEL_DOCK_RIGHT},
        {new CSObjectPropertiesPanel(nullptr), CRect(0, 0, 158, 198), PANEL_DOCK_RIGHT},
        {new CSMaterialPanel(nullptr), CRect(0, 1, 158, 117), PANEL_DOCK_RIGHT},
        {new CSColourPanel(nullptr), CRect(0, 2, 158, 122), PANEL_DOCK_RIGHT},
        {new CSBrushPanel(nullptr), CRect(0, 0, 158, 100), PANEL_DOCK_RIGHT},
        {new CSLayersPanel(nullptr), CRect(0, 0, 158, 100), PANEL_DOCK_LEFT},
        {new CSGroupsPanel(nullptr), CRect(0, 0, 158, 504), PANEL_DOCK_LEFT},
    };
    for (auto const& row : rows) {
        // Building the table has already created every panel, so one that finds no room must be
        // deleted here or nothing would own it.
        if (!SCHECK(panelCount < kMaxPanels)) {
            delete row.panel;
            continue;
        }
        row.panel->rect = row.rect;
        // Replaces the dock and hidden bits the panel was constructed with and leaves its other
        // flags alone, so each panel starts visible on the side its row names.
        row.panel->flags = (row.panel->flags & ~static_cast<unsigned long>(PANEL_DOCK_MASK | PANEL_HIDDEN)) | row.side;
        row.panel->Register();
        // The position in this array has several uses: it is the number HidePanel takes, the order
        // of docking and the search priority. Reordering the rows above changes all three.
        panels[panelCount++] = row.panel;
    }
}

void CGUIRectManager::ChangeLayout(VIEW_LAYOUT_TYPE l)
{
    dirty |= kPassBase;
    // The requested number is stored as given even when the table has no such layout. A request
    // for 7 leaves layout at 7 but shows the single full view of row 0.
    layout = l;
    for (auto*& v : activeViews)
        v = nullptr;
    activeCount = 0;
    LayoutRow const& row = (l >= 1 && l <= 5) ? kLayouts[l] : kLayouts[0];
    for (int i = 0; i < row.count; ++i) {
        CSView* view = views[row.slots[i].view];
        if (!view)
            continue;
        view->SetDimension(row.slots[i].rect);
        // activeViews is filled without gaps, so code that loops up to activeCount need not test
        // for null.
        activeViews[activeCount++] = view;
    }
}

void CGUIRectManager::AutoSwitchViews(CPoint pair)
{
    if (!ValidView(pair.x) || !ValidView(pair.y)) {
        CX_Trace("GUIManager: no view %ld or %ld to switch", pair.x, pair.y);
        return;
    }
    CSView* a = views[pair.x];
    CSView* b = views[pair.y];
    // The paint box follows the second view's texture map even when nothing is exchanged, for
    // instance when both numbers name the same map view.
    if (b && b->Get2DMapView() && gpPaintBox)
        gpPaintBox->SetActiveTextureType(b->Get2DMapView()->mapKind);
    if (a && b && a != b) {
        // Both the placement and the slot in activeViews change hands. With layout 3 and the pair
        // (0, 8), view 8 gets view 0's quarter and its slot, and view 0 leaves the screen. If both
        // are shown, the two slots are exchanged; the else branch keeps a slot just changed from
        // being changed back.
        std::swap(a->dimension, b->dimension);
        for (int i = 0; i < activeCount; ++i) {
            if (activeViews[i] == a)
                activeViews[i] = b;
            else if (activeViews[i] == b)
                activeViews[i] = a;
        }
    }
    dirty |= kPassBase;
}

// Picks which shown view gives up its place: the first map view, else the top view, else the left
// view; with none of them shown, nothing changes. The start-up layout shows views 0, 6, 4 and 2
// and no map, so the top view, 6, is replaced there.
void CGUIRectManager::HintTextureView(unsigned long type)
{
    CSView* firstMap = nullptr;
    bool topShown = false, leftShown = false;
    for (int i = 0; i < activeCount; ++i) {
        CSMap2DView* map = activeViews[i]->Get2DMapView();
        if (map && map->mapKind == type)
            return;
        if (map && !firstMap)
            firstMap = activeViews[i];
        topShown |= activeViews[i]->viewport == VIEW_TOP;
        leftShown |= activeViews[i]->viewport == VIEW_LEFT;
    }
    long wanted = -1;
    for (int i = 0; i < VIEW_COUNT; ++i) {
        CSMap2DView* map = views[i] ? views[i]->Get2DMapView() : nullptr;
        if (map && map->mapKind == type)
            wanted = i;
    }
    if (wanted < 0)
        return;
    if (firstMap)
        AutoSwitchViews(CPoint(firstMap->viewport, wanted));
    else if (topShown)
        AutoSwitchViews(CPoint(VIEW_TOP, wanted));
    else if (leftShown)
        AutoSwitchViews(CPoint(VIEW_LEFT, wanted));
}

// Each panel in turn receives the free rectangle and the running dock state left by the panels
// before it, so the result depends on panel order. All of that state is reset first, which makes
// repeated calls start from the whole window.
void CGUIRectManager::ComputeLayout()
{
    CSize window = WindowSize();
    freeRect = CRect(0, 0, window.cx, window.cy);
    dockY[0] = dockY[1] = 0;
    dockLast[0] = dockLast[1] = nullptr;
    for (int i = 0; i < panelCount; ++i)
        panels[i]->UpdateDynamicRect(&freeRect, dockY, dockLast);
    // Stretching waits until every panel has been updated, because only then is the last panel of
    // each dock known.
    for (auto* last : dockLast)
        if (last)
            last->Stretch();
    // Point searches call this often, so the redraw is requested only when the free area really
    // differs from the one last seen.
    if (freeRect != lastFreeRect) {
        if (pTheApp)
            pTheApp->RequestBaseRender();
        lastFreeRect = freeRect;
        // Every view moved: none may keep its picture, focus or not. The
        // render applies it; input taken before then only asks for it.
        gFrame.DamageWhole();
    }
}

bool CGUIRectManager::TakeWholeDamage()
{
    if (!gFrame.TakeWhole())
        return false;
    DirtyViewManager_SetDirtyViewFlags();
    singleView = nullptr;
    // The bits go into both words: the render now running reads the editor's flags, while dirty
    // carries requests for the application's render step. The focus view is dropped above so that
    // it cannot hold the other views back.
    dirty |= kPassAll;
    if (CEditor::Get())
        CEditor::Get()->renderFlags |= kPassAll;
    // Every pixel is drawn afresh; with MORVA_FRAME_SENTINEL set, one that
    // nothing draws shows in magenta.
    static bool const sentinel = std::getenv("MORVA_FRAME_SENTINEL") != nullptr;
    D3DCOLOR const ground = sentinel ? kSentinelColour : gGUIRenderManager.GetColour(GUI_COL_VIEW_BACK);
    if (gD3D)
        gD3D->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, ground, 0.0f, 0);
    return true;
}

void CGUIRectManager::MarkScenePass()
{
    for (int i = 0; i < activeCount; ++i)
        if (activeViews[i]->MayDrawScene())
            activeViews[i]->MarkSceneDirty();
}

unsigned CGUIRectManager::HeldBackViews()
{
    unsigned held = 0;
    for (int i = 0; i < activeCount; ++i) {
        CSView* view = activeViews[i];
        // The bit position is the view number, so a held-back top view, number 6, contributes 64.
        if (view->HasArea() && view->IsSceneDirty() && !view->MayDrawScene())
            held |= 1u << view->viewport;
    }
    return held;
}

bool CGUIRectManager::HoldsBackParts()
{
    for (int i = 0; i < activeCount; ++i) {
        CSView* view = activeViews[i];
        if (view->HasArea() && !view->MayDrawScene() && view->PartPending())
            return true;
    }
    return false;
}

bool CGUIRectManager::HasFloatingContent()
{
    if (floater || (CModalMgr::Get() && CModalMgr::Get()->dialog))
        return true;
    for (int i = 0; i < panelCount; ++i)
        if (!panels[i]->IsDocked() && !panels[i]->IsHidden())
            return true;
    return false;
}

void CGUIRectManager::ClearOutsideViews()
{
    if (!gD3D)
        return;
    // The views tile the free area; the docked columns and any strip the
    // panels leave above or below it are what remains.
    CSize const window = WindowSize();
    CRect const f = freeRect;
    // The strips above and below span the full window width and the side strips only the height
    // between them, so none overlap. With a 1000 by 800 window and a free area from x 158 to 842
    // at full height, the first two are empty and dropped, leaving 0 to 158 and 842 to 1000.
    D3DRECT const around[4] = {
        {0, 0, int32_t(window.cx), int32_t(f.top)},
        {0, int32_t(f.bottom), int32_t(window.cx), int32_t(window.cy)},
        {0, int32_t(f.top), int32_t(f.left), int32_t(f.bottom)},
        {int32_t(f.right), int32_t(f.top), int32_t(window.cx), int32_t(f.bottom)},
    };
    D3DRECT rects[4];
    uint32_t n = 0;
    for (D3DRECT const& r : around)
        if (r.x2 > r.x1 && r.y2 > r.y1)
            rects[n++] = r;
    // A count of zero with no rectangles is Direct3D's way of clearing the whole target, so an
    // empty list must not lead to a clear at all.
    if (n > 0)
        gD3D->Clear(n, rects, D3DCLEAR_TARGET, gGUIRenderManager.GetColour(GUI_COL_VIEW_BACK), 1.0f, 0);
}

void CGUIRectManager::Render()
{
    ComputeLayout();
    // Comes directly after the layout so that a changed free area is redrawn whole in this same
    // render, and before the GUI bit is examined, because it may set it.
    TakeWholeDamage();
    CEditor* editor = CEditor::Get();
    if (gFrame.NoteFloating(HasFloatingContent()) && editor)
        editor->renderFlags |= kPassGui;
    // Panels that show something else, and controls drawn alone that
    // changed, are drawn as parts of the panels, and the views' controls
    // that changed over their kept pictures, unless a GUI pass comes
    // anyway; what cannot be asks for the pass before the views decide
    // what they draw.
    SDamageRects panelParts;
    // If PanelParts answers false, its list may be half filled. That does no harm, since the GUI
    // bit set here keeps RenderPanelParts from being called below.
    if (editor && !(editor->renderFlags & kPassGui) && (!PanelParts(&panelParts) || !ViewControlsReady()))
        editor->renderFlags |= kPassGui;
    // Without a GUI pass (nor a whole redraw or floating content, which
    // bring one) nothing draws outside the views but the panels' parts.
    if (editor && !(editor->renderFlags & kPassGui))
        gFrame.OnlyViewsDraw();
    // A GUI pass draws the views' controls over their kept pictures and the
    // panels over a cleared background; the views' insides are not cleared.
    if (editor && (editor->renderFlags & kPassGui))
        ClearOutsideViews();
    if (CScene::Get())
        CScene::Get()->UpdateMatrices();
    // Each step for every view before the next: the copies of the views'
    // pictures wait for the rasteriser once a render, not once a view.
    bool lays[kMaxActiveViews] = {};
    // The answer is kept for each view because its controls are laid only after KeepPicture has
    // run for all of them; laying them earlier would put controls into the kept pictures.
    for (int i = 0; i < activeCount; ++i)
        lays[i] = activeViews[i]->DrawPicture();
    for (int i = 0; i < activeCount; ++i)
        activeViews[i]->KeepPicture();
    // Read again after the decisions above, which may have raised the GUI bit. During a GUI pass a
    // view that answered false is not asked for changed controls alone.
    bool const gui = editor && (editor->renderFlags & kPassGui);
    for (int i = 0; i < activeCount; ++i) {
        if (lays[i])
            activeViews[i]->LayControls();
        else if (!gui)
            activeViews[i]->LayChangedControls();
    }
    extraViewsRequest = 0;

    // Panels, chooser and dialog are drawn without depth writes, so their order alone decides what
    // covers what. The call goes through the manager's own setter so that a value set by ForceZ
    // still holds.
    SetRenderState(D3DRS_ZWRITEENABLE, 0);
    if (editor && !(editor->renderFlags & kPassGui))
        RenderPanelParts(panelParts);
    // Drawing runs from the last panel to the first, so where panels overlap, panel 0 ends on top.
    // The point search tries panel 0 first and floating before docked, so keep the two orders
    // opposite or clicks will reach a covered panel.
    for (int i = panelCount - 1; i >= 0; --i)
        if (panels[i]->IsDocked())
            panels[i]->Render();
    for (int i = panelCount - 1; i >= 0; --i)
        if (!panels[i]->IsDocked())
            panels[i]->Render();
    RenderFloaterRect();
    if (CModalMgr::Get() && CModalMgr::Get()->dialog)
        CModalMgr::Get()->dialog->Render();
    SetRenderState(D3DRS_ZWRITEENABLE, 1);
}

// Each call starts an empty collector, so the number depends on this panel alone and can be
// compared with its own entry in panelDrawn.
uint64_t CGUIRectManager::PanelDigest(int i)
{
    CShownValues shown;
    panels[i]->NoteShown(shown);
    return shown.Digest();
}

uint64_t CGUIRectManager::ShownDigest()
{
    CShownValues shown;
    for (int i = 0; i < panelCount; ++i)
        panels[i]->NoteShown(shown);
    return shown.Digest();
}

// Sets the baseline that PanelsStale and PanelParts compare against. Calling it without having
// drawn the panels would hide their changes from both.
void CGUIRectManager::NotePanelsDrawn()
{
    for (int i = 0; i < panelCount; ++i)
        panelDrawn[i] = PanelDigest(i);
}

bool CGUIRectManager::PanelsStale()
{
    for (int i = 0; i < panelCount; ++i)
        if (PanelDigest(i) != panelDrawn[i])
            return true;
    if (dragView)
        return false;
    for (int i = 0; i < panelCount; ++i) {
        bool inside = true;
        // AloneStale has to be evaluated first, because it fills in the flag that the second half
        // of the test reads.
        if (!panels[i]->IsHidden() && (AloneStale(i, &inside) || !inside))
            return true;
    }
    return false;
}

bool CGUIRectManager::AloneStale(int i, bool* inside)
{
    // The list is scratch: only whether anything was added matters here, since callers that draw
    // use the whole panel rectangle.
    SDamageRects own;
    *inside = panels[i]->AddStaleAlone(own, panels[i]->GetRect());
    return own.count > 0;
}

// Works in three steps: panels whose digest changed, then panels with stale controls drawn alone,
// then a check of the joined parts. A false answer at any step means a full GUI pass is needed.
bool CGUIRectManager::PanelParts(SDamageRects* parts)
{
    *parts = SDamageRects();
    for (int i = 0; i < panelCount; ++i) {
        CSDockablePanel* panel = panels[i];
        if (PanelDigest(i) == panelDrawn[i])
            continue;
        // A drag's steps draw its view alone; a panel that follows it is
        // drawn by the pass it asks. A press's own render (a click that
        // selects) draws it as a part.
        if (!panel->IsDocked() || singleView)
            return false;
        // A docked panel that changed while hidden needs no part, as it has nothing on screen to
        // repair.
        if (!panel->IsHidden())
            parts->Add(panel->GetRect());
    }
    if (dragView)
        return true;
    for (int i = 0; i < panelCount; ++i) {
        CSDockablePanel* panel = panels[i];
        if (panel->IsHidden())
            continue;
        bool inside = true;
        bool const stale = AloneStale(i, &inside);
        if (!inside || (stale && !panel->IsDocked()))
            return false;
        // The whole panel: multisampled, the renderer colours the pixels
        // beside a part's left and bottom edges for all the scissor box, and
        // the blended skin would go over them twice; beside the panel's own
        // edges it draws nothing.
        if (stale)
            parts->Add(panel->GetRect());
    }
    // Parts joined across panels may reach over the views between them.
    for (int k = 0; k < parts->count; ++k) {
        // Each part must fit inside one visible docked panel. If parts from a left and a right
        // dock were joined into one reaching from x 0 to 1000, no panel would hold it, and drawing
        // it would clear the views in between.
        bool within = false;
        for (int i = 0; i < panelCount && !within; ++i)
            within = panels[i]->IsDocked() && !panels[i]->IsHidden() && RectHolds(panels[i]->GetRect(), parts->rect[k]);
        if (!within)
            return false;
    }
    return true;
}

void CGUIRectManager::RenderPanelParts(SDamageRects const& parts)
{
    // Only a panel lying wholly inside a part is recorded as up to date; one that is merely
    // touched has been redrawn in part and must keep its old digest. The arguments are the reverse
    // of the check in PanelParts, which asks whether a panel holds the part.
    for (int i = 0; i < panelCount; ++i)
        for (int k = 0; k < parts.count; ++k)
            if (panels[i]->IsDocked() && RectHolds(parts.rect[k], panels[i]->GetRect()))
                panelDrawn[i] = PanelDigest(i);
    if (!gD3D)
        return;
    for (int k = 0; k < parts.count; ++k) {
        CRect const& part = parts.rect[k];
        // The scissor box confines every panel that meets the part to its pixels, so neighbours
        // are repaired without spilling over. It is switched off again after each part, or the
        // floating panels and dialog drawn later would be clipped.
        gD3D->SetScissorRect(&part);
        gD3D->SetRenderState(D3DRS_SCISSORTESTENABLE, 1);
        D3DRECT const cleared{int32_t(part.left), int32_t(part.top), int32_t(part.right), int32_t(part.bottom)};
        gD3D->Clear(1, &cleared, D3DCLEAR_TARGET, gGUIRenderManager.GetColour(GUI_COL_VIEW_BACK), 1.0f, 0);
        // Uses the same last-to-first order as a full pass, so overlapping panels look the same
        // whichever way they were drawn.
        for (int i = panelCount - 1; i >= 0; --i)
            if (panels[i]->IsDocked() && RectsMeet(panels[i]->GetRect(), part))
                panels[i]->RenderPart();
        gD3D->SetRenderState(D3DRS_SCISSORTESTENABLE, 0);
        gFrame.NoteDrawn(part);
    }
}

bool CGUIRectManager::ViewControlsReady()
{
    for (int i = 0; i < activeCount; ++i)
        if (!activeViews[i]->ControlsPartReady())
            return false;
    return true;
}

bool CGUIRectManager::FindMessageGenerator(CPoint const& pt, CSMessageGenerator** out)
{
    ComputeLayout();
    // The dialog's answer is final even when it is false, so a click beside an open dialog does
    // not reach the panels or views behind it.
    if (CModalMgr::Get() && CModalMgr::Get()->dialog)
        return CModalMgr::Get()->dialog->FindMessageGenerator(pt, out);
    // An open chooser lies over everything else.
    if (floater && floater->FindMessageGenerator(pt, out))
        return true;
    // The first round takes the floating panels and the second the docked ones, matching what is
    // visibly on top.
    for (int docked = 0; docked < 2; ++docked)
        for (int i = 0; i < panelCount; ++i)
            if (panels[i]->IsDocked() == (docked == 1) && panels[i]->FindMessageGenerator(pt, out))
                return true;
    for (int i = 0; i < activeCount; ++i)
        if (activeViews[i]->FindMessageGenerator(pt, out))
            return true;
    return false;
}

int CGUIRectManager::GetGUIRectType(CPoint const& pt, bool* overView)
{
    ComputeLayout();
    *overView = false;
    // Over a panel the answer is GUI with overView still false, whereas a control belonging to a
    // view also answers GUI but sets overView. Callers can tell the two apart only by that flag.
    for (int i = 0; i < panelCount; ++i)
        if (panels[i]->OverPanel(pt))
            return kTypeGui;
    int type = 0;
    for (int i = 0; i < activeCount; ++i) {
        CSView* view = activeViews[i];
        if (view->OverPanel(pt)) {
            *overView = true;
            return kTypeGui;
        }
        if (view->HitTest(pt)) {
            type = view->GetGUIRectType();
            *overView = true;
        }
    }
    return type;
}

bool CGUIRectManager::SetGUICursor(CPoint const& pt)
{
    // While the mouse is captured the cursor is left as it is, and false tells the caller not to
    // set one either.
    if (gpWindowsGUI && gpWindowsGUI->captured)
        return false;
    bool overView = false;
    int type = GetGUIRectType(pt, &overView);
    if (type == kTypeGui) {
        if (gpToolManager)
            gpToolManager->SetDefaultCursor();
    } else if (type != 0) {
        if (gpToolManager)
            gpToolManager->SetToolCursor();
    }
    return type == 0;
}

void CGUIRectManager::ShowToolTip(CPoint const& pt)
{
    ComputeLayout();
    // The old text is kept for comparison at the end. Moving within a control that gives the same
    // text updates toolTipPoint but does not show the tip again; a different text does.
    SString old = toolTipText;
    toolTipText = "";
    bool found = floater && floater->FindToolTip(pt, &toolTipText);
    for (int docked = 0; docked < 2 && !found; ++docked)
        for (int i = 0; i < panelCount && !found; ++i)
            if (panels[i]->IsDocked() == (docked == 1) && !panels[i]->IsHidden())
                found = panels[i]->FindToolTip(pt, &toolTipText);
    for (int i = 0; i < activeCount && !found; ++i)
        found = activeViews[i]->FindToolTip(pt, &toolTipText);
    if (found)
        toolTipPoint = pt;
    if (!toolTipText.IsEmpty() && toolTipText != old)
        toolTip.Show(toolTipText, pt);
}

void CGUIRectManager::HideToolTip()
{
    if (toolTipText.IsEmpty())
        return;
    toolTipText = "";
    toolTip.Hide();
}

bool CGUIRectManager::GetHidePanel(long i)
{
    // A number outside the panels answers false, the same as a visible panel.
    if (i < 0 || i >= panelCount)
        return false;
    return panels[i]->IsHidden();
}

// Takes effect on the device at once and stays in force for later calls through SetRenderState
// until ReleaseZ. After ForceZ(0), for example, Render's closing request to enable depth writes is
// still sent as 0. ReleaseZ changes no device state itself; the next request does.
void CGUIRectManager::ForceZ(unsigned long value)
{
    forceZ = true;
    forcedZ = value;
    if (gD3D)
        gD3D->SetRenderState(D3DRS_ZWRITEENABLE, value);
}

void CGUIRectManager::SetRenderState(unsigned long state, unsigned long value)
{
    if (state == D3DRS_ZWRITEENABLE && forceZ)
        value = forcedZ;
    if (gD3D)
        gD3D->SetRenderState(state, value);
}

void CGUIRectManager::RenderFloaterRect()
{
    if (floater)
        floater->RenderFloater();
}

long CGUIRectManager::ViewUnder(CPoint const& pt)
{
    ComputeLayout();
    for (int i = 0; i < activeCount; ++i)
        if (activeViews[i]->HitTest(pt))
            return activeViews[i]->viewport;
    return -1;
}

long CGUIRectManager::LookupViewType(CGUIRect* view)
{
    // Compares addresses and skips empty entries, so a null argument matches nothing and ends in
    // the assertion like any foreign rectangle.
    for (long i = 0; i < VIEW_COUNT; ++i)
        if (views[i] && views[i] == view)
            return i;
    SASSERT(false);
    return -1;
}

SString CGUIRectManager::GetViewName(long viewport)
{
    return ValidView(viewport) && views[viewport] ? views[viewport]->name : SString();
}

CSMessageListener* CGUIRectManager::GetViewListener(SString const& viewName)
{
    // Searches the shown views only, so the name of an existing view that the layout leaves out
    // gives null.
    for (int i = 0; i < activeCount; ++i)
        if (activeViews[i]->name == viewName)
            return activeViews[i];
    return nullptr;
}

CCamera* CGUIRectManager::GetPerspCamera()
{
    // The cast gives null for an empty entry as well as for a view of another kind. The camera
    // returned is a member of the view, so the pointer lasts only until the views are deleted.
    auto* view = dynamic_cast<CS3DView*>(views[VIEW_PERSPECTIVE]);
    return view ? &view->camera : nullptr;
}

CCamera* CGUIRectManager::GetCameraCamera()
{
    auto* view = dynamic_cast<CS3DView*>(views[VIEW_CAMERA]);
    return view ? &view->camera : nullptr;
}

void CGUIRectManager::ResetViews()
{
    // The last five map views keep their placement.
    for (int i = 0; i <= VIEW_FIRST_MAP + 1; ++i)
        if (views[i])
            views[i]->Init(i);
    dirty |= kPassBase;
}

// Arguments arrive as text and are converted for each word. START and END are accepted without
// effect, and any other unknown word is reported through NotTaken.
void CGUIRectManager::ExecuteAction(SString const& action, SString const& args)
{
    if (action == "HidePanels") {
        hideAll = DataToBool(args);
        dirty |= kPassGui;
        RenderAuto("HideGUI");
    } else if (action == "HidePanel") {
        CPoint p = DataToCPoint(args);
        if (p.x < 0) {
            CX_Trace("GUIManager: HidePanel %ld ignored", p.x);
            return;
        }
        // The first number is the panel and the second its state: (2, 1) hides panel 2, and any
        // second number other than 1 shows it. A number past the last panel changes no panel but
        // still asks for a redraw.
        if (p.x < panelCount)
            panels[p.x]->SetHidden(p.y == 1);
        dirty |= kPassGui;
        RenderAuto("HideGUI");
    } else if (action == "SetViewLayout") {
        CPoint p = DataToCPoint(args);
        // Checked before the layout changes, so a bad view number leaves the screen as it was.
        if (!ValidView(p.y)) {
            CX_Trace("GUIManager: SetViewLayout with no view %ld ignored", p.y);
            return;
        }
        ChangeLayout(p.x);
        // The single-view layout always starts with view 0, and the exchange then puts the wanted
        // view there: (0, 4) ends with the left view filling the area. For other layouts the
        // second number is checked but not used.
        if (p.x == 0 && p.y != 0)
            AutoSwitchViews(CPoint(0, p.y));
    } else if (action == "SwitchViews") {
        AutoSwitchViews(DataToCPoint(args));
    } else if (action == "Reset") {
        if (args == "AllViews")
            ResetViews();
    } else if (action != "START" && action != "END") {
        NotTaken();
    }
}

// ----------------------------------------------------------------------------

void DirtyGui(long bits)
{
    if (gpGUIRectManager)
        gpGUIRectManager->SetDirtyRenderFlag(static_cast<unsigned long>(bits));
}

void GUIRectManager_ShowToolTip(CPoint const& point)
{
    if (gpGUIRectManager)
        gpGUIRectManager->ShowToolTip(point);
}

void GUIRectManager_HideToolTip()
{
    if (gpGUIRectManager)
        gpGUIRectManager->HideToolTip();
}

void GUIRectManager_SetGUICursor(CPoint const& point)
{
    if (gpGUIRectManager)
        gpGUIRectManager->SetGUICursor(point);
}
