// Cameras: field of view and depth range, rays and 3D points that match the
// matrices the scene is drawn with, switched views and degenerate views.
#include "app/AppMgr.h"
#include "app/Camera.h"
#include "app/MorvaApp.h"
#include "gui/GUIRectManager.h"
#include "render/GLDevice.h"

#include "support/TraceRecorder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>

namespace {

// Checks cameras by working backwards from their matrices: field of view and depth range are
// recovered from the projection, and points are projected to pixels whose mouse rays must lead
// back to them. The tests write the view's fractions and settings into a camera, call
// ComputeCameraMatrices, and then ask for rays or points. SetZoom and Pan are followed by such
// questions with no compute call between. The fixture's cameras share the global window size and
// free rectangle, which is why each test starts from a new app. The dirty view flags are checked
// as well.
constexpr float kPi = 3.14159265f;
constexpr int kWindowW = 1024, kWindowH = 768;

class CameraTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        InitApp();
        gD3D->SetWindowSize(kWindowW, kWindowH);
        // View dimensions are fractions of this rectangle in the order left, right, top, bottom.
        // With the whole window free, a bottom of 0.5 lies at pixel row 384.
        gpGUIRectManager->freeRect = CRect{0, 0, kWindowW, kWindowH};
    }
    void TearDown() override { delete pTheApp; }

    static CCamera Perspective(CVec4 const& d = {0, 1, 0, 1})
    {
        return CCamera(d, 20.0f, 0.0f, 0.0f, true, VIEW_PERSPECTIVE, 0);
    }
    static CCamera Axis(CVec4 const& d = {0, 1, 0, 1})
    {
        return CCamera(d, 1000.0f, 0.0f, 0.0f, false, VIEW_FRONT, 0);
    }
};

// The vertical field of view, near and far that the projection holds.
struct Frustum {
    float fov, zn, zf;
};
// The projection is scaled for the whole window, so its vertical scale is first brought back to
// the view's own height: a view 384 high in a window of 768 doubles it. Depth comes from m33 = zf
// / (zf - zn) and m43 = -zn * m33. For 1 and 60, m33 is 60/59, which gives zn = 1 and zf = (60/59)
// / (1/59) = 60.
Frustum FrustumOf(CCamera const& c, float viewHeight)
{
    float const m22 = c.projection.m[5] * kWindowH / viewHeight;
    float const m33 = c.projection.m[10], m43 = c.projection.m[14];
    float const zn = -m43 / m33;
    return {2.0f * std::atan(1.0f / m22), zn, m33 * zn / (m33 - 1.0f)};
}

// The angle expected is zoom * 5 / distance * pi / 4, so distance 20 and zoom 1 give pi / 16. Zoom
// 10 would pass 80 degrees, which is reached at about 7.11. The angle stops there, and near and
// far grow by 10 / 7.11, about 1.41, to 1.41 and 84.4.
TEST_F(CameraTest, FieldOfViewNearAndFar)
{
    // Zoom 10 at distance 20 against the widest angle's zoom.
    float const kPastWidest = 10.0f / (1.3962635f * 4.0f / kPi * 20.0f / 5.0f);
    struct Case {
        char const* what;
        float distance;
        float zoom;
        Frustum expected;
    } const cases[] = {
        {"perspective at 20, zoom 1", 20.0f, 1.0f, {kPi / 16.0f, 1.0f, 60.0f}},
        {"axis at 1000", 1000.0f, 1.0f, {5.0f / 1000.0f * kPi / 4.0f, 960.0f, 1040.0f}},
        // Past 80 degrees the eye backs away, its depth range with it.
        {"a zoom past 80 degrees", 20.0f, 10.0f, {1.3962635f, kPastWidest, 60.0f * kPastWidest}},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        CCamera camera({0.25f, 0.75f, 0.0f, 0.5f}, c.distance, 0.3f, 0.2f, true, VIEW_PERSPECTIVE, 0);
        camera.settings.zoom = c.zoom;
        ASSERT_TRUE(camera.ComputeCameraMatrices());
        Frustum const f = FrustumOf(camera, kWindowH * 0.5f);
        EXPECT_NEAR(f.fov, c.expected.fov, 1e-5f);
        EXPECT_NEAR(f.zn, c.expected.zn, c.expected.zn * 1e-3f);
        EXPECT_NEAR(f.zf, c.expected.zf, c.expected.zf * 1e-3f);
    }
}

// The pixel the device draws a world point on, through the camera's
// matrices and a viewport over the whole window.
bool ProjectToPixel(CCamera const& c, CVec3 const& p, float& px, float& py)
{
    CMat4 const m = c.world * c.view * c.projection;
    CVec4 clip;
    D3DXVec3Transform(&clip, &p, &m);
    if (clip.w <= 0.0f)
        return false;
    px = (clip.x / clip.w + 1.0f) * 0.5f * kWindowW;
    py = (1.0f - clip.y / clip.w) * 0.5f * kWindowH;
    return clip.z / clip.w >= 0.0f && clip.z / clip.w <= 1.0f;
}

TEST_F(CameraTest, RaysThroughProjectedPointsPassThemWithinHalfAPixel)
{
    // The fixed seed makes a failing trial number repeatable.
    std::mt19937 random(1234);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    auto range = [&](float a, float b) { return a + (b - a) * unit(random); };
    int checked = 0;
    for (int trial = 0; trial < 400; ++trial) {
        // Left and top stay at or below 0.6 and the other edges at least 0.1 further on, so a view
        // is never empty or turned inside out.
        float const l = range(0.0f, 0.6f), t = range(0.0f, 0.6f);
        CVec4 const dims(l, range(l + 0.1f, 1.0f), t, range(t + 0.1f, 1.0f));
        CCamera camera = trial % 2 ? Axis(dims) : Perspective(dims);
        camera.settings.yaw = range(-kPi, kPi);
        camera.settings.pitch = range(-1.5f, 1.5f);
        camera.settings.target = CVec3(range(-3, 3), range(-3, 3), range(-3, 3));
        camera.settings.zoom = range(0.3f, 3.0f);
        ASSERT_TRUE(camera.ComputeCameraMatrices());
        CVec3 const p = camera.settings.target + CVec3(range(-4, 4), range(-4, 4), range(-4, 4));
        float px, py;
        if (!ProjectToPixel(camera, p, px, py))
            continue;
        float left, right, top, bottom;
        camera.FillViewExtents(left, right, top, bottom);
        CPoint const pixel{static_cast<long>(std::lround(px)), static_cast<long>(std::lround(py))};
        // The projection covers the whole window, so a point can land on a pixel outside this
        // camera's view. Right and bottom are exclusive.
        if (pixel.x < left || pixel.x >= right || pixel.y < top || pixel.y >= bottom)
            continue;
        ++checked;
        CRay ray;
        ASSERT_TRUE(camera.GetMouse3DRay(&ray, pixel));
        // The ray's point at p's depth, compared in camera space and pixels.
        CVec3 const pc = TransformCoord(p, camera.view);
        CVec3 const oc = TransformCoord(ray.origin, camera.view);
        CVec3 const dc = TransformDirection(ray.direction, camera.view);
        // A ray pointing forward has positive z in camera space. This also keeps the division
        // below from dividing by zero.
        ASSERT_GT(dc.z, 0.0f);
        CVec3 const qc = oc + dc * ((pc.z - oc.z) / dc.z);
        // Every camera projects in perspective (axis cameras from far off).
        float const worldPerPixel = pc.z / (camera.projection.m[5] * kWindowH * 0.5f);
        EXPECT_LE(std::fabs(qc.x - pc.x), (0.5f + 0.02f) * worldPerPixel) << "trial " << trial;
        EXPECT_LE(std::fabs(qc.y - pc.y), (0.5f + 0.02f) * worldPerPixel) << "trial " << trial;

        CVec3 onPlane;
        ASSERT_TRUE(camera.GetMouse3D(&onPlane, pixel));
        CVec3 const normal = camera.lookAt - camera.eye;
        // GetMouse3D answers on the plane through the world's origin that faces the camera, not
        // through its target, so the point's distance along the view direction must be 0.
        EXPECT_NEAR(Dot(normal, onPlane) / std::sqrt(Dot(normal, normal)), 0.0f, 1e-2f);
    }
    // Trials that miss the view are skipped, so without this the test could pass having compared
    // nothing.
    EXPECT_GT(checked, 100);
}

TEST_F(CameraTest, SwitchViewsTurnsAnAxisCameraAndItsSavedCopy)
{
    // Front and Back differ by half a turn of yaw, while the other axis pairs change the sign of
    // one angle. A perspective view keeps its viewport, yet both its angles are negated.
    struct Case {
        char const* what;
        EVIEWPORT from, to;
        float pitch, yaw;
        float wantPitch, wantYaw;
    } const cases[] = {
        {"Front to Back", VIEW_FRONT, VIEW_BACK, 0.0f, 0.0f, 0.0f, kPi},
        {"Back to Front", VIEW_BACK, VIEW_FRONT, 0.0f, kPi, 0.0f, 0.0f},
        {"Left to Right", VIEW_LEFT, VIEW_RIGHT, 0.0f, -kPi / 2, 0.0f, kPi / 2},
        {"Top to Bottom", VIEW_TOP, VIEW_BOTTOM, kPi / 2, 0.0f, -kPi / 2, 0.0f},
        {"Perspective stays", VIEW_PERSPECTIVE, VIEW_PERSPECTIVE, 0.2f, 0.3f, -0.2f, -0.3f},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        CCamera camera({0, 1, 0, 1}, 1000.0f, c.pitch, c.yaw, false, c.from, 0);
        // The manager is global: a flag still set from before would satisfy the last check without
        // SwitchViews raising it.
        g_DirtyViewManager.ClearDirtyFlags();
        camera.SwitchViews();
        EXPECT_EQ(camera.viewport, c.to);
        EXPECT_FLOAT_EQ(camera.settings.yaw, c.wantYaw);
        EXPECT_FLOAT_EQ(camera.settings.pitch, c.wantPitch);
        EXPECT_FLOAT_EQ(camera.saved.yaw, c.wantYaw);
        EXPECT_FLOAT_EQ(camera.saved.pitch, c.wantPitch);
        EXPECT_EQ(g_DirtyViewManager.GetDirtyViewFlag(c.to), 1);
    }
}

TEST_F(CameraTest, AViewWithoutAreaAnswersNoRayAndKeepsItsMatrices)
{
    // This camera has good matrices before the view loses its area, and a failed compute must
    // leave them identical to the byte. The fresh one in the loop never computes successfully, so
    // it has no earlier matrices to answer from.
    CCamera camera = Perspective({0.0f, 0.5f, 0.0f, 0.5f});
    ASSERT_TRUE(camera.ComputeCameraMatrices());
    CMat4 const projection = camera.projection, view = camera.view;
    struct Case {
        char const* what;
        CRect area;
        CVec4 dims;
    } const cases[] = {
        {"no width", {0, 0, 0, 768}, {0.0f, 0.5f, 0.0f, 0.5f}},
        {"no height", {0, 100, 1024, 100}, {0.0f, 0.5f, 0.0f, 0.5f}},
        {"an empty fraction", {0, 0, 1024, 768}, {0.5f, 0.5f, 0.0f, 1.0f}},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        CCamera fresh = Perspective(c.dims);
        gpGUIRectManager->freeRect = c.area;
        camera.SetDimensions(c.dims);
        EXPECT_FALSE(camera.ComputeCameraMatrices());
        EXPECT_EQ(std::memcmp(camera.projection.m, projection.m, sizeof projection.m), 0);
        EXPECT_EQ(std::memcmp(camera.view.m, view.m, sizeof view.m), 0);
        EXPECT_FALSE(fresh.ComputeCameraMatrices());
        CRay ray;
        CVec3 point;
        EXPECT_FALSE(fresh.Pick(CPoint{0, 0}, &ray));
        EXPECT_FALSE(fresh.GetMouse3D(&point, CPoint{0, 0}));
        // Dividing by a zero width or height would leave infinities or NaN here.
        for (float v : fresh.projection.m)
            EXPECT_TRUE(std::isfinite(v));
    }
}

TEST_F(CameraTest, ZoomIsRefusedUnlessFiniteAndPositiveAndHeldInRange)
{
    CCamera camera = Perspective();
    ASSERT_TRUE(camera.ComputeCameraMatrices());
    CPoint const centre{512, 384};
    TraceRecorder trace;
    // NaN needs its own refusal: it compares false with everything, so a test for zoom <= 0 alone
    // would let it through.
    for (float bad : {0.0f, -2.0f, std::nanf(""), INFINITY}) {
        camera.SetZoom(bad, centre);
        EXPECT_EQ(camera.settings.zoom, 1.0f) << bad;
    }
    EXPECT_EQ(trace.Count("refused"), 4);
    // With no scene to hold, zooming out stops at the widest field of view,
    // the eye where it was.
    camera.SetZoom(1e9f, centre);
    EXPECT_EQ(camera.settings.zoom, camera.ZoomLimit());
    EXPECT_NEAR(FrustumOf(camera, kWindowH).fov, 1.3962635f, 1e-5f);
    // Unlike a zoom written straight into the settings, which backs the eye away past 80 degrees,
    // SetZoom stops at the limit and the distance stays 20.
    EXPECT_NEAR(Length(camera.eye - camera.lookAt), 20.0f, 1e-3f);
    camera.SetZoom(1e-9f, centre);
    EXPECT_EQ(camera.settings.zoom, CCamera::kMinZoom);
    for (float v : camera.projection.m)
        EXPECT_TRUE(std::isfinite(v));
}

TEST_F(CameraTest, ZoomKeepsThePointUnderTheMouseAndPanFollowsIt)
{
    CCamera camera = Perspective();
    camera.settings.pitch = 0.4f;
    ASSERT_TRUE(camera.ComputeCameraMatrices());
    // Off centre on purpose: a point in the middle of the view would stay under the mouse without
    // any correction by the zoom.
    CPoint const mouse{700, 250};
    CVec3 before, after;
    ASSERT_TRUE(camera.GetMouse3D(&before, mouse));
    camera.SetZoom(0.5f, mouse);
    ASSERT_TRUE(camera.GetMouse3D(&after, mouse));
    EXPECT_NEAR(after.x, before.x, 1e-3f);
    EXPECT_NEAR(after.y, before.y, 1e-3f);
    EXPECT_NEAR(after.z, before.z, 1e-3f);

    CPoint const to{600, 300};
    // The point found before the zoom must now lie under the new pixel, so the comparison below
    // covers the error of both steps together.
    camera.Pan(mouse, to);
    ASSERT_TRUE(camera.GetMouse3D(&after, to));
    EXPECT_NEAR(after.x, before.x, 1e-3f);
    EXPECT_NEAR(after.y, before.y, 1e-3f);
    EXPECT_NEAR(after.z, before.z, 1e-3f);
}

TEST(CameraDirtyViews, OneViewAtATimeAndOutOfRangeViewsTrace)
{
    TraceRecorder trace;
    CDirtyViewManager m;
    m.SetDirtyViewFlag(14);
    m.SetDirtyLineFlag(0);
    EXPECT_EQ(m.GetDirtyViewFlag(14), 1);
    EXPECT_EQ(m.GetDirtyViewFlag(0), 0);
    EXPECT_EQ(m.GetDirtyLineFlag(0), 1);
    EXPECT_EQ(trace.Asserts(), 0);
    m.SetDirtyViewFlag(15);
    m.SetDirtyLineFlag(-1);
    EXPECT_EQ(m.GetDirtyViewFlag(40), 0);
    EXPECT_EQ(m.viewMask, 1u << 14);
    EXPECT_EQ(trace.Asserts(), 3);
}

} // namespace
