// A painted document moved about as a user moves folders: saved into one
// folder, saved again into another, the first folder taken away, then opened
// by the real program. Its maps come with it; a map that is gone is named.
#include <gtest/gtest.h>

// After gtest: Xlib's macros would clash with its names.
#include "support/EndToEndScene.h"

#include <filesystem>
#include <string>
#include <vector>

namespace {

// The stroke across the map view's middle, as fractions of the view.
constexpr double kStrokeFrom = 0.3, kStrokeTo = 0.7, kStrokeAt = 0.5;
constexpr int kStrokeSteps = 10;
// Pixels of the Front view the painted lathe must change, at least.
constexpr int kShownPaint = 20;

class DocumentMapsFlow : public EndToEndSceneFlow {};

} // namespace

TEST_F(DocumentMapsFlow, APaintedDocumentSavedIntoAnotherFolderOpensWithItsPaintWhenTheFirstIsGone)
{
    // A lathe, its base colour shown in the Top view's place, the brush.
    ASSERT_NO_FATAL_FAILURE(StartOn(SpindleScript(0, -1.2f, 2.4f, 0.6f) +
                                    "!PaintBox:SetActiveTexture:3\n!ToolManager:SetTool:tPaint\n"));
    endtoend::Frame const before = Settled();
    ClientPoint const from = endtoend::InView(EView::Top, kStrokeFrom, kStrokeAt);
    ClientPoint const to = endtoend::InView(EView::Top, kStrokeTo, kStrokeAt);
    Drag(endtoend::Steps(from, to, kStrokeSteps));
    auto const front = endtoend::ViewBox(EView::Front);
    endtoend::Frame const painted =
        WaitForFrame([&](endtoend::Frame const& f) { return f.Differ(before, front.first, front.second) > kShownPaint; });
    ASSERT_GT(painted.Differ(before, front.first, front.second), kShownPaint) << "the paint does not show";

    std::filesystem::create_directories(Path("doc1"));
    std::filesystem::create_directories(Path("doc2"));
    ASSERT_EQ(SaveAs("doc1/painted.mrv").items.size(), 1u);
    ASSERT_TRUE(WaitForFile(Path("doc1/painted_i1.BMP"))) << "the painted map was not saved beside the document";
    ASSERT_EQ(SaveAs("doc2/p2.mrv").items.size(), 1u);
    ASSERT_TRUE(WaitForFile(Path("doc2/painted_i1.BMP"))) << "the map did not go with the document";
    ASSERT_NO_FATAL_FAILURE(Quit());

    // The first folder goes; the second document opens with its paint and
    // says nothing.
    std::filesystem::rename(Path("doc1"), Path("gone"));
    endtoend::Frame const reopened = OpenAtStart("doc2/p2.mrv");
    std::string const trace = morva->Output();
    EXPECT_EQ(trace.find("CndLoad Failed"), std::string::npos);
    EXPECT_EQ(trace.find("SMessageBox"), std::string::npos);
    ASSERT_NO_FATAL_FAILURE(Quit());

    // Without its map, the lathe shows plain, and the message names the map.
    std::filesystem::remove(Path("doc2/painted_i1.BMP"));
    endtoend::Frame const plain = OpenAtStart("doc2/p2.mrv");
    EXPECT_TRUE(WaitForTrace("painted_i1.BMP\" could not be found, where the document names it or beside the "
                             "document: its objects show a default map instead."));
    EXPECT_GT(reopened.Differ(plain, front.first, front.second), kShownPaint)
        << "the reopened lathe does not show its paint";
}
