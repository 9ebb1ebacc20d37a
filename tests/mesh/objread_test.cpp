// OBJ text: the quad mesh's reader and writer, and the index loader.
#include "mesh/EditMesh.h"
#include "mesh/EditQMesh.h"
#include "mesh/ObjLoader.h"

#include "app/Misc.h"
#include "foundation/SFile.h"
#include "scene/EditBase.h"
#include "support/ItemFolderTest.h"
#include "support/QMeshGrid.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct P4 {
    long a, b, c, d;
};

std::vector<P4> FacePoints(CEditQMesh const& mesh)
{
    std::vector<P4> out;
    for (QFace const& f : mesh.Faces())
        out.push_back({f.p0, f.p1, f.p2, f.p3});
    return out;
}

bool operator==(P4 const& x, P4 const& y) { return x.a == y.a && x.b == y.b && x.c == y.c && x.d == y.d; }
std::ostream& operator<<(std::ostream& os, P4 const& p)
{
    return os << "(" << p.a << "," << p.b << "," << p.c << "," << p.d << ")";
}

// Every face corner names a point and a UV point bound to that point.
void ExpectConsistent(CEditQMesh const& mesh)
{
    long const np = mesh.Points().GetSize();
    long const nu = mesh.UVPoints().GetSize();
    for (QUVPoint const& uv : mesh.UVPoints()) {
        EXPECT_GE(uv.index, 0);
        EXPECT_LT(uv.index, np);
    }
    for (QFace const& f : mesh.Faces()) {
        long const p[4] = {f.p0, f.p1, f.p2, f.p3};
        long const t[4] = {f.uv0, f.uv1, f.uv2, f.uv3};
        for (int i = 0; i < 4; ++i) {
            ASSERT_GE(p[i], 0);
            ASSERT_LT(p[i], np);
            ASSERT_GE(t[i], 0);
            ASSERT_LT(t[i], nu);
            EXPECT_EQ(mesh.UVPoints()[t[i]].index, p[i]);
        }
    }
    for (QPoint const& p : mesh.Points())
        EXPECT_TRUE(std::isfinite(p.base.x) && std::isfinite(p.base.y) && std::isfinite(p.base.z));
}

class ObjText : public ItemFolderTest {
protected:
    std::string Write(std::string const& text, char const* name = "in.obj")
    {
        std::string const path = (m_dir / name).string();
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }
    void Read(CEditQMesh& mesh, std::string const& text)
    {
        SStdioFile file;
        ASSERT_TRUE(file.Open(Write(text).c_str(), SStdioFile::modeRead));
        mesh.InitFromFile(file);
    }
    std::string Export(CEditQMesh& mesh, long* counters)
    {
        std::string const path = (m_dir / "out.obj").string();
        {
            SStdioFile file;
            EXPECT_TRUE(file.Open(path.c_str(), SStdioFile::modeWrite));
            mesh.ExportOBJ(file, &counters[0], &counters[1], &counters[2]);
            EXPECT_EQ(file.Close(), 0);
        }
        std::ifstream in(path, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

    CMisc misc; // option bytes
};

// ---------------------------------------------------------------------------
using ObjRead = ObjText;

TEST_F(ObjRead, TriangleIsReversedWithZNegatedAndUVPointsFromPoints)
{
    CEditQMesh mesh;
    Read(mesh, "v 0 0 0\nv 1 0 0\nv\t1 1 0.5\nf 1 2 3\n");
    ASSERT_EQ(mesh.Points().GetSize(), 3);
    EXPECT_FLOAT_EQ(mesh.Points()[2].base.z, -0.5f);
    ASSERT_EQ(FacePoints(mesh), (std::vector<P4>{{2, 1, 0, 0}}));
    ASSERT_EQ(mesh.UVPoints().GetSize(), 3);
    for (QUVPoint const& uv : mesh.UVPoints()) {
        EXPECT_EQ(uv.flags, uint32_t{QUVF_FROM_POINT});
        EXPECT_EQ(uv.uv.x, 0.0f);
        EXPECT_EQ(uv.uv.y, 0.0f);
    }
    ExpectConsistent(mesh);
}

TEST_F(ObjRead, FaceLinesTable)
{
    std::string const five = "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nv -1 1 0\n";
    struct Case {
        char const* name;
        std::string text;
        std::vector<P4> faces;
        long uvPoints;
    } const cases[] = {
        {"five corners: quad then fan triangle", five + "f 1 2 3 4 5\n", {{3, 2, 1, 0}, {4, 3, 0, 0}}, 5},
        {"normal numbers ignored", five + "vn 0 0 1\nf 1//1 2//1 3//1\n", {{2, 1, 0, 0}}, 3},
        {"tabs between words", five + "f\t1\t2\t3\t4\n", {{3, 2, 1, 0}}, 4},
        {"corner naming no position makes no face", five + "f 1 2 6\nf 1 2 3 4 9\nf 1 2 3\n", {{2, 1, 0, 0}}, 3},
        {"comment after corners: corners read count", five + "f 1 2 3 #4\n", {{2, 1, 0, 0}}, 3},
        {"dot and high byte end the line", five + "f 1 2 .3\nf 1 2 3 \xc3\xa9\n", {{2, 1, 0, 0}}, 3},
        {"two corners make nothing", five + "f 1 2\n", {}, 0},
        {"texture number out of range counts as absent", five + "vt 0.5 0.5\nf 1/1 2/7 3/0\n", {{2, 1, 0, 0}}, 3},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        CEditQMesh mesh;
        Read(mesh, c.text);
        EXPECT_EQ(FacePoints(mesh), c.faces);
        EXPECT_EQ(mesh.UVPoints().GetSize(), c.uvPoints);
        ExpectConsistent(mesh);
    }
}

TEST_F(ObjRead, SharedTextureNumbersAndUnusedOnes)
{
    CEditQMesh mesh;
    Read(mesh, "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\n"
               "vt 0.25 0.75\nvt 1 0\nvt 0 1\nvt 0.5 0.5\n"
               "f 1/1 2/2 3/3\nf 4/1 3/3 2/2\n");
    // vt 4 is used by no face: bound to point 0. vt 1 is bound to point 0 by
    // the first face, so the second face's corner on point 3 gets a copy.
    ASSERT_EQ(mesh.UVPoints().GetSize(), 5);
    QUVPoint const& copy = mesh.UVPoints()[4];
    EXPECT_EQ(copy.index, 3);
    EXPECT_FLOAT_EQ(copy.uv.x, 0.25f);
    EXPECT_FLOAT_EQ(copy.uv.y, 0.25f); // v flipped
    EXPECT_EQ(mesh.UVPoints()[3].index, 0);
    EXPECT_EQ(mesh.Faces()[1].uv2, 4); // reversed: the file's first corner is last
    ExpectConsistent(mesh);
}

TEST_F(ObjRead, HostileNumbersAndLines)
{
    CEditQMesh mesh;
    std::string longFace = "f";
    for (int i = 0; i < 150; ++i)
        longFace += " 1 2 3 4"; // 1,201 characters: the tail must not become a line
    Read(mesh, "v nan inf -inf\nv 1e39 2,5 0x10\nv 1 1 1\nv 1 0 1\n" + longFace +
                   "\nvt nan 1\nf 99999999999999999999999 1 2\nf 1/99999999999999999999 2 3\n");
    ASSERT_EQ(mesh.Points().GetSize(), 4);
    EXPECT_EQ(mesh.Points()[0].base.x, 0.0f);
    EXPECT_EQ(mesh.Points()[0].base.y, 0.0f);
    EXPECT_EQ(mesh.Points()[1].base.x, 0.0f);
    EXPECT_EQ(mesh.Points()[1].base.y, 2.0f);
    // 600 corners: one quad and 596 fan triangles, of which every other
    // repeats the first corner and is left out; one triangle after.
    EXPECT_EQ(mesh.Faces().GetSize(), 1 + 298 + 1);
    ExpectConsistent(mesh);
}

TEST_F(ObjRead, TextureLinesWithoutPointsAreDropped)
{
    CEditQMesh mesh;
    Read(mesh, "vt 0 0\nvt 1 1\nf 1/1 2/2 3/2\n");
    EXPECT_EQ(mesh.Points().GetSize(), 0);
    EXPECT_EQ(mesh.UVPoints().GetSize(), 0);
    EXPECT_EQ(mesh.Faces().GetSize(), 0);
}

// ---------------------------------------------------------------------------
using ObjWrite = ObjText;

TEST_F(ObjWrite, WrittenAndReadBackKeepsShapeFacesAndWinding)
{
    CEditQMesh mesh;
    MakeQMeshGrid(mesh, 3);
    for (long i = 0; i < mesh.Points().GetSize(); ++i)
        mesh.Points()[i].base.z = 0.125f * float(i % 5);
    QFace triangle(0, 5, 1, 0, 5, 1);
    mesh.Faces().Add(triangle);
    mesh.Rebuild();
    long counters[3] = {1, 1, 1};
    std::string const text = Export(mesh, counters);
    EXPECT_EQ(counters[0], 1 + 16);
    EXPECT_EQ(counters[1], 1 + 16);
    EXPECT_EQ(counters[2], 1);

    CEditQMesh back;
    Read(back, text);
    ASSERT_EQ(back.Points().GetSize(), mesh.Points().GetSize());
    for (long i = 0; i < mesh.Points().GetSize(); ++i) {
        EXPECT_NEAR(back.Points()[i].base.x, mesh.Points()[i].base.x, 1e-4f);
        EXPECT_NEAR(back.Points()[i].base.y, mesh.Points()[i].base.y, 1e-4f);
        EXPECT_NEAR(back.Points()[i].base.z, mesh.Points()[i].base.z, 1e-4f);
    }
    EXPECT_EQ(FacePoints(back), FacePoints(mesh));
    ASSERT_EQ(back.UVPoints().GetSize(), mesh.UVPoints().GetSize());
    for (long i = 0; i < mesh.UVPoints().GetSize(); ++i) {
        EXPECT_NEAR(back.UVPoints()[i].uv.x, mesh.UVPoints()[i].uv.x, 1e-3f);
        EXPECT_NEAR(back.UVPoints()[i].uv.y, mesh.UVPoints()[i].uv.y, 1e-3f);
    }
    ExpectConsistent(back);
}

TEST_F(ObjWrite, SymmetricalMeshIsWrittenTwiceMirroredInX)
{
    CEditQMesh mesh;
    MakeQMeshGrid(mesh, 1);
    mesh.Rebuild();
    mesh.SetFlag(EF_SYMMETRICAL, true);
    long counters[3] = {5, 7, 9};
    std::string const text = Export(mesh, counters);
    EXPECT_EQ(counters[0], 5 + 8);
    EXPECT_EQ(counters[1], 7 + 8);
    EXPECT_EQ(counters[2], 9);
    std::string const o = "o " + std::string(mesh.GetName().c_str()) + "\n\n";
    size_t const first = text.find(o);
    size_t const second = text.find(o, first + 1);
    ASSERT_NE(first, std::string::npos);
    ASSERT_NE(second, std::string::npos);
    EXPECT_NE(text.find("f 7/9 8/10 6/8 5/7\n\n"), std::string::npos) << text;
    EXPECT_NE(text.find("f 9/11 10/12 12/14 11/13\n\n", second), std::string::npos) << text;
    EXPECT_NE(text.find("v -1 0 0\n", second), std::string::npos) << text;
}

TEST_F(ObjWrite, EmptyMeshWritesNothing)
{
    CEditQMesh mesh;
    long counters[3] = {3, 4, 5};
    EXPECT_EQ(Export(mesh, counters), "");
    EXPECT_EQ(counters[0], 3);
    EXPECT_EQ(counters[1], 4);
    EXPECT_EQ(counters[2], 5);
}

// ---------------------------------------------------------------------------
using ObjLoader = ObjText;

TEST_F(ObjLoader, FacesTable)
{
    std::string const four = "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nvn 0 0 1\nvn 0 1 0\nvn 1 0 0\nvt 0 0\n";
    struct Case {
        char const* name;
        std::string text;
        std::vector<std::vector<long>> tris; // position indices
        long leftOut = 0;
    } const cases[] = {
        {"fan", four + "f 1 2 3 4\n", {{0, 1, 2}, {0, 2, 3}}},
        {"tab", four + "f\t1\t2\t3\n", {{0, 1, 2}}},
        {"a face naming a record not read comes in not at all",
         four + "f 1 2 3 5 4\nf 1/2 2 3\nf 1//4 2 3\nf 0 1 2\nf -5 1 2\nf 1 2 3\n", {{0, 1, 2}}, 5},
        {"relative corners count back from the last record read", four + "f -4/-1/-1 -3//-2 -2/1 -1\n",
         {{0, 1, 2}, {0, 2, 3}}},
        {"byte-order mark", "\xEF\xBB\xBF" + four + "f 1 2 3\n", {{0, 1, 2}}},
        {"comment ends the face", four + "f 1 2 3 # 4\n", {{0, 1, 2}}},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        CObjLoader loader;
        loader.Load(Write(c.text).c_str());
        std::vector<std::vector<long>> got;
        for (auto const& t : loader.tris) {
            std::vector<long> tri;
            for (long v : t.v) {
                EXPECT_GE(v, 0);
                EXPECT_LT(v, long(loader.verts.size()));
                tri.push_back(loader.verts[size_t(v)].position);
            }
            got.push_back(tri);
        }
        EXPECT_EQ(got, c.tris);
        EXPECT_EQ(loader.facesLeftOut, c.leftOut);
    }
}

TEST_F(ObjLoader, CornerFormsAndLongLines)
{
    CObjLoader loader;
    std::string text = "v 0 0 0\nv 1 0 0\nv 1 1 0\nvn 0 0 1\nvn 0 1 0\nvn 1 0 0\nvt 0.5 0.25 7\n"
                       "f 1//3 2/1/1 3/1\nf";
    for (int i = 0; i < 60; ++i)
        text += " 1 2 3 1 2"; // a 601-character face line: one line, one fan
    loader.Load(Write(text + "\n").c_str());
    ASSERT_GE(loader.verts.size(), 3u);
    EXPECT_EQ(loader.verts[0].uv, -1);
    EXPECT_EQ(loader.verts[0].normal, 2);
    EXPECT_EQ(loader.verts[1].uv, 0);
    EXPECT_EQ(loader.verts[1].normal, 0);
    EXPECT_EQ(loader.verts[2].normal, -1);
    EXPECT_FLOAT_EQ(loader.uvs[0].y, 0.25f);
    EXPECT_EQ(loader.tris.size(), 1u + 298u);
}

TEST_F(ObjLoader, CornerWindowShareWithinLast500)
{
    CObjLoader loader;
    long const first = loader.AddOBJVert(OBJVert{0, -1, -1});
    for (long i = 1; i <= 499; ++i)
        loader.AddOBJVert(OBJVert{i, -1, -1});
    EXPECT_EQ(loader.AddOBJVert(OBJVert{0, -1, -1}), first); // 499 corners later
    loader.AddOBJVert(OBJVert{500, -1, -1});
    loader.AddOBJVert(OBJVert{501, -1, -1});
    EXPECT_EQ(loader.AddOBJVert(OBJVert{0, -1, -1}), 502); // 501 corners later
    EXPECT_EQ(loader.AddOBJVert(OBJVert{0, -1, -1}), 502);
}

TEST_F(ObjLoader, PlainMeshReadsTheSameCorners)
{
    // A quad with a uv past the map and one normal given: the fan's two
    // triangles over four corners.
    std::string const text = "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nvt 0 0\nvt 1.5 0.25\nvn 0 1 0\n"
                             "f 1/1 2/2 3/1/1 4\n";
    CEditMesh mesh;
    SStdioFile file;
    ASSERT_TRUE(file.Open(Write(text).c_str(), SStdioFile::modeRead));
    mesh.InitFromFile(file);
    CFreeMesh const& m = mesh.GetFreeMesh();
    ASSERT_EQ(m.GetVertexCount(), 4);
    ASSERT_EQ(m.GetTriangleCount(), 2);
    EXPECT_EQ(m.GetTris()[1], CMorvaTri(0, 2, 3));
    EXPECT_EQ(m.GetVertices()[0].uv, CVec2(0, 1));
    EXPECT_EQ(m.GetVertices()[1].uv, CVec2(1, 0.75f)); // u clamped
    EXPECT_EQ(m.GetVertices()[3].uv, CVec2(0, 0));     // none given
    EXPECT_EQ(m.GetVertices()[2].normal, CVec3(0, 1, 0));
    // Made from the triangles where the file gave none.
    EXPECT_NEAR(m.GetVertices()[0].normal.z, 1.0f, 1e-6f);
    EXPECT_NEAR(m.GetVertices()[3].normal.z, 1.0f, 1e-6f);
    EXPECT_FLOAT_EQ(mesh.GetBBox()->max.x, 1.0f);
}

} // namespace
