// The real program under Xvfb, driven by the mouse as a user would: a curved
// drag in the Front view makes a lathe that the Top view shows, a second drag
// adds a curve to it, Ctrl+S saves it, two undos and a save leave nothing,
// and a middle drag pans a view.
#include <gtest/gtest.h>

#include "scene/ItemFactory.h"

// After gtest: Xlib's macros would clash with its names.
#include "support/EndToEnd.h"

#include <vector>

namespace {

using endtoend::Frame;
using endtoend::InView;

class LatheByMouse : public EndToEndFlow {
protected:
    // Waits for the Top view to differ from the frame in enough pixels.
    bool WaitForTopViewChange(Frame const& before)
    {
        auto const box = endtoend::ViewBox(EView::Top);
        Frame const now = WaitForFrame(
            [&](Frame const& f) { return f.Differ(before, box.first, box.second) >= kChangedPixels; });
        return !now.Empty() && now.Differ(before, box.first, box.second) >= kChangedPixels;
    }
    static constexpr int kChangedPixels = 40;
};

TEST_F(LatheByMouse, DragsMakeALatheAndACurveThatSaveUndoAndPan)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    Frame const empty = Settled();
    CurvedStroke(0.5, 0.5);
    ASSERT_TRUE(WaitForTopViewChange(empty)) << "the Top view shows no lathe";

    // Add Curve is current now: a second stroke adds a curve to the lathe.
    CurvedStroke(0.6, 0.5);
    SavedScene const saved = Save("lathe.mrv");
    std::vector<SavedItem> const lathes = saved.OfKind(CHUNK_EDIT_LATHE);
    ASSERT_EQ(lathes.size(), 1u);
    EXPECT_EQ(lathes[0].curves.size(), 2u);

    // A middle drag in the Top view moves what it shows.
    Frame const before = Settled();
    ClientPoint const centre = InView(EView::Top, 0.5, 0.5);
    std::vector<ClientPoint> path;
    for (int i = 0; i <= 10; ++i)
        path.push_back({centre.x + 6 * i, centre.y + 3 * i});
    Drag(path, 2);
    EXPECT_TRUE(WaitForTopViewChange(before)) << "the Top view did not move";

    // Undo the curve, then the lathe.
    Keys("ctrl+z ctrl+z");
    EXPECT_TRUE(Save("undone.mrv").OfKind(CHUNK_EDIT_LATHE).empty());
    EXPECT_TRUE(morva->Running());
}

} // namespace
