// A fixture for pixel tests: an offscreen context and a device of the test's
// own, published as gD3D while the test runs.
#pragma once

#include "foundation/Matrix.h"
#include "render/GLDevice.h"
#include "support/EglContext.h"

#include <gtest/gtest.h>

#include <cmath>

class DeviceTest : public ::testing::Test {
public:
    static constexpr int kWidth = 64, kHeight = 48;

protected:

    void SetUp() override
    {
        ASSERT_TRUE(m_gl.Ok()) << m_gl.Error();
        m_saved = gD3D;
        gD3D = &m_device;
        m_device.SetWindowSize(kWidth, kHeight);
    }
    void TearDown() override { gD3D = m_saved; }

    // Camera at (0, 0, -5) looking along +z with a 60 degree field; identity
    // world. Returns world x view x projection, for predicting pixels.
    CMat4 LookAlongZ()
    {
        CMat4 world, view, projection;
        CVec3 eye(0, 0, -5), at(0, 0, 0), up(0, 1, 0);
        D3DXMatrixLookAtLH(&view, &eye, &at, &up);
        D3DXMatrixPerspectiveFovLH(&projection, float(M_PI) / 3.0f, float(kWidth) / float(kHeight), 1.0f, 100.0f);
        m_device.SetTransform(D3DTS_PROJECTION, &projection);
        m_device.SetTransform(D3DTS_VIEW, &view);
        m_device.SetTransform(D3DTS_WORLD, &world);
        return world * view * projection;
    }

    EglContext m_gl{kWidth, kHeight};
    SGLDevice m_device;
    SGLDevice* m_saved = nullptr;
};
