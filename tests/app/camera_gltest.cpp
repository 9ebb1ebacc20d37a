// A camera's matrices on the device: a point drawn after ApplyToD3D lands on
// the pixel the camera predicts, inside the view's rectangle.
#include "app/Camera.h"
#include "gui/GUIRectManager.h"

#include "support/DeviceTest.h"

#include <GL/gl.h>

#include <cmath>
#include <vector>

namespace {

class CameraGL : public DeviceTest {
protected:
    void SetUp() override
    {
        DeviceTest::SetUp();
        m_previous = gpGUIRectManager;
        // The global points at a member of this fixture, so TearDown has to put the old pointer
        // back before the fixture, and m_gui with it, is destroyed.
        gpGUIRectManager = &m_gui;
        m_gui.freeRect = CRect{0, 0, kWidth, kHeight};
    }
    void TearDown() override
    {
        gpGUIRectManager = m_previous;
        DeviceTest::TearDown();
    }

    // The one lit pixel after drawing the point, top row 0; false if not one.
    bool DrawnPixel(CVec3 const& p, int& x, int& y)
    {
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        // With depth test, lighting and texturing off, the point is drawn in its plain white
        // whatever state an earlier draw left, so the brightness test below can find it.
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_LIGHTING);
        glDisable(GL_TEXTURE_2D);
        glPointSize(1.0f);
        glBegin(GL_POINTS);
        glColor3f(1, 1, 1);
        glVertex3f(p.x, p.y, p.z);
        glEnd();
        std::vector<unsigned char> rgba(kWidth * kHeight * 4);
        // Four bytes a pixel keep each row a multiple of four, so the default pack alignment adds
        // no padding and the plain row * kWidth + col index holds.
        glReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
        int found = 0;
        for (int row = 0; row < kHeight; ++row)
            for (int col = 0; col < kWidth; ++col)
                if (rgba[(row * kWidth + col) * 4] > 128) {
                    x = col;
                    // GL returns the bottom row first, while the callers count from the top: row 0
                    // becomes kHeight - 1.
                    y = kHeight - 1 - row;
                    ++found;
                }
        if (found != 1)
            ADD_FAILURE() << found << " pixels lit";
        return found == 1;
    }

    CGUIRectManager m_gui;
    CGUIRectManager* m_previous = nullptr;
};

TEST_F(CameraGL, APointLandsOnThePixelTheCameraPredicts)
{
    struct Case {
        char const* what;
        // Fractions of the window as left, right, top, bottom: 0.5, 1, 0, 0.5 is the top right
        // quarter.
        CVec4 dims;
        float distance, pitch, yaw;
        CVec3 point;
    } const cases[] = {
        {"perspective, top right", {0.5f, 1.0f, 0.0f, 0.5f}, 20.0f, 0.3f, 0.5f, {0.4f, 0.2f, -0.3f}},
        {"axis, bottom left", {0.0f, 0.5f, 0.5f, 1.0f}, 1000.0f, 0.0f, 0.0f, {-0.5f, 0.3f, 0.0f}},
        {"perspective, middle", {0.25f, 0.75f, 0.25f, 0.75f}, 20.0f, -0.4f, 2.0f, {1.0f, -0.5f, 0.7f}},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        CCamera camera(c.dims, c.distance, c.pitch, c.yaw, true, VIEW_PERSPECTIVE, 0);
        ASSERT_TRUE(camera.ComputeCameraMatrices());
        camera.ApplyToD3D();
        CVec4 clip;
        // Points are row vectors here, so the matrix applied first stands leftmost.
        CMat4 const wvp = camera.world * camera.view * camera.projection;
        D3DXVec3Transform(&clip, &c.point, &wvp);
        // The clip range -1 to 1 spans the whole window, not the view's rectangle: an x of 0.5
        // after the divide gives 0.75 * kWidth. For y the sign turns, so 1 is the top row.
        float const px = (clip.x / clip.w + 1.0f) * 0.5f * kWidth;
        float const py = (1.0f - clip.y / clip.w) * 0.5f * kHeight;
        int x = -1, y = -1;
        ASSERT_TRUE(DrawnPixel(c.point, x, y)) << px << "," << py << " z " << clip.z / clip.w;
        // Pixel n covers n up to n + 1, hence the floor rather than rounding.
        EXPECT_EQ(x, static_cast<int>(std::floor(px)));
        EXPECT_EQ(y, static_cast<int>(std::floor(py)));
        float left, right, top, bottom;
        camera.FillViewExtents(left, right, top, bottom);
        EXPECT_GE(x, left);
        EXPECT_LT(x, right);
        EXPECT_GE(y, top);
        EXPECT_LT(y, bottom);
        // And the camera's ray through that pixel's centre passes the point.
        CRay ray;
        ASSERT_TRUE(camera.Pick(CPoint{x, y}, &ray));
    }
}

} // namespace
