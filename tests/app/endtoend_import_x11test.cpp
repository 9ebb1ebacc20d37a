// Importing OBJ files through File > Import..., good and damaged.
#include <gtest/gtest.h>

#include "mesh/EditQMesh.h"
#include "scene/ItemFactory.h"
#include "support/ObjCube.h"
#include "support/SavedScene.h"

// After gtest: Xlib's macros would clash with its names.
#include "support/EndToEnd.h"

#include <algorithm>
#include <fstream>
#include <string>

namespace {

class EndToEndImport : public EndToEndFlow {
protected:
    // File > Import..., answered with the file, then with OK to any message.
    void Import(char const* name, bool message = false)
    {
        Answer(Path(name).string());
        if (message)
            Answer("ok");
        Menu("f", kFileImport);
    }
    SavedScene SaveAs(char const* name)
    {
        Answer(Path(name).string());
        Menu("f", kFileSave);
        EXPECT_TRUE(WaitForFile(Path(name))) << name << " was not saved";
        return ReadSavedScene(Path(name));
    }
    static constexpr int kFileSave = 2, kFileImport = 6;
};

void ExpectCube(SavedItem const& item)
{
    EXPECT_EQ(item.chunk, CEditQMesh::kChunkID);
    ASSERT_EQ(item.meshPoints.size(), 8u);
    ASSERT_EQ(item.meshFaces.size(), 6u);
    for (auto const& face : item.meshFaces)
        EXPECT_NE(face[2], face[3]) << "a triangle";
    // Its texture coordinates came in: the corners do not all sit at 0.
    float reach = 0;
    for (auto const& corners : item.meshFaceUVs)
        for (CVec2 const& uv : corners)
            reach = std::max(reach, uv.x + uv.y);
    EXPECT_GT(reach, 0.4f);
    // The file's z is negated on the way in; x and y stand.
    EXPECT_EQ(item.meshPoints[0].x, -0.5f);
    EXPECT_EQ(item.meshPoints[0].z, -0.5f);
    EXPECT_EQ(item.meshPoints[6].y, 0.5f);
}

} // namespace

TEST_F(EndToEndImport, CubeComesInWholeAndDamagedFilesAreRefusedOrReadInPartWithAMessage)
{
    std::ofstream(Path("cube.obj")) << kObjCube;
    std::ofstream(Path("lathe.txt")) << endtoend::StrokeScript("Lathe", 0.3f, 0.0f);
    ASSERT_NO_FATAL_FAILURE(Start({"lathe.txt"}));
    ASSERT_TRUE(WaitForTrace("Script: played to the end"));

    endtoend::Frame const lathe = Settled();
    Import("cube.obj");
    ASSERT_TRUE(WaitForTrace("cube.obj\" imported: 8 points, 6 faces"));
    // The cube shows in every view: a block of some thousands of pixels,
    // far more than the lathe's change of highlight.
    auto shown = [&](endtoend::Frame const& f) {
        for (EView view : {EView::Top, EView::Perspective, EView::Front, EView::Left})
            if (f.Differ(lathe, endtoend::ViewBox(view).first, endtoend::ViewBox(view).second) < 3000)
                return false;
        return true;
    };
    EXPECT_TRUE(shown(WaitForFrame(shown))) << "the cube does not show in every view";
    SavedScene const before = SaveAs("before.mrv");
    ASSERT_TRUE(before.read);
    ASSERT_EQ(before.items.size(), 2u);
    ASSERT_EQ(before.OfKind(CHUNK_EDIT_LATHE).size(), 1u);
    ASSERT_NO_FATAL_FAILURE(ExpectCube(before.items[1]));

    // Damaged files: each is refused or read in part, and the user is told.
    std::string const faces(kObjCube, std::string(kObjCube).rfind("f "));
    std::ofstream(Path("range.obj")) << faces << "f 5/1 6/2 2/3 1/4\nf 1 2 9 4\nf 3/9 4/2 12/1\n";
    std::ofstream(Path("empty.obj")).flush();
    std::ofstream(Path("long.obj")) << kObjCube << std::string(100000, 'q') << "\n";
    struct Case {
        char const* file;
        char const* told;
        long points, faces; // of the item it adds; 0 when it adds none
    } const cases[] = {
        {"empty.obj", "empty.obj\" holds no OBJ vertex; nothing was imported.", 0, 0},
        {"range.obj", "range.obj\" was imported in part: 2 faces name points", 8, 6},
        {"long.obj", "long.obj\" was imported in part: 1 line is not OBJ.", 8, 6},
    };
    size_t items = before.items.size();
    for (Case const& c : cases) {
        SCOPED_TRACE(c.file);
        Import(c.file, true);
        ASSERT_TRUE(WaitForTrace(std::string("SMessageBox: \"\"") + Path("").string() + c.told, 20));
        SavedScene const after = SaveAs((std::string(c.file) + ".mrv").c_str());
        ASSERT_TRUE(after.read);
        items += c.points > 0;
        ASSERT_EQ(after.items.size(), items);
        // What the scene had stands as it was.
        for (size_t i = 0; i < before.items.size(); ++i) {
            EXPECT_EQ(after.items[i].id, before.items[i].id) << i;
            EXPECT_EQ(after.items[i].meshPoints.size(), before.items[i].meshPoints.size()) << i;
            EXPECT_EQ(after.items[i].meshFaces.size(), before.items[i].meshFaces.size()) << i;
            ASSERT_EQ(after.items[i].curves.size(), before.items[i].curves.size()) << i;
            for (size_t k = 0; k < before.items[i].curves.size(); ++k)
                EXPECT_EQ(CurveDistance(after.items[i].curves[k], before.items[i].curves[k]), 0.0f) << i;
        }
        if (c.points > 0) {
            EXPECT_EQ(long(after.items.back().meshPoints.size()), c.points);
            EXPECT_EQ(long(after.items.back().meshFaces.size()), c.faces);
        }
    }
    EXPECT_TRUE(morva->Running());
}
