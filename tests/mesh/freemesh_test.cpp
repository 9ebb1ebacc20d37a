// The free mesh's own shapes: the pyramid, and normals and uvs worked out
// from the triangles.
#include "mesh/FreeMesh.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <utility>

namespace {

CVec3 Corner(CFreeMesh const& m, uint32_t i) { return m.GetVertices()[i].position; }

CVec3 TriangleNormal(CFreeMesh const& m, CMorvaTri const& t)
{
    return Cross(Corner(m, t.b) - Corner(m, t.a), Corner(m, t.c) - Corner(m, t.a));
}

CVec3 Centroid(CFreeMesh const& m)
{
    CVec3 sum(0, 0, 0);
    for (long i = 0; i < m.GetVertexCount(); ++i)
        sum += Corner(m, uint32_t(i));
    return sum * (1.0f / float(m.GetVertexCount()));
}

TEST(FreeMeshShapes, ThePyramidIsClosedAndFacesOutward)
{
    CFreeMesh m;
    m.InitAsPyramid();
    ASSERT_EQ(m.GetVertexCount(), 4);
    ASSERT_EQ(m.GetTriangleCount(), 4);
    struct Want {
        CVec3 p;
        CVec2 uv;
    } const corners[] = {{CVec3(0, 0, -0.5f), CVec2(0, 0)},
                         {CVec3(-0.5f, 0, 0.5f), CVec2(0.5f, 0)},
                         {CVec3(0.5f, 0, 0.5f), CVec2(1, 0)},
                         {CVec3(0, 1, 0), CVec2(0.5f, 1)}};
    for (uint32_t i = 0; i < 4; ++i) {
        SIMPLEVERTEX const& v = m.GetVertices()[i];
        EXPECT_EQ(v.position, corners[i].p) << i;
        EXPECT_EQ(v.uv, corners[i].uv) << i;
        CVec3 const away = v.position - CVec3(0, 0.5f, 0);
        EXPECT_NEAR(Length(v.normal), 1.0f, 1e-6f) << i;
        EXPECT_NEAR(Dot(v.normal, away), Length(away), 1e-6f) << i << ": along the way out";
    }
    // Every edge is walked once each way, and every face turns away from
    // the middle.
    std::map<std::pair<uint32_t, uint32_t>, int> edges;
    CVec3 const middle = Centroid(m);
    for (long i = 0; i < m.GetTriangleCount(); ++i) {
        CMorvaTri const& t = m.GetTris()[i];
        for (auto [a, b] : {std::pair{t.a, t.b}, std::pair{t.b, t.c}, std::pair{t.c, t.a}})
            ++edges[{a, b}];
        CVec3 const centre = (Corner(m, t.a) + Corner(m, t.b) + Corner(m, t.c)) * (1.0f / 3.0f);
        EXPECT_GT(Dot(TriangleNormal(m, t), centre - middle), 0.0f) << "triangle " << i;
    }
    ASSERT_EQ(edges.size(), 12u);
    for (auto const& [edge, uses] : edges) {
        EXPECT_EQ(uses, 1);
        EXPECT_EQ(edges.count({edge.second, edge.first}), 1u);
    }
}

TEST(FreeMeshShapes, VertexNormalsAreTheirTrianglesSummedAndUnit)
{
    // The pyramid's own normals point from (0, 0.5, 0); summed from its
    // faces they still point out of it, at unit length.
    CFreeMesh pyramid;
    pyramid.InitAsPyramid();
    for (long i = 0; i < 4; ++i)
        pyramid.GetVertices()[i].normal = CVec3(0, 0, 0);
    pyramid.CalcVertNormals();
    CVec3 const middle = Centroid(pyramid);
    for (uint32_t i = 0; i < 4; ++i) {
        CVec3 const n = pyramid.GetVertices()[i].normal;
        EXPECT_NEAR(Length(n), 1.0f, 1e-6f) << i;
        EXPECT_GT(Dot(n, Corner(pyramid, i) - middle), 0.0f) << i;
    }

    // A flat fan of triangles of very different sizes: every vertex faces
    // the fan's side, whatever it held before; a vertex of no triangle is
    // left without a normal.
    CFreeMesh fan;
    fan.AllocateInternalBuffers(5, 3);
    for (CVec3 p : {CVec3(0, 0, 2), CVec3(10, 0, 2), CVec3(10, 1, 2), CVec3(0, 0.01f, 2), CVec3(5, 5, 5)})
        fan.AddVert(SIMPLEVERTEX(p, CVec3(1, 2, 3)));
    fan.AddTri(CMorvaTri(0, 1, 2));
    fan.AddTri(CMorvaTri(0, 2, 3));
    fan.AddTri(CMorvaTri(1, 2, 3));
    fan.CalcVertNormals();
    for (uint32_t i = 0; i < 4; ++i) {
        CVec3 const n = fan.GetVertices()[i].normal;
        EXPECT_NEAR(n.x, 0.0f, 1e-6f) << i;
        EXPECT_NEAR(n.y, 0.0f, 1e-6f) << i;
        EXPECT_NEAR(n.z, 1.0f, 1e-6f) << i;
    }
    EXPECT_EQ(fan.GetVertices()[4].normal, CVec3(0, 0, 0));
}

TEST(FreeMeshShapes, VertexUVsAreTwiceTheNormalsXAndYPlusOne)
{
    struct Case {
        CVec3 normal;
        CVec2 uv;
    } const cases[] = {
        {CVec3(0, 0, 1), CVec2(1, 1)},
        {CVec3(0.5f, -0.25f, 0.8f), CVec2(2, 0.5f)},
        {CVec3(-1, 0, 0), CVec2(-1, 1)},
    };
    CFreeMesh m;
    m.AllocateInternalBuffers(3, 0);
    for (Case const& c : cases)
        m.AddVert(SIMPLEVERTEX(CVec3(0, 0, 0), c.normal));
    m.CalcVertUVs();
    for (long i = 0; i < 3; ++i)
        EXPECT_EQ(m.GetVertices()[i].uv, cases[i].uv) << i;
}

} // namespace
