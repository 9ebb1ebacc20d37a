// The 3D view's own drags on quad meshes: a warp stroke over a lathe, which
// offers the conversion and then sculpts the new mesh, and the widget move,
// which takes the axis keys at the press.
#include "app/ToolManager.h"
#include "mesh/EditQMesh.h"
#include "render/FramePasses.h"

#include "support/ScriptedAnswers.h"
#include "support/ToolDragTest.h"
#include "support/VaseLathe.h"

#include <memory>
#include <vector>

namespace {

constexpr long kWarpAddTool = 24, kWidgitMoveTool = 14;

class MiscMeshOpsViewDrag : public ToolDragTest {
protected:
    void SetUp() override
    {
        ToolDragTest::SetUp();
        m_savedRadius = CEditQMesh::msWarpRadius;
        CEditQMesh::msWarpRadius = 0.5f;
        // The view's own drag rebuilds its camera from its place in the
        // window's free area, which a conversion lays out again.
        pTheApp->m_width = kWidth;
        pTheApp->m_height = kHeight;
        gpGUIRectManager->ComputeLayout();
        view.SetDimension(CVec4(0, 0, 1, 1));
        ASSERT_TRUE(view.UpdateCamera());
    }
    void TearDown() override
    {
        CEditQMesh::msWarpRadius = m_savedRadius;
        ToolDragTest::TearDown();
    }

    // The fixture's own lathe has too few faces to warp.
    CEditItem* MakeVase() { return MakeVaseLathe(*misc); }
    // A short stroke across the middle of the lathe.
    std::vector<CPoint> Stroke() const
    {
        CPoint const c = Pixel(CVec3(0.0f, 0.0f, 0.0f));
        std::vector<CPoint> points;
        for (int i = 0; i < 8; ++i)
            points.push_back(CPoint(c.x + 6 * i, c.y));
        return points;
    }
    static std::vector<CVec3> Bases(CEditQMesh const& mesh)
    {
        std::vector<CVec3> out;
        for (QPoint const& p : mesh.Points())
            out.push_back(p.base);
        return out;
    }

    float m_savedRadius = 0.0f;
};

TEST_F(MiscMeshOpsViewDrag, WarpOnALatheConvertsOnYesThenSculptsTheNewMesh)
{
    CEditItem* lathe = MakeVase();
    long const id = lathe->GetItemID();
    {
        ScriptedAnswers answers({"no"});
        ViewDrag(kWarpAddTool, Stroke());
        EXPECT_EQ(scene->SelectedItem(), lathe);
        EXPECT_EQ(dynamic_cast<CEditQMesh*>(scene->SelectedItem()), nullptr);
    }

    ScriptedAnswers answers({"yes"});
    // What the conversion alone gives, to tell the stroke's work from it.
    std::unique_ptr<CEditItem> plain(lathe->ConvertToMesh());
    auto* unwarped = dynamic_cast<CEditQMesh*>(plain.get());
    ASSERT_NE(unwarped, nullptr);
    ViewDrag(kWarpAddTool, Stroke());

    auto* mesh = dynamic_cast<CEditQMesh*>(scene->SelectedItem());
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->GetItemID(), id);
    EXPECT_EQ(scene->GetNumItems(), 1);
    // The stroke was bound to the new mesh from the view's eye.
    EXPECT_EQ(Length(mesh->GetRayOrigin() - view.camera.eye), 0.0f);
    std::vector<CVec3> const before = Bases(*unwarped);
    std::vector<CVec3> const after = Bases(*mesh);
    ASSERT_EQ(after.size(), before.size());
    bool moved = false;
    for (size_t i = 0; i < after.size(); ++i)
        moved = moved || Length(after[i] - before[i]) > 1e-6f;
    EXPECT_TRUE(moved);

    // On a mesh the stroke needs no question: none is left to answer it.
    std::vector<CVec3> const once = Bases(*mesh);
    ViewDrag(kWarpAddTool, Stroke());
    EXPECT_EQ(scene->SelectedItem(), mesh);
    EXPECT_NE(Bases(*mesh), once);
}

// A move that sculpts shows at once; the active pass the mesh's own words
// ask for belongs to that render, not to a second whole render of every view.
TEST_F(MiscMeshOpsViewDrag, AWarpMoveLeavesNoScenePassForASecondRender)
{
    MakeVase();
    Send("!Misc:Mesh:Convert");
    auto* mesh = dynamic_cast<CEditQMesh*>(scene->SelectedItem());
    ASSERT_NE(mesh, nullptr);
    std::vector<CPoint> const points = Stroke();
    gpToolManager->selectedTool = kWarpAddTool;
    view.dragging = true;
    MouseTo(points[0], points[0]);
    view.AnyDragStart();
    int sculpted = 0;
    for (size_t i = 1; i < points.size(); ++i) {
        std::vector<CVec3> const before = Bases(*mesh);
        gpGUIRectManager->dirty = 0;
        MouseTo(points[i], points[0]);
        view.AnyDragUpdate();
        if (Bases(*mesh) == before)
            continue;
        ++sculpted;
        EXPECT_EQ(gpGUIRectManager->dirty & (kPassBase | kPassActive), 0u) << "move " << i;
    }
    view.AnyDragFinish();
    view.dragging = false;
    EXPECT_GT(sculpted, 0);
}

TEST_F(MiscMeshOpsViewDrag, WidgetMoveTakesTheAxisKeysAtThePress)
{
    MakeVase();
    Send("!Misc:Mesh:Convert");
    auto* mesh = dynamic_cast<CEditQMesh*>(scene->SelectedItem());
    ASSERT_NE(mesh, nullptr);
    // A mask left over from an earlier drag; no axis key is held now.
    gTMask = 1;
    std::vector<CVec3> const before = Bases(*mesh);
    CPoint const c = Pixel(CVec3(0.0f, 0.0f, 0.0f));
    ViewDrag(kWidgitMoveTool, {c, CPoint(c.x, c.y - 20)});
    EXPECT_EQ(gTMask, 7);
    // With every axis free the grabbed point moves up, off its old height.
    bool rose = false;
    std::vector<CVec3> const after = Bases(*mesh);
    for (size_t i = 0; i < after.size(); ++i)
        rose = rose || after[i].y > before[i].y + 1e-4f;
    EXPECT_TRUE(rose);
}

} // namespace
