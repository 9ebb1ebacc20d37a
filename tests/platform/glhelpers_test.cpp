// The light texture's axes turn with the current view's right and up vectors.
#include "platform/GLHelpers.h"
#include "platform/Services.h"
#include "render/GLDevice.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

void ExpectVec(CVec3 const& v, float x, float y, float z)
{
    EXPECT_NEAR(v.x, x, 1e-6f);
    EXPECT_NEAR(v.y, y, 1e-6f);
    EXPECT_NEAR(v.z, z, 1e-6f);
}

TEST(LightVecs, TurnInThePlaneOfRightAndUp)
{
    g_CurrentRightVector = CVec3(1, 0, 0);
    g_CurrentUpVector = CVec3(0, 0, 1);

    SetLightVecs(0.0f);
    ExpectVec(g_LightRightVector, 1, 0, 0);
    ExpectVec(g_LightUpVector, 0, 0, 1);

    SetLightVecs(float(M_PI / 2));
    ExpectVec(g_LightRightVector, 0, 0, -1);
    ExpectVec(g_LightUpVector, 1, 0, 0);

    SetLightVecs(float(M_PI / 6));
    float c = std::cos(float(M_PI / 6)), s = 0.5f;
    ExpectVec(g_LightRightVector, c, 0, -s);
    ExpectVec(g_LightUpVector, s, 0, c);
    // The view's own vectors stay as they were.
    ExpectVec(g_CurrentRightVector, 1, 0, 0);
    ExpectVec(g_CurrentUpVector, 0, 0, 1);
}

} // namespace
