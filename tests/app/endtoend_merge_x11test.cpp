// The user's merges in the real window: two lathes, one the other's child,
// merged, subtracted and intersected from the Model menu at the "Medium"
// precision; each result is one closed quad mesh in the saved document.
#include <gtest/gtest.h>

#include "scene/ItemFactory.h"

// After gtest: Xlib's macros would clash with its names.
#include "support/EndToEndScene.h"

#include <algorithm>
#include <fstream>
#include <string>

namespace {

using endtoend::StrokeScript;

// The lathes' strokes (see StrokeScript): each spans 1.1 upwards from its
// lower end. The second's overlaps the first's upper half.
constexpr float kFirstX = 0.4f, kSecondX = 0.1f;
constexpr float kLowerY = 0.0f, kUpperY = 0.6f, kFarY = 2.0f;
constexpr float kLength = 1.1f;
// Voxels of the "Medium" cells (0.02) round the surface by a cell or two.
constexpr float kCells = 0.06f;

// The Merge Properties panel's place and its buttons' middles, in client
// coordinates.
constexpr int kPanelLeft = 350, kPanelTop = 150;
constexpr ClientPoint kMedium{kPanelLeft + 102 + 41, kPanelTop + 68 + 12};
constexpr ClientPoint kOk{kPanelLeft + 198 + 36, kPanelTop + 160 + 12};

struct MergeCase {
    char const* name;
    int menuRow; // the Model menu's row
    // The result's extent along the strokes: exactly, or at least within it.
    float lowY, highY;
    bool exact;
};

bool Within(PointBox const& inner, PointBox const& outer, float slack)
{
    return inner.low.x >= outer.low.x - slack && inner.low.y >= outer.low.y - slack &&
           inner.low.z >= outer.low.z - slack && inner.high.x <= outer.high.x + slack &&
           inner.high.y <= outer.high.y + slack && inner.high.z <= outer.high.z + slack;
}

class EndToEndMerge : public EndToEndSceneFlow {
protected:
    // Two lathes; in the Groups panel the second is dragged onto the first,
    // becoming its child, and the first is chosen: both are what the Model
    // menu's words work on. Merges at "Medium" precision.
    void StartOnLathes(float secondY)
    {
        ASSERT_NO_FATAL_FAILURE(
            StartOn(StrokeScript("Lathe", kFirstX, kLowerY) + StrokeScript("Lathe", kSecondX, secondY)));
        Drag({kSecondRow, kFirstRow});
        Click(kFirstRow);
        ModelMenu(kModelMergeProperties);
        Click(kMedium);
        Click(kOk);
    }
    // The lathes' rows in the Groups panel, the scene tree's first two.
    static constexpr ClientPoint kFirstRow{30, 127}, kSecondRow{30, 141};
};

} // namespace

TEST_F(EndToEndMerge, OverlappingLathesMergeSubtractAndIntersectIntoClosedMeshesAndApartIntersectToNothing)
{
    // The merge comes first: its box holds the others.
    MergeCase const cases[] = {
        {"merge", kModelMergeGroup, kLowerY, kUpperY + kLength, true},
        {"subtract", kModelSubtract, kLowerY, kLowerY + kLength, true},
        {"intersect", kModelBooleanAnd, kUpperY, kLowerY + kLength, false},
    };
    ASSERT_NO_FATAL_FAILURE(StartOnLathes(kUpperY));
    std::vector<PointBox> boxes;
    std::vector<long> made;
    for (MergeCase const& c : cases) {
        SCOPED_TRACE(c.name);
        // Each result is selected once made: the first lathe is chosen again.
        Click(kFirstRow);
        ModelMenu(c.menuRow);
        SavedScene const saved = SaveAs("merged.mrv");
        ASSERT_TRUE(saved.read);
        std::vector<SavedItem> const lathes = saved.OfKind(CHUNK_EDIT_LATHE);
        ASSERT_EQ(lathes.size(), 2u) << "the sources stay";
        EXPECT_EQ(lathes[1].parent, lathes[0].id) << "the drag in the Groups panel made no child";
        std::vector<SavedItem> const meshes = saved.OfKind(CHUNK_EDIT_QMESH);
        ASSERT_EQ(meshes.size(), made.size() + 1) << "not one new mesh";
        auto const fresh = std::find_if(meshes.begin(), meshes.end(), [&made](SavedItem const& m) {
            return std::find(made.begin(), made.end(), m.id) == made.end();
        });
        ASSERT_NE(fresh, meshes.end());
        made.push_back(fresh->id);

        ASSERT_FALSE(fresh->meshFaces.empty());
        EXPECT_EQ(OpenEdges(*fresh), 0) << "of " << fresh->meshFaces.size() << " faces";
        PointBox const box(fresh->meshPoints);
        if (c.exact) {
            EXPECT_NEAR(box.low.y, c.lowY, kCells);
            EXPECT_NEAR(box.high.y, c.highY, kCells);
        } else {
            EXPECT_GE(box.low.y, c.lowY - kCells);
            EXPECT_LE(box.high.y, c.highY + kCells);
        }
        if (!boxes.empty()) {
            EXPECT_TRUE(Within(box, boxes[0], kCells)) << "beyond the merged lathes";
        }
        boxes.push_back(box);
    }

    // Lathes apart: their intersection is empty.
    morva.reset();
    std::ofstream(answers, std::ios::trunc).flush();
    ASSERT_NO_FATAL_FAILURE(StartOnLathes(kFarY));
    Answer("ok");
    ModelMenu(kModelBooleanAnd);
    EXPECT_TRUE(WaitForTrace("The result is empty")) << "the user was not told";
    SavedScene const saved = SaveAs("merged.mrv");
    ASSERT_TRUE(saved.read);
    std::vector<SavedItem> const lathes = saved.OfKind(CHUNK_EDIT_LATHE);
    ASSERT_EQ(lathes.size(), 2u);
    EXPECT_EQ(lathes[1].parent, lathes[0].id) << "the second lathe is not the first's child";
    EXPECT_TRUE(saved.OfKind(CHUNK_EDIT_QMESH).empty());
}
