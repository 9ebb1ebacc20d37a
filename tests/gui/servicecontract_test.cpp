// What the views, tools and paint box take from the GUI: the mouse record,
// the rect types, the "?View:" lookup and the orbit-key flags.
#include "gui/Input.h"
#include "gui/WindowsGUI.h"

#include "GuiAppTest.h"

namespace {

// Adds a four-view layout to the application fixture, with its rectangles computed so that points
// can be looked up. The mouse record and the last position are globals, so both are reset to keep
// one test's values out of the next.
class ServiceContractGui : public GuiAppTest {
protected:
    void SetUp() override
    {
        GuiAppTest::SetUp();
        gui->ChangeLayout(3);  // 0 top right, 6 top left, 4 and 2 below
        gui->ComputeLayout();
        gInput.mouse = CMouse();
        lMousePos = CPoint(-1, -1);
    }
    CSWindowsGUI& wg() { return *gpWindowsGUI; }
};

TEST_F(ServiceContractGui, TheMousePointFollowsEveryMove)
{
    wg().OnMouseMove(0, CPoint(600, 100));
    EXPECT_EQ(gInput.mouse.point, CPoint(600, 100));
    EXPECT_EQ(gInput.mouse.view, 0);

    wg().OnMouseDown(MOUSE_LEFT, MF_LEFT, CPoint(600, 100));  // the view captures the drag
    // View 0 holds the capture, yet the record names the view under the pointer, which is view 2
    // here.
    wg().OnMouseMove(MF_LEFT, CPoint(300, 500));
    EXPECT_EQ(gInput.mouse.point, CPoint(300, 500));
    EXPECT_EQ(gInput.mouse.view, 2);

    // A synthetic move from the capture damping.
    CInput::sCaptureMouseAbsPos = CPoint(310, 510);
    // The move lands at the captured position plus the delta, (310 + 4, 510 + 0), and both the
    // input record and the window object must take that point.
    CInput::sCaptureMouseDelta = CPoint(4, 0);
    gInput.ApplyCaptureMovement();
    EXPECT_EQ(gInput.mouse.point, CPoint(314, 510));
    EXPECT_EQ(gInput.mouse.point, wg().mousePoint);
    wg().OnMouseUp(MOUSE_LEFT, CPoint(314, 510));
}

// A press over a view records the button and the view. A press over a panel still sets the button
// but leaves both view numbers alone, so code that reads them must not take them for what is under
// the pointer now.
TEST_F(ServiceContractGui, MouseViewAndButtonsNameOnlyViews)
{
    wg().OnMouseMove(0, CPoint(300, 500));
    wg().OnMouseDown(MOUSE_RIGHT, MF_RIGHT, CPoint(300, 500));
    EXPECT_TRUE(gInput.mouse.buttons[MOUSE_RIGHT].pressed);
    EXPECT_EQ(gInput.mouse.buttons[MOUSE_RIGHT].view, 2);
    wg().OnMouseUp(MOUSE_RIGHT, CPoint(300, 500));
    // The pressed flag is read only after a tick has followed the release.
    gInput.Tick();
    EXPECT_FALSE(gInput.mouse.buttons[MOUSE_RIGHT].pressed);

    // Over a docked panel: no view, the records keep theirs.
    wg().OnMouseMove(0, CPoint(900, 20));
    wg().OnMouseDown(MOUSE_RIGHT, MF_RIGHT, CPoint(900, 20));
    EXPECT_EQ(gInput.mouse.view, 2);
    EXPECT_EQ(gInput.mouse.buttons[MOUSE_RIGHT].view, 2);
    EXPECT_TRUE(gInput.mouse.buttons[MOUSE_RIGHT].pressed);
    wg().OnMouseUp(MOUSE_RIGHT, CPoint(900, 20));
}

TEST_F(ServiceContractGui, RectTypesTellNothingPanelsMapViewsAnd3DViews)
{
    // Swaps view 6, at the top left, for view 10, so that the case at (300, 100) has a map view
    // under it.
    Send("!GUIManager:SwitchViews:6,10");
    struct Case {
        CPoint pt;
        int type;
        bool overView;
    } const cases[] = {
        {CPoint(512, 100), 0, false},  // a view border
        {CPoint(900, 20), 1, false},   // a docked panel
        {CPoint(300, 100), 2, true},   // the base colour map view
        {CPoint(700, 100), 3, true},   // the perspective view
    };
    for (auto const& c : cases) {
        // Starts as the opposite of the expected answer, so a call that forgets to write it fails
        // the check.
        bool overView = !c.overView;
        EXPECT_EQ(gui->GetGUIRectType(c.pt, &overView), c.type) << c.pt.x << "," << c.pt.y;
        EXPECT_EQ(overView, c.overView) << c.pt.x << "," << c.pt.y;
    }
}

// A role resolves only among the views on show. Once view 3 has taken the place of view 2, "Front"
// finds nothing and leaves the active listener null, while "Back" resolves to view 3.
TEST_F(ServiceContractGui, ViewRoleReachesTheShownViewOnly)
{
    gpMessageRouter->SetActiveListener("?View:Front");
    EXPECT_EQ(gpMessageRouter->GetActiveListener(), gui->views[2]);
    Send("!GUIManager:SwitchViews:2,3");
    gpMessageRouter->SetActiveListener("?View:Front");
    EXPECT_EQ(gpMessageRouter->GetActiveListener(), nullptr);
    gpMessageRouter->SetActiveListener("?View:Back");
    EXPECT_EQ(gpMessageRouter->GetActiveListener(), gui->views[3]);
    gpMessageRouter->ClearActiveListener();
}

TEST_F(ServiceContractGui, ArrowKeysHoldTheOrbitFlagsUntilReleaseOrFocusLoss)
{
    // The pointer's place decides which view the arrow keys capture: (700, 100) lies in view 0.
    wg().OnMouseMove(0, CPoint(700, 100));
    wg().OnKeyDown(161);
    wg().OnKeyDown(163);
    EXPECT_TRUE(wg().IsOrbiting());
    EXPECT_TRUE(wg().OrbitKey(0));
    EXPECT_FALSE(wg().OrbitKey(1));
    EXPECT_TRUE(wg().OrbitKey(2));
    EXPECT_EQ(wg().captured, static_cast<CSMessageGenerator*>(gui->views[0]));
    // The first release already ends the capture, though key 163 is still held and keeps its orbit
    // flag.
    wg().OnKeyUp(161);
    EXPECT_FALSE(wg().OrbitKey(0));
    EXPECT_TRUE(wg().IsOrbiting());
    EXPECT_EQ(wg().captured, nullptr);

    wg().OnKeyDown(164);
    // Keys 163 and 164 are both down here and get no key-up, so losing the focus has to clear
    // their flags and the capture.
    wg().OnFocusLost();
    EXPECT_FALSE(wg().IsOrbiting());
    EXPECT_EQ(wg().captured, nullptr);
}

TEST_F(ServiceContractGui, ButtonsCtrlAndShiftComeFromTheFlagWord)
{
    wg().OnMouseMove(MF_CONTROL | MF_RIGHT, CPoint(10, 10));
    EXPECT_TRUE(wg().IsCtrlDown());
    EXPECT_FALSE(wg().IsShiftDown());
    EXPECT_TRUE(wg().IsButtonDown(MOUSE_RIGHT));
    EXPECT_FALSE(wg().IsButtonDown(MOUSE_LEFT));
    // Each flag word replaces the whole state: Ctrl and the right button go off because their bits
    // are missing, with no release event. The point is unchanged, so the flags must be taken even
    // when the pointer stays put.
    wg().OnMouseMove(MF_SHIFT | MF_MIDDLE, CPoint(10, 10));
    EXPECT_FALSE(wg().IsCtrlDown());
    EXPECT_TRUE(wg().IsShiftDown());
    EXPECT_TRUE(wg().IsButtonDown(MOUSE_MIDDLE));
    EXPECT_FALSE(wg().IsButtonDown(MOUSE_RIGHT));
}

// lastKey survives the release, unlike keys, so whoever polls it must zero it to notice a new
// press.
TEST_F(ServiceContractGui, EveryKeyPressIsThePolledLastKey)
{
    gInput.lastKey = 0;
    wg().OnKeyDown('Q');
    EXPECT_EQ(gInput.lastKey, unsigned('Q'));
    EXPECT_TRUE(gInput.keys['Q']);
    wg().OnKeyUp('Q');
    EXPECT_FALSE(gInput.keys['Q']);
    EXPECT_EQ(gInput.lastKey, unsigned('Q'));
}

} // namespace
