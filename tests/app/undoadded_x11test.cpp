// The real program under Xvfb: two lathes drawn by mouse, then an OBJ
// imported, an image inflated or the second lathe dragged onto the first in
// the Groups panel, then Ctrl+Z: the document saved after it holds both
// lathes as they were drawn, at the top, and not the new mesh.
#include <gtest/gtest.h>

#include "mesh/EditQMesh.h"
#include "scene/ItemFactory.h"
#include "support/GuiTestFiles.h"
#include "support/JpegMaker.h"
#include "support/ObjCube.h"

// After gtest: Xlib's macros would clash with its names.
#include "support/EndToEnd.h"

#include <fstream>
#include <string>
#include <vector>

namespace {

class UndoAdded : public EndToEndFlow {
protected:
    // Two lathes by mouse in the Front view, Space between them so that the
    // second stroke makes a lathe of its own; the document that holds them.
    SavedScene TwoLathes()
    {
        CurvedStroke(0.3, 0.5);
        Keys("space");
        CurvedStroke(0.7, 0.5);
        SavedScene drawn = Save("drawn.mrv");
        EXPECT_EQ(drawn.OfKind(CHUNK_EDIT_LATHE).size(), 2u) << "two strokes did not make two lathes";
        return drawn;
    }
    // Ctrl+Z, then the document saved: the lathes as drawn, nothing else.
    void ExpectUndoneTo(SavedScene const& drawn)
    {
        Keys("ctrl+z");
        SavedScene const undone = Save("undone.mrv");
        ASSERT_TRUE(undone.read);
        EXPECT_TRUE(undone.OfKind(CEditQMesh::kChunkID).empty()) << "the mesh is still there";
        ASSERT_EQ(undone.items.size(), drawn.items.size()) << "Undo took an item made before";
        for (size_t i = 0; i < drawn.items.size(); ++i) {
            EXPECT_EQ(undone.items[i].id, drawn.items[i].id) << i;
            EXPECT_EQ(undone.items[i].name, drawn.items[i].name) << i;
            EXPECT_EQ(undone.items[i].parent, drawn.items[i].parent) << i;
            ASSERT_EQ(undone.items[i].curves.size(), drawn.items[i].curves.size()) << i;
            for (size_t k = 0; k < drawn.items[i].curves.size(); ++k)
                EXPECT_EQ(CurveDistance(undone.items[i].curves[k], drawn.items[i].curves[k]), 0.0f) << i;
        }
        EXPECT_TRUE(morva->Running());
    }

    static constexpr int kFileImport = 6;
    // Model > Inflate Image, and its dialog's Image... and OK buttons: the
    // dialog opens at a fixed place of the client area.
    static constexpr int kModelInflate = 13;
    static constexpr int kDialogLeft = 350, kDialogTop = 150;
    static constexpr ClientPoint kImageButton{kDialogLeft + 60, kDialogTop + 316};
    static constexpr ClientPoint kOkButton{kDialogLeft + 350, kDialogTop + 352};
    // The lathes' rows in the Groups panel, the scene tree's first two.
    static constexpr ClientPoint kFirstRow{30, 127}, kSecondRow{30, 141};
};

TEST_F(UndoAdded, UndoAfterFileImportTakesTheMeshAndKeepsBothLathes)
{
    std::ofstream(Path("cube.obj")) << kObjCube;
    ASSERT_NO_FATAL_FAILURE(Start());
    SavedScene const drawn = TwoLathes();
    ASSERT_EQ(drawn.items.size(), 2u);

    Answer(Path("cube.obj").string());
    Menu("f", kFileImport);
    ASSERT_TRUE(WaitForTrace("cube.obj\" imported: 8 points, 6 faces"));
    ExpectUndoneTo(drawn);
}

TEST_F(UndoAdded, UndoAfterInflateImageTakesTheMeshAndKeepsBothLathes)
{
    // A colour JPEG of a white disc on black.
    constexpr int kSide = 32;
    std::vector<unsigned char> rgb(kSide * kSide * 3);
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x) {
            bool const in = (x - 16) * (x - 16) + (y - 16) * (y - 16) < 100;
            for (int c = 0; c < 3; ++c)
                rgb[size_t((y * kSide + x) * 3 + c)] = in ? 255 : 0;
        }
    ASSERT_TRUE(WriteFileBytes(Path("disc.jpg").c_str(), EncodeJpeg(rgb.data(), kSide, kSide, 3)));
    ASSERT_NO_FATAL_FAILURE(Start());
    SavedScene const drawn = TwoLathes();
    ASSERT_EQ(drawn.items.size(), 2u);

    MenuRightOf("c", 1, kModelInflate);
    ASSERT_TRUE(WaitForTrace("Modal dialog: DialogInflate"));
    Settled();
    Answer(Path("disc.jpg").string());
    Click(kImageButton);
    Click(kOkButton);
    ASSERT_TRUE(WaitForTrace("Inflate: imported a quad mesh"));
    ExpectUndoneTo(drawn);
}

TEST_F(UndoAdded, UndoAfterADragInTheGroupsPanelTakesTheLinkAndKeepsBothLathes)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    SavedScene const drawn = TwoLathes();
    ASSERT_EQ(drawn.items.size(), 2u);

    Drag({kSecondRow, kFirstRow});
    SavedScene const linked = Save("linked.mrv");
    ASSERT_EQ(linked.items.size(), 2u);
    ASSERT_EQ(linked.items[1].parent, linked.items[0].id) << "the drag made no child";
    ExpectUndoneTo(drawn);
}

// Clicks with the Move tool on the second lathe, more than the undo ring
// holds, each moving nothing: they leave no undo step, so Ctrl+Z still takes
// back the second lathe's creation. A click whose button the window held
// long enough to nudge it by a pixel (its press timer, under load) moves the
// lathe: that is a step of its own, and a Ctrl+Z more takes it back.
TEST_F(UndoAdded, MoveClicksThatMoveNothingLeaveTheSecondLathesCreationToUndo)
{
    ChildEnvironment const frames("MORVA_TRACE_FRAMES", "1");
    ASSERT_NO_FATAL_FAILURE(Start());
    SavedScene const drawn = TwoLathes();
    ASSERT_EQ(drawn.items.size(), 2u);

    Keys("t");
    std::string const nudge = "Window: held button nudged";
    auto count = [&](std::string const& text) {
        std::string const& out = morva->Output();
        int n = 0;
        for (size_t at = out.find(text); at != std::string::npos; at = out.find(text, at + text.size()))
            ++n;
        return n;
    };
    int const nudgedBefore = count(nudge);
    ClientPoint const onLathe = endtoend::InView(EView::Front, 0.7, 0.5);
    constexpr int kClicks = 26;
    for (int i = 0; i < kClicks; ++i)
        Click({onLathe.x + 20, onLathe.y});
    EXPECT_EQ(count("Drag: Move"), kClicks) << "the clicks were not the Move tool's";
    int const nudged = count(nudge) - nudgedBefore;
    ASSERT_LT(nudged, 4) << "too many clicks held long enough to move the lathe";
    if (nudged == 0) {
        SavedScene const clicked = Save("clicked.mrv");
        ASSERT_EQ(clicked.items.size(), 2u);
        EXPECT_EQ(CurveDistance(clicked.items[1].curves[0], drawn.items[1].curves[0]), 0.0f) << "a click moved it";
    }

    for (int i = 0; i <= nudged; ++i)
        Keys("ctrl+z");
    SavedScene const undone = Save("undone.mrv");
    ASSERT_EQ(undone.items.size(), 1u) << "Ctrl+Z did not take the second lathe";
    EXPECT_EQ(undone.items[0].id, drawn.items[0].id);
    EXPECT_EQ(undone.items[0].name, drawn.items[0].name);
    ASSERT_EQ(undone.items[0].curves.size(), drawn.items[0].curves.size());
    for (size_t k = 0; k < drawn.items[0].curves.size(); ++k)
        EXPECT_EQ(CurveDistance(undone.items[0].curves[k], drawn.items[0].curves[k]), 0.0f) << k;
    EXPECT_TRUE(morva->Running());
}

} // namespace
