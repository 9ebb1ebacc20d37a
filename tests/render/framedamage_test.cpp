// The frame's decisions: what a view draws, when the window is drawn whole,
// when a present is due, and what floating content and overlays ask for.
#include "render/FrameDamage.h"

#include "support/RectPrint.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

using EViewDraw = CFrameDamage::EViewDraw;

class FrameDamage : public ::testing::Test {
protected:
    CFrameDamage frame;
};

TEST(FrameViewDraw, SceneWhenMarkedAndFreeControlsOverAGoodPictureElseNothing)
{
    struct Case {
        bool marked, mayDraw, pictureGood;
        unsigned long passes;
        EViewDraw expected;
    } const cases[] = {
        {true, true, true, kPassBase, EViewDraw::Scene},
        {true, true, false, kPassGui, EViewDraw::Scene},
        // Held back by a focus view: no scene, and nothing without a GUI pass.
        {true, false, true, kPassBase, EViewDraw::Nothing},
        {true, false, true, kPassGui, EViewDraw::Controls},
        {false, true, true, kPassAll & ~kPassGui, EViewDraw::Nothing},
        {false, true, true, kPassGui, EViewDraw::Controls},
        // No picture to lay controls over: the scene is drawn under them.
        {false, true, false, kPassGui, EViewDraw::Scene},
        {false, false, false, kPassActiveGui, EViewDraw::Scene},
    };
    for (Case const& c : cases)
        EXPECT_EQ(CFrameDamage::ViewDraw(c.marked, c.mayDraw, c.pictureGood, c.passes), c.expected)
            << "marked " << c.marked << ", may draw " << c.mayDraw << ", picture " << c.pictureGood << ", passes "
            << c.passes;
}

TEST_F(FrameDamage, AWholeRedrawIsTakenOnceAndItsPresentSaysSoOnce)
{
    EXPECT_FALSE(frame.TakeWhole());
    frame.DamageWhole();
    frame.DamageWhole();
    EXPECT_TRUE(frame.WholePending());
    EXPECT_TRUE(frame.TakeWhole());
    EXPECT_FALSE(frame.TakeWhole());
    frame.NoteRender();
    EXPECT_TRUE(frame.NotePresented());
    frame.NoteRender();
    EXPECT_FALSE(frame.NotePresented());
}

// What each way the frame changes asks of the next present: whether one is
// due at all, whether a render drew what it would show, and whether a present
// that keeps no frame between swaps must render first.
TEST(FramePresentDue, ARenderThatDrewOrAnOverlayCallAsksAPresentARenderThatDrewNothingNone)
{
    CRect const tip(10, 30, 90, 46), view(0, 0, 100, 50);
    struct Case {
        char const* what;
        std::function<void(CFrameDamage&)> events;
        bool due, rendered;
    } const cases[] = {
        {"nothing", [](CFrameDamage&) {}, false, false},
        {"a render that says nothing", [](CFrameDamage& f) { f.NoteRender(); }, true, true},
        {"a render in which a view drew",
         [&](CFrameDamage& f) {
             f.NoteRender();
             f.OnlyViewsDraw();
             f.NoteDrawn(view);
         },
         true, true},
        {"a render in which only views may draw and none did",
         [](CFrameDamage& f) {
             f.NoteRender();
             f.OnlyViewsDraw();
         },
         false, false},
        {"a render everywhere, then one in which nothing drew",
         [](CFrameDamage& f) {
             f.NoteRender();
             f.NoteRender();
             f.OnlyViewsDraw();
         },
         true, true},
        {"a whole redraw",
         [](CFrameDamage& f) {
             f.DamageWhole();
             f.TakeWhole();
             f.NoteRender();
             f.OnlyViewsDraw();
         },
         true, true},
        {"a tip shown", [&](CFrameDamage& f) { f.SetOverlay(EOverlay::Tip, tip); }, true, false},
        {"a tip shown again where it was (its text changed)",
         [&](CFrameDamage& f) {
             f.SetOverlay(EOverlay::Tip, tip);
             f.NotePresented();
             f.SetOverlay(EOverlay::Tip, tip);
         },
         true, false},
        {"the strip's highlight moved with no menu open",
         [](CFrameDamage& f) { f.SetOverlay(EOverlay::Menus, CRect(0, 0, 0, 0)); }, true, false},
        {"a wait", [](CFrameDamage& f) { f.AfterBlocking(); }, true, false},
        {"a render in which nothing drew, then a tip",
         [&](CFrameDamage& f) {
             f.NoteRender();
             f.OnlyViewsDraw();
             f.SetOverlay(EOverlay::Tip, tip);
         },
         true, false},
    };
    for (Case const& c : cases) {
        CFrameDamage frame;
        c.events(frame);
        EXPECT_EQ(frame.NeedsPresent(), c.due) << c.what;
        EXPECT_EQ(frame.HasUnshownRender(), c.rendered) << c.what;
        EXPECT_FALSE(frame.RenderBeforePresent(true)) << c.what << ": a kept frame is shown as it is";
        EXPECT_EQ(frame.RenderBeforePresent(false), c.due && !c.rendered)
            << c.what << ": with no frame kept only a frame rendered since the swap can be shown";
        frame.NotePresented();
        EXPECT_FALSE(frame.NeedsPresent()) << c.what << ": shown";
    }
}

TEST_F(FrameDamage, AnOverlayGoneIsShownGone)
{
    frame.SetOverlay(EOverlay::Tip, CRect(10, 30, 90, 46));
    frame.NotePresented();
    frame.SetOverlay(EOverlay::Tip, CRect(0, 0, 0, 0));
    EXPECT_TRUE(frame.NeedsPresent());
    CRect const gone = frame.OverlayRect(EOverlay::Tip);
    EXPECT_TRUE(IsRectEmpty(&gone));
    EXPECT_EQ(frame.Renders(), 0u) << "an overlay renders nothing";
}

TEST_F(FrameDamage, FloatingContentCoversTheViewsWhileShownAndOnceMore)
{
    frame.NoteFloating(false);
    EXPECT_FALSE(frame.FloatingCovers());
    std::string seen;
    for (bool shown : {true, true, false, false, true, false})
        seen += frame.NoteFloating(shown) ? 'C' : '.';
    EXPECT_EQ(seen, "CCC.CC");
}

TEST_F(FrameDamage, BlockingShowsTheWindowBeforeAndAfterAndAsksAPresentAfter)
{
    frame.BeforeBlocking();
    frame.AfterBlocking();
    EXPECT_TRUE(frame.NeedsPresent()) << "whatever covered the window must go";
    frame.NotePresented();

    std::string calls;
    frame.SetShowForBlocking([&](bool before) { calls += before ? "before " : "after "; });
    frame.BeforeBlocking();
    frame.AfterBlocking();
    EXPECT_EQ(calls, "before after ");
}

// What a copy shows: the strip, which every present draws, the views a
// render drew in and the overlays where they are and were; anything else
// drawn, or a wait, shows the window whole.
TEST(FrameChangedPart, TheStripTheViewsThatDrewAndTheOverlaysElseTheWholeWindow)
{
    long const width = 400, top = 20;  // the client area starts this many rows down
    CRect const whole(-1, -1, -1, -1);
    auto const viewsDraw = [](CFrameDamage& f, CRect const& view) {
        f.NoteRender();
        f.OnlyViewsDraw();
        f.NoteDrawn(view);
    };
    struct Case {
        char const* what;
        std::function<void(CFrameDamage&)> events;
        CRect part;
    } const cases[] = {
        {"a highlight moved in the strip", [](CFrameDamage& f) { f.SetOverlay(EOverlay::Menus, CRect(0, 0, 0, 0)); },
         CRect(0, 0, width, top)},
        {"two renders of one view each, moved into window rows",
         [&](CFrameDamage& f) {
             viewsDraw(f, CRect(10, 0, 100, 50));
             viewsDraw(f, CRect(100, 50, 200, 120));
         },
         CRect(0, 0, width, 140)},
        {"a menu open under the strip",
         [](CFrameDamage& f) { f.SetOverlay(EOverlay::Menus, CRect(40, 20, 160, 200)); }, CRect(0, 0, width, 200)},
        {"a tip moved up: where it was and where it is",
         [](CFrameDamage& f) {
             f.SetOverlay(EOverlay::Tip, CRect(10, 300, 90, 316));
             f.NotePresented();
             f.SetOverlay(EOverlay::Tip, CRect(300, 100, 380, 116));
         },
         CRect(0, 0, width, 316)},
        {"a tip open, shown once: where it is",
         [](CFrameDamage& f) {
             f.SetOverlay(EOverlay::Tip, CRect(10, 300, 90, 316));
             f.NotePresented();
         },
         CRect(0, 0, width, 316)},
        {"a render that says nothing", [](CFrameDamage& f) { f.NoteRender(); }, whole},
        {"a render everywhere, then one of a view",
         [&](CFrameDamage& f) {
             f.NoteRender();
             viewsDraw(f, CRect(10, 0, 100, 50));
         },
         whole},
        {"a wait", [](CFrameDamage& f) { f.AfterBlocking(); }, whole},
        {"a whole redraw of the views",
         [&](CFrameDamage& f) {
             f.DamageWhole();
             f.TakeWhole();
             viewsDraw(f, CRect(10, 0, 100, 50));
         },
         whole},
    };
    for (Case const& c : cases) {
        CFrameDamage frame;
        c.events(frame);
        CRect part;
        bool const some = frame.ChangedPart(width, top, &part);
        EXPECT_EQ(some, c.part != whole) << c.what;
        if (some && c.part != whole) {
            EXPECT_EQ(part, c.part) << c.what;
        }
    }
}

} // namespace
