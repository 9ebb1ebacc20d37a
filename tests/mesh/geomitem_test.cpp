// The imported-geometry item: vertex picking, the render mesh, OBJ export
// with normals, what a document keeps of it, and other programs' OBJ files.
#include "mesh/EditGeom.h"

#include "app/Misc.h"
#include "app/MorvaApp.h"
#include "foundation/ByteOrder.h"
#include "foundation/SFile.h"
#include "mesh/MeshItems.h"
#include "mesh/ObjLoader.h"
#include "scene/ItemFactory.h"
#include "scene/Scene.h"
#include "support/ItemFolderTest.h"
#include "support/ScriptedAnswers.h"
#include "support/TestModels.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Vertices are numbered in the order of the points, which is what the face lists in the tests rely
// on.
void AddVerts(CMesh& m, std::vector<CVec3> const& points)
{
    for (CVec3 const& p : points)
        m.AddVert(CModelVert(p));
}

// uvs, when given, holds one pair per corner in the order of ids. A failed assertion here returns
// from this helper only; the calling test goes on.
void AddFace(CMesh& m, std::vector<uint32_t> ids, CVec2 const* uvs = nullptr)
{
    ASSERT_TRUE(m.AddFace(CModelFace(ids.data(), int(ids.size()), m, uvs)));
}

// Returns the lines without their newlines. A file that cannot be opened gives an empty list, the
// same as an empty file does.
std::vector<std::string> Lines(std::string const& path)
{
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

class GeomItemFile : public ItemFolderTest {
protected:
    std::string Write(std::string const& text, char const* name)
    {
        std::string const path = (m_dir / name).string();
        // Binary mode keeps each "\n" a single byte on Windows too. The stream is a temporary, so
        // the file is flushed and closed before the path is handed back.
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }
};

} // namespace

TEST_F(GeomItemFile, RaySelectsEveryVertexNearItsLineAndKeepsTheRest)
{
    CEditGeom geom;
    // Distances 0, 0.2, 0.31 from the line are inside sqrt(0.1); 0.32 and 1
    // are not. Vertex 4 was selected before and stays so.
    AddVerts(geom.GetMesh(), {CVec3(0, 0, 5), CVec3(0.2f, 0, -3), CVec3(0, 0.31f, 1), CVec3(0.32f, 0, 0),
                              CVec3(1, 0, 0)});
    geom.GetMesh().Vert(4).flags |= CModelVert::kSelected;
    // The direction has length 3 and the vertices lie at different depths; neither may matter,
    // since only the distance from the z axis counts. The limit is sqrt(0.1), about 0.316, which
    // falls between 0.31 and 0.32.
    geom.SelectEditItem(CRay(CVec3(0, 0, -10), CVec3(0, 0, 3)));
    std::vector<bool> selected;
    for (CModelVert const& v : geom.GetMesh().Verts())
        selected.push_back((v.flags & CModelVert::kSelected) != 0);
    EXPECT_EQ(selected, (std::vector<bool>{true, true, true, false, true}));
    EXPECT_TRUE(geom.IsSubObjectSelected());

    // A first close only ends the vertex selection.
    EXPECT_FALSE(geom.CloseObject());
    // The refused close has cleared the selection, which is why the next call can succeed.
    EXPECT_FALSE(geom.IsSubObjectSelected());
    EXPECT_TRUE(geom.CloseObject());
}

TEST_F(GeomItemFile, TestRayReportsTheNearestVertexOrTheSurface)
{
    CEditGeom geom;
    AddVerts(geom.GetMesh(), {CVec3(-1, -1, 0), CVec3(1, -1, 0), CVec3(1, 1, 0), CVec3(-1, 1, 0)});
    AddFace(geom.GetMesh(), {0, 1, 2, 3});
    geom.SetRebuild(true);
    geom.Rebuild();

    float distance = 0, along = 0;
    // The ray passes 0.05 to the side of vertex 2 at (1, 1, 0). Its direction has length 2, yet
    // along must come back as the true distance 4 and not as the ray parameter 2.
    EXPECT_TRUE(geom.TestRay(CRay(CVec3(1.05f, 1, -4), CVec3(0, 0, 2)), &distance, &along));
    EXPECT_NEAR(distance, 0.05f, 1e-5f);
    EXPECT_NEAR(along, 4.0f, 1e-5f);
    // Through the middle of the face, far from every vertex.
    EXPECT_TRUE(geom.TestRay(CRay(CVec3(0, 0, -4), CVec3(0, 0, 1)), &distance, &along));
    // The nearest vertex is about 1.41 away, so this is no measured distance: a hit on the surface
    // reports the fixed value 0.09.
    EXPECT_FLOAT_EQ(distance, 0.09f);
    EXPECT_NEAR(along, 4.0f, 1e-5f);

    CEditGeom empty;
    EXPECT_FALSE(empty.TestRay(CRay(CVec3(0, 0, -4), CVec3(0, 0, 1)), &distance, &along));
    // Both outputs still held 0.09 and 4 from the hit before, so a miss must overwrite them and
    // not merely return false.
    EXPECT_EQ(distance, VERY_HIGH);
    EXPECT_EQ(along, VERY_HIGH);
}

TEST_F(GeomItemFile, SelectedVerticesAloneFollowATransform)
{
    CEditGeom geom;
    AddVerts(geom.GetMesh(), {CVec3(0, 0, 0), CVec3(1, 0, 0), CVec3(0, 1, 0)});
    AddFace(geom.GetMesh(), {0, 1, 2});
    geom.SetRebuild(true);
    geom.Rebuild();
    CMat4 move;
    D3DXMatrixTranslation(&move, 0, 0, 2);

    // One flagged vertex is enough to limit the transform to the selection; with none flagged, as
    // further down, the whole mesh moves.
    geom.GetMesh().Vert(1).flags |= CModelVert::kSelected;
    geom.Transform(&move, nullptr);
    EXPECT_EQ(geom.GetMesh().Vert(0).pos, CVec3(0, 0, 0));
    EXPECT_EQ(geom.GetMesh().Vert(1).pos, CVec3(1, 0, 2));
    // The render mesh follows through the rebuild.
    EXPECT_EQ(geom.GetTriMesh()->GetVertices()[1].position, CVec3(1, 0, 2));

    // Without a selection every vertex moves by 2. Vertex 1 was already at z = 2 from the first
    // move, so it ends at 4, and that is the box's new top.
    geom.ClearSelection();
    geom.Transform(&move, nullptr);
    EXPECT_EQ(geom.GetMesh().Vert(0).pos, CVec3(0, 0, 2));
    EXPECT_EQ(geom.GetTriMesh()->GetVertices()[0].position, CVec3(0, 0, 2));
    EXPECT_FLOAT_EQ(geom.GetBBox()->max.z, 4.0f);
}

TEST_F(GeomItemFile, QuadRendersAsTwoTrianglesAndExportsOneReversedFace)
{
    CEditGeom geom;
    geom.SetName("Plate");
    // The four corners get different coordinates, so a swapped corner or a missed flip shows up in
    // the checks below.
    CVec2 const uvs[4] = {CVec2(0, 0), CVec2(1, 0), CVec2(1, 1), CVec2(0, 1)};
    AddVerts(geom.GetMesh(), {CVec3(0, 0, 1), CVec3(1, 0, 1), CVec3(1, 1, 1), CVec3(0, 1, 1)});
    AddFace(geom.GetMesh(), {0, 1, 2, 3}, uvs);
    geom.SetRebuild(true);
    geom.Rebuild();

    CTriMesh const* render = geom.GetTriMesh();
    ASSERT_EQ(render->GetTriangleCount(), 2);
    ASSERT_EQ(render->GetVertexCount(), 6);
    // Corners (0, 1, 2) and (2, 3, 0), every vertex its own.
    int const corner[6] = {0, 1, 2, 2, 3, 0};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(render->GetVertices()[i].position, geom.GetMesh().Vert(uint32_t(corner[i])).pos);
        EXPECT_EQ(render->GetVertices()[i].uv, uvs[corner[i]]);
        EXPECT_NEAR(render->GetVertices()[i].normal.z, 1.0f, 1e-6f);
    }
    // Render vertices are not shared between triangles, so the indices simply count on: the second
    // triangle starts at 3.
    EXPECT_EQ(render->GetTris()[1], CMorvaTri(3, 4, 5));

    std::string const path = (m_dir / "plate.obj").string();
    // The next free numbers for positions, texture coordinates and normals, as if other items had
    // been written before. Three different starts make it visible if one counter is used in place
    // of another.
    long counters[3] = {11, 21, 31};
    {
        // The inner scope ends the file's life before it is read back; Close is checked because
        // buffered text may only reach the disk, or fail to, at that point.
        SStdioFile file;
        ASSERT_TRUE(file.Open(path.c_str(), SStdioFile::modeWrite));
        geom.ExportOBJ(file, &counters[0], &counters[1], &counters[2]);
        ASSERT_EQ(file.Close(), 0);
    }
    // Each counter moves on by what was written, four of each kind: 11 to 15, 21 to 25 and 31 to
    // 35. The next item in the same file would number from there.
    EXPECT_EQ(counters[0], 15);
    EXPECT_EQ(counters[1], 25);
    EXPECT_EQ(counters[2], 35);
    std::vector<std::string> const lines = Lines(path);
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[0], "o Plate");
    EXPECT_EQ(lines[1], "");
    EXPECT_EQ(lines[2], "");
    int v = 0, vt = 0, vn = 0;
    std::vector<std::string> faces;
    for (std::string const& line : lines) {
        // The space after the letter matters: without it "v" would also match the vt and vn lines.
        // Each comparison adds 0 or 1 to its count.
        v += line.rfind("v ", 0) == 0;
        vt += line.rfind("vt ", 0) == 0;
        vn += line.rfind("vn ", 0) == 0;
        if (line.rfind("f ", 0) == 0)
            faces.push_back(line);
    }
    // Four, not six: the export takes the mesh's shared vertices and its quad, not the six
    // separate vertices of the render mesh.
    EXPECT_EQ(v, 4);
    EXPECT_EQ(vt, 4);
    EXPECT_EQ(vn, 4);
    // Last corner first; z and the normals' z negated, v flipped.
    EXPECT_EQ(faces, std::vector<std::string>{"f 14/24/34 13/23/33 12/22/32 11/21/31"});
    // These lines belong to corner 3: its position (0, 1, 1) has z negated, and its texture
    // coordinate (0, 1) becomes (0, 1 - 1). The zeros must also print as "0" and not as "-0".
    EXPECT_NE(std::find(lines.begin(), lines.end(), "v 0 1 -1"), lines.end());
    EXPECT_NE(std::find(lines.begin(), lines.end(), "vt 0 0"), lines.end());
    EXPECT_NE(std::find(lines.begin(), lines.end(), "vn 0 0 -1"), lines.end());
    EXPECT_NE(std::find(lines.begin(), lines.end(), "# Num UVs  : 4"), lines.end());

    // An empty item writes nothing and leaves the counters.
    CEditGeom empty;
    SStdioFile file;
    ASSERT_TRUE(file.Open((m_dir / "empty.obj").c_str(), SStdioFile::modeWrite));
    empty.ExportOBJ(file, &counters[0], &counters[1], &counters[2]);
    ASSERT_EQ(file.Close(), 0);
    EXPECT_EQ(counters[0], 15);
    EXPECT_TRUE(Lines((m_dir / "empty.obj").string()).empty());
}

TEST_F(GeomItemFile, ExportedNumbersReadBackAsTheSameFloats)
{
    // Points one step of a float apart, and numbers 5 digits cannot tell.
    float const a = 123.456789f, b = std::nextafter(a, 1e9f), c = 0.1f;
    CEditGeom geom;
    // Covers the ends of the range as well: 1e-30 would be lost in a fixed number of decimals, and
    // -3e38 lies close to the largest float.
    AddVerts(geom.GetMesh(), {CVec3(a, c, a), CVec3(b, c, b), CVec3(a, 1e-30f, -3e38f), CVec3(1.0f / 3, b, 7e-8f)});
    CVec2 const uvs[3][3] = {{CVec2(0.1f, 1.0f / 3), CVec2(std::nextafter(0.5f, 1.0f), 0.123456f), CVec2(1e-7f, 0.9f)},
                             {CVec2(0.2f, 0.7f), CVec2(0.30000001f, 0.0001234f), CVec2(2.5f, -0.1f)}};
    // The two faces share vertices 1 and 2 but give them different texture coordinates, so those
    // vertices have more than one pair to write.
    AddFace(geom.GetMesh(), {0, 1, 2}, uvs[0]);
    AddFace(geom.GetMesh(), {1, 3, 2}, uvs[1]);
    std::string const path = (m_dir / "exact.obj").string();
    long counters[3] = {1, 1, 1};
    {
        SStdioFile file;
        ASSERT_TRUE(file.Open(path.c_str(), SStdioFile::modeWrite));
        geom.ExportOBJ(file, &counters[0], &counters[1], &counters[2]);
        ASSERT_EQ(file.Close(), 0);
    }
    CObjLoader loader;
    loader.Load(path.c_str());
    CMesh const& mesh = geom.GetMesh();
    ASSERT_EQ(loader.positions.size(), mesh.NumVerts());
    for (uint32_t i = 0; i < mesh.NumVerts(); ++i) {
        // Compared with == on purpose: a tolerance would hide a lost last digit. Negating z only
        // flips the sign bit, so the exact match survives it.
        CVec3 const p = mesh.Vert(i).pos, q = loader.positions[i];
        EXPECT_TRUE(q.x == p.x && q.y == p.y && q.z == -p.z) << "point " << i;
    }
    // Written per vertex, v flipped.
    std::vector<CVec2> written;
    // The expected list is built in the order of the export: vertex by vertex, and within a vertex
    // in the order of its own list. 1 - v is rounded to a float here as well, so that rounded
    // value is what must read back.
    for (uint32_t i = 0; i < mesh.NumVerts(); ++i)
        for (CVec2 const& uv : mesh.Vert(i).uvs)
            written.emplace_back(uv.x, 1.0f - uv.y);
    ASSERT_EQ(loader.uvs.size(), written.size());
    for (size_t i = 0; i < written.size(); ++i)
        EXPECT_TRUE(loader.uvs[i].x == written[i].x && loader.uvs[i].y == written[i].y) << "uv " << i;
}

TEST_F(GeomItemFile, SavedItemReopensEmptyWithItsIdentity)
{
    // The factory can only make types that have been registered, so this has to come before
    // CreateItemFromID.
    RegisterMeshItems();
    CEditGeom geom;
    geom.SetName("Statue");
    geom.SetFlags(EF_SYMMETRICAL);
    geom.GetProperties().SetOPF(OPF_SHADOW, 0.25f);
    geom.GetOwnMaterial().SetColour(1, CVec4(0.1f, 0.2f, 0.3f, 0.4f));
    AddVerts(geom.GetMesh(), {CVec3(0, 0, 0), CVec3(1, 0, 0), CVec3(0, 1, 0)});
    AddFace(geom.GetMesh(), {0, 1, 2});
    std::vector<unsigned char> const bytes = Save(geom);

    // The saved bytes open with the item's type id as four little-endian bytes. It is read here to
    // choose the class, as a document would.
    std::unique_ptr<CEditItem> made(CEditItemFactory::CreateItemFromID(S_LoadLE32(bytes.data())));
    auto* loaded = dynamic_cast<CEditGeom*>(made.get());
    ASSERT_NE(loaded, nullptr);
    SFile file;
    // The file starts at the first byte again, id included, so RestoreChunk is given the whole
    // chunk and not just what follows the id.
    ASSERT_TRUE(file.OpenMemory(bytes.data(), bytes.size()));
    ASSERT_TRUE(loaded->RestoreChunk(&file));
    EXPECT_EQ(loaded->GetName(), SString("Statue"));
    EXPECT_EQ(loaded->GetTypeName(), SString("Geom"));
    EXPECT_EQ(loaded->GetFlags(), uint32_t(EF_SYMMETRICAL));
    EXPECT_FLOAT_EQ(loaded->GetProperties().GetOPF(OPF_SHADOW), 0.25f);
    EXPECT_EQ(loaded->GetOwnMaterial().GetColour(1), CVec4(0.1f, 0.2f, 0.3f, 0.4f));
    // The geometry is not part of the saved chunk: the three vertices and the face are gone after
    // reopening, while name, flags, properties and material survive.
    EXPECT_EQ(loaded->GetMesh().NumVerts(), 0u);
    EXPECT_EQ(loaded->GetMesh().NumFaces(), 0u);
}

TEST_F(GeomItemFile, LoadObjTakesTheFilesTrianglesAndMarksSeams)
{
    // A quad split along 1-3 whose halves give vertex 3 different texture
    // coordinates: a seam; the last corner of the second face has none.
    std::string const path = Write("v 1 0 0\nv 2 0 0\nv 2 1 0\nv 1 1 0\n"
                                   "vt 0 0\nvt 1 0\nvt 1 1\nvt 0.5 0.5\n"
                                   "f 1/1 2/2 4/4\nf 2/2 3/3 4\nf 1 1 2\n",
                                   "seam.obj");
    // The file counts from 1 and the mesh from 0, so its faces become 0-1-3 and 1-2-3, and the
    // edge 2-4 of the file is 1-3 here.
    CEditGeom geom;
    ASSERT_TRUE(geom.LoadObj(path.c_str()));
    CMesh const& mesh = geom.GetMesh();
    ASSERT_EQ(mesh.NumVerts(), 4u);
    // The triangle with a repeated corner is left out.
    ASSERT_EQ(mesh.NumFaces(), 2u);
    CHalfEdge const* shared = mesh.LookupEdge(1, 3);
    ASSERT_NE(shared, nullptr);
    EXPECT_TRUE(shared->flags & CHalfEdge::kSharp);
    EXPECT_EQ(mesh.Faces()[1].corners[2].id, 3u);
    // A corner without a texture index gets (0, 0). Since the first face gives vertex 3 another
    // pair, that difference alone makes the edge a seam.
    EXPECT_EQ(mesh.UV(3, mesh.Faces()[1].corners[2].uv), CVec2(0, 0));

    geom.SetRebuild(true);
    geom.Rebuild();
    EXPECT_EQ(geom.GetTriMesh()->GetTriangleCount(), 2);
    // The rebuild keeps both of vertex 3's pairs, one for each side of the seam.
    EXPECT_EQ(mesh.Vert(3).uvs.size(), 2u);
    EXPECT_FLOAT_EQ(geom.GetBBox()->max.x, 2.0f);

    CEditGeom missing;
    EXPECT_FALSE(missing.LoadObj((m_dir / "missing.obj").c_str()));
}

TEST_F(GeomItemFile, SharpFlagsFollowTheFilesNormals)
{
    // Two triangles share the edge 2-3: with one normal each side it is
    // smooth, with different ones it breaks the normal groups.
    std::string const text = "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nvn 0 0 1\nvn 0 1 0\n";
    struct Case {
        char const* faces;
        bool sharp;
    } const cases[] = {
        {"f 1//1 2//1 3//1\nf 1//1 3//1 4//1\n", false},
        {"f 1//1 2//1 3//1\nf 1//2 3//2 4//2\n", true},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.faces);
        // Each case overwrites the same file, so it must be loaded afresh every time round the
        // loop.
        std::string const path = Write(text + c.faces, "normals.obj");
        CObjLoader loader;
        loader.Load(path.c_str());
        CEditGeom geom;
        // The order matters: the mesh needs its faces and edges before SetSharpFlags can mark
        // them, and the loader must stay alive because the file's normals are read from it.
        geom.LoadObj(loader);
        SetSharpFlags(geom.GetMesh(), loader);
        // The shared edge joins the file's points 1 and 3, vertices 0 and 2 here. It is stored as
        // two half-edges, one for each triangle, and both must agree about the break.
        for (auto [a, b] : {std::pair<uint32_t, uint32_t>{0, 2}, {2, 0}}) {
            CHalfEdge const* e = geom.GetMesh().LookupEdge(a, b);
            ASSERT_NE(e, nullptr);
            EXPECT_EQ((e->flags & CHalfEdge::kNormalBreak) != 0, c.sharp);
        }
        geom.SetRebuild(true);
        geom.Rebuild();
        // Vertices 0 and 2 get a normal each side of a break.
        EXPECT_EQ(geom.GetMesh().NumNorms(), c.sharp ? 6u : 4u);
    }
}

TEST_F(GeomItemFile, TestAsksForTheFileAndCancelAddsNothing)
{
    InitApp();
    // InitApp leaves the application in the global pointer; taking ownership here deletes it when
    // the test ends, also after a failed assertion.
    std::unique_ptr<CMorvaApp> app(pTheApp);
    CScene* scene = CScene::Get();
    ASSERT_NE(scene, nullptr);
    std::string const path = Write("v 0 0 0\nv 1 0 0\nv 1 1 0\nf 1 2 3\n", "tri.obj");
    {
        ScriptedAnswers answers({"cancel"});
        CEditGeom::Test();
    }
    EXPECT_EQ(scene->GetNumItems(), 0);
    {
        // The file exists and opens but has no geometry in it, so this takes a different way out
        // from the cancelled dialog, and still no item may be left in the scene.
        ScriptedAnswers answers({Write("not an obj", "text.obj")});
        CEditGeom::Test();
    }
    EXPECT_EQ(scene->GetNumItems(), 0);
    {
        ScriptedAnswers answers({path});
        CEditGeom::Test();
    }
    ASSERT_EQ(scene->GetNumItems(), 1);
    auto* geom = dynamic_cast<CEditGeom*>(scene->GetItem(0));
    ASSERT_NE(geom, nullptr);
    // Being added to the scene gives the item an id other than -1.
    EXPECT_NE(geom->GetItemID(), -1);
    // The test calls no Rebuild of its own, so the item must arrive in the scene with its render
    // mesh already built.
    EXPECT_EQ(geom->GetTriMesh()->GetTriangleCount(), 1);
}

// The developer's test file replaces the item's model when it holds one;
// otherwise the item keeps what it shows.
TEST_F(GeomItemFile, RunTestLoadsTheFixedFileIntoTheItemOrChangesNothing)
{
    CEditGeom geom;
    ASSERT_TRUE(geom.LoadObj(Write("v 0 0 0\nv 1 0 0\nv 1 1 0\nf 1 2 3\n", "tri.obj").c_str()));
    geom.Rebuild();
    // The cases run in this order on one item. The two that fail come first and expect the
    // starting triangle's 3 vertices and 1 triangle; the last one replaces the model.
    struct Case {
        char const* file;  // the test file's text, or null for none
        bool loads;
        uint32_t verts;
        long triangles;
    } const cases[] = {
        {nullptr, false, 3, 1},
        {"not an obj\n", false, 3, 1},
        {"v 0 0 0\nv 2 0 0\nv 2 2 0\nv 0 2 0\nv 5 5 5\nf 1 2 3 4\n", true, 5, 2},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.file ? c.file : "no file");
        // Clears what the case before wrote, so that a null file really means there is none.
        // Removing a file that does not exist is no error.
        std::filesystem::remove(m_dir / CEditGeom::kTestPath);
        if (c.file)
            Write(c.file, CEditGeom::kTestPath);
        EXPECT_EQ(geom.RunTest(), c.loads);
        // In the last case the fifth point belongs to no face and is still kept as a vertex, while
        // the quad renders as two triangles.
        EXPECT_EQ(geom.GetMesh().NumVerts(), c.verts);
        EXPECT_EQ(geom.GetTriMesh()->GetTriangleCount(), c.triangles);
    }
}

// ---------------------------------------------------------------------------
// Other programs' files, where the distribution ships them.

TEST(GeomItemTestModels, EveryFileLoadsAndRebuilds)
{
    std::vector<std::filesystem::path> const files = TestModelObjs();
    // An empty list would let the loop below pass without checking a single file.
    ASSERT_FALSE(files.empty()) << kMissingTestModels;
    CMisc misc; // option bytes
    for (std::filesystem::path const& path : files) {
        SCOPED_TRACE(path.string());
        CEditGeom geom;
        // The result is not tested: a file that gave nothing would leave an empty mesh, for which
        // the checks below hold trivially.
        geom.LoadObj(path.c_str());
        geom.SetRebuild(true);
        geom.Rebuild();
        CMesh const& mesh = geom.GetMesh();
        for (CModelFace const& f : mesh.Faces())
            for (int k = 0; k < f.count; ++k) {
                // A corner holds three indices with different ranges: id into the vertices, norm
                // into the normals of the whole mesh, and uv into the list of that one vertex.
                ASSERT_LT(f.corners[k].id, mesh.NumVerts());
                ASSERT_LT(f.corners[k].norm, mesh.NumNorms());
                ASSERT_LT(f.corners[k].uv, mesh.Verts()[f.corners[k].id].uvs.size());
            }
        CTriMesh const* render = geom.GetTriMesh();
        // Every triangle has three vertices of its own, so the count is exact, also when both
        // sides are 0.
        ASSERT_EQ(render->GetVertexCount(), 3 * render->GetTriangleCount());
        // NumTris counts a quad as two, which makes it comparable with the render mesh where
        // NumFaces would not be.
        ASSERT_EQ(size_t(render->GetTriangleCount()), mesh.NumTris());
        for (long i = 0; i < render->GetVertexCount(); ++i) {
            CVec3 const& p = render->GetVertices()[i].position;
            // A NaN or an infinity would slip through the count and index checks above, so the
            // coordinates are looked at one by one.
            ASSERT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z));
        }
    }
    EXPECT_GT(files.size(), 0u);
}
