// The render triangle mesh: its arrays, the device buffers filled from them,
// transforms and ray queries.
#include "scene/TriMesh.h"

#include "support/TraceRecorder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace {

SIMPLEVERTEX Vert(float x, float y, float z, float u = 0.0f, float v = 0.0f)
{
    // The constructor takes position and normal only, so uv is set afterwards. All vertices get a
    // normal along +z.
    SIMPLEVERTEX s(CVec3(x, y, z), CVec3(0.0f, 0.0f, 1.0f));
    s.uv = CVec2(u, v);
    return s;
}

// Two triangles over the unit square in the z = 0 plane, their normals along
// +z: (0, 1, 2) and (3, 2, 1) from the quad (0, 1, 2, 3).
void MakeSquare(CTriMesh& mesh)
{
    mesh.AllocateInternalBuffers(4, 2);
    mesh.AddVert(Vert(0, 0, 0, 0.0f, 0.0f));
    mesh.AddVert(Vert(1, 0, 0, 1.0f, 0.0f));
    mesh.AddVert(Vert(0, 1, 0, 0.0f, 1.0f));
    mesh.AddVert(Vert(1, 1, 0, 1.0f, 1.0f));
    // The second triangle starts at the opposite corner and runs back along the shared edge 2-1,
    // so both wind the same way.
    mesh.AddQuad(CMorvaQuad(0, 1, 2, 3));
}

// A fan of n vertices and n - 2 triangles (0, i, i + 1).
void MakeFan(CTriMesh& mesh, long n)
{
    mesh.AllocateInternalBuffers(n, n - 2);
    for (long i = 0; i < n; ++i)
        mesh.AddVert(Vert(float(i), float(i % 5), 0.0f));
    // Stops at i = n - 2, where i + 1 is the last vertex; ten vertices give eight triangles, just
    // filling the capacity.
    for (long i = 1; i + 1 < n; ++i)
        mesh.AddTri(CMorvaTri(0, uint32_t(i), uint32_t(i + 1)));
}

// Puts a device of its own behind the global `gD3D` for the length of a test, so buffers can be
// built and read back without a window. Meshes are locals of the test body and are gone before the
// former pointer returns and `m_device` is destroyed.
class TriMeshBuffers : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_saved = gD3D;
        gD3D = &m_device;
    }
    void TearDown() override { gD3D = m_saved; }

    // Widens the index buffer to 32 bits whatever its format, so tests can compare against one
    // kind of list. It reads as many indices as the chunk draws, not as many as the buffer could
    // hold, so leftovers behind a lowered count don't appear.
    static std::vector<uint32_t> Indices(const CTriMesh& mesh)
    {
        const CMeshChunk& chunk = mesh.GetRenderChunk();
        std::vector<uint32_t> out;
        const unsigned char* bytes = chunk.GetIndexBuffer()->GetBytes();
        for (uint32_t i = 0; i < chunk.GetDrawTriangleCount() * 3; ++i) {
            if (chunk.Is32BitIndices()) {
                uint32_t v;
                // Copied rather than cast, since a byte pointer promises no alignment for wider
                // types.
                std::memcpy(&v, bytes + 4 * i, 4);
                out.push_back(v);
            } else {
                uint16_t v;
                std::memcpy(&v, bytes + 2 * i, 2);
                out.push_back(v);
            }
        }
        return out;
    }

    SGLDevice m_device;
    SGLDevice* m_saved = nullptr;
};

}  // namespace

TEST(TriMesh, ArraysAndAppends)
{
    CTriMesh mesh;
    EXPECT_TRUE(mesh.IsDirty());
    EXPECT_FALSE(mesh.IsAllocated());

    MakeSquare(mesh);
    EXPECT_TRUE(mesh.IsAllocated());
    ASSERT_EQ(mesh.GetVertexCount(), 4);
    ASSERT_EQ(mesh.GetTriangleCount(), 2);
    EXPECT_EQ(mesh.GetTris()[0], CMorvaTri(0, 1, 2));
    EXPECT_EQ(mesh.GetTris()[1], CMorvaTri(3, 2, 1));

    // Full arrays refuse further appends instead of writing past them.
    {
        TraceRecorder trace;
        mesh.AddVert(Vert(9, 9, 9));
        mesh.AddTri(CMorvaTri(0, 0, 0));
        // One assert for each refused append, and the counts below haven't moved.
        EXPECT_EQ(trace.Asserts(), 2);
        EXPECT_EQ(mesh.GetVertexCount(), 4);
        EXPECT_EQ(mesh.GetTriangleCount(), 2);
    }

    // The same capacities keep the storage and its contents; the counts restart.
    const SIMPLEVERTEX* storage = mesh.GetVertices();
    mesh.AllocateInternalBuffers(4, 2);
    // Comparing the pointers shows that nothing was reallocated.
    EXPECT_EQ(mesh.GetVertices(), storage);
    EXPECT_EQ(mesh.GetVertexCount(), 0);
    // Reads past the count of zero on purpose: the slot is within the capacity and still holds the
    // old fourth corner.
    EXPECT_EQ(mesh.GetVertices()[3].position, CVec3(1, 1, 0));
    // A new capacity gives fresh default vertices.
    mesh.AllocateInternalBuffers(5, 2);
    EXPECT_EQ(mesh.GetVertices()[3].position, g_ZeroVector);
    EXPECT_EQ(mesh.GetVertices()[3].normal, g_UpVector);

    TraceRecorder trace;
    // A negative capacity asserts once and leaves the mesh without arrays, also dropping those it
    // had. An append after that must leave the count at zero.
    mesh.AllocateInternalBuffers(-1, 2);
    EXPECT_EQ(trace.Asserts(), 1);
    EXPECT_FALSE(mesh.IsAllocated());
    EXPECT_EQ(mesh.GetVertices(), nullptr);
    mesh.AddVert(Vert(0, 0, 0));
    EXPECT_EQ(mesh.GetVertexCount(), 0);
}

TEST(TriMesh, CopyTakesCountsAndContents)
{
    CTriMesh a;
    MakeSquare(a);
    CTriMesh b(a);
    ASSERT_EQ(b.GetVertexCount(), 4);
    ASSERT_EQ(b.GetTriangleCount(), 2);
    EXPECT_EQ(b.GetTris()[1], CMorvaTri(3, 2, 1));
    EXPECT_EQ(b.GetVertices()[3].position, CVec3(1, 1, 0));
    // Each mesh owns its arrays, so changing one can't reach the other.
    EXPECT_NE(b.GetVertices(), a.GetVertices());
    EXPECT_TRUE(b.IsDirty());

    CTriMesh c;
    // Begins larger than `a`, so the assignment has to bring the capacity down from 10 to 4 as
    // well as replace the contents.
    MakeFan(c, 10);
    c = a;
    EXPECT_EQ(c.GetVertexCapacity(), 4);
    EXPECT_EQ(c.GetVertexCount(), 4);
    EXPECT_EQ(c.GetTris()[0], CMorvaTri(0, 1, 2));
}

TEST_F(TriMeshBuffers, TransformMovesBackupsAndKeepsNormalLengths)
{
    CTriMesh mesh;
    MakeSquare(mesh);
    mesh.BackupMeshData();
    // Built first to clear the dirty mark; otherwise the check after `Transform` would hold
    // without `Transform` having set it.
    ASSERT_EQ(mesh.RebuildRenderMesh(), 1);
    ASSERT_FALSE(mesh.IsDirty());

    CMat4 move, scale;
    D3DXMatrixTranslation(&move, 10.0f, 0.0f, 0.0f);
    D3DXMatrixScaling(&scale, 2.0f, 2.0f, 2.0f);
    // The first matrix applies to positions and the second to normals. Corner (1, 1, 0) moves to
    // (11, 1, 0) without being scaled, while its normal (0, 0, 1) becomes (0, 0, 2).
    mesh.Transform(&move, &scale);
    EXPECT_TRUE(mesh.IsDirty());
    const SIMPLEVERTEX& v = mesh.GetVertices()[3];
    EXPECT_EQ(v.position, CVec3(11, 1, 0));
    EXPECT_EQ(v.backupPosition, CVec3(11, 1, 0));
    // Not renormalised: the caller's matrix decides.
    EXPECT_EQ(v.normal, CVec3(0, 0, 2));
    EXPECT_EQ(v.backupNormal, CVec3(0, 0, 2));

    // Without a normal matrix the normals stay as they are. The positions move on by another 10,
    // which brings the last corner to x = 21.
    mesh.Transform(&move, nullptr);
    EXPECT_EQ(mesh.GetVertices()[3].normal, CVec3(0, 0, 2));

    // The backups carry the shape through displacement and back.
    mesh.BackupMeshData();
    mesh.GetVertices()[3].position = CVec3(5, 5, 5);
    mesh.GetVertices()[3].normal = CVec3(1, 0, 0);
    // Brings back what the latest backup held, so the displaced (5, 5, 5) gives way to the
    // position after both moves.
    mesh.RestoreMeshData();
    EXPECT_EQ(mesh.GetVertices()[3].position, CVec3(21, 1, 0));
    EXPECT_EQ(mesh.GetVertices()[3].normal, CVec3(0, 0, 2));

    CBoundingBox box;
    // The box starts out empty, so the result is the extent of the mesh alone: the unit square
    // moved by 20 in x.
    mesh.ExpandBBox(&box);
    EXPECT_EQ(box.min, CVec3(20, 0, 0));
    EXPECT_EQ(box.max, CVec3(21, 1, 0));
}

TEST_F(TriMeshBuffers, TwoTrianglesFillBothBuffers)
{
    CTriMesh mesh;
    MakeSquare(mesh);
    ASSERT_EQ(mesh.RebuildRenderMesh(), 1);
    EXPECT_FALSE(mesh.IsDirty());

    const CMeshChunk& chunk = mesh.GetRenderChunk();
    ASSERT_TRUE(chunk.IsReady());
    EXPECT_FALSE(chunk.Is32BitIndices());
    EXPECT_EQ(chunk.GetDrawVertexCount(), 4u);
    EXPECT_EQ(chunk.GetDrawTriangleCount(), 2u);
    EXPECT_EQ(Indices(mesh), (std::vector<uint32_t>{0, 1, 2, 3, 2, 1}));

    PN_UV_VERTEX v;
    // Reads the fourth vertex, the one whose position and uv differ most from zero.
    std::memcpy(&v, chunk.GetVertexBuffer()->GetBytes() + 3 * sizeof v, sizeof v);
    EXPECT_EQ(CVec3(v.x, v.y, v.z), CVec3(1, 1, 0));
    EXPECT_EQ(CVec3(v.nx, v.ny, v.nz), CVec3(0, 0, 1));
    EXPECT_EQ(CVec2(v.u, v.v), CVec2(1, 1));

    // Binding needs the buffers to exist, hence the rebuild first. The device is then asked which
    // format, stream and indices it was left with.
    mesh.InitForRender();
    EXPECT_EQ(m_device.GetFVF(), FVF_XYZ_NORMAL_UV);
    EXPECT_EQ(m_device.GetStreamSource(), chunk.GetVertexBuffer());
    EXPECT_EQ(m_device.GetIndices(), chunk.GetIndexBuffer());

    // A rebuild with the same topology refills the same buffers.
    const SGLVertexBuffer* vb = chunk.GetVertexBuffer();
    mesh.GetVertices()[0].position = CVec3(0, 0, 7);
    mesh.SetDirty();
    mesh.PrepareForRender();
    EXPECT_FALSE(mesh.IsDirty());
    // The pointer is unchanged while the contents are new: `PrepareForRender` refills the buffer
    // instead of making another.
    EXPECT_EQ(chunk.GetVertexBuffer(), vb);
    std::memcpy(&v, chunk.GetVertexBuffer()->GetBytes(), sizeof v);
    EXPECT_EQ(v.z, 7.0f);
}

// A move refills the vertex buffer alone; any way of changing the triangles
// in between still rewrites the indices at the next rebuild.
TEST_F(TriMeshBuffers, AMoveKeepsTheIndicesOnlyWhileTheTrianglesStand)
{
    CMat4 move;
    D3DXMatrixTranslation(&move, 0.0f, 0.0f, 3.0f);

    CTriMesh mesh;
    MakeSquare(mesh);
    ASSERT_EQ(mesh.RebuildRenderMesh(), 1);
    const CMeshChunk& chunk = mesh.GetRenderChunk();
    // The lock count serves as the witness for index writes: comparing contents alone couldn't
    // tell an untouched buffer from one rewritten with the same values.
    uint32_t const locks = chunk.GetIndexBuffer()->GetLockCount();
    mesh.Transform(&move, nullptr);
    mesh.PrepareForRender();
    EXPECT_FALSE(mesh.IsDirty());
    EXPECT_EQ(chunk.GetIndexBuffer()->GetLockCount(), locks);
    EXPECT_EQ(chunk.GetDrawTriangleCount(), 2u);
    EXPECT_EQ(Indices(mesh), (std::vector<uint32_t>{0, 1, 2, 3, 2, 1}));
    PN_UV_VERTEX v;
    std::memcpy(&v, chunk.GetVertexBuffer()->GetBytes() + 3 * sizeof v, sizeof v);
    EXPECT_EQ(CVec3(v.x, v.y, v.z), CVec3(1, 1, 3));

    // The `change` functions capture nothing, so they convert to plain function pointers, and each
    // case starts from a fresh square.
    struct Case {
        const char* name;
        void (*change)(CTriMesh&);
        std::vector<uint32_t> indices;
    };
    Case const cases[] = {
        {"rewritten in place", [](CTriMesh& m) { m.GetTris()[1] = CMorvaTri(1, 3, 2); }, {0, 1, 2, 1, 3, 2}},
        {"count lowered", [](CTriMesh& m) { m.SetTriangleCount(1); }, {0, 1, 2}},
        {"lowered and appended",
         [](CTriMesh& m) {
             // The count goes from two to one and back to two, so comparing counts before and
             // after would miss this change.
             m.SetTriangleCount(1);
             m.AddTri(CMorvaTri(2, 1, 3));
         },
         {0, 1, 2, 2, 1, 3}},
        {"remade at the same sizes",
         [](CTriMesh& m) {
             // Equal capacities keep the storage but restart the counts. `SetVertexCount`
             // therefore brings back the four old vertices, and only the triangles are new: (1, 3,
             // 0) and (2, 0, 3).
             m.AllocateInternalBuffers(4, 2);
             m.SetVertexCount(4);
             m.AddQuad(CMorvaQuad(1, 3, 0, 2));
         },
         {1, 3, 0, 2, 0, 3}},
        // As a subclass writing its own array, then marking the mesh.
        {"written behind the accessor, then marked",
         [](CTriMesh& m) {
             // The const accessor gives the mesh no hint that its triangles are about to change,
             // so the `SetDirty` call has to stand for a change of anything, indices included.
             const_cast<CMorvaTri*>(static_cast<const CTriMesh&>(m).GetTris())[0] = CMorvaTri(0, 2, 1);
             m.SetDirty();
         },
         {0, 2, 1, 3, 2, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CTriMesh m;
        MakeSquare(m);
        ASSERT_EQ(m.RebuildRenderMesh(), 1);
        c.change(m);
        // The move comes after the change on purpose. A move by itself keeps the indices, and it
        // mustn't hide a triangle change still waiting for the rebuild.
        m.Transform(&move, nullptr);
        m.PrepareForRender();
        EXPECT_EQ(Indices(m), c.indices);
        // And the next move keeps them.
        uint32_t const written = m.GetRenderChunk().GetIndexBuffer()->GetLockCount();
        m.Transform(&move, nullptr);
        m.PrepareForRender();
        // The rewrite happens once: after it the triangles count as unchanged again, and a plain
        // move leaves the index buffer alone.
        EXPECT_EQ(m.GetRenderChunk().GetIndexBuffer()->GetLockCount(), written);
        EXPECT_EQ(Indices(m), c.indices);
    }
}

// `ExpandBBox` has to agree with the plain loop over `ExtendToPoint`. With no vertices both boxes
// must stay as they were constructed.
TEST(TriMesh, BoxMatchesExtendingPointByPoint)
{
    // Sizes around the four-vertex runs, the extremes in the last vertices.
    for (long n : {0L, 1L, 3L, 4L, 5L, 11L}) {
        SCOPED_TRACE(n);
        CTriMesh mesh;
        mesh.AllocateInternalBuffers(n, 0);
        // The last vertex has the highest y, 9, and the lowest z, so dropping the remainder after
        // a run of four would change the box. For n = 5 that is the single vertex 4.
        for (long i = 0; i < n; ++i)
            mesh.AddVert(Vert(float((i * 7) % 5) - 2.0f, float(i == n - 1 ? 9 : i % 3), -float(i)));
        CBoundingBox expected;
        for (long i = 0; i < n; ++i)
            expected.ExtendToPoint(mesh.GetVertices()[i].position);
        CBoundingBox box;
        mesh.ExpandBBox(&box);
        EXPECT_EQ(box.min, expected.min);
        EXPECT_EQ(box.max, expected.max);
        // A box that already holds more stays as it is.
        CBoundingBox wide(CVec3(-50, -50, -50), CVec3(50, 50, 50));
        mesh.ExpandBBox(&wide);
        EXPECT_EQ(wide.min, CVec3(-50, -50, -50));
        EXPECT_EQ(wide.max, CVec3(50, 50, 50));
    }
}

TEST_F(TriMeshBuffers, WithoutTrianglesNothingIsBuiltAndTheMeshStaysDirty)
{
    CTriMesh mesh;
    mesh.AllocateInternalBuffers(3, 1);
    mesh.AddVert(Vert(0, 0, 0));
    mesh.AddVert(Vert(1, 0, 0));
    mesh.AddVert(Vert(0, 1, 0));
    // The return value is the number of builds done, 0 here and 1 after a successful one elsewhere
    // in these tests. Staying dirty is what lets a later `PrepareForRender` try again.
    EXPECT_EQ(mesh.RebuildRenderMesh(), 0);
    mesh.PrepareForRender();
    EXPECT_TRUE(mesh.IsDirty());
    EXPECT_FALSE(mesh.GetRenderChunk().IsReady());

    // The next frame's preparation picks the triangle up.
    mesh.AddTri(CMorvaTri(0, 1, 2));
    mesh.PrepareForRender();
    EXPECT_FALSE(mesh.IsDirty());
    EXPECT_EQ(mesh.GetRenderChunk().GetDrawTriangleCount(), 1u);

    // Reset leaves nothing to draw until the next rebuild.
    mesh.Reset();
    EXPECT_TRUE(mesh.IsDirty());
    // The chunk has to stop being ready here, or the old triangle could still be drawn.
    EXPECT_FALSE(mesh.GetRenderChunk().IsReady());
}

// The width depends on the highest possible index: 65,536 vertices end at index 65535, which fits
// 16 bits, and one more vertex needs 65536, which doesn't.
TEST_F(TriMeshBuffers, IndexWidthFollowsTheVertexCount)
{
    struct Case {
        long vertices;
        bool wide;
    };
    for (Case c : {Case{65536, false}, Case{65537, true}}) {
        SCOPED_TRACE(c.vertices);
        CTriMesh mesh;
        mesh.AllocateInternalBuffers(c.vertices, 2);
        // Sets the count without appending; the vertices keep their default values, since only the
        // indices matter here.
        mesh.SetVertexCount(c.vertices);
        auto const last = uint32_t(c.vertices - 1);
        mesh.AddTri(CMorvaTri(0, 1, last));
        mesh.AddTri(CMorvaTri(last, last - 1, 2));
        ASSERT_EQ(mesh.RebuildRenderMesh(), 1);
        EXPECT_EQ(mesh.GetRenderChunk().Is32BitIndices(), c.wide);
        EXPECT_EQ(mesh.GetRenderChunk().GetIndexBuffer()->GetFormat(), c.wide ? D3DFMT_INDEX32 : D3DFMT_INDEX16);
        // The highest index arrives whole at either width.
        EXPECT_EQ(Indices(mesh), (std::vector<uint32_t>{0, 1, last, last, last - 1, 2}));
    }
}

TEST_F(TriMeshBuffers, TrianglesNamingMissingVerticesAreLeftOut)
{
    CTriMesh mesh;
    MakeSquare(mesh);
    // Makes room for a third triangle. The vertex capacity is the same, so the square's corners
    // survive and only their count has to be set again; the ray below depends on them.
    mesh.AllocateInternalBuffers(4, 3);
    mesh.SetVertexCount(4);
    mesh.AddTri(CMorvaTri(0, 1, 2));
    mesh.AddTri(CMorvaTri(1, 2, 70000));  // would be 4464 as a 16-bit index
    mesh.AddTri(CMorvaTri(3, 2, 1));

    TraceRecorder trace;
    ASSERT_EQ(mesh.RebuildRenderMesh(), 1);
    // The rebuild still succeeds, with one message and the remaining triangles closed up in their
    // order.
    EXPECT_EQ(trace.Count("not drawn"), 1);
    EXPECT_EQ(mesh.GetRenderChunk().GetDrawTriangleCount(), 2u);
    EXPECT_EQ(Indices(mesh), (std::vector<uint32_t>{0, 1, 2, 3, 2, 1}));

    // The ray queries and the tracer skip it as well.
    CVec3 point;
    float distance = 0.0f;
    // Passes through the middle of the diagonal that both valid triangles share.
    CRay ray(CVec3(0.5f, 0.5f, -1.0f), CVec3(0, 0, 1));
    EXPECT_TRUE(mesh.RayTracePoint(ray, &point, &distance));
    // Room for all three, so the index of 2 below shows that the bad one was left out and not
    // merely cut off.
    std::vector<STraceTri> tris(3);
    long index = 0;
    mesh.AddToTraceTris(tris.data(), &index);
    EXPECT_EQ(index, 2);
}

TEST(TriMesh, RayTracePointTakesTheNearestHitOnEitherFace)
{
    // Two parallel squares, at z = 0 and z = 2; a ray from z = 5 towards -z.
    CTriMesh mesh;
    mesh.AllocateInternalBuffers(8, 4);
    for (float z : {0.0f, 2.0f}) {
        mesh.AddVert(Vert(0, 0, z));
        mesh.AddVert(Vert(1, 0, z));
        mesh.AddVert(Vert(0, 1, z));
        mesh.AddVert(Vert(1, 1, z));
    }
    mesh.AddQuad(CMorvaQuad(0, 1, 2, 3));
    mesh.AddQuad(CMorvaQuad(4, 5, 6, 7));

    CVec3 point;
    float distance = 0.0f;
    // From z = 5 the upper square is met after 3 units and the lower after 5, though the lower one
    // was added first. The nearest hit has to win, not the first found.
    ASSERT_TRUE(mesh.RayTracePoint(CRay(CVec3(0.25f, 0.25f, 5.0f), CVec3(0, 0, -1)), &point, &distance));
    EXPECT_EQ(point, CVec3(0.25f, 0.25f, 2.0f));
    EXPECT_FLOAT_EQ(distance, 3.0f);
    // From below the nearer one is the other square, seen from its back.
    ASSERT_TRUE(mesh.RayTracePoint(CRay(CVec3(0.75f, 0.75f, -1.0f), CVec3(0, 0, 1)), &point, &distance));
    EXPECT_EQ(point, CVec3(0.75f, 0.75f, 0.0f));
    // The point (3, 3) lies outside both squares.
    EXPECT_FALSE(mesh.RayTracePoint(CRay(CVec3(3, 3, 5), CVec3(0, 0, -1)), &point, &distance));
}

TEST(TriMesh, RayTraceSkipsFacesTurnedAwayAndUnwrapsTheSeam)
{
    // Face normal along +z; corners' u straddle the seam.
    CTriMesh mesh;
    mesh.AllocateInternalBuffers(6, 2);
    mesh.AddVert(Vert(0, 0, 0, 0.1f, 0.0f));
    // These two corners are more than half a turn of u from the first corner's 0.1, so they are
    // taken as 0.9 - 1 and 0.95 - 1.
    mesh.AddVert(Vert(1, 0, 0, 0.9f, 0.5f));
    mesh.AddVert(Vert(0, 1, 0, 0.95f, 1.0f));
    mesh.AddVert(Vert(10, 0, 0, 0.1f, 0.0f));
    mesh.AddVert(Vert(11, 0, 0, 0.2f, 0.5f));
    mesh.AddVert(Vert(10, 1, 0, 0.3f, 1.0f));
    mesh.AddTri(CMorvaTri(0, 1, 2));
    mesh.AddTri(CMorvaTri(3, 4, 5));

    CVec3 point;
    CVec2 uv;
    float distance = 0.0f;
    // Hit at barycentrics (0.5, 0.25). Looking down -z the face is towards
    // the ray; u runs 0.1, -0.1, -0.05 across the seam.
    CRay towards(CVec3(0.5f, 0.25f, 1.0f), CVec3(0, 0, -1));
    ASSERT_TRUE(mesh.RayTrace(towards, &point, &uv));
    EXPECT_EQ(point, CVec3(0.5f, 0.25f, 0.0f));
    // Comes to 0.1 - 0.1 - 0.0375 = -0.0375. The result may be negative: it isn't wrapped back
    // into 0 to 1.
    EXPECT_FLOAT_EQ(uv.x, 0.1f + (-0.1f - 0.1f) * 0.5f + (-0.05f - 0.1f) * 0.25f);
    EXPECT_FLOAT_EQ(uv.y, 0.5f * 0.5f + 1.0f * 0.25f);
    CVec2 uv2;
    // This overload reports the distance in place of the point. The ray starts one unit above the
    // face.
    ASSERT_TRUE(mesh.RayTrace(towards, distance, uv2));
    EXPECT_FLOAT_EQ(distance, 1.0f);
    EXPECT_EQ(uv2, uv);

    // Looking up +z the same face points along the ray: only RayTracePoint hits.
    CRay along(CVec3(0.5f, 0.25f, -1.0f), CVec3(0, 0, 1));
    EXPECT_FALSE(mesh.RayTrace(along, &point, &uv));
    EXPECT_TRUE(mesh.RayTracePoint(along, &point, &distance));

    // Away from the seam u interpolates as it stands.
    ASSERT_TRUE(mesh.RayTrace(CRay(CVec3(10.5f, 0.25f, 1.0f), CVec3(0, 0, -1)), &point, &uv));
    // Comes to 0.1 + 0.05 + 0.05 = 0.2, with no corner shifted.
    EXPECT_FLOAT_EQ(uv.x, 0.1f + 0.1f * 0.5f + 0.2f * 0.25f);
}

// Large meshes are searched four triangles at a time: they must answer bit
// for bit as each triangle does alone, with ties to the earlier triangle.
TEST(TriMesh, RayQueriesOverManyTrianglesAnswerAsTheTrianglesOneByOne)
{
    // A wavy sheet folded over itself (both faces towards every ray), with a
    // doubled triangle (an exact tie), a flat one and one naming a vertex
    // the mesh lacks, at places that shift the four-triangle groups.
    long const cols = 9, rows = 7, grid = (cols + 1) * (rows + 1);
    // The grid has 80 points and 63 cells. Two sheets with two triangles per cell make 252, the
    // doubled and bad triangles add four and the flat one makes 257, exactly the capacity. A
    // further append needs a larger number here.
    CTriMesh mesh;
    mesh.AllocateInternalBuffers(2 * grid + 3, 4 * cols * rows + 5);
    for (int sheet = 0; sheet < 2; ++sheet)
        for (long r = 0; r <= rows; ++r)
            for (long c = 0; c <= cols; ++c)
                mesh.AddVert(Vert(float(c) * 0.25f, float(r) * 0.25f,
                                  0.1f * std::sin(float(c * 3 + r)) + (sheet ? 0.5f : 0.0f), float(c) / cols,
                                  float(r) / rows));
    // These three points lie on one line, so their triangle has no area and can't be hit.
    mesh.AddVert(Vert(0, 0, 0.2f));
    mesh.AddVert(Vert(1, 1, 0.2f));
    mesh.AddVert(Vert(2, 2, 0.2f));
    for (int sheet = 0; sheet < 2; ++sheet) {
        auto const base = uint32_t(sheet * grid);
        for (long r = 0; r < rows; ++r) {
            for (long c = 0; c < cols; ++c) {
                // `a` is the cell's corner in row r and `b` the one above it in the next row.
                auto const a = base + uint32_t(r * (cols + 1) + c), b = a + uint32_t(cols + 1);
                // The upper sheet faces the other way.
                if (sheet == 0)
                    mesh.AddQuad(CMorvaQuad(a, a + 1, b, b + 1));
                else
                    mesh.AddQuad(CMorvaQuad(a, b, a + 1, b + 1));
                // On the lower sheet 22 cells have been added by now, so triangle 43 gets its twin
                // at 44 and the bad one follows at 45. The twins give equal distances, which tests
                // that the earlier one wins.
                if (r == 2 && c == 3) {
                    mesh.AddTri(mesh.GetTris()[mesh.GetTriangleCount() - 1]);
                    mesh.AddTri(CMorvaTri(a, a + 1, 9999));
                }
            }
        }
    }
    auto const flat = uint32_t(2 * grid);
    mesh.AddTri(CMorvaTri(flat, flat + 1, flat + 2));

    struct Hit {
        bool hit = false;
        CVec3 point;
        float distance = 0.0f;
        CVec2 uv;
    };
    // Asks about a single triangle through a mesh that holds nothing else, which gives the search
    // no groups to form. A triangle with a missing vertex counts as no hit, the answer the large
    // mesh must give as well.
    auto const alone = [&](long i, const CRay& ray, bool facing) {
        const CMorvaTri& t = mesh.GetTris()[i];
        CTriMesh one;
        one.AllocateInternalBuffers(3, 1);
        for (uint32_t k : {t.a, t.b, t.c})
            one.AddVert(k < uint32_t(mesh.GetVertexCount()) ? mesh.GetVertices()[k] : Vert(0, 0, 0));
        if (t.a >= uint32_t(mesh.GetVertexCount()) || t.b >= uint32_t(mesh.GetVertexCount()) ||
            t.c >= uint32_t(mesh.GetVertexCount()))
            return Hit();
        one.AddTri(CMorvaTri(0, 1, 2));
        Hit h;
        h.hit = facing ? one.RayTrace(ray, h.distance, h.uv) : one.RayTracePoint(ray, &h.point, &h.distance);
        // Neither `RayTrace` overload returns both distance and point, so a second call fetches
        // the point.
        if (facing && h.hit)
            one.RayTrace(ray, &h.point, &h.uv);
        return h;
    };
    int hits = 0;
    for (int k = 0; k < 400; ++k) {
        // Rays from both sides, some along the rows of the grid's edges.
        float const x = float(k % 20) * 0.125f - 0.1f, y = float(k / 20) * 0.1f - 0.05f;
        // Every third ray starts at a multiple of 0.25 in y, exactly on a row of grid vertices.
        // Odd rays come from above and even ones from below.
        CVec3 const origin(x, k % 3 == 0 ? float(k / 60) * 0.25f : y, k % 2 ? 3.0f : -3.0f);
        // The direction tilts in x only, so a ray that starts on a row of edges stays on it. It
        // isn't normalised.
        CRay const ray(origin, CVec3(0.05f * float(k % 7 - 3), 0.0f, k % 2 ? -1.0f : 1.0f));
        for (bool facing : {true, false}) {
            SCOPED_TRACE(testing::Message() << "ray " << k << (facing ? " facing" : " both faces"));
            Hit expected;
            for (long i = 0; i < mesh.GetTriangleCount(); ++i) {
                Hit const h = alone(i, ray, facing);
                // A strict comparison keeps the earlier triangle when two distances are equal.
                if (h.hit && (!expected.hit || h.distance < expected.distance))
                    expected = h;
            }
            Hit got;
            if (facing) {
                // Both overloads are called for one ray, so they also have to settle on the same
                // triangle.
                got.hit = mesh.RayTrace(ray, &got.point, &got.uv);
                if (got.hit)
                    mesh.RayTrace(ray, got.distance, got.uv);
            } else {
                got.hit = mesh.RayTracePoint(ray, &got.point, &got.distance);
            }
            ASSERT_EQ(got.hit, expected.hit);
            if (!got.hit)
                continue;
            ++hits;
            EXPECT_EQ(got.point, expected.point);
            // Compared exactly, not within a tolerance: the grouped search must do the same
            // arithmetic as the single one.
            EXPECT_EQ(got.distance, expected.distance);
            if (facing) {
                EXPECT_EQ(got.uv, expected.uv);
            }
        }
    }
    // 400 rays in two modes make 800 queries. More than half must hit, or the comparison would
    // pass by having little to compare.
    EXPECT_GT(hits, 400);
}

TEST(TriMesh, TraceTrianglesPointAtTheVertices)
{
    CTriMesh mesh;
    MakeSquare(mesh);
    std::vector<STraceTri> tris(5);
    // The index is both input and output: writing starts at entry 3 and it ends one past the last
    // entry written. Several meshes can so fill one array in turn.
    long index = 3;
    mesh.AddToTraceTris(tris.data(), &index);
    EXPECT_EQ(index, 5);
    // Entry 4 is the triangle (3, 2, 1). Its corners point into the mesh's own vertex array, so
    // they hold only as long as that array isn't reallocated.
    EXPECT_EQ(tris[4].corner[0], &mesh.GetVertices()[3]);
    EXPECT_EQ(tris[4].corner[2], &mesh.GetVertices()[1]);
    EXPECT_EQ(tris[3].twoSided, 0);
    EXPECT_EQ(tris[3].normal, CVec3(0, 0, 1));
}
