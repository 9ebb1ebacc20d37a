// A loft drawn in any view, whichever way its strokes ran, shows its front
// to that view: drawn one-sided from there it covers what it covers drawn
// double-sided. Rotated with the loft, the side it shows turns along.
#include "app/Camera.h"
#include "foundation/Matrix.h"
#include "render/GLDevice.h"
#include "scene/EditCurve.h"
#include "scene/EditLoft.h"
#include "scene/ObjProperties.h"

#include "support/EglContext.h"
#include "support/ItemFolderTest.h"

#include <gtest/gtest.h>

#include <GL/gl.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

constexpr int W = 128, H = 128;
constexpr float kPi = 3.14159265f;

EglContext& Context()
{
    static EglContext gl(W, H);
    return gl;
}

// A view: the direction it looks along and its up.
struct View {
    char const* name;
    CVec3 along, up;
    CVec3 Right() const { return Normalised(Cross(up, along)); }
};

// The views a loft can be drawn in, looking as the program's cameras do.
View const kViews[] = {
    {"Front", CVec3(0, 0, 1), CVec3(0, 1, 0)},      {"Back", CVec3(0, 0, -1), CVec3(0, 1, 0)},
    {"Left", CVec3(-1, 0, 0), CVec3(0, 1, 0)},      {"Right", CVec3(1, 0, 0), CVec3(0, 1, 0)},
    {"Top", CVec3(0, -1, 0), CVec3(0, 0, 1)},       {"Bottom", CVec3(0, 1, 0), CVec3(0, 0, 1)},
    {"Perspective", Normalised(CVec3(0.5f, -0.4f, 0.75f)), Normalised(CVec3(0.2f, 0.9f, 0.3f))},
};

// A stroke in the view's drawing plane through the origin, from `from` to
// `to` (in the view's right and up units), bowing by `bow` to the right of
// its course.
CEditCurve Stroke(View const& view, CVec2 from, CVec2 to, float bow)
{
    CVec3 const r = view.Right(), u = Normalised(Cross(view.along, r));
    CVec2 const d = to - from;
    CVec2 const side(d.y, -d.x);
    float const len = std::sqrt(d.x * d.x + d.y * d.y);
    CPolyLine line;
    for (int i = 0; i <= 24; ++i) {
        float const t = float(i) / 24.0f;
        CVec2 const p = from + d * t + side * (bow * std::sin(t * kPi) / len);
        line.AddPoint(r * p.x + u * p.y);
    }
    return CEditCurve(line, view.along);
}

class LoftFacingGL : public ItemFolderTest {
protected:
    void SetUp() override
    {
        ItemFolderTest::SetUp();
        ASSERT_TRUE(Context().Ok()) << Context().Error();
        m_saved = gD3D;
        gD3D = &m_device;
        m_device.SetWindowSize(W, H);
    }
    void TearDown() override
    {
        gD3D = m_saved;
        ItemFolderTest::TearDown();
    }

    // Pixels the loft covers seen along the view, drawn one- or two-sided.
    int Covered(CEditLoft& loft, View const& view, bool twoSided)
    {
        CObjProperties& properties = loft.GetProperties();
        uint32_t const flags = properties.GetRenderFlags() & ~uint32_t(RF_TWOSIDED);
        properties.SetRenderFlags(twoSided ? flags | RF_TWOSIDED : flags);
        CVec3 const at(0, 0, 0), eye = at - view.along * 8.0f;
        CMat4 v, p, world;
        D3DXMatrixLookAtLH(&v, &eye, &at, &view.up);
        D3DXMatrixPerspectiveFovLH(&p, kPi / 4.0f, 1.0f, 1.0f, 100.0f);
        m_device.SetTransform(D3DTS_PROJECTION, &p);
        m_device.SetTransform(D3DTS_VIEW, &v);
        m_device.SetTransform(D3DTS_WORLD, &world);
        loft.GetMorvaPrim()->PrepareForRender();
        Context().ClearAll();
        loft.Render(ER_PASS(loft.GetProperties().GetERPass()));
        glFinish();
        int n = 0;
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x)
                n += (Context().Pixel(x, y) & 0xFFFFFF00u) != 0;
        return n;
    }

    // At least this share (in percent) of what the loft covers shows its
    // front.
    void ExpectFacing(CEditLoft& loft, View const& view, int share = 97)
    {
        int const both = Covered(loft, view, true);
        int const front = Covered(loft, view, false);
        EXPECT_GT(both, 150);
        EXPECT_GE(front, both * share / 100) << front << " of " << both << " pixels show the front";
    }

    // Share of the triangles whose corner normals lean the way the
    // triangle faces: the light falls on the side that is shown.
    static float NormalsWithTheWinding(CEditLoft& loft)
    {
        CTriMesh const& mesh = *loft.GetMorvaPrim();
        SIMPLEVERTEX const* v = mesh.GetVertices();
        long agree = 0, faces = 0;
        for (long t = 0; t < mesh.GetTriangleCount(); ++t) {
            CMorvaTri const& tri = mesh.GetTris()[t];
            CVec3 const n = Cross(v[tri.b].position - v[tri.a].position, v[tri.c].position - v[tri.a].position);
            if (Length(n) < 1e-7f)
                continue;
            ++faces;
            agree += Dot(n, v[tri.a].normal + v[tri.b].normal + v[tri.c].normal) > 0.0f;
        }
        return faces ? float(agree) / float(faces) : 0.0f;
    }

    SGLDevice m_device;
    SGLDevice* m_saved = nullptr;
};

} // namespace

TEST_F(LoftFacingGL, FacesTheViewItWasDrawnInWhicheverWayTheStrokesRan)
{
    // The path runs down or up; the two sections both run left to right or
    // both right to left. A loft of the path alone completes its sections
    // itself, into a surface that folds over: most of it shows its front.
    struct Strokes {
        char const* what;
        float pathFrom, bow;
        int sections; // 0, or the sections' run: +1 left to right, -1 back
    };
    Strokes const kStrokes[] = {
        {"path down, bowing", 1.5f, 0.6f, 0},   {"path up, bowing", -1.5f, 0.6f, 0},
        {"path down, bowing back", 1.5f, -0.6f, 0},
        {"down, sections right", 1.5f, 0.3f, 1}, {"down, sections left", 1.5f, 0.3f, -1},
        {"up, sections right", -1.5f, 0.3f, 1},  {"up, sections left", -1.5f, -0.3f, -1},
    };
    for (View const& view : kViews) {
        for (Strokes const& s : kStrokes) {
            SCOPED_TRACE(std::string(view.name) + ": " + s.what);
            CEditLoft loft;
            CEditCurve path = Stroke(view, CVec2(0, s.pathFrom), CVec2(0, -s.pathFrom), s.bow);
            ASSERT_TRUE(loft.AddNewCurve(path));
            if (s.sections != 0) {
                float const x = 1.2f * float(s.sections);
                CEditCurve start = Stroke(view, CVec2(-x, s.pathFrom), CVec2(x, s.pathFrom), 0.3f);
                CEditCurve end = Stroke(view, CVec2(-x, -s.pathFrom), CVec2(x, -s.pathFrom), 0.3f);
                ASSERT_TRUE(loft.AddNewCurve(start));
                ASSERT_TRUE(loft.AddNewCurve(end));
            }
            ExpectFacing(loft, view, s.sections != 0 ? 97 : 60);
            if (s.sections != 0)
                EXPECT_GT(NormalsWithTheWinding(loft), 0.97f);
        }
    }
}

TEST_F(LoftFacingGL, TurnsWithTheLoft)
{
    // Drawn in the Front view, then turned half round the upright: rebuilt,
    // it shows its front to the Back view.
    View const& front = kViews[0];
    View const& back = kViews[1];
    CEditLoft loft;
    CEditCurve path = Stroke(front, CVec2(0, 1.5f), CVec2(0, -1.5f), 0.3f);
    CEditCurve start = Stroke(front, CVec2(1.2f, 1.5f), CVec2(-1.2f, 1.5f), 0.3f);
    CEditCurve end = Stroke(front, CVec2(1.2f, -1.5f), CVec2(-1.2f, -1.5f), 0.3f);
    ASSERT_TRUE(loft.AddNewCurve(path));
    ASSERT_TRUE(loft.AddNewCurve(start));
    ASSERT_TRUE(loft.AddNewCurve(end));
    ExpectFacing(loft, front);
    CMat4 turn;
    D3DXMatrixRotationY(&turn, kPi);
    loft.Transform(&turn, &turn);
    loft.SetRebuild(true);
    loft.Rebuild();
    ExpectFacing(loft, back);
    EXPECT_GT(NormalsWithTheWinding(loft), 0.97f);
}
