// A polyline drawn in a 2D view lands on the pixels of its points.
#include "render/GLDevice.h"
#include "scene/PolyLine.h"

#include "support/DeviceTest.h"

#include <gtest/gtest.h>

#include <GL/gl.h>

namespace {

constexpr int W = DeviceTest::kWidth, H = DeviceTest::kHeight;
constexpr uint32_t kGreen = 0x00FF00FFu; // as EglContext::Pixel reports it

class PolyLine2D : public DeviceTest {
protected:
    void SetUp() override
    {
        DeviceTest::SetUp();
        if (HasFatalFailure())
            return;
        m_gl.ClearAll();
        glDisable(GL_DEPTH_TEST);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    }

};

TEST_F(PolyLine2D, DrawsAStripThroughThePoints)
{
    CPolyLine line;
    line.AddPoint(CVec3(10, 20, 7));
    line.AddPoint(CVec3(30, 20, 7));
    line.AddPoint(CVec3(30, 40, 7));
    line.Render2D(CVec2(0, 0), 1.0f, 0xFF00FF00u);
    EXPECT_EQ(m_gl.Pixel(20, 20), kGreen);
    EXPECT_EQ(m_gl.Pixel(30, 30), kGreen);
    EXPECT_EQ(m_gl.Pixel(20, 30), 0u);
    EXPECT_EQ(m_gl.Pixel(20, 21), 0u);
}

TEST_F(PolyLine2D, ScalesAndOffsetsAndCapsTheStrip)
{
    CPolyLine line;
    line.AddPoint(CVec3(0, 0, 0));
    line.AddPoint(CVec3(10, 0, 0));
    line.Render2D(CVec2(5, 5), 2.0f, 0xFF00FF00u);
    EXPECT_EQ(m_gl.Pixel(15, 5), kGreen);
    EXPECT_EQ(m_gl.Pixel(3, 5), 0u);

    // Only the first 3000 points are drawn: 0.01 apart they reach x = 29.99.
    m_gl.ClearAll();
    CPolyLine longLine;
    for (int i = 0; i < 4000; ++i)
        longLine.AddPoint(CVec3(float(i) * 0.01f, 0, 0));
    longLine.Render2D(CVec2(0, 10), 1.0f, 0xFF00FF00u);
    EXPECT_EQ(m_gl.Pixel(20, 10), kGreen);
    EXPECT_EQ(m_gl.Pixel(35, 10), 0u);

    // A single point draws nothing.
    m_gl.ClearAll();
    CPolyLine one;
    one.AddPoint(CVec3(20, 20, 0));
    one.Render2D(CVec2(0, 0), 1.0f, 0xFF00FF00u);
    EXPECT_EQ(m_gl.Pixel(20, 20), 0u);
}

} // namespace
