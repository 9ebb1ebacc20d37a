// The user's painting in the real window: a drag in the base-colour map view
// paints the selected quad mesh's map, which the 3D views show and the save
// writes beside the document.
#include <gtest/gtest.h>

#include "render/BitmapFile.h"
#include "scene/ItemFactory.h"
#include "scene/Material.h"

// After gtest: Xlib's macros would clash with its names.
#include "support/EndToEndScene.h"

#include <cmath>
#include <string>

namespace {

// The base colour's map slot.
constexpr long kBaseColour = 3;
// The stroke across the map view's middle, as fractions of the view.
constexpr double kStrokeFrom = 0.35, kStrokeTo = 0.65, kStrokeAt = 0.5;
constexpr int kStrokeSteps = 8;
// Pixels about the mesh's box in the Front view that may belong to it.
constexpr int kEdge = 3;
// How far from the stroke a texel may change: the brush's reach (its
// size, 8 at start, each side) and a little more for the drag's steps.
constexpr float kReach = 16.0f;

class EndToEndPaint : public EndToEndSceneFlow {};

// A texel's distance from the segment a-b, in texels.
float FromSegment(float x, float y, float ax, float ay, float bx, float by)
{
    float const dx = bx - ax, dy = by - ay;
    float const t = std::fmax(0.0f, std::fmin(1.0f, ((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy)));
    return std::hypot(x - (ax + t * dx), y - (ay + t * dy));
}

// A map view's point as texture coordinates: the map fills the largest
// square at the view's middle.
CVec2 MapPoint(ClientPoint p, EView view)
{
    auto const box = endtoend::ViewBox(view);
    float const side = float(std::min(box.second.x - box.first.x, box.second.y - box.first.y));
    return CVec2(float(p.x - (box.first.x + box.second.x) / 2) / side + 0.5f,
                 float(p.y - (box.first.y + box.second.y) / 2) / side + 0.5f);
}

} // namespace

TEST_F(EndToEndPaint, ADragInTheBaseColourViewPaintsTheMapTheViewsShowAndTheSaveWrites)
{
    // A quad mesh from a lathe, selected; its base colour shown in the Top
    // view's place; the paint brush chosen.
    ASSERT_NO_FATAL_FAILURE(StartOn(SpindleScript(0, -1.2f, 2.4f, 0.6f) +
                                    "!Misc:Mesh:Convert\n!PaintBox:SetActiveTexture:3\n!ToolManager:SetTool:tPaint\n"));
    endtoend::Frame const before = Settled();
    auto const [shownLow, shownHigh] = ObjectBox(before, EView::Front);
    ASSERT_LT(shownLow.x, shownHigh.x) << "the mesh does not show in the Front view";
    // Its edge's faintest pixels, near the background, are within a pixel or two.
    ClientPoint const low{shownLow.x - kEdge, shownLow.y - kEdge}, high{shownHigh.x + kEdge, shownHigh.y + kEdge};

    ClientPoint const from = endtoend::InView(EView::Top, kStrokeFrom, kStrokeAt);
    ClientPoint const to = endtoend::InView(EView::Top, kStrokeTo, kStrokeAt);
    Drag(endtoend::Steps(from, to, kStrokeSteps));

    // The Front view changes where the mesh shows, and only there.
    auto const front = ViewInside(EView::Front);
    endtoend::Frame const after =
        WaitForFrame([&](endtoend::Frame const& f) { return f.Differ(before, low, high) > 0; });
    EXPECT_GT(after.Differ(before, low, high), 20) << "the 3D view does not show the paint";
    EXPECT_EQ(after.Differ(before, front.first, front.second), after.Differ(before, low, high))
        << "pixels changed beside the mesh";

    SavedScene const saved = SaveAs("painted.mrv");
    ASSERT_EQ(saved.OfKind(CHUNK_EDIT_QMESH).size(), 1u);
    ASSERT_TRUE(WaitForFile(Path("painted_i1.BMP"))) << "the painted map was not saved beside the document";
    CBitmapFile painted, standard;
    ASSERT_TRUE(painted.Init(Path("painted_i1.BMP").c_str()));
    std::string const standardPath =
        std::string(MORVA_RESOURCE_DIR) + "/" + CMaterial::GetDefaultMapName(kBaseColour).c_str();
    ASSERT_TRUE(standard.Init(standardPath.c_str())) << standardPath;
    int const w = painted.GetWidth(), h = painted.GetHeight();
    ASSERT_EQ(w, standard.GetWidth());
    ASSERT_EQ(h, standard.GetHeight());

    CVec2 const a = MapPoint(from, EView::Top), b = MapPoint(to, EView::Top);
    int changed = 0, far = 0, nearFrom = 0, nearTo = 0;
    for (int y = 0; y < h; ++y) {
        // Rows run from the picture's bottom; texel rows from its top.
        unsigned char const* p = painted.GetData() + size_t(h - 1 - y) * size_t(painted.GetStride());
        unsigned char const* s = standard.GetData() + size_t(h - 1 - y) * size_t(standard.GetStride());
        for (int x = 0; x < w; ++x) {
            if (p[3 * x] == s[3 * x] && p[3 * x + 1] == s[3 * x + 1] && p[3 * x + 2] == s[3 * x + 2])
                continue;
            ++changed;
            float const tx = float(x) + 0.5f, ty = float(y) + 0.5f;
            far += FromSegment(tx, ty, a.x * float(w), a.y * float(h), b.x * float(w), b.y * float(h)) > kReach;
            nearFrom += std::hypot(tx - a.x * float(w), ty - a.y * float(h)) < kReach;
            nearTo += std::hypot(tx - b.x * float(w), ty - b.y * float(h)) < kReach;
        }
    }
    EXPECT_GT(changed, 50) << "the stroke painted nothing";
    EXPECT_EQ(far, 0) << "of " << changed << " changed texels, some lie away from the stroke";
    EXPECT_GT(nearFrom, 0) << "the stroke's start is not painted";
    EXPECT_GT(nearTo, 0) << "the stroke's end is not painted";
}
