// A render mesh drawn through the device lands where its triangles are, at
// either index width.
#include "scene/TriMesh.h"

#include "support/DeviceTest.h"

#include <gtest/gtest.h>

#include <GL/gl.h>

#include <cmath>

namespace {

constexpr int W = DeviceTest::kWidth, H = DeviceTest::kHeight;

class TriMeshGL : public DeviceTest {
protected:
    void SetUp() override
    {
        DeviceTest::SetUp();
        if (HasFatalFailure())
            return;
        LookAlongZ();
    }

    // The left half of the view, from x = -10 to 0 at z = 0, as a quad
    // whose corners sit at the last four of `count` vertices; the rest lie
    // far off to the right, so only those four indices put it on screen.
    static void MakeLeftHalf(CTriMesh& mesh, long count)
    {
        mesh.AllocateInternalBuffers(count, 2);
        for (long i = 0; i < count - 4; ++i)
            mesh.AddVert(SIMPLEVERTEX(CVec3(50, 0, 0), CVec3(0, 0, -1)));
        float const corners[4][2] = {{-10, -10}, {0, -10}, {-10, 10}, {0, 10}};
        for (auto const& c : corners)
            mesh.AddVert(SIMPLEVERTEX(CVec3(c[0], c[1], 0), CVec3(0, 0, -1)));
        auto const first = uint32_t(count - 4);
        mesh.AddQuad(CMorvaQuad(first, first + 1, first + 2, first + 3));
    }

    void Draw(CTriMesh& mesh)
    {
        m_gl.ClearAll();
        glDisable(GL_CULL_FACE);
        glDisable(GL_DEPTH_TEST);
        glColor4ub(255, 255, 255, 255);
        mesh.PrepareForRender();
        mesh.InitForRender();
        mesh.DrawPrims();
    }

};

}  // namespace

TEST_F(TriMeshGL, QuadCoversTheLeftHalfAtEitherIndexWidth)
{
    for (long count : {4L, 65537L}) {
        SCOPED_TRACE(count);
        CTriMesh mesh;
        MakeLeftHalf(mesh, count);
        Draw(mesh);
        EXPECT_EQ(mesh.GetRenderChunk().Is32BitIndices(), count > 65536);
        EXPECT_EQ(m_gl.Pixel(W / 4, H / 2), 0xFFFFFFFFu);
        EXPECT_EQ(m_gl.Pixel(3 * W / 4, H / 2), 0x00000000u);
    }
}

TEST_F(TriMeshGL, ResetMeshDrawsNothingUntilRebuilt)
{
    CTriMesh mesh;
    MakeLeftHalf(mesh, 4);
    Draw(mesh);
    ASSERT_EQ(m_gl.Pixel(W / 4, H / 2), 0xFFFFFFFFu);

    mesh.Reset();
    m_gl.ClearAll();
    mesh.InitForRender();
    mesh.DrawPrims();
    EXPECT_EQ(m_gl.Pixel(W / 4, H / 2), 0x00000000u);
}
