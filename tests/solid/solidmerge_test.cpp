/*
 * Runs the mesh merge commands by message on two overlapping balls and checks the quad mesh each
 * one adds to the scene. The smooth commands are compared with the exact volumes of spheres and
 * their overlap, the blocky one with a count of set cells. Commands with an empty result must add
 * no item, keep the undo step and show one message. The fixture installs a global undo manager and
 * cell size for each test and puts them back afterwards.
 */
#include "app/Misc.h"
#include "mesh/EditQMesh.h"
#include "scene/MessageRouter.h"
#include "scene/Scene.h"
#include "scene/UndoManager.h"
#include "solid/DialogSolid.h"
#include "solid/EditSolid.h"
#include "platform/MessageBox.h"
#include "support/ScriptedAnswers.h"
#include "support/TraceRecorder.h"
#include "SolidTestItems.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>

namespace {

constexpr float kPi = 3.14159265358979f;
// Two balls of radius r whose centres lie d apart.
constexpr float kR = 0.5f, kD = 0.4f;

double BallVolume() { return 4.0 / 3.0 * kPi * kR * kR * kR; }
// Volume shared by two equal balls, valid while kD is at most 2 * kR. With 0.5 and 0.4 it is about
// 0.226, against 0.524 for one ball, so the union is about 0.821 and the difference about 0.297.
double LensVolume() { return kPi * (4 * kR + kD) * (2 * kR - kD) * (2 * kR - kD) / 12.0; }

// The signed volume of a quad mesh and whether every directed edge has its
// reverse.
struct MeshShape {
    double volume = 0;
    bool closed = true;
};

// Each face is split into a fan from its first corner, and each triangle adds the signed volume of
// its tetrahedron with the origin. The sum is the enclosed volume only if the mesh is closed, and
// its sign follows the winding, so callers take the absolute value. An empty mesh counts as closed
// with volume 0, so check both results.
MeshShape Measure(const CEditQMesh& mesh)
{
    MeshShape out;
    std::map<std::pair<long, long>, int> edges;
    for (long i = 0; i < mesh.Faces().GetSize(); ++i) {
        const QFace& f = mesh.Faces()[i];
        long const k[4] = {f.p0, f.p1, f.p2, f.p3};
        int const n = f.NumCorners();
        const CVec3& a = mesh.Points()[k[0]].base;
        for (int c = 1; c + 1 < n; ++c)
            out.volume += Dot(a, Cross(mesh.Points()[k[c]].base, mesh.Points()[k[c + 1]].base)) / 6.0;
        for (int c = 0; c < n; ++c) {
            // Two faces that run along a shared edge in opposite directions cancel to 0. An edge
            // used by one face leaves +1 and -1, and two faces running the same way leave +2 and
            // -2, so inconsistent winding also counts as open.
            ++edges[{k[c], k[(c + 1) % n]}];
            --edges[{k[(c + 1) % n], k[c]}];
        }
    }
    for (const auto& e : edges)
        out.closed = out.closed && e.second == 0;
    return out;
}

// A scene holding ball A (selected) with ball B below it, reached through
// a router as the menu reaches it.
class SolidMerge : public ::testing::Test {
protected:
    void SetUp() override
    {
        gpUndoManager = &m_undo;
        m_oldCell = gDialogSolid.m_solidCellSize;
        gDialogSolid.m_solidCellSize = 0.02f; // "Medium"
        m_scene.ResolveRolesThrough(m_router);
    }
    void TearDown() override
    {
        // The global must not keep pointing at m_undo once the fixture is destroyed.
        gpUndoManager = nullptr;
        gDialogSolid.m_solidCellSize = m_oldCell;
    }

    // Ball A (selected) with ball B, `apart` along x, below it.
    void AddBalls(int levels = 4, float radius = kR, float apart = kD)
    {
        std::unique_ptr<SoupItem> a(MakeIcosphere(levels, radius));
        std::unique_ptr<SoupItem> b(MakeIcosphere(levels, radius, CVec3(apart, 0, 0)));
        a->GetGroup().SetItemID(1);
        b->GetGroup().SetItemID(2);
        b->GetGroup().SetParentID(1);
        m_scene.AddItem(a.get());
        m_scene.AddItem(b.get());
        m_scene.Select(m_scene.LookUpEditItem(1));
    }

    // The item the merge added, or null.
    CEditQMesh* Result()
    {
        CEditQMesh* found = nullptr;
        // AddBalls uses ids 1 and 2, so a result is looked for from 3 upwards.
        for (long id = 3; id < 10 && !found; ++id)
            found = dynamic_cast<CEditQMesh*>(m_scene.LookUpEditItem(id));
        return found;
    }

    CUndoManager m_undo;
    CScene m_scene;
    CMisc m_misc;
    CSMessageRouter m_router;
    float m_oldCell = 0;
};

} // namespace

TEST_F(SolidMerge, MergeSubtractAndIntersectGiveClosedMeshesOfTheRightVolume)
{
    struct Case {
        const char* word;
        double volume;
    } const cases[] = {
        {"SMerge", 2 * BallVolume() - LensVolume()},
        {"SSub", BallVolume() - LensVolume()},
        {"SAnd", LensVolume()},
    };
    for (const Case& c : cases) {
        // Starting from an empty scene keeps Result from finding the mesh of the previous command.
        m_scene.EmptyScene(true);
        AddBalls();
        long const before = m_scene.GetNumItems();
        m_router.EmitInstantMessage(SString("!?SelectedObject:Mesh:") + c.word);
        ASSERT_EQ(m_scene.GetNumItems(), before + 1) << c.word;
        CEditQMesh* mesh = Result();
        ASSERT_NE(mesh, nullptr) << c.word;
        MeshShape const shape = Measure(*mesh);
        EXPECT_TRUE(shape.closed) << c.word;
        // The 2 percent margin covers the faceted balls and the 0.02 cells.
        EXPECT_NEAR(std::fabs(shape.volume), c.volume, 0.02 * c.volume) << c.word;
    }
}

TEST_F(SolidMerge, BlockyMergeIsExactInCells)
{
    AddBalls();
    m_router.EmitInstantMessage("!?SelectedObject:Mesh:QMerge");
    CEditQMesh* mesh = Result();
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(g_UseCubes, 0);
    // The same union voxelised directly, counted cell by cell.
    std::list<CEditItem*> items = {m_scene.LookUpEditItem(1), m_scene.LookUpEditItem(2)};
    CEditSolid solid;
    solid.SolidFromItems(items);
    const CSolid& g = solid.GetSolid();
    long set = 0;
    for (long z = 0; z < g.Depth(); ++z)
        for (long y = 0; y < g.Height(); ++y)
            for (long x = 0; x < g.Width(); ++x)
                set += g.Inside(x, y, z);
    // Read after voxelising, which can enlarge the cells to stay within the cell limit.
    double const cell = solid.GetCellSize();
    MeshShape const shape = Measure(*mesh);
    EXPECT_TRUE(shape.closed);
    EXPECT_NEAR(std::fabs(shape.volume), double(set) * cell * cell * cell, 1e-3 * double(set) * cell * cell * cell);
}

TEST_F(SolidMerge, EmptyResultsAddNothingKeepUndoAndSayWhy)
{
    // Items without triangles; then balls that do not meet, intersected.
    auto* empty = new SoupItem;
    empty->GetGroup().SetItemID(1);
    m_scene.AddItem(empty);
    delete empty;
    m_scene.Select(m_scene.LookUpEditItem(1));
    // Gives the undo manager a step to lose, so that the checks in the loop mean something.
    m_undo.SaveEditItemForCreate(1);
    ASSERT_TRUE(m_undo.CanUndo());
    ScriptedAnswers answers({"ok", "ok", "ok", "ok", "ok"});
    TraceRecorder trace;
    for (const char* word : {"SMerge", "QMerge", "SSub", "SAnd"}) {
        long const before = m_scene.GetNumItems();
        m_router.EmitInstantMessage(SString("!?SelectedObject:Mesh:") + word);
        EXPECT_EQ(m_scene.GetNumItems(), before) << word;
        EXPECT_TRUE(m_undo.CanUndo()) << word;
    }
    // Each merge asked once: the fifth answer is left for the probe.
    EXPECT_EQ(trace.Count("no answer to \"The result is empty"), 0);
    SMessageBox("probe", MB_OK, 0);
    EXPECT_EQ(trace.Count("no answer to \"probe"), 0);
    // Had a merge shown no message, an answer would still be queued here and the count below would
    // stay 0.
    SMessageBox("probe", MB_OK, 0);
    EXPECT_EQ(trace.Count("no answer to \"probe"), 1);

    m_scene.EmptyScene(true);
    // Ball A ends at x = 0.3 and ball B starts at 1.7, so they share no cell.
    AddBalls(2, 0.3f, 2.0f);
    long const before = m_scene.GetNumItems();
    ScriptedAnswers more({"ok"});
    m_router.EmitInstantMessage("!?SelectedObject:Mesh:SAnd");
    EXPECT_EQ(m_scene.GetNumItems(), before);
}
