// The half-edge mesh of the geometry item: edge and vertex flags, normal and
// UV groups, refusal of bad faces, the triangle walk and the edit operations.
#include "mesh/GeomMesh.h"

#include "support/TraceRecorder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>

namespace {

void AddVerts(CMesh& m, std::initializer_list<CVec3> points)
{
    for (const CVec3& p : points)
        m.AddVert(CModelVert(p));
}

bool AddFace(CMesh& m, std::initializer_list<uint32_t> ids, const CVec2* uvs = nullptr)
{
    std::vector<uint32_t> v(ids);
    return m.AddFace(CModelFace(v.data(), static_cast<int>(v.size()), m, uvs));
}

// Two triangles 0-1-2 and 2-1-3 sharing the edge 1-2 in opposite directions,
// away from the plane x = 0.
void TwoTriangles(CMesh& m, const CVec2* uvA = nullptr, const CVec2* uvB = nullptr)
{
    // All x are 1 or more, because an edge lying on x = 0 is marked sharp by GuessSharpEdges and
    // would upset the tests of other causes.
    AddVerts(m, {CVec3(1, 0, 0), CVec3(2, 0, 0), CVec3(1, 1, 0), CVec3(2, 1, 0)});
    ASSERT_TRUE(AddFace(m, {0, 1, 2}, uvA));
    ASSERT_TRUE(AddFace(m, {2, 1, 3}, uvB));
}

// A closed unit cube of six outward quads around the origin.
void Cube(CMesh& m)
{
    // The bits of i choose the signs of x, y and z: 5 is binary 101 and gives (1, -1, 1). The
    // sides are therefore 2 long.
    for (int i = 0; i < 8; ++i)
        m.AddVert(CModelVert(CVec3(i & 1 ? 1.f : -1.f, i & 2 ? 1.f : -1.f, i & 4 ? 1.f : -1.f)));
    // The order of the corners sets the side a face looks to. In the first quad the steps 0 to 2
    // and 2 to 3 run along +y and +x, whose cross product is -z, away from the centre.
    const uint32_t quads[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4},
                                  {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
    for (const auto& q : quads)
        ASSERT_TRUE(m.AddFace(CModelFace(q, 4, m)));
}

} // namespace

TEST(GeomMesh, SharedEdgeHasNoBorderAndTheRestDo)
{
    CMesh m;
    TwoTriangles(m);
    m.UpdateMeshState();
    int border = 0, halfEdges = 0;
    for (uint32_t v = 0; v < 4; ++v)
        for (const CHalfEdge& e : m.Vert(v).edges) {
            ++halfEdges;
            border += (e.flags & CHalfEdge::kBorder) ? 1 : 0;
        }
    EXPECT_EQ(halfEdges, 6);
    // Two triangles have six half-edges; the pair along 1-2 match each other, which leaves four
    // without a partner.
    EXPECT_EQ(border, 4);
    EXPECT_FALSE(m.LookupEdge(1, 2)->flags & CHalfEdge::kBorder);
    EXPECT_FALSE(m.LookupEdge(2, 1)->flags & CHalfEdge::kBorder);
    for (uint32_t v = 0; v < 4; ++v)
        EXPECT_TRUE(m.Vert(v).flags & CModelVert::kBorder) << v;

    CFaceVert a, b;
    // The direction picks the face: 2 to 1 is walked by the second triangle, 2-1-3, with vertex 2
    // in its slot 0 and vertex 1 in slot 1. Asking for 1 to 2 would lead to the first triangle.
    ASSERT_TRUE(m.LookupEdgeFVs(2, 1, &a, &b));
    EXPECT_EQ(a.face, 1u);
    EXPECT_EQ(a.slot, 0);
    EXPECT_EQ(b.slot, 1);
}

TEST(GeomMesh, SharpEdgesFromSeamsAndTheMirrorPlane)
{
    {
        // Vertex 2 has different texture coordinates in the two faces.
        const CVec2 uvA[3] = {CVec2(0, 0), CVec2(1, 0), CVec2(0, 1)};
        // Vertex 1 has (1, 0) in both faces and only vertex 2 differs, so a difference at one end
        // is enough to make the edge sharp.
        const CVec2 uvB[3] = {CVec2(0.5f, 1), CVec2(1, 0), CVec2(1, 1)};
        CMesh m;
        TwoTriangles(m, uvA, uvB);
        // The edges have to exist before they can be marked, and UpdateMeshState comes last
        // because it carries the sharp flag over to the vertices at both ends.
        m.UpdateEdges();
        m.GuessSharpEdges();
        m.UpdateMeshState();
        EXPECT_TRUE(m.LookupEdge(1, 2)->flags & CHalfEdge::kSharp);
        EXPECT_TRUE(m.LookupEdge(2, 1)->flags & CHalfEdge::kSharp);
        EXPECT_FALSE(m.LookupEdge(0, 1)->flags & CHalfEdge::kSharp);
        EXPECT_TRUE(m.Vert(1).flags & CModelVert::kSharp);
        EXPECT_TRUE(m.Vert(2).flags & CModelVert::kSharp);
        EXPECT_FALSE(m.Vert(0).flags & CModelVert::kSharp);
        ASSERT_EQ(m.Vert(2).uvs.size(), 2u);
        EXPECT_EQ(m.UV(CFaceVert{0, 2}), CVec2(0, 1));
        EXPECT_EQ(m.UV(CFaceVert{1, 0}), CVec2(0.5f, 1));
        // Vertex 0 has one corner, so one entry.
        EXPECT_EQ(m.Vert(0).uvs.size(), 1u);
    }
    {
        // Equal coordinates, but the shared edge lies on x = 0.
        CMesh m;
        AddVerts(m, {CVec3(-1, 0, 0), CVec3(0, 0, 0), CVec3(0, 1, 0), CVec3(1, 1, 0)});
        ASSERT_TRUE(AddFace(m, {0, 1, 2}));
        ASSERT_TRUE(AddFace(m, {2, 1, 3}));
        m.UpdateEdges();
        m.GuessSharpEdges();
        EXPECT_TRUE(m.LookupEdge(1, 2)->flags & CHalfEdge::kSharp);
        // This edge only touches the plane: vertex 0 is at x = -1. Both ends must lie on x = 0 for
        // the edge to count.
        EXPECT_FALSE(m.LookupEdge(0, 1)->flags & CHalfEdge::kSharp);
    }
}

TEST(GeomMesh, ClosedCubeIsSmooth)
{
    CMesh m;
    Cube(m);
    m.UpdateMeshState();
    // No edge is sharp or broken, so the three corners that meet at a vertex share one normal: 8
    // normals for 24 corners.
    EXPECT_EQ(m.NumNorms(), 8u);
    for (uint32_t v = 0; v < 8; ++v) {
        EXPECT_EQ(m.Vert(v).flags & CModelVert::kBorder, 0u);
        EXPECT_EQ(m.Vert(v).uvs.size(), 1u);
    }
    CItFaces it(m);
    int faces = 0;
    while (it.Next()) {
        ++faces;
        ASSERT_EQ(it.NumV(), 4);
        for (int k = 0; k < 4; ++k) {
            // Smooth: the corner normal points away from the centre.
            CVec3 want = Normalised(it.Pos(k));
            // Three faces looking along the axes meet at each vertex; their normals add up evenly
            // to the diagonal, which is also the direction of the vertex from the origin.
            EXPECT_NEAR(Dot(it.Norm(k), want), 1.0f, 1e-5f);
        }
        EXPECT_GT(Dot(it.Norm(), it.Pos(0)), 0.0f) << "faces point out";
    }
    EXPECT_EQ(faces, 6);

    // A normal break on one vertex's edges splits its corners apart.
    for (CHalfEdge& e : m.Vert(0).edges)
        e.flags |= CHalfEdge::kNormalBreak;
    m.CreateNormalGroups();
    // Vertex 0 has three corners, which now each get a normal of their own in place of the shared
    // one: 8 - 1 + 3 = 10.
    EXPECT_EQ(m.NumNorms(), 10u);
}

TEST(GeomMesh, BadFacesAreRefused)
{
    // Each refusal raises an assert; the recorder counts them so that the test can check for
    // exactly one per bad face.
    TraceRecorder trace;
    CMesh m;
    AddVerts(m, {CVec3(0, 0, 0), CVec3(1, 0, 0), CVec3(0, 1, 0)});
    // Too few corners, then too many, then an index past the three vertices. None of them may
    // leave a face behind.
    EXPECT_FALSE(AddFace(m, {0, 1}));
    EXPECT_FALSE(AddFace(m, {0, 1, 2, 0, 1}));
    EXPECT_FALSE(AddFace(m, {0, 1, 7}));
    EXPECT_EQ(m.NumFaces(), 0u);
    EXPECT_EQ(trace.Asserts(), 3);
    m.UpdateMeshState();
    EXPECT_EQ(m.NumNorms(), 0u);
}

TEST(GeomMesh, NonManifoldEdgeKeepsEveryCornerValid)
{
    // Three triangles on the edge 0-1, two of them in the same direction.
    CMesh m;
    AddVerts(m, {CVec3(1, 0, 0), CVec3(2, 0, 0), CVec3(1, 1, 0), CVec3(1, -1, 0), CVec3(1, 0, 1)});
    ASSERT_TRUE(AddFace(m, {0, 1, 2}));
    // This is the one face walking the edge from 1 to 0; the first and third both walk it from 0
    // to 1, so the half-edges cannot be paired one to one.
    ASSERT_TRUE(AddFace(m, {1, 0, 3}));
    ASSERT_TRUE(AddFace(m, {0, 1, 4}));
    m.UpdateEdges();
    m.GuessSharpEdges();
    m.UpdateMeshState();
    for (uint32_t f = 0; f < m.NumFaces(); ++f)
        for (int k = 0; k < 3; ++k) {
            const CModelFace::Corner& c = m.Face(f).Vert(k);
            EXPECT_LT(c.norm, m.NumNorms());
            EXPECT_LT(c.uv, m.Vert(c.id).uvs.size());
            // A normal made from a zero-length sum would turn into NaN, which the index checks
            // cannot see.
            EXPECT_TRUE(std::isfinite(m.GetNorm(c.norm).x));
        }
}

TEST(GeomMesh, TriangleWalkSplitsQuads)
{
    CMesh m;
    AddVerts(m, {CVec3(1, 0, 0), CVec3(2, 0, 0), CVec3(2, 1, 0), CVec3(1, 1, 0), CVec3(3, 0, 0)});
    ASSERT_TRUE(AddFace(m, {0, 1, 2, 3}));
    ASSERT_TRUE(AddFace(m, {1, 4, 2}));
    m.UpdateMeshState();
    EXPECT_EQ(m.NumTris(), 3u);
    CItAllTris it(m);
    std::vector<std::vector<uint32_t>> seen;
    std::vector<uint32_t> faceIds;
    while (it.Next()) {
        ASSERT_EQ(it.NumV(), 3);
        seen.push_back({it.Vert(0).id, it.Vert(1).id, it.Vert(2).id});
        faceIds.push_back(it.GetCurFaceID());
    }
    // A quad is cut from corner 0 to corner 2, and its second half starts at corner 2. Both halves
    // report the quad's own face number, hence 0, 0, 1 below.
    const std::vector<std::vector<uint32_t>> want = {{0, 1, 2}, {2, 3, 0}, {1, 4, 2}};
    EXPECT_EQ(seen, want);
    EXPECT_EQ(faceIds, (std::vector<uint32_t>{0, 0, 1}));
}

TEST(GeomMesh, DeletingRenumbersFacesEdgesAndVertices)
{
    CMesh m;
    AddVerts(m, {CVec3(1, 0, 0), CVec3(2, 0, 0), CVec3(1, 1, 0), CVec3(2, 1, 0), CVec3(3, 1, 0)});
    ASSERT_TRUE(AddFace(m, {0, 1, 2}));
    ASSERT_TRUE(AddFace(m, {2, 1, 3}));
    ASSERT_TRUE(AddFace(m, {3, 1, 4}));
    // Builds the edges before the deletion, so that there is something for DeleteVert to remove
    // and renumber.
    m.UpdateMeshState();

    // Takes the face 0-1-2 with it, and every higher number drops by one: 2-1-3 becomes face 0 as
    // 1-0-2, and 3-1-4 becomes face 1 as 2-0-3.
    m.DeleteVert(0);
    ASSERT_EQ(m.NumVerts(), 4u);
    ASSERT_EQ(m.NumFaces(), 2u);
    EXPECT_EQ(m.Face(0).Vert(0).id, 1u);
    EXPECT_EQ(m.Face(1).Vert(2).id, 3u);
    EXPECT_EQ(m.LookupEdge(0, 1), nullptr) << "the deleted face's edges go";
    ASSERT_NE(m.LookupEdge(2, 0), nullptr);
    // Formerly the half-edge from 3 to 1 in face 2: both its ends and the face it points to have
    // moved down.
    EXPECT_EQ(m.LookupEdge(2, 0)->face, 1u);
    EXPECT_EQ(m.LookupEdge(1, 0)->face, 0u);
    // What is left still forms a valid mesh.
    m.UpdateMeshState();
    EXPECT_EQ(m.NumTris(), 2u);
}

TEST(GeomMesh, SkinWeightsStayNormalised)
{
    CMesh m;
    AddVerts(m, {CVec3(0, 0, 0)});
    m.SetWeight(1.0f, 0, 7);
    // The stored weights are scaled to a sum of 1 after each call: 1 and 1 become 0.5 and 0.5.
    m.SetWeight(1.0f, 0, 3);
    EXPECT_FLOAT_EQ(m.GetWeight(0, 7), 0.5f);
    EXPECT_FLOAT_EQ(m.GetWeight(0, 3), 0.5f);
    m.SetWeight(0.5f, 0, 3); // replaces bone 3's weight
    EXPECT_EQ(m.Vert(0).numWeights, 2u);
    EXPECT_FLOAT_EQ(m.GetWeight(0, 3), 0.5f);
    // Bone 10 makes three weights of 1/3. Bone 11 brings the sum to 1.5, which leaves 2/9 three
    // times and 1/3. With all four places taken, bone 12 pushes out one of the 2/9.
    for (uint32_t bone = 10; bone < 13; ++bone)
        m.SetWeight(0.5f, 0, bone); // the fifth replaces the smallest
    EXPECT_EQ(m.Vert(0).numWeights, 4u);
    float sum = 0;
    for (uint32_t i = 0; i < 4; ++i)
        sum += m.Vert(0).weights[i];
    EXPECT_NEAR(sum, 1.0f, 1e-5f);
    // A bone that has no influence on the vertex reads as weight 0.
    EXPECT_FLOAT_EQ(m.GetWeight(0, 99), 0.0f);

    CMesh z;
    AddVerts(z, {CVec3(0, 0, 0)});
    z.SetWeight(0.0f, 0, 1);
    // The zero weight is not kept as an entry, so the vertex stays without any bone.
    EXPECT_EQ(z.Vert(0).numWeights, 0u) << "a zero sum is never divided by";
}
