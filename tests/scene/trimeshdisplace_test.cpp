// Displacement of a render mesh by its Morva map, and smoothing.
#include "foundation/FilePaths.h"
#include "mesh/ImageSet.h"
#include "render/BitmapFile.h"
#include "render/GLDevice.h"
#include "scene/Material.h"
#include "scene/ObjProperties.h"
#include "scene/TriMesh.h"
#include "support/TraceRecorder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <limits>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

float const kNaN = std::numeric_limits<float>::quiet_NaN();
float const kInf = std::numeric_limits<float>::infinity();

// A mesh that records vertex 0's position each time a pass ends, as a
// primitive would recompute its normals or weld its seam there.
class CPassRecordingMesh : public CTriMesh {
public:
    void RegularQuadCalcNormals(bool recompute) override
    {
        EXPECT_FALSE(recompute);
        displacementPasses.push_back(GetVertices()[0].position);
    }
    void Stitch() override { smoothingPasses.push_back(GetVertices()[0].position); }

    std::vector<CVec3> displacementPasses;
    std::vector<CVec3> smoothingPasses;
};

// A grid of (u + 1) x (v + 1) vertices, vertex r * (u + 1) + c at
// place(c, r), with texture coordinate (c / u, r / v) and normal +z.
void MakeGrid(CTriMesh& mesh, int u, int v, std::function<CVec3(int, int)> const& place)
{
    mesh.AllocateInternalBuffers(long(u + 1) * (v + 1), 2L * u * v);
    for (int r = 0; r <= v; ++r)
        for (int c = 0; c <= u; ++c) {
            SIMPLEVERTEX s(place(c, r), CVec3(0, 0, 1));
            s.uv = CVec2(float(c) / float(u), float(r) / float(v));
            mesh.AddVert(s);
        }
    for (int r = 0; r < v; ++r)
        for (int c = 0; c < u; ++c) {
            auto const i = uint32_t(r * (u + 1) + c);
            mesh.AddQuad(CMorvaQuad(i, i + 1, i + uint32_t(u) + 1, i + uint32_t(u) + 2));
        }
}

void MakeTriangle(CTriMesh& mesh, CVec3 const& a, CVec3 const& b, CVec3 const& c)
{
    mesh.AllocateInternalBuffers(3, 1);
    for (CVec3 const& p : {a, b, c})
        mesh.AddVert(SIMPLEVERTEX(p, CVec3(0, 0, 1)));
    mesh.AddTri(CMorvaTri(0, 1, 2));
}

// A device texture whose texel (x, y) has value(x, y) in its first byte.
struct STestMap {
    STestMap(int w, int h, std::function<unsigned char(int, int)> const& value)
        : texture(CreateTexture(CPoint(w, h)))
    {
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                for (int k = 0; k < 4; ++k)
                    texture->GetPixels()[(y * w + x) * 4 + k] = k == 0 ? value(x, y) : 0x5A;
    }
    ~STestMap() { texture->Release(); }
    SGLTexture* texture;
};

// Fills the mesh's device buffers, so that it starts clean.
void MakeClean(CTriMesh& mesh)
{
    SGLDevice device;
    SGLDevice* const saved = gD3D;
    gD3D = &device;
    ASSERT_EQ(mesh.RebuildRenderMesh(), 1);
    ASSERT_FALSE(mesh.IsDirty());
    gD3D = saved;
}

void ExpectNear(CVec3 const& got, CVec3 const& want, float eps, std::string const& what)
{
    EXPECT_NEAR(got.x, want.x, eps) << what;
    EXPECT_NEAR(got.y, want.y, eps) << what;
    EXPECT_NEAR(got.z, want.z, eps) << what;
}

}  // namespace

// With no offset and a unit normal along z, a vertex rises by exactly the
// brightness read at its texture coordinate.
TEST(TriMeshDisplace, SamplingStaysOnTheMapWhateverTheCoordinate)
{
    // Row 0 holds the column number, row 1 its mirror.
    STestMap map(256, 2, [](int x, int y) { return (unsigned char)(y == 0 ? x : 255 - x); });
    struct {
        float u, v;
        float brightness;  // in texel units
    } const cases[] = {
        {1.0f, 0.0f, 255.0f},           // u = 1 reads the last column for both texels
        {0.5f, 0.0f, 128.0f},
        {128.5f / 256.0f, 0.0f, 128.5f},  // halfway between two columns
        {0.25f, 0.25f, 127.5f},         // halfway between the two rows
        {0.25f, 1.0f, 191.0f},
        {0.25f, 0.75f, 191.0f},         // the last row blends only with itself
        {-0.5f, 0.0f, 0.0f},            // off the map: the nearest edge
        {-1e30f, 0.0f, 0.0f},
        {-kInf, 0.0f, 0.0f},
        {1.5f, 0.0f, 255.0f},
        {1e30f, 0.0f, 255.0f},
        {kInf, 0.0f, 255.0f},
        {kNaN, 0.0f, 0.0f},
        {0.25f, kNaN, 64.0f},
        {0.25f, -3.0f, 64.0f},
        {0.25f, 7.0f, 191.0f},
    };
    for (auto const& c : cases) {
        CPassRecordingMesh mesh;
        mesh.AllocateInternalBuffers(1, 0);
        SIMPLEVERTEX v(CVec3(1, 2, 3), CVec3(0, 0, 1));
        v.uv = CVec2(c.u, c.v);
        mesh.AddVert(v);
        mesh.ApplyDisplacementMap(1.0f, 0.0f, map.texture);
        ASSERT_EQ(mesh.displacementPasses.size(), 1u);
        CVec3 const p = mesh.GetVertices()[0].position;
        EXPECT_NEAR(p.z - 3.0f, c.brightness / 255.0f, 1e-5f) << c.u << ", " << c.v;
        EXPECT_EQ(p.x, 1.0f);
        EXPECT_EQ(p.y, 2.0f);
    }
}

// With the mapping's offset of -0.5: mid grey stays, white goes out and
// black in by half the amount, along the stored (unnormalised) normal.
TEST(TriMeshDisplace, GreyLevelsMoveAlongTheNormal)
{
    STestMap white(4, 4, [](int, int) { return 255; });
    STestMap black(4, 4, [](int, int) { return 0; });
    // Texels 127 and 128 side by side: their blend at u = 0.25 is mid grey.
    STestMap grey(2, 1, [](int x, int) { return (unsigned char)(127 + x); });
    CVec3 const normal(0.0f, 0.6f, 0.8f);
    struct {
        SGLTexture* map;
        float u;
        float amount;
        CVec3 normal;
        CVec3 move;
    } const cases[] = {
        {white.texture, 0.3f, 0.4f, normal, normal * 0.2f},
        {black.texture, 0.3f, 0.4f, normal, normal * -0.2f},
        {white.texture, 0.3f, -0.4f, normal, normal * -0.2f},
        {grey.texture, 0.25f, 2.0f, normal, CVec3(0, 0, 0)},
        {white.texture, 0.3f, 1.0f, CVec3(0, 2, 0), CVec3(0, 1, 0)},  // not renormalised
    };
    for (auto const& c : cases) {
        CTriMesh mesh;
        MakeTriangle(mesh, CVec3(1, 1, 1), CVec3(2, 1, 1), CVec3(1, 2, 1));
        for (long i = 0; i < 3; ++i) {
            mesh.GetVertices()[i].normal = c.normal;
            mesh.GetVertices()[i].uv = CVec2(c.u, 0.5f);
        }
        MakeClean(mesh);
        mesh.ApplyDisplacementMap(c.amount, -0.5f, c.map);
        EXPECT_TRUE(mesh.IsDirty());
        ExpectNear(mesh.GetVertices()[0].position, CVec3(1, 1, 1) + c.move, 1e-6f, "vertex 0");
        ExpectNear(mesh.GetVertices()[2].position, CVec3(1, 2, 1) + c.move, 1e-6f, "vertex 2");
    }
}

TEST(TriMeshDisplace, NoMapOrBadAmountChangesNothing)
{
    STestMap white(2, 2, [](int, int) { return 255; });
    struct {
        SGLTexture* map;
        float amount;
        float offset;
    } const cases[] = {
        {nullptr, 1.0f, -0.5f}, {white.texture, kNaN, -0.5f}, {white.texture, kInf, -0.5f},
        {white.texture, 1.0f, kNaN},
    };
    for (auto const& c : cases) {
        CPassRecordingMesh mesh;
        MakeTriangle(mesh, CVec3(0, 0, 0), CVec3(1, 0, 0), CVec3(0, 1, 0));
        mesh.ApplyDisplacementMap(c.amount, c.offset, c.map);
        EXPECT_TRUE(mesh.displacementPasses.empty());
        EXPECT_EQ(mesh.GetVertices()[0].position, CVec3(0, 0, 0));
    }
}

// Materials load their maps from a scratch working root: the shipped
// default Morva map and a map of the user's own, both white.
class MorvaMappingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        char old[4096];
        ASSERT_NE(getcwd(old, sizeof old), nullptr);
        m_old = old;
        std::string base = ::testing::TempDir() + "displace_XXXXXX";
        ASSERT_NE(mkdtemp(base.data()), nullptr);
        m_base = base;
        m_root = base.c_str();
        m_savedRoot = gp_working_root;
        gp_working_root = &m_root;
        for (char const* name : {"maps_default.BMP", "baselights_default.BMP", "highlights_default.BMP",
                                 "maps_white.BMP", "maps_defaultmorva.BMP", "bumps.bmp"})
            WriteWhite(m_base + "/" + name);
        ASSERT_TRUE(ChangeToWorkingRoot());
    }
    void TearDown() override
    {
        gp_working_root = m_savedRoot;
        ASSERT_EQ(chdir(m_old.c_str()), 0);
        std::system(("rm -rf '" + m_base + "'").c_str());
    }
    static void WriteWhite(std::string const& path)
    {
        unsigned char pixels[8] = {255, 255, 255, 255, 255, 255, 0, 0};
        ASSERT_TRUE(WriteBMP(path.c_str(), pixels, 2, 1, 8));
    }

    std::string m_old, m_base;
    SString m_root;
    SString* m_savedRoot = nullptr;
};

// Every pass moves a white-mapped vertex by half its share of the amount, so
// the recorded steps show both the pass count and the split.
TEST_F(MorvaMappingTest, PassCountsFollowAmountMapAndStoredCount)
{
    enum EMap { Default, Own, Painted };
    long const defaultSlot = g_imageset.CndLoad("maps_defaultmorva.BMP", "x");
    long const ownSlot = g_imageset.CndLoad("bumps.bmp", "x");
    long const paintedSlot = g_imageset.Clone(defaultSlot);
    ASSERT_NE(paintedSlot, INVALID_IMAGE);
    ASSERT_GE(g_imageset.GetName(paintedSlot).Find("default"), 0);

    struct {
        float amount;
        uint32_t stored;
        EMap map;
        uint32_t passes;
    } const cases[] = {
        {0.0f, 0, Own, 0},
        {0.0f, 3, Own, 3},       // three passes that move nothing
        {0.1f, 0, Default, 0},   // the shipped map does not raise the count
        {0.1f, 2, Default, 2},
        {0.1f, 0, Own, 1},
        {0.1f, 0, Painted, 1},   // a painted copy of the default is the user's
        {-0.4f, 4, Own, 4},
        {1e-10f, 0, Own, 0},     // below the shared epsilon
        {0.1f, 0xFFFFFFFFu, Own, CTriMesh::kMaxDisplacementPasses},
        {0.1f, CTriMesh::kMaxDisplacementPasses + 1, Default, CTriMesh::kMaxDisplacementPasses},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.amount << " " << c.stored << " " << int(c.map));
        CObjProperties props;
        props.SetOPF(OPF_DISPLACEMENT, c.amount);
        props.SetWord1(c.stored);
        CMaterial material;
        material.SetMap(MM_MORVA, c.map == Default ? defaultSlot : c.map == Own ? ownSlot : paintedSlot);

        CPassRecordingMesh mesh;
        MakeTriangle(mesh, CVec3(0, 0, 0), CVec3(1, 0, 0), CVec3(0, 1, 0));
        MakeClean(mesh);
        TraceRecorder trace;
        mesh.ApplyMorvaMapping(&props, &material);
        EXPECT_TRUE(mesh.IsDirty());
        ASSERT_EQ(mesh.displacementPasses.size(), c.passes);
        EXPECT_EQ(trace.Count("passes cut to"), c.stored > CTriMesh::kMaxDisplacementPasses ? 1 : 0);
        EXPECT_EQ(props.GetWord1(), c.stored);
        float const step = c.passes ? c.amount / float(c.passes) * 0.5f : 0.0f;
        for (size_t i = 0; i < mesh.displacementPasses.size(); ++i)
            EXPECT_NEAR(mesh.displacementPasses[i].z, step * float(i + 1), 1e-5f) << i;
    }
}

TEST_F(MorvaMappingTest, MissingMaterialOrMapIsHarmless)
{
    CObjProperties props;
    props.SetWord1(2);
    CPassRecordingMesh mesh;
    MakeTriangle(mesh, CVec3(0, 0, 0), CVec3(1, 0, 0), CVec3(0, 1, 0));
    TraceRecorder trace;
    mesh.ApplyMorvaMapping(&props, nullptr);
    mesh.ApplyMorvaMapping(nullptr, nullptr);
    EXPECT_EQ(trace.Asserts(), 2);

    CMaterial material;
    material.SetMap(MM_MORVA, INVALID_IMAGE);
    mesh.ApplyMorvaMapping(&props, &material);
    EXPECT_TRUE(mesh.displacementPasses.empty());
}

// One triangle: the first pass moves vertex 0 by (mid(B, C) - A) times the
// pass strength, and the pass count is written back.
TEST(TriMeshSmooth, PassCountsAndStrengths)
{
    struct {
        float amount;
        uint32_t passes;
    } const cases[] = {
        {0.005f, 0}, {0.0f, 0}, {-1.0f, 0}, {0.01f, 1}, {0.05f, 1}, {0.25f, 2}, {0.3f, 3},
        {0.99f, 9}, {3.0f, 10}, {1e30f, 10}, {kNaN, 0}, {kInf, 0},
    };
    for (auto const& c : cases) {
        CObjProperties props;
        props.SetOPF(OPF_SMOOTH, c.amount);
        props.SetWord2(77);
        CPassRecordingMesh mesh;
        MakeTriangle(mesh, CVec3(0, 0, 0), CVec3(2, 0, 0), CVec3(0, 4, 0));
        MakeClean(mesh);
        mesh.ApplySmoothing(&props);
        EXPECT_TRUE(mesh.IsDirty());
        EXPECT_EQ(props.GetWord2(), c.passes) << c.amount;
        ASSERT_EQ(mesh.smoothingPasses.size(), c.passes) << c.amount;
        if (c.passes == 0) {
            EXPECT_EQ(mesh.GetVertices()[0].position, CVec3(0, 0, 0));
            continue;
        }
        float const strength = c.amount / float(c.passes);
        ExpectNear(mesh.smoothingPasses[0], CVec3(1, 2, 0) * strength, 1e-5f * std::max(1.0f, strength),
                   std::to_string(c.amount));
    }
}

// Smoothing moves vertices within the surface's plane, leaves the inside of
// an even grid where it is, pulls the border in, and ignores vertices and
// triangles it cannot use.
TEST(TriMeshSmooth, FlatGridStaysFlat)
{
    // The plane z = 0.3x - 0.2y + 1, the grid's columns unevenly spaced.
    auto const plane = [](float x, float y) { return 0.3f * x - 0.2f * y + 1.0f; };
    CTriMesh mesh;
    MakeGrid(mesh, 6, 5, [&](int c, int r) {
        float const x = float(c) + 0.3f * float((c * 7 + r * 3) % 4);
        float const y = float(r) * 1.5f;
        return CVec3(x, y, plane(x, y));
    });
    for (int pass = 0; pass < 10; ++pass)
        mesh.Smooth(0.3f);
    for (long i = 0; i < mesh.GetVertexCount(); ++i) {
        CVec3 const p = mesh.GetVertices()[i].position;
        EXPECT_NEAR(p.z, plane(p.x, p.y), 1e-4f) << i;
    }

    CTriMesh even;
    MakeGrid(even, 4, 4, [](int c, int r) { return CVec3(float(c), float(r), 0.0f); });
    even.Smooth(0.5f);
    ExpectNear(even.GetVertices()[12].position, CVec3(2, 2, 0), 1e-6f, "inside");
    EXPECT_EQ(even.GetVertices()[12].normal, CVec3(0, 0, 0));
    CVec3 const corner = even.GetVertices()[0].position;
    EXPECT_GT(corner.x, 0.0f);
    EXPECT_GT(corner.y, 0.0f);
    EXPECT_EQ(corner.z, 0.0f);
    // The normals hold the moves.
    EXPECT_EQ(even.GetVertices()[0].normal, corner);
}

TEST(TriMeshSmooth, LooseVerticesAndBadTrianglesAreLeftAlone)
{
    CTriMesh mesh;
    mesh.AllocateInternalBuffers(4, 2);
    for (CVec3 const& p : {CVec3(0, 0, 0), CVec3(1, 0, 0), CVec3(0, 1, 0), CVec3(5, 5, 5)})
        mesh.AddVert(SIMPLEVERTEX(p, CVec3(0, 0, 1)));
    mesh.AddTri(CMorvaTri(0, 1, 2));
    mesh.AddTri(CMorvaTri(3, 1, 400));  // an index past the vertices
    mesh.Smooth(1.0f);
    EXPECT_EQ(mesh.GetVertices()[3].position, CVec3(5, 5, 5));
    EXPECT_EQ(mesh.GetVertices()[3].normal, CVec3(0, 0, 0));
    ExpectNear(mesh.GetVertices()[0].position, CVec3(0.5f, 0.5f, 0), 1e-6f, "vertex 0");

    CTriMesh empty;
    empty.Smooth(1.0f);
    EXPECT_TRUE(empty.IsDirty());
}
