// The frame's decisions: what a view draws, when the window is drawn whole,
// when a present is due, and what floating content and overlays ask for.
#include "render/FrameDamage.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using EViewDraw = CFrameDamage::EViewDraw;

class FrameDamage : public ::testing::Test {
protected:
    CFrameDamage frame;
};

TEST(FrameViewDraw, SceneWhenMarkedAndFreePartAloneControlsOverAGoodPictureElseNothing)
{
    struct Case {
        bool marked, mayDraw, pictureGood;
        unsigned long passes;
        bool part;
        EViewDraw expected;
    } const cases[] = {
        {true, true, true, kPassBase, false, EViewDraw::Scene},
        {true, true, false, kPassGui, false, EViewDraw::Scene},
        // Held back by a focus view: no scene, and nothing without a GUI pass.
        {true, false, true, kPassBase, false, EViewDraw::Nothing},
        {true, false, true, kPassGui, false, EViewDraw::Controls},
        {false, true, true, kPassAll & ~kPassGui, false, EViewDraw::Nothing},
        {false, true, true, kPassGui, false, EViewDraw::Controls},
        // No picture to lay controls over: the scene is drawn under them.
        {false, true, false, kPassGui, false, EViewDraw::Scene},
        {false, false, false, kPassActiveGui, false, EViewDraw::Scene},
        // A part is drawn alone, unless a mark or a GUI pass asks the whole.
        {false, true, true, 0, true, EViewDraw::Part},
        {false, true, false, kPassActive, true, EViewDraw::Part},
        {true, true, true, kPassActive, true, EViewDraw::Scene},
        {false, true, true, kPassGui, true, EViewDraw::Scene},
        // Held back, the part waits.
        {false, false, true, 0, true, EViewDraw::Nothing},
        {false, false, true, kPassGui, true, EViewDraw::Controls},
    };
    for (Case const& c : cases)
        EXPECT_EQ(CFrameDamage::ViewDraw(c.marked, c.mayDraw, c.pictureGood, c.passes, c.part), c.expected)
            << "marked " << c.marked << ", may draw " << c.mayDraw << ", picture " << c.pictureGood << ", passes "
            << c.passes << ", part " << c.part;
}

// Every view keeps what changed until it draws; a view's own pixels are its
// alone; what cannot be held is unbounded.
TEST_F(FrameDamage, EachViewKeepsThePartsItHasNotDrawn)
{
    auto const* texture = reinterpret_cast<SGLTexture const*>(&frame);
    frame.DamageSpace(CVec3(0, 0, 0), CVec3(1, 1, 1));
    frame.DamageSpace(CVec3(-1, 0.5f, 0), CVec3(0.5f, 2, 0.5f));
    frame.DamageTexels(texture, CRect(4, 4, 8, 8));
    frame.DamageTexels(texture, CRect(10, 2, 12, 3));
    frame.DamageViewPixels(3, CRect(5, 5, 9, 9));
    for (int view : {0, 3, CFrameDamage::kViews - 1}) {
        SViewPart const& p = frame.ViewPart(view);
        ASSERT_TRUE(p.space);
        EXPECT_EQ(p.lo.x, -1.0f);
        EXPECT_EQ(p.hi.y, 2.0f);
        ASSERT_EQ(p.textures, 1);
        EXPECT_EQ(p.texels[0], CRect(4, 2, 12, 8));
        EXPECT_FALSE(p.unbounded);
    }
    EXPECT_EQ(frame.ViewPart(3).pixels, CRect(5, 5, 9, 9));
    EXPECT_TRUE(IsRectEmpty(&frame.ViewPart(2).pixels)) << "a view's own pixels reached another";

    frame.TakeViewPart(3);
    EXPECT_FALSE(frame.ViewPart(3).Any());
    EXPECT_TRUE(frame.ViewPart(2).Any()) << "one view's draw took another's part";
    EXPECT_FALSE(frame.ViewPart(-1).Any());
    EXPECT_FALSE(frame.ViewPart(CFrameDamage::kViews).Any());

    frame.DamageSpace(CVec3(0, NAN, 0), CVec3(1, 1, 1));
    EXPECT_TRUE(frame.ViewPart(3).unbounded) << "a box that is no number bounds nothing";
    frame.TakeViewPart(3);
    std::vector<int> textures(SViewPart::kTextures + 1);
    for (int& t : textures)
        frame.DamageTexels(reinterpret_cast<SGLTexture const*>(&t), CRect(0, 0, 1, 1));
    EXPECT_TRUE(frame.ViewPart(3).unbounded) << "more textures than a part holds";
}

// The rectangles a present copies: apart ones stay apart, overlapping ones
// join, and no rectangle drawn is ever left out, however many come.
TEST(FrameDamageRects, JoinOverlapsKeepApartOnesAndCoverEveryRectangleAdded)
{
    SDamageRects rects;
    rects.Add(CRect(0, 0, 10, 10));
    rects.Add(CRect(100, 0, 110, 10));
    rects.Add(CRect(5, 5, 20, 20));
    rects.Add(CRect(0, 0, 0, 0));
    ASSERT_EQ(rects.count, 2);
    EXPECT_EQ(rects.Bounds(), CRect(0, 0, 110, 20));

    std::vector<CRect> added;
    SDamageRects many;
    for (int i = 0; i < 3 * SDamageRects::kMost; ++i) {
        CRect const r(i * 37 % 500, i * 91 % 400, i * 37 % 500 + 8 + i, i * 91 % 400 + 5 + 2 * i);
        added.push_back(r);
        many.Add(r);
        ASSERT_LE(many.count, SDamageRects::kMost);
    }
    for (CRect const& r : added) {
        bool covered = false;
        for (int i = 0; i < many.count && !covered; ++i)
            covered = r.left >= many.rect[i].left && r.top >= many.rect[i].top && r.right <= many.rect[i].right &&
                      r.bottom <= many.rect[i].bottom;
        EXPECT_TRUE(covered) << r.left << "," << r.top << " lost";
    }
    for (int i = 0; i < many.count; ++i)
        for (int j = i + 1; j < many.count; ++j) {
            CRect shared;
            EXPECT_FALSE(IntersectRect(&shared, &many.rect[i], &many.rect[j])) << "two kept rectangles overlap";
        }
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

// What a copy shows: only the views a render drew in and the overlays where
// they are and were; anything else drawn, or a wait, shows the window whole.
TEST_F(FrameDamage, APresentShowsOnlyTheViewsThatDrewAndTheOverlaysMoved)
{
    long const top = 20; // the client area starts this many rows down
    SDamageRects parts;
    frame.NoteRender();
    EXPECT_FALSE(frame.ChangedPart(top, &parts)) << "a render that says nothing drew everywhere";
    frame.NotePresented();
    auto const part = [&] { return parts.Bounds(); };

    // Two renders, each of one view: both views, moved into window rows.
    for (CRect const& view : {CRect(0, 0, 100, 50), CRect(100, 50, 200, 120)}) {
        frame.NoteRender();
        frame.OnlyViewsDraw();
        frame.NoteDrawn(view);
    }
    ASSERT_TRUE(frame.ChangedPart(top, &parts));
    ASSERT_EQ(parts.count, 2);
    EXPECT_EQ(parts.rect[0], CRect(0, 20, 100, 70));
    EXPECT_EQ(parts.rect[1], CRect(100, 70, 200, 140));
    frame.NotePresented();

    // An earlier render that drew everywhere is not forgotten by a later one.
    frame.NoteRender();
    frame.NoteRender();
    frame.OnlyViewsDraw();
    EXPECT_FALSE(frame.ChangedPart(top, &parts));
    frame.NotePresented();

    // A tip that moves: where it was and where it is; an open one always.
    frame.SetOverlay(EOverlay::Tip, CRect(10, 30, 90, 46));
    frame.NotePresented();
    frame.SetOverlay(EOverlay::Tip, CRect(300, 400, 380, 416));
    ASSERT_TRUE(frame.ChangedPart(top, &parts));
    EXPECT_EQ(part(), CRect(10, 30, 380, 416));
    frame.NotePresented();
    ASSERT_TRUE(frame.ChangedPart(top, &parts));
    EXPECT_EQ(part(), CRect(300, 400, 380, 416));
    frame.NotePresented();

    frame.AfterBlocking();
    EXPECT_FALSE(frame.ChangedPart(top, &parts)) << "a wait may leave anything over the window";
    frame.NotePresented();
    frame.DamageWhole();
    frame.TakeWhole();
    frame.NoteRender();
    frame.OnlyViewsDraw();
    EXPECT_FALSE(frame.ChangedPart(top, &parts)) << "a whole redraw shows whole";
}

} // namespace
