// Exporting the scene through the File menu: OBJ with its MTL and 3DS, read
// back by another program, and the sculpt maps, read back by our own.
#include <gtest/gtest.h>

#include "mesh/EditQMesh.h"
#include "render/Image.h"
#include "support/AssimpInfo.h"
#include "support/ObjCube.h"
#include "support/SavedScene.h"
#include "support/TestModels.h"

// After gtest: Xlib's macros would clash with its names.
#include "support/EndToEnd.h"

#include <cstdlib>
#include <fstream>
#include <string>

namespace {

class EndToEndExport : public EndToEndFlow {
protected:
    // A File menu row, its dialog answered with the file.
    void FileCommand(int row, std::filesystem::path const& answer)
    {
        Answer(answer.string());
        Menu("f", row);
    }
    std::string Assimp(char const* args)
    {
        return RunCommand("cd '" + scratch.string() + "' && assimp info " + args + " 2>&1");
    }
    static constexpr int kFileSave = 2, kFileExport = 4, kFileExportSculpties = 5, kFileImport = 6;
    static constexpr int kModelConvert = 6;
};

// What the program holds of a quad mesh, counted as the formats count.
struct Counts {
    long points = 0, faces = 0, corners = 0, triangles = 0;
    void Add(SavedItem const& item)
    {
        points += long(item.meshPoints.size());
        faces += long(item.meshFaces.size());
        for (auto const& face : item.meshFaces) {
            int const n = face[2] != face[3] ? 4 : 3; // a triangle repeats its third corner
            corners += n;
            triangles += n - 2;
        }
    }
};

} // namespace

TEST_F(EndToEndExport, ObjMtlAnd3dsOpenElsewhereWithTheProgramsCountsAndSculptMapsAreWritten)
{
    ASSERT_TRUE(HaveAssimp()) << MissingAssimp();
    std::ofstream(Path("cube.obj")) << kObjCube;
    std::ofstream(Path("lathe.txt")) << endtoend::StrokeScript("Lathe", 0.3f, 0.0f);
    ASSERT_NO_FATAL_FAILURE(Start({"lathe.txt"}));
    ASSERT_TRUE(WaitForTrace("Script: played to the end"));

    // The lathe becomes a quad mesh, and a cube comes in beside it.
    MenuRightOf("c", 1, kModelConvert);
    FileCommand(kFileImport, Path("cube.obj"));
    ASSERT_TRUE(WaitForTrace("cube.obj\" imported: 8 points, 6 faces"));
    FileCommand(kFileSave, Path("scene.mrv"));
    ASSERT_TRUE(WaitForFile(Path("scene.mrv")));
    SavedScene const saved = ReadSavedScene(Path("scene.mrv"));
    ASSERT_TRUE(saved.read);
    std::vector<SavedItem> const meshes = saved.OfKind(CEditQMesh::kChunkID);
    ASSERT_EQ(meshes.size(), 2u);
    ASSERT_EQ(saved.items.size(), 2u) << "the lathe was not converted";
    Counts held;
    for (SavedItem const& mesh : meshes)
        held.Add(mesh);
    ASSERT_GT(held.faces, 6);

    // OBJ with its library: polygons as they stand (raw), then as triangles.
    FileCommand(kFileExport, Path("scene.obj"));
    ASSERT_TRUE(WaitForFile(Path("scene.obj")));
    ASSERT_TRUE(WaitForFile(Path("scene.mtl")));
    std::string const raw = Assimp("scene.obj -r");
    EXPECT_EQ(InfoNumber(raw, "Faces"), held.faces) << raw;
    EXPECT_EQ(InfoNumber(raw, "Vertices"), held.corners) << raw;
    EXPECT_GE(InfoNumber(raw, "Materials"), 2) << raw;
    EXPECT_EQ(InfoNumber(Assimp("scene.obj"), "Faces"), held.triangles);
    long vertexLines = 0;
    std::ifstream obj(Path("scene.obj"));
    for (std::string line; std::getline(obj, line);)
        vertexLines += line.rfind("v ", 0) == 0;
    EXPECT_EQ(vertexLines, held.points);

    // 3DS: one object per item, its faces the item's triangles.
    FileCommand(kFileExport, Path("scene.3ds"));
    ASSERT_TRUE(WaitForFile(Path("scene.3ds")));
    std::string const info3ds = Assimp("scene.3ds -r");
    std::vector<std::pair<long, long>> const objects = InfoMeshes(info3ds);
    ASSERT_EQ(objects.size(), meshes.size()) << info3ds;
    long triangles3ds = 0;
    for (auto const& object : objects)
        triangles3ds += object.second;
    EXPECT_EQ(triangles3ds, held.triangles) << info3ds;

    // A format Morva does not write: the user is told, no file comes.
    Answer(Path("scene.x").string());
    Answer("ok");
    Menu("f", kFileExport);
    ASSERT_TRUE(WaitForTrace("SMessageBox: \"Morva exports OBJ and 3DS files only; nothing was written to \"" +
                             Path("scene.x").string()));
    EXPECT_FALSE(std::filesystem::exists(Path("scene.x")));

    // Sculpt maps: one 128 x 128 BMP per item, named after it.
    FileCommand(kFileExportSculpties, Path("sculpt.bmp"));
    for (SavedItem const& mesh : meshes) {
        std::filesystem::path const map = Path(("sculpt" + mesh.name + ".BMP").c_str());
        ASSERT_TRUE(WaitForFile(map)) << map;
        CImageRGB image;
        ASSERT_TRUE(image.LoadFile(map.c_str())) << map;
        ASSERT_EQ(image.Width(), 128);
        ASSERT_EQ(image.Height(), 128);
        // The item's surface is painted over its UV layout: a good share of
        // the map is not black.
        int painted = 0;
        for (int i = 0; i < 128 * 128; ++i)
            painted += image.Bits()[3 * i] || image.Bits()[3 * i + 1] || image.Bits()[3 * i + 2];
        EXPECT_GT(painted, 500) << map;
    }
    EXPECT_TRUE(morva->Running());
}

// Another program's model through File > Import and out again: its triangles
// stay triangles, as another program counts them in the source and in both
// exports.
TEST_F(EndToEndExport, AnotherProgramsModelGoesOutWithTheTrianglesItCameInWith)
{
    std::filesystem::path const model = "/usr/share/assimp/models/OBJ/WusonOBJ.obj";
    ASSERT_TRUE(HaveAssimp()) << MissingAssimp();
    ASSERT_TRUE(std::filesystem::exists(model)) << kMissingTestModels;
    std::filesystem::copy_file(model, Path("wuson.obj"));
    long const triangles = InfoNumber(Assimp("wuson.obj"), "Faces");
    ASSERT_GT(triangles, 0);
    ASSERT_NO_FATAL_FAILURE(Start());
    FileCommand(kFileImport, Path("wuson.obj"));
    ASSERT_TRUE(WaitForTrace("wuson.obj\" imported:"));

    FileCommand(kFileExport, Path("out.3ds"));
    ASSERT_TRUE(WaitForFile(Path("out.3ds")));
    long triangles3ds = 0;
    for (auto const& object : InfoMeshes(Assimp("out.3ds -r")))
        triangles3ds += object.second;
    EXPECT_EQ(triangles3ds, triangles);

    FileCommand(kFileExport, Path("out.obj"));
    ASSERT_TRUE(WaitForFile(Path("out.obj")));
    std::string const raw = Assimp("out.obj -r");
    EXPECT_EQ(InfoNumber(raw, "Faces"), triangles) << "faces that are not triangles went out: " << raw;
    EXPECT_TRUE(morva->Running());
}
