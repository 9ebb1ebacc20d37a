// Overlays drawn after the scene land on top of it, even behind a nearer
// surface; the surface is a mesh chunk drawn through the device.
#include "render/LineDraw.h"
#include "render/MeshChunk.h"

#include "support/DeviceTest.h"

#include <gtest/gtest.h>

#include <GL/gl.h>

#include <cmath>

namespace {

constexpr int W = DeviceTest::kWidth, H = DeviceTest::kHeight;

class OverlaysGL : public DeviceTest {
protected:
    void SetUp() override
    {
        DeviceTest::SetUp();
        if (HasFatalFailure())
            return;
        g_LineDraw.Clear();
        g_DebugDraw.ClearDynamic();
        g_DebugDraw.SetWorldMatrix(nullptr);
        LookAlongZ();
    }
    void TearDown() override
    {
        g_LineDraw.Clear();
        g_DebugDraw.ClearDynamic();
        DeviceTest::TearDown();
    }

    // A white square at z = -2 that fills the view, depth-tested.
    void DrawNearQuad()
    {
        m_chunk.AllocateD3DBuffers(4, 6);
        ASSERT_TRUE(m_chunk.IsReady());
        ASSERT_FALSE(m_chunk.Is32BitIndices());
        void* p = nullptr;
        m_chunk.GetVertexBuffer()->Lock(0, 0, &p, 0);
        auto* v = static_cast<PN_UV_VERTEX*>(p);
        float const corners[4][2] = {{-3, -3}, {3, -3}, {-3, 3}, {3, 3}};
        for (int i = 0; i < 4; ++i)
            v[i] = PN_UV_VERTEX{corners[i][0], corners[i][1], -2, 0, 0, -1, 0, 0};
        m_chunk.GetIndexBuffer()->Lock(0, 0, &p, 0);
        uint16_t const indices[6] = {0, 1, 2, 2, 1, 3};
        for (int i = 0; i < 6; ++i)
            static_cast<uint16_t*>(p)[i] = indices[i];

        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LESS);
        glDisable(GL_CULL_FACE);
        glColor4ub(255, 255, 255, 255);
        m_device.SetStreamSource(0, m_chunk.GetVertexBuffer(), 0, sizeof(PN_UV_VERTEX));
        m_device.SetIndices(m_chunk.GetIndexBuffer());
        m_device.DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 4, 0, 2);
    }

    int CountPixels(uint32_t rgba) const
    {
        int n = 0;
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x)
                n += m_gl.Pixel(x, y) == rgba;
        return n;
    }

    CMeshChunk m_chunk;
};

}  // namespace

TEST_F(OverlaysGL, LinesBehindANearerSurfaceAreDrawnOnTop)
{
    m_gl.ClearAll();
    DrawNearQuad();
    ASSERT_EQ(m_gl.Pixel(W / 2, H / 2), 0xFFFFFFFFu);
    ASSERT_EQ(CountPixels(0xFFFFFFFFu), W * H);

    // Both lines lie at z = 2, well behind the square.
    g_LineDraw.Line(CVec3(-1, 0.05f, 2), CVec3(1, 0.05f, 2), CVec3(0, 1, 0), CVec3(0, 1, 0), 0xFFFF0000u,
                    0xFFFF0000u);
    g_DebugDraw.LineDynamic(CVec3(0.5f, -1, 2), CVec3(0.5f, 1, 2), 0xFF00FF00u);
    g_LineDraw.RenderSimple();
    g_DebugDraw.RenderLines();

    int const red = CountPixels(0xFF0000FFu);
    int const green = CountPixels(0x00FF00FFu);
    // Each line spans about a dozen pixels on screen.
    EXPECT_GE(red, 8);
    EXPECT_GE(green, 8);
    EXPECT_EQ(CountPixels(0xFFFFFFFFu) + red + green, W * H);

    // Emptied lists draw nothing over a fresh frame.
    g_LineDraw.Clear();
    g_DebugDraw.ClearDynamic();
    m_gl.ClearAll();
    DrawNearQuad();
    g_LineDraw.RenderSimple();
    g_DebugDraw.RenderLines();
    EXPECT_EQ(CountPixels(0xFFFFFFFFu), W * H);
}
