// Views: placement and the passes a render runs; the 3D views' drags as the
// commands they send (recorded by listeners standing in for the scene, the
// paint box and the rest); the camera words, the wheel and the scene camera;
// the corner menus' rows.
#include "gui/TextMenuControls.h"
#include "render/FramePasses.h"
#include "scene/EditCurve.h"

#include "ViewTest.h"
#include "support/ScriptedAnswers.h"

#include <cmath>

namespace {

// ----------------------------------------------------------------------------
// ViewBase

using ViewBase = ViewTest;

TEST_F(ViewBase, RectIsTheFractionOfTheViewAreaAndPointsHitInsideTheBorder)
{
    gui->freeRect = CRect(0, 0, 1000, 700);
    CSView* v = gui->views[VIEW_FRONT];
    v->SetDimension(CVec4(0, 0, 0.5f, 0.5f));
    EXPECT_EQ(v->GetRect(), CRect(0, 0, 500, 350));
    EXPECT_EQ(v->GetActiveRect(), CRect(1, 1, 499, 349));
    struct Case {
        CPoint p;
        bool in;
    } const cases[] = {{CPoint(499, 100), false}, {CPoint(498, 100), true}, {CPoint(1, 1), true},
                       {CPoint(0, 100), false},   {CPoint(100, 349), false}, {CPoint(100, 348), true}};
    for (Case const& c : cases)
        EXPECT_EQ(v->PointTest(c.p), c.in) << c.p.x << "," << c.p.y;
}

// A view that logs the passes it is asked for.
class PassView : public CS3DView {
public:
    void PrepareForRender() override {}
    void RenderViewBase() override { passes += "B"; }
    void RenderViewActive() override { passes += "A"; }
    void RenderChildren() override { passes += "G"; }
    bool IsPersp() override { return persp; }
    std::string passes;
    bool persp = false;
};

TEST_F(ViewBase, PassesFollowTheDirtyMarkFocusFastEditKeptPictureAndExpertGui)
{
    struct Case {
        char const* what;
        unsigned passes;
        bool dirty, kept, fastEdit, expert, focusOther, extraViews, persp, mouseOver;
        char const* drawn;
    } const cases[] = {
        {"a marked view draws its passes and its controls", 7, true, true, false, false, false, false, false, false,
         "BAG"},
        {"an active pass redraws the base and the controls it cleared without Fast Edit", 2, true, true, false, false,
         false, false, false, false, "BAG"},
        {"a view marked for its own reasons draws both passes", 0, true, true, false, false, false, false, false,
         false, "BAG"},
        {"a scene pass leaves an unmarked view alone", 3, false, true, false, false, false, false, false, false, ""},
        {"Fast Edit keeps the last base image and its controls", 2, true, true, true, false, false, false, false,
         false, "A"},
        {"Fast Edit still draws a requested base", 3, true, true, true, false, false, false, false, false, "BAG"},
        {"Expert GUI keeps a cleared view's controls away from the mouse", 1, true, true, false, true, false, false,
         false, false, "BA"},
        {"another view has the focus", 3, true, true, false, false, true, false, false, false, ""},
        {"a GUI pass beside another view's focus still lays the controls", 4, true, true, false, false, true, false,
         false, false, "G"},
        {"extra views let the perspective view draw", 2, true, true, false, false, true, true, true, false, "BAG"},
        {"extra views leave the axis views alone", 2, true, true, false, false, true, true, false, false, ""},
        {"a GUI pass lays the controls over the kept picture", 4, false, true, false, false, false, false, false, false,
         "G"},
        {"a GUI pass without a kept picture draws the scene under the controls", 4, false, false, false, false, false,
         false, false, false, "BAG"},
        {"Expert GUI hides controls away from the mouse", 4, false, true, false, true, false, false, false, false, ""},
        {"Expert GUI shows them under the mouse", 4, false, true, false, true, false, false, false, true, "G"},
        {"nothing requested", 0, false, true, false, false, false, false, false, false, ""},
    };
    PassView view;
    view.viewport = VIEW_BOTTOM;
    view.SetDimension(CVec4(0, 0, 0.5f, 0.5f));
    CPoint const inside = Centre(&view);
    for (Case const& c : cases) {
        view.passes.clear();
        view.persp = c.persp;
        CEditor::Get()->renderFlags = c.passes;
        g_options[OP_FAST_EDIT] = c.fastEdit;
        g_options[OP_EXPERT_GUI] = c.expert;
        gui->singleView = c.focusOther ? gui->views[VIEW_TOP] : nullptr;
        gui->extraViews = c.extraViews;
        gpWindowsGUI->mousePoint = c.mouseOver ? inside : CPoint(kW - 1, kH - 1);
        g_DirtyViewManager.ClearDirtyFlags();
        if (c.dirty)
            view.MarkSceneDirty();
        view.pictureKept = c.kept;
        view.pictureRect = view.GetRect();
        if (c.kept)
            gD3D->SaveScreenRect(view.GetRect());
        view.Render();
        EXPECT_EQ(view.passes, c.drawn) << c.what;
        if (!c.focusOther) {
            EXPECT_FALSE(view.IsSceneDirty()) << c.what << ": a view's mark goes as it draws";
        }
    }
}

TEST_F(ViewBase, ARequestForExtraViewsOnlySetsTheFlag)
{
    PassView view;
    view.persp = true;
    view.MarkSceneDirty();
    CEditor::Get()->renderFlags = 3;
    gui->singleView = gui->views[VIEW_TOP];
    gui->extraViewsRequest = 1;
    view.Render();
    EXPECT_EQ(view.passes, "");
    EXPECT_EQ(gui->extraViews, 1);
}

TEST_F(ViewBase, AViewWithoutAreaDrawsAndPicksNothing)
{
    PassView view;
    view.SetDimension(CVec4(0.5f, 0, 0.5f, 1));
    view.MarkSceneDirty();
    CEditor::Get()->renderFlags = 3;
    view.Render();
    EXPECT_EQ(view.passes, "");
    CVec3 p;
    EXPECT_FALSE(view.GetPos3D(&p, CPoint(512, 300)));
}

TEST_F(ViewBase, AFocusViewHoldsTheOthersBackForOneRenderAndAGuiPassDrawsNoScene)
{
    auto drawn = [&] {
        std::string s;
        for (int i = 0; i < gui->activeCount; ++i)
            s += char('0' + gui->activeViews[i]->baseCount);
        return s;
    };
    // A first whole frame settles the docks and the views' area.
    DirtyGui(kPassAll);
    pTheApp->RenderImmediate();
    for (int i = 0; i < gui->activeCount; ++i)
        gui->activeViews[i]->baseCount = 0;
    // The start-up layout: Perspective, Top, Left, Front. A model change
    // during a drag in the Front view.
    g_DirtyViewManager.SetDirtyViewFlags();
    View(VIEW_FRONT)->Focus();
    DirtyGui(kPassBase);
    pTheApp->renderRequest = false;
    pTheApp->RenderImmediate();
    EXPECT_EQ(drawn(), "0001");
    EXPECT_TRUE(pTheApp->renderRequest) << "the views held back must be drawn";
    // With the drag at rest, the others draw; the Front view owes no
    // second draw.
    pTheApp->RenderImmediate();
    EXPECT_EQ(drawn(), "1111");
    EXPECT_FALSE(pTheApp->renderRequest);
    // A scene pass with no focus is for every shown view; one with a focus
    // and nothing else marked, for that view only, once.
    DirtyGui(kPassActive);
    pTheApp->RenderImmediate();
    EXPECT_EQ(drawn(), "2222");
    View(VIEW_PERSPECTIVE)->Focus();
    DirtyGui(kPassBase);
    pTheApp->RenderImmediate();
    EXPECT_EQ(drawn(), "3222");
    EXPECT_FALSE(pTheApp->renderRequest);
    pTheApp->RenderImmediate();
    EXPECT_EQ(drawn(), "3222");
    // A GUI pass lays the controls over the kept pictures. A view drawn
    // under a drag's focus kept none: the first draws its scene again.
    unsigned const guiBefore = View(VIEW_TOP)->guiCount;
    DirtyGui(kPassGui);
    pTheApp->RenderImmediate();
    EXPECT_EQ(drawn(), "4222");
    EXPECT_EQ(View(VIEW_TOP)->guiCount, guiBefore + 1);
    DirtyGui(kPassGui);
    pTheApp->RenderImmediate();
    EXPECT_EQ(drawn(), "4222");
}

TEST_F(ViewBase, ResetViewRebuildsTheViewsOwnCamera)
{
    CS3DView* back = View(VIEW_BACK);
    back->Init(VIEW_BACK);
    back->camera.settings.yaw = 0.3f;
    back->camera.settings.zoom = 4.0f;
    back->ExecuteAction("Reset", "View");
    EXPECT_EQ(back->name, "Back");
    EXPECT_NEAR(back->camera.settings.yaw, 3.1415927f, 1e-5f);
    EXPECT_EQ(back->camera.settings.zoom, 1.0f);
    EXPECT_EQ(back->camera.distance, 1000.0f);
}

// ----------------------------------------------------------------------------
// View3D

using View3D = ViewTest;

TEST_F(View3D, ALatheStrokeDrawsTheScratchCurveCreatesAndMakesAddCurveCurrent)
{
    SetTool(1);
    CSView* front = View(VIEW_FRONT);
    CPoint const c = Centre(front);
    Drag(c, {CPoint(c.x + 10, c.y), CPoint(c.x + 20, c.y + 5)});
    EXPECT_EQ(Shape({"ScratchCurve AddPoint|"}),
              Log({"Scene Select|None", "ScratchCurve Drawing|Prepare", "ScratchCurve START|SetFreeDir",
                   "ScratchCurve SetFreeDir|0,0,1", "ScratchCurve END|SetFreeDir", "ScratchCurve START|AddPoint",
                   "ScratchCurve AddPoint|*", "ScratchCurve AddPoint|*", "ScratchCurve AddPoint|*",
                   "ScratchCurve END|AddPoint", "ScratchCurve Drawing|CleanUp", "Misc Create|Lathe"}));
    // The points lie in the plane through the origin facing the view.
    EXPECT_EQ(log[6].substr(log[6].rfind(',')), ",0");
    EXPECT_EQ(gpToolManager->selectedTool, 6);
    EXPECT_EQ(gpToolManager->defaultTool, 1);
    EXPECT_EQ(router->GetActiveListener(), nullptr);
}

TEST_F(View3D, AMiddleDragPansByTheMovedPoint)
{
    SetTool(1);
    CS3DView* front = View(VIEW_FRONT);
    CPoint const c = Centre(front);
    Drag(c, {CPoint(c.x + 10, c.y)}, MOUSE_MIDDLE);
    ASSERT_EQ(Shape({"View:Front Pan|"}),
              Log({"View:Front START|Pan", "View:Front Pan|*", "View:Front END|Pan"}));
    // The point under the mouse follows it: the target moves the other way.
    EXPECT_LT(front->camera.settings.target.x, 0.0f);
    CVec3 now;
    ASSERT_TRUE(front->GetPos3D(&now, CPoint(c.x + 10, c.y)));
    EXPECT_NEAR(now.x, 0.0f, 2e-2f);
    EXPECT_EQ(gui->singleView, front);
}

TEST_F(View3D, APanWithoutA3DPointSendsNothing)
{
    SetTool(21);
    CS3DView* front = View(VIEW_FRONT);
    CPoint const c = Centre(front);
    front->lastPoint = CVec3(7, 8, 9);
    // A camera that was never placed has no ray, so no point.
    front->camera = CCamera(CVec4(0, 1, 0, 1), 0.0f, 0, 0, true, VIEW_FRONT, 0);
    Drag(c, {CPoint(c.x + 10, c.y)});
    EXPECT_EQ(log, Log());
    EXPECT_EQ(front->lastPoint, CVec3(7, 8, 9));
}

TEST_F(View3D, OrbitSpringsBackInAxisViewsAndStaysInThePerspectiveView)
{
    SetTool(22);
    CS3DView* front = View(VIEW_FRONT);
    CPoint c = Centre(front);
    Drag(c, {CPoint(c.x + 10, c.y)});
    EXPECT_EQ(log, Log({"View:Front START|Orbit", "View:Front Orbit|0,0.2", "View:Front Orbit|0,0",
                        "View:Front END|Orbit"}));
    EXPECT_EQ(front->camera.settings.yaw, 0.0f);
    log.clear();
    CS3DView* persp = View(VIEW_PERSPECTIVE);
    c = Centre(persp);
    Drag(c, {CPoint(c.x, c.y + 10)});
    EXPECT_EQ(log, Log({"View:Perspective START|Orbit", "View:Perspective Orbit|0.2,0", "View:Perspective END|Orbit"}));
    EXPECT_NEAR(persp->camera.settings.pitch, 0.2f, 1e-6f);
}

TEST_F(View3D, ZoomKeepsThePressPointFixedAndStaysInRange)
{
    SetTool(23);
    CS3DView* persp = View(VIEW_PERSPECTIVE);
    CPoint const c = Centre(persp);
    CPoint const press(c.x + 60, c.y - 40);
    persp->UpdateCamera();
    CVec3 before;
    ASSERT_TRUE(persp->GetPos3D(&before, press));
    Drag(press, {CPoint(press.x, press.y + 20)});
    EXPECT_NEAR(persp->camera.settings.zoom, 1.1f, 1e-6f);
    CVec3 after;
    ASSERT_TRUE(persp->GetPos3D(&after, press));
    EXPECT_NEAR(Length(after - before), 0.0f, 1e-3f);
    // A fast upward drag shrinks the zoom, never to zero or below.
    Drag(press, {CPoint(press.x, press.y - 900)});
    EXPECT_GT(persp->camera.settings.zoom, 0.0f);
    EXPECT_NEAR(persp->camera.settings.zoom, 0.11f, 1e-6f);
    // Out as far as the camera goes: with nothing in the scene, its widest
    // field of view.
    float const farthest = persp->camera.ZoomLimit();
    struct Case {
        char const* word;
        float zoom;
    } const words[] = {{"0,10,10", 0.11f},      {"-2,10,10", 0.11f},    {"nan,10,10", 0.11f},
                       {"1e9,10,10", farthest}, {"1e-9,10,10", 0.001f}, {"2", 0.001f}};
    for (Case const& w : words) {
        persp->ExecuteAction("Zoom", w.word);
        EXPECT_NEAR(persp->camera.settings.zoom, w.zoom, 1e-6f) << w.word;
        EXPECT_TRUE(std::isfinite(persp->camera.settings.target.x)) << w.word;
    }
}

TEST_F(View3D, TheWheelZoomsByThreeQuartersAStep)
{
    CS3DView* persp = View(VIEW_PERSPECTIVE);
    CPoint const c = Centre(persp);
    persp->OnMouseWheel(1.0f, c);
    EXPECT_EQ(log, Log({"View:Perspective START|Zoom", "View:Perspective Zoom|0.75," + std::to_string(c.x) + "," +
                                                             std::to_string(c.y),
                        "View:Perspective END|Zoom"}));
    EXPECT_NEAR(persp->camera.settings.zoom, 0.75f, 1e-6f);
    persp->OnMouseWheel(-1.0f, c);
    EXPECT_NEAR(persp->camera.settings.zoom, 1.0f, 1e-6f);
    for (int i = 0; i < 100; ++i)
        persp->OnMouseWheel(5.0f, c);
    EXPECT_NEAR(persp->camera.settings.zoom, 0.001f, 1e-6f);
}

TEST_F(View3D, HeldArrowKeysOrbitEachIdleStepAndAxisViewsSpringBack)
{
    CS3DView* front = View(VIEW_FRONT);
    pTheApp->m_frameTime = 0.05f;
    gpWindowsGUI->keyDown[KEY_DRAG_FIRST + 1] = 1;  // turn right
    front->OnKeyDown(KEY_DRAG_FIRST + 1, Centre(front));
    front->OnIdle();
    gpWindowsGUI->keyDown[KEY_DRAG_FIRST + 1] = 0;
    front->OnIdle();
    front->OnIdle();
    EXPECT_EQ(log, Log({"View:Front START|Orbit", "View:Front Orbit|0,0.125", "View:Front Orbit|0,0",
                        "View:Front END|Orbit"}));
    EXPECT_FALSE(front->keyOrbiting);
}

TEST_F(View3D, PaintStrokesAreSampledAboutEverySixPixels)
{
    AddSelected(FacingSquare(400.0f));
    CS3DView* front = View(VIEW_FRONT);
    front->UpdateCamera();
    CPoint const c = Centre(front);
    front->dragging = true;
    struct Case {
        int dx;
        size_t samples;
        bool single;
    } const cases[] = {{30, 5, false}, {5, 1, false}, {0, 1, false}, {30, 1, true}, {13, 2, false}};
    for (Case const& k : cases) {
        std::vector<CVec2> list;
        front->dragStartPoint = c;
        front->current = CPoint(c.x + k.dx, c.y);
        front->Get2DPos(list, k.single);
        EXPECT_EQ(list.size(), k.samples) << k.dx;
        EXPECT_EQ(front->dragStartPoint, front->current);
    }
    front->dragging = false;
}

TEST_F(View3D, PaintAndWarpRowsReachThePaintBoxAndTheWarpAction)
{
    AddSelected(FacingSquare(400.0f));
    CSView* front = View(VIEW_FRONT);
    CPoint const c = Centre(front);
    SetTool(16);
    Drag(c, {CPoint(c.x + 12, c.y)});
    EXPECT_EQ(Shape({"PaintBox Paint|"}),
              Log({"PaintBox START|Paint", "PaintBox Paint|*", "PaintBox Paint|*", "PaintBox END|Paint"}));
    log.clear();
    // A warp on an item that is no mesh asks to convert it; No leaves it,
    // and the stroke sends nothing, an undo step least of all.
    ScriptedAnswers answers({"no"});
    SetTool(24);
    Drag(c, {CPoint(c.x + 12, c.y)});
    EXPECT_EQ(log, Log({}));
}

// A selected item with a curve of its own, as a lathe has.
class CurveItem : public PrimHolderItem {
public:
    CEditCurve* GetActiveEditCurve() override { return &curve; }
    CEditCurve curve;
};

TEST_F(View3D, TrimAndRuleNameTheCurvePointUnderTheMouseOrNothing)
{
    auto* item = new CurveItem;
    CScene::Get()->AppendItem(item);
    CScene::Get()->Select(item);
    CS3DView* front = View(VIEW_FRONT);
    front->UpdateCamera();
    CPoint const c = Centre(front);
    // Eleven points along x; the mouse ends over the fourth.
    CVec3 at;
    ASSERT_TRUE(front->GetPos3D(&at, CPoint(c.x + 30, c.y)));
    for (int i = 0; i < 11; ++i)
        item->curve.GetPolyLine().AddPoint(CVec3(at.x * (i - 1) / 2.0f, 0, 0));
    SetTool(9);
    Drag(c, {CPoint(c.x + 30, c.y)});
    EXPECT_EQ(log, Log({"UndoManager SaveSelection|Trim Curve", "SelectedCurve START|Trim", "SelectedCurve Trim|3", "SelectedCurve END|Trim",
                        "SelectedObject Trans|Update"}));
    log.clear();
    SetTool(10);
    Drag(CPoint(c.x + 30, c.y), {c});
    EXPECT_EQ(log, Log({"UndoManager SaveSelection|Straighten Curve Segment", "SelectedCurve START|RuleStart", "SelectedCurve RuleStart|3", "SelectedCurve END|RuleStart",
                        "SelectedCurve START|RuleEnd", "SelectedCurve RuleEnd|1", "SelectedCurve END|RuleEnd",
                        "SelectedObject Trans|Update"}));
    // An empty curve has no point to name: nothing reaches it.
    log.clear();
    item->curve.GetPolyLine().Clear();
    for (long t : {9L, 10L, 14L}) {
        SetTool(t);
        Drag(c, {CPoint(c.x + 30, c.y)});
    }
    for (std::string const& line : log)
        EXPECT_EQ(line.find("SelectedCurve"), std::string::npos) << line;
    for (std::string const& line : log)
        EXPECT_EQ(line.find("SetWidgitParams"), std::string::npos) << line;
}

// Each 3D view's backdrop stands on its camera's line of sight through the
// origin, beyond it as the camera sees it and as far as the backdrop is
// tall; the perspective view's, seen from nearby, is drawn larger.
TEST_F(View3D, TheBackdropStandsBehindTheOriginOnEachViewsLineOfSight)
{
    float axisSize = 0, perspectiveSize = 0;
    for (int vp : {VIEW_PERSPECTIVE, VIEW_FRONT, VIEW_BACK, VIEW_LEFT, VIEW_RIGHT, VIEW_TOP, VIEW_BOTTOM}) {
        SCOPED_TRACE(vp);
        CS3DView* v = View(vp);
        v->Init(vp);
        v->SetDimension(CVec4(0, 0, 0.5f, 0.5f));
        ASSERT_TRUE(v->UpdateCamera());
        CCamera const& c = v->camera;
        CVec3 const forward = Normalised(c.lookAt - c.eye);
        CVec3 const right = Normalised(Cross(forward, c.up));
        float size = 2;
        CVec3 const at = GetZOffset(vp, size, c.up, right);
        EXPECT_NEAR(Length(Cross(at, forward)), 0.0f, 1e-4f) << "off the line of sight";
        EXPECT_GT(Dot(at, forward), 0.0f) << "in front of the origin";
        EXPECT_NEAR(Length(at), 2.0f, 1e-4f);
        (vp == VIEW_PERSPECTIVE ? perspectiveSize : axisSize) = size;
    }
    EXPECT_EQ(axisSize, 2.0f);
    EXPECT_GT(perspectiveSize, axisSize);
}

// An item of the scene named for the scene camera, with its box centre.
PrimHolderItem* Named(char const* name, CVec3 const& centre)
{
    auto* item = new PrimHolderItem;
    item->GetProperties().SetName(name);
    item->GetBBox()->min = centre;
    item->GetBBox()->max = centre;
    CScene::Get()->AppendItem(item);
    return item;
}

TEST_F(View3D, TheSceneCameraLooksThroughNamedItems)
{
    auto* view = static_cast<CSCamera3DView*>(View(VIEW_CAMERA));
    view->Init(VIEW_CAMERA);
    view->SetDimension(CVec4(0, 0, 0.5f, 0.5f));
    // Without names: from -20 z towards +z, the field of view from the zoom.
    ASSERT_TRUE(view->UpdateCamera());
    EXPECT_EQ(view->camera.eye, CVec3(0, 0, -20));
    EXPECT_EQ(view->camera.lookAt, CVec3(0, 0, 1));
    float const ruleM22 = view->camera.projection.m[5];
    EXPECT_NEAR(ruleM22 * kH / view->GetRect().Height(), 1.0f / std::tan(3.1415927f / 32.0f), 0.1f);

    Named("camera", CVec3(0, 0, -10));
    Named("LookAt", CVec3(0, 0, 5));
    ASSERT_TRUE(view->UpdateCamera());
    EXPECT_EQ(view->camera.eye, CVec3(0, 0, -10));
    EXPECT_EQ(view->camera.lookAt, CVec3(0, 0, 5));

    // A FOV point 45 degrees off the axis: a field of view of 90 degrees,
    // held at 80.
    PrimHolderItem* fov = Named("FOV", CVec3(10, 0, 0));
    ASSERT_TRUE(view->UpdateCamera());
    EXPECT_NEAR(view->camera.projection.m[5] * kH / view->GetRect().Height(), 1.0f / std::tan(0.6981317f), 1e-3f);
    // A FOV point on the eye's side still gives a finite field of view.
    fov->GetBBox()->min = fov->GetBBox()->max = CVec3(0, 100, -10.0001f);
    ASSERT_TRUE(view->UpdateCamera());
    EXPECT_TRUE(std::isfinite(view->camera.projection.m[5]));

    // A camera standing on its look-at point falls back to the default eye.
    for (CEditItem* item : CScene::Get()->GetItems())
        if (item->GetName() == "LookAt")
            item->GetBBox()->min = item->GetBBox()->max = CVec3(0, 0, -10);
    ASSERT_TRUE(view->UpdateCamera());
    EXPECT_EQ(view->camera.eye, CVec3(0, 0, -20));
    EXPECT_EQ(view->camera.lookAt, CVec3(0, 0, 1));
}

// ----------------------------------------------------------------------------
// ViewMenus

using ViewMenus = ViewTest;

// The menu control of a view whose rows are these.
CSViewMenuControl* MenuOf(CSView* view, CMenuOption const* rows)
{
    for (long i = 0; i < view->children.GetSize(); ++i)
        if (auto* menu = dynamic_cast<CSViewMenuControl*>(view->children[i]))
            if (menu->options == rows)
                return menu;
    return nullptr;
}

TEST_F(ViewMenus, EveryViewCarriesTheFiveMenusAndSeparatorsAreNeverSent)
{
    struct Table {
        CMenuOption const* rows;
        long count;
    } const tables[] = {{MO_ViewMenu, 6}, {MO_FileMenu, 15}, {MO_ObjectMenu, 7}, {MO_CurveMenu, 15},
                        {MO_PaintMenu, 8}};
    for (int v : {VIEW_PERSPECTIVE, VIEW_FRONT, VIEW_FIRST_MAP}) {
        for (Table const& t : tables) {
            CSViewMenuControl* menu = MenuOf(gui->views[v], t.rows);
            ASSERT_NE(menu, nullptr) << v;
            EXPECT_EQ(menu->optionCount, t.count);
            for (long i = 0; i < t.count; ++i) {
                bool const separator = t.rows[i].label[0] == '-';
                EXPECT_EQ(t.rows[i].command.IsEmpty(), separator) << t.rows[i].label;
                if (separator) {
                    EXPECT_FALSE(menu->GetOptionValid(i)) << t.rows[i].label;
                }
            }
        }
    }
}

TEST_F(ViewMenus, RowFlagsChooseTheListenerAndTheViewsThatMayUseThem)
{
    CSViewMenuControl* front = MenuOf(View(VIEW_FRONT), MO_ViewMenu);
    CSViewMenuControl* map = MenuOf(gui->views[VIEW_FIRST_MAP + 5], MO_ViewMenu);
    // Flag 2: "Load Background" only in a 3D view.
    EXPECT_TRUE(front->GetOptionValid(1));
    EXPECT_FALSE(map->GetOptionValid(1));
    // Flag 4: "Clear Background" reaches the view's own word.
    View(VIEW_FRONT)->backgroundImage = 3;
    front->OnChooseOption(1);
    EXPECT_EQ(log, Log({"View:Front Background|Clear"}));
    EXPECT_EQ(View(VIEW_FRONT)->backgroundImage, -1);
    log.clear();
    // Flag 1: "Paste Material" needs a selection and saves it first.
    CSViewMenuControl* object = MenuOf(View(VIEW_FRONT), MO_ObjectMenu);
    object->OnChooseOption(4);
    EXPECT_EQ(log, Log());
    AddSelected({});
    Listen("SelectedObject");
    object->OnChooseOption(4);
    EXPECT_EQ(log, Log({"UndoManager SaveSelection|Paste Material", "SelectedObject Paste|Material"}));
    log.clear();
    // Flag 8: "Flood Fill" in the "Bump Map" view makes the bump map active
    // first.
    MenuOf(gui->views[VIEW_FIRST_MAP + 5], MO_PaintMenu)->OnChooseOption(1);
    EXPECT_EQ(log, Log({"PaintBox SetActiveTexture|5", "PaintBox Fill|Paint"}));
}

} // namespace
