// Importing OBJ files into the scene, and other programs' OBJ files through
// both readers.
#include "app/Misc.h"
#include "app/MorvaApp.h"
#include "foundation/SFile.h"
#include "mesh/EditQMesh.h"
#include "mesh/ObjLoader.h"
#include "scene/EditItem.h"
#include "scene/Scene.h"
#include "support/AssimpInfo.h"
#include "support/ItemFolderTest.h"
#include "support/RunCommand.h"
#include "support/ScriptedAnswers.h"
#include "support/TestModels.h"
#include "support/TraceRecorder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <vector>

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
// Small files whose every point, face and word told is known.

// A face as stored: its points, three for a triangle.
std::vector<std::vector<long>> StoredFaces(CEditQMesh const& mesh)
{
    std::vector<std::vector<long>> faces;
    for (QFace const& f : mesh.Faces()) {
        std::vector<long> corners = {f.p0, f.p1, f.p2, f.p3};
        corners.resize(size_t(f.NumCorners()));
        faces.push_back(corners);
    }
    return faces;
}

// Every corner's UV point belongs to its point, and a triangle's repeated
// corner repeats its UV point too.
void ExpectCornersBound(CEditQMesh const& mesh)
{
    for (QFace const& f : mesh.Faces()) {
        long const p[4] = {f.p0, f.p1, f.p2, f.p3};
        long const t[4] = {f.uv0, f.uv1, f.uv2, f.uv3};
        for (int i = 0; i < 4; ++i) {
            ASSERT_TRUE(t[i] >= 0 && t[i] < mesh.UVPoints().GetSize());
            EXPECT_EQ(mesh.UVPoints()[t[i]].index, p[i]);
        }
        EXPECT_EQ(f.p2 == f.p3, f.uv2 == f.uv3);
    }
}

std::string Utf16LE(std::string const& text)
{
    std::string wide = "\xFF\xFE";
    for (char c : text)
        wide += std::string(1, c) + '\0';
    return wide;
}

using ObjExact = ObjImport;

TEST_F(ObjExact, PointsFacesCornersAndWhatTheUserIsTold)
{
    std::string const square = "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\n";
    std::string const four = "vt 0 0\nvt 1 0\nvt 1 1\nvt 0 1\n";
    std::string const partly = "was imported in part: ";
    std::string const leftOut = ". That part was left out.";
    std::string const none = "; nothing was imported.";
    struct Case {
        char const* what;
        std::string text;
        long points;
        std::vector<std::vector<long>> faces; // stored: the file's winding reversed
        long uvPoints;
        std::string told; // after the quoted path; empty when nothing is said
    } const cases[] = {
        {"a triangle's last corner has a texture coordinate another point has",
         square + four + "f 1/1 2/2 3/3\nf 1/1 3/3 4/3\n", 4, {{2, 1, 0}, {3, 2, 0}}, 5, ""},
        {"so has a fan triangle's", square + "v -1 1 0\n" + four + "f 1/1 2/2 3/3 4/4 5/2\n", 5,
         {{3, 2, 1, 0}, {4, 3, 0}}, 5, ""},
        {"faces sharing a texture coordinate on one point share its copy",
         square + "vt 0 0\nf 1/1 2/1 3/1\nf 1/1 3/1 4/1\n", 4, {{2, 1, 0}, {3, 2, 0}}, 4, ""},
        {"relative v counts back from the points read so far",
         "v 0 0 0\nv 1 0 0\nv 1 1 0\nf -3 -2 -1\nv 0 1 0\nf -4 -2 -1\n", 4, {{2, 1, 0}, {3, 2, 0}}, 4, ""},
        {"relative v/vt", square + four + "f -4/-4 -3/-3 -2/-2 -1/-1\n", 4, {{3, 2, 1, 0}}, 4, ""},
        {"relative v/vt/vn", square + "vt 0 0\nvt 1 1\nvn 0 0 1\nf 1/-2/-1 2/-1/-1 3/-1/-1\n", 4, {{2, 1, 0}},
         3, ""},
        {"relative v//vn", square + "vn 0 0 1\nf -4//-1 -3//-1 -2//-1 -1//-1\n", 4, {{3, 2, 1, 0}}, 4, ""},
        {"a number still outside after counting back", square + "f -5 1 2\nf 1 2 3\n", 4, {{2, 1, 0}}, 3,
         partly + "1 face names points the file does not hold" + leftOut},
        {"index 0 names no point", square + "f 0 1 2 3\nf 1 2 3 4\nf 1 2 3 0\n", 4, {{3, 2, 1, 0}}, 4,
         partly + "2 faces name points the file does not hold" + leftOut},
        {"a UTF-8 byte-order mark", "\xEF\xBB\xBFv 0 0 0\nv 1 0 0\nv 1 1 0\nf 1 2 3\n", 3, {{2, 1, 0}}, 3, ""},
        {"UTF-16 text", Utf16LE("v 0 0 0\r\nv 1 0 0\r\nv 1 1 0\r\nf 1 2 3\r\n"), 3, {{2, 1, 0}}, 3, ""},
        {"statements indented", "\tv 0 0 0\n  v 1 0 0\n v 1 1 0\n  f 1 2 3\n", 3, {{2, 1, 0}}, 3, ""},
        {"a corner repeated is one corner", square + "f 1 2 2 3\nf 1 3 4 1\n", 4, {{2, 1, 0}, {3, 2, 0}}, 4, ""},
        {"fewer than three different points", square + "f 1 2 3\nf 1 2\nf 2 2 2\nf\nf 1 2 1 3\n", 4, {{2, 1, 0}},
         3, partly + "4 faces have fewer than three different points" + leftOut},
        {"lines only", square + "l 1 2 3 4 1\nl 1 3\n", 4, {}, 0,
         "holds 4 points but no faces (2 line elements make no surface)" + none},
        {"points only", square + "p 1 2 3 4\n", 4, {}, 0,
         "holds 4 points but no faces (1 point element makes no surface)" + none},
        {"faces beside lines and points", square + "l 1 2\np 3\np 4\nf 1 2 3\n", 4, {{2, 1, 0}}, 3,
         partly + "1 line element and 2 point elements make no surface" + leftOut},
        {"the program's own temporary mesh", "m v: 3 f: 1\nv 0 0 0\nv 1 0 0\nv 1 1 0\nf 3 2 1\n", 3, {{0, 1, 2}},
         3, ""},
        {"its header anywhere else", "v 0 0 0\nm v: 3 f: 1\nv 1 0 0\nv 1 1 0\nf 3 2 1\n", 3, {{0, 1, 2}}, 3,
         partly + "1 line is not OBJ" + leftOut},
    };
    CScene* scene = CScene::Get();
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        std::string const path = Write(c.text, "exact.obj");
        CEditQMesh mesh;
        SStdioFile file;
        ASSERT_TRUE(file.Open(path.c_str(), SStdioFile::modeRead));
        mesh.ReadOBJ(file);
        EXPECT_EQ(mesh.Points().GetSize(), c.points);
        EXPECT_EQ(StoredFaces(mesh), c.faces);
        EXPECT_EQ(mesh.UVPoints().GetSize(), c.uvPoints);
        ExpectCornersBound(mesh);

        scene->EmptyScene(true);
        ScriptedAnswers const ok({"ok"});
        TraceRecorder trace;
        EXPECT_EQ(SImportObj(path.c_str()), !c.faces.empty());
        EXPECT_EQ(scene->GetNumItems(), c.faces.empty() ? 0 : 1);
        if (c.told.empty()) {
            EXPECT_EQ(trace.Count("SMessageBox"), 0);
        } else {
            EXPECT_EQ(trace.Count("SMessageBox: \""), 1);
            EXPECT_EQ(trace.Count("\"" + path + "\" " + c.told), 2) << trace.Count(c.told); // traced, then shown
        }
    }
}

// ---------------------------------------------------------------------------
// Other programs' files, where the distribution ships them.

std::string ReadText(std::filesystem::path const& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The file as this test reads it, apart from the product's readers: its "v"
// lines, and what the import makes of its "f" lines. A line naming a point
// the file does not hold yet is refused; a corner repeating the one before
// is one corner; the first four corners make a face, each further one a fan
// triangle with the first and the one before; a face repeating a point is
// none.
struct FileCounts {
    long points = 0, faces = 0, triangles = 0, refused = 0;
    // Each "v" line's point as stored (z turned to the program's side),
    // and each face's points.
    std::vector<CVec3> positions;
    std::vector<std::set<long>> faceSets;
};

FileCounts CountFile(std::filesystem::path const& path)
{
    std::string text = ReadText(path);
    if (text.rfind("\xFE\xFF", 0) == 0 || text.rfind("\xFF\xFE", 0) == 0) {
        text.erase(std::remove(text.begin(), text.end(), '\0'), text.end());
        text.erase(0, 2);
    }
    if (text.rfind("\xEF\xBB\xBF", 0) == 0)
        text.erase(0, 3);
    FileCounts n;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream words(line);
        std::string key;
        words >> key;
        if (key == "v") {
            float xyz[3] = {0, 0, 0};
            std::string word;
            for (float& c : xyz)
                if (words >> word)
                    c = std::strtof(word.c_str(), nullptr);
            n.positions.push_back(CVec3(xyz[0], xyz[1], -xyz[2]));
            ++n.points;
        }
        if (key != "f")
            continue;
        std::vector<long> ids;
        bool named = true;
        for (std::string word; words >> word && word[0] != '#';) {
            long const number = std::atol(word.c_str());
            long const id = number > 0 ? number - 1 : n.points + number;
            named = named && number != 0 && id >= 0 && id < n.points;
            if (ids.empty() || ids.back() != id)
                ids.push_back(id);
        }
        n.refused += !named;
        while (named && ids.size() > 1 && ids.back() == ids.front())
            ids.pop_back();
        auto face = [&](std::vector<long> const& corners) {
            std::set<long> const points(corners.begin(), corners.end());
            if (points.size() == corners.size()) {
                n.faceSets.push_back(points);
                n.faces += 1;
                n.triangles += long(corners.size()) - 2;
            }
        };
        if (named && ids.size() >= 3)
            face(std::vector<long>(ids.begin(), ids.begin() + long(std::min<size_t>(ids.size(), 4))));
        for (size_t k = 4; named && k < ids.size(); ++k)
            face({ids[0], ids[k - 1], ids[k]});
    }
    return n;
}

class ObjCorpus : public ObjImport {
protected:
    // Imports the file, then exports it as OBJ and 3DS for another program.
    void Check(std::filesystem::path const& path)
    {
        FileCounts const expected = CountFile(path);
        CScene* scene = CScene::Get();
        scene->EmptyScene(true);
        ScriptedAnswers const ok({"ok"});
        TraceRecorder trace;
        bool const in = SImportObj(path.c_str());
        // The faces refused, counted exactly: traced, then shown.
        std::string const refused = expected.refused == 0 ? "points the file does not hold"
                                    : std::to_string(expected.refused) +
                                          (expected.refused == 1 ? " face names" : " faces name") + " points";
        EXPECT_EQ(trace.Count(refused), expected.refused > 0 ? 2 : 0);
        if (expected.faces == 0) {
            EXPECT_FALSE(in);
            EXPECT_EQ(trace.Count("nothing was imported."), 2);
            return;
        }
        ASSERT_TRUE(in);
        ++imported;
        ASSERT_EQ(scene->GetNumItems(), 1);
        auto const* mesh = dynamic_cast<CEditQMesh const*>(scene->GetItem(0));
        ASSERT_NE(mesh, nullptr);
        EXPECT_EQ(mesh->Points().GetSize(), expected.points);
        EXPECT_EQ(mesh->Faces().GetSize(), expected.faces);
        long triangles = 0;
        for (QFace const& f : mesh->Faces()) {
            long const p[4] = {f.p0, f.p1, f.p2, f.p3};
            int const corners = f.NumCorners();
            triangles += corners - 2;
            for (int i = 0; i < corners; ++i)
                for (int k = 0; k < i; ++k)
                    ASSERT_NE(p[i], p[k]) << "a face repeats a point";
        }
        EXPECT_EQ(triangles, expected.triangles);
        ASSERT_NO_FATAL_FAILURE(ExpectCornersBound(*mesh));
        // Each point where its line puts it, each face on the points its
        // line names.
        if (mesh->Points().GetSize() == expected.points) {
            long wrong = 0, first = -1;
            for (long i = 0; i < expected.points; ++i) {
                CVec3 const& at = mesh->Points()[i].base;
                CVec3 const& want = expected.positions[size_t(i)];
                bool const same = (std::isnan(want.x) ? std::isnan(at.x) : at.x == want.x) &&
                                  (std::isnan(want.y) ? std::isnan(at.y) : at.y == want.y) &&
                                  (std::isnan(want.z) ? std::isnan(at.z) : at.z == want.z);
                if (!same && wrong++ == 0)
                    first = i;
            }
            EXPECT_EQ(wrong, 0) << "points away from their lines, the first " << first;
        }
        if (mesh->Faces().GetSize() == expected.faces) {
            long wrong = 0, first = -1;
            for (long i = 0; i < expected.faces; ++i) {
                QFace const& f = mesh->Faces()[i];
                long const p[4] = {f.p0, f.p1, f.p2, f.p3};
                if (std::set<long>(p, p + f.NumCorners()) != expected.faceSets[size_t(i)] && wrong++ == 0)
                    first = i;
            }
            EXPECT_EQ(wrong, 0) << "faces on other points than their lines name, the first " << first;
        }

        // The index loader reads the same points, and hands out only
        // indices inside its arrays.
        CObjLoader loader;
        loader.Load(path.c_str());
        EXPECT_EQ(long(loader.positions.size()), expected.points);
        for (OBJVert const& v : loader.verts) {
            ASSERT_TRUE(v.position >= 0 && size_t(v.position) < loader.positions.size());
            ASSERT_TRUE(v.uv >= -1 && v.uv < long(loader.uvs.size()));
            ASSERT_TRUE(v.normal >= -1 && v.normal < long(loader.normals.size()));
        }
        for (auto const& t : loader.tris)
            for (long i : t.v)
                ASSERT_TRUE(i >= 0 && size_t(i) < loader.verts.size());

        ASSERT_TRUE(HaveAssimp()) << MissingAssimp();
        ASSERT_EQ(app->misc->ExportOBJ((m_dir / "out.obj").c_str()), 1);
        ASSERT_EQ(app->misc->Export3DS((m_dir / "out.3ds").c_str()), 1);
        for (char const* out : {"out.obj", "out.3ds"}) {
            std::string const info = RunCommand("cd '" + m_dir.string() + "' && assimp info " + out + " 2>&1");
            EXPECT_EQ(InfoNumber(info, "Faces"), expected.triangles) << out << "\n" << info;
        }
    }
    int imported = 0;
};

TEST_F(ObjCorpus, EveryFileComesInAsItsOwnLinesSayOrIsRefusedAndExportsOpenWithItsTriangles)
{
    std::vector<std::filesystem::path> const files = TestModelObjs();
    ASSERT_FALSE(files.empty()) << kMissingTestModels;
    for (std::filesystem::path const& path : files) {
        SCOPED_TRACE(path.string());
        Check(path);
    }
    EXPECT_GT(files.size(), 20u);
    EXPECT_GT(imported, 15);
}

} // namespace
