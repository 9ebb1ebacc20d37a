// The frame's decisions: what a view draws, when the window is drawn whole,
// when a present is due, and what floating content and overlays ask for.
#include "render/FrameDamage.h"

#include "support/RectPrint.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace {

using EViewDraw = CFrameDamage::EViewDraw;

class FrameDamage : public ::testing::Test {
protected:
    CFrameDamage frame;
};

TEST(FrameViewDraw, SceneWhenMarkedAndFreePartAloneOrUnderTheControlsControlsInAGuiPassElseNothing)
{
    struct Case {
        bool marked, mayDraw, mayDrawPart;
        unsigned long passes;
        bool part;
        EViewDraw expected;
    } const cases[] = {
        {true, true, true, kPassBase, false, EViewDraw::Scene},
        {true, true, true, kPassGui, false, EViewDraw::Scene},
        // Held back by a focus view: no scene, and nothing without a GUI pass.
        {true, false, true, kPassBase, false, EViewDraw::Nothing},
        {true, false, true, kPassGui, false, EViewDraw::Controls},
        {false, true, true, kPassAll & ~kPassGui, false, EViewDraw::Nothing},
        {false, true, true, kPassGui, false, EViewDraw::Controls},
        {false, false, true, kPassActiveGui, false, EViewDraw::Controls},
        // A part is drawn alone, unless a mark asks the whole; with a GUI
        // pass under the controls.
        {false, true, true, 0, true, EViewDraw::Part},
        {false, true, true, kPassActive, true, EViewDraw::Part},
        {true, true, true, kPassActive, true, EViewDraw::Scene},
        {false, true, true, kPassGui, true, EViewDraw::PartControls},
        {false, true, true, kPassAll, true, EViewDraw::PartControls},
        {true, true, true, kPassGui, true, EViewDraw::Scene},
        // Held back from its scene, a view still draws the drag's part in the
        // same render; where no part may be drawn (a script plays) it waits.
        {false, false, true, 0, true, EViewDraw::Part},
        {true, false, true, 0, true, EViewDraw::Nothing},
        {false, false, false, 0, true, EViewDraw::Nothing},
        {false, false, true, kPassGui, true, EViewDraw::PartControls},
        {true, false, true, kPassGui, true, EViewDraw::Controls},
        {false, false, false, kPassGui, true, EViewDraw::Controls},
    };
    for (Case const& c : cases)
        EXPECT_EQ(CFrameDamage::ViewDraw(c.marked, c.mayDraw, c.mayDrawPart, c.passes, c.part), c.expected)
            << "marked " << c.marked << ", may draw " << c.mayDraw << ", may draw a part " << c.mayDrawPart
            << ", passes " << c.passes << ", part " << c.part;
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
        ASSERT_EQ(p.boxes, 1) << "two boxes that meet are one";
        EXPECT_EQ(p.lo[0].x, -1.0f);
        EXPECT_EQ(p.hi[0].y, 2.0f);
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

// Items far apart keep a box each, so a view redraws no scene between them;
// past the limit the two whose join grows least join, and no box added is
// ever left out. The overlays flag is a part too.
TEST_F(FrameDamage, BoxesApartStayApartAndNoBoxIsLostPastTheLimit)
{
    frame.DamageSpace(CVec3(-2, 0, 0), CVec3(-1.5f, 1, 0));
    frame.DamageSpace(CVec3(1.5f, 0, 0), CVec3(2, 1, 0));
    EXPECT_EQ(frame.ViewPart(0).boxes, 2) << "boxes apart were joined";

    struct Box {
        CVec3 lo, hi;
    };
    std::vector<Box> added = {{CVec3(-2, 0, 0), CVec3(-1.5f, 1, 0)}, {CVec3(1.5f, 0, 0), CVec3(2, 1, 0)}};
    for (int i = 0; i < 3 * SViewPart::kBoxes; ++i) {
        float const x = float(i * 37 % 23) - 11.0f, y = float(i * 11 % 7);
        added.push_back({CVec3(x, y, 0), CVec3(x + 0.25f, y + 0.5f, float(i % 3))});
        frame.DamageSpace(added.back().lo, added.back().hi);
        ASSERT_LE(frame.ViewPart(0).boxes, SViewPart::kBoxes);
    }
    SViewPart const& p = frame.ViewPart(5);
    for (Box const& b : added) {
        bool covered = false;
        for (int i = 0; i < p.boxes && !covered; ++i)
            covered = b.lo.x >= p.lo[i].x && b.lo.y >= p.lo[i].y && b.lo.z >= p.lo[i].z && b.hi.x <= p.hi[i].x &&
                      b.hi.y <= p.hi[i].y && b.hi.z <= p.hi[i].z;
        EXPECT_TRUE(covered) << b.lo.x << "," << b.lo.y << " lost";
    }

    frame.Reset();
    EXPECT_FALSE(frame.ViewPart(2).Any());
    frame.DamageOverlays();
    EXPECT_TRUE(frame.ViewPart(2).Any()) << "the overlays changed and no view was told";
    EXPECT_EQ(frame.ViewPart(2).boxes, 0);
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
        {"a window over it went", [](CFrameDamage& f) { f.Exposed(CRect(0, 0, 50, 40)); }, true, false},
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

TEST_F(FrameDamage, BlockingShowsTheWindowBeforeAndLeavesTheWholePresentAfterToTheNextFrame)
{
    frame.BeforeBlocking();
    frame.AfterBlocking();
    EXPECT_TRUE(frame.NeedsPresent()) << "whatever covered the window must go";
    frame.NotePresented();

    std::string calls;
    frame.SetShowForBlocking([&] { calls += "shown "; });
    frame.BeforeBlocking();
    frame.AfterBlocking();
    // The step that asked renders what the answer changed: one present shows
    // that and the window the wait left, whole.
    EXPECT_EQ(calls, "shown ");
    EXPECT_TRUE(frame.NeedsPresent());
    frame.NoteRender();
    frame.OnlyViewsDraw();
    frame.NoteDrawn(CRect(10, 10, 20, 20));
    SDamageRects parts;
    EXPECT_FALSE(frame.ChangedPart(100, 20, &parts)) << "the wait may have left anything over the window";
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
        {"a window over it went",
         [](CFrameDamage& f) { f.Exposed(CRect(30, 200, 130, 260)); }, CRect(0, 0, width, 260)},
        {"a window over it went, shown; then a view drew: the view alone",
         [&](CFrameDamage& f) {
             f.Exposed(CRect(30, 200, 130, 260));
             f.NotePresented();
             viewsDraw(f, CRect(10, 0, 100, 50));
         },
         CRect(0, 0, width, 70)},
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
        SDamageRects parts;
        bool const some = frame.ChangedPart(width, top, &parts);
        EXPECT_EQ(some, c.part != whole) << c.what;
        if (some && c.part != whole) {
            EXPECT_EQ(parts.Bounds(), c.part) << c.what;
        }
    }

    // Views apart stay apart: the copy brings each, not the box around them.
    CFrameDamage frame;
    viewsDraw(frame, CRect(0, 0, 100, 50));
    viewsDraw(frame, CRect(150, 80, 200, 120));
    SDamageRects parts;
    ASSERT_TRUE(frame.ChangedPart(width, top, &parts));
    ASSERT_EQ(parts.count, 3);
    EXPECT_EQ(parts.rect[0], CRect(0, 20, 100, 70));
    EXPECT_EQ(parts.rect[1], CRect(150, 100, 200, 140));
    EXPECT_EQ(parts.rect[2], CRect(0, 0, width, top));
}

} // namespace
