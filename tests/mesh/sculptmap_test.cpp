// The UV rasteriser, the sculpt-map writer (read back by Pillow) and the
// render map.
#include "mesh/EditQMesh.h"
#include "mesh/RenderMap.h"
#include "mesh/UVRaster.h"

#include "app/Misc.h"
#include "scene/Scene.h"
#include "support/ItemFolderTest.h"
#include "support/QMeshGrid.h"
#include "support/RunCommand.h"
#include "support/ScriptedAnswers.h"
#include "support/TraceRecorder.h"

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <limits>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

float const kNaN = std::numeric_limits<float>::quiet_NaN();

// ---------------------------------------------------------------------------
// What the rasteriser's callback saw.

std::vector<std::pair<long, long>>* g_sink = nullptr;
std::vector<CVec3>* g_normals = nullptr;

void Collect(CPoint const& texel, CVec3 const&, CVec3 const& normal)
{
    g_sink->push_back({texel.x, texel.y});
    if (g_normals)
        g_normals->push_back(normal);
}

using Texels = std::multiset<std::pair<long, long>>;

struct Tri {
    float x[3], y[3];
};

Texels Draw(Tri const& t, CPoint size)
{
    std::vector<std::pair<long, long>> seen;
    g_sink = &seen;
    Rasterizer raster(size, Collect);
    Color const c;
    raster.DrawTriangle(c, t.x[0], t.y[0], c, t.x[1], t.y[1], c, t.x[2], t.y[2]);
    g_sink = nullptr;
    return Texels(seen.begin(), seen.end());
}

TEST(UVRaster, TriangleCoversHalfOpenSpansAndRows)
{
    // Right triangle with legs of 4: rows 0..3, row y spans x < 4 - y.
    Texels expected;
    for (long y = 0; y < 4; ++y)
        for (long x = 0; x < 4 - y; ++x)
            expected.insert({x, y});
    EXPECT_EQ(Draw({{0, 4, 0}, {0, 0, 4}}, CPoint(8, 8)), expected);
    // The corners are truncated: the same triangle a little off the grid.
    EXPECT_EQ(Draw({{0.9f, 4.5f, 0.2f}, {0.7f, 0.1f, 4.99f}}, CPoint(8, 8)), expected);
}

TEST(UVRaster, FlatTrianglesDrawNothing)
{
    EXPECT_TRUE(Draw({{0, 5, 3}, {2, 2, 2}}, CPoint(8, 8)).empty());
    EXPECT_TRUE(Draw({{3, 3, 3}, {0, 5, 2}}, CPoint(8, 8)).empty());  // zero width
    EXPECT_TRUE(Draw({{1, 1.5f, 1.2f}, {1, 1.2f, 1.7f}}, CPoint(8, 8)).empty());  // one pixel
}

TEST(UVRaster, ClippedTrianglesDrawExactlyTheirInsideTexels)
{
    // Each triangle drawn into an 8 x 8 target matches the same triangle
    // drawn shifted into a large target, cut to the small one.
    constexpr long kShift = 40;
    Tri const cases[] = {
        {{-4, 4, -4}, {0, 0, 4}},      // off the left
        {{5, 12, 5}, {1, 1, 6}},       // off the right
        {{1, 7, 3}, {-6, 5, 13}},      // off the top and bottom
        {{-20, 30, 4}, {-20, 4, 30}},  // over the whole target
        {{-9, -2, -5}, {1, 1, 6}},     // wholly outside
    };
    for (Tri const& t : cases) {
        Tri shifted = t;
        for (int k = 0; k < 3; ++k) {
            shifted.x[k] += kShift;
            shifted.y[k] += kShift;
        }
        Texels expected;
        for (auto const& [x, y] : Draw(shifted, CPoint(100, 100)))
            if (x >= kShift && x < kShift + 8 && y >= kShift && y < kShift + 8)
                expected.insert({x - kShift, y - kShift});
        EXPECT_EQ(Draw(t, CPoint(8, 8)), expected) << t.x[0] << "," << t.y[0];
    }
}

TEST(UVRaster, NonFiniteAndHugeCornersDrawNothing)
{
    float const inf = std::numeric_limits<float>::infinity();
    for (float bad : {kNaN, inf, -inf, 1e9f, -1e9f}) {
        EXPECT_TRUE(Draw({{bad, 4, 0}, {0, 0, 4}}, CPoint(8, 8)).empty()) << bad;
        EXPECT_TRUE(Draw({{0, 4, 0}, {0, bad, 4}}, CPoint(8, 8)).empty()) << bad;
    }
}

TEST(UVRaster, QuadMeshSweepVisitsEachCoveredTexelOnce)
{
    CEditQMesh mesh;
    MakeQMeshGrid(mesh, 4);
    for (long i = 0; i < mesh.Points().GetCount(); ++i)
        mesh.Points()[i].normal = CVec3(0, 0, 1);
    std::vector<std::pair<long, long>> seen;
    std::vector<CVec3> normals;
    g_sink = &seen;
    g_normals = &normals;
    CPoint size(16, 16);
    mesh.BeginIterateUVPoints(size, Collect);
    CVec3 texel;
    CPoint point;
    EXPECT_FALSE(mesh.IterateUVPoints(point, texel, texel));
    g_sink = nullptr;
    g_normals = nullptr;
    std::set<std::pair<long, long>> const unique(seen.begin(), seen.end());
    EXPECT_EQ(seen.size(), 256u);
    EXPECT_EQ(unique.size(), 256u);
    for (CVec3 const& n : normals)
        EXPECT_NEAR(n.z, 1.0f, 1e-5f);
}

// ---------------------------------------------------------------------------
// Sculpt maps, read back by Pillow.

struct SculptMap {
    int width = 0, height = 0;
    std::vector<std::array<int, 3>> rgb;  // row 0 at the top

    std::array<int, 3> At(int x, int y) const { return rgb[size_t(y) * size_t(width) + size_t(x)]; }
    std::vector<std::array<int, 3>> Covered() const
    {
        std::vector<std::array<int, 3>> out;
        for (auto const& t : rgb)
            if (t != std::array<int, 3>{0, 0, 0})
                out.push_back(t);
        return out;
    }
};

SculptMap ReadWithPillow(std::string const& path)
{
    std::string const script =
        "import sys; from PIL import Image; im = Image.open(sys.argv[1]).convert('RGB'); "
        "print(im.size[0], im.size[1]); "
        "print('\\n'.join('%d %d %d' % p for p in im.getdata()))";
    std::istringstream in(RunCommand("/usr/bin/python3 -c \"" + script + "\" '" + path + "' 2>&1"));
    SculptMap map;
    in >> map.width >> map.height;
    for (std::array<int, 3> t; in >> t[0] >> t[1] >> t[2];)
        map.rgb.push_back(t);
    return map;
}

// The splat's cells overwrite the exact corner values with their means: a
// corner texel lies within a few steps of its corner's bytes.
void ExpectNear(std::array<int, 3> const& texel, std::array<int, 3> const& expected)
{
    for (int k = 0; k < 3; ++k)
        EXPECT_NEAR(texel[k], expected[k], 4) << "channel " << k;
}

class SculptMapTest : public ItemFolderTest {
protected:
    // One quad over uv [0, 0.5]², with corners at (0,0,0), (2,0,0),
    // (2,1,1), (0,1,1): twice as long in x.
    static void MakeQuad(CEditQMesh& mesh)
    {
        CVec3 const p[4] = {{0, 0, 0}, {2, 0, 0}, {2, 1, 1}, {0, 1, 1}};
        CVec2 const uv[4] = {{0, 0}, {0.5f, 0}, {0.5f, 0.5f}, {0, 0.5f}};
        for (int k = 0; k < 4; ++k) {
            long const i = mesh.AddPoint(p[k]);
            mesh.Points()[i].display = p[k];
            QUVPoint u{uv[k], i, 0};
            mesh.UVPoints().Add(u);
        }
        QFace f(0, 1, 2, 3, 0, 1, 2, 3);
        mesh.Faces().Add(f);
    }
    std::string Path(char const* name) const { return (m_dir / name).string(); }

    CMisc misc;  // option bytes
};

TEST_F(SculptMapTest, LongestAxisFillsItsRangeAndUncoveredTexelsStayBlack)
{
    misc.options[OP_UNIFORM_SCULPTIES] = 0;
    CEditQMesh mesh;
    MakeQuad(mesh);
    mesh.ExportSculptie(Path("quad.BMP").c_str());
    SculptMap const map = ReadWithPillow(Path("quad.BMP"));
    ASSERT_EQ(map.width, 128);
    ASSERT_EQ(map.height, 128);
    ASSERT_EQ(map.rgb.size(), 128u * 128u);
    // Corner (0,0,0) scaled by 255/2 around the box: x 0, y and z 63.75.
    ExpectNear(map.At(0, 0), {63, 255, 63});
    // Corner (2,0,0) at uv (0.5, 0): the UV-point pass rounds to texel 64.
    ExpectNear(map.At(64, 0), {63, 0, 63});
    EXPECT_EQ(map.At(100, 100), (std::array<int, 3>{0, 0, 0}));
    EXPECT_EQ(map.At(10, 70), (std::array<int, 3>{0, 0, 0}));

    int lo[3] = {255, 255, 255}, hi[3] = {0, 0, 0};
    for (auto const& t : map.Covered())
        for (int k = 0; k < 3; ++k) {
            lo[k] = std::min(lo[k], t[k]);
            hi[k] = std::max(hi[k], t[k]);
        }
    EXPECT_LE(lo[1], 4);    // green: x fills the range
    EXPECT_GE(hi[1], 251);
    EXPECT_GE(lo[0], 63);   // red (z) and blue (y) only the middle half
    EXPECT_LE(hi[0], 191);
    EXPECT_GE(lo[2], 63);
    EXPECT_LE(hi[2], 191);
    EXPECT_GE(map.Covered().size(), 64u * 64u);
    EXPECT_LE(map.Covered().size(), 65u * 65u);
}

TEST_F(SculptMapTest, UniformSizedFillsEveryRange)
{
    misc.options[OP_UNIFORM_SCULPTIES] = 1;  // the default
    CEditQMesh mesh;
    MakeQuad(mesh);
    mesh.ExportSculptie(Path("quad.BMP").c_str());
    SculptMap const map = ReadWithPillow(Path("quad.BMP"));
    ASSERT_EQ(map.rgb.size(), 128u * 128u);
    ExpectNear(map.At(0, 0), {0, 255, 0});
    ExpectNear(map.At(63, 63), {255, 0, 255});
}

TEST_F(SculptMapTest, FlatAxisMapsToTheMiddle)
{
    // A plate in z = 0: without extent its axis cannot be scaled.
    misc.options[OP_UNIFORM_SCULPTIES] = 1;
    CEditQMesh mesh;
    MakeQMeshGrid(mesh, 2, 3.0f);
    for (long i = 0; i < mesh.Points().GetCount(); ++i)
        mesh.Points()[i].display = mesh.Points()[i].base;
    mesh.ExportSculptie(Path("plate.BMP").c_str());
    SculptMap const map = ReadWithPillow(Path("plate.BMP"));
    ASSERT_EQ(map.rgb.size(), 128u * 128u);
    for (auto const& t : map.rgb)
        ASSERT_EQ(t[0], 127);
}

TEST_F(SculptMapTest, FaceInsideOnePixelWritesOneTexel)
{
    CEditQMesh mesh;
    CVec3 const p[3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    CVec2 const uv[3] = {{10.1f / 128, 20.1f / 128}, {10.3f / 128, 20.1f / 128}, {10.1f / 128, 20.3f / 128}};
    for (int k = 0; k < 3; ++k) {
        long const i = mesh.AddPoint(p[k]);
        mesh.Points()[i].display = p[k];
        QUVPoint u{uv[k], i, 0};
        mesh.UVPoints().Add(u);
    }
    QFace f(0, 1, 2, 0, 1, 2);
    mesh.Faces().Add(f);
    mesh.ExportSculptie(Path("dot.BMP").c_str());
    SculptMap const map = ReadWithPillow(Path("dot.BMP"));
    ASSERT_EQ(map.Covered().size(), 1u);
    EXPECT_NE(map.At(10, 20), (std::array<int, 3>{0, 0, 0}));
}

TEST_F(SculptMapTest, EmptyMeshWritesNoFile)
{
    CEditQMesh mesh;
    mesh.ExportSculptie(Path("none.BMP").c_str());
    EXPECT_FALSE(std::filesystem::exists(Path("none.BMP")));
}

TEST_F(SculptMapTest, NonFiniteAndHugeUVsReturnPromptly)
{
    for (float bad : {kNaN, 1e9f, -1e9f}) {
        CEditQMesh mesh;
        MakeQuad(mesh);
        mesh.UVPoints()[2].uv = CVec2(bad, 0.25f);
        auto const start = std::chrono::steady_clock::now();
        mesh.ExportSculptie(Path("bad.BMP").c_str());
        // A depth without a cap would never end; this only guards that.
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20)) << bad;
        SculptMap const map = ReadWithPillow(Path("bad.BMP"));
        ASSERT_EQ(map.rgb.size(), 128u * 128u) << bad;
        if (std::isnan(bad)) { // the face is skipped; its other corners remain
            EXPECT_LE(map.Covered().size(), 3u);
        }
    }
}

// ---------------------------------------------------------------------------
// The scene-level export through the save panel.

class SculptMapExport : public SculptMapTest {
protected:
    void SetUp() override
    {
        SculptMapTest::SetUp();
        CEditQMesh mesh;  // the scene keeps a copy
        MakeQuad(mesh);
        mesh.SetName("arm/left");
        mesh.GetGroup().SetItemID(1);
        scene.AddItem(&mesh);
    }
    CScene scene;
};

TEST_F(SculptMapExport, WritesOneMapPerItemNamedAfterTheStem)
{
    ScriptedAnswers answers({Path("shape.BMP")});  // upper-case extension
    misc.ExportSculptie();
    EXPECT_TRUE(std::filesystem::exists(Path("shapearm_left.BMP")));
    EXPECT_EQ(ReadWithPillow(Path("shapearm_left.BMP")).width, 128);
    EXPECT_EQ(misc.options[OP_SCULPTIE_MODE], 0);  // restored
}

// Sculpt maps that cannot be written are said to be, as File > Export says
// it: all of them (a folder that is not there), or some of them (a folder
// in the way of one map's file, replaced when asked); the rest are written.
TEST_F(SculptMapExport, MapsThatCannotBeWrittenAreSaidToBe)
{
    CEditQMesh other;
    MakeQuad(other);
    other.SetName("other");
    other.GetGroup().SetItemID(2);
    scene.AddItem(&other);
    std::filesystem::create_directory(Path("shapearm_left.BMP"));
    struct Case {
        std::string chosen;
        std::vector<std::string> answers;  // the panel's, then any question's
        std::string told;
        char const* written;  // a map that is there afterwards, or null
    } const cases[] = {
        {Path("nowhere/shape.bmp"), {},
         "Could not export the sculpt maps to \"" + Path("nowhere/shape.bmp") + "\". Any file there is unchanged.",
         nullptr},
        {Path("shape.bmp"), {"yes"},
         "Could not export 1 of the 2 sculpt maps to \"" + Path("shape.bmp") + "\", among them \"" +
             Path("shapearm_left.BMP") + "\". Any file there is unchanged; the other maps were written.",
         "shapeother.BMP"},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.chosen);
        std::vector<std::string> answers = {c.chosen};
        answers.insert(answers.end(), c.answers.begin(), c.answers.end());
        answers.push_back("ok");
        ScriptedAnswers scripted(answers);
        TraceRecorder trace;
        misc.ExportSculptie();
        EXPECT_EQ(trace.Count("SMessageBox: \"" + c.told + "\" answered \"ok\""), 1);
        if (c.written)
            EXPECT_EQ(ReadWithPillow(Path(c.written)).width, 128);
    }
    EXPECT_FALSE(std::filesystem::exists(Path("nowhere")));
}

TEST_F(SculptMapExport, CancelWritesNothing)
{
    ScriptedAnswers answers({"cancel"});
    scene.ExecuteAction("File", "ExportSculptie");
    for (auto const& entry : std::filesystem::directory_iterator(m_dir))
        EXPECT_EQ(entry.path().string().find("arm_left"), std::string::npos) << entry.path();
}

// ---------------------------------------------------------------------------
// The render map.

float Depth(long x, long y)
{
    return *gRM_Z.Pixel(int(x), int(y));
}

RMP Sample(float x, float y, float depth)
{
    return RMP(CVec2(), CVec3(x, y, depth), CVec3(0, 0, 1));
}

TEST(RenderMap, NearerDepthWinsAndBordersClamp)
{
    RMapBegin();
    ASSERT_EQ(gRM_Z.Width(), 512);
    EXPECT_EQ(Depth(10, 10), kRM_EmptyDepth);
    RM_DoTri(Sample(8, 8, 1), Sample(20, 8, 1), Sample(8, 20, 1));
    RM_DoTri(Sample(8, 8, 3), Sample(20, 8, 3), Sample(8, 20, 3));
    RM_DoTri(Sample(8, 8, 2), Sample(20, 8, 2), Sample(8, 20, 2));
    EXPECT_FLOAT_EQ(Depth(10, 10), 3.0f);
    EXPECT_FLOAT_EQ(gRM_Norm.Pixel(10, 10)[2], 3.0f);
    EXPECT_FLOAT_EQ(gRM_Norm.Pixel(10, 10)[0], 0.0f);

    RM_Plot(-5, 900, 7.0f, CVec3(1, 0, 0));
    EXPECT_FLOAT_EQ(Depth(0, 511), 7.0f);
    EXPECT_FLOAT_EQ(gRM_Norm.Pixel(0, 511)[0], -1.0f);

    float const* before = gRM_Z.FBuf();
    RMapBegin();  // reuses the images, cleared
    EXPECT_EQ(gRM_Z.FBuf(), before);
    EXPECT_EQ(Depth(10, 10), kRM_EmptyDepth);
    EXPECT_EQ(Depth(0, 511), kRM_EmptyDepth);
    EXPECT_FLOAT_EQ(gRM_Norm.Pixel(0, 511)[0], 0.5f);
}

TEST(RenderMap, NonFiniteTrianglesPlotNothing)
{
    RMapBegin();
    RM_DoTri(Sample(kNaN, 8, 1), Sample(20, 8, 1), Sample(8, 20, 1));
    for (long i = 0; i < gRM_Z.PixelCount(); ++i)
        ASSERT_EQ(gRM_Z.FBuf()[i], kRM_EmptyDepth);
}

TEST(RenderMap, QuadMeshIsSeenAlongX)
{
    // A plate in the x = 0.5 plane, y and z over [0, 1]: 100 pixels wide
    // right of the centre, at depth 0.5 * 100 / 256.
    CEditQMesh mesh;
    MakeQMeshGrid(mesh, 1);
    for (long i = 0; i < mesh.Points().GetCount(); ++i) {
        QPoint& p = mesh.Points()[i];
        p.display = CVec3(0.5f, p.base.y, p.base.x);
        p.normal = CVec3(1, 0, 0);
    }
    RMapBegin();
    mesh.ExportRMap();
    EXPECT_NEAR(Depth(256 + 50, 256 + 50), 0.5f * 100 / 256, 1e-5f);
    EXPECT_EQ(Depth(256 - 50, 256 + 50), kRM_EmptyDepth);
    EXPECT_NEAR(gRM_Norm.Pixel(256 + 50, 256 + 50)[0], 0.0f, 1e-5f);
    EXPECT_NEAR(gRM_Bounds.max.x, 256 + 100, 1e-3f);
}

} // namespace
