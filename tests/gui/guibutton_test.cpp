// Button controls: clicks, the commands each button sends, the panel title
// bar, the view navigation buttons and what the buttons draw.
#include "gui/ButtonControls.h"
#include "gui/DockablePanel.h"
#include "gui/GUIRenderPrimitives.h"
#include "gui/PanelContents.h"
#include "gui/ViewButtons.h"

#include "app/Editor.h"
#include "app/Misc.h"
#include "app/View.h"

#include "ControlTest.h"
#include "GuiAppTest.h"
#include "support/GuiTestFiles.h"

#include <gtest/gtest.h>

namespace {

using Log = std::vector<std::string>;

// An icon button that counts its clicks.
class CountingButton : public CSGUIButtonControl {
public:
    // Placed at (10, 10) and 24 by 24, it covers x and y from 10 to 33, which is why a release at
    // x 34 in the click cases counts as outside.
    CountingButton() : CSGUIButtonControl(nullptr, CPoint(10, 10), CPoint(1, 1), CPoint(24, 24)) {}
    void OnClick() override { ++clicks; }
    SString GetToolTip() override { return "count"; }
    int clicks = 0;
};

TEST(GuiButton, ClickIsAReleaseInsideTheButton)
{
    // Only the last point of a path decides the click. Where the pointer went in between does not
    // matter, so leaving the button and coming back still counts.
    struct Case {
        char const* what;
        std::vector<CPoint> path;  // after a press at (15, 15); released at the last point
        int clicks;
    } const cases[] = {
        {"release inside", {CPoint(20, 20)}, 1},
        {"release outside", {CPoint(40, 40)}, 0},
        {"out and back in", {CPoint(40, 40), CPoint(12, 30)}, 1},
        {"in then out", {CPoint(20, 20), CPoint(34, 20)}, 0},  // the right edge is outside
    };
    for (Case const& c : cases) {
        CountingButton b;
        Drag(b, CPoint(15, 15), c.path);
        EXPECT_EQ(b.clicks, c.clicks) << c.what;
        // The pressed state must be cleared on release even when no click resulted, or the button
        // would go on looking held.
        EXPECT_FALSE(b.pressed) << c.what;
    }
    CountingButton b;
    // Without the release, the pressed flag can be watched following the pointer: it drops when
    // the pointer leaves at x 50 and returns when it comes back to x 16.
    b.On_MouseDown(MOUSE_LEFT, CPoint(15, 15));
    EXPECT_TRUE(b.pressed);
    b.On_MouseMove(CPoint(50, 15));
    EXPECT_FALSE(b.pressed);
    b.On_MouseMove(CPoint(16, 15));
    EXPECT_TRUE(b.pressed);
}

TEST(GuiButton, ToolCheckAndNamedButtonsDoTheirWork)
{
    CommandRecorder rec({"ToolManager"});
    CSToolButton tool(11, nullptr, CPoint(0, 0), CPoint(4, 1), CPoint(24, 24));
    // Press and release happen at the same point, which is the shortest gesture that makes a
    // click.
    Drag(tool, CPoint(5, 5), {});
    EXPECT_EQ(rec.log, Log({"ToolManager:SetTool:tMove"}));
    EXPECT_EQ(tool.GetToolTip(), "Move");

    bool flag = false;
    // The check button holds a pointer to the caller's flag and flips it in place, so two clicks
    // bring it back to false.
    CSCheckButtonControl check(nullptr, CRect(0, 0, 16, 16), &flag);
    Drag(check, CPoint(3, 3), {});
    EXPECT_TRUE(flag);
    Drag(check, CPoint(3, 3), {});
    EXPECT_FALSE(flag);
    EXPECT_EQ(check.GetToolTip(), "Click to Toggle Check");

    // Static, so that the lambda can name it without a capture; a lambda that captures nothing can
    // be passed as a plain function pointer. It is cleared first because a static outlives one run
    // of the test.
    static SString s_got;
    s_got = "";
    CSNamedButtonControl named(nullptr, CRect(0, 0, 80, 20), "Apply", "arg", [](SString& a) { s_got = a; });
    Drag(named, CPoint(3, 3), {});
    EXPECT_EQ(s_got, "arg");
    CSNamedButtonControl silent(nullptr, CRect(0, 0, 80, 20), "Apply", "arg", nullptr);
    Drag(silent, CPoint(3, 3), {});  // no callback: nothing happens
    EXPECT_EQ(named.GetToolTip(), "Button");
}

// ----------------------------------------------------------------------------

class GuiButtonTitleBar : public ::testing::Test {
protected:
    // Both rectangles get the same 158 by 77 box, so the title controls have a known place without
    // a layout being computed.
    void SetUp() override
    {
        panel.rect = CRect(100, 50, 258, 127);
        panel.dynamicRect = panel.rect;
    }
    // Gives the title control at an index as something that takes mouse messages, so that tests
    // can drive it directly and do not depend on a hit test.
    CSMouseMessageGenerator& Child(int i)
    {
        CSMessageGenerator* g = nullptr;
        EXPECT_TRUE(panel.children[i]->GetMessageGenerator(&g));
        return *dynamic_cast<CSMouseMessageGenerator*>(g);
    }
    CommandRecorder rec{{"Tools"}};
    // A panel with its title bar only.
    CSSideDockingPanel panel{"Tools", nullptr};
};

TEST_F(GuiButtonTitleBar, DragBarHideAndPinSendThePanelWords)
{
    // The tests below address the title controls by index: 0 is the drag bar, 1 hides and 2 pins.
    // A change in the order in which the panel adds them breaks those tests.
    ASSERT_EQ(panel.children.GetCount(), 3);
    ASSERT_EQ(panel.children[2], static_cast<CSPanel*>(panel.pinControl));

    // The move words carry the step since the previous point, not since the press: (108,59) less
    // (105,55) is 3,4, and (100,60) less (108,59) is -8,1. SetPos goes first, one pixel left of
    // and above the panel's corner at (100,50).
    Drag(Child(0), CPoint(105, 55), {CPoint(108, 59), CPoint(100, 60)});
    EXPECT_EQ(rec.log, Log({"Tools:START:SetPos", "Tools:SetPos:99,49", "Tools:END:SetPos", "Tools:START:Move",
                            "Tools:Move:3,4", "Tools:Move:-8,1", "Tools:END:Move"}));
    rec.log.clear();

    Drag(Child(1), CPoint(250, 55), {});
    // The pin flips its own flag on each click and sends the new value, so the same click gives 1
    // the first time and 0 the second.
    Drag(Child(2), CPoint(120, 55), {});
    EXPECT_TRUE(panel.pinControl->pinned);
    Drag(Child(2), CPoint(120, 55), {});
    EXPECT_FALSE(panel.pinControl->pinned);
    EXPECT_EQ(rec.log, Log({"Tools:Hide:1", "Tools:Pin:1", "Tools:Pin:0"}));
}

TEST_F(GuiButtonTitleBar, HideSitsAtTheTopRightWhateverThePanelsWidth)
{
    // Hide is 16 wide and measured from the right edge: 258 - 16 = 242, and for the narrower panel
    // 120 - 16 = 104. Drag and pin are measured from the left. Only dynamicRect changes between
    // the checks, so that is the rectangle the controls follow.
    EXPECT_EQ(panel.children[1]->GetRect(), CRect(242, 50, 258, 66));
    panel.dynamicRect = CRect(0, 0, 120, 300);
    EXPECT_EQ(panel.children[1]->GetRect(), CRect(104, 0, 120, 16));
    EXPECT_EQ(panel.children[0]->GetRect(), CRect(0, 0, 16, 16));
    EXPECT_EQ(panel.children[2]->GetRect(), CRect(16, 0, 32, 16));
}

TEST_F(GuiButtonTitleBar, TitleControlsAnswerTheirTooltips)
{
    SString tip;
    // Each point lies one pixel inside its control: drag starts at x 100, pin at 116, and hide
    // ends at 258.
    struct Case {
        CPoint at;
        char const* tip;
    } const cases[] = {{CPoint(101, 51), "Drag panel"}, {CPoint(117, 51), "Pin: Keep this panel visible"},
                       {CPoint(257, 51), "Hide panel"}};
    for (Case const& c : cases) {
        EXPECT_TRUE(panel.FindToolTip(c.at, &tip));
        EXPECT_EQ(tip, c.tip);
    }
}

using GuiButtonDockable = GuiAppTest;

TEST_F(GuiButtonDockable, HiddenPinnedAndHideAllTruthTable)
{
    // A panel is hidden if its own flag is set, or if everything is being hidden and it is not
    // pinned. The pin therefore shields it from hideAll but not from its own flag, as the row with
    // both flag and pin set shows.
    CSDockablePanel* p = Panel(0);
    struct Case {
        bool hiddenFlag, pinned, hideAll, hidden;
    } const cases[] = {
        {false, false, false, false}, {false, false, true, true}, {false, true, true, false},
        {true, true, false, true},    {true, false, false, true}, {false, true, false, false},
    };
    for (Case const& c : cases) {
        p->SetHidden(c.hiddenFlag);
        p->pinControl->pinned = c.pinned;
        gui->hideAll = c.hideAll;
        EXPECT_EQ(p->IsHidden(), c.hidden) << c.hiddenFlag << c.pinned << c.hideAll;
    }
    // Both causes are cleared so that the commands alone decide the rest: pinning the first panel
    // keeps it in view while its unpinned neighbour goes.
    p->SetHidden(false);
    gui->hideAll = false;
    Send("!Tools:Pin:1");
    EXPECT_TRUE(p->pinControl->pinned);
    Send("!GUIManager:HidePanels:1");
    EXPECT_FALSE(p->IsHidden());
    EXPECT_TRUE(Panel(1)->IsHidden());
}

TEST_F(GuiButtonDockable, DraggingTheTitleBarFloatsAndDocksThePanel)
{
    CSDockablePanel* p = Panel(0);
    // A copy, because the panel's rectangle changes during the drag and the expected position is
    // worked out from where it began.
    CRect const start = p->GetRect();
    ASSERT_EQ(p->flags & PANEL_DOCK_MASK, unsigned(PANEL_DOCK_RIGHT));
    // The control is found through the window's own hit test, so this also checks that the drag
    // bar is what lies at the panel's corner.
    CSMessageGenerator* g = Hit(start.TopLeft() + CSize(3, 3));
    auto* drag = dynamic_cast<CSPanelDragControl*>(g);
    ASSERT_NE(drag, nullptr);
    // Into the middle of the window: the panel floats where it is dropped.
    CPoint at = start.TopLeft() + CSize(6, 6);
    drag->On_MouseDown(MOUSE_LEFT, at);
    drag->On_MouseMove(CPoint(at.x - 400, at.y + 100));
    drag->On_MouseUp(CPoint(at.x - 400, at.y + 100));
    // The drag changes the panel's state, and its position and dock bits are checked only once the
    // layout has been worked out again from that.
    gui->ComputeLayout();
    EXPECT_EQ(p->flags & PANEL_DOCK_MASK, 0u);
    EXPECT_EQ(p->GetRect().TopLeft(), CPoint(start.left - 400, start.top + 100));
    // Past the left edge: it docks on the left.
    at = p->GetRect().TopLeft() + CSize(6, 6);
    drag->On_MouseDown(MOUSE_LEFT, at);
    // at.x - at.x - 20 is simply -20, the same x as the release: 20 pixels beyond the window's
    // left edge.
    drag->On_MouseMove(CPoint(at.x - at.x - 20, at.y));
    drag->On_MouseUp(CPoint(-20, at.y));
    gui->ComputeLayout();
    EXPECT_EQ(p->flags & PANEL_DOCK_MASK, unsigned(PANEL_DOCK_LEFT));
    EXPECT_EQ(p->GetRect().left, 0);
}

// ----------------------------------------------------------------------------

// A perspective view whose orbit may be set to reset at the release.
class ResettingView : public CSPerspective3DView {
public:
    // Lets a test choose whether the view asks for its orbit back when the drag ends.
    bool ShouldResetOrbit() override { return reset; }
    bool reset = false;
};

class GuiButtonView : public ::testing::Test {
protected:
    // Known starting values, from which the numbers in the expected commands are worked out.
    void SetUp() override
    {
        view.Init(0);
        view.camera.settings.yaw = 1.0f;
        view.camera.settings.pitch = 0.5f;
        view.zoom = 2.0f;
    }
    CommandRecorder rec;
    ResettingView view;
};

TEST_F(GuiButtonView, OrbitSendsAnglesFromTheDeltasAndResetsWhenTheViewAsks)
{
    CSOrbitButton orbit(&view, CPoint(0, -48), CPoint(6, 7), CPoint(24, 24));
    std::string const v = "View:" + view.name.str();
    // The drag moves by (10,-5) and each pixel is worth 0.02: yaw goes from 1 to 1.2 and pitch
    // from 0.5 to 0.4. The command gives pitch first.
    Drag(orbit, CPoint(5, 5), {CPoint(15, 0)});
    EXPECT_EQ(rec.log, Log({v + ":START:Orbit", v + ":Orbit:0.4,1.2", v + ":END:Orbit"}));
    rec.log.clear();
    view.reset = true;
    Drag(orbit, CPoint(5, 5), {CPoint(15, 0)});
    // The extra Orbit restores the angles held at the press, and it comes before END so that it
    // belongs to the same gesture. The drag gives 0.4,1.2 again because the recorder only logs the
    // commands and the camera has not moved.
    EXPECT_EQ(rec.log, Log({v + ":START:Orbit", v + ":Orbit:0.4,1.2", v + ":Orbit:0.5,1", v + ":END:Orbit"}));
    EXPECT_EQ(orbit.GetToolTip(), "Orbit Control");
}

TEST_F(GuiButtonView, ZoomStepStaysAboveZero)
{
    // The step is 1 + 0.005 * (dy - dx), held at no less than 0.1. For (-10,10) that is 1 + 0.005
    // * 20 = 1.1. For (100,-100) it comes to 0, which would collapse the zoom, so 0.1 is used.
    struct Case {
        CPoint delta;
        float step;
    } const cases[] = {
        {CPoint(0, 0), 1.0f},    {CPoint(0, 10), 1.05f},  {CPoint(10, 0), 0.95f}, {CPoint(-10, 10), 1.1f},
        {CPoint(0, -100), 0.5f}, {CPoint(100, -100), 0.1f}, {CPoint(600, -900), 0.1f},
    };
    for (Case const& c : cases)
        EXPECT_NEAR(CSZoomButton::ZoomStep(c.delta), c.step, 1e-5) << c.delta.x << "," << c.delta.y;

    CSZoomButton zoom(&view, CPoint(0, -24), CPoint(7, 7), CPoint(24, 24));
    std::string const v = "View:" + view.name.str();
    CRect const a = view.GetActiveRect();
    SString centre;
    centre.Format("%ld,%ld", (a.left + a.right) / 2, (a.top + a.bottom) / 2);
    // The first move is (0,10), a step of 1.05, and 2 * 1.05 = 2.1. The second is (500,-1000),
    // held at 0.1, and 2 * 0.1 = 0.2. Both start from 2 because the recorded command leaves
    // view.zoom alone.
    Drag(zoom, CPoint(5, 5), {CPoint(5, 15), CPoint(505, -985)});
    ASSERT_EQ(rec.log.size(), 4u);
    // The zoom is sent with the middle of the view's active rectangle, not with the pointer's
    // position.
    EXPECT_EQ(rec.log[1], v + ":Zoom:2.100," + centre.str());
    EXPECT_EQ(rec.log[2], v + ":Zoom:0.200," + centre.str());
}

TEST_F(GuiButtonView, CentreAimsAtTheSelectionOrTheOrigin)
{
    CSCenterButton centre(&view, CPoint(0, -72), CPoint(8, 7), CPoint(24, 24));
    std::string const v = "View:" + view.name.str();
    // The scene starts with nothing selected, so the first press has only the origin to aim at.
    CScene scene;
    CMisc misc;
    centre.On_MouseDown(MOUSE_LEFT, CPoint(5, 5));  // the press does it
    EXPECT_EQ(rec.log, Log({v + ":START:Pan", v + ":Pan:0,0,0", v + ":END:Pan"}));
    centre.On_MouseUp(CPoint(5, 5));
    rec.log.clear();
    CEditItem* item = AddSelected(scene, 4);
    ASSERT_NE(item, nullptr);
    *item->GetBBox() = CBoundingBox(CVec3(1, 2, 3), CVec3(3, 6, 5));
    // The aim is the middle of the selected item's box: (1,2,3) to (3,6,5) gives 2,4,4.
    centre.On_MouseDown(MOUSE_LEFT, CPoint(5, 5));
    EXPECT_EQ(rec.log, Log({v + ":START:Pan", v + ":Pan:2,4,4", v + ":END:Pan"}));
}

TEST_F(GuiButtonView, NavigationButtonsSitAtTheirViewsCorner)
{
    CSOrbitButton orbit(&view, CPoint(0, -48), CPoint(6, 7), CPoint(24, 24));
    CRect const a = view.GetActiveRect();
    // The button's position is an offset from the top left of its view's active rectangle, so -48
    // with a height of 24 spans top - 48 to top - 24. It moves with the view.
    EXPECT_EQ(orbit.GetRect(), CRect(a.left, a.top - 48, a.left + 24, a.top - 24));
}

// ----------------------------------------------------------------------------

class GuiButtonDraw : public ::testing::Test {
protected:
    // The draw tests count draw calls and do not look at pixels, so a plain grey skin will do. It
    // must be loaded before a control renders, and the tool button needs a current tool manager to
    // compare itself with.
    void SetUp() override
    {
        std::string const atlas = folder.File("GUI.BMP"), alpha = folder.File("GUI_Alpha.BMP");
        auto grey = [](int, int) { return TestRgb{128, 128, 128}; };
        ASSERT_TRUE(WriteTestBmp(atlas, 256, 256, grey));
        ASSERT_TRUE(WriteTestBmp(alpha, 256, 256, grey));
        ASSERT_TRUE(gGUIRenderManager.UpdateFromFile(atlas.c_str(), alpha.c_str()));
        gpToolManager = &tools;
    }
    void TearDown() override
    {
        // The render manager is global and outlives the fixture, so it lets go of its skin here,
        // while the recording device still exists. The tool manager pointer is cleared because
        // tools is destroyed with the fixture.
        gGUIRenderManager.Release();
        gpToolManager = nullptr;
    }
    // Counts the draws of a single render; the calls logged earlier are dropped first.
    size_t DrawsOf(CSPanel& control)
    {
        rec.calls.clear();
        control.Render();
        return rec.Draws().size();
    }
    ScratchFolder folder;
    RecordingDevice rec;
    CToolManager tools;
};

TEST_F(GuiButtonDraw, PressedOverlayOnlyWhileHeldInside)
{
    CountingButton b;
    // One draw is the icon alone, and the second, when present, is the pressed overlay.
    EXPECT_EQ(DrawsOf(b), 1u);
    b.On_MouseDown(MOUSE_LEFT, CPoint(15, 15));
    EXPECT_EQ(DrawsOf(b), 2u);
    b.On_MouseMove(CPoint(60, 60));
    EXPECT_EQ(DrawsOf(b), 1u);
    b.On_MouseUp(CPoint(60, 60));
    EXPECT_EQ(DrawsOf(b), 1u);
}

TEST_F(GuiButtonDraw, CurrentToolIsFramed)
{
    // Pan needs no selection: with none, the tool a drag runs is the one set.
    CSToolButton pan(21, nullptr, CPoint(0, 0), CPoint(3, 4), CPoint(24, 24));
    // Any tool other than 21 will do here: the button must draw its icon and no frame.
    tools.selectedTool = 1;
    EXPECT_EQ(DrawsOf(pan), 1u);
    tools.selectedTool = 21;
    ASSERT_EQ(DrawsOf(pan), 2u);
    EXPECT_EQ(rec.Draws()[1].op, SGLCall::DRAW_INDEXED_PRIMITIVE_UP);
}

TEST_F(GuiButtonDraw, ColourSwatchFramesTheActiveColour)
{
    // The paint box is not handed to the buttons, yet they read their colours from it, so it has
    // to exist before they draw.
    CImagePaintBox box;
    box.paintColour = CVec4(0.2f, 0.3f, 0.4f, 1);
    CSColourButton background(nullptr, CPoint(10, 10), CPoint(20, 20), 2, "Background colour");
    EXPECT_EQ(DrawsOf(background), 2u);
    EXPECT_EQ(background.GetToolTip(), "Background colour");
    CommandRecorder cmd({"PaintBox"});
    Drag(background, CPoint(15, 15), {});
    EXPECT_EQ(cmd.log, Log({"PaintBox:SetActiveColourType:2"}));
    CSActiveColourButton active(nullptr, CPoint(0, 0), CPoint(40, 40));
    // This swatch is given no colour type of its own. It takes the one active in the paint box, so
    // type 3 is what makes its tooltip "Paint".
    box.activeColourType = 3;
    EXPECT_EQ(active.GetToolTip(), "Paint");
    EXPECT_EQ(DrawsOf(active), 2u);
}

} // namespace
