// Exporting the scene: OBJ with its MTL library, 3DS, the export dialog, and
// both files as another program (assimp) reads them.
#include "app/AppMgr.h"
#include "app/Misc.h"
#include "app/MorvaApp.h"
#include "foundation/FilePaths.h"
#include "mesh/EditQMesh.h"
#include "mesh/ImageSet.h"
#include "render/BitmapFile.h"
#include "scene/EditCurve.h"
#include "scene/EditLathe.h"
#include "scene/MessageRouter.h"
#include "scene/PolyLine.h"
#include "scene/Scene.h"

#include "support/AssimpInfo.h"
#include "support/ItemFolderTest.h"
#include "support/QMeshGrid.h"
#include "support/RunCommand.h"
#include "support/ScriptedAnswers.h"
#include "support/TraceRecorder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Binary mode keeps the bytes as they lie on disk, which the exact comparisons and the 3DS offsets
// below depend on. A file that cannot be opened gives an empty string, so a missing export shows
// up as a failed comparison.
std::string ReadText(std::filesystem::path const& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The file's lines, without the empty ones every written line is followed by.
std::vector<std::string> Lines(std::string const& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    // Only a newline ends a line here, so a stray carriage return would stay in the text and be
    // seen by the comparisons.
    for (std::string line; std::getline(in, line);)
        if (!line.empty())
            lines.push_back(line);
    return lines;
}

// Keeps the lines whose first word is exactly the key. The space is part of the match, so "v"
// takes "v 1 0 0" but leaves "vt 1 1", and the vertex counts below are not inflated by texture
// coordinates.
std::vector<std::string> Starting(std::vector<std::string> const& lines, std::string const& key)
{
    std::vector<std::string> out;
    for (auto const& line : lines)
        if (line.compare(0, key.size() + 1, key + " ") == 0)
            out.push_back(line);
    return out;
}

class ExportFixture : public ItemFolderTest {
protected:
    void SetUp() override
    {
        // The base comes first, then the application, because the pointers cached below are read
        // from pTheApp once InitApp has run.
        ItemFolderTest::SetUp();
        InitApp();
        app = pTheApp;
        misc = app->misc;
        scene = CScene::Get();
        scene->Register();
    }
    void TearDown() override
    {
        // Undone in the reverse order of SetUp: the application goes while the base fixture is
        // still set up.
        delete app;
        ItemFolderTest::TearDown();
    }

    // A flat n x n grid of side 1 under the name, drawn as it stands.
    void AddGrid(char const* name, int n, bool symmetrical = false, CVec4 colour = CVec4(1, 1, 1, 1))
    {
        CEditQMesh mesh;
        MakeQMeshGrid(mesh, n);
        mesh.SetName(name);
        // Smoothing and displacement are set to zero before Rebuild, because the tests compare
        // exact coordinates and counts: n = 1 must give 4 vertices and 1 quad, n = 2 must give 9
        // vertices and 4 quads.
        mesh.GetProperties().SetOPF(OPF_SMOOTH, 0.0f);
        mesh.GetProperties().SetOPF(OPF_DISPLACEMENT, 0.0f);
        mesh.GetOwnMaterial().SetColour(0, colour);
        mesh.SetFlag(EF_SYMMETRICAL, symmetrical);
        mesh.Rebuild();
        Add(mesh);
    }
    // Builds an item with many faces from a bulging profile: x goes from 0.3 to about 1.1 and back
    // while y rises from 0 to 2.
    void AddLathe()
    {
        CPolyLine profile;
        for (int i = 0; i < 40; ++i) {
            // Dividing by 39, not 40, makes the last of the 40 points land on t = 1, so the
            // profile closes at its full height.
            float const t = float(i) / 39.0f;
            profile.AddPoint(CVec3(0.3f + 0.8f * std::sin(t * 3.14159265f), 2.0f * t, 0.0f));
        }
        CEditCurve stroke(profile, CVec3(0, 0, 1));
        CEditLathe lathe;
        lathe.AddNewCurve(stroke);
        // A failed ASSERT returns from this helper only. The calling test would then go on without
        // the lathe, and its counts of objects or materials would fail too.
        ASSERT_GT(lathe.NumExportTris(), 100);
        Add(lathe);
    }
    // The item gets a fresh ID from the scene just before it is added, so two items built the same
    // way are still told apart.
    void Add(CEditItem& item)
    {
        item.GetGroup().SetItemID(scene->GetNewUniqueID());
        scene->AddItem(&item);
    }

    // Returns by value. Passing Path(...).c_str() straight to a call is fine, as the temporary
    // string lives until that call is over; keeping the bare pointer for later is not.
    std::string Path(char const* name) const { return (m_dir / name).string(); }

    CMorvaApp* app = nullptr;
    CMisc* misc = nullptr;
    CScene* scene = nullptr;
};

// These add nothing to the fixture; they only give the tests separate suite names, so that one
// format can be run by filter.
class ExportObj : public ExportFixture {};
class Export3DS : public ExportFixture {};
class ExportInterop : public ExportFixture {};

// ---------------------------------------------------------------------------
// OBJ and MTL

TEST_F(ExportObj, EmptySceneWritesOnlyTheLibraryLines)
{
    // An empty scene still counts as a successful export. The library takes the stem of the OBJ
    // name and lies in the same folder.
    EXPECT_EQ(misc->ExportOBJ(Path("empty.obj").c_str()), 1);
    EXPECT_EQ(ReadText(m_dir / "empty.obj"), "mtllib empty.mtl\n\n");
    EXPECT_EQ(ReadText(m_dir / "empty.mtl"), "# mtl file: empty.mtl\n\n\n");
}

// A one-quad grid, symmetrical: the copy is mirrored in x, runs its corners
// forward and numbers on from the first.
TEST_F(ExportObj, SymmetricalItemIsWrittenTwice)
{
    AddGrid("Grid", 1, true);
    ASSERT_EQ(misc->ExportOBJ(Path("sym.obj").c_str()), 1);
    // Vertices run along x first, then y. The second texture coordinate is turned over, 1 - y, so
    // the corner at 0 0 carries "vt 0 1".
    std::string const block = "v 0 0 0\n\nv 1 0 0\n\nv 0 1 0\n\nv 1 1 0\n\n"
                              "vt 0 1\n\nvt 1 1\n\nvt 0 0\n\nvt 1 0\n\n";
    std::string const mirrored = "v 0 0 0\n\nv -1 0 0\n\nv 0 1 0\n\nv -1 1 0\n\n"
                                 "vt 0 1\n\nvt 1 1\n\nvt 0 0\n\nvt 1 0\n\n";
    // Mirroring in x turns a face over, so the corner order has to be reversed to keep both halves
    // facing the same way. The first quad goes 3 4 2 1. Adding 4 to that would give 7 8 6 5, which
    // runs the other way round; 5 6 8 7 keeps the original sense.
    EXPECT_EQ(ReadText(m_dir / "sym.obj"), "mtllib sym.mtl\n\nusemtl Mat0\n\n"
                                           "o Grid\n\nusemtl Mat1\n\n" +
                                               block + "f 3/3 4/4 2/2 1/1\n\n" +
                                               "o Grid\n\nusemtl Mat2\n\n" + mirrored + "f 5/5 6/6 8/8 7/7\n\n");
    // Three materials come from one item, two for itself and one for its mirror. All are made from
    // the same surface, so the blocks differ in name only.
    std::string mtl = "# mtl file: sym.mtl\n\n\n";
    for (char const* name : {"Mat0", "Mat1", "Mat2"})
        mtl += std::string("newmtl ") + name +
               "\n\nNs 200\n\nd 1\n\nillum 2\n\nKd 1.000 1.000 1.000\n\nKs 0.700 0.700 0.700\n\n\n";
    EXPECT_EQ(ReadText(m_dir / "sym.mtl"), mtl);
}

TEST_F(ExportObj, EachItemNamesTwoMaterialsBeforeItsVertices)
{
    AddGrid("A", 1, false, CVec4(1.0f, 0.5f, 0.25f, 1.0f));
    AddGrid("B", 2);
    ASSERT_EQ(misc->ExportOBJ(Path("two.obj").c_str()), 1);
    std::vector<std::string> const obj = Lines(ReadText(m_dir / "two.obj"));
    std::vector<std::string> const order = {"mtllib two.mtl", "usemtl Mat0", "o A", "usemtl Mat1", "v 0 0 0"};
    ASSERT_GE(obj.size(), order.size());
    // The size check above must stay an ASSERT, because this range reads five lines from the start
    // and would run past the end of a shorter file.
    EXPECT_EQ(std::vector<std::string>(obj.begin(), obj.begin() + 5), order);
    EXPECT_EQ(Starting(obj, "usemtl"),
              (std::vector<std::string>{"usemtl Mat0", "usemtl Mat1", "usemtl Mat2", "usemtl Mat3"}));
    EXPECT_EQ(Starting(obj, "v").size(), 4u + 9u);
    // A uses numbers 1 to 4, so B's nine vertices are 5 to 13. In its three-wide rows the last
    // quad has 9 and 10 below, 12 and 13 above, since OBJ indices count through the whole file and
    // do not restart per object.
    EXPECT_EQ(Starting(obj, "f").back(), "f 12/12 13/13 10/10 9/9");  // B's last quad, numbered on

    std::vector<std::string> const mtl = Lines(ReadText(m_dir / "two.mtl"));
    EXPECT_EQ(Starting(mtl, "newmtl"),
              (std::vector<std::string>{"newmtl Mat0", "newmtl Mat1", "newmtl Mat2", "newmtl Mat3"}));
    // A's blocks; default maps name no file.
    std::vector<std::string> const block(mtl.begin() + 1, mtl.begin() + 7);
    EXPECT_EQ(block, (std::vector<std::string>{"newmtl Mat0", "Ns 200", "d 1", "illum 2", "Kd 1.000 0.500 0.250",
                                               "Ks 0.700 0.700 0.700"}));
    EXPECT_TRUE(Starting(mtl, "map_Kd").empty());
    EXPECT_TRUE(Starting(mtl, "map_Ks").empty());
}

// A name from a document may hold anything; the file's lines must stay whole.
TEST_F(ExportObj, LineBreaksInANameStayInsideItsLine)
{
    // Written raw, this name would end its own line and start a false face line pointing at vertex
    // 99. Each break becomes one underscore, so the single quad stays the only "f" line.
    AddGrid("A\nf 1/1 99/99\r", 1);
    ASSERT_EQ(misc->ExportOBJ(Path("names.obj").c_str()), 1);
    std::vector<std::string> const obj = Lines(ReadText(m_dir / "names.obj"));
    EXPECT_EQ(Starting(obj, "o"), std::vector<std::string>{"o A_f 1/1 99/99_"});
    EXPECT_EQ(Starting(obj, "f").size(), 1u);
}

TEST_F(ExportObj, TextureMapsAreNamedByTheirFilesFromTheObjFolder)
{
    // The store lower-cases names; the library must give the name on disk.
    unsigned char const red[4] = {0, 0, 200, 0};
    ASSERT_TRUE(WriteBMP((m_dir / "Wood.BMP").c_str(), red, 1, 1, 4));
    SString root(m_dir.c_str());
    SString* const savedRoot = gp_working_root;
    // The texture is asked for by bare name below, so the working root has to be the folder it was
    // just written to.
    gp_working_root = &root;
    long const wood = g_imageset.CndLoad("wood.bmp", "maps_default.BMP");
    // The clone is an image with no file of its own, which forces the exporter to save it before
    // the library can name it.
    long const painted = g_imageset.Clone(wood);
    ASSERT_NE(painted, INVALID_IMAGE);

    CEditQMesh mesh;
    MakeQMeshGrid(mesh, 1);
    mesh.GetOwnMaterial().SetMap(MM_BASECOLOUR, painted);
    mesh.GetOwnMaterial().SetMap(MM_HIGHLIGHTCOLOUR, wood);
    mesh.Rebuild();
    Add(mesh);

    // Beside the textures: relative names. The painted map is saved first.
    ASSERT_EQ(misc->ExportOBJ(Path("paint.obj").c_str()), 1);
    EXPECT_TRUE(std::filesystem::exists(m_dir / "paint_i1.BMP"));
    std::vector<std::string> const mtl = Lines(ReadText(m_dir / "paint.mtl"));
    // Each map appears twice because the item writes two materials, and both carry the same maps.
    EXPECT_EQ(Starting(mtl, "map_Kd"), (std::vector<std::string>{"map_Kd paint_i1.BMP", "map_Kd paint_i1.BMP"}));
    EXPECT_EQ(Starting(mtl, "map_Ks"), (std::vector<std::string>{"map_Ks Wood.BMP", "map_Ks Wood.BMP"}));

    // From a sub-folder the textures lie outside: absolute names.
    std::filesystem::create_directory(m_dir / "out");
    // This relies on the export above: the painted map already has a file by now, so the second
    // export refers to paint_i1.BMP and does not save another copy under its own stem.
    ASSERT_EQ(misc->ExportOBJ(Path("out/far.obj").c_str()), 1);
    EXPECT_FALSE(std::filesystem::exists(m_dir / "out" / "far_i1.BMP"));  // saved already
    std::vector<std::string> const far = Lines(ReadText(m_dir / "out" / "far.mtl"));
    EXPECT_EQ(Starting(far, "map_Ks").front(), "map_Ks " + (m_dir / "Wood.BMP").string());
    EXPECT_EQ(Starting(far, "map_Kd").front(), "map_Kd " + (m_dir / "paint_i1.BMP").string());
    gp_working_root = savedRoot;
}

TEST_F(ExportObj, FailuresLeaveNoHalfWrittenFiles)
{
    AddGrid("A", 1);
    // Recording starts before the first export, so the count of one further down also shows that
    // the missing folder raised no complaint about a material library.
    TraceRecorder trace;
    // A folder that does not exist: nothing written, failure reported.
    EXPECT_EQ(misc->ExportOBJ(Path("none/a.obj").c_str()), 0);
    EXPECT_FALSE(std::filesystem::exists(m_dir / "none"));

    // A library that cannot be opened: the OBJ goes without material lines.
    std::filesystem::create_directory(m_dir / "blocked.mtl");
    // A folder holding the library's name makes opening it as a file fail. That loss is reported
    // but not fatal: the geometry is still written and the result is still 1.
    ASSERT_EQ(misc->ExportOBJ(Path("blocked.obj").c_str()), 1);
    std::vector<std::string> const obj = Lines(ReadText(m_dir / "blocked.obj"));
    EXPECT_TRUE(Starting(obj, "mtllib").empty());
    EXPECT_TRUE(Starting(obj, "usemtl").empty());
    EXPECT_EQ(Starting(obj, "f").size(), 1u);
    EXPECT_EQ(trace.Count("material library"), 1);

    // No temporary file is left behind.
    int temporary = 0;
    // Temporary files are recognised by a leading dot. The comparison adds 1 for each such name at
    // the top level of the folder.
    for (auto const& entry : std::filesystem::directory_iterator(m_dir))
        temporary += entry.path().filename().string()[0] == '.';
    EXPECT_EQ(temporary, 0);
}

// The dialog's answer picks the writer by the extension, in any case.
TEST_F(ExportObj, DialogDispatchesOnTheExtension)
{
    AddGrid("A", 1);
    struct Case {
        char const* answer;
        char const* written;  // null: nothing
    } const cases[] = {
        {"upper.OBJ", "upper.OBJ"},
        {"scene.3ds", "scene.3ds"},
        {"bare", "bare.obj"},  // the panel adds the first type
        {"direct.x", nullptr},
    };
    // Each round has its own script and recorder, so the answer goes to that round's dialog and
    // the trace counts belong to one case.
    for (Case const& c : cases) {
        ScriptedAnswers answers({Path(c.answer)});
        TraceRecorder trace;
        // Goes in through the message the interface sends, so the routing is tested along with the
        // export; the failure case below calls Export directly.
        gpMessageRouter->EmitInstantMessage("!Scene:File:Export");
        if (c.written) {
            EXPECT_TRUE(std::filesystem::exists(m_dir / c.written)) << c.answer;
        } else {
            EXPECT_FALSE(std::filesystem::exists(m_dir / c.answer)) << c.answer;
            EXPECT_EQ(trace.Count("nothing written"), 1) << c.answer;
            // The only scripted answer was spent on the file dialog. The message box that follows
            // finds none left, and its text reaches the trace as an unanswered question.
            EXPECT_EQ(trace.Count("SMessageBox: no answer to \"Morva exports OBJ and 3DS files only"), 1) << c.answer;
        }
    }
    // The main chunk's two ID bytes are both 0x4D, the letter M, which tells a 3DS file from an
    // OBJ that merely got the wrong extension.
    EXPECT_EQ(ReadText(m_dir / "scene.3ds").compare(0, 2, "MM"), 0);
    EXPECT_EQ(Lines(ReadText(m_dir / "upper.OBJ")).front(), "mtllib upper.mtl");

    // A failure is told to the user (the scripted dialog has no answer left).
    ScriptedAnswers answers({Path("missing/a.obj")});
    TraceRecorder trace;
    misc->Export();
    EXPECT_EQ(trace.Count("Could not export the scene"), 1);
}

// ---------------------------------------------------------------------------
// 3DS

// A chunk and what it holds.
struct Chunk3DS {
    uint16_t id = 0;
    uint32_t length = 0;
    size_t at = 0;
};

// Reads two bytes, low byte first. Going through uint8_t matters where char is signed: 0x80 would
// otherwise become negative and fill the upper bits. The caller makes sure that both bytes are
// inside the string.
uint16_t U16(std::string const& b, size_t at)
{
    return uint16_t(uint8_t(b[at]) | uint8_t(b[at + 1]) << 8);
}
// The low half comes first, so 2A 00 00 00 reads as 42. The high half is widened before the shift,
// which keeps the shift out of signed int.
uint32_t U32(std::string const& b, size_t at) { return uint32_t(U16(b, at)) | uint32_t(U16(b, at + 2)) << 16; }

// The objects of the file: vertex and face counts per named object, every
// chunk checked to fit its parent and containers to be tiled by their
// children.
struct Objects3DS {
    std::vector<std::pair<long, long>> counts;  // vertices, faces
    // Once false it stays false, and the loops in the outer calls stop as well.
    bool ok = true;

    // Walks the chunks in the half-open range from begin to end, calling itself for containers.
    // Each length counts the six header bytes and all children, so a chunk's length alone leads to
    // its next sibling.
    void Walk(std::string const& b, size_t begin, size_t end)
    {
        size_t at = begin;
        while (ok && at < end) {
            // The order of the tests matters: six bytes must be left before the length can be
            // read. A length under 6 could leave the walk standing still, and one beyond the
            // remaining bytes would reach out of the parent.
            if (end - at < 6 || U32(b, at + 2) < 6 || U32(b, at + 2) > end - at) {
                ok = false;
                return;
            }
            uint16_t const id = U16(b, at);
            size_t const stop = at + U32(b, at + 2);
            size_t body = at + 6;
            switch (id) {
            case 0x4D4D: case 0x3D3D: case 0x4100:
                Walk(b, body, stop);
                break;
            case 0x4000:
                // The entry is added before going inside, because the vertex and face chunks found
                // there fill in the last entry.
                counts.emplace_back(0, 0);
                // The object's name follows the header directly and ends in a zero byte; its child
                // chunks start just after that.
                body = b.find('\0', body) + 1;
                Walk(b, body, stop);
                break;
            case 0x4110:
                counts.back().first = U16(b, body);
                // A two-byte count and three floats per vertex must fill the chunk exactly: 9
                // vertices need 2 + 108 = 110 bytes.
                ok = ok && stop - body == 2u + 12u * U16(b, body);
                break;
            case 0x4120:
                counts.back().second = U16(b, body);
                // Each face takes 8 bytes, and child chunks may follow the list. With 8 faces they
                // begin 66 bytes into the body.
                Walk(b, body + 2 + 8 * size_t(U16(b, body)), stop);
                break;
            default:
                break;
            }
            at = stop;
        }
        // Catches a start that already lies beyond the end, which the loop would pass over
        // silently. This happens when a face count claims more bytes than its chunk has.
        ok = ok && at == end;
    }
};

TEST_F(Export3DS, EmptySceneIsTheBareFrame)
{
    EXPECT_EQ(misc->Export3DS(Path("empty.3ds").c_str()), 1);
    // The lengths nest: the editor's 26 is its header of 6 plus two chunks of 10, and the main 42
    // is 6 + 10 + 26. Numbers are stored low byte first, so the float 1.0 ends in 0x80, 0x3F.
    unsigned char const expected[42] = {
        0x4D, 0x4D, 42, 0, 0, 0,                                  // main
        0x02, 0x00, 10, 0, 0, 0, 3, 0, 0, 0,                      // version 3
        0x3D, 0x3D, 26, 0, 0, 0,                                  // editor
        0x3E, 0x3D, 10, 0, 0, 0, 3, 0, 0, 0,                      // mesh version 3
        0x00, 0x01, 10, 0, 0, 0, 0x00, 0x00, 0x80, 0x3F,          // master scale 1.0
    };
    // The length is passed explicitly, as the data is full of zero bytes and a plain C string
    // would stop at the first.
    EXPECT_EQ(ReadText(m_dir / "empty.3ds"), std::string(reinterpret_cast<char const*>(expected), 42));
}

TEST_F(Export3DS, ItemsWriteTheirObjectsInsideTheEditor)
{
    AddLathe();
    AddGrid("Sym", 2, true);
    ASSERT_EQ(misc->Export3DS(Path("scene.3ds").c_str()), 1);
    std::string const bytes = ReadText(m_dir / "scene.3ds");
    Objects3DS objects;
    objects.Walk(bytes, 0, bytes.size());
    EXPECT_TRUE(objects.ok);
    ASSERT_EQ(objects.counts.size(), 3u);  // the lathe, the grid and its mirror
    // Objects are written in scene order, so the first entry belongs to the lathe.
    EXPECT_EQ(objects.counts[0].second, scene->GetItem(0)->GetNumTris());
    EXPECT_EQ(objects.counts[1], objects.counts[2]);
    // The format holds triangles only: 2 x 2 quads, split in two, make 8 for the grid and again
    // for its mirror.
    EXPECT_EQ(objects.counts[1].second, 8);

    // A file that cannot be opened is no export.
    EXPECT_EQ(misc->Export3DS(Path("none/scene.3ds").c_str()), 0);
}

// ---------------------------------------------------------------------------
// What another program reads

TEST_F(ExportInterop, ObjOpensWithItsFacesCornersMaterialsAndBox)
{
    ASSERT_TRUE(HaveAssimp()) << MissingAssimp();
    AddLathe();
    AddGrid("Sym", 3, true);
    std::string const path = Path("scene.obj");
    ASSERT_EQ(misc->ExportOBJ(path.c_str()), 1);

    // What the file holds, counted here.
    long faces = 0, corners = 0, triangles = 0;
    // The box starts inside out, so the first vertex read replaces both corners.
    CVec3 low(1e30f, 1e30f, 1e30f), high(-1e30f, -1e30f, -1e30f);
    for (std::string const& line : Lines(ReadText(path))) {
        std::istringstream in(line);
        std::string key;
        in >> key;
        if (key == "f") {
            long n = 0;
            for (std::string corner; in >> corner;)
                ++n;
            ++faces;
            corners += n;
            // A polygon with n corners splits into n - 2 triangles, so a quad adds 2. This is the
            // count expected once the reader has triangulated.
            triangles += n - 2;
        } else if (key == "v") {
            CVec3 p;
            in >> p.x >> p.y >> p.z;
            low = CVec3(std::fmin(low.x, p.x), std::fmin(low.y, p.y), std::fmin(low.z, p.z));
            high = CVec3(std::fmax(high.x, p.x), std::fmax(high.y, p.y), std::fmax(high.z, p.z));
        }
    }
    // Guards against an empty or unread file, for which the comparisons below would mean little.
    ASSERT_GT(faces, 100);

    // With -r the file is imported without post-processing, so quads stay quads and each face
    // corner is a vertex of its own. Running inside the folder lets the library be found by its
    // relative name.
    std::string const raw = RunCommand("cd '" + m_dir.string() + "' && assimp info scene.obj -r 2>&1");
    EXPECT_EQ(InfoNumber(raw, "Faces"), faces) << raw;
    EXPECT_EQ(InfoNumber(raw, "Vertices"), corners);
    // The lathe has Mat0 and Mat1, the grid Mat2 and Mat3, its mirror Mat4. The quotes in the
    // search text keep a longer name from matching.
    for (int i = 0; i < 5; ++i)  // two per item, a third for the mirror
        EXPECT_NE(raw.find("'Mat" + std::to_string(i) + "'"), std::string::npos) << i;

    // Without -r the default processing runs, which turns the polygons into triangles.
    std::string const info = RunCommand("cd '" + m_dir.string() + "' && assimp info scene.obj 2>&1");
    EXPECT_EQ(InfoNumber(info, "Faces"), triangles) << info;
    CVec3 const min = InfoPoint(info, "Minimum point"), max = InfoPoint(info, "Maximum point");
    for (int k = 0; k < 3; ++k) {
        // Indexing from the address of x steps through x, y and z. The tolerance is there because
        // both sides have been rounded to decimal text on the way.
        EXPECT_NEAR((&min.x)[k], (&low.x)[k], 1e-4f) << k;
        EXPECT_NEAR((&max.x)[k], (&high.x)[k], 1e-4f) << k;
    }
}

TEST_F(ExportInterop, ThreeDSOpensWithTheObjectsWritten)
{
    ASSERT_TRUE(HaveAssimp()) << MissingAssimp();
    AddLathe();
    AddGrid("Sym", 3, true);
    std::string const path = Path("scene.3ds");
    ASSERT_EQ(misc->Export3DS(path.c_str()), 1);
    std::string const bytes = ReadText(path);
    Objects3DS objects;
    objects.Walk(bytes, 0, bytes.size());
    ASSERT_TRUE(objects.ok);
    ASSERT_EQ(objects.counts.size(), 3u);

    std::string const raw = RunCommand("cd '" + m_dir.string() + "' && assimp info scene.3ds -r 2>&1");
    std::vector<std::pair<long, long>> const meshes = InfoMeshes(raw);
    ASSERT_EQ(meshes.size(), objects.counts.size()) << raw;
    for (size_t i = 0; i < meshes.size(); ++i) {
        EXPECT_EQ(meshes[i].second, objects.counts[i].second) << i;
        // The raw import gives each triangle three corners of its own, so this is checked against
        // the faces and not the vertex count in the file: the 3 x 3 grid has 18 triangles and so
        // 54 vertices.
        EXPECT_EQ(meshes[i].first, 3 * objects.counts[i].second) << i;  // unshared corners
    }
}

} // namespace
