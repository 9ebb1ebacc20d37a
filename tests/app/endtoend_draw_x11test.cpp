// The user's flows with the mouse in the views: strokes that make lathes,
// lines and lofts, saved and undone.
#include <gtest/gtest.h>

#include "render/BitmapFile.h"
#include "scene/EditBase.h"
#include "scene/EditMultiLine.h"
#include "scene/ItemFactory.h"
#include "support/SavedScene.h"

// After gtest: Xlib's macros would clash with its names.
#include "support/EndToEnd.h"

#include <cmath>
#include <cstring>
#include <fstream>

namespace {

using endtoend::InView;
using endtoend::StrokeScript;

class EndToEndDraw : public EndToEndFlow {
protected:
    // Waits for every view to show something new against the frame.
    endtoend::Frame WaitForAllViewsToChange(endtoend::Frame const& before)
    {
        return WaitForFrame([&](endtoend::Frame const& now) {
            for (EView v : {EView::Top, EView::Perspective, EView::Front, EView::Left}) {
                auto const box = endtoend::ViewBox(v);
                if (now.Differ(before, box.first, box.second) < kShownPixels)
                    return false;
            }
            return true;
        });
    }

    // Pixels a small stroke's item changes in a view, at the least.
    static constexpr int kShownPixels = 40;
};

} // namespace

TEST_F(EndToEndDraw, ALatheStrokeShowsInEveryViewSavesAndUndoes)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    endtoend::Frame const empty = Settled();
    // Create Lathe is the start-up tool.
    CurvedStroke(0.6, 0.5);
    endtoend::Frame const shown = WaitForAllViewsToChange(empty);
    for (EView v : {EView::Top, EView::Perspective, EView::Front, EView::Left}) {
        auto const box = endtoend::ViewBox(v);
        EXPECT_GE(shown.Differ(empty, box.first, box.second), kShownPixels) << "view " << int(v);
    }

    SavedScene const saved = Save("lathe.mrv");
    ASSERT_TRUE(saved.read);
    ASSERT_EQ(saved.items.size(), 1u);
    SavedItem const& lathe = saved.items[0];
    EXPECT_EQ(lathe.chunk, uint32_t(CHUNK_EDIT_LATHE));
    EXPECT_TRUE(lathe.flags & EF_FLIPPED);
    EXPECT_TRUE(lathe.renderFlags & TMF_CAP_ENDS);
    ASSERT_EQ(lathe.curves.size(), 1u);
    EXPECT_GE(lathe.curves[0].size(), 3u);

    Keys("ctrl+z");
    SavedScene const undone = Save("undone.mrv");
    EXPECT_TRUE(undone.read);
    EXPECT_TRUE(undone.items.empty());
    EXPECT_TRUE(morva->Running());
}

TEST_F(EndToEndDraw, CCyclesToLineAndLoftAndStrokesMakeThem)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    // C: Create Lathe becomes Create Line; one stroke makes a line.
    Keys("c");
    CurvedStroke(0.15, 0.5);
    // Space deselects, and the last creation tool is current again; C
    // makes it Create Loft. Its first stroke makes the loft, Add Curve is
    // current then, and two more strokes add its curves.
    Keys("space c");
    CurvedStroke(0.45, 0.5);
    CurvedStroke(0.6, 0.5);
    CurvedStroke(0.75, 0.5);

    SavedScene const saved = Save("line-and-loft.mrv");
    ASSERT_TRUE(saved.read);
    std::vector<SavedItem> const lines = saved.OfKind(CHUNK_EDIT_LINE);
    std::vector<SavedItem> const lofts = saved.OfKind(CHUNK_EDIT_LOFT);
    EXPECT_EQ(saved.items.size(), 2u);
    ASSERT_EQ(lines.size(), 1u);
    ASSERT_EQ(lofts.size(), 1u);
    EXPECT_EQ(lines[0].curves.size(), 1u);
    EXPECT_EQ(lofts[0].curves.size(), 3u);
    EXPECT_TRUE(morva->Running());
}

namespace {

// Pixels of the box light enough to be caption text on the dark views.
int LightPixels(endtoend::Frame const& frame, ClientPoint from, ClientPoint to)
{
    int n = 0;
    for (int y = from.y; y < to.y; ++y)
        for (int x = from.x; x < to.x; ++x) {
            uint32_t const p = frame.At({x, y});
            n += ((p >> 16) & 255) > 0x90 && ((p >> 8) & 255) > 0x90 && (p & 255) > 0x90;
        }
    return n;
}

float Distance(CVec3 const& a, CVec3 const& b)
{
    return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z));
}

// The lathe's one curve in a saved document; empty when it is not there.
std::vector<CVec3> LatheCurve(SavedScene const& saved)
{
    std::vector<SavedItem> const lathes = saved.OfKind(CHUNK_EDIT_LATHE);
    if (lathes.size() != 1 || lathes[0].curves.size() != 1)
        return {};
    return lathes[0].curves[0];
}

} // namespace

TEST_F(EndToEndDraw, SelectThenMoveRotateAndScaleDragsChangeTheCurveAndUndoPutsItBack)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    CurvedStroke(0.6, 0.5);
    std::vector<CVec3> const drawn = LatheCurve(Save("drawn.mrv"));
    ASSERT_GE(drawn.size(), 3u);

    // Space deselects; E and a click on the stroke select the lathe again.
    // The stroke's widest point, where a click picks its curve.
    ClientPoint const centre = InView(EView::Front, 0.6, 0.5);
    ClientPoint const onStroke{centre.x + 25, centre.y};
    Keys("space e");
    Click(onStroke);

    // A drag with each of T's tools, from a point of the lathe to the
    // right and up; Ctrl+Z after each.
    ClientPoint const from = onStroke;
    ClientPoint const to{from.x + 40, from.y - 30};
    char const* const names[] = {"moved.mrv", "rotated.mrv", "scaled.mrv"};
    std::vector<CVec3> changed[3];
    // The Front view's name and corner buttons, far from the lathe.
    ClientPoint const captionFrom = InView(EView::Front, 0, 0);
    ClientPoint const captionTo{captionFrom.x + 60, captionFrom.y + 20};
    for (int tool = 0; tool < 3; ++tool) {
        Keys("t");
        Drag({from, {(from.x + to.x) / 2, (from.y + to.y) / 2}, to});
        changed[tool] = LatheCurve(Save(names[tool]));
        EXPECT_GE(LightPixels(Settled(), captionFrom, captionTo), 20)
            << "the view lost its caption after " << names[tool];
        ASSERT_EQ(changed[tool].size(), drawn.size()) << names[tool];
        EXPECT_GT(CurveDistance(changed[tool], drawn), 1e-3f) << names[tool] << " left the curve as it was";
        Keys("ctrl+z");
        EXPECT_EQ(CurveDistance(LatheCurve(Save("undone.mrv")), drawn), 0.0f) << "undo after " << names[tool];
    }

    // Move: every point by one offset, to the right and up in the Front
    // view's plane.
    CVec3 const offset(changed[0][0].x - drawn[0].x, changed[0][0].y - drawn[0].y, changed[0][0].z - drawn[0].z);
    EXPECT_GT(offset.x, 0.0f);
    EXPECT_GT(offset.y, 0.0f);
    EXPECT_NEAR(offset.z, 0.0f, 1e-4f);
    // The drag went 40 pixels right for 30 up.
    EXPECT_NEAR(offset.x / offset.y, 4.0f / 3.0f, 0.2f);
    for (size_t i = 0; i < drawn.size(); ++i) {
        EXPECT_NEAR(changed[0][i].x - drawn[i].x, offset.x, 1e-4f) << i;
        EXPECT_NEAR(changed[0][i].y - drawn[i].y, offset.y, 1e-4f) << i;
        EXPECT_NEAR(changed[0][i].z - drawn[i].z, offset.z, 1e-4f) << i;
    }
    // Rotate: turned, so the points keep their distances from each other;
    // Scale: every distance by one factor other than 1.
    float const factor = Distance(changed[2].front(), changed[2].back()) / Distance(drawn.front(), drawn.back());
    EXPECT_GT(std::fabs(factor - 1.0f), 1e-3f);
    for (size_t i = 1; i < drawn.size(); ++i) {
        float const d = Distance(drawn[i], drawn[0]);
        EXPECT_NEAR(Distance(changed[1][i], changed[1][0]), d, 1e-3f + 1e-3f * d) << i;
        EXPECT_NEAR(Distance(changed[2][i], changed[2][0]), d * factor, 1e-3f + 1e-3f * d) << i;
    }
    // Both turn and scale about the press point: the curve's widest point,
    // where the drags began, stays nearly still while its ends travel.
    size_t widest = 0;
    for (size_t i = 1; i < drawn.size(); ++i)
        if (drawn[i].x > drawn[widest].x)
            widest = i;
    for (int tool : {1, 2}) {
        float const ends = std::fmax(Distance(changed[tool].front(), drawn.front()),
                                     Distance(changed[tool].back(), drawn.back()));
        EXPECT_LT(Distance(changed[tool][widest], drawn[widest]), 0.2f * ends) << names[tool];
    }

    // There is no redo: a further undo removes the lathe.
    Keys("ctrl+z");
    EXPECT_TRUE(Save("gone.mrv").items.empty());
    EXPECT_TRUE(morva->Running());
}

TEST_F(EndToEndDraw, ScriptsRunFromTheViewMenuAndRecordedStrokesPlayBackEqually)
{
    // The view's File menu runs a lathe script.
    std::ofstream(Path("lathe.txt")) << StrokeScript("Lathe", 0.3f, -0.5f);
    ASSERT_NO_FATAL_FAILURE(Start());
    ASSERT_NO_FATAL_FAILURE(RunScript(Path("lathe.txt")));
    SavedScene const played = Save("played.mrv");
    ASSERT_EQ(played.items.size(), 1u);
    EXPECT_EQ(played.items[0].chunk, uint32_t(CHUNK_EDIT_LATHE));

    // Recorded: two strokes, a lathe and a curve added to it.
    Keys("ctrl+z");
    Answer(Path("recorded.txt").string());
    ViewFileMenu(kRecordScript);
    CurvedStroke(0.6, 0.5);
    CurvedStroke(0.7, 0.5);
    ViewFileMenu(kStopRecording);
    ASSERT_TRUE(WaitForFile(Path("recorded.txt")));
    SavedScene const recorded = Save("recorded.mrv");
    ASSERT_EQ(recorded.items.size(), 1u);
    EXPECT_EQ(recorded.items[0].curves.size(), 2u);

    // A fresh program plays it to an equal document.
    morva.reset();
    ASSERT_NO_FATAL_FAILURE(Start({"recorded.txt"}));
    ASSERT_TRUE(WaitForTrace("Script: played to the end"));
    SavedScene const replayed = Save("replayed.mrv");
    ASSERT_EQ(replayed.items.size(), recorded.items.size());
    for (size_t i = 0; i < recorded.items.size(); ++i) {
        EXPECT_EQ(replayed.items[i].chunk, recorded.items[i].chunk);
        EXPECT_EQ(replayed.items[i].flags, recorded.items[i].flags);
        ASSERT_EQ(replayed.items[i].curves.size(), recorded.items[i].curves.size());
        for (size_t c = 0; c < recorded.items[i].curves.size(); ++c)
            EXPECT_LT(CurveDistance(replayed.items[i].curves[c], recorded.items[i].curves[c]), 1e-4f) << c;
    }
    EXPECT_TRUE(morva->Running());
}

TEST_F(EndToEndDraw, ScreenshotsAreTheWindowAndTwiceItWithTheLatheShowing)
{
    std::ofstream(Path("lathe.txt")) << StrokeScript("Lathe", 0.3f, -0.5f);
    ASSERT_NO_FATAL_FAILURE(Start({"lathe.txt"}));
    ASSERT_TRUE(WaitForTrace("Script: played to the end"));
    // View > Save View (below eight rows), then its first or second row.
    auto shoot = [&](char const* name, int scale) {
        auto image = std::make_unique<CBitmapFile>();
        Answer(Path(name).string());
        Keys("alt+v Down Down Down Down Down Down Down Down Right" + std::string(scale == 2 ? " Down" : "") +
             " Return");
        EXPECT_TRUE(WaitForFile(Path(name))) << name;
        EXPECT_TRUE(image->Init(Path(name).c_str())) << name;
        return image;
    };
    std::unique_ptr<CBitmapFile> const shown[] = {shoot("lathe1.bmp", 1), shoot("lathe2.bmp", 2)};
    // Without the lathe, for the view backgrounds.
    Keys("ctrl+z");
    std::unique_ptr<CBitmapFile> const empty[] = {shoot("empty1.bmp", 1), shoot("empty2.bmp", 2)};
    // The shot is the perspective view over the whole picture: the lathe
    // shows where the empty view shows its background, and twice the scale
    // draws it with about four times the pixels, not the same ones spread.
    int shape[2] = {0, 0};
    for (int scale : {1, 2}) {
        CBitmapFile const &a = *shown[scale - 1], &b = *empty[scale - 1];
        ASSERT_EQ(a.GetWidth(), endtoend::kClientWidth * scale);
        ASSERT_EQ(a.GetHeight(), endtoend::kClientHeight * scale);
        ASSERT_EQ(b.GetWidth(), a.GetWidth());
        ASSERT_EQ(b.GetHeight(), a.GetHeight());
        for (int y = 0; y < a.GetHeight(); ++y) {
            size_t const row = size_t(y) * size_t(a.GetStride());
            for (int x = 0; x < a.GetWidth(); ++x)
                shape[scale - 1] +=
                    std::memcmp(a.GetData() + row + size_t(x) * 3, b.GetData() + row + size_t(x) * 3, 3) != 0;
        }
    }
    EXPECT_GE(shape[0], 1000) << "the lathe hardly shows at 1:1";
    EXPECT_GT(shape[1], 3 * shape[0]);
    EXPECT_LT(shape[1], 5 * shape[0]);
    EXPECT_TRUE(morva->Running());
}
