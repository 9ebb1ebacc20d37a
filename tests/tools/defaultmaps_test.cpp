// The default maps the resource generator writes into the build's resources.
#include "render/BitmapFile.h"
#include "tools/resgen/DefaultMaps.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

struct Map {
    CBitmapFile file;
    explicit Map(char const* name) : file((std::string(MORVA_RESOURCE_DIR) + "/" + name).c_str()) {}
    bool Ok() const { return file.GetData() && file.GetWidth() == 256 && file.GetHeight() == 256; }
    // Texel (x, y) with y counted from the top, as the texture holds it.
    MapTexel At(int x, int y) const
    {
        unsigned char const* p = file.GetData() + (255 - y) * file.GetStride() + 3 * x;
        return {p[2], p[1], p[0]};
    }
    // The texel a light lookup reads for a unit normal (right, up, view).
    MapTexel ForNormal(float right, float up) const
    {
        int const x = std::min(255, static_cast<int>((0.5f - 0.5f * right) * 256));
        int const y = std::min(255, static_cast<int>((0.5f - 0.5f * up) * 256));
        return At(x, y);
    }
};

void Unit(float const in[3], float out[3])
{
    float const len = std::sqrt(in[0] * in[0] + in[1] * in[1] + in[2] * in[2]);
    for (int i = 0; i < 3; ++i)
        out[i] = in[i] / len;
}

TEST(DefaultMaps, FlatMaps)
{
    struct {
        char const* name;
        int value;
    } const cases[] = {{"maps_white.BMP", 255}, {"maps_defaultmorva.BMP", 128}};
    for (auto const& c : cases) {
        Map const m(c.name);
        ASSERT_TRUE(m.Ok()) << c.name;
        EXPECT_EQ(m.file.GetStride(), 768);
        for (int y = 0; y < 256; ++y)
            for (int x = 0; x < 256; ++x) {
                MapTexel const t = m.At(x, y);
                ASSERT_TRUE(t.r == c.value && t.g == c.value && t.b == c.value) << c.name << x << "," << y;
            }
    }
}

// Detail and paper textures: light, gently varied and seamless when tiled.
TEST(DefaultMaps, DetailAndPaperAreLightAndTile)
{
    for (char const* name : {"maps_default.BMP", "maps_sketch.bmp"}) {
        Map const m(name);
        ASSERT_TRUE(m.Ok()) << name;
        double sum = 0, seam = 0, inner = 0;
        int lo = 255, hi = 0;
        for (int y = 0; y < 256; ++y)
            for (int x = 0; x < 256; ++x) {
                MapTexel const t = m.At(x, y);
                sum += t.g;
                lo = std::min<int>(lo, t.g);
                hi = std::max<int>(hi, t.g);
                if (x == 255)
                    seam += std::abs(t.g - m.At(0, y).g);
                if (x == 128)
                    inner += std::abs(t.g - m.At(127, y).g);
            }
        EXPECT_GT(sum / 65536, 190) << name;
        EXPECT_GT(lo, 150) << name;
        EXPECT_GE(hi - lo, 8) << name;
        EXPECT_LE(seam, 2 * inner + 256) << name;  // no edge when tiled
    }
    Map const detail("maps_default.BMP");
    Map const paper("maps_sketch.bmp");
    for (int i = 0; i < 256; ++i) {
        MapTexel const t = detail.At(i, (i * 7) % 256);
        EXPECT_TRUE(t.r == t.g && t.g == t.b) << "detail tints at " << i;
        MapTexel const p = paper.At(i, (i * 7) % 256);
        EXPECT_GT(p.r, p.b) << "paper is warm at " << i;
    }
}

// The lit sphere: texel (s, t) is the normal whose dot with the view's right
// is 1 - 2s and with its up 1 - 2t.
TEST(DefaultMaps, LightMapsFollowTheLightCoordinate)
{
    Map const base("baselights_default.BMP");
    Map const high("highlights_default.BMP");
    ASSERT_TRUE(base.Ok());
    ASSERT_TRUE(high.Ok());
    float l[3], h[3];
    Unit(kMapLightDir, l);
    float const half[3] = {l[0], l[1], l[2] + 1};
    Unit(half, h);
    auto grey = [](float v) { return static_cast<int>(std::lround(v * 255)); };

    // Facing the light: full diffuse. Facing the viewer: the light's z share.
    EXPECT_NEAR(base.ForNormal(l[0], l[1]).g, 255, 2);
    EXPECT_NEAR(base.At(128, 128).g, grey(kMapAmbient + (1 - kMapAmbient) * l[2]), 3);
    // The rim turned from the light gets ambient only.
    float const away = std::sqrt(l[0] * l[0] + l[1] * l[1]);
    EXPECT_NEAR(base.ForNormal(-0.999f * l[0] / away, -0.999f * l[1] / away).g, grey(kMapAmbient), 2);
    MapTexel const b = base.At(40, 200);
    EXPECT_TRUE(b.r == b.g && b.g == b.b);

    // The highlight peaks on the half vector and is black elsewhere.
    EXPECT_NEAR(high.ForNormal(h[0], h[1]).g, 255, 3);
    EXPECT_NEAR(high.At(128, 128).g, grey(std::pow(h[2], kMapSpecularPower)), 3);
    EXPECT_EQ(high.ForNormal(-h[0] / std::hypot(h[0], h[1]) * 0.99f, -h[1] / std::hypot(h[0], h[1]) * 0.99f).g, 0);
    for (auto c : {high.At(0, 0), high.At(255, 0), high.At(0, 255), high.At(255, 255)})
        EXPECT_EQ(c.g, 0);
}

} // namespace
