// The frame's decisions: what a view draws, when the window is drawn whole,
// when a present is due, and what floating content and overlays ask for.
#include "render/FrameDamage.h"

#include <gtest/gtest.h>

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

TEST_F(FrameDamage, APresentIsDueAfterARenderOrAChangedOverlayOnly)
{
    EXPECT_FALSE(frame.NeedsPresent());
    frame.NoteRender();
    EXPECT_TRUE(frame.HasUnshownRender());
    frame.NotePresented();
    EXPECT_FALSE(frame.NeedsPresent());

    CRect const tip(10, 30, 90, 46);
    frame.SetOverlay(EOverlay::Tip, tip);
    EXPECT_TRUE(frame.NeedsPresent());
    EXPECT_FALSE(frame.HasUnshownRender()) << "an overlay renders nothing";
    frame.NotePresented();
    frame.SetOverlay(EOverlay::Tip, tip);
    EXPECT_FALSE(frame.NeedsPresent()) << "the same place again is no change";
    frame.SetOverlay(EOverlay::Tip, CRect(0, 0, 0, 0));
    EXPECT_TRUE(frame.NeedsPresent()) << "a tip gone must be shown gone";
    CRect const gone = frame.OverlayRect(EOverlay::Tip);
    EXPECT_TRUE(IsRectEmpty(&gone));
    EXPECT_EQ(frame.Renders(), 1u);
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

} // namespace
