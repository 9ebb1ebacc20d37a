// Whether an item saves the same as another (what an undo state asks before
// it stays): judged against the bytes a save to a file writes, for each kind
// whose records are compared directly, after an edit of each record it
// saves and of some it does not.
#include "mesh/EditMesh.h"
#include "mesh/EditQMesh.h"
#include "mesh/FreeMesh.h"
#include "mesh/MeshItems.h"
#include "scene/EditLathe.h"
#include "solid/EditSolid.h"

#include "support/ItemFolderTest.h"
#include "support/QMeshGrid.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

class SavedMatch : public ItemFolderTest {
protected:
    void SetUp() override
    {
        RegisterMeshItems();
        ItemFolderTest::SetUp();
    }

    struct Edit {
        char const* what;
        bool changes; // what a save or an undo sees
        std::function<void(CEditItem&)> edit;
    };
    // Each edit made on a copy of the item: the copy saves the same as the
    // item exactly when both save the same bytes and hold the same pose.
    void ExpectEdits(CEditItem& item, std::vector<Edit> const& edits)
    {
        std::vector<unsigned char> const saved = Save(item);
        for (Edit const& e : edits) {
            SCOPED_TRACE(std::string(item.GetTypeName().c_str()) + ": " + e.what);
            std::unique_ptr<CEditItem> copy(item.Copy());
            ASSERT_TRUE(copy->SavesSameAs(item)) << "a copy saves what its item does";
            e.edit(*copy);
            bool const samePose = std::memcmp(&copy->GetPoseMatrix(), &item.GetPoseMatrix(), sizeof(CMat4)) == 0;
            bool const same = Save(*copy) == saved && samePose;
            ASSERT_EQ(same, !e.changes) << "the edit is not what it says";
            EXPECT_EQ(copy->SavesSameAs(item), same);
            EXPECT_EQ(item.SavesSameAs(*copy), same);
        }
    }

    // The edits every item takes: records of the base, and the pose, which
    // no save holds but an undo puts back.
    static std::vector<Edit> BaseEdits()
    {
        return {
            {"nothing", false, [](CEditItem&) {}},
            {"name", true, [](CEditItem& i) { i.SetName("Other"); }},
            {"hidden", true, [](CEditItem& i) { i.SetFlag(EF_HIDDEN, true); }},
            {"a tuning value", true, [](CEditItem& i) { i.GetProperties().SetOPF(OPF_SMOOTH, 0.75f); }},
            {"parent", true, [](CEditItem& i) { i.GetGroup().SetParentID(7); }},
            {"colour", true, [](CEditItem& i) { i.GetOwnMaterial().SetColour(0, CVec4(0.1f, 0.2f, 0.3f, 1.0f)); }},
            {"pose", true, [](CEditItem& i) { i.GetPoseMatrix().m[12] += 1.0f; }},
        };
    }
    static float Next(float v) { return std::nextafter(v, 2.0f * std::fabs(v) + 1.0f); }
};

TEST_F(SavedMatch, ALatheSavesTheSameUntilACurveOrARecordChanges)
{
    CEditLathe lathe;
    CPolyLine line;
    for (int k = 0; k < 8; ++k)
        line.AddPoint(CVec3(0.5f + 0.1f * float(k % 3), 0.25f * float(k), 0.0f));
    CEditCurve curve(line, CVec3(0, 0, 1));
    lathe.GetCurves().Add(curve);
    lathe.Rebuild();
    auto edits = BaseEdits();
    edits.push_back({"a curve point", true, [](CEditItem& i) {
        CVec3& p = static_cast<CEditLathe&>(i).GetCurves()[0].GetPolyLine().GetPoint(7);
        p.x = Next(p.x);
    }});
    ExpectEdits(lathe, edits);
}

TEST_F(SavedMatch, AQuadMeshSavesTheSameUntilAPointFaceOrUVPointChanges)
{
    CEditQMesh mesh;
    MakeQMeshGrid(mesh, 8);
    mesh.Rebuild();
    auto edits = BaseEdits();
    auto q = [](CEditItem& i) -> CEditQMesh& { return static_cast<CEditQMesh&>(i); };
    // The comparison looks at some points first: one it reaches last.
    edits.push_back({"a point off those looked at first, by the least step", true, [&](CEditItem& i) {
        QPoint& p = q(i).Points()[q(i).Points().GetSize() - 2];
        p.base.y = Next(p.base.y);
    }});
    edits.push_back({"a face's corner", true, [&](CEditItem& i) { q(i).Faces()[3].uv2 = q(i).Faces()[3].uv1; }});
    edits.push_back({"a UV point", true, [&](CEditItem& i) { q(i).UVPoints()[5].uv.x = 0.5f; }});
    edits.push_back({"a UV point's point", true, [&](CEditItem& i) { q(i).UVPoints()[5].index = 0; }});
    edits.push_back({"a point more", true, [&](CEditItem& i) { q(i).AddPoint(CVec3(2, 2, 0)); }});
    // Saved too, as the last rebuild left them.
    edits.push_back({"a triangle of its drawing", true, [&](CEditItem& i) {
        CMorvaTri& t = static_cast<CFreeMesh*>(q(i).GetMorvaPrim())->GetTris()[1];
        t.b = t.a;
    }});
    // Drawn, picked and selected, never saved.
    edits.push_back({"a display position", false, [&](CEditItem& i) { q(i).Points()[4].display.z += 1.0f; }});
    edits.push_back({"a point's flags", false, [&](CEditItem& i) { q(i).Points()[4].flags ^= 1u; }});
    ExpectEdits(mesh, edits);
}

TEST_F(SavedMatch, APlainMeshSavesTheSameUntilAVertexOrTriangleChanges)
{
    CEditQMesh grid;
    MakeQMeshGrid(grid, 4);
    grid.Rebuild();
    CEditMesh mesh;
    mesh.GetFreeMesh() = *static_cast<CFreeMesh*>(grid.GetMorvaPrim());
    ASSERT_GT(mesh.GetFreeMesh().GetTriangleCount(), 0);
    auto edits = BaseEdits();
    auto prim = [](CEditItem& i) -> CFreeMesh& { return static_cast<CEditMesh&>(i).GetFreeMesh(); };
    auto last = [&](CEditItem& i) -> SIMPLEVERTEX& { return prim(i).GetVertices()[prim(i).GetVertexCount() - 1]; };
    edits.push_back({"the last vertex's normal", true, [&](CEditItem& i) {
        SIMPLEVERTEX& v = last(i);
        v.normal.x = Next(v.normal.x);
    }});
    edits.push_back({"the last vertex's UV", true, [&](CEditItem& i) { last(i).uv.y = 0.125f; }});
    edits.push_back({"a triangle's corner", true, [&](CEditItem& i) {
        CMorvaTri& t = prim(i).GetTris()[2];
        t.c = t.a;
    }});
    edits.push_back({"a vertex's kept position", false, [&](CEditItem& i) { last(i).backupPosition.x += 1.0f; }});
    ExpectEdits(mesh, edits);
}

TEST_F(SavedMatch, ASolidSavesTheSameUntilItsGridOrAVoxelChanges)
{
    CEditSolid solid;
    solid.BuildTest();
    solid.GetSolid().Set(3, 4, 5);
    solid.GetSolid().Voxels().Set(9, CVox(CVec3(1, 2, 3), CVec3(0, 0, 1)));
    auto edits = BaseEdits();
    auto s = [](CEditItem& i) -> CEditSolid& { return static_cast<CEditSolid&>(i); };
    edits.push_back({"a cell", true, [&](CEditItem& i) { s(i).GetSolid().Set(6, 6, 6); }});
    edits.push_back({"the offset", true, [&](CEditItem& i) { s(i).SetOffset(CVec3(0, 0, 1)); }});
    // Left to the saved bytes: same grid, same count of voxels.
    edits.push_back(
        {"a voxel's colour", true, [&](CEditItem& i) { s(i).GetSolid().Voxels().Find(9)->colour.x = 0.25f; }});
    ExpectEdits(solid, edits);
}

} // namespace
