// Importing OBJ files into the scene, and other programs' OBJ files through
// both readers.
#include "app/Misc.h"
#include "app/MorvaApp.h"
#include "foundation/SFile.h"
#include "mesh/EditQMesh.h"
#include "mesh/ObjLoader.h"
#include "scene/EditItem.h"
#include "scene/Scene.h"
#include "support/ItemFolderTest.h"
#include "support/ScriptedAnswers.h"
#include "support/TraceRecorder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

namespace {

class ObjImport : public ItemFolderTest {
protected:
    void SetUp() override
    {
        ItemFolderTest::SetUp();
        InitApp();
        app = pTheApp;
    }
    void TearDown() override
    {
        delete app;
        ItemFolderTest::TearDown();
    }
    std::string Write(std::string const& text, char const* name)
    {
        std::string const path = (m_dir / name).string();
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }
    CMorvaApp* app = nullptr;
};

TEST_F(ObjImport, AddsOneSelectedQuadMeshWithAnUnusedID)
{
    std::string const path = Write("v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nf 1 2 3 4\n", "quad.obj");
    CScene* scene = CScene::Get();
    ASSERT_NE(scene, nullptr);
    EXPECT_TRUE(SImportObj(path.c_str()));
    EXPECT_TRUE(SImportObj(path.c_str()));
    ASSERT_EQ(scene->GetNumItems(), 2);
    std::set<long> ids;
    for (long i = 0; i < scene->GetNumItems(); ++i) {
        auto* mesh = dynamic_cast<CEditQMesh*>(scene->GetItem(i));
        ASSERT_NE(mesh, nullptr);
        EXPECT_EQ(mesh->Points().GetSize(), 4);
        EXPECT_EQ(mesh->Faces().GetSize(), 1);
        ids.insert(mesh->GetItemID());
    }
    EXPECT_EQ(ids.size(), 2u);
    EXPECT_EQ(ids.count(-1), 0u);
}

TEST_F(ObjImport, UnreadableOrPointlessFilesAddNothingAndTellTheUser)
{
    ScriptedAnswers const noAnswers({});
    TraceRecorder trace;
    EXPECT_FALSE(SImportObj((m_dir / "missing.obj").c_str()));
    EXPECT_FALSE(SImportObj(Write("\x89PNG\r\n\x1a\nnot text at all", "picture.obj").c_str()));
    EXPECT_FALSE(SImportObj(Write("vt 0 0\nf 1/1 2/1 3/1\n", "uvonly.obj").c_str()));
    EXPECT_FALSE(SImportObj(Write("", "empty.obj").c_str()));
    EXPECT_EQ(CScene::Get()->GetNumItems(), 0);
    EXPECT_EQ(trace.Count("nothing was imported"), 8); // the trace and the unanswered message
    EXPECT_EQ(trace.Count("SMessageBox: no answer to"), 4);
}

TEST_F(ObjImport, PartReadsAddWhatWasReadAndSayWhatWasLeftOut)
{
    std::string const quad = "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\n";
    struct Case {
        char const* what;
        std::string text;
        long faces;
        char const* told; // empty: a whole read, nothing said
    } const cases[] = {
        {"whole, with statements not read", "# made by hand\n" + quad + "vn 0 0 1\ng a\ns off\n\nf 1 2 3 4\n", 1, ""},
        {"indices out of range", quad + "f 1 2 3 4\nf 1 2 9\nf 1 12 3 4\n", 1, "2 faces name points"},
        {"a long line that is no OBJ", quad + std::string(100000, 'x') + "\nf 1 2 3 4\n", 1, "1 line is not OBJ"},
        {"both", quad + "f 4 5 6\nzz top\nf 1 2 3\n", 1, "1 face names points the file does not hold; 1 line"},
        // Only faces read count their corners.
        {"texture coordinates out of range", quad + "vt 0 0\nf 1/1 2/3 3/1 4/7\nf 1/5 9/1 2/1\n", 1,
         ": 1 face names points the file does not hold; 2 corners name texture coordinates it does not hold."},
    };
    CScene* scene = CScene::Get();
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        scene->EmptyScene(true);
        ScriptedAnswers const ok({"ok"});
        TraceRecorder trace;
        ASSERT_TRUE(SImportObj(Write(c.text, "part.obj").c_str()));
        ASSERT_EQ(scene->GetNumItems(), 1);
        auto* mesh = dynamic_cast<CEditQMesh*>(scene->GetItem(0));
        ASSERT_NE(mesh, nullptr);
        EXPECT_EQ(mesh->Faces().GetCount(), c.faces);
        if (*c.told) {
            EXPECT_EQ(trace.Count("SMessageBox: \""), 1);
            EXPECT_EQ(trace.Count(c.told), 2); // traced, then shown
        } else {
            EXPECT_EQ(trace.Count("SMessageBox"), 0);
        }
    }
}

// ---------------------------------------------------------------------------
// Other programs' files, where the distribution ships them.
class ObjReadTestModels : public ItemFolderTest {
protected:
    CMisc misc; // option bytes
};

std::filesystem::path const kTestModels = "/usr/share/assimp/models";

TEST_F(ObjReadTestModels, EveryFileReadsWithIndicesInsideTheirArrays)
{
    if (!std::filesystem::is_directory(kTestModels))
        GTEST_SKIP() << "assimp-testmodels is not installed";
    int files = 0;
    for (auto const& entry : std::filesystem::recursive_directory_iterator(kTestModels)) {
        std::string const ext = entry.path().extension().string();
        if (ext != ".obj" && ext != ".OBJ")
            continue;
        SCOPED_TRACE(entry.path().string());
        ++files;
        CEditQMesh mesh;
        SStdioFile file;
        ASSERT_TRUE(file.Open(entry.path().c_str(), SStdioFile::modeRead));
        mesh.InitFromFile(file);
        long const np = mesh.Points().GetSize();
        long const nu = mesh.UVPoints().GetSize();
        for (QPoint const& p : mesh.Points())
            ASSERT_TRUE(std::isfinite(p.base.x) && std::isfinite(p.base.y) && std::isfinite(p.base.z));
        for (QFace const& f : mesh.Faces())
            for (long i = 0; i < 4; ++i) {
                long const p = (&f.p0)[i];
                long const t = (&f.uv0)[i];
                ASSERT_TRUE(p >= 0 && p < np && t >= 0 && t < nu);
            }

        CObjLoader loader;
        loader.Load(entry.path().c_str());
        for (CVec3 const& p : loader.positions)
            ASSERT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z));
        for (OBJVert const& v : loader.verts) {
            ASSERT_TRUE(v.position >= 0 && size_t(v.position) < loader.positions.size());
            ASSERT_TRUE(v.uv >= -1 && v.uv < long(loader.uvs.size()));
            ASSERT_TRUE(v.normal >= -1 && v.normal < long(loader.normals.size()));
        }
        for (auto const& t : loader.tris)
            for (long i : t.v)
                ASSERT_TRUE(i >= 0 && size_t(i) < loader.verts.size());
    }
    EXPECT_GT(files, 0);
}

TEST_F(ObjReadTestModels, BoxIsEightPointsAndSixQuads)
{
    std::filesystem::path const box = kTestModels / "OBJ" / "box.obj";
    if (!std::filesystem::exists(box))
        GTEST_SKIP() << "assimp-testmodels is not installed";
    CEditQMesh mesh;
    SStdioFile file;
    ASSERT_TRUE(file.Open(box.c_str(), SStdioFile::modeRead));
    mesh.InitFromFile(file);
    EXPECT_EQ(mesh.Points().GetSize(), 8);
    ASSERT_EQ(mesh.Faces().GetSize(), 6);
    for (QFace const& f : mesh.Faces())
        EXPECT_EQ(f.NumCorners(), 4);
}

} // namespace
