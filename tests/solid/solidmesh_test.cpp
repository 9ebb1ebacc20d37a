#include "mesh/EditQMesh.h"
#include "scene/MessageRouter.h"
#include "scene/Scene.h"
#include "scene/UndoManager.h"
#include "solid/DialogSolid.h"
#include "solid/EditSolid.h"
#include "solid/SolidMesh.h"
#include "solid/SolidModel.h"
#include "support/TraceRecorder.h"
#include "SolidTestItems.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <unistd.h>

namespace {

// Six times the signed volume of the faces' triangles (a, b, c), (a, c, d).
double Volume6(const std::vector<CVec3>& p, const std::vector<nsSolid::CFace>& faces)
{
    double v = 0;
    auto tri = [&](int32_t a, int32_t b, int32_t c) { v += Dot(p[size_t(a)], Cross(p[size_t(b)], p[size_t(c)])); };
    for (const auto& f : faces) {
        tri(f.a, f.b, f.c);
        tri(f.a, f.c, f.d);
    }
    return v;
}


struct UseCubes {
    UseCubes() { g_UseCubes = 1; }
    ~UseCubes() { g_UseCubes = 0; }
};

} // namespace

// ---------------------------------------------------------------------------
// The mesher

TEST(SolidMeshBuild, OneCellAndTwoCells)
{
    CSolid s;
    s.Init(16, 12, 12);
    s.Set(5, 5, 5);
    s.AddVox(5, 5, 5, CVec3(5.3f, 5.4f, 5.6f), CVec3(0, 0, 1));
    nsSolid::CMesh m;
    m.BuildSolid(s, 1.0f);
    EXPECT_EQ(m.Faces().size(), 6u);
    ASSERT_EQ(m.Points().size(), 8u);
    for (const CVec3& p : m.Points())
        EXPECT_EQ(p, CVec3(5.3f, 5.4f, 5.6f));
    {
        UseCubes cubes;
        m.BuildSolid(s, 1.0f);
        double const v = Volume6(m.Points(), m.Faces());
        EXPECT_NEAR(std::fabs(v), 6.0, 1e-9);
        for (const CVec3& p : m.Points())
            for (int a = 0; a < 3; ++a)
                EXPECT_TRUE(p[a] == 5.0f || p[a] == 6.0f);
    }
    s.Set(6, 5, 5);
    m.BuildSolid(s, 1.0f);
    EXPECT_EQ(m.Faces().size(), 10u);
    EXPECT_EQ(m.Points().size(), 12u);
    EXPECT_TRUE(Watertight(m.Faces()));
}

TEST(SolidMeshBuild, EmptySolidsMeshToNothing)
{
    CSolid none;
    nsSolid::CMesh m;
    m.BuildSolid(none, 1.0f);
    EXPECT_TRUE(m.Points().empty());
    EXPECT_TRUE(m.Faces().empty());
    CSolid cleared;
    cleared.Init(8, 8, 8);
    m.BuildSolid(cleared, 1.0f);
    EXPECT_TRUE(m.Faces().empty());

    CEditSolid item;
    EXPECT_EQ(item.NumExportTris(), 0);
    EXPECT_EQ(item.NumExportVerts(), 0);
    EXPECT_EQ(item.ConvertToMesh(), nullptr);
}

TEST(SolidMeshBuild, RandomShapesAreWatertightAndWoundAlike)
{
    std::mt19937 rng(5);
    std::uniform_real_distribution<float> u(-1.0f, 1.0f);
    int positive = 0, negative = 0;
    for (int run = 0; run < 6; ++run) {
        std::vector<std::unique_ptr<SoupItem>> items;
        std::list<CEditItem*> list;
        for (int k = 0; k < 3; ++k) {
            CVec3 const c(u(rng), u(rng), u(rng));
            if (k & 1)
                items.emplace_back(MakeBox(c, c + CVec3(0.6f + u(rng) * 0.3f, 0.5f, 0.7f)));
            else
                items.emplace_back(MakeIcosphere(2, 0.4f + 0.2f * u(rng), c));
            list.push_back(items.back().get());
        }
        CEditSolid solid;
        solid.SetCellSize(0.06f);
        solid.SolidFromItems(list);
        CSolid& g = solid.GetSolid();
        // A few random cuts make holes, overhangs and cells that touch at
        // edges only.
        for (int k = 0; k < 12; ++k)
            g.Clear(rng() % g.Width(), rng() % g.Height(), rng() % g.Depth());
        for (bool cubes : {false, true}) {
            g_UseCubes = cubes;
            nsSolid::CMesh m;
            m.BuildSolid(g, 1.0f);
            g_UseCubes = 0;
            ASSERT_GT(m.Faces().size(), 100u);
            EXPECT_TRUE(Watertight(m.Faces())) << "run " << run;
            double const v = Volume6(m.Points(), m.Faces());
            (v > 0 ? positive : negative) += 1;
            if (cubes) {
                long set = 0;
                for (long z = 0; z < g.Depth(); ++z)
                    for (long y = 0; y < g.Height(); ++y)
                        for (long x = 0; x < g.Width(); ++x)
                            set += g.Inside(x, y, z);
                EXPECT_NEAR(std::fabs(v) / 6.0, double(set), 1e-6 * double(set));
            }
        }
    }
    EXPECT_TRUE(positive == 0 || negative == 0) << positive << " positive, " << negative << " negative";
}

TEST(SolidMeshBuild, SaveWritesPointsUvsAndReversedFaces)
{
    nsSolid::CMesh m;
    CSolid s;
    s.Init(8, 4, 4);
    m.BuildSolid(s, 1.0f); // source width 8, height 4
    for (int i = 0; i < 10; ++i)
        m.Points().push_back(CVec3(float(i), 2.0f, 4.0f));
    m.AddFace(3, 3, 7, 9);
    m.AddFaceR(0, 1, 2, 3);
    char path[] = "/tmp/morva-mesh-XXXXXX";
    int const fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    close(fd);
    ASSERT_TRUE(m.Save(path));
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    std::remove(path);
    std::string const s1 = text.str();
    EXPECT_EQ(s1.rfind("m v: 10 f: 2\n", 0), 0u);
    EXPECT_NE(s1.find("v 0.1250 0.2500 0.5000\n"), std::string::npos);
    EXPECT_NE(s1.find("vt 0.1250 0.5000\n"), std::string::npos);
    EXPECT_NE(s1.find("f 10/10 8/8 4/4\n"), std::string::npos);
    EXPECT_NE(s1.find("f 1/1 2/2 3/3 4/4\n"), std::string::npos);
    EXPECT_FALSE(m.Save("/nonexistent-folder/x.obj"));
}

// ---------------------------------------------------------------------------
// The item's export

TEST(SolidMeshExport, FillBuffersWritesScenePositionsSurfaceNormalsPlanarUvsAndTwoTrianglesAFace)
{
    CEditSolid item;
    item.SetCellSize(0.5f);
    item.SetOffset(CVec3(-1, -2, 0));
    CSolid& g = item.GetSolid();
    g.Init(8, 8, 8);
    g.Set(3, 3, 3);
    g.Set(4, 3, 3);
    UseCubes cubes;
    long const tris = item.NumExportTris(), verts = item.NumExportVerts();
    ASSERT_EQ(tris, 20);
    ASSERT_EQ(verts, 12);
    nsSolid::CMesh m;
    m.BuildSolid(g, 1.0f);
    std::vector<uint32_t> idx(static_cast<size_t>(tris) * 3);
    std::vector<PN_UV_VERTEX> v(static_cast<size_t>(verts));
    item.FillBuffers(idx.data(), v.data(), 100, false);
    for (size_t f = 0; f < m.Faces().size(); ++f) {
        const auto& q = m.Faces()[f];
        uint32_t const want[6] = {uint32_t(q.c), uint32_t(q.b), uint32_t(q.a), uint32_t(q.a), uint32_t(q.d),
                                  uint32_t(q.c)};
        for (int k = 0; k < 6; ++k)
            EXPECT_EQ(idx[f * 6 + k], want[k] + 100);
    }
    // Cells 3 .. 5 in x, 3 .. 4 in y: scene x 1 .. 2, y 0.5 .. 1.
    for (size_t i = 0; i < v.size(); ++i) {
        CVec3 const p = (m.Points()[i] + CVec3(-1, -2, 0)) * 0.5f;
        EXPECT_EQ(CVec3(v[i].x, v[i].y, v[i].z), p);
        EXPECT_FLOAT_EQ(v[i].u, (p.x - 1.0f) / 1.0f);
        EXPECT_FLOAT_EQ(v[i].v, 1.0f - (p.y - 0.5f) / 0.5f);
        // The surface's own normals: each looks out of the block, along
        // every axis the point lies off its centre, and not along the
        // others.
        CVec3 const n(v[i].nx, v[i].ny, v[i].nz), off = p - CVec3(1.5f, 0.75f, 1.75f);
        EXPECT_NEAR(Length(n), 1.0f, 1e-5f);
        for (int a = 0; a < 3; ++a) {
            if (std::fabs(off[a]) < 1e-6f)
                EXPECT_NEAR(n[a], 0.0f, 1e-6f) << i << " axis " << a;
            else
                EXPECT_GT(n[a] * off[a], 0.0f) << i << " axis " << a;
        }
    }
}

TEST(SolidMeshExport, FlatBoxesGiveZeroTextureCoordinates)
{
    CEditSolid item;
    item.SetCellSize(1.0f);
    CSolid& g = item.GetSolid();
    g.Init(8, 8, 8);
    g.Set(2, 2, 2);
    // Every corner pulled onto one voxel: the box is a point.
    g.AddVox(2, 2, 2, CVec3(2.5f, 2.5f, 2.5f), CVec3(0, 0, 1));
    long const tris = item.NumExportTris(), verts = item.NumExportVerts();
    std::vector<uint32_t> idx(static_cast<size_t>(tris) * 3);
    std::vector<PN_UV_VERTEX> v(static_cast<size_t>(verts));
    item.FillBuffers(idx.data(), v.data(), 0, false);
    for (const PN_UV_VERTEX& p : v) {
        EXPECT_EQ(p.u, 0.0f);
        EXPECT_EQ(p.v, 0.0f);
    }
}

TEST(SolidMeshExport, SolidModelFillsAQuadMesh)
{
    std::unique_ptr<CAbstractModel> model(CAbstractModel::Factory());
    auto* solid = dynamic_cast<CSolidModel*>(model.get());
    ASSERT_NE(solid, nullptr);
    MakeTestSolid(solid->GetSolid());
    EXPECT_EQ(solid->GetSolid().Width(), 128);
    CEditQMesh mesh;
    solid->FillMesh(&mesh);
    EXPECT_EQ(mesh.Faces().GetSize(), 0);
    CSolid& g = solid->GetSolid();
    g.Set(3, 3, 3);
    g.Set(3, 4, 3);
    solid->FillMesh(&mesh);
    EXPECT_EQ(mesh.Points().GetSize(), 12);
    EXPECT_EQ(mesh.Faces().GetSize(), 10);
}
