// The GUI manager: layouts, view swaps, hit and type searches, tooltips and
// the "GUIManager" words.
#include "gui/ModalMgr.h"
#include "gui/Panel.h"
#include "mesh/ImagePaintBox.h"

#include "support/TraceRecorder.h"
#include "GuiAppTest.h"

#include <vector>

namespace {

using GuiManager = GuiAppTest;

// The viewport numbers of the views on screen, in slot order. The tests compare whole lists, so a
// view in the wrong slot fails as well as a missing one.
std::vector<int> ShownViews(CGUIRectManager const* gui)
{
    std::vector<int> out;
    for (int i = 0; i < gui->activeCount; ++i)
        out.push_back(gui->activeViews[i]->viewport);
    return out;
}

TEST_F(GuiManager, LayoutsShowTheirViewsInOrder)
{
    // Layouts 0 to 5 exist; a number outside that range, 6 or -3 here, falls back to the single
    // view.
    struct Case {
        long layout;
        std::vector<int> views;
    } const cases[] = {
        {0, {0}},
        {1, {0, 4}},
        {2, {0, 4, 2}},
        {3, {0, 6, 4, 2}},
        {4, {0, 6, 7, 4, 2, 5}},
        {5, {0, 6, 8, 4, 2, 12, 14, 10, 13}},
        {6, {0}},
        {-3, {0}},
    };
    for (auto const& c : cases) {
        // Cleared first, so that finding bit 0 set afterwards shows that this change of layout set
        // it. The other bits are left open.
        gui->dirty = 0;
        gui->ChangeLayout(c.layout);
        EXPECT_EQ(ShownViews(gui), c.views) << "layout " << c.layout;
        EXPECT_EQ(gui->dirty & 1u, 1u);
    }
}

TEST_F(GuiManager, ViewsTakeTheirFractionsOfTheFreeArea)
{
    gui->ChangeLayout(3);
    // The docks leave (158, 0) to (866, 768).
    EXPECT_EQ(gui->freeRect, CRect(158, 0, 866, 768));
    // The free area is 708 by 768, so halves are 354 by 384: the columns meet at 158 + 354 = 512
    // and the rows at 384. The active rectangle is the same one drawn in by a pixel on every side.
    EXPECT_EQ(gui->views[0]->GetRect(), CRect(512, 0, 866, 384));
    EXPECT_EQ(gui->views[2]->GetRect(), CRect(158, 384, 512, 768));
    EXPECT_EQ(gui->views[0]->GetActiveRect(), CRect(513, 1, 865, 383));
    gui->ChangeLayout(5);
    // Dimensions are fractions of the free area, not pixels; layout 5 divides it in thirds.
    CVec4 d = gui->views[2]->dimension;
    EXPECT_FLOAT_EQ(d.x, 0.33333334f);
    EXPECT_FLOAT_EQ(d.z, 0.6666667f);
}

TEST_F(GuiManager, SingleViewLayoutCanShowAnyView)
{
    // The second number picks the view for layout 0, which otherwise shows view 0. The view's
    // dimension must then span the whole area, whatever place it had before.
    Send("!GUIManager:SetViewLayout:0,3");
    ASSERT_EQ(ShownViews(gui), std::vector<int>{3});
    CVec4 d = gui->views[3]->dimension;
    EXPECT_EQ(d.x, 0.0f);
    EXPECT_EQ(d.y, 0.0f);
    EXPECT_EQ(d.z, 1.0f);
    EXPECT_EQ(d.w, 1.0f);
}

TEST_F(GuiManager, SwitchingViewsExchangesPlaces)
{
    gui->ChangeLayout(3);
    // A copy, taken before the switch, because view 10 is to inherit exactly this place. View 10
    // is not on screen in layout 3, so it comes in at view 6's slot and view 6 goes out.
    CVec4 topPlace = gui->views[6]->dimension;
    Send("!GUIManager:SwitchViews:6,10");
    EXPECT_EQ(ShownViews(gui), (std::vector<int>{0, 10, 4, 2}));
    EXPECT_EQ(gui->views[10]->dimension.x, topPlace.x);
    EXPECT_EQ(gui->views[10]->dimension.w, topPlace.w);
    // A map view switched in becomes the texture being painted.
    EXPECT_EQ(gpPaintBox->activeTexture, 3u);

    // With both views on screen they trade slots, and the others stay put. Switching a view with
    // itself, below, is a harmless no-op.
    Send("!GUIManager:SwitchViews:0,4");
    EXPECT_EQ(ShownViews(gui), (std::vector<int>{4, 10, 0, 2}));
    Send("!GUIManager:SwitchViews:2,2");
    EXPECT_EQ(ShownViews(gui), (std::vector<int>{4, 10, 0, 2}));
}

TEST_F(GuiManager, HintTextureViewBringsAMapOnScreen)
{
    struct Case {
        long layout;
        unsigned long mapKind;
        std::vector<int> shown;
    } const cases[] = {
        {5, 3, {0, 6, 8, 4, 2, 12, 14, 10, 13}},  // already shown: nothing
        {5, 2, {0, 6, 9, 4, 2, 12, 14, 10, 13}},  // replaces the first map view
        {3, 1, {0, 8, 4, 2}},                     // else the top view
        {2, 6, {0, 11, 2}},                       // else the left view
        {0, 1, {0}},                              // else nothing
        {3, 99, {0, 6, 4, 2}},                    // no such map
    };
    for (auto const& c : cases) {
        // Puts the views back to their starting places, since a swap made for one case would
        // otherwise carry over into the next.
        gui->Init();
        gui->ChangeLayout(c.layout);
        gui->HintTextureView(c.mapKind);
        EXPECT_EQ(ShownViews(gui), c.shown) << "layout " << c.layout << " kind " << c.mapKind;
    }
}

TEST_F(GuiManager, HitSearchOrderIsModalFloatingDockedViews)
{
    gui->ChangeLayout(0);
    gui->ComputeLayout();
    // The tool panel is docked at the top right: (866, 0) to (1024, 77).
    auto* docked = new GeneratorPanel(Panel(0), CRect(0, 0, 158, 77));
    Panel(0)->AddChild(docked);
    // The layers panel floats over the view and the tool panel.
    auto* floating = new GeneratorPanel(Panel(5), CRect(0, 0, 158, 100));
    Panel(5)->AddChild(floating);
    // Clearing the low four flag bits undocks the panel. The layout pass that follows then leaves
    // it at the rectangle given here instead of moving it to an edge.
    Panel(5)->flags &= ~0xFul;
    Panel(5)->rect = CRect(900, 50, 1058, 150);
    gui->ComputeLayout();

    // The point lies in both panels, (866, 0) to (1024, 77) and (900, 50) to (1058, 150), so the
    // answer shows that floating panels are asked before docked ones.
    EXPECT_EQ(Hit(CPoint(950, 60)), floating);
    // Left of the tool buttons, where only the added panel takes input.
    EXPECT_EQ(Hit(CPoint(867, 30)), docked);
    EXPECT_EQ(Hit(CPoint(400, 300)), static_cast<CSMessageGenerator*>(gui->views[0]));
    // The view's one-pixel border takes nothing.
    EXPECT_EQ(Hit(CPoint(158, 300)), nullptr);

    Send("!GUIManager:HidePanel:5,1");
    EXPECT_EQ(Hit(CPoint(867, 30)), docked);

    CModalMgr& modal = *CModalMgr::Get();
    CEditTextDialog dialog(nullptr);
    auto* inDialog = new GeneratorPanel(&dialog, CRect(0, 0, 50, 50));
    dialog.AddChild(inDialog);
    // While a dialog is set, the search ends with it: a point inside finds its child, and (950,
    // 20), over the tool panel, finds nothing.
    modal.dialog = &dialog;
    EXPECT_EQ(Hit(CPoint(120, 120)), inDialog);
    EXPECT_EQ(Hit(CPoint(950, 20)), nullptr);
    // The dialog is a local, so the manager must let go of it before it is destroyed.
    modal.dialog = nullptr;
}

TEST_F(GuiManager, ATooltipIsShownOncePerNewText)
{
    // Below the title bar.
    Panel(0)->AddChild(new GeneratorPanel(Panel(0), CRect(0, 20, 50, 70), "Select"));
    Panel(0)->AddChild(new GeneratorPanel(Panel(0), CRect(50, 20, 100, 70), "Move"));
    // The tool panel begins at x = 866, so 870 and 875 are 4 and 9 pixels in, both over "Select",
    // and the second call shows nothing new. 920 is 54 in, over "Move".
    gui->ShowToolTip(CPoint(870, 30));
    gui->ShowToolTip(CPoint(875, 32));
    EXPECT_EQ(gui->toolTip.shown, 1);
    EXPECT_EQ(gui->toolTip.text, "Select");
    gui->ShowToolTip(CPoint(920, 30));
    EXPECT_EQ(gui->toolTip.shown, 2);
    EXPECT_EQ(gui->toolTip.text, "Move");
    // Hiding also forgets the remembered text. That is why the same point can bring "Move" up
    // again and raise the count to 3.
    gui->HideToolTip();
    EXPECT_EQ(gui->toolTipText, "");
    gui->ShowToolTip(CPoint(920, 30));
    EXPECT_EQ(gui->toolTip.shown, 3);
    // Over a bare view nothing answers.
    gui->ShowToolTip(CPoint(600, 300));
    EXPECT_EQ(gui->toolTipText, "");
}

TEST_F(GuiManager, CommandsWithBadIndicesChangeNothing)
{
    TraceRecorder trace;
    Send("!GUIManager:HidePanel:7,1");
    Send("!GUIManager:HidePanel:-1,1");
    for (int i = 0; i < gui->panelCount; ++i)
        EXPECT_FALSE(gui->GetHidePanel(i)) << i;
    // Asking about an index outside the panels answers false, so callers may ask without checking
    // the range.
    EXPECT_FALSE(gui->GetHidePanel(-1));
    EXPECT_FALSE(gui->GetHidePanel(40));

    std::vector<int> before = ShownViews(gui);
    Send("!GUIManager:SetViewLayout:0,-1");
    Send("!GUIManager:SetViewLayout:0,15");
    Send("!GUIManager:SwitchViews:-1,3");
    Send("!GUIManager:SwitchViews:0,99");
    Send("!GUIManager:NoSuchWord:1");
    EXPECT_EQ(ShownViews(gui), before);
    // Five ignored with a reason, the unknown word as taken by no listener.
    EXPECT_EQ(trace.Count("GUIManager: "), 5);
    EXPECT_EQ(trace.Count("no listener took \"!GUIManager:NoSuchWord:1\""), 1);

    // A valid index works in both directions, which shows that the refusals above came from the
    // indices and not from the command.
    Send("!GUIManager:HidePanel:2,1");
    EXPECT_TRUE(gui->GetHidePanel(2));
    Send("!GUIManager:HidePanel:2,0");
    EXPECT_FALSE(gui->GetHidePanel(2));
}

TEST_F(GuiManager, HidePanelsHidesEveryPanelAndRedraws)
{
    // Both are reset so that the command alone can account for them. Dirty must equal 4 exactly:
    // no other bit may be raised.
    app->renderRequest = false;
    gui->dirty = 0;
    Send("!GUIManager:HidePanels:1");
    EXPECT_TRUE(gui->hideAll);
    EXPECT_TRUE(app->renderRequest);
    EXPECT_EQ(gui->dirty, 4u);
    for (int i = 0; i < gui->panelCount; ++i)
        EXPECT_TRUE(gui->GetHidePanel(i));
    // Hidden panels take no room: the views get the whole window.
    gui->ComputeLayout();
    EXPECT_EQ(gui->freeRect, CRect(0, 0, kWidth, kHeight));
    // The general switch lies over the panels' own hidden state: once it is off, panel 0, which
    // was not hidden by itself, is visible again.
    Send("!GUIManager:HidePanels:0");
    EXPECT_FALSE(gui->GetHidePanel(0));
}

TEST_F(GuiManager, ViewsAnswerTheirNamesAndListeners)
{
    // Layout 3 shows views 0, 6, 4 and 2. Names and view types are answered for views off screen
    // too, such as 14 and 9, but a listener is found by name just among those shown.
    gui->ChangeLayout(3);
    EXPECT_EQ(gui->GetViewName(0), "Perspective");
    EXPECT_EQ(gui->GetViewName(6), "Top");
    EXPECT_EQ(gui->GetViewName(14), "Morva Map");
    EXPECT_EQ(gui->GetViewName(15), "");
    EXPECT_EQ(gui->GetViewListener("Top"), gui->views[6]);
    EXPECT_EQ(gui->GetViewListener("Back"), nullptr);  // not shown
    EXPECT_EQ(gui->LookupViewType(gui->views[9]), 9);
    TraceRecorder trace;
    // A listener that is no view gives -1 and raises an assert, which the recorder counts.
    EXPECT_EQ(gui->LookupViewType(Panel(0)), -1);
    EXPECT_EQ(trace.Asserts(), 1);
    EXPECT_EQ(gui->GetPerspCamera(), &static_cast<CS3DView*>(gui->views[0])->camera);
}

TEST_F(GuiManager, ForcedDepthWritesOverrideTheRenderOrder)
{
    gui->ForceZ(1);
    EXPECT_TRUE(gui->forceZ);
    gui->ReleaseZ();
    EXPECT_FALSE(gui->forceZ);
}

} // namespace
