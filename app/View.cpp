#include "app/View.h"

#include "app/Editor.h"
#include "app/Misc.h"
#include "app/ToolManager.h"
#include "foundation/NumberText.h"
#include "gui/ChooserButtons.h"
#include "gui/GUIRectManager.h"
#include "gui/GUIRenderPrimitives.h"
#include "gui/Panel.h"
#include "gui/TextMenuControls.h"
#include "gui/WindowsGUI.h"
#include "render/FrameDamage.h"
#include "render/GLDevice.h"
#include "scene/MessageRouter.h"
#include "scene/Scene.h"

#include <algorithm>
#include <cmath>

int gRender4x = 1;
bool gRenderAlphaChannel = false;

namespace {
// The clip-plane switch the scene passes set; off once a view is done.
constexpr uint32_t kRenderStateClipPlanes = 152;
// The debug counters: labels left of the middle, numbers right of it, one
// row each.
constexpr long kCounterLabelX = -30, kCounterValueX = 60, kCounterRow = 16;
// The vertex format the scene passes start from without shaders.
constexpr uint32_t kSceneFVF = FVF_XYZ_NORMAL_UV;
constexpr uint32_t kTransformWorld = 256;

// The corner controls' places and sizes.
CPoint const kViewMenuAt{19, 3};
CPoint const kMenuSize{72, 16};
CPoint const kActivityMenuAt{-92, -16};
struct ViewKindButton {
    char const* text;
    long y, first, last;
};
const ViewKindButton kViewKindButtons[] = {
    {"3D View", 3, VIEW_PERSPECTIVE, VIEW_BOTTOM},
    {"Light", 19, VIEW_FIRST_MAP, VIEW_FIRST_MAP + 1},
    {"Texture", 35, VIEW_FIRST_MAP + 2, VIEW_LAST_MAP},
};
constexpr long kViewKindX = -52;

void ClearScreenRect(CRect const& r, unsigned long flags, D3DCOLOR colour, float z, uint32_t stencil = 0)
{
    if (!gD3D || r.Width() <= 0 || r.Height() <= 0)
        return;
    D3DRECT d{int32_t(r.left), int32_t(r.top), int32_t(r.right), int32_t(r.bottom)};
    gD3D->Clear(1, &d, flags, colour, z, stencil);
}

bool Option(int n)
{
    return g_options && g_options[n];
}

// How far past its outline a line, a point or a multisampled edge may
// colour pixels.
constexpr float kDrawingReach = 3.0f;
// How far past a part a scissor box keeps its edges, when the depth keeps
// the scene inside the part.
constexpr long kScissorMargin = 2;
// Bounds far off the window are held here, where a long holds them.
constexpr float kFarPixels = 1.0e6f;
// What a part costs against the whole scene, at four samples a pixel on
// this renderer (bench/viewparts_bench.cpp): a share for each rectangle's
// scene passes (the items that meet it drawn again) and a share for the
// pixels it covers. A part of one rectangle costs 0.14 of the whole at 5% of
// the view, 0.6 at half, 0.86 at all of it; eight small ones 0.46.
constexpr double kRectangleCost = 0.05, kPixelsCost = 0.8;
// Past this the whole scene is drawn instead: it costs little more, and
// keeps a picture for GUI passes to put back where a part leaves it stale.
constexpr double kWholeCost = 0.8;
} // namespace

CRect PixelBounds(float left, float top, float right, float bottom)
{
    auto const pixel = [](float v) { return std::isfinite(v) ? long(std::clamp(v, -kFarPixels, kFarPixels)) : 0L; };
    return CRect(pixel(std::floor(left - kDrawingReach)), pixel(std::floor(top - kDrawingReach)),
                 pixel(std::ceil(right + kDrawingReach)), pixel(std::ceil(bottom + kDrawingReach)));
}

float ClampViewZoom(float z, float fallback)
{
    if (!std::isfinite(z) || z <= 0.0f)
        return fallback;
    return std::clamp(z, CCamera::kMinZoom, CCamera::kMaxZoom);
}

char const* PaintToolAction(long tool)
{
    switch (tool) {
    case kPaintTool: return "Paint";
    case kSmoothTool: return "Smooth";
    case kDropperTool: return "DropperColour";
    default: return "Unknown";
    }
}

// ----------------------------------------------------------------------------
// The menus. Separator rows carry no command: they are drawn, never sent.

CMenuOption MO_ViewMenu[6] = {
    {MENU_3D_ONLY | MENU_VIEW_LISTENER, "Load Background", "Background:Load"},
    {MENU_3D_ONLY | MENU_VIEW_LISTENER, "Clear Background", "Background:Clear"},
    {0, "Overlay Background", "!Editor:Background:Overlay"},
    {0, "-", ""},
    {MENU_VIEW_LISTENER, "Reset View", "Reset:View"},
    {0, "Reset All Views", "!GUIManager:Reset:AllViews"},
};

CMenuOption MO_FileMenu[15] = {
    {0, "New", "!Scene:File:Clear"},
    {0, "------", ""},
    {0, "Open...", "!Scene:File:Open"},
    {0, "Merge...", "!Scene:File:Merge"},
    {0, "------", ""},
    {0, "Save...", "!Scene:File:Save"},
    {0, "Export...", "!Scene:File:Export"},
    {0, "Export Sculpties", "!Scene:File:ExportSculptie"},
    {0, "------", ""},
    {0, "Run Script...", "!Misc:Script:Playback"},
    {0, "Record Script...", "!Misc:Script:Record"},
    {0, "Stop Recording...", "!Misc:Script:Stop"},
    {0, "------", ""},
    {0, "Image Inflate", "!Misc:Image:Inflate"},
    {0, "Quick Merge All", "!Misc:Merge:All"},
};

CMenuOption MO_ObjectMenu[7] = {
    {0, "Merge Group", "!?SelectedObject:Mesh:SMerge"},
    {0, "------", ""},
    {0, "Delete", "!Scene:Delete:Selected"},
    {0, "------", ""},
    {MENU_SAVE_SELECTION, "Paste Material", "!?SelectedObject:Paste:Material"},
    {MENU_SAVE_SELECTION, "Paste Properties", "!?SelectedObject:Paste:Properties"},
    {0, "Deselect", "!Scene:Close:Object"},
};

CMenuOption MO_CurveMenu[15] = {
    {0, "Delete", "!Scene:Delete:Selected"},
    {0, "------", ""},
    {MENU_SAVE_SELECTION, "Smooth", "!?SelectedObject:Smooth:Curve"},
    {0, "------", ""},
    {MENU_SAVE_SELECTION, "Straight Line", "!?SelectedObject:Beautify:Straight Line"},
    {MENU_SAVE_SELECTION, "Semi-Circle", "!?SelectedObject:Beautify:Semi-Circle"},
    {MENU_SAVE_SELECTION, "Semi-Ellipse", "!?SelectedObject:Beautify:Semi-Ellipse"},
    {MENU_SAVE_SELECTION, "Circle-Arc", "!?SelectedObject:Beautify:Circle-Arc"},
    {MENU_SAVE_SELECTION, "Ellipse-Arc", "!?SelectedObject:Beautify:Ellipse-Arc"},
    {MENU_SAVE_SELECTION, "Bezier-Curve", "!?SelectedObject:Beautify:Bezier-Curve"},
    {0, "------", ""},
    {MENU_SAVE_SELECTION, "Clone", "!?SelectedObject:Clone:Curve"},
    {MENU_SAVE_SELECTION, "Mirror Clone", "!?SelectedObject:Clone:MirrorCurve"},
    {0, "------", ""},
    {0, "Deselect", "!Scene:Close:Object"},
};

CMenuOption MO_PaintMenu[8] = {
    {MENU_PAINT_LISTENER, "Delete", "!PaintBox:Delete:Map"},
    {MENU_PAINT_LISTENER, "Flood Fill", "!PaintBox:Fill:Paint"},
    {MENU_PAINT_LISTENER, "Add Children", "!PaintBox:Children:Add"},
    {MENU_PAINT_LISTENER, "Subtract Children", "!PaintBox:Children:Sub"},
    {0, "------", ""},
    {MENU_PAINT_LISTENER, "Save Image", "!PaintBox:File:Save"},
    {0, "------", ""},
    {MENU_PAINT_LISTENER, "Load Image", "!PaintBox:File:Load"},
};

// ----------------------------------------------------------------------------
// CSView

CSView::CSView(SString const& rectName) : CGUIRect(rectName)
{
    name = "View";
    AddChild(new CSMultiViewLayoutButton(this, CPoint(0, 0)));
    AddChild(new CSViewMenuControl(this, kViewMenuAt, kMenuSize, MO_ViewMenu, 6, "View"));
    for (ViewKindButton const& b : kViewKindButtons)
        AddChild(new CSMultiViewTypeButton(this, CPoint(kViewKindX, b.y), b.text, b.first, b.last));
    AddChild(new CSViewActivityMenuControl(this, 1, kActivityMenuAt, kMenuSize, MO_ObjectMenu, 7, "Object"));
    AddChild(new CSViewActivityMenuControl(this, 2, kActivityMenuAt, kMenuSize, MO_CurveMenu, 15, "Curve"));
    AddChild(new CSViewActivityMenuControl(this, 3, kActivityMenuAt, kMenuSize, MO_PaintMenu, 8, "Paint"));
    AddChild(new CSViewActivityMenuControl(this, 0, kActivityMenuAt, kMenuSize, MO_FileMenu, 15, "File"));
}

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

void CSView::FinishToolRow(CToolDesc const& row)
{
    if (!gpMessageRouter)
        return;
    if (!row.command.IsEmpty())
        gpMessageRouter->EmitInstantMessage(row.command);
    if ((row.flags & TF_FOLLOW_UP) && gpToolManager) {
        gpToolManager->selectedTool = row.followUpTool;
        gpToolManager->SetToolCursor();
    }
    gpMessageRouter->ClearActiveListener();
}

bool CSView::HasArea()
{
    CRect const r = GetActiveRect();
    return r.Width() > 0 && r.Height() > 0;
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
    if (action == "Reset") {
        if (args == "View")
            Init(viewport);
    } else if (action != "START" && action != "END") {
        NotTaken();
    }
}

bool CSView::On_MouseDown(EMouseButton button, CPoint const& pt)
{
    if (!dragging && gpGUIRectManager)
        gpGUIRectManager->dragView = this;
    return CSMouseMessageGenerator::On_MouseDown(button, pt);
}

bool CSView::On_MouseUp(CPoint const& pt)
{
    bool const held = CSMouseMessageGenerator::On_MouseUp(pt);
    if (!dragging && gpGUIRectManager && gpGUIRectManager->dragView == this)
        gpGUIRectManager->dragView = nullptr;
    return held;
}

void CSView::Focus()
{
    if (gpGUIRectManager)
        gpGUIRectManager->singleView = this;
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

void CSView::PrepareScreen(bool clearTarget, bool clearDepth)
{
    // The cameras map their clip square onto the rectangle, but a scene
    // zoomed in, a map panned off centre or a brush at the edge would still
    // reach past it: the scissor box keeps every pass inside.
    if (gD3D) {
        CRect const r = GetActiveRect();
        gD3D->SetScissorRect(&r);
        gD3D->SetRenderState(D3DRS_SCISSORTESTENABLE, 1);
    }
    ClearRect(clearTarget, clearDepth, 1.0f);
    SetupClipPlanes();
}

void CSView::PrepareForBaseActiveRender(bool clearTarget, bool clearDepth)
{
    RenderBorder();
    PrepareScreen(clearTarget, clearDepth);
    PrepareForRender();
}

void CSView::CleanUpScreen()
{
    if (gD3D)
        gD3D->SetRenderState(D3DRS_SCISSORTESTENABLE, 0);
    ClearScreenRect(GetActiveRect(), D3DCLEAR_ZBUFFER, 0, 0.0f);
    if (gD3D)
        gD3D->SetRenderState(kRenderStateClipPlanes, 0);
}

bool CSView::IsSceneDirty() const
{
    return g_DirtyViewManager.GetDirtyViewFlag(viewport) || g_DirtyViewManager.GetDirtyLineFlag(viewport);
}

void CSView::MarkSceneDirty()
{
    g_DirtyViewManager.SetDirtyViewFlag(viewport);
}

void CSView::PrepareStencil()
{
    if (!gD3D)
        return;
    gD3D->SetRenderState(D3DRS_STENCILENABLE, 1);
    gD3D->SetRenderState(D3DRS_STENCILFUNC, D3DCMP_EQUAL);
    gD3D->SetRenderState(D3DRS_STENCILREF, 1);
}

void CSView::ClearRectStencil(bool target, bool depth, float z, uint8_t stencil)
{
    unsigned long const flags =
        D3DCLEAR_STENCIL | (target ? D3DCLEAR_TARGET : 0) | (depth ? D3DCLEAR_ZBUFFER : 0);
    ClearScreenRect(GetActiveRect(), flags, gGUIRenderManager.GetColour(GUI_COL_VIEW_CLEAR), z, stencil);
}

void CSView::CleanUpStencil()
{
    ClearRectStencil(false, false, 1.0f, 0);
    if (!gD3D)
        return;
    gD3D->SetRenderState(D3DRS_STENCILENABLE, 0);
    gD3D->SetRenderState(D3DRS_STENCILFUNC, D3DCMP_ALWAYS);
}

void CSView::RenderDebugCounters()
{
    struct Counter {
        char const* label;
        unsigned value;
    } const counters[] = {
        {"RenderFrame:", renderFrameCount}, {"Base:", baseCount}, {"Active:", activeCount}, {"GUI:", guiCount}};
    CRect const r = GetActiveRect();
    long const centre = (r.left + r.right) / 2;
    long y = r.top;
    for (Counter const& c : counters) {
        gGUIRenderManager.RenderViewText(c.label, CPoint(centre + kCounterLabelX, y));
        gGUIRenderManager.RenderViewText(ToString(c.value).c_str(), CPoint(centre + kCounterValueX, y));
        y += kCounterRow;
    }
}

bool CSView::MayDrawScene()
{
    CGUIRectManager* gui = gpGUIRectManager;
    if (!gui || !gui->singleView || gui->singleView == this)
        return true;
    if (gPlayingScript)
        return false;
    if (gui->extraViewsRequest) {
        gui->extraViews = 1;
        return false;
    }
    return gui->extraViews && (IsPersp() || IsActiveTexture());
}

bool CSView::MayDrawPart()
{
    // A drag's other views draw its parts in its own render; a script's
    // redraws are its own.
    return MayDrawScene() || !gPlayingScript;
}

bool CSView::ShowsPart(SViewPart const& part)
{
    return part.unbounded || !IsRectEmpty(&part.pixels);
}

bool CSView::PartPixels(SViewPart const& part, SDamageRects* pixels)
{
    if (part.unbounded)
        return false;
    pixels->Add(part.pixels);
    return true;
}

bool CSView::PartMeetsControls(CRect const& pixels)
{
    // Controls are blended over the scene: drawn again over samples they
    // already cover, beside a scissor box, they would darken. A control
    // draws inside its rectangle and, multisampled, in the column along its
    // right edge: a part within a pixel of it on any side meets it.
    for (long i = 0; i < children.GetSize(); ++i) {
        CRect r = children[i]->GetRect();
        r.InflateRect(1, 1);
        if (!children[i]->IsHidden() && RectsMeet(r, pixels))
            return true;
    }
    return false;
}

bool CSView::PartPending()
{
    SViewPart const& part = gFrame.ViewPart(viewport);
    return part.Any() && ShowsPart(part);
}

bool CSView::PartInside(SDamageRects* rects)
{
    // A clear colour seen through would not be the same after an exact
    // clear.
    if ((gGUIRenderManager.GetColour(GUI_COL_VIEW_CLEAR) >> 24) != 0xFF)
        return false;
    SDamageRects pixels;
    if (!PartPixels(gFrame.ViewPart(viewport), &pixels))
        return false;
    CRect const inside = GetActiveRect();
    for (int i = 0; i < pixels.count; ++i) {
        CRect r;
        if (IntersectRect(&r, &pixels.rect[i], &inside))
            rects->Add(r);
    }
    return true;
}

bool CSView::CoversMost(SDamageRects const& rects)
{
    // Joined where they overlap, the rectangles share no pixel.
    double covered = 0;
    for (int i = 0; i < rects.count; ++i)
        covered += double(rects.rect[i].Width()) * double(rects.rect[i].Height());
    CRect const inside = GetActiveRect();
    double const share = covered / std::max(double(inside.Width()) * double(inside.Height()), 1.0);
    return kRectangleCost * rects.count + kPixelsCost * share > kWholeCost;
}

bool CSView::LaysControls()
{
    return !(Option(OP_EXPERT_GUI) && !(gpWindowsGUI && HitTest(gpWindowsGUI->mousePoint)));
}

void CSView::AddControlRects(SDamageRects* rects)
{
    for (int i = 0; i < controlsLaid.count; ++i)
        rects->Add(controlsLaid.rect[i]);
    if (!LaysControls())
        return;
    // Multisampled, a control colours the column along its right edge.
    CRect const inside = GetActiveRect();
    for (long i = 0; i < children.GetSize(); ++i) {
        CRect r = children[i]->GetRect();
        r.InflateRect(1, 1);
        if (!children[i]->IsHidden() && IntersectRect(&r, &r, &inside))
            rects->Add(r);
    }
}

bool CSView::DrawUnderControls()
{
    // Floating content lay anywhere over the view.
    if (gFrame.FloatingCovers())
        return false;
    SDamageRects rects;
    if (!PartInside(&rects))
        return false;
    AddControlRects(&rects);
    if (CoversMost(rects))
        return false;
    gFrame.TakeViewPart(viewport);
    DrawScenePart(rects, false);
    // Controls at the edges lie over the border too.
    RenderBorder();
    // The view holds its scene without controls now, all of it: kept, later
    // GUI passes put it back, unless a drag goes on (as DrawScene).
    pictureRect = GetRect();
    pictureStale = CRect(0, 0, 0, 0);
    keepRects = SDamageRects();
    keepWhole = !(gpGUIRectManager && gpGUIRectManager->singleView == this);
    return true;
}

void CSView::Render()
{
    bool const lay = DrawPicture();
    KeepPicture();
    if (lay)
        LayControls();
    else if (!(CEditor::Get() && (CEditor::Get()->renderFlags & kPassGui)))
        LayChangedControls();
}

bool CSView::DrawPicture()
{
    using EViewDraw = CFrameDamage::EViewDraw;
    unsigned const passes = CEditor::Get() ? CEditor::Get()->renderFlags : 0;
    // A view squeezed to nothing has nowhere to draw, its controls included.
    if (!HasArea())
        return false;
    bool const partShown = PartPending();
    bool const mayDrawScene = MayDrawScene();
    auto draw = CFrameDamage::ViewDraw(IsSceneDirty(), mayDrawScene, MayDrawPart(), passes, partShown);
    // Controls that show something new with no good picture under them (the
    // view a drag ended in) are laid as a GUI pass lays them, this view's own.
    if (!(passes & kPassGui) && mayDrawScene && ControlsNeedScene()) {
        if (draw == EViewDraw::Nothing)
            draw = EViewDraw::Controls;
        else if (draw == EViewDraw::Part)
            draw = EViewDraw::PartControls;
    }
    // A part it does not show the view has nothing to draw for.
    if (!partShown)
        gFrame.TakeViewPart(viewport);
    SDamageRects part;
    if (draw == EViewDraw::Part || draw == EViewDraw::PartControls) {
        // Under a GUI pass the controls are laid again over a picture
        // without them, the part drawn into it; alone, the part must keep
        // clear of them.
        bool enough = PartInside(&part) && !CoversMost(part);
        // One that meets them is drawn as under a GUI pass, this view's own
        // (not on a drag's steps, which keep no pictures).
        bool const dragStep = gpGUIRectManager && gpGUIRectManager->singleView;
        for (int i = 0; i < part.count && enough && draw == EViewDraw::Part && !dragStep; ++i)
            if (PartMeetsControls(part.rect[i]))
                draw = EViewDraw::PartControls;
        bool const underControls = draw == EViewDraw::PartControls;
        for (int i = 0; i < part.count && enough && !underControls; ++i)
            enough = !PartMeetsControls(part.rect[i]);
        if (enough && part.count == 0) {
            // It lies outside the view's inside.
            gFrame.TakeViewPart(viewport);
            if (!underControls)
                return false;
            draw = EViewDraw::Controls;
        } else if (enough && !underControls) {
            ++renderFrameCount;
            gFrame.TakeViewPart(viewport);
            // Kept, the picture stays good there for the controls laid
            // again over it; a drag's steps keep none (DrawScenePart).
            DrawScenePart(part, !dragStep);
            return false;
        } else if (!enough) {
            // Held back from its scene, a view whose part is not enough
            // keeps it for a render it may draw whole in; a GUI pass still
            // lays its controls.
            if (!mayDrawScene && !underControls)
                return false;
            draw = mayDrawScene ? EViewDraw::Scene : EViewDraw::Controls;
        }
    }
    if (draw == EViewDraw::Nothing)
        return false;
    ++renderFrameCount;
    // A GUI pass lays the controls over the picture the view drew last, put
    // back as it was without them, the part drawn into it; where none is
    // good, over the scene drawn again under them; where that cannot be
    // bounded, over the whole scene.
    bool drawScene = draw == EViewDraw::Scene;
    SDamageRects restored;
    if (!drawScene && RestorePicture(&restored)) {
        // Only the bands put back (which hold the controls) and the part
        // (DrawScenePart) change: the scene between shows as it did.
        for (int i = 0; i < restored.count; ++i)
            gFrame.NoteDrawn(restored.rect[i]);
        if (draw == EViewDraw::PartControls) {
            gFrame.TakeViewPart(viewport);
            DrawScenePart(part, true);
        }
        return true;
    }
    gFrame.NoteDrawn(GetRect());
    if (!drawScene)
        drawScene = !DrawUnderControls();
    // Fast Edit's active pass leaves the controls as they were.
    return !drawScene || DrawScene(passes);
}

void CSView::KeepPicture()
{
    // Each view's copy waits for what was drawn before it: all of them
    // after all views drew, the rasteriser is waited for once a render.
    if (keepWhole) {
        keepWhole = false;
        pictureKept = gD3D && gD3D->SaveScreenRect(pictureRect) == 0;
    }
    for (int i = 0; i < keepRects.count; ++i) {
        CRect const& pixels = keepRects.rect[i];
        if (!pictureKept || !gD3D || gD3D->SaveScreenRect(pixels) != 0)
            UnionRect(&pictureStale, &pictureStale, &pixels);
    }
    keepRects = SDamageRects();
}

void CSView::NoteControlsLaid()
{
    controlsLaid = SDamageRects();
    if (LaysControls())
        AddControlRects(&controlsLaid);
    controlsShown = ControlsNow();
}

std::vector<CSView::SControlShown> CSView::ControlsNow()
{
    std::vector<SControlShown> now(size_t(children.GetSize()));
    for (size_t i = 0; i < now.size(); ++i)
        now[i] = ControlNow(long(i));
    return now;
}

CSView::SControlShown CSView::ControlNow(long child)
{
    SControlShown now;
    CSPanel* control = children[child];
    now.shown = LaysControls() && !control->IsHidden();
    if (!now.shown)
        return now;
    // Multisampled, a control colours the column along its right edge; it
    // may lie over the border.
    now.rect = control->GetRect();
    now.rect.InflateRect(1, 1);
    CRect const view = GetRect();
    IntersectRect(&now.rect, &now.rect, &view);
    CShownValues shown;
    control->NoteShown(shown);
    now.digest = shown.Digest();
    return now;
}

bool CSView::ChangedControls(SDamageRects* rects, std::vector<SControlShown>* shownNow)
{
    std::vector<SControlShown> const now = ControlsNow();
    if (controlsShown.size() != now.size())
        return false;
    for (size_t i = 0; i < now.size(); ++i) {
        SControlShown const& was = controlsShown[i];
        if (now[i] == was)
            continue;
        if (was.shown)
            rects->Add(was.rect);
        if (now[i].shown)
            rects->Add(now[i].rect);
    }
    // Controls blend: one that meets those places is laid again whole, over
    // the picture put back under all of it, never over itself.
    for (bool grown = rects->count > 0; grown;) {
        grown = false;
        for (size_t i = 0; i < now.size() && !grown; ++i)
            for (int k = 0; k < rects->count && now[i].shown && !grown; ++k)
                if (RectsMeet(rects->rect[k], now[i].rect) && !RectHolds(rects->rect[k], now[i].rect)) {
                    rects->Add(now[i].rect);
                    grown = true;
                }
    }
    if (shownNow)
        *shownNow = now;
    return true;
}

bool CSView::ControlsPartReady()
{
    SDamageRects rects;
    if (!HasArea())
        return true;
    if (!ChangedControls(&rects))
        return false;
    // Drawn whole in this render, the view lays all its controls.
    if (rects.count == 0 || (IsSceneDirty() && MayDrawScene()))
        return true;
    // A drag's steps draw its view alone: the pass after them lays them.
    // Otherwise over the picture put back, or where none is good over the
    // scene drawn again under them (ControlsNeedScene).
    return !(gpGUIRectManager && gpGUIRectManager->singleView);
}

bool CSView::ControlsNeedScene()
{
    SDamageRects rects;
    if (!HasArea() || !ChangedControls(&rects) || rects.count == 0)
        return false;
    // A drag's steps keep no picture where they draw, and floating content
    // leaves none good.
    if (!pictureKept || GetRect() != pictureRect || gFrame.FloatingCovers())
        return true;
    for (int k = 0; k < rects.count; ++k)
        if (RectsMeet(rects.rect[k], pictureStale))
            return true;
    return false;
}

void CSView::LayChangedControls()
{
    SDamageRects rects;
    std::vector<SControlShown> now;
    if (!HasArea() || !ChangedControls(&rects, &now) || rects.count == 0)
        return;
    for (int k = 0; k < rects.count; ++k) {
        // The part this render drew is in the picture by now (KeepPicture).
        bool const good = pictureKept && !RectsMeet(rects.rect[k], pictureStale) && gD3D &&
                          gD3D->RestoreScreenRect(rects.rect[k]) == 0;
        if (!good && gD3D) {
            // Decided good before the views drew (ControlsPartReady); a copy
            // that failed since draws the view whole next.
            MarkSceneDirty();
            DirtyGui(kPassBase);
            return;
        }
        gFrame.NoteDrawn(rects.rect[k]);
    }
    ++guiCount;
    if (gD3D) {
        CRect const r = GetRect();
        gD3D->SetScissorRect(&r);
        gD3D->SetRenderState(D3DRS_SCISSORTESTENABLE, 1);
    }
    for (size_t i = 0; i < now.size(); ++i) {
        bool meets = false;
        for (int k = 0; k < rects.count && now[i].shown; ++k)
            meets = meets || RectsMeet(rects.rect[k], now[i].rect);
        if (meets)
            RenderChild(children[long(i)]);
    }
    if (gD3D)
        gD3D->SetRenderState(D3DRS_SCISSORTESTENABLE, 0);
    NoteControlsLaid();
}

void CSView::LayControls()
{
    NoteControlsLaid();
    if (!LaysControls())
        return;
    ++guiCount;
    // Controls stand at both edges and cross in a narrow view: they stay in
    // the view's own rectangle, over no neighbour and no panel, whichever
    // draws last.
    if (gD3D) {
        CRect const r = GetRect();
        gD3D->SetScissorRect(&r);
        gD3D->SetRenderState(D3DRS_SCISSORTESTENABLE, 1);
    }
    RenderChildren();
    if (gD3D)
        gD3D->SetRenderState(D3DRS_SCISSORTESTENABLE, 0);
}

bool CSView::DrawScene(unsigned passes)
{
    g_DirtyViewManager.ClearDirtyFlag(viewport);
    gFrame.TakeViewPart(viewport);
    gFrame.NoteSceneDrawn();
    if (gD3D) {
        CMat4 identity;
        D3DXMatrixIdentity(&identity);
        gD3D->SetTransform(kTransformWorld, &identity);
        gD3D->SetFVF(kSceneFVF);
    }
    // Fast Edit keeps the last base picture while only the active pass is
    // asked for; a view marked for its own reasons draws both.
    bool const activeOnly = (passes & (kPassBase | kPassActive)) == kPassActive && Option(OP_FAST_EDIT);
    if (!activeOnly) {
        ++baseCount;
        PrepareForBaseActiveRender(true, true);
        RenderViewBase();
    } else {
        PrepareForBaseActiveRender(false, true);
    }
    ++activeCount;
    RenderViewActive();
    CleanUpScreen();
    // The picture without its controls, for GUI passes to start from; an
    // active pass over an older picture (and its controls) is no such one.
    // A drag's steps keep none: the copy waits for the scene to be drawn
    // before the controls are, which splits every step into two passes of
    // the rasteriser. The first GUI pass over the view after the drag draws
    // its scene again under its controls and keeps the picture then
    // (DrawUnderControls). Kept by KeepPicture, once every view drew.
    bool const dragStep = gpGUIRectManager && gpGUIRectManager->singleView == this;
    pictureRect = GetRect();
    pictureKept = false;
    keepWhole = !activeOnly && !dragStep;
    keepRects = SDamageRects();
    pictureStale = CRect(0, 0, 0, 0);
    NoteDrawnScene();
    return !activeOnly;
}

void CSView::DrawScenePart(SDamageRects const& part, bool keep)
{
    gFrame.NotePartDrawn();
    ++partCount;
    ++baseCount;
    ++activeCount;
    auto const scissor = [](CRect const& r) {
        if (gD3D) {
            gD3D->SetScissorRect(&r);
            gD3D->SetRenderState(D3DRS_SCISSORTESTENABLE, 1);
        }
    };
    if (gD3D) {
        CMat4 identity;
        D3DXMatrixIdentity(&identity);
        gD3D->SetTransform(kTransformWorld, &identity);
        gD3D->SetFVF(kSceneFVF);
    }
    CRect const inside = GetActiveRect();
    for (int i = 0; i < part.count; ++i) {
        CRect const& pixels = part.rect[i];
        gFrame.NoteDrawn(pixels);
        // Exactly the part's samples: the edges of a scissor box (and of a
        // filled rectangle) are not sample-exact where the rasteriser
        // multisamples; a clear's are. Elsewhere the depth the last draw
        // left is the nearest, and the scene cannot land there.
        scissor(pixels);
        if (gD3D)
            gD3D->ClearExactly(pixels, gGUIRenderManager.GetColour(GUI_COL_VIEW_CLEAR), 1.0f);
        // A view whose scene the depth keeps to the part draws inside a
        // scissor box a little wider: the pixels along a box's edges may be
        // drawn otherwise than a whole redraw draws them. What it draws
        // without depth is opaque and lands on what it drew before.
        CRect box = pixels;
        if (PartClippedByDepth()) {
            box.InflateRect(kScissorMargin, kScissorMargin);
            IntersectRect(&box, &box, &inside);
        }
        scissor(box);
        SetupClipPlanes();
        PrepareForRender();
        partBeingDrawn = pixels;
        RenderViewBase();
        RenderViewActive();
        partBeingDrawn = CRect(0, 0, 0, 0);
        scissor(pixels);
        ClearScreenRect(pixels, D3DCLEAR_ZBUFFER, 0, 0.0f);
    }
    if (gD3D) {
        gD3D->SetRenderState(kRenderStateClipPlanes, 0);
        gD3D->SetRenderState(D3DRS_SCISSORTESTENABLE, 0);
    }
    NoteDrawnScene();
    // Under a GUI pass the picture was put back and the part drawn into it:
    // copied before the controls go over it (KeepPicture), the picture stays
    // good there. Otherwise not copied: the copy would wait for the drawing
    // to finish at every step of a stroke; the picture is stale there until
    // the scene is drawn whole again.
    for (int i = 0; i < part.count; ++i) {
        if (keep)
            keepRects.Add(part.rect[i]);
        else
            UnionRect(&pictureStale, &pictureStale, &part.rect[i]);
    }
}

bool CSView::RestorePicture(SDamageRects* restored)
{
    if (!pictureKept || GetRect() != pictureRect || !gD3D)
        return false;
    // Only the view's own controls lay over the picture since it was kept,
    // unless something floated over it: then all of it goes back.
    if (gFrame.FloatingCovers()) {
        restored->Add(pictureRect);
        return IsRectEmpty(&pictureStale) && gD3D->RestoreScreenRect(pictureRect) == 0;
    }
    // The controls sit along the top and the bottom edges: the two bands
    // that hold them are put back, not the scene between.
    CRect const& p = pictureRect;
    long const middle = (p.top + p.bottom) / 2;
    long top[2] = {p.bottom, p.bottom}, bottom[2] = {p.top, p.top};
    for (long i = 0; i < children.GetSize(); ++i) {
        CRect const r = children[i]->GetRect();
        long const from = std::max(r.top, p.top), to = std::min(r.bottom, p.bottom);
        if (from >= to || r.left >= p.right || r.right <= p.left)
            continue;
        int const band = from < middle ? 0 : 1;
        top[band] = std::min(top[band], from);
        bottom[band] = std::max(bottom[band], to);
    }
    CRect bands[2];
    for (int band = 0; band < 2; ++band) {
        bands[band] = top[band] < bottom[band] ? CRect(p.left, top[band], p.right, bottom[band]) : CRect(0, 0, 0, 0);
        if (!IsRectEmpty(&bands[band]) && RectsMeet(bands[band], pictureStale))
            return false;
    }
    for (CRect const& band : bands) {
        if (IsRectEmpty(&band))
            continue;
        restored->Add(band);
        if (gD3D->RestoreScreenRect(band) != 0)
            return false;
    }
    return true;
}
