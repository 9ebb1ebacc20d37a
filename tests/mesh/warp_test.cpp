// Sculpting a quad mesh with the warp words.
#include "mesh/EditQMesh.h"
#include "mesh/ImagePaintBox.h"
#include "mesh/MeshItems.h"

#include "app/Editor.h"
#include "app/Misc.h"
#include "app/ToolManager.h"
#include "render/LineDraw.h"
#include "scene/MessageRouter.h"
#include "scene/Scene.h"
#include "support/ItemFolderTest.h"
#include "support/QMeshGrid.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kGrid = 32;
constexpr float kRadius = 0.1f;
constexpr float kSpacing = 0.2f * kRadius;
// Seen from +z, high above the grid's middle.
CVec3 const kEye(0.5f, 0.5f, 10.0f);

SString Vec(CVec3 const& v)
{
    SString text;
    text.Format("%.6f,%.6f,%.6f", v.x, v.y, v.z);
    return text;
}

// A flat 32 x 32-quad grid of side 1 in z = 0, facing +z, with the brushes
// of a fresh paint box and the warp tool current.
class WarpTest : public ItemFolderTest {
protected:
    void SetUp() override
    {
        ItemFolderTest::SetUp();
        // Made here, where its material finds the maps.
        mesh = std::make_unique<CEditQMesh>();
        MakeQMeshGrid(*mesh, kGrid);
        mesh->GetProperties().SetOPF(OPF_SMOOTH, 0.0f);
        mesh->Rebuild();
        m_savedRadius = CEditQMesh::msWarpRadius;
        CEditQMesh::msWarpRadius = kRadius;
        m_savedTools = gpToolManager;
        gpToolManager = &tools;
        tools.selectedTool = 24; // a warp tool
        std::fill(std::begin(misc.options), std::end(misc.options), 0);
    }
    void TearDown() override
    {
        CEditQMesh::msWarpRadius = m_savedRadius;
        gpToolManager = m_savedTools;
        ItemFolderTest::TearDown();
    }

    // A stroke that starts at `from` and goes on to each point in turn;
    // returns the dabs each word laid.
    std::vector<long> Stroke(SString const& word, CVec3 const& from, std::vector<CVec3> const& to,
                             CVec3 const& eye = kEye)
    {
        mesh->ExecuteAction("SetRayOrigin", Vec(eye));
        std::vector<long> dabs{mesh->Warp(word, from)};
        for (CVec3 const& p : to)
            dabs.push_back(mesh->Warp(word, p));
        return dabs;
    }

    std::vector<CVec3> Bases() const
    {
        std::vector<CVec3> out;
        for (QPoint const& p : mesh->Points())
            out.push_back(p.base);
        return out;
    }

    // Index of the grid point at column c, row r.
    static long At(int c, int r) { return long(r) * (kGrid + 1) + c; }

    CMisc misc;
    CImagePaintBox paintBox;
    CToolManager tools;
    std::unique_ptr<CEditQMesh> mesh;
    float m_savedRadius = 0.0f;
    CToolManager* m_savedTools = nullptr;
};

} // namespace

TEST_F(WarpTest, WarpStrokeDabAndCarryTable)
{
    CVec3 const start(0.3f, 0.5f, 0.0f);
    struct {
        char const* what;
        std::vector<CVec3> moves; // each word's surface point
        std::vector<long> dabs;   // the first word's included
        CVec3 eye;
    } const cases[] = {
        {"2.5 spacings across: three, half carried", {start + CVec3(2.5f * kSpacing, 0, 0)}, {0, 3}, kEye},
        {"the half carried and 0.6 more: one",
         {start + CVec3(2.5f * kSpacing, 0, 0), start + CVec3(3.1f * kSpacing, 0, 0)},
         {0, 3, 1},
         kEye},
        // The first word's spacing counts, so any first move lays a dab.
        {"small moves add up",
         {start + CVec3(0.4f * kSpacing, 0, 0), start + CVec3(0.8f * kSpacing, 0, 0),
          start + CVec3(1.5f * kSpacing, 0, 0)},
         {0, 1, 0, 1},
         kEye},
        // Seen at 45 degrees, a move of 5.5 spacings in y is only 3.9 across
        // the view; the same in x is 5.5.
        {"oblique view, move in y", {start + CVec3(0, 5.5f * kSpacing, 0)}, {0, 4}, CVec3(0.3f, -9.5f, 10.0f)},
        {"oblique view, move in x", {start + CVec3(5.5f * kSpacing, 0, 0)}, {0, 6}, CVec3(0.3f, -9.5f, 10.0f)},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Stroke("WarpAdd", start, c.moves, c.eye), c.dabs);
    }
    EXPECT_EQ(mesh->Warp("WarpStart", start), -1);
}

TEST_F(WarpTest, WarpStrokeWithoutARadiusDoesNothing)
{
    std::vector<CVec3> const before = Bases();
    for (float r : {0.0f, -1.0f, std::numeric_limits<float>::quiet_NaN()}) {
        CEditQMesh::msWarpRadius = r;
        EXPECT_EQ(Stroke("WarpAdd", CVec3(0.5f, 0.5f, 0), {CVec3(0.9f, 0.5f, 0)}), (std::vector<long>{0, 0})) << r;
    }
    EXPECT_EQ(Bases(), before);

    // The radius shrinks between two words at one point: a dab is due with
    // no move to lay it along, so it lies at the surface point.
    CEditQMesh::msWarpRadius = kRadius;
    mesh->ExecuteAction("SetRayOrigin", Vec(kEye));
    EXPECT_EQ(mesh->Warp("WarpAdd", CVec3(0.5f, 0.5f, 0)), 0);
    CEditQMesh::msWarpRadius = kRadius / 2;
    EXPECT_EQ(mesh->Warp("WarpAdd", CVec3(0.5f, 0.5f, 0)), 1);
    for (QPoint const& p : mesh->Points())
        ASSERT_TRUE(IsFinite(p.base));
    EXPECT_GT(mesh->Points()[At(16, 16)].base.z, 0.0f);
}

// Which way the points under one dab at the middle of the grid go.
TEST_F(WarpTest, WarpBrushesMoveThePointsUnderTheDab)
{
    // FLATTER: every point nearer z = 0; LOWER_BUMP: the raised point at
    // least.
    enum EExpect { UP, DOWN, TO_AXIS, FLATTER, LOWER_BUMP, BOTH_WAYS };
    struct {
        char const* word;
        bool bump; // the point next to the middle raised first
        EExpect expect;
    } const cases[] = {
        {"WarpAdd", false, UP},           {"WarpSub", false, DOWN},
        {"WarpInflate", false, UP},       {"WarpDeflate", false, DOWN},
        {"WarpPinch", false, TO_AXIS},    {"WarpFlatten", true, FLATTER},
        {"WarpFlattenLocal", true, LOWER_BUMP}, {"WarpSmooth", true, LOWER_BUMP},
        {"WarpNoise", false, BOTH_WAYS},
    };
    long const bump = At(17, 16);
    for (auto const& c : cases) {
        SCOPED_TRACE(c.word);
        MakeQMeshGrid(*mesh, kGrid);
        mesh->Rebuild();
        paintBox.brushes[BRUSH_WARP] = CVec4(1.0f, 8, 0.5f, 0);
        paintBox.brushes[BRUSH_WARP_PINCH] = CVec4(1.0f, 8, 0.5f, 1.0f);
        paintBox.brushes[BRUSH_WARP_SMOOTH] = CVec4(1.0f, 8, 0.5f, 0);
        tools.selectedTool = c.expect == TO_AXIS ? 28 : SString(c.word) == "WarpSmooth" ? 26 : 24;
        if (c.bump) {
            mesh->Points()[bump].base.z = 0.02f;
            mesh->Rebuild();
        }
        std::vector<CVec3> const before = Bases();
        // Two words half a spacing apart: one dab, laid at the first.
        CVec3 const middle(0.5f, 0.5f, 0.0f);
        std::vector<long> const dabs = Stroke(c.word, middle, {middle + CVec3(0.5f * kSpacing, 0, 0)});
        ASSERT_EQ(dabs, (std::vector<long>{0, 1}));
        std::vector<CVec3> const after = Bases();
        int up = 0, down = 0;
        for (long i = 0; i < long(after.size()); ++i) {
            CVec3 const d = after[size_t(i)] - before[size_t(i)];
            float const r = Length(before[size_t(i)] - middle);
            if (r >= kRadius) {
                EXPECT_EQ(d, CVec3(0, 0, 0)) << i; // beyond R nothing moves
                continue;
            }
            up += d.z > 0;
            down += d.z < 0;
            float const rAfter = std::hypot(after[size_t(i)].x - middle.x, after[size_t(i)].y - middle.y);
            switch (c.expect) {
            case UP: EXPECT_GE(d.z, 0.0f) << i; break;
            case DOWN: EXPECT_LE(d.z, 0.0f) << i; break;
            case TO_AXIS:
                EXPECT_LE(rAfter, r + 1e-7f) << i;
                EXPECT_NEAR(d.z, 0.0f, 1e-5f) << i; // the view axis, near enough +z
                break;
            // The plane leans with the view ray to the dab, a little off +z.
            case FLATTER: EXPECT_LE(std::fabs(after[size_t(i)].z), std::fabs(before[size_t(i)].z) + 2e-3f) << i; break;
            case LOWER_BUMP:
            case BOTH_WAYS: break;
            }
        }
        CVec3 const centre = after[size_t(At(16, 16))] - before[size_t(At(16, 16))];
        switch (c.expect) {
        case UP: EXPECT_GT(centre.z, 0.0f); break;
        case DOWN: EXPECT_LT(centre.z, 0.0f); break;
        case TO_AXIS: EXPECT_LT(std::hypot(after[size_t(At(17, 16))].x - 0.5f, 0.0f), 1.0f / kGrid); break;
        case FLATTER:
        case LOWER_BUMP: EXPECT_LT(after[size_t(bump)].z, 0.015f); break;
        case BOTH_WAYS:
            EXPECT_GT(up, 0);
            EXPECT_GT(down, 0);
            break;
        }
    }
}

TEST_F(WarpTest, WarpMirrorTieGoesToTheUnmirroredBrush)
{
    misc.options[OP_MIRROR_WARP_PAINTING] = 1;
    CEditQMesh line;
    for (float x : {-0.1f, 0.0f, 0.1f})
        line.AddPoint(CVec3(x, 0, 0));
    CEditQMesh::msWarpRadius = 1.0f;
    CVec3 const dir(1, 0, 0);
    line.WarpEffect(CVec3(0.1f, 0, 0), &dir, 1.0f, CVec4(1, 8, 0.5f, 0));
    EXPECT_LT(line.Points()[0].base.x, -0.1f); // nearer the mirrored brush: pushed to -x
    EXPECT_GT(line.Points()[1].base.x, 0.0f);  // equidistant: the brush itself
    EXPECT_GT(line.Points()[2].base.x, 0.1f);
    misc.options[OP_MIRROR_WARP_PAINTING] = 0;
    float const before = line.Points()[0].base.x;
    line.WarpEffect(CVec3(0.1f, 0, 0), &dir, 1.0f, CVec4(1, 8, 0.5f, 0));
    EXPECT_GT(line.Points()[0].base.x, before) << "without the option every point follows the brush";
}

// A pinch above 0.05 follows every dab of the words that are no pinch or
// smooth: an off-axis point then also moves towards the axis.
TEST_F(WarpTest, WarpPinchFollowsTheOtherDabs)
{
    for (char const* word : {"WarpAdd", "WarpSub", "WarpFlatten", "WarpNoise", "WarpInflate"}) {
        SCOPED_TRACE(word);
        std::vector<float> x;
        for (float pinch : {0.0f, 0.05f, 0.3f}) {
            MakeQMeshGrid(*mesh, kGrid);
            mesh->Rebuild();
            paintBox.brushes[BRUSH_WARP] = CVec4(1.0f, 8, 0.5f, pinch);
            std::srand(7); // the same noise each time
            CVec3 const middle(0.5f, 0.5f, 0.0f);
            ASSERT_EQ(Stroke(word, middle, {middle + CVec3(0.5f * kSpacing, 0, 0)}), (std::vector<long>{0, 1}));
            x.push_back(mesh->Points()[At(17, 16)].base.x);
        }
        EXPECT_EQ(x[1], x[0]);
        EXPECT_LT(x[2], x[0] - 1e-4f);
    }
}

TEST_F(WarpTest, WarpDabsThatFindNothingToDo)
{
    CEditQMesh::msWarpRadius = 1.0f;
    CVec4 const brush(1, 8, 0.5f, 0);
    // Flatten-local: two points whose normals cancel give no plane.
    CEditQMesh pair;
    pair.AddPoint(CVec3(-0.1f, 0, 0.3f));
    pair.AddPoint(CVec3(0.1f, 0, -0.3f));
    pair.Points()[0].normal = CVec3(0, 0, 1);
    pair.Points()[1].normal = CVec3(0, 0, -1);
    CVec3 const up(0, 0, 1);
    pair.WarpFlattenLocal(CVec3(0, 0, 0), &up, brush);
    EXPECT_EQ(pair.Points()[0].base, CVec3(-0.1f, 0, 0.3f));
    EXPECT_EQ(pair.Points()[1].base, CVec3(0.1f, 0, -0.3f));

    // Smooth: a point of no face stays, the face's points move.
    CEditQMesh tri;
    for (CVec3 const& p : {CVec3(0, 0, 0), CVec3(0.2f, 0, 0), CVec3(0, 0.2f, 0), CVec3(0.05f, 0.05f, 0.1f)})
        tri.AddPoint(p);
    tri.AddGenericUVPoints();
    QFace face(0, 1, 2, 0, 1, 2);
    tri.Faces().Add(face);
    tri.WarpSmooth(CVec3(0, 0, 0), &up, brush);
    EXPECT_EQ(tri.Points()[3].base, CVec3(0.05f, 0.05f, 0.1f));
    EXPECT_NE(tri.Points()[0].base, CVec3(0, 0, 0));
}

// Exact moves of one point under one dab, R = 0.1, so that a wrong constant
// fails: the add step is 0.25 R at full strength; the falloff (worked out
// here by hand) scales it off the centre; smooth takes the square root of the
// strength; pinch takes a fifth of its falloff.
TEST_F(WarpTest, WarpDabsMoveByTheirExactAmounts)
{
    ASSERT_EQ(CEditQMesh::msWarpRadius, 0.1f);
    CVec3 const up(0, 0, 1);
    // Falloff at a quarter of the radius with softness 0.25:
    // 0.5 k (cos(pi 0.25^0.5) + 1) / 2 + (1 - 0.25^0.75)^2 k 0.5.
    float const soft25AtQuarter = 0.25f + 0.5f * (1.0f - 0.35355339f) * (1.0f - 0.35355339f);
    struct Case {
        char const* what;
        CVec3 point;      // the point; the dab sits at the origin
        CVec3 normal;
        bool withDir;     // the brush direction +z, else the point's normal
        float sign;
        CVec4 brush;      // strength, size, softness, pinch
        char const* op;   // "effect", "smooth", "pinch"
        CVec3 want;
    } const cases[] = {
        {"add: 0.25 R at the centre", CVec3(0, 0, 0), CVec3(0, 1, 0), true, 1, CVec4(0.8f, 8, 0.5f, 0), "effect",
         CVec3(0, 0, 0.02f)},
        {"subtract", CVec3(0, 0, 0), CVec3(0, 1, 0), true, -1, CVec4(0.8f, 8, 0.5f, 0), "effect",
         CVec3(0, 0, -0.02f)},
        {"inflate: along the normal", CVec3(0, 0, 0), CVec3(0, 1, 0), false, 1, CVec4(0.8f, 8, 0.5f, 0), "effect",
         CVec3(0, 0.02f, 0)},
        {"falloff: half at half the radius", CVec3(0.05f, 0, 0), CVec3(0, 1, 0), true, 1, CVec4(0.8f, 8, 0.5f, 0),
         "effect", CVec3(0.05f, 0, 0.01f)},
        {"falloff: softness 0.25 at a quarter", CVec3(0, 0.025f, 0), CVec3(0, 1, 0), true, 1,
         CVec4(0.8f, 8, 0.25f, 0), "effect", CVec3(0, 0.025f, 0.8f * soft25AtQuarter * 0.025f)},
        {"smooth: strength 0.25 moves half way to the face's middle", CVec3(0, 0, 0), CVec3(0, 1, 0), true, 1,
         CVec4(0.25f, 8, 0.5f, 0), "smooth", CVec3(0.005f, 0.005f, 0)},
        {"pinch: a fifth of the falloff towards the axis", CVec3(0.05f, 0, 0), CVec3(0, 1, 0), true, 1,
         CVec4(0.3f, 8, 0.5f, 1.0f), "pinch", CVec3(0.045f, 0, 0)},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        // The point, and two far corners that make a face with it for smooth.
        CEditQMesh m;
        m.AddPoint(c.point);
        m.AddPoint(c.point + CVec3(0.03f, 0, 0));
        m.AddPoint(c.point + CVec3(0, 0.03f, 0));
        m.AddGenericUVPoints();
        QFace face(0, 1, 2, 0, 1, 2);
        m.Faces().Add(face);
        m.Points()[0].normal = c.normal;
        CVec3 const* dir = c.withDir ? &up : nullptr;
        SString const op = c.op;
        if (op == "effect")
            m.WarpEffect(CVec3(0, 0, 0), dir, c.sign, c.brush);
        else if (op == "smooth")
            m.WarpSmooth(CVec3(0, 0, 0), dir, c.brush);
        else
            m.WarpPinch(CVec3(0, 0, 0), dir, c.brush);
        CVec3 const got = m.Points()[0].base;
        EXPECT_NEAR(got.x, c.want.x, 1e-6f);
        EXPECT_NEAR(got.y, c.want.y, 1e-6f);
        EXPECT_NEAR(got.z, c.want.z, 1e-6f);
    }
}

TEST(WarpCursor, SizeCursorIsThreeCirclesOf16Lines)
{
    g_DebugDraw.ClearDynamic();
    CEditQMesh::msDrawWarpCursor = false;
    CEditQMesh::DisplayWarpCursor();
    EXPECT_EQ(g_DebugDraw.GetLineVertexCount(), 0u);
    CEditQMesh::msDrawWarpCursor = true;
    CEditQMesh::msWarpStart = CVec3(1, 2, 3);
    float const saved = CEditQMesh::msWarpRadius;
    CEditQMesh::msWarpRadius = 0.5f;
    // The editor draws it with every frame's overlays.
    CEditor editor;
    editor.PrepareForRender();
    ASSERT_EQ(g_DebugDraw.GetLineVertexCount(), 96u);
    for (uint32_t i = 0; i < 96; ++i) {
        LINEVERTEX const& v = g_DebugDraw.GetLineVertices()[i];
        EXPECT_EQ(v.colour, 0xFFFF0088u) << i;
        EXPECT_NEAR(Length(CVec3(v.x, v.y, v.z) - CVec3(1, 2, 3)), 0.5f, 1e-5f) << i;
    }
    CEditQMesh::msDrawWarpCursor = false;
    CEditQMesh::msWarpRadius = saved;
    g_DebugDraw.ClearDynamic();
}

TEST(WarpSurface, PickedPointsOffTheSurfaceLandOnTheAnchorPlane)
{
    CVec3 const o(0, 0, 10);
    struct {
        char const* what;
        CVec3 target, anchor, want;
    } const cases[] = {
        {"through the plane z = 0", CVec3(1, 1, 5), CVec3(0, 0, 0), CVec3(2, 2, 0)},
        {"ray along the plane", CVec3(1, 0, 10), CVec3(0, 0, 0), CVec3(1, 0, 10)},
        {"origin at the anchor", CVec3(1, 1, 5), o, CVec3(1, 1, 5)},
    };
    for (auto const& c : cases) {
        CVec3 const got = ProjectOntoAnchorPlane(o, c.target, c.anchor);
        EXPECT_NEAR(Length(got - c.want), 0.0f, 1e-5f) << c.what;
    }
}

TEST_F(WarpTest, WarpWordsReachTheSelectedMeshThroughTheRouter)
{
    RegisterMeshItems();
    CSMessageRouter router;
    CSMessageRouter* savedRouter = gpMessageRouter;
    gpMessageRouter = &router;
    CScene scene;
    CScene::ResolveRolesThrough(router);
    mesh->GetGroup().SetItemID(1);
    scene.AddItem(mesh.get()); // the scene keeps a copy, selected
    auto* held = dynamic_cast<CEditQMesh*>(scene.LookUpEditItem(1));
    ASSERT_NE(held, nullptr);
    router.EmitInstantMessage("!?SelectedObject:SetRayOrigin:" + Vec(kEye));
    router.EmitInstantMessage("!?SelectedObject:WarpAdd:" + Vec(CVec3(0.5f - kSpacing, 0.5f, 0)));
    router.EmitInstantMessage("!?SelectedObject:WarpAdd:" + Vec(CVec3(0.5f, 0.5f, 0)));
    EXPECT_GT(held->Points()[At(16, 16)].base.z, 0.0f);
    EXPECT_GT(held->GetFreeMesh().GetVertices()[At(16, 16)].position.z, 0.0f) << "rebuilt";
    gpMessageRouter = savedRouter;
}
