// The user's sculpting in the real window: a lathe converted to a quad mesh
// from the Model menu, a warp-add drag across it in the Front view, undone.
#include <gtest/gtest.h>

#include "scene/ItemFactory.h"

// After gtest: Xlib's macros would clash with its names.
#include "support/EndToEndScene.h"

#include <cmath>
#include <string>

namespace {

// A spindle about the vertical axis through the origin, 2.4 tall.
constexpr float kLowY = -1.2f, kLength = 2.4f, kBulge = 0.6f;
// The stroke crosses three quarters of the way up.
constexpr float kStrokeAt = 0.75f;
constexpr float kStrokeY = kLowY + kLength * kStrokeAt;
// The warp brush's radius, set as a Warp Size drag would.
constexpr float kRadius = 0.25f;
// How far past the radius a point may be moved: the drag's row is a pixel
// or two off the stroke's height.
constexpr float kSlack = 0.05f;

class EndToEndSculpt : public EndToEndSceneFlow {};

float FromAxis(CVec3 const& p)
{
    return std::hypot(p.x, p.z);
}

} // namespace

TEST_F(EndToEndSculpt, AWarpAddDragRaisesThePointsUnderItAndUndoRestoresThem)
{
    // The lathe, the Warp Add tool and a brush smaller than the lathe.
    ASSERT_NO_FATAL_FAILURE(StartOn(SpindleScript(0, kLowY, kLength, kBulge) + "!ToolManager:SetTool:tWarpAdd\n" +
                                    "!Misc:WarpStart:0,0,0\n!Misc:WarpSize:" + std::to_string(kRadius) +
                                    ",0,0\n!Misc:Warp:SizeStop\n"));
    ModelMenu(kModelConvert);
    SavedScene const before = SaveAs("before.mrv");
    ASSERT_TRUE(before.read);
    ASSERT_EQ(before.OfKind(CHUNK_EDIT_LATHE).size(), 0u) << "the lathe was not converted";
    ASSERT_EQ(before.OfKind(CHUNK_EDIT_QMESH).size(), 1u);
    std::vector<CVec3> const was = before.OfKind(CHUNK_EDIT_QMESH)[0].meshPoints;

    // Across the lathe's middle third at the stroke's height, in the Front view.
    auto const [low, high] = ObjectBox(Settled(), EView::Front);
    ASSERT_LT(low.x, high.x) << "the lathe does not show in the Front view";
    int const row = high.y - int(std::lround((high.y - low.y) * kStrokeAt));
    int const third = (high.x - low.x) / 3;
    Drag({{low.x + third, row}, {high.x - third, row}});

    SavedScene const after = SaveAs("after.mrv");
    ASSERT_EQ(after.OfKind(CHUNK_EDIT_QMESH).size(), 1u);
    std::vector<CVec3> const now = after.OfKind(CHUNK_EDIT_QMESH)[0].meshPoints;
    ASSERT_EQ(now.size(), was.size());
    int moved = 0;
    for (size_t i = 0; i < was.size(); ++i) {
        if (CurveDistance({was[i]}, {now[i]}) == 0)
            continue;
        ++moved;
        EXPECT_LT(std::fabs(was[i].y - kStrokeY), kRadius + kSlack)
            << "point " << i << " far from the stroke moved: y " << was[i].y;
        EXPECT_GT(FromAxis(now[i]), FromAxis(was[i])) << "point " << i << " moved inwards";
    }
    EXPECT_GT(moved, 3) << "the drag raised no points";

    Keys("ctrl+z");
    SavedScene const undone = SaveAs("undone.mrv");
    ASSERT_EQ(undone.OfKind(CHUNK_EDIT_QMESH).size(), 1u);
    EXPECT_EQ(CurveDistance(undone.OfKind(CHUNK_EDIT_QMESH)[0].meshPoints, was), 0.0f) << "Ctrl+Z left the warp";
}
