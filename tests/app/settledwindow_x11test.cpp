// The real window against itself: after each of a user's actions, once the
// frame has settled, the window, its menu strip included, must look as it
// does when the program draws it whole from the model, as it does after
// being hidden and shown again.
// Whatever an action leaves stale, spilled or unshown shows as a difference.
// The whole redraw starts from a window filled with magenta, so a pixel that
// no path draws shows; the flow runs once for each way the frame reaches
// the window: copied, swapped, and swapped with the back buffer trashed
// after each swap as a driver may leave it.
#include <gtest/gtest.h>

#include "gui/GUIRectManager.h"

// After gtest: Xlib's macros would clash with its names.
#include "support/EndToEndScene.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <ostream>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace {

using endtoend::Frame;
using endtoend::InView;

// Two grabs agree when few pixels differ by more than a few levels: the
// views' edges are multisampled, and a control laid over a kept picture may
// round an edge pixel otherwise than over the scene drawn under it. Such
// differences lie scattered along edges; a stale caption or field gathers
// its few differing pixels in one place, so no tile may hold many.
constexpr int kLevels = 8;
constexpr double kShareOfPixels = 0.001;
constexpr int kTile = 16, kMostInTile = 24;

// Points of the start-up layout, in client coordinates.
constexpr ClientPoint kGroupsFirstRow{30, 127};
constexpr ClientPoint kNameField{930, 100};
constexpr ClientPoint kToolsMoveButton{932, 31};
constexpr ClientPoint kToolsTitle{872, 8};
constexpr ClientPoint kTopTextureButton{483, 39};
constexpr ClientPoint kQuadSizeField{505, 195};

// Pixels of the magenta a whole redraw starts from and a trashed back buffer
// holds: none may ever show.
int Magenta(Frame const& frame)
{
    return int(std::count_if(frame.pixels.begin(), frame.pixels.end(),
                             [](uint32_t p) { return (p & 0xFFFFFF) == 0xFF00FF; }));
}

// What the program's frames have cost so far, as its last rest traced it.
struct FrameCounts {
    unsigned long renders = 0, scenes = 0, presents = 0, parts = 0;
    bool read = false;
};
FrameCounts LastCounts(std::string const& out)
{
    FrameCounts c;
    size_t const at = out.rfind("Frames: ");
    if (at != std::string::npos)
        c.read = std::sscanf(out.c_str() + at, "Frames: %lu renders, %lu scenes, %lu presents, %lu parts", &c.renders,
                             &c.scenes, &c.presents, &c.parts) == 4;
    return c;
}

class SettledWindow : public EndToEndSceneFlow, public ::testing::WithParamInterface<PresentMode> {
protected:
    void StartInMode(std::string const& script = "")
    {
        grabStrip = true;
        ASSERT_NO_FATAL_FAILURE(StartShowing(GetParam(), script));
    }

    // The settled frame, then the frame drawn whole, compared. An action
    // that changes the window is waited for until its change shows. A
    // failing step leaves both grabs and their difference in the flow's
    // folder.
    void Check(std::string const& action, bool changes = true) { Compare(action, changes, false); }
    // Mid-stroke, with only parts of the views drawn since the last whole
    // redraw, no control is laid over a kept picture: not one pixel of the
    // views may differ.
    void CheckExact(std::string const& action) { Compare(action, true, true); }
    // The panels beside the views are drawn from the same calls in either
    // frame: not one pixel of them may differ (a map's thumbnail a stroke
    // left unpainted differs in a few dozen).
    void CheckPanelsExact(std::string const& action, bool changes = true) { Compare(action, changes, false, true); }
    // A stroke of `steps` moves by (dx, dy) from `from`, checked exactly with
    // the button held; it must have drawn parts, and it settles whole.
    void StrokeMidway(ClientPoint from, int steps, int dx, int dy, std::string const& what)
    {
        FrameCounts const before = Counts();
        Press(from);
        for (int i = 1; i <= steps; ++i)
            Move({from.x + dx * i, from.y + dy * i});
        CheckExact(what + ", the button held");
        Release({from.x + dx * steps, from.y + dy * steps});
        EXPECT_GT(Counts().parts, before.parts) << what << ": the stroke drew no part";
        Check(what + ", ended", false);
    }
    void Compare(std::string const& action, bool changes, bool exact, bool panelsExact = false)
    {
        SCOPED_TRACE(action);
        Frame const settled = Quiet(changes);
        settledCounts = Counts();
        ASSERT_FALSE(settled.Empty());
        Frame const whole = DrawnWhole();
        ASSERT_FALSE(whole.Empty());
        m_last = whole;
        int const w = endtoend::kClientWidth, h = settled.Rows();
        ASSERT_EQ(whole.Rows(), h);
        int differ = 0, inTile = 0, inViews = 0, inPanels = 0;
        std::vector<uint32_t> diff(settled.pixels.size(), 0);
        std::vector<int> tiles(size_t((w / kTile + 1) * (h / kTile + 1)), 0);
        for (size_t i = 0; i < settled.pixels.size(); ++i) {
            uint32_t const a = settled.pixels[i], b = whole.pixels[i];
            int most = 0;
            for (int shift : {0, 8, 16})
                most = std::max(most, std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)));
            int const x = int(i) % w;
            bool const inView = exact && most > 0 && x >= endtoend::kViewsLeft && x < endtoend::kViewsRight;
            inViews += inView;
            bool const inPanel =
                panelsExact && most > 0 && (x < endtoend::kViewsLeft || x >= endtoend::kViewsRight);
            inPanels += inPanel;
            if (inView || inPanel)
                diff[i] = 0xFFFFFF;
            if (most > kLevels) {
                ++differ;
                diff[i] = 0xFFFFFF;
                int& tile = tiles[size_t(int(i) / w / kTile * (w / kTile + 1) + int(i) % w / kTile)];
                inTile = std::max(inTile, ++tile);
            }
        }
        int const allowed = int(kShareOfPixels * double(settled.pixels.size()));
        std::printf("%-70s %6d differ, at most %d in a tile\n", action.c_str(), differ, inTile);
        if (exact ? inViews > 0 : differ > allowed || inTile > kMostInTile || inPanels > 0) {
            std::string const name = "step" + std::to_string(++m_saved);
            Save(name + "-settled.bmp", settled.pixels, h);
            Save(name + "-whole.bmp", whole.pixels, h);
            Save(name + "-difference.bmp", diff, h);
        }
        EXPECT_EQ(Magenta(settled), 0) << "after \"" << action << "\" the settled window shows undrawn pixels";
        EXPECT_EQ(Magenta(whole), 0) << "after \"" << action << "\" a whole redraw leaves pixels undrawn";
        EXPECT_EQ(inPanels, 0) << "after \"" << action << "\" the panels are not what a whole redraw shows";
        if (exact) {
            EXPECT_EQ(inViews, 0) << "after \"" << action << "\" the views are not what a whole redraw shows";
        } else {
            EXPECT_LE(differ, allowed) << "after \"" << action << "\" the window is not what a whole redraw shows";
            EXPECT_LE(inTile, kMostInTile) << "after \"" << action << "\" a part of the window is not what a "
                                           << "whole redraw shows";
        }
        ++checked;
    }

    // The frame once it differs from the last step's (when the action must
    // change something), the program says it rests (MORVA_TRACE_FRAMES) and
    // neither has changed for a moment: a loaded machine may take a while
    // to start on an action, and an action's renders may come apart. An
    // action whose change never shows, or a window that never rests, fails.
    Frame Quiet(bool changes) { return QuietAfter(changes ? &m_last : nullptr); }
    Frame QuietAfter(Frame const* before)
    {
        constexpr std::chrono::milliseconds kStill(300);
        WaitClock wait = morva->Wait(std::chrono::seconds(30));
        Frame last = Grab();
        bool changed = !before || before->Empty() || last.pixels != before->pixels;
        size_t seen = morva->Output().size();
        Clock::time_point still = Clock::now();
        bool settled = false;
        while (wait.Going()) {
            morva->ReadFor(std::chrono::milliseconds(100));
            Frame next = Grab();
            std::string const& out = morva->Output();
            if (next.pixels != last.pixels || out.size() != seen) {
                changed = changed || (before && next.pixels != before->pixels);
                last = std::move(next);
                seen = out.size();
                still = Clock::now();
                continue;
            }
            size_t const idle = out.rfind("Window: idle"), busy = out.rfind("Window: busy");
            bool const resting = idle != std::string::npos && (busy == std::string::npos || idle > busy);
            if (changed && resting && Clock::now() - still >= kStill) {
                settled = true;
                break;
            }
        }
        EXPECT_TRUE(changed) << "the expected change never showed: " << wait.Why();
        EXPECT_TRUE(settled) << "the window never came to rest: " << wait.Why();
        if (!settled)
            morva->GaveUp(wait);
        return last;
    }

    FrameCounts Counts() const { return LastCounts(morva->Output()); }
    // The counts once the program rests and its window is still.
    FrameCounts QuietCounts()
    {
        QuietAfter(nullptr);
        return Counts();
    }

    // The window hidden and shown again: the program draws it whole.
    Frame DrawnWhole()
    {
        Xdo("windowunmap --sync " + id);
        Xdo("windowmap --sync " + id);
        EXPECT_TRUE(WaitForTrace("Window: shown", 20));
        EXPECT_TRUE(WaitForTrace("Window: drawn whole", 20));
        return Quiet(false);
    }

    void Save(std::string const& name, std::vector<uint32_t> pixels, int rows)
    {
        GSaveTextureToFile(Path(name.c_str()).c_str(), reinterpret_cast<unsigned char*>(pixels.data()),
                           CPoint(endtoend::kClientWidth, rows));
    }

    int checked = 0;
    // What the frames had cost when the last step checked settled, before
    // the whole redraw it was compared with.
    FrameCounts settledCounts;

private:
    // The program traces its frames for Quiet and DrawnWhole to wait on.
    ChildEnvironment m_traceFrames{"MORVA_TRACE_FRAMES", "1"};
    ChildEnvironment m_sentinel{"MORVA_FRAME_SENTINEL", "1"};
    ChildEnvironment m_present{"MORVA_PRESENT", GetParam().present};
    ChildEnvironment m_trash{"MORVA_PRESENT_TRASH", GetParam().trash};
    int m_saved = 0;
    Frame m_last;  // the last step's frame, drawn whole
};

} // namespace

TEST_P(SettledWindow, EveryActionSettlesOnWhatAWholeRedrawShows)
{
    ASSERT_NO_FATAL_FAILURE(StartInMode());
    ASSERT_NO_FATAL_FAILURE(Check("start-up", false));

    // Overlays cost only themselves: a tooltip and a strip menu coming and
    // going draw no view's scene.
    {
        FrameCounts const before = Counts();
        ASSERT_TRUE(before.read);
        Frame const plain = Grab();
        Move(kToolsMoveButton);
        Frame const tip = QuietAfter(&plain);
        Move(InView(EView::Perspective, 0.9, 0.9));
        Frame const untipped = QuietAfter(&tip);
        Keys("alt+f");
        Frame const open = QuietAfter(&untipped);
        Keys("Down Down");
        Frame const highlighted = QuietAfter(&open);
        Keys("Escape");
        Frame const closed = QuietAfter(&highlighted);
        FrameCounts const after = Counts();
        EXPECT_EQ(after.scenes, before.scenes) << "a tooltip or a menu drew a view's scene";
        EXPECT_GT(after.presents, before.presents);
        EXPECT_EQ(closed.Differ(untipped), 0) << "the closed menu left something behind";
    }

    // A strip menu open with a row highlighted: its title lit in the strip.
    // The pointer waits off the window, whose hiding would close the menu.
    ASSERT_NO_FATAL_FAILURE(PointerOffWindow());
    Keys("alt+f Down Down");
    Check("the File menu open, its second row highlighted");
    Keys("Escape");
    Move(InView(EView::Perspective, 0.9, 0.9));
    Check("the File menu closed");

    // A question asked from a strip menu: while it waits, no menu shows.
    {
        Frame const plain = Grab();
        Answer("hold");
        Menu("f", 0);
        ASSERT_TRUE(WaitForTrace("Dialog: held open", 20));
        Frame const asking = Settled();
        EXPECT_EQ(asking.Differ(plain), 0) << "the File menu still shows while its question waits";
        Answer("no");
        EXPECT_TRUE(WaitForTrace("answered \"no\"", 20));
        Check("File > New answered No", false);
    }

    // A lathe, then the views zoomed past their rectangles.
    CurvedStroke(0.5, 0.45);
    Check("a lathe drawn in the Front view");
    Move(InView(EView::Perspective, 0.5, 0.5));
    Xdo("click --repeat 5 --delay 150 4");
    Check("the wheel turned up five times over the Perspective view: the lathe reaches past it");
    Move(InView(EView::Top, 0.5, 0.5));
    Xdo("click --repeat 3 --delay 150 4");
    Check("the wheel turned up three times over the Top view");

    // The arrows orbit the view under the pointer. A tap shows each turn it
    // makes in one frame, and one released before the next frame turns and
    // shows nothing; a held arrow keeps turning the view.
    Move(InView(EView::Perspective, 0.9, 0.9));
    for (int i = 0; i < 6; ++i) {
        FrameCounts const before = Counts();
        Keys("Left");
        QuietAfter(nullptr);
        FrameCounts const after = Counts();
        EXPECT_EQ(after.presents - before.presents, after.scenes - before.scenes)
            << "tap " << i << " of the Left arrow showed a frame with no turn in it, or a turn it did not show";
    }
    Check("the Left arrow tapped over the Perspective view", false);
    {
        auto const view = endtoend::ViewBox(EView::Perspective);
        Frame last = Grab();
        int turns = 0;
        Xdo("keydown --window " + id + " Left");
        // No rest while it is held: the window is watched, not synced.
        WaitClock wait = morva->Wait(std::chrono::seconds(20));
        while (turns < 3 && wait.Going()) {
            Frame next = Grab();
            if (next.Differ(last, view.first, view.second) > 0) {
                ++turns;
                last = std::move(next);
            }
        }
        Xdo("keyup --window " + id + " Left");
        EXPECT_EQ(turns, 3) << "a held arrow stopped turning the view: " << wait.Why();
    }
    Check("the Left arrow held over the Perspective view");

    // The selection, changed by a click and by Space.
    Keys("e");
    Check("Select chosen by its key");
    Click(InView(EView::Front, 0.1, 0.9));
    Check("a click on empty space in the Front view");
    Click(kGroupsFirstRow);
    Check("the lathe chosen in the Groups panel");
    Move(InView(EView::Left, 0.9, 0.9));
    Keys("space");
    Check("Space deselects it");

    // A name typed into Object Properties, grabbed before Enter.
    Click(kGroupsFirstRow);
    Click(kNameField);
    Check("the name field clicked");
    // The pointer away from the field: no tooltip redraws the window, the
    // keys' own redraws must show the text.
    Move(InView(EView::Left, 0.9, 0.9));
    Keys("BackSpace BackSpace BackSpace BackSpace P o t");
    Check("the name typed, before Enter");
    Keys("Return");
    ASSERT_TRUE(WaitForTrace("Command: !?SelectedObject:SetName:LaPot"));
    Check("Enter commits the name");
    // Keys with no gap between them, a repeated one among them, all arrive.
    Click(kNameField);
    Move(InView(EView::Left, 0.9, 0.9));
    Xdo("key --window " + id + " --delay 0 BackSpace BackSpace BackSpace BackSpace x x Return");
    EXPECT_TRUE(WaitForTrace("Command: !?SelectedObject:SetName:Lxx", 10));
    Check("keys typed with no gap, committed");

    // A Scale drag that grows the lathe past the Front view's edges.
    Keys("t t t");
    Check("Scale chosen by its key");
    ClientPoint const c = InView(EView::Front, 0.5, 0.45);
    Drag({c, {c.x + 60, c.y - 20}, {c.x + 160, c.y - 60}});
    Check("a Scale drag that grows the lathe");

    // The Tools panel: a button, then dragged out and docked back.
    Click(kToolsMoveButton);
    // On a loaded machine the click can be held past the press timer, whose
    // nudge starts the button's tip: the pointer leaves so the tip never
    // shows, as it would not after the whole redraw's unmap.
    ASSERT_NO_FATAL_FAILURE(PointerOffWindow());
    Check("Move chosen in the Tools panel");
    Drag({kToolsTitle, {600, 300}});
    Check("the Tools panel dragged out over the views");
    Drag({{600, 300}, {1023, 300}});
    Check("the Tools panel docked back at the right");

    // A strip menu opened and closed.
    Keys("alt+v");
    Keys("Escape");
    Check("the View menu opened and closed", false);

    // The Top view shows a map: zoomed, panned and painted.
    Move(kTopTextureButton);
    Press(kTopTextureButton);
    ClientPoint const baseColourRow{kTopTextureButton.x + 17, kTopTextureButton.y + 27};
    Move(baseColourRow);
    Release(baseColourRow);
    Check("the Top view turned to the Base Colour map");
    Move(InView(EView::Top, 0.5, 0.5));
    Xdo("click --repeat 3 --delay 150 4");
    Check("the map zoomed about twice by the wheel");
    Drag({InView(EView::Top, 0.5, 0.5), InView(EView::Top, 0.3, 0.35)}, 2);
    Check("the map panned by a middle drag");
    Drag({InView(EView::Top, 0.2, 0.5), InView(EView::Top, 0.5, 0.6), InView(EView::Top, 1.1, 0.55)});
    Check("a paint stroke across the map and past its edge");

    // A merged mesh, and the Inflate Image dialog over it.
    // The merge takes a while: its mesh shows in the Groups panel's first row.
    Frame const before = Grab();
    ClientPoint const rowFrom{kGroupsFirstRow.x - 25, kGroupsFirstRow.y - 6}, rowTo{kGroupsFirstRow.x + 60,
                                                                                  kGroupsFirstRow.y + 6};
    Answer("yes");  // Quick Merge All asks first: it cannot be undone
    ModelMenu(0);
    Frame const merged = WaitForFrame([&](Frame const& f) { return f.Differ(before, rowFrom, rowTo) > 0; }, 120);
    ASSERT_GT(merged.Differ(before, rowFrom, rowTo), 0) << "the merge made nothing";
    Check("Quick Merge All");
    ModelMenu(13);
    Check("Inflate Image opened over the views");
    Click(kQuadSizeField);
    Move(InView(EView::Left, 0.9, 0.9));
    Keys("BackSpace 8");
    Check("the dialog's field typed into, before Enter");
    Keys("Return Escape");
    Check("the dialog closed");

    EXPECT_GE(checked, 25);
    EXPECT_TRUE(morva->Running());
}

// A stroke's steps draw only parts of the views. Grabbed mid-stroke, the
// button still held, the window is what a whole redraw shows, to the pixel:
// the stroke's end redraws the views whole and would hide a part missed.
// The scene: a spindle converted to a quad mesh, a lathe to one side.
std::string const kStrokeScene =
    SpindleScript(1.5f, -1.0f, 2.0f, 0.4f) + SpindleScript(0, -1.2f, 2.4f, 0.6f) + "!Misc:Mesh:Convert\n";

TEST_P(SettledWindow, AWarpStrokeMidwayIsWhatAWholeRedrawShows)
{
    ASSERT_NO_FATAL_FAILURE(StartInMode(kStrokeScene + "!ToolManager:SetTool:tWarpAdd\n!Misc:WarpStart:0,0,0\n" +
                                        "!Misc:WarpSize:0.3,0,0\n!Misc:Warp:SizeStop\n"));
    ASSERT_NO_FATAL_FAILURE(Check("start-up", false));
    StrokeMidway(InView(EView::Front, 0.42, 0.4), 8, 6, 1, "a warp stroke across the mesh in the Front view");
}

TEST_P(SettledWindow, APaintStrokeInAMapViewMidwayIsWhatAWholeRedrawShows)
{
    ASSERT_NO_FATAL_FAILURE(StartInMode(kStrokeScene + "!GUIManager:SwitchViews:6,10\n" +
                                        "!PaintBox:SetActiveTexture:3\n!ToolManager:SetTool:tPaint\n"));
    ASSERT_NO_FATAL_FAILURE(Check("start-up", false));
    ClientPoint const from = InView(EView::Top, 0.25, 0.45);
    Move(from);
    StrokeMidway(from, 10, 15, 3, "a paint stroke across the Base Colour map");
    Move(InView(EView::Top, 0.7, 0.3));
    CheckExact("the brush outline moved over the map");
}

// The map zoomed out, its edges inside the view: a stroke out across its far
// edges changes texels that the pixels along its near edges filter too.
TEST_P(SettledWindow, APaintStrokeOutAcrossTheMapsFarEdgesMidwayIsWhatAWholeRedrawShows)
{
    ASSERT_NO_FATAL_FAILURE(StartInMode(kStrokeScene + "!GUIManager:SwitchViews:6,10\n" +
                                        "!PaintBox:SetActiveTexture:3\n!ToolManager:SetTool:tPaint\n"));
    ASSERT_NO_FATAL_FAILURE(Check("start-up", false));
    Move(InView(EView::Top, 0.5, 0.5));
    Xdo("click --repeat 2 --delay 150 5");
    Check("the map zoomed out by the wheel");
    ClientPoint const from = InView(EView::Top, 0.6, 0.6);
    Move(from);
    StrokeMidway(from, 8, 10, 10, "a paint stroke out across the map's far edges");
}

// Every picture of a painted map follows its strokes: the map view and the
// 3D views as they go, the map's thumbnail in Object Properties once each
// ends. A map's first press makes it the document's own (its thumbnail's
// saved mark goes) and draws no view's scene: what the views show of the
// map is as it was.
// Points of Object Properties: the Highlight Colour map's thumbnail.
constexpr ClientPoint kHighlightColourMap{887, 166};

TEST_P(SettledWindow, PaintStrokesSettleWithEveryPictureOfTheirMap)
{
    ASSERT_NO_FATAL_FAILURE(StartInMode(kStrokeScene + "!GUIManager:SwitchViews:6,10\n" +
                                        "!PaintBox:SetActiveTexture:3\n!ToolManager:SetTool:tPaint\n"));
    ASSERT_NO_FATAL_FAILURE(CheckPanelsExact("start-up", false));
    // A press, then eight moves by (dx, dy) and the release; the frame counts
    // before the press, once the press rested, and once the stroke rested.
    auto const stroke = [&](ClientPoint from, int dx, int dy) {
        Move(from);
        std::vector<FrameCounts> counts{QuietCounts()};
        Press(from);
        counts.push_back(QuietCounts());
        for (int i = 1; i <= 8; ++i)
            Move({from.x + dx * i, from.y + dy * i});
        Release({from.x + dx * 8, from.y + dy * 8});
        counts.push_back(QuietCounts());
        EXPECT_TRUE(counts[0].read && counts[2].read);
        return counts;
    };

    // The map view's picture stands through the first stroke: its parts are
    // drawn over it.
    std::vector<FrameCounts> const first = stroke(InView(EView::Top, 0.3, 0.4), 12, 4);
    EXPECT_EQ(first[1].scenes, first[0].scenes) << "the Base Colour map's first press drew a view's scene";
    EXPECT_EQ(first[2].scenes, first[0].scenes) << "the Base Colour map's first stroke drew a view's scene";
    CheckPanelsExact("the Base Colour map's first stroke, in its view");
    stroke(InView(EView::Top, 0.35, 0.6), 10, -3);
    CheckPanelsExact("a second stroke across the map");
    stroke(InView(EView::Front, 0.42, 0.4), 5, 1);
    CheckPanelsExact("a stroke across the mesh in the Front view");

    // The Highlight Colour map made the one painted, and its first press in
    // the Perspective view.
    Click(kHighlightColourMap);
    Move(InView(EView::Left, 0.9, 0.9));
    Check("the Highlight Colour map chosen in Object Properties");
    std::vector<FrameCounts> const persp = stroke(InView(EView::Perspective, 0.45, 0.45), 4, 2);
    EXPECT_EQ(persp[1].scenes, persp[0].scenes) << "the Highlight Colour map's first press drew a view's scene";
    CheckPanelsExact("a stroke on the Highlight Colour map in the Perspective view");
    EXPECT_TRUE(morva->Running());
}

// The panels show the selected item's values: after each drag of a tool on
// it, whatever it changed there, they show what a whole redraw shows.
// Points of the Object Properties panel, docked at the right under Tools.
constexpr ClientPoint kResolutionBar{990, 245};
constexpr ClientPoint kResolutionBox{887, 246};
// The Tools panel's buttons: the first of the Paint set, the first of the
// first Warp set.
constexpr ClientPoint kToolsPaintButton{982, 31};
constexpr ClientPoint kToolsWarpButton{907, 57};

TEST_P(SettledWindow, DragsOnASelectedLatheSettleOnWhatAWholeRedrawShows)
{
    ASSERT_NO_FATAL_FAILURE(StartInMode());
    ASSERT_NO_FATAL_FAILURE(Check("start-up", false));
    CurvedStroke(0.5, 0.45);
    Check("a lathe drawn in the Front view");

    // Across the new lathe, with the tool that drew it: a curve more.
    ClientPoint const c = InView(EView::Front, 0.5, 0.45);
    Drag({{c.x - 50, c.y + 15}, {c.x, c.y}, {c.x + 50, c.y + 15}});
    ASSERT_TRUE(WaitForTrace("SelectedObject:Curve:New", 20)) << "the drag added no curve";
    Check("a curve added across the lathe");

    Click(kToolsMoveButton);
    Drag({c, {c.x + 40, c.y + 30}});
    ASSERT_TRUE(WaitForTrace("SaveSelection:Move", 20)) << "the drag moved nothing";
    Check("the lathe moved");
    Keys("ctrl+z");
    Check("the move undone");
    Keys("ctrl+z");
    Check("the added curve undone");

    // The resolution set by its bar, then typed into its box.
    Drag({kResolutionBar, {kResolutionBar.x - 40, kResolutionBar.y}});
    ASSERT_TRUE(WaitForTrace("SetMorvaResolution", 20)) << "the drag missed the resolution bar";
    Check("the resolution dragged lower");
    Click(kResolutionBox);
    Move(InView(EView::Left, 0.9, 0.9));
    Keys("BackSpace BackSpace BackSpace BackSpace BackSpace 5 0 0 0 Return");
    Check("a triangle count typed into the resolution box");
    EXPECT_TRUE(morva->Running());
}

TEST_P(SettledWindow, DragsOnASelectedMeshSettleOnWhatAWholeRedrawShows)
{
    ASSERT_NO_FATAL_FAILURE(StartInMode(kStrokeScene + "!PaintBox:SetActiveTexture:3\n"));
    ASSERT_NO_FATAL_FAILURE(Check("start-up", false));
    ClientPoint const c = InView(EView::Front, 0.42, 0.4);

    Click(kToolsWarpButton);
    Drag({c, {c.x + 30, c.y + 4}, {c.x + 50, c.y + 8}});
    ASSERT_TRUE(WaitForTrace("SaveSelection:Warp Add", 20)) << "the stroke warped nothing";
    Check("a warp stroke across the mesh");
    Click(kToolsPaintButton);
    Drag({{c.x, c.y + 20}, {c.x + 30, c.y + 24}, {c.x + 50, c.y + 28}});
    Check("a paint stroke across the mesh");
    Click(kToolsMoveButton);
    Drag({c, {c.x - 40, c.y + 30}});
    ASSERT_TRUE(WaitForTrace("SaveSelection:Move", 20)) << "the drag moved nothing";
    Check("the mesh moved");
    for (char const* what : {"the move undone", "the paint undone", "the warp undone"}) {
        Keys("ctrl+z");
        Check(what);
    }
    EXPECT_TRUE(morva->Running());
}

// A new item, a selection moved or gone, a deleted item and its Undo are
// drawn as parts of every view, under the GUI pass that shows them in the
// panels: no view draws its whole scene for one. A stroke draws its own
// view whole at every step, the release only parts; a click, a Delete
// and an Undo only parts.
class SettledParts : public SettledWindow {
protected:
    // The stroke of CurvedStroke, its release apart: no view drew its whole
    // scene for the release.
    void StrokeReleasedAsParts(double fx, double fy, std::string const& what)
    {
        ClientPoint const c = InView(EView::Front, fx, fy);
        std::vector<ClientPoint> path;
        for (int i = 0; i <= 10; ++i) {
            int const y = -60 + 12 * i;
            path.push_back({c.x + 25 - y * y / 150, c.y + y});
        }
        Press(path.front());
        for (ClientPoint const& p : path)
            Move(p);
        QuietAfter(nullptr);
        FrameCounts const before = Counts();
        Release(path.back());
        Check(what);
        FrameCounts const after = settledCounts;
        EXPECT_EQ(after.scenes, before.scenes) << what << ": the release drew a view's whole scene";
        EXPECT_GT(after.parts, before.parts) << what << ": the release drew no part";
    }
    // The action, checked, with no view's whole scene drawn for it.
    void AsParts(std::string const& what, std::function<void()> const& action, bool changes = true)
    {
        FrameCounts const before = Counts();
        action();
        Check(what, changes);
        FrameCounts const after = settledCounts;
        EXPECT_EQ(after.scenes, before.scenes) << what << ": a view's whole scene was drawn";
    }
    // Where CurvedStroke at these fractions passes at its widest.
    static ClientPoint OnStroke(double fx, double fy)
    {
        ClientPoint const c = InView(EView::Front, fx, fy);
        return {c.x + 25, c.y};
    }
};

TEST_P(SettledParts, NewItemsClicksADeleteAndItsUndoSettleOnWhatAWholeRedrawShows)
{
    ASSERT_NO_FATAL_FAILURE(StartInMode());
    ASSERT_NO_FATAL_FAILURE(Check("start-up", false));
    StrokeReleasedAsParts(0.2, 0.45, "a lathe made by a stroke's release");
    // After a stroke Add Curve is current; C goes back to Create Lathe, and
    // each C more to the next creation tool.
    Keys("c c");
    ASSERT_TRUE(WaitForTrace("SetTool:tCLine", 20));
    Check("Create Line chosen by its key: the lathe deselected");
    StrokeReleasedAsParts(0.45, 0.45, "a tube made by a stroke's release");
    Keys("c c c");
    ASSERT_TRUE(WaitForTrace("SetTool:tCLoft", 20));
    Check("Create Loft chosen by its key: the tube deselected");
    StrokeReleasedAsParts(0.7, 0.45, "a loft made by a stroke's release");

    Keys("e");
    Check("Select chosen by its key", false);
    AsParts("a click on empty space: the loft deselected", [&] { Click(InView(EView::Front, 0.5, 0.9)); });
    AsParts("a click on empty space again: nothing changes", [&] { Click(InView(EView::Front, 0.5, 0.9)); }, false);
    AsParts("a click on the lathe: it is selected", [&] { Click(OnStroke(0.2, 0.45)); });
    AsParts("a click on its curve: the curve is selected", [&] { Click(OnStroke(0.2, 0.45)); });
    // A click away takes back one choice at a time: the curve, the lathe.
    AsParts("a click on the tube: the curve deselected", [&] { Click(OnStroke(0.45, 0.45)); });
    AsParts("a click on the tube: the lathe deselected", [&] { Click(OnStroke(0.45, 0.45)); });
    AsParts("a click on the tube: it is selected", [&] {
        Click(OnStroke(0.45, 0.45));
        ASSERT_TRUE(WaitForTrace("Selection: item 2", 20)) << "the click picked no tube";
    });
    Move(InView(EView::Left, 0.9, 0.9));
    AsParts("Delete, answered yes: the tube deleted", [&] {
        Answer("yes");
        Keys("Delete");
        ASSERT_TRUE(WaitForTrace("answered \"yes\"", 20));
    });
    AsParts("Ctrl+Z: the tube back, selected", [&] { Keys("ctrl+z"); });
    AsParts("Ctrl+Z again: no undo left, nothing changes", [&] { Keys("ctrl+z"); }, false);
    EXPECT_TRUE(morva->Running());
}

// The select tool picking by a rectangle (a type no control chooses): its
// outline follows the drag in its view, and the items whose middles it
// holds are selected at the release, as parts.
TEST_P(SettledParts, ABoxSelectionSettlesOnWhatAWholeRedrawShows)
{
    ASSERT_NO_FATAL_FAILURE(StartInMode(SpindleScript(-0.8f, -0.6f, 1.2f, 0.3f) + SpindleScript(0.8f, -0.6f, 1.2f, 0.3f) +
                                        "!Scene:SelectType:1\n!ToolManager:SetTool:tSelect\n"));
    ASSERT_NO_FATAL_FAILURE(Check("start-up", false));
    // The click is a rectangle too, drawn in its view.
    Click(InView(EView::Front, 0.5, 0.9));
    Check("a click on empty space: the second spindle deselected");
    // Round the first spindle's middle, from above left to below right.
    Drag({InView(EView::Front, 0.15, 0.3), InView(EView::Front, 0.3, 0.5), InView(EView::Front, 0.45, 0.7)});
    ASSERT_TRUE(WaitForTrace("Selection: item 1", 20)) << "the rectangle selected nothing";
    Check("a rectangle dragged round the first spindle: it is selected");
    EXPECT_TRUE(morva->Running());
}

INSTANTIATE_TEST_SUITE_P(Present, SettledParts, ::testing::ValuesIn(kPresentModes),
                         [](::testing::TestParamInfo<PresentMode> const& info) { return info.param.name; });

INSTANTIATE_TEST_SUITE_P(Present, SettledWindow, ::testing::ValuesIn(kPresentModes),
                         [](::testing::TestParamInfo<PresentMode> const& info) { return info.param.name; });
