#include "render/HSL.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

TEST(HSL, KnownColours)
{
    struct {
        CVec4 rgb;
        float h, s, l;
    } const cases[] = {
        {CVec4(1, 0, 0, 1), 0.5f / 239, 1.0f, 0.5f},
        {CVec4(0.5f, 0.5f, 0.5f, 1), 160.0f / 239, 0.0f, 0.5f},
        {CVec4(0, 1, 0, 1), 80.5f / 239, 1.0f, 0.5f},
        {CVec4(0, 0, 1, 1), 160.5f / 239, 1.0f, 0.5f},
        {CVec4(1, 1, 1, 1), 160.0f / 239, 0.0f, 1.0f},
        {CVec4(0, 0, 0, 1), 160.0f / 239, 0.0f, 0.0f},
        {CVec4(1, 0, 1, 1), 200.5f / 239, 1.0f, 0.5f},  // magenta: hue 240 - 40
        {CVec4(2, -1, 0, 1), 0.5f / 239, 1.0f, 0.5f},   // channels clamp to 0..1
    };
    for (auto const& c : cases) {
        CVec3 hsl;
        CHSL::SVector4RGB2SVector3HSL(c.rgb, hsl);
        EXPECT_NEAR(hsl.x, c.h, 1e-6f) << ToString(c.rgb, 3).c_str();
        EXPECT_NEAR(hsl.y, c.s, 1e-6f) << ToString(c.rgb, 3).c_str();
        EXPECT_NEAR(hsl.z, c.l, 1e-6f) << ToString(c.rgb, 3).c_str();

        CVec3 fromBgr;
        CHSL::SVector4BGR2SVector3HSL(CVec4(c.rgb.z, c.rgb.y, c.rgb.x, 0), fromBgr);
        EXPECT_EQ(fromBgr, hsl);
    }

    // Back to RGB: channels sit half a step above the whole steps; w is kept.
    CVec4 rgb(0, 0, 0, 0.25f);
    CHSL::SVector3HSL2SVector4RGB(CVec3(0, 1, 0.5f), rgb);
    EXPECT_NEAR(rgb.x, 255.5f / 255, 1e-6f);
    EXPECT_NEAR(rgb.y, 0.5f / 255, 1e-6f);
    EXPECT_NEAR(rgb.z, 0.5f / 255, 1e-6f);
    EXPECT_EQ(rgb.w, 0.25f);
    CHSL::SVector3HSL2SVector4RGB(CVec3(0.3f, 0, 0.5f), rgb);
    EXPECT_NEAR(rgb.x, 128.0f / 255, 1e-6f);
    EXPECT_EQ(rgb.x, rgb.z);
    CHSL::SVector3HSL2SVector4RGB(CVec3(NAN, NAN, NAN), rgb);
    EXPECT_FALSE(std::isnan(rgb.x));
}

// Both directions add half a step, so a round trip stays within one step
// of the 240 scale: hue and lightness everywhere, saturation away from the
// darkest and lightest thirds, where a step of it is less than a colour step.
TEST(HSL, RoundTripsWithinOneStep)
{
    float hue = 0.0f, saturation = 0.0f, lightness = 0.0f;
    for (int h = 0; h < 239; h += 2)
        for (int s = 8; s <= 240; s += 8)
            for (int l = 80; l <= 160; l += 4) {
                CVec3 in(h / 239.0f, s / 240.0f, l / 240.0f);
                CVec4 rgb;
                CVec3 out;
                CHSL::SVector3HSL2SVector4RGB(in, rgb);
                CHSL::SVector4RGB2SVector3HSL(rgb, out);
                hue = std::max(hue, std::fabs(out.x - in.x) * 239.0f);
                saturation = std::max(saturation, std::fabs(out.y - in.y) * 240.0f);
                lightness = std::max(lightness, std::fabs(out.z - in.z) * 240.0f);
            }
    EXPECT_LE(hue, 1.0f);
    EXPECT_LE(saturation, 1.0f + 1e-4f);
    EXPECT_LE(lightness, 1.0f);

    // Greys come back within one colour step.
    for (int g = 0; g <= 255; ++g) {
        CVec4 in(g / 255.0f, g / 255.0f, g / 255.0f, 1.0f);
        CVec3 hsl;
        CVec4 out;
        CHSL::SVector4RGB2SVector3HSL(in, hsl);
        CHSL::SVector3HSL2SVector4RGB(hsl, out);
        ASSERT_LE(std::fabs(out.x - in.x) * 255.0f, 1.0f + 1e-4f) << g;
        ASSERT_EQ(out.x, out.z);
    }
}

}  // namespace
