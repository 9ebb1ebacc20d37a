// The quad mesh's records, chunk, compaction and rebuild.
#include "mesh/Brush.h"
#include "mesh/EditQMesh.h"
#include "mesh/ImageSet.h"
#include "mesh/MeshItems.h"

#include "app/Misc.h"
#include "foundation/ByteOrder.h"
#include "foundation/SFile.h"
#include "gui/Input.h"
#include "render/BitmapFile.h"
#include "render/GLDevice.h"
#include "scene/ItemFactory.h"
#include "scene/Material.h"
#include "scene/ObjProperties.h"
#include "support/ItemFolderTest.h"
#include "support/QMeshGrid.h"
#include "support/TraceRecorder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<unsigned char>;

float const kNaN = std::numeric_limits<float>::quiet_NaN();

class QMeshModelFile : public ItemFolderTest {
protected:
    void SetUp() override
    {
        RegisterMeshItems();
        ItemFolderTest::SetUp();
    }

    static bool Load(CChunker& chunker, Bytes const& bytes)
    {
        SFile file;
        EXPECT_TRUE(file.OpenMemory(bytes.data(), bytes.size()));
        return chunker.RestoreChunk(&file);
    }
    // The values a sound load repaired; -1 when the chunk was refused.
    static int LoadRepairs(CChunker& chunker, Bytes const& bytes)
    {
        SFile file;
        EXPECT_TRUE(file.OpenMemory(bytes.data(), bytes.size()));
        return chunker.RestoreChunk(&file) ? file.Repairs() : -1;
    }

    // Byte offset of the first sub-chunk of the chunk at `at` with this id,
    // or 0.
    static size_t FindSubChunk(Bytes const& b, size_t at, uint32_t id)
    {
        size_t const end = at + S_LoadLE32(b.data() + at + 8);
        for (size_t p = at + S_LoadLE32(b.data() + at + 12); p + 16 <= end; p += S_LoadLE32(b.data() + p + 8)) {
            if (S_LoadLE32(b.data() + p) == id)
                return p;
            if (S_LoadLE32(b.data() + p + 8) < 16)
                break;
        }
        return 0;
    }

    CMisc misc; // option bytes
};

void AddFace(CEditQMesh& mesh, QFace face)
{
    mesh.Faces().Add(face);
}

// A quad and a triangle over five points, each corner its own UV point.
void FillQuadAndTriangle(CEditQMesh& mesh)
{
    for (int i = 0; i < 5; ++i) {
        long const p = mesh.AddPoint(CVec3(float(i), float(i * i), -1.0f));
        QUVPoint uv{CVec2(0.1f * float(i), 0.5f), p, 0};
        mesh.UVPoints().Add(uv);
    }
    AddFace(mesh, QFace(0, 1, 2, 3, 0, 1, 2, 3));
    AddFace(mesh, QFace(2, 3, 4, 2, 3, 4));
}

} // namespace

// -- chunk --------------------------------------------------------------------

TEST_F(QMeshModelFile, ChunkRoundTripKeepsRecordsAndDrawsAgain)
{
    CEditQMesh mesh;
    FillQuadAndTriangle(mesh);
    mesh.SetFlags(EF_SYMMETRICAL);
    mesh.Points()[1].flags = QPF_SELECTED; // selection is not stored
    mesh.Rebuild();
    Bytes bytes = Save(mesh);

    std::unique_ptr<CEditItem> made(CEditItemFactory::CreateItemFromID(S_LoadLE32(bytes.data())));
    auto* loaded = dynamic_cast<CEditQMesh*>(made.get());
    ASSERT_NE(loaded, nullptr);
    ASSERT_TRUE(Load(*loaded, bytes));
    EXPECT_EQ(loaded->GetFlags(), uint32_t(EF_SYMMETRICAL));
    ASSERT_EQ(loaded->Points().GetSize(), 5);
    for (long i = 0; i < 5; ++i) {
        EXPECT_EQ(loaded->Points()[i].base, mesh.Points()[i].base);
        EXPECT_EQ(loaded->Points()[i].flags, 0u);
    }
    ASSERT_EQ(loaded->UVPoints().GetSize(), 5);
    EXPECT_EQ(loaded->UVPoints()[3].uv.x, 0.3f);
    ASSERT_EQ(loaded->Faces().GetSize(), 2);
    EXPECT_EQ(loaded->Faces()[1].uv3, 4);
    // The stored triangles are replaced by the rebuild's: the same ones.
    CFreeMesh const& a = mesh.GetFreeMesh();
    CFreeMesh const& b = loaded->GetFreeMesh();
    ASSERT_EQ(b.GetTriangleCount(), 3);
    ASSERT_EQ(b.GetVertexCount(), 5);
    for (long i = 0; i < 3; ++i)
        EXPECT_EQ(a.GetTris()[i], b.GetTris()[i]);
    EXPECT_EQ(b.GetVertices()[4].position, a.GetVertices()[4].position);
    EXPECT_FALSE(loaded->GetBBox()->IsEmpty());
}

TEST_F(QMeshModelFile, PlainMeshKeepsItsStoredTriangles)
{
    CEditMesh mesh;
    CFreeMesh& prim = mesh.GetFreeMesh();
    prim.AllocateInternalBuffers(3, 1);
    for (CVec3 const& p : {CVec3(0, 0, 0), CVec3(1, 0, 0), CVec3(0, 2, 0)}) {
        SIMPLEVERTEX v(p, CVec3(0, 0, -1));
        v.uv = CVec2(p.x, p.y);
        prim.AddVert(v);
    }
    prim.AddTri(CMorvaTri(0, 2, 1));
    Bytes bytes = Save(mesh);
    std::unique_ptr<CEditItem> made(CEditItemFactory::CreateItemFromID(S_LoadLE32(bytes.data())));
    auto* loaded = dynamic_cast<CEditMesh*>(made.get());
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->GetTypeName(), SString("Mesh"));
    ASSERT_TRUE(Load(*loaded, bytes));
    CFreeMesh const& got = loaded->GetFreeMesh();
    ASSERT_EQ(got.GetVertexCount(), 3);
    ASSERT_EQ(got.GetTriangleCount(), 1);
    EXPECT_EQ(got.GetTris()[0], CMorvaTri(0, 2, 1));
    EXPECT_EQ(got.GetVertices()[2].position, CVec3(0, 2, 0));
    EXPECT_EQ(got.GetVertices()[2].uv.y, 2.0f);
    EXPECT_EQ(loaded->GetBBox()->max.y, 2.0f);
}

// The free-mesh chunk is read as carefully as the mesh's own core: counts
// it cannot hold refuse it unread, a bad triangle is dropped and the load
// goes on.
TEST_F(QMeshModelFile, BadFreeMeshChunkIsRejected)
{
    struct Case {
        char const* what;
        int word;       // word of the free-mesh core to spoil: 0 vertex count, 1 triangle count
        uint32_t value; // or the first triangle's first index when word is -1
        long vertices, triangles;
        int repairs; // -1: the chunk is refused
    };
    Case const cases[] = {
        {"vertex count past the chunk", 0, 1000000, 0, 0, -1},
        {"negative triangle count", 1, 0xFFFFFFFF, 0, 0, -1},
        {"triangle count past the chunk", 1, 4, 0, 0, -1},
        {"triangle naming no vertex", -1, 3, 3, 0, 1},
        {"negative vertex index", -1, 0x80000000, 3, 0, 1},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        CEditMesh mesh;
        CFreeMesh& prim = mesh.GetFreeMesh();
        prim.AllocateInternalBuffers(3, 1);
        for (int i = 0; i < 3; ++i)
            prim.AddVert(SIMPLEVERTEX(CVec3(float(i), float(i & 1), 0), CVec3(0, 0, 1)));
        prim.AddTri(CMorvaTri(0, 1, 2));
        Bytes bytes = Save(mesh);
        size_t const chunk = FindSubChunk(bytes, 0, CFreeMeshChunker::kChunkID);
        ASSERT_NE(chunk, 0u);
        size_t const core = chunk + 16;
        if (c.word >= 0)
            S_StoreLE32(bytes.data() + core + 4 * size_t(c.word), c.value);
        else
            S_StoreLE32(bytes.data() + core + 8 + 32 * 3, c.value);
        CEditMesh loaded;
        TraceRecorder trace;
        EXPECT_EQ(LoadRepairs(loaded, bytes), c.repairs);
        EXPECT_EQ(loaded.GetFreeMesh().GetVertexCount(), c.vertices);
        EXPECT_EQ(loaded.GetFreeMesh().GetTriangleCount(), c.triangles);
        EXPECT_EQ(trace.Count("Free mesh"), 1);
    }
}

// -- records ------------------------------------------------------------------

TEST(QMeshModel, RecordOperations)
{
    CMisc misc;
    CEditQMesh mesh;
    FillQuadAndTriangle(mesh);
    EXPECT_EQ(mesh.Points()[0].normal, CVec3(0, 0, -1));

    // An existing UV point is found from `first` on; a missing one is made.
    EXPECT_EQ(mesh.AddUVPointFromPoint(3, 0), 3);
    EXPECT_EQ(mesh.AddUVPointFromPoint(3, 4), 5);
    EXPECT_EQ(mesh.UVPoints()[5].flags, uint32_t(QUVF_FROM_POINT));
    EXPECT_EQ(mesh.UVPoints()[5].index, 3);

    // The smallest index leads, the cyclic order stays; the earliest tie wins.
    struct {
        long q[4];
        long want[4];
    } const quads[] = {
        {{4, 2, 0, 3}, {0, 3, 4, 2}},
        {{1, 2, 3, 4}, {1, 2, 3, 4}},
        {{3, 1, 4, 1}, {1, 4, 1, 3}},
    };
    for (auto const& c : quads) {
        mesh.AddOrderedQuad(c.q[0], c.q[1], c.q[2], c.q[3]);
        QFace const& f = mesh.Faces()[mesh.Faces().GetUpperBound()];
        EXPECT_EQ((std::vector<long>{f.p0, f.p1, f.p2, f.p3}),
                  (std::vector<long>{c.want[0], c.want[1], c.want[2], c.want[3]}));
    }

    // Attaching offsets the other mesh's indices.
    CEditQMesh other;
    FillQuadAndTriangle(other);
    CEditQMesh joined;
    FillQuadAndTriangle(joined);
    joined.AttachMesh(other);
    ASSERT_EQ(joined.Points().GetSize(), 10);
    ASSERT_EQ(joined.Faces().GetSize(), 4);
    EXPECT_EQ(joined.Faces()[3].p2, 9);
    EXPECT_EQ(joined.Faces()[3].uv0, 7);
    EXPECT_EQ(joined.UVPoints()[9].index, 9);

    // Generic UV points: one per point, faces' UV corners = point corners.
    joined.AddGenericUVPoints();
    ASSERT_EQ(joined.UVPoints().GetSize(), 10);
    EXPECT_EQ(joined.Faces()[2].uv3, joined.Faces()[2].p3);
    EXPECT_EQ(joined.UVPoints()[7].index, 7);
}

// The marks decide which points and UV points go; faces that lose a point go
// with it, the rest are renumbered.
TEST(QMeshModel, CompactionTable)
{
    CMisc misc;
    struct Case {
        char const* what;
        bool floating;                   // DeleteFloatingPoints rather than FastDeletePoints
        std::vector<long> selected;      // points marked
        std::vector<long> uvMarked;      // UV points marked
        bool extra;                      // point 0 a copy no face uses, with UV point 5 on it
        long points, uvs, faces;
        std::vector<long> lastFace;      // p0..p3 of the last face left
    };
    Case const cases[] = {
        {"nothing marked", false, {}, {}, false, 5, 5, 2, {2, 3, 4, 4}},
        {"point 4 drops the triangle", false, {4}, {}, false, 4, 4, 1, {0, 1, 2, 3}},
        {"point 0 drops the quad and renumbers", false, {0}, {}, false, 4, 4, 1, {1, 2, 3, 3}},
        {"every point empties the mesh", false, {0, 1, 2, 3, 4}, {}, false, 0, 0, 0, {}},
        {"a marked UV point goes alone", false, {}, {5}, true, 6, 5, 2, {3, 4, 5, 5}},
        {"floating: a used mesh keeps all", true, {1, 3}, {}, false, 5, 5, 2, {2, 3, 4, 4}},
        {"floating: an unused point and UV point go", true, {}, {}, true, 5, 5, 2, {2, 3, 4, 4}},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        CEditQMesh mesh;
        FillQuadAndTriangle(mesh);
        if (c.extra) {
            // Put it first so that every index after it moves.
            mesh.Points().InsertAt(0, mesh.Points()[0]);
            for (QUVPoint& uv : mesh.UVPoints())
                ++uv.index;
            QUVPoint lone{CVec2(0, 0), 0, 0};
            mesh.UVPoints().Add(lone);
            for (QFace& f : mesh.Faces())
                f = QFace(f.p0 + 1, f.p1 + 1, f.p2 + 1, f.p3 + 1, f.uv0, f.uv1, f.uv2, f.uv3);
        }
        for (long p : c.selected)
            mesh.Points()[p].flags |= QPF_SELECTED;
        for (long u : c.uvMarked)
            mesh.UVPoints()[u].flags |= QUVF_DELETE;
        if (c.floating)
            mesh.DeleteFloatingPoints();
        else
            mesh.FastDeletePoints();
        ASSERT_EQ(mesh.Points().GetSize(), c.points);
        ASSERT_EQ(mesh.UVPoints().GetSize(), c.uvs);
        ASSERT_EQ(mesh.Faces().GetSize(), c.faces);
        for (QPoint const& p : mesh.Points())
            EXPECT_EQ(p.flags, 0u);
        for (QUVPoint const& uv : mesh.UVPoints())
            EXPECT_TRUE(mesh.Points().IsValidIndex(uv.index));
        if (c.faces > 0) {
            QFace const& f = mesh.Faces()[c.faces - 1];
            EXPECT_EQ((std::vector<long>{f.p0, f.p1, f.p2, f.p3}), c.lastFace);
            // Each corner's UV point still belongs to the corner's point.
            EXPECT_EQ(mesh.UVPoints()[f.uv0].index, f.p0);
            EXPECT_EQ(mesh.UVPoints()[f.uv2].index, f.p2);
        }
    }
}

// Removing one point by hand gives what the compaction gives for that point
// alone, on a mesh with a UV seam, shared corners and a point of no face.
TEST(QMeshModel, RemovePointMatchesTheCompactionOfThatPoint)
{
    CMisc misc;
    auto build = [](CEditQMesh& mesh) {
        FillQuadAndTriangle(mesh);
        // A second UV point on points 2 and 3 (a seam) for a second quad,
        // and point 5 on no face, with its own UV point.
        for (long p : {2, 3, 5}) {
            if (p == 5)
                mesh.AddPoint(CVec3(9, 9, 9));
            QUVPoint uv{CVec2(0.9f, float(p)), p, 0};
            mesh.UVPoints().Add(uv);
        }
        long const q = mesh.AddPoint(CVec3(4, 1, 0));
        QUVPoint uv{CVec2(0.7f, 0.7f), q, 0};
        mesh.UVPoints().Add(uv);
        AddFace(mesh, QFace(3, 2, q, 4, 6, 5, mesh.UVPoints().GetSize() - 1, 4));
    };
    auto same = [](CEditQMesh& a, CEditQMesh& b) {
        ASSERT_EQ(a.Points().GetSize(), b.Points().GetSize());
        ASSERT_EQ(a.UVPoints().GetSize(), b.UVPoints().GetSize());
        ASSERT_EQ(a.Faces().GetSize(), b.Faces().GetSize());
        for (long i = 0; i < a.Points().GetSize(); ++i)
            EXPECT_EQ(a.Points()[i].base, b.Points()[i].base) << "point " << i;
        for (long i = 0; i < a.UVPoints().GetSize(); ++i) {
            EXPECT_EQ(a.UVPoints()[i].uv, b.UVPoints()[i].uv) << "UV point " << i;
            EXPECT_EQ(a.UVPoints()[i].index, b.UVPoints()[i].index) << "UV point " << i;
        }
        for (long i = 0; i < a.Faces().GetSize(); ++i) {
            QFace const &f = a.Faces()[i], &g = b.Faces()[i];
            EXPECT_EQ((std::vector<long>{f.p0, f.p1, f.p2, f.p3, f.uv0, f.uv1, f.uv2, f.uv3}),
                      (std::vector<long>{g.p0, g.p1, g.p2, g.p3, g.uv0, g.uv1, g.uv2, g.uv3}))
                << "face " << i;
        }
    };
    CEditQMesh probe;
    build(probe);
    ASSERT_EQ(probe.Points().GetSize(), 7);
    for (long i = 0; i < probe.Points().GetSize(); ++i) {
        SCOPED_TRACE("point " + std::to_string(i));
        CEditQMesh removed, compacted;
        build(removed);
        build(compacted);
        removed.RemovePoint(i);
        compacted.Points()[i].flags |= QPF_SELECTED;
        compacted.FastDeletePoints();
        same(removed, compacted);
    }
    TraceRecorder trace;
    probe.RemovePoint(7);
    probe.RemovePoint(-1);
    EXPECT_EQ(trace.Asserts(), 2);
    EXPECT_EQ(probe.Points().GetSize(), 7);
}

// The quad mesh's bakes walk its UV faces; a lookup by texture coordinate
// finds nothing, even on a mesh whose render triangles are built.
TEST(QMeshModel, LookupFromUVFindsNothing)
{
    CMisc misc;
    CEditQMesh mesh;
    MakeQMeshGrid(mesh, 4);
    mesh.Rebuild();
    ASSERT_GT(mesh.GetFreeMesh().GetVertexCount(), 0);
    CVec3 p(7, 7, 7), n(8, 8, 8);
    EXPECT_FALSE(mesh.LookupFromUV(CVec2(0.5f, 0.5f), &p, &n));
    EXPECT_EQ(p, CVec3(7, 7, 7));
    EXPECT_EQ(n, CVec3(8, 8, 8));
}

TEST(QMeshModel, SelectionEndsBeforeTheItemCloses)
{
    CMisc misc;
    CEditQMesh mesh;
    FillQuadAndTriangle(mesh);
    mesh.SetPointSelection(1);
    EXPECT_FALSE(mesh.CloseObject());
    EXPECT_TRUE(mesh.CloseObject());

    // Deleting every selected point leaves an empty mesh: the item can go.
    for (QPoint& p : mesh.Points())
        p.flags = QPF_SELECTED;
    EXPECT_FALSE(mesh.DeleteSelectedSubObject()); // no point selection running
    EXPECT_EQ(mesh.Points().GetSize(), 5);
    mesh.SetPointSelection(1);
    gInput.lastKey = 127;
    EXPECT_TRUE(mesh.DeleteSelectedSubObject());
    EXPECT_EQ(gInput.lastKey, 0u); // the delete key is used up
    EXPECT_EQ(mesh.Faces().GetSize(), 0);
    EXPECT_EQ(mesh.UVPoints().GetSize(), 0);
    EXPECT_EQ(mesh.GetPointSelection(), 0);
}

TEST(QMeshModel, SmoothAddTable)
{
    struct {
        unsigned char value, target;
        float w, r;
        unsigned char want;
    } const cases[] = {
        {100, 100, 0.9f, 0.0f, 100}, // at the target
        {200, 100, 0.25f, 0.99f, 175},
        {100, 200, 0.25f, 0.99f, 125},
        {101, 100, 0.3f, 0.1f, 100},  // step 0, w beats r: one
        {101, 100, 0.3f, 0.5f, 101},  // step 0, r wins: none
        {0, 255, 2.0f, 0.0f, 255},    // never past the target
        {255, 0, 1e30f, 0.0f, 0},
        {10, 20, kNaN, 0.0f, 10},
    };
    for (auto const& c : cases) {
        unsigned char v = c.value;
        SmoothAdd(v, c.target, c.w, c.r);
        EXPECT_EQ(int(v), int(c.want)) << int(c.value) << " -> " << int(c.target) << " w " << c.w;
    }
}

// -- rebuild ------------------------------------------------------------------

// A triangle shrinks about its fixed centre by (1 - 5a) per pass of a, so the
// pass count shows in the result.
TEST(QMeshRebuild, SmoothIntensityPassCounts)
{
    CMisc misc;
    struct {
        float intensity;
        float scale; // of each corner's offset from the centre
    } const cases[] = {
        {0.009f, 1.0f},                   // no pass
        {0.5f, 0.0625f},                  // two of 0.25: (1 - 1.25)^2
        {2.0f, -1.0f},                    // five of 0.4: (1 - 2)^5
        {kNaN, 1.0f},
        {std::numeric_limits<float>::infinity(), 1.0f},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.intensity);
        CEditQMesh mesh;
        for (CVec3 const& p : {CVec3(0, 0, 0), CVec3(3, 0, 0), CVec3(0, 3, 0)})
            mesh.AddPoint(p);
        mesh.AddGenericUVPoints();
        AddFace(mesh, QFace(0, 1, 2, 0, 1, 2));
        mesh.GetProperties().SetOPF(OPF_SMOOTH, c.intensity);
        mesh.Rebuild();
        CVec3 const centre(1, 1, 0);
        for (long i = 0; i < 3; ++i) {
            CVec3 const want = centre + (mesh.Points()[i].base - centre) * c.scale;
            CVec3 const got = mesh.Points()[i].display;
            EXPECT_NEAR(got.x, want.x, 1e-5f);
            EXPECT_NEAR(got.y, want.y, 1e-5f);
            EXPECT_EQ(got.z, 0.0f);
        }
    }
}

// A point whose only face is degenerate gets no normal from it, and keeps
// the one it had rather than the smoothing's scratch.
TEST(QMeshRebuild, DegenerateFacesLeaveTheNormal)
{
    CMisc misc;
    CEditQMesh mesh;
    for (CVec3 const& p : {CVec3(0, 0, 0), CVec3(1, 0, 0), CVec3(2, 0, 0), CVec3(5, 5, 5)})
        mesh.AddPoint(p);
    mesh.AddGenericUVPoints();
    AddFace(mesh, QFace(0, 1, 2, 0, 1, 2)); // collinear
    mesh.GetProperties().SetOPF(OPF_SMOOTH, 1.0f);
    mesh.Rebuild();
    for (long i = 0; i < 4; ++i)
        EXPECT_EQ(mesh.Points()[i].normal, CVec3(0, 0, -1)) << i;
    // The ends moved towards the centre; the lone point stayed.
    EXPECT_GT(mesh.Points()[0].display.x, 0.0f);
    EXPECT_EQ(mesh.Points()[3].display, CVec3(5, 5, 5));
}

TEST(QMeshRebuild, OneRenderTrianglePerTriangleTwoPerQuad)
{
    CMisc misc;
    CEditQMesh mesh;
    FillQuadAndTriangle(mesh);
    mesh.AddUVPointFromPoint(4, 5); // a second UV point on point 4
    mesh.Rebuild();
    CFreeMesh const& prim = mesh.GetFreeMesh();
    ASSERT_EQ(prim.GetVertexCount(), 6);
    ASSERT_EQ(prim.GetTriangleCount(), 3);
    EXPECT_EQ(prim.GetTris()[0], CMorvaTri(1, 2, 0));
    EXPECT_EQ(prim.GetTris()[1], CMorvaTri(3, 0, 2));
    EXPECT_EQ(prim.GetTris()[2], CMorvaTri(3, 4, 2));
    EXPECT_EQ(prim.GetVertices()[5].position, mesh.Points()[4].display);
    EXPECT_EQ(prim.GetVertices()[3].uv.x, 0.3f);
    // The points lie in z = -1 and the faces turn towards -z... or +z: either
    // way every vertex normal is a unit vector along z.
    for (long i = 0; i < 6; ++i)
        EXPECT_NEAR(std::fabs(prim.GetVertices()[i].normal.z), 1.0f, 1e-6f) << i;
}

TEST(QMeshRebuild, FacesFlipAndBoundariesAndPointsSmooth)
{
    CMisc misc;
    CEditQMesh mesh;
    MakeQMeshGrid(mesh, 2);
    mesh.Rebuild();
    float const before = mesh.Points()[4].normal.z;
    ASSERT_NEAR(std::fabs(before), 1.0f, 1e-6f);
    mesh.FlipFaceNormals();
    mesh.Rebuild();
    EXPECT_NEAR(mesh.Points()[4].normal.z, -before, 1e-6f);

    // Every point of a 2 x 2 grid but the middle one lies on its rim.
    mesh.SelectBoundaryPoints();
    for (long i = 0; i < 9; ++i)
        EXPECT_EQ(mesh.Points()[i].flags & QPF_SELECTED, i == 4 ? 0u : 1u) << i;
    mesh.Points()[4].base.z = 1.0f;
    for (QPoint& p : mesh.Points())
        p.flags = 0;
    mesh.Points()[4].flags = QPF_SELECTED;
    mesh.Points()[0].base.z = 1.0f; // not selected: stays
    mesh.SmoothPoints();
    EXPECT_NEAR(mesh.Points()[4].base.z, (0.25f + 0.25f + 0.25f + 0.5f) / 4.0f, 1e-6f);
    EXPECT_EQ(mesh.Points()[4].base.x, 0.5f);
    EXPECT_EQ(mesh.Points()[0].base.z, 1.0f);
}

TEST(QMeshRebuild, BrokenIndicesDrawNothing)
{
    CMisc misc;
    CEditQMesh mesh;
    FillQuadAndTriangle(mesh);
    mesh.Faces()[1].uv1 = 99;
    TraceRecorder trace;
    mesh.Rebuild();
    EXPECT_EQ(mesh.GetFreeMesh().GetTriangleCount(), 0);
    EXPECT_EQ(trace.Count("nothing drawn"), 1);
    // A UV point that names no point stops the rebuild before anything
    // reads through it.
    mesh.Faces()[1].uv1 = 3;
    mesh.UVPoints()[2].index = 5;
    mesh.Rebuild();
    EXPECT_EQ(mesh.GetFreeMesh().GetTriangleCount(), 0);
    EXPECT_EQ(trace.Count("nothing drawn"), 2);
}

// -- displacement -------------------------------------------------------------

// Maps written into the scratch folder: a left-to-right ramp whose last
// column is white, and the displacement read from it.
class QMeshRebuildMap : public QMeshModelFile {
protected:
    void SetUp() override
    {
        QMeshModelFile::SetUp();
        // 4 x 1 texels, red byte 0, 64, 128, 255 (BMP rows are B, G, R).
        unsigned char pixels[12] = {0, 0, 0, 0, 0, 64, 0, 0, 128, 0, 0, 255};
        ASSERT_TRUE(WriteBMP((m_dir / "ramp.bmp").c_str(), pixels, 4, 1, 12));
        m_slot = g_imageset.CndLoad("ramp.bmp", "maps_white.BMP");
        ASSERT_EQ(g_imageset.GetName(m_slot), SString("ramp.bmp"));
    }

    // One point at the origin facing +z (a triangle of three points there
    // cannot tilt it), with a UV point per texture coordinate given.
    void MakeSeamPoint(CEditQMesh& mesh, std::vector<CVec2> const& uvs)
    {
        long const p = mesh.AddPoint(CVec3(0, 0, 0));
        mesh.Points()[p].normal = CVec3(0, 0, 1);
        for (CVec2 const& uv : uvs) {
            QUVPoint u{uv, p, 0};
            mesh.UVPoints().Add(u);
        }
        mesh.GetOwnMaterial().SetMap(MM_MORVA, m_slot);
        mesh.GetProperties().SetOPF(OPF_SMOOTH, 0.0f);
    }

    long m_slot = INVALID_IMAGE;
};

TEST_F(QMeshRebuildMap, SamplesStayOnTheMap)
{
    struct {
        char const* what;
        std::vector<CVec2> uvs;
        float amount;
        float rise; // in units of the amount
    } const cases[] = {
        {"u = 1 reads the last column", {CVec2(1.0f, 0.0f)}, 2.0f, 255.0f / 255.0f - 0.5f},
        {"negative u reads the first", {CVec2(-3.0f, 0.0f)}, 2.0f, -0.5f},
        {"u past 1 reads the last", {CVec2(7.0f, 0.5f)}, 2.0f, 0.5f},
        {"NaN reads the first", {CVec2(kNaN, kNaN)}, 2.0f, -0.5f},
        {"a seam corner moves by the mean of its samples",
         {CVec2(0.0f, 0.0f), CVec2(0.25f, 0.0f), CVec2(1.0f, 0.0f)},
         1.0f,
         (0.0f + 64.0f + 255.0f) / (3.0f * 255.0f) - 0.5f},
        {"a NaN amount displaces nothing", {CVec2(1.0f, 0.0f)}, kNaN, 0.0f},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.what);
        CEditQMesh mesh;
        MakeSeamPoint(mesh, c.uvs);
        mesh.GetProperties().SetOPF(OPF_DISPLACEMENT, c.amount);
        mesh.Rebuild();
        CVec3 const d = mesh.Points()[0].display;
        EXPECT_NEAR(d.z, std::isfinite(c.amount) ? c.rise * c.amount : 0.0f, 1e-5f);
        EXPECT_EQ(d.x, 0.0f);
        if (std::isfinite(c.amount)) {
            EXPECT_EQ(mesh.Points()[0].uvCount, long(c.uvs.size()));
        }
    }
}

TEST_F(QMeshRebuildMap, DefaultMapDisplacesOnlyWhenAsked)
{
    long const defaultSlot = g_imageset.CndLoad("maps_defaultmorva.BMP", "maps_white.BMP");
    for (uint32_t passes : {0u, 1u}) {
        CEditQMesh mesh;
        MakeSeamPoint(mesh, {CVec2(0.0f, 0.0f)});
        mesh.GetOwnMaterial().SetMap(MM_MORVA, defaultSlot);
        mesh.GetProperties().SetOPF(OPF_DISPLACEMENT, 1.0f);
        mesh.GetProperties().SetWord1(passes);
        mesh.Rebuild();
        // The default map is mid grey (128): a small rise when asked.
        EXPECT_NEAR(mesh.Points()[0].display.z, passes ? 128.0f / 255.0f - 0.5f : 0.0f, 1e-5f) << passes;
    }
}
