// Point picking, selection, the widget's soft selection and the quad
// mesh's whole-mesh commands.
#include "mesh/EditQMesh.h"
#include "mesh/ImagePaintBox.h"
#include "mesh/MeshItems.h"
#include "mesh/WidgitVert.h"

#include "app/Misc.h"
#include "gui/GUIRectManager.h"
#include "gui/Panel.h"
#include "scene/EditCurve.h"
#include "scene/MessageRouter.h"
#include "scene/Scene.h"
#include "support/ItemFolderTest.h"
#include "support/QMeshGrid.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <set>
#include <vector>

namespace {

SString Vec(CVec3 const& v)
{
    SString text;
    text.Format("%.6f,%.6f,%.6f", v.x, v.y, v.z);
    return text;
}

void AddFace(CEditQMesh& mesh, QFace face)
{
    mesh.Faces().Add(face);
}

// A closed cube of six quads around centre, side 1, faces turned out.
void AddCube(CEditQMesh& mesh, CVec3 const& centre)
{
    long const base = mesh.Points().GetSize();
    for (int i = 0; i < 8; ++i)
        mesh.AddPoint(centre + CVec3(i & 1 ? 0.5f : -0.5f, i & 2 ? 0.5f : -0.5f, i & 4 ? 0.5f : -0.5f));
    int const quads[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
    for (auto const& q : quads)
        mesh.AddOrderedQuad(base + q[0], base + q[1], base + q[2], base + q[3]);
}

// A rectangle that stands for the view in a drag.
class DragViewStandIn : public CSStaticTextPanel {
public:
    DragViewStandIn() : CSStaticTextPanel(nullptr, CRect(0, 0, 1, 1), "view") {}
};

class QMeshEditTest : public ItemFolderTest {
protected:
    void SetUp() override
    {
        ItemFolderTest::SetUp();
        RegisterMeshItems();
        std::fill(std::begin(misc.options), std::end(misc.options), 0);
    }
    CMisc misc;
    CImagePaintBox paintBox;
};

} // namespace

// -- picking and selection ------------------------------------------------------

TEST_F(QMeshEditTest, QMeshPickBackFacingPointsOnlyWithFastEdit)
{
    CEditQMesh mesh;
    mesh.AddPoint(CVec3(0, 0, 0));
    mesh.AddPoint(CVec3(0.01f, 0, 0));
    mesh.Points()[0].normal = CVec3(0, 0, 1);  // towards the eye
    mesh.Points()[1].normal = CVec3(0, 0, -1); // away, but nearer the ray
    mesh.ExecuteAction("SetRayOrigin", Vec(CVec3(0.01f, 0, 10)));
    EXPECT_EQ(mesh.GetPointFrom3D(CVec3(0.01f, 0, 0)), 0);
    misc.options[OP_FAST_EDIT] = 1;
    EXPECT_EQ(mesh.GetPointFrom3D(CVec3(0.01f, 0, 0)), 1);
    // Masked points are passed over while option 10 is on.
    mesh.Points()[1].flags = QPF_MASKED;
    misc.options[OP_IGNORE_MASKED] = 1;
    EXPECT_EQ(mesh.GetPointFrom3D(CVec3(0.01f, 0, 0)), 0);
    CEditQMesh empty;
    EXPECT_EQ(empty.GetPointFrom3D(CVec3(0, 0, 0)), -1);
}

TEST_F(QMeshEditTest, QMeshPickSelectionInvertsAroundMaskedPoints)
{
    CEditQMesh mesh;
    for (int i = 0; i < 4; ++i)
        mesh.AddPoint(CVec3(float(i), 0, 0));
    mesh.Points()[2].flags = QPF_MASKED;
    misc.options[OP_IGNORE_MASKED] = 1;
    mesh.SelectUniquePoint(0);
    EXPECT_EQ(mesh.GetUniquePoint(), 0);
    EXPECT_TRUE(mesh.IsSubObjectSelected());
    mesh.InvertSelection();
    std::vector<uint32_t> sel;
    for (QPoint const& p : mesh.Points())
        sel.push_back(p.flags & QPF_SELECTED);
    EXPECT_EQ(sel, (std::vector<uint32_t>{0, 1, 0, 1}));
    EXPECT_EQ(mesh.GetUniquePoint(), -1); // two selected
    mesh.InvertSelection();
    sel.clear();
    for (QPoint const& p : mesh.Points())
        sel.push_back(p.flags & QPF_SELECTED);
    EXPECT_EQ(sel, (std::vector<uint32_t>{1, 0, 0, 0}));
    // Outside a point selection nothing inverts.
    mesh.SetPointSelection(0);
    mesh.InvertSelection();
    EXPECT_EQ(mesh.Points()[1].flags & QPF_SELECTED, 0u);
    EXPECT_EQ(mesh.GetUniquePoint(), -1);
}

TEST_F(QMeshEditTest, QMeshPickWidgitWeights)
{
    CEditQMesh mesh;
    for (int i = 0; i < 5; ++i)
        mesh.AddPoint(CVec3(float(i), 0, 0));
    std::vector<CWidgitVert> verts;
    paintBox.brushes[CImagePaintBox::GetBrushType()] = CVec4(1, 8, 0.5f, 0);
    mesh.SetupWidgitWeights(0, verts);
    ASSERT_EQ(verts.size(), 5u);
    EXPECT_FLOAT_EQ(verts[0].weight, 1.0f); // the centre moves fully
    EXPECT_FLOAT_EQ(verts[4].weight, 0.0f); // the farthest stays
    EXPECT_GT(verts[1].weight, verts[3].weight);

    // A strength of 0: the centre alone moves, no weight is NaN.
    paintBox.brushes[CImagePaintBox::GetBrushType()] = CVec4(0, 8, 0.5f, 0);
    mesh.SetupWidgitWeights(2, verts);
    for (size_t i = 0; i < verts.size(); ++i)
        EXPECT_FLOAT_EQ(verts[i].weight, i == 2 ? 1.0f : 0.0f) << i;

    // One point: the largest distance is 0 and the distances stay.
    CEditQMesh lone;
    lone.AddPoint(CVec3(3, 0, 0));
    lone.SetupWidgitWeights(0, verts);
    ASSERT_EQ(verts.size(), 1u);
    EXPECT_EQ(verts[0].weight, 0.0f);
    // A centre that names no point is refused.
    verts.clear();
    mesh.SetupWidgitWeights(-1, verts);
    mesh.SetupWidgitWeights(5, verts);
    EXPECT_TRUE(verts.empty());

    // "WidgitMove" moves every point by its weight.
    paintBox.brushes[CImagePaintBox::GetBrushType()] = CVec4(1, 8, 0.5f, 0);
    mesh.SetupWidgitWeights(0, misc.GetWidgitVerts());
    mesh.ExecuteAction("WidgitMove", "0,1,0");
    EXPECT_FLOAT_EQ(mesh.Points()[0].base.y, 1.0f);
    EXPECT_FLOAT_EQ(mesh.Points()[4].base.y, 0.0f);
}

TEST_F(QMeshEditTest, QMeshPickProjectionThatMissesLeavesThePoint)
{
    CScene scene;
    CEditQMesh mesh;
    mesh.AddPoint(CVec3(1, 2, 3));
    mesh.Points()[0].normal = CVec3(0, 0, 1);
    mesh.SetPointSelection(1);
    mesh.Points()[0].flags = QPF_SELECTED;
    mesh.JumpPointsToSurface();
    EXPECT_EQ(mesh.Points()[0].base, CVec3(1, 2, 3));
}

// -- whole-mesh commands --------------------------------------------------------

TEST_F(QMeshEditTest, QMeshCommandsMirrorSharesThePlane)
{
    // A 4 x 2 grid over x -1..1: its right half mirrored.
    CEditQMesh mesh;
    MakeQMeshGrid(mesh, 4);
    for (QPoint& p : mesh.Points())
        p.base.x = p.base.x * 2.0f - 1.0f;
    mesh.Mirror();
    EXPECT_EQ(mesh.Faces().GetSize(), 16); // 8 kept, 8 mirrored
    EXPECT_EQ(mesh.Points().GetSize(), 25); // the plane's 5 points shared
    for (QPoint const& p : mesh.Points())
        EXPECT_TRUE(std::fabs(p.base.x) < 1e-6f || std::fabs(std::fabs(p.base.x) - 0.5f) < 1e-6f ||
                    std::fabs(std::fabs(p.base.x) - 1.0f) < 1e-6f);

    // A mesh wholly at x < 0 is mirrored from its left: it is not lost.
    CEditQMesh left;
    MakeQMeshGrid(left, 2);
    for (QPoint& p : left.Points())
        p.base.x -= 2.0f;
    left.Mirror();
    EXPECT_EQ(left.Faces().GetSize(), 8);
    EXPECT_EQ(left.Points().GetSize(), 18);

    // A tube along x (ends at x = 0.5 and 1.5): its open ends stay where
    // they are.
    CEditQMesh tube;
    int const around = 8;
    for (int ring = 0; ring < 2; ++ring)
        for (int k = 0; k < around; ++k) {
            float const a = 2.0f * 3.14159265f * float(k) / float(around);
            tube.AddPoint(CVec3(0.5f + float(ring), std::cos(a), std::sin(a)));
        }
    for (int k = 0; k < around; ++k)
        tube.AddOrderedQuad(k, (k + 1) % around, around + (k + 1) % around, around + k);
    tube.AddGenericUVPoints();
    tube.Mirror();
    EXPECT_EQ(tube.Faces().GetSize(), 2 * around);
    float lowest = 10.0f;
    for (QPoint const& p : tube.Points())
        lowest = std::min(lowest, std::fabs(p.base.x));
    EXPECT_FLOAT_EQ(lowest, 0.5f);
}

TEST_F(QMeshEditTest, QMeshCommandsExtrudeExplodeAttach)
{
    CEditQMesh mesh;
    AddCube(mesh, CVec3(2, 0, 0));
    mesh.AddGenericUVPoints();
    mesh.ExecuteAction("Mesh", "Extrude");
    mesh.ExecuteAction("Mesh", "Extrude");
    ASSERT_EQ(mesh.Points().GetSize(), 32);
    ASSERT_EQ(mesh.Faces().GetSize(), 24);
    int right = 0, left = 0;
    for (QPoint const& p : mesh.Points())
        (p.base.x > 0 ? right : left)++;
    EXPECT_EQ(right, 16);
    EXPECT_EQ(left, 16);

    // Two separate cubes explode into two new meshes; the source stays.
    CScene scene;
    CEditQMesh cubes;
    AddCube(cubes, CVec3(0, 0, 0));
    AddCube(cubes, CVec3(5, 0, 0));
    cubes.AddGenericUVPoints();
    cubes.GetGroup().SetItemID(1);
    scene.AddItem(&cubes);
    auto* held = dynamic_cast<CEditQMesh*>(scene.LookUpEditItem(1));
    ASSERT_NE(held, nullptr);
    held->Explode();
    EXPECT_EQ(scene.GetNumItems(), 3);
    EXPECT_EQ(held->Faces().GetSize(), 12);
    std::set<long> ids;
    for (long i = 0; i < scene.GetNumItems(); ++i) {
        auto* piece = dynamic_cast<CEditQMesh*>(scene.GetItem(i));
        ASSERT_NE(piece, nullptr);
        ids.insert(piece->GetItemID());
        if (piece != held) {
            EXPECT_EQ(piece->Faces().GetSize(), 6);
            EXPECT_EQ(piece->Points().GetSize(), 8);
        }
    }
    EXPECT_EQ(ids.size(), 3u);
}

TEST_F(QMeshEditTest, QMeshCommandsUVFrontBack)
{
    // A thin box seen from the front: its front and back faces share points
    // at the rim.
    CEditQMesh mesh;
    AddCube(mesh, CVec3(0.5f, 0.5f, 0));
    mesh.AddGenericUVPoints();
    mesh.UVFrontBack();
    for (QUVPoint const& uv : mesh.UVPoints()) {
        EXPECT_TRUE(std::isfinite(uv.uv.x) && std::isfinite(uv.uv.y));
    }
    // Point 0 (a corner) belongs to faces of both sides: one UV point in
    // each half of the square.
    std::vector<float> us;
    for (QUVPoint const& uv : mesh.UVPoints())
        if (uv.index == 0)
            us.push_back(uv.uv.x);
    ASSERT_EQ(us.size(), 2u);
    EXPECT_NE(us[0] < 0.5f, us[1] < 0.5f);

    // Flat in y: that coordinate becomes 0 rather than NaN.
    CEditQMesh flat;
    for (float x : {0.0f, 1.0f, 1.0f})
        flat.AddPoint(CVec3(x, 2.0f, x * 0.5f));
    flat.AddGenericUVPoints();
    AddFace(flat, QFace(0, 1, 2, 0, 1, 2));
    flat.UVFrontBack();
    for (QUVPoint const& uv : flat.UVPoints())
        EXPECT_TRUE(std::isfinite(uv.uv.x) && std::isfinite(uv.uv.y));
}

TEST_F(QMeshEditTest, QMeshCommandsSmoothAndCurveWords)
{
    CEditQMesh mesh;
    MakeQMeshGrid(mesh, 2);
    mesh.Points()[4].base.z = 1.0f;
    mesh.ExecuteAction("Smooth", "Curve");
    EXPECT_LT(mesh.Points()[4].base.z, 1.0f);
    for (QPoint const& p : mesh.Points())
        EXPECT_EQ(p.flags & QPF_SELECTED, 1u);
    EXPECT_EQ(mesh.GetPointSelection(), 0);

    // "Curve" "New": 12 points along the scratch curve.
    CPolyLine line;
    for (int i = 0; i <= 10; ++i)
        line.AddPoint(CVec3(float(i) * 0.1f, 0, 0));
    CEditCurve curve(line, CVec3(0, 0, 1));
    CEditCurve* const saved = misc.scratchCurve;
    misc.scratchCurve = &curve;
    // Off every item, points land on the plane through the anchor across
    // the view: here z = 0.
    mesh.SetAnchor(CVec3(0.5f, 0, 0));
    mesh.ExecuteAction("SetRayOrigin", Vec(CVec3(0.5f, 0, 10)));
    long const before = mesh.Points().GetSize();
    mesh.ExecuteAction("Curve", "New");
    misc.scratchCurve = saved;
    ASSERT_EQ(mesh.Points().GetSize(), before + 12);
    EXPECT_NEAR(mesh.Points()[before].base.x, 0.0f, 1e-5f);
    EXPECT_NEAR(mesh.Points()[before + 11].base.x, 1.0f, 1e-5f);
    EXPECT_EQ(mesh.Points()[before + 5].normal, CVec3(0, 0, -1));

    // Words that change nothing.
    long const faces = mesh.Faces().GetSize();
    for (char const* args : {"MetaMergeChildren", "ExpandSelection"})
        mesh.ExecuteAction("Mesh", args);
    EXPECT_EQ(mesh.Faces().GetSize(), faces);
}

// The Add Curve stroke ends with "Curve" "New": afterwards no view is in a
// drag. No other word lets go of the drag view.
TEST_F(QMeshEditTest, QMeshCommandsCurveNewEndsTheDragView)
{
    CGUIRectManager gui;
    CGUIRectManager* const savedGui = gpGUIRectManager;
    gpGUIRectManager = &gui;
    CPolyLine line;
    line.AddPoint(CVec3(0, 0, 0));
    line.AddPoint(CVec3(1, 0, 0));
    CEditCurve curve(line, CVec3(0, 0, 1));
    CEditCurve* const savedCurve = misc.scratchCurve;
    misc.scratchCurve = &curve;
    struct Case {
        char const* action;
        char const* args;
        bool ends;
    } const cases[] = {
        {"Curve", "Old", false}, {"QPoint", "0,0,0", false}, {"Smooth", "Curve", false}, {"Curve", "New", true},
    };
    CEditQMesh mesh;
    MakeQMeshGrid(mesh, 2);
    for (Case const& c : cases) {
        DragViewStandIn dragging;
        gui.dragView = &dragging;
        mesh.ExecuteAction(c.action, c.args);
        EXPECT_EQ(gui.dragView, c.ends ? nullptr : &dragging) << c.action << ":" << c.args;
        gui.dragView = nullptr;
    }
    misc.scratchCurve = savedCurve;
    gpGUIRectManager = savedGui;
}

TEST_F(QMeshEditTest, QMeshCommandsMapEdgesToCurve)
{
    CEditQMesh mesh;
    mesh.AddPoint(CVec3(5, 5, 5)); // not among the last points: stays
    for (CVec3 const& p : {CVec3(0.9f, 0.1f, 0), CVec3(0.1f, 0.2f, 0), CVec3(0.6f, -0.1f, 0)})
        mesh.AddPoint(p);
    // Seen from above, off every item: the curve stays on z = 0.
    mesh.SetAnchor(CVec3(0.5f, 0, 0));
    mesh.ExecuteAction("SetRayOrigin", Vec(CVec3(0.5f, 0, 10)));
    CPolyLine curve;
    for (int i = 0; i <= 4; ++i)
        curve.AddPoint(CVec3(0.25f * float(i), 0, 0));

    CPolyLine single;
    single.AddPoint(CVec3(0, 0, 0));
    mesh.MapEdgesToCurve(3, single);
    EXPECT_EQ(mesh.Points()[1].base, CVec3(0.9f, 0.1f, 0));

    mesh.MapEdgesToCurve(3, curve);
    EXPECT_EQ(curve.NumPoints(), 256);
    EXPECT_EQ(mesh.Points()[0].base, CVec3(5, 5, 5));
    // Along the curve: point 2 first, point 3 between, point 1 last.
    EXPECT_EQ(mesh.Points()[2].base, CVec3(0, 0, 0));
    EXPECT_EQ(mesh.Points()[1].base, CVec3(1, 0, 0));
    EXPECT_NEAR(mesh.Points()[3].base.x, 0.5f, 0.01f);
    EXPECT_NEAR(mesh.Points()[3].base.y, 0.0f, 1e-5f);
}

TEST_F(QMeshEditTest, QMeshCommandsMetaMergeChildrenMakesABlockyMesh)
{
    CScene scene;
    CEditQMesh cube;
    AddCube(cube, CVec3(0, 0, 0));
    cube.AddGenericUVPoints();
    cube.Rebuild();
    scene.AddItem(&cube); // a copy, selected: what a merge takes

    CEditQMesh merged;
    merged.AddPoint(CVec3(9, 9, 9));
    merged.MetaMergeChildren();
    long const points = merged.Points().GetSize();
    ASSERT_GT(merged.Faces().GetSize(), 0);
    for (QFace const& f : merged.Faces()) {
        EXPECT_EQ(f.NumCorners(), 4);
        for (long p : {f.p0, f.p1, f.p2, f.p3})
            ASSERT_TRUE(p >= 0 && p < points);
    }
    // The blocks wrap the cube's surface.
    CBoundingBox const& box = *merged.GetBBox();
    EXPECT_NEAR(box.min.x, -0.5f, 0.1f);
    EXPECT_NEAR(box.max.y, 0.5f, 0.1f);
    EXPECT_GT(merged.GetFreeMesh().GetTriangleCount(), 0);
}
