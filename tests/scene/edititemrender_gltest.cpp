// A lathe-shaped item drawn through its render passes into an offscreen
// target: it covers the pixels its projected front faces cover, its
// base-light map shades it by the light axes, and its base colour's alpha
// gates the highlight.
#include "support/MeshHolderItem.h"
#include "app/Camera.h"
#include "foundation/FilePaths.h"
#include "mesh/ImageSet.h"
#include "render/BitmapFile.h"
#include "render/GLDevice.h"
#include "scene/Material.h"
#include "scene/ObjProperties.h"

#include "support/EglContext.h"

#include <gtest/gtest.h>

#include <GL/gl.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr int W = 96, H = 72;
constexpr float kRadius = 1.0f, kHeight = 1.2f;

// One context for the whole program: the texture store outlives each test,
// and its GL names belong to the context they were made in.
EglContext& Context()
{
    static EglContext gl(W, H);
    return gl;
}

// Writes a one-row BMP whose texels are the colours given (R, G, B each).
void WriteRow(std::string const& path, std::vector<std::array<unsigned char, 3>> const& texels)
{
    int const width = int(texels.size());
    int const stride = (3 * width + 3) & ~3;
    std::vector<unsigned char> pixels(size_t(stride), 0);
    for (int x = 0; x < width; ++x) {
        pixels[size_t(3 * x + 0)] = texels[size_t(x)][2];
        pixels[size_t(3 * x + 1)] = texels[size_t(x)][1];
        pixels[size_t(3 * x + 2)] = texels[size_t(x)][0];
    }
    ASSERT_TRUE(WriteBMP(path.c_str(), pixels.data(), width, 1, stride));
}

class ItemRenderGL : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        char old[4096];
        ASSERT_NE(getcwd(old, sizeof old), nullptr);
        s_old = old;
        std::string base = ::testing::TempDir() + "itemrender_XXXXXX";
        ASSERT_NE(mkdtemp(base.data()), nullptr);
        s_base = base;
        s_root = base.c_str();
        s_savedRoot = gp_working_root;
        gp_working_root = &s_root;
        std::array<unsigned char, 3> const white{255, 255, 255}, red{255, 0, 0}, green{0, 255, 0};
        for (char const* name : {"maps_default.BMP", "baselights_default.BMP", "highlights_default.BMP",
                                 "maps_white.BMP", "maps_defaultmorva.BMP"})
            WriteRow(s_base + "/" + name, {white, white});
        // Red where the normal leans along the light's right axis, green where
        // it leans against it.
        std::vector<std::array<unsigned char, 3>> split(8, red);
        split.resize(16, green);
        WriteRow(s_base + "/split_light.bmp", split);
    }
    static void TearDownTestSuite()
    {
        gp_working_root = s_savedRoot;
        ASSERT_EQ(chdir(s_old.c_str()), 0);
        std::system(("rm -rf '" + s_base + "'").c_str());
    }

    void SetUp() override
    {
        ASSERT_TRUE(Context().Ok()) << Context().Error();
        m_saved = gD3D;
        gD3D = &m_device;
        m_device.SetWindowSize(W, H);
        m_savedRight = g_CurrentRightVector;
        m_savedUp = g_CurrentUpVector;

        // Camera at (0, 0, -5) looking along +z: screen right is +x.
        CVec3 eye(0, 0, -5), at(0, 0, 0), up(0, 1, 0);
        D3DXMatrixLookAtLH(&m_view, &eye, &at, &up);
        D3DXMatrixPerspectiveFovLH(&m_projection, float(M_PI) / 3.0f, float(W) / float(H), 1.0f, 100.0f);
        CMat4 world;
        m_device.SetTransform(D3DTS_PROJECTION, &m_projection);
        m_device.SetTransform(D3DTS_VIEW, &m_view);
        m_device.SetTransform(D3DTS_WORLD, &world);

        MakeLatheGrid(m_item.mesh, 48, 24, kRadius, kHeight);
        m_item.mesh.PrepareForRender();
        CMaterial& material = m_item.GetOwnMaterial();
        material.SetMap(MM_BASELIGHT, g_imageset.CndLoad("split_light.bmp", "maps_white.BMP"));
        ASSERT_EQ(g_imageset.GetName(material.GetMap(MM_BASELIGHT)), SString("split_light.bmp"));
        // Alpha 0 keeps the highlight out: the pixels show the base light only.
        material.SetColour(0, CVec4(1, 1, 1, 0));
        material.SetColour(1, CVec4(0, 0, 1, 1));
    }
    void TearDown() override
    {
        gD3D = m_saved;
        g_CurrentRightVector = m_savedRight;
        g_CurrentUpVector = m_savedUp;
    }

    void Draw()
    {
        Context().ClearAll();
        m_item.Render(ER_OPAQUE);
        glFinish();
    }

    // Window position (x right, y down from the top, pixel units) of p.
    CVec3 Project(CVec3 const& p) const
    {
        CMat4 const m = m_view * m_projection;
        float const x = p.x * m(0, 0) + p.y * m(1, 0) + p.z * m(2, 0) + m(3, 0);
        float const y = p.x * m(0, 1) + p.y * m(1, 1) + p.z * m(2, 1) + m(3, 1);
        float const w = p.x * m(0, 3) + p.y * m(1, 3) + p.z * m(2, 3) + m(3, 3);
        return CVec3((x / w + 1.0f) * 0.5f * W, (1.0f - y / w) * 0.5f * H, 0.0f);
    }

    // The pixels whose centres lie in a projected triangle that faces the
    // camera (clockwise on screen, so anticlockwise with y down).
    std::vector<bool> PredictCoverage()
    {
        std::vector<bool> covered(size_t(W * H), false);
        CTriMesh const& mesh = m_item.mesh;
        SIMPLEVERTEX const* v = mesh.GetVertices();
        for (long t = 0; t < mesh.GetTriangleCount(); ++t) {
            CMorvaTri const& tri = mesh.GetTris()[t];
            CVec3 const a = Project(v[tri.a].position), b = Project(v[tri.b].position),
                        c = Project(v[tri.c].position);
            float const area = (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
            if (area >= 0.0f)
                continue;
            int const x0 = std::max(0, int(std::min({a.x, b.x, c.x}))), x1 = std::min(W - 1, int(std::max({a.x, b.x, c.x})));
            int const y0 = std::max(0, int(std::min({a.y, b.y, c.y}))), y1 = std::min(H - 1, int(std::max({a.y, b.y, c.y})));
            for (int y = y0; y <= y1; ++y)
                for (int x = x0; x <= x1; ++x) {
                    float const px = x + 0.5f, py = y + 0.5f;
                    auto edge = [&](CVec3 const& p, CVec3 const& q) {
                        return (q.x - p.x) * (py - p.y) - (q.y - p.y) * (px - p.x);
                    };
                    if (edge(a, b) <= 0 && edge(b, c) <= 0 && edge(c, a) <= 0)
                        covered[size_t(y * W + x)] = true;
                }
        }
        return covered;
    }

    // The pixel showing the equator point whose normal is (nx, 0, -sqrt(1 - nx²)).
    std::pair<int, int> EquatorPixel(float nx) const
    {
        CVec3 const p = Project(CVec3(kRadius * nx, 0.0f, -kRadius * std::sqrt(1.0f - nx * nx)));
        return {int(p.x), int(p.y)};
    }

    static int R(uint32_t rgba) { return int(rgba >> 24); }
    static int G(uint32_t rgba) { return int((rgba >> 16) & 0xFF); }
    static int B(uint32_t rgba) { return int((rgba >> 8) & 0xFF); }

    static inline std::string s_old, s_base;
    static inline SString s_root;
    static inline SString* s_savedRoot = nullptr;

    SGLDevice m_device;
    SGLDevice* m_saved = nullptr;
    CVec3 m_savedRight, m_savedUp;
    CMat4 m_view, m_projection;
    MeshHolderItem m_item;
};

TEST_F(ItemRenderGL, CoversTheProjectedFrontFacesAndShowsTheNearSide)
{
    // Light right axis towards the camera: near faces read the red half of
    // the base-light map, far faces the green half.
    g_CurrentRightVector = CVec3(0, 0, -1);
    g_CurrentUpVector = CVec3(0, 1, 0);
    Draw();

    std::vector<bool> const predicted = PredictCoverage();
    auto at = [&](int x, int y) { return predicted[size_t(y * W + x)]; };
    int inside = 0, checked = 0;
    for (int y = 1; y < H - 1; ++y)
        for (int x = 1; x < W - 1; ++x) {
            // Pixels on the outline may go either way.
            bool uniform = true;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx)
                    uniform = uniform && at(x + dx, y + dy) == at(x, y);
            if (!uniform)
                continue;
            ++checked;
            uint32_t const pixel = Context().Pixel(x, y);
            bool const drawn = (pixel & 0xFFFFFF00u) != 0;
            EXPECT_EQ(drawn, at(x, y)) << x << "," << y << " " << std::hex << pixel;
            inside += at(x, y);
        }
    EXPECT_GT(inside, 400);
    EXPECT_GT(checked, W * H / 2);

    // Half way out from the middle the near side leans well towards the
    // camera: culling the far side keeps it red.
    for (float nx : {-0.5f, 0.5f}) {
        auto [x, y] = EquatorPixel(nx);
        uint32_t const pixel = Context().Pixel(x, y);
        EXPECT_GT(R(pixel), 240) << x << "," << y << " " << std::hex << pixel;
        EXPECT_LT(G(pixel), 15) << x << "," << y << " " << std::hex << pixel;
        EXPECT_EQ(B(pixel), 0);
    }
}

TEST_F(ItemRenderGL, BaseLightOrientationTurnsTheShading)
{
    g_CurrentRightVector = CVec3(1, 0, 0);
    g_CurrentUpVector = CVec3(0, 1, 0);
    struct Case {
        float angle;
        bool rightIsRed;
    };
    for (Case c : {Case{0.0f, true}, Case{float(M_PI), false}}) {
        SCOPED_TRACE(c.angle);
        m_item.GetProperties().SetOPF(OPF_BASELIGHT_ANGLE, c.angle);
        Draw();
        uint32_t const left = Context().Pixel(EquatorPixel(-0.5f).first, EquatorPixel(-0.5f).second);
        uint32_t const right = Context().Pixel(EquatorPixel(0.5f).first, EquatorPixel(0.5f).second);
        uint32_t const red = c.rightIsRed ? right : left, green = c.rightIsRed ? left : right;
        EXPECT_GT(R(red), 240) << std::hex << red;
        EXPECT_LT(G(red), 15) << std::hex << red;
        EXPECT_GT(G(green), 240) << std::hex << green;
        EXPECT_LT(R(green), 15) << std::hex << green;
    }
}

TEST_F(ItemRenderGL, BaseColourAlphaGatesTheHighlight)
{
    g_CurrentRightVector = CVec3(1, 0, 0);
    g_CurrentUpVector = CVec3(0, 1, 0);
    auto [x, y] = EquatorPixel(0.5f);
    // Highlight maps are white: the highlight adds colour 1 times the base
    // alpha on top of the red base light.
    for (float alpha : {0.0f, 0.5f, 1.0f}) {
        SCOPED_TRACE(alpha);
        m_item.GetOwnMaterial().SetColour(0, CVec4(1, 1, 1, alpha));
        Draw();
        uint32_t const pixel = Context().Pixel(x, y);
        EXPECT_GT(R(pixel), 240) << std::hex << pixel;
        EXPECT_NEAR(B(pixel), 255.0f * alpha, 3.0f) << std::hex << pixel;
    }
}

} // namespace
