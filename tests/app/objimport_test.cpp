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
#include "support/ObjOracle.h"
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

// Writes small OBJ texts to a scratch folder, imports them and checks the resulting mesh and the
// words shown to the user. Expected values come from hand-worked tables in the first tests, and
// from a separate reading of the file's text for models made by other programs. Most tests empty
// the scene, script the answer to the message box and start a trace before importing, then count
// matching trace lines. A message is expected twice, once as a trace and once in the box. The last
// test also exports each mesh and has assimp count its faces.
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
        // Binary mode keeps carriage returns, byte-order marks and UTF-16 zero bytes as given. The
        // stream is a temporary that closes at the end of its statement, so the file is complete
        // before the path is returned.
        std::string const path = (m_dir / name).string();
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }
    CMorvaApp* app = nullptr;
};

// Importing one file twice must add a second mesh and not replace the first. The set holds two IDs
// only if they differ, and -1 must not be among them.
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
    // With no answers scripted, each message box is traced as unanswered. Four files fail, which
    // gives four such lines, and the refusal text appears twice per file, eight times in all.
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
    // Points are numbered from 1 to 4 here, so a face naming 5, 9 or 12 is refused. In the texture
    // case the first face is kept although 2/3 and 4/7 name missing coordinates, which makes two
    // corners. The second face is refused for point 9, so its bad 1/5 is not added and the count
    // stays at two.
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
        // The table shares one scene, and each case expects exactly one item in it, so the mesh of
        // the case before has to go first.
        scene->EmptyScene(true);
        // One answer is enough because a part read opens a single box that sums up everything left
        // out. A whole read opens none and leaves the answer unused.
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

TEST_F(ObjImport, AWordWithNoNumberIsToldWithTheOtherRefusedLines)
{
    // A point of "+-1" and one of "nan" are refused alike, and the faces on
    // them are told, not imported flat.
    std::string const text = "v 0 0 0\nv 1 0 0\nv +-1 0 0\nv 1 1 0\nv 0 nan 0\nvt - 0\n"
                             "f 1 2 4\nf 1 2 3\nf 2 4 5\nf 1/1 2 4\n";
    // A refused v line keeps its place in the numbering. The third and fifth v lines are refused,
    // yet face 1 2 4 still means the fourth line, and faces 1 2 3 and 2 4 5 are dropped because
    // they use refused points. Face 1/1 2 4 stays, as it loses just a texture coordinate at one
    // corner. That leaves three points and two faces.
    ScriptedAnswers const ok({"ok"});
    TraceRecorder trace;
    ASSERT_TRUE(SImportObj(Write(text, "words.obj").c_str()));
    ASSERT_EQ(CScene::Get()->GetNumItems(), 1);
    auto* mesh = dynamic_cast<CEditQMesh*>(CScene::Get()->GetItem(0));
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->Points().GetCount(), 3);
    EXPECT_EQ(mesh->Faces().GetCount(), 2);
    EXPECT_EQ(trace.Count("SMessageBox: \""), 1);
    EXPECT_EQ(trace.Count("was imported in part: 3 lines hold a number that is malformed, not finite or too large "
                          "for a float (2 faces use their points, 1 corner uses their texture coordinates)"),
              2); // traced, then shown
}

// ---------------------------------------------------------------------------
// Small files whose every point, face and word told is known.

// A face as stored: its points, three for a triangle.
std::vector<std::vector<long>> StoredFaces(CEditQMesh const& mesh)
{
    // Corners are listed in stored order, so a reversed winding shows up as a mismatch in the
    // tables below.
    std::vector<std::vector<long>> faces;
    for (QFace const& f : mesh.Faces()) {
        std::vector<long> corners = {f.p0, f.p1, f.p2, f.p3};
        // A triangle is stored with its third point repeated as the fourth, so the list is cut to
        // the real corner count: 2, 1, 0, 0 becomes 2, 1, 0.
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
            // The range is checked before the index is used. A failure here leaves this helper but
            // not its caller, unless the call is wrapped in ASSERT_NO_FATAL_FAILURE.
            ASSERT_TRUE(t[i] >= 0 && t[i] < mesh.UVPoints().GetSize());
            // A UV point carries the number of the one point it belongs to, so two points with the
            // same texture coordinate need a UV point each.
            EXPECT_EQ(mesh.UVPoints()[t[i]].index, p[i]);
        }
        // Equal third and fourth points mark a triangle, and the UV numbers must agree with that:
        // a triangle with differing UVs, or a quad with equal ones, fails.
        EXPECT_EQ(f.p2 == f.p3, f.uv2 == f.uv3);
    }
}

// UTF-16 little-endian, with its byte-order mark.
std::string Utf16LE(std::u16string const& text)
{
    // The low byte of each unit comes first, so the letter v, U+0076, is written as 76 00. Each
    // unit adds two bytes even when one is zero, which is why the text is built by length and not
    // as a C string.
    std::string wide = "\xFF\xFE";
    for (char16_t c : text)
        wide += std::string{char(c & 0xFF), char(c >> 8)};
    return wide;
}

using ObjExact = ObjImport;

// Each text is read twice, directly by ReadOBJ to check points, faces and UV points, and through
// SImportObj to check the scene and the message. The alias gives these cases a suite name of their
// own on the same fixture.
TEST_F(ObjExact, PointsFacesCornersAndWhatTheUserIsTold)
{
    // Most cases start from these four points, so their faces can be worked out by hand. Face 1 2
    // 3 becomes 2, 1, 0 when it is counted from zero and reversed.
    std::string const square = "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\n";
    std::string const four = "vt 0 0\nvt 1 0\nvt 1 1\nvt 0 1\n";
    // The messages are put together from these pieces. The partly and leftOut texts frame an
    // import that kept some faces, and none ends one that added nothing.
    std::string const partly = "was imported in part: ";
    std::string const leftOut = ". That part was left out.";
    std::string const none = "; nothing was imported.";
    std::string const badNumber = " a number that is malformed, not finite or too large for a float";
    struct Case {
        char const* what;
        std::string text;
        long points;
        // A face of five corners is split into a quad and a triangle: 1 2 3 4 5 gives 3, 2, 1, 0
        // and then 4, 3, 0. Negative numbers count back from the points read so far, so -4 -2 -1
        // after four points means 1 3 4, stored as 3, 2, 0.
        std::vector<std::vector<long>> faces; // stored: the file's winding reversed
        // A texture coordinate used by a second point is copied for it. In the first case four vt
        // lines give four UV points, and point 4 using the third one adds a fifth. With no vt
        // lines, each point used by a face still gets one, so two triangles over the square have
        // four.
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
        {"UTF-16 text", Utf16LE(u"v 0 0 0\r\nv 1 0 0\r\nv 1 1 0\r\nf 1 2 3\r\n"), 3, {{2, 1, 0}}, 3, ""},
        // U+760A and U+010A hold the byte of a line feed.
        {"UTF-16 words holding a line feed's byte",
         Utf16LE(u"# \u760A 9 9 9\r\nv 0 0 0\r\nv 1 0 0\r\no \u010Acube\r\nv 1 1 0\r\nf 1 2 3\r\n"), 3,
         {{2, 1, 0}}, 3, ""},
        {"a point no float holds", "v 0 0 0\nv nan 1 0\nv 1 0 0\nv 1 1 0\nf 1 3 4\nf 1 2 3\n", 3, {{2, 1, 0}}, 3,
         partly + "1 line holds" + badNumber + " (1 face uses its point)" + leftOut},
        {"texture coordinates no float holds", square + "vt 0 0\nvt 1e39 0\nvt 0 inf\nf 1/1 2/2 3/1\n", 4,
         {{2, 1, 0}}, 3, partly + "2 lines hold" + badNumber + " (1 corner uses their texture coordinates)" + leftOut},
        {"a number with more after it", square + "v 0 1 3.1+e2\nvt 0.5 0.5x\nf 1 2 5\nf 1/1 2 3\n", 4,
         {{2, 1, 0}}, 3,
         partly + "2 lines hold" + badNumber + " (1 face uses their points, 1 corner uses their texture coordinates)" +
             leftOut},
        {"every vertex line refused", "v nan 0 0\nv 1 1e39 0\nv 0 1 3.1+e2\nvt 0 inf\nf 1 2 3\n", 0, {}, 0,
         "holds no OBJ vertex that can be read (3 vertex lines hold" + badNumber + ")" + none},
        {"only texture lines refused", "vt 0 inf\nvt 0 0\nf 1/1 2/2 3/2\n", 0, {}, 0, "holds no OBJ vertex" + none},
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
        // The mesh is filled even where the import will refuse the file. The case with lines only
        // reads four points here, yet adds no item to the scene below.
        mesh.ReadOBJ(file);
        EXPECT_EQ(mesh.Points().GetSize(), c.points);
        EXPECT_EQ(StoredFaces(mesh), c.faces);
        EXPECT_EQ(mesh.UVPoints().GetSize(), c.uvPoints);
        ExpectCornersBound(mesh);

        scene->EmptyScene(true);
        ScriptedAnswers const ok({"ok"});
        TraceRecorder trace;
        // Success depends on faces and not on points: a file that yields at least one face is
        // imported, and any other is refused and adds nothing.
        EXPECT_EQ(SImportObj(path.c_str()), !c.faces.empty());
        EXPECT_EQ(scene->GetNumItems(), c.faces.empty() ? 0 : 1);
        if (c.told.empty()) {
            EXPECT_EQ(trace.Count("SMessageBox"), 0);
        } else {
            EXPECT_EQ(trace.Count("SMessageBox: \""), 1);
            // The quoted path is part of the text searched for, so the message must name the file
            // and go straight on to the expected words.
            EXPECT_EQ(trace.Count("\"" + path + "\" " + c.told), 2) << trace.Count(c.told); // traced, then shown
        }
    }
}

// ---------------------------------------------------------------------------
// Other programs' files, where the distribution ships them.

std::string ReadText(std::filesystem::path const& path)
{
    // A file that cannot be opened gives an empty string and no error.
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The expected values come from ReadObjFileText, which works on the file's text apart from the
// importer, so a misreading by the importer shows up as a difference between the two.
class ObjCorpus : public ObjImport {
protected:
    // Imports the file, checks it against its own lines, then exports it as
    // OBJ and 3DS for another program.
    void Check(std::filesystem::path const& path)
    {
        ObjFileText const file = ReadObjFileText(ReadText(path));
        CScene* scene = CScene::Get();
        scene->EmptyScene(true);
        ScriptedAnswers const ok({"ok"});
        TraceRecorder trace;
        bool const in = SImportObj(path.c_str());
        // The faces refused, counted exactly: traced, then shown.
        long const refused = file.facesOnMissing;
        // With three refused faces the text sought is "3 faces name points", expected twice. With
        // none, the general phrase is sought instead and must not appear at all.
        std::string const told = refused == 0 ? "points the file does not hold"
                                              : std::to_string(refused) + (refused == 1 ? " face names" : " faces name") +
                                                    " points";
        EXPECT_EQ(trace.Count(told), refused > 0 ? 2 : 0);
        // A file with no usable face must be refused with a message. The check ends here, as there
        // is no mesh to compare or export.
        if (file.faces.empty()) {
            EXPECT_FALSE(in);
            EXPECT_EQ(trace.Count("nothing was imported."), 2);
            return;
        }
        ASSERT_TRUE(in);
        ++imported;
        ASSERT_EQ(scene->GetNumItems(), 1);
        auto const* mesh = dynamic_cast<CEditQMesh const*>(scene->GetItem(0));
        ASSERT_NE(mesh, nullptr);
        // A fatal failure inside a helper returns from that helper alone. The wrapper also stops
        // this check, so later steps do not work on a mesh already known to be wrong.
        ASSERT_NO_FATAL_FAILURE(ExpectQMeshIsFile(*mesh, file));
        ASSERT_NO_FATAL_FAILURE(ExpectCornersBound(*mesh));
        // Faces are counted as triangles so that the total can be compared with assimp's after
        // export: a triangle adds 1 and a quad adds 2.
        long triangles = 0;
        for (QFace const& f : mesh->Faces())
            triangles += f.NumCorners() - 2;

        // The index loader reads the same points and covers the same faces,
        // with indices inside its arrays only.
        CObjLoader loader;
        // The same file goes through the second reader and is held to the same text, so the two
        // readers cannot drift apart unnoticed.
        loader.Load(path.c_str());
        ASSERT_NO_FATAL_FAILURE(ExpectLoaderIsFile(loader, file));
        for (OBJVert const& v : loader.verts) {
            // -1 is allowed and stands for a corner without that value. The size is cast to a
            // signed type because comparing -1 with an unsigned size would turn it into a huge
            // number.
            ASSERT_TRUE(v.uv >= -1 && v.uv < long(loader.uvs.size()));
            ASSERT_TRUE(v.normal >= -1 && v.normal < long(loader.normals.size()));
        }

        // The exports are given no mesh, just a path. The scene was emptied before the import, so
        // this one mesh is all it holds and its triangle count is the one to expect.
        ASSERT_EQ(app->misc->ExportOBJ((m_dir / "out.obj").c_str()), 1);
        ASSERT_EQ(app->misc->Export3DS((m_dir / "out.3ds").c_str()), 1);
        for (char const* out : {"out.obj", "out.3ds"}) {
            // The command changes into the folder first, so assimp gets a bare file name. Its
            // error output is merged in, so a failed run shows its reason in the message below.
            std::string const info = RunCommand("cd '" + m_dir.string() + "' && assimp info " + out + " 2>&1");
            EXPECT_EQ(InfoNumber(info, "Faces"), triangles) << out << "\n" << info;
        }
    }
    int imported = 0;
};

TEST_F(ObjCorpus, EveryFileComesInAsItsOwnLinesSayAndExportsOpenElsewhereWithItsTriangles)
{
    std::vector<std::filesystem::path> const files = TestModelObjs();
    // Missing models or a missing assimp fail the test and do not skip it, so a machine without
    // them cannot seem to pass.
    ASSERT_FALSE(files.empty()) << kMissingTestModels;
    ASSERT_TRUE(HaveAssimp()) << MissingAssimp();
    for (std::filesystem::path const& path : files) {
        SCOPED_TRACE(path.string());
        // A fatal failure in one file ends that call to Check, and the loop goes on to the next,
        // so one run reports every bad file.
        Check(path);
    }
    // Files without faces pass Check by being refused, so these two floors make sure that enough
    // models were found and that more than fifteen really came in as meshes.
    EXPECT_GT(files.size(), 20u);
    EXPECT_GT(imported, 15);
}

} // namespace
