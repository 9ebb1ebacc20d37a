/*
 * Checks the brush's falloff at five softness values from 0 to 1: full strength at distance 0,
 * none at 1 and -1, and the same value on both sides of the centre.
 */
#include "mesh/Brush.h"

#include <gtest/gtest.h>

namespace {

TEST(BrushIntensity, FullAtTheCentreNoneAtTheRimFallingBetween)
{
    for (float s : {0.0f, 0.25f, 0.5f, 0.75f, 1.0f}) {
        SCOPED_TRACE(s);
        EXPECT_NEAR(BrushIntensity(0.8f, s, 0.0f), 0.8f, 1e-6f);
        EXPECT_NEAR(BrushIntensity(0.8f, s, 1.0f), 0.0f, 1e-6f);
        EXPECT_NEAR(BrushIntensity(0.8f, s, -1.0f), 0.0f, 1e-6f);
        float prev = BrushIntensity(1.0f, s, 0.0f);
        for (int i = 1; i <= 20; ++i) {
            float const d = float(i) / 20.0f;
            float const v = BrushIntensity(1.0f, s, d);
            // prev starts as the centre's value and moves outward with d, so each step is held
            // against its inner neighbour; the tolerance forgives rounding where the curve is
            // flat.
            EXPECT_LE(v, prev + 1e-6f) << d;
            EXPECT_EQ(v, BrushIntensity(1.0f, s, -d)) << d;
            prev = v;
        }
    }
    // Softness 0.5 is the plain cosine bell; above it the top flattens.
    EXPECT_NEAR(BrushIntensity(1.0f, 0.5f, 0.5f), 0.5f, 1e-6f);
    EXPECT_GT(BrushIntensity(1.0f, 1.0f, 0.5f), 0.99f);
}

} // namespace
