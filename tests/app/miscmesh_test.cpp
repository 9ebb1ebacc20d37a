// "Misc": conversion in place, join, merge of all visible items, the mesh
// and solid words, and the warp words.
#include "mesh/EditQMesh.h"
#include "platform/MessageBox.h"
#include "scene/EditBone.h"
#include "scene/EditLathe.h"
#include "scene/UndoManager.h"
#include "solid/DialogSolid.h"
#include "solid/EditSolid.h"

#include "support/MiscFixture.h"
#include "support/ScriptedAnswers.h"
#include "support/TraceRecorder.h"
#include "support/VaseLathe.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

// The helpers make items and undo states through the same messages as the tests, and compare
// meshes by content, so results do not depend on how a mesh orders its points or faces.
class MiscMeshOps : public CoarseMergeTest {
protected:
    // The fixture's own straight stroke makes a lathe too thin to keep any
    // face.
    CEditItem* MakeVase(float shift = 0.0f) { return MakeVaseLathe(*misc, shift); }
    // A bone (no triangles) from a stroke, selected.
    CEditItem* MakeBone()
    {
        // Create leaves the new item selected, which is how the bone is found again afterwards.
        Stroke(3);
        Send("!Misc:Create:Bone");
        return scene->SelectedItem();
    }
    // A state in the undo ring that a conversion or merge must or must not drop.
    void RecordUndo() { Send("!UndoManager:SaveEditItem:Edit"); }
    bool CanUndo() const { return gAppMgr->undoManager.CanUndo(); }
    // The next scripted answer not yet used, or "" when all were used.
    static std::string UnusedAnswer()
    {
        std::string line;
        NextScriptedAnswer(line);
        return line;
    }
    // Triangles of the mesh's faces, a quad counting two.
    static long FaceTriangles(CEditQMesh const& mesh)
    {
        // For example, 10 quads and 4 triangles give 24.
        long n = 0;
        for (QFace const& f : mesh.Faces())
            n += f.NumCorners() == 4 ? 2 : 1;
        return n;
    }
    // Each face as text: its corners' positions and UVs in face order.
    static void AppendFaceKeys(CEditQMesh const& mesh, std::vector<std::string>& keys)
    {
        for (QFace const& f : mesh.Faces()) {
            // All four indices are read for a triangle too, so its fourth point and UV index must
            // also lie within the mesh's arrays.
            long const p[4] = {f.p0, f.p1, f.p2, f.p3};
            long const uv[4] = {f.uv0, f.uv1, f.uv2, f.uv3};
            std::string key;
            char corner[160];
            for (int k = 0; k < 4; ++k) {
                CVec3 const& at = mesh.Points()[p[k]].base;
                CVec2 const& t = mesh.UVPoints()[uv[k]].uv;
                // %a prints a float in hexadecimal without rounding, so equal keys mean equal
                // coordinates with no tolerance. Corner order counts as well: the same face
                // started at another corner gives another key.
                std::snprintf(corner, sizeof corner, "(%a %a %a / %a %a)", at.x, at.y, at.z, t.x, t.y);
                key += corner;
            }
            keys.push_back(key);
        }
    }
    // Each cell is one bit, so the filled cells are the set bits over all bytes: a byte of 0x05
    // has bits 0 and 2 set and adds 2.
    long CountVoxels(CEditSolid& solid)
    {
        CSolid const& grid = solid.GetSolid();
        long n = 0;
        for (int32_t i = 0; i < grid.TotalBytes(); ++i)
            for (int b = 0; b < 8; ++b)
                n += (grid.Bits()[i] >> b) & 1;
        return n;
    }
};

// ---------------------------------------------------------------------------
// Conversion

TEST_F(MiscMeshOps, ConversionReplacesTheItemInPlaceWithItsIdentity)
{
    struct Case {
        char const* command;
        char const* type;
    } const cases[] = {{"!Misc:Mesh:Convert", "QMesh"}, {"!Misc:Solid:Convert", "Solid"}};
    // Both conversions run on the middle one of three items, so a result added at the end, or
    // given a new ID or no parent, would be noticed.
    for (Case const& c : cases) {
        SCOPED_TRACE(c.command);
        scene->EmptyScene(true);
        CEditItem* parent = MakeVase();
        CEditItem* child = MakeVase();
        // The vase made last is the selected one, so this puts the child (ID 2) below the parent
        // (ID 1).
        Send("!Misc:SetParent:1");
        MakeVase();
        // Making the third vase moved the selection, and the conversion works on what is selected.
        scene->Select(child);
        child->SetName("Vase");
        child->SetFlag(EF_SYMMETRICAL | EF_CLOSED_GROUP, true);
        // An earlier undo state, recorded so that the end of the loop can show that neither the
        // conversion nor its undo lost it.
        RecordUndo();
        ASSERT_TRUE(CanUndo());

        Send(c.command);

        ASSERT_EQ(scene->GetNumItems(), 3);
        CEditItem* made = scene->GetItem(1);
        EXPECT_EQ(made->GetTypeName(), SString(c.type));
        EXPECT_EQ(made->GetName(), SString("Vase"));
        EXPECT_EQ(made->GetItemID(), 2);
        EXPECT_EQ(made->GetParentID(), 1);
        EXPECT_TRUE(made->GetFlag(EF_SYMMETRICAL));
        EXPECT_TRUE(made->GetFlag(EF_CLOSED_GROUP));
        EXPECT_EQ(scene->SelectedItem(), made);
        EXPECT_EQ(scene->GetSelection().GetCount(), 1);
        // The parent ID alone would not prove that the scene tree knows the new item; this asks
        // the tree.
        scene->Select(parent);
        EXPECT_TRUE(scene->IsBelowSelection(made));
        // Undo puts the very item back, in its place and below its parent;
        // the state recorded before the conversion is still there.
        Send("!Misc:Edit:Undo");
        ASSERT_EQ(scene->GetNumItems(), 3);
        EXPECT_EQ(scene->GetItem(1), child);
        EXPECT_EQ(scene->SelectedItem(), child);
        scene->Select(parent);
        EXPECT_TRUE(scene->IsBelowSelection(child));
        // The conversion's own step has been used up, so the state recorded before it is on top
        // again.
        EXPECT_EQ(gAppMgr->undoManager.GetLastActionString(), SString("Undo Edit"));
    }
}

TEST_F(MiscMeshOps, ConversionWithoutAResultOrSelectionChangesNothing)
{
    // The conversion finds nothing to build a mesh from, so it must leave the bone in place and
    // selected and keep the undo state.
    CEditItem* bone = MakeBone();  // exports no triangle
    RecordUndo();
    Send("!Misc:Mesh:Convert");
    EXPECT_EQ(scene->GetNumItems(), 1);
    EXPECT_EQ(scene->SelectedItem(), bone);
    EXPECT_TRUE(CanUndo());

    scene->Select(nullptr);
    Send("!Misc:Mesh:Convert");
    Send("!Misc:Solid:Convert");
    EXPECT_EQ(scene->GetItem(0), bone);
}

// ---------------------------------------------------------------------------
// Join

TEST_F(MiscMeshOps, JoinKeepsEveryFaceOfTheLathesWithItsPositionsAndUVs)
{
    CEditItem* a = MakeVase();
    CEditItem* b = MakeVase(3.0f);
    // b was made last and is selected, so it goes below a. The join started from a then takes both
    // and leaves out the third vase.
    Send("!Misc:SetParent:1");
    MakeVase(6.0f);  // not below the selection: left out
    scene->Select(a);
    // The lathes apart share no position, so the join must hold exactly the
    // faces of their two conversions, whatever order its weld gives.
    std::vector<std::string> expected;
    long expectedPoints = 0;
    for (CEditItem* lathe : {a, b}) {
        // ConvertToMesh hands back a separate item without putting it in the scene; the unique_ptr
        // frees it once its faces have been noted.
        std::unique_ptr<CEditItem> alone(lathe->ConvertToMesh());
        auto* mesh = dynamic_cast<CEditQMesh*>(alone.get());
        ASSERT_NE(mesh, nullptr);
        AppendFaceKeys(*mesh, expected);
        // The sum is exact because the weld finds no point of one lathe on a point of the other.
        expectedPoints += mesh->Points().GetSize();
    }
    // Guards the comparison below, which two empty lists would pass.
    ASSERT_GT(expected.size(), 50u);

    Send("!Misc:Mesh:Join");

    // Join adds to the scene and removes nothing: the three vases stay and the mesh comes fourth,
    // with ID 4.
    ASSERT_EQ(scene->GetNumItems(), 4);
    auto* mesh = dynamic_cast<CEditQMesh*>(scene->GetItem(3));
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(scene->SelectedItem(), mesh);
    EXPECT_EQ(mesh->GetItemID(), 4);
    EXPECT_EQ(mesh->Points().GetSize(), expectedPoints);
    std::vector<std::string> joined;
    AppendFaceKeys(*mesh, joined);
    // Sorting both lists takes the face order out of the comparison, while a lost or doubled face
    // still makes them differ.
    std::sort(expected.begin(), expected.end());
    std::sort(joined.begin(), joined.end());
    EXPECT_TRUE(joined == expected) << joined.size() << " faces joined, " << expected.size() << " expected";
    // The mesh the scene shows is built: its triangles are ready to draw.
    EXPECT_EQ(mesh->NumExportTris(), long(FaceTriangles(*mesh)));
}

TEST_F(MiscMeshOps, JoinOfCurvesOnlyGivesAnEmptyMesh)
{
    // Unlike a conversion, which refuses a bone, a join adds its mesh even when nothing went into
    // it. Only a missing selection stops it.
    MakeBone();
    Send("!Misc:Mesh:Join");
    ASSERT_EQ(scene->GetNumItems(), 2);
    auto* mesh = dynamic_cast<CEditQMesh*>(scene->SelectedItem());
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->Points().GetSize(), 0);

    scene->Select(nullptr);
    Send("!Misc:Mesh:Join");
    EXPECT_EQ(scene->GetNumItems(), 2);
}

// ---------------------------------------------------------------------------
// Merge All

TEST_F(MiscMeshOps, MergeAllReplacesOnlyTheVisibleItemsThatWentIn)
{
    // Hidden items take no part, and the bone is visible but has no triangles to give. Only the
    // two vases are used up, which leaves the hidden vase, the bone and the new mesh, in that
    // order.
    CEditItem* hidden = MakeVase();
    hidden->SetFlag(EF_HIDDEN, true);
    MakeVase();
    MakeVase();
    CEditItem* bone = MakeBone();
    RecordUndo();
    // The merge asks before it deletes. That this answer has been used up afterwards shows that
    // the question was put.
    ScriptedAnswers answers({"yes"});

    Send("!Misc:Merge:All");

    EXPECT_EQ(UnusedAnswer(), "");  // asked first
    ASSERT_EQ(scene->GetNumItems(), 3);
    EXPECT_EQ(scene->GetItem(0), hidden);
    EXPECT_EQ(scene->GetItem(1), bone);
    auto* mesh = dynamic_cast<CEditQMesh*>(scene->GetItem(2));
    ASSERT_NE(mesh, nullptr);
    EXPECT_GT(mesh->Faces().GetSize(), 0);
    EXPECT_EQ(scene->SelectedItem(), mesh);
    // A merge drops the undo states, where a conversion keeps them. The state recorded above makes
    // this check mean something.
    EXPECT_FALSE(CanUndo());
}

TEST_F(MiscMeshOps, MergeAllThatMakesNoMeshDeletesNothingAndKeepsUndo)
{
    CEditItem* hidden = MakeLathe();
    hidden->SetFlag(EF_HIDDEN, true);
    CEditItem* bone = MakeBone();
    RecordUndo();
    ScriptedAnswers answers({"ok"});
    TraceRecorder trace;

    // Called directly and not by message, with a single "ok" at hand for the notice that no mesh
    // came out.
    MiscMergeAll();

    EXPECT_EQ(trace.Count("Merge All made no mesh"), 1);
    ASSERT_EQ(scene->GetNumItems(), 2);
    EXPECT_EQ(scene->GetItem(0), hidden);
    EXPECT_EQ(scene->GetItem(1), bone);
    EXPECT_TRUE(CanUndo());
    EXPECT_EQ(UnusedAnswer(), "");  // the user was told
}

// ---------------------------------------------------------------------------
// Solids and their parent

TEST_F(MiscMeshOps, SolidToParentNeedsAnotherSolidAsParent)
{
    // Parent: a solid of a lathe; child: a solid of a smaller lathe inside.
    MakeVase();
    Send("!Misc:Solid:Convert");
    auto* parent = dynamic_cast<CEditSolid*>(scene->SelectedItem());
    ASSERT_NE(parent, nullptr);
    // The count before any subtraction, against which the parent's loss is measured at the end.
    long const full = CountVoxels(*parent);
    ASSERT_GT(full, 0);
    MakeVase();
    Send("!Misc:Solid:Convert");
    auto* child = dynamic_cast<CEditSolid*>(scene->SelectedItem());
    ASSERT_NE(child, nullptr);

    // Its own parent (as a document may say): nothing.
    child->GetGroup().SetParentID(child->GetItemID());
    // Subtracting a solid from itself would leave it empty, so an unchanged count shows that the
    // command was refused.
    long const own = CountVoxels(*child);
    Send("!Misc:Solid:SubFromParent");
    EXPECT_EQ(CountVoxels(*child), own);

    // A lathe parent: nothing.
    CEditItem* lathe = MakeVase();
    scene->Select(child);
    child->GetGroup().SetParentID(lathe->GetItemID());
    Send("!Misc:Solid:SubFromParent");
    EXPECT_EQ(CountVoxels(*child), own);
    // The lathe was not turned into a solid to make the subtraction possible.
    EXPECT_EQ(scene->GetNumItems(), 3);

    // The solid parent loses the child's cells.
    Send("!Misc:SetParent:1");
    ASSERT_EQ(child->GetParentID(), 1);
    Send("!Misc:Solid:SubFromParent");
    // Only the parent may shrink. How many cells go depends on how the two solids overlap, so the
    // test asks just for fewer.
    EXPECT_LT(CountVoxels(*parent), full);
    EXPECT_EQ(CountVoxels(*child), own);
}

// ---------------------------------------------------------------------------
// Whole-mesh words

TEST_F(MiscMeshOps, MirrorConvertsWithoutAsking)
{
    MakeVase();
    // A "no" would stop the conversion if the question were put. It must still be unused at the
    // end, with the mesh made all the same.
    ScriptedAnswers answers({"no"});
    Send("!Misc:Mesh:Mirror");
    auto* mesh = dynamic_cast<CEditQMesh*>(scene->SelectedItem());
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(UnusedAnswer(), "no");
    // Mirrored: every point has its twin across x = 0.
    for (QPoint const& p : mesh->Points()) {
        // Looks for the twin among all points, the point itself included, so one on x = 0 counts
        // as its own. The tolerance allows for rounding.
        bool twin = false;
        for (QPoint const& q : mesh->Points())
            twin = twin || Length(q.base - CVec3(-p.base.x, p.base.y, p.base.z)) < 1e-4f;
        ASSERT_TRUE(twin) << p.base.x << "," << p.base.y << "," << p.base.z;
    }
}

TEST_F(MiscMeshOps, UVFrontBackAsksBeforeConverting)
{
    CEditItem* lathe = MakeVase();
    {
        // The inner block ends this script before the next one begins. The used-up "no" shows that
        // the question was put, and the lathe must stay as it was.
        ScriptedAnswers answers({"no"});
        Send("!Misc:Mesh:UVFrontBack");
        EXPECT_EQ(UnusedAnswer(), "");
    }
    EXPECT_EQ(scene->SelectedItem(), lathe);
    EXPECT_EQ(scene->GetNumItems(), 1);

    ScriptedAnswers answers({"yes"});
    Send("!Misc:Mesh:UVFrontBack");
    auto* mesh = dynamic_cast<CEditQMesh*>(scene->SelectedItem());
    ASSERT_NE(mesh, nullptr);
    // Front and back halves of the UV square are both used.
    bool left = false, right = false;
    for (QUVPoint const& uv : mesh->UVPoints()) {
        // A point at exactly 0.5 counts for neither half.
        left = left || uv.uv.x < 0.5f;
        right = right || uv.uv.x > 0.5f;
    }
    EXPECT_TRUE(left && right);
}

TEST_F(MiscMeshOps, MeshWordsWithoutAQuadMeshDoNothing)
{
    CEditItem* lathe = MakeLathe();
    // Mirror and UVFrontBack are left out here because they would convert the lathe. They join the
    // list below, where nothing is selected and even they have nothing to work on.
    for (char const* word : {"Explode", "DeleteMirror", "RemovePinPoints", "Teapot"}) {
        SCOPED_TRACE(word);
        Send((std::string("!Misc:Mesh:") + word).c_str());
        EXPECT_EQ(scene->SelectedItem(), lathe);
        EXPECT_EQ(scene->GetNumItems(), 1);
    }
    scene->Select(nullptr);
    for (char const* word : {"Explode", "DeleteMirror", "Mirror", "UVFrontBack", "RemovePinPoints"})
        Send((std::string("!Misc:Mesh:") + word).c_str());
    EXPECT_EQ(scene->GetNumItems(), 1);
}

TEST_F(MiscMeshOps, DeleteMirrorDropsTheNegativeHalf)
{
    MakeVase();
    // DeleteMirror does nothing to a lathe, so the vase is made a mesh first. It then works on
    // that mesh in place, and the pointer taken below stays good.
    Send("!Misc:Mesh:Convert");
    auto* mesh = dynamic_cast<CEditQMesh*>(scene->SelectedItem());
    ASSERT_NE(mesh, nullptr);
    Send("!Misc:Mesh:DeleteMirror");
    // The loop below would pass on an empty mesh, so some points must be left.
    ASSERT_GT(mesh->Points().GetSize(), 0);
    for (QPoint const& p : mesh->Points())
        EXPECT_GT(p.base.x, -1e-4f);
}

TEST_F(MiscMeshOps, WidgitPrepareWeightsTheSelectedQuadMesh)
{
    MakeVase();
    Send("!Misc:Mesh:Convert");
    auto* mesh = dynamic_cast<CEditQMesh*>(scene->SelectedItem());
    ASSERT_NE(mesh, nullptr);
    // Emptied first, so that the entries counted below can only come from Prepare, which makes one
    // for each point of the mesh.
    misc->widgitVerts.clear();
    Send("!Misc:SetWidgitParams:0,1000");
    Send("!Misc:Widgit:Prepare");
    EXPECT_TRUE(misc->widgitPreparing);
    EXPECT_EQ(static_cast<long>(misc->widgitVerts.size()), mesh->Points().GetSize());
}

// ---------------------------------------------------------------------------
// Warp words and the start of a warp drag

TEST_F(MiscMeshOps, WarpSizeMeasuresFromWarpStart)
{
    // The radius is static and shared by all meshes, so it is put back at the end for the tests
    // that follow.
    float const saved = CEditQMesh::msWarpRadius;
    Send("!Misc:WarpStart:1,2,3");
    EXPECT_TRUE(CEditQMesh::msDrawWarpCursor);
    EXPECT_EQ(CEditQMesh::msWarpRadius, 0.0f);
    // From (1,2,3) to (4,6,3) is a step of (3,4,0), whose length is 5.
    Send("!Misc:WarpSize:4,6,3");
    EXPECT_FLOAT_EQ(CEditQMesh::msWarpRadius, 5.0f);
    // An unknown word after Warp leaves the cursor on; SizeStop is what turns it off.
    Send("!Misc:Warp:Other");
    EXPECT_TRUE(CEditQMesh::msDrawWarpCursor);
    Send("!Misc:Warp:SizeStop");
    EXPECT_FALSE(CEditQMesh::msDrawWarpCursor);
    CEditQMesh::msWarpRadius = saved;
}

TEST_F(MiscMeshOps, WarpDragOnALatheConvertsOnYesThenSculptsTheMesh)
{
    CVec3 const eye(0.0f, 0.5f, -10.0f);
    float const saved = CEditQMesh::msWarpRadius;
    // Set outright, because the radius is shared and WarpStart leaves it at 0.
    CEditQMesh::msWarpRadius = 0.5f;
    CEditItem* lathe = MakeVase();
    {
        ScriptedAnswers answers({"no"});
        // Refusing the conversion makes the call return false, and no stroke may follow; the lathe
        // is still the selected item.
        EXPECT_FALSE(misc->PrepareWarpTarget(eye));
        EXPECT_EQ(scene->SelectedItem(), lathe);
    }
    ScriptedAnswers answers({"yes"});
    std::string transcript;
    CEditQMesh* mesh = nullptr;
    std::vector<CVec3> before;
    // Conversion and stroke are recorded together so that their order can be read from one
    // transcript.
    transcript = Recorded([&] {
        // An ASSERT in a lambda leaves only the lambda, not the test, which is why mesh is checked
        // once more after it.
        ASSERT_TRUE(misc->PrepareWarpTarget(eye));
        mesh = dynamic_cast<CEditQMesh*>(scene->SelectedItem());
        ASSERT_NE(mesh, nullptr);
        // The vectors below name no receiver; they go to the active listener, so that must already
        // be the new mesh.
        EXPECT_EQ(gpMessageRouter->GetActiveListener(), mesh);
        // Taken after the conversion and before the first vector, so any difference later is the
        // work of the stroke.
        for (QPoint const& p : mesh->Points())
            before.push_back(p.base);
        gpMessageRouter->StartAction("WarpAdd");
        gpMessageRouter->SendSVector3ToActiveListener(CVec3(0.0f, 0.5f, -1.0f));
        gpMessageRouter->SendSVector3ToActiveListener(CVec3(0.05f, 0.5f, -1.0f));
        gpMessageRouter->EndAction();
    });
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(Length(mesh->GetRayOrigin() - eye), 0.0f);
    // One moved point is enough, since a stroke reaches only part of the mesh.
    bool moved = false;
    for (long i = 0; i < mesh->Points().GetSize(); ++i)
        moved = moved || Length(mesh->Points()[i].base - before[size_t(i)]) > 1e-6f;
    EXPECT_TRUE(moved);
    // The conversion, then the stroke bound to the new mesh.
    size_t const convert = transcript.find("Mesh:Convert");
    size_t const origin = transcript.find("SetRayOrigin");
    size_t const warp = transcript.find("WarpAdd");
    // npos is the largest value of its type, so a missing "WarpAdd" would pass the order check
    // below if it were not ruled out here.
    EXPECT_NE(convert, std::string::npos) << transcript;
    EXPECT_NE(origin, std::string::npos) << transcript;
    EXPECT_NE(warp, std::string::npos) << transcript;
    EXPECT_LT(convert, origin);
    EXPECT_LT(origin, warp);
    CEditQMesh::msWarpRadius = saved;
}

} // namespace
