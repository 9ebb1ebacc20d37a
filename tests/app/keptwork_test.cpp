// Edits that keep the user's work: every edit of the menu strip is taken
// back by Undo to the very document it started from, every command that
// adds or takes away objects is one undo step of its own, what cannot be
// undone asks first, strokes without extent change nothing and record nothing, a
// lathe's cloned profile keeps its surface, and sculpt maps of items that
// share a name are all written.
#include "app/MenuMgr.h"
#include "app/ToolManager.h"
#include "mesh/DialogInflate.h"
#include "mesh/EditQMesh.h"
#include "mesh/ImageSet.h"
#include "platform/MessageBox.h"
#include "render/Image.h"
#include "scene/EditLathe.h"
#include "scene/LatheFactory.h"
#include "scene/UndoManager.h"

#include "support/GuiTestFiles.h"
#include "support/ItemChunks.h"
#include "support/ObjCube.h"
#include "support/SavedScene.h"
#include "support/ScriptedAnswers.h"
#include "support/SolidCellSize.h"
#include "support/StripItem.h"
#include "support/ToolDragTest.h"
#include "support/TraceRecorder.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

// Tools 1 to 5 create items (lathe, line, loft, bone, sketch); 6 adds a curve.
constexpr long kCreateLathe = 1, kAddCurve = 6;

class KeptWork : public ToolDragTest {
protected:
    void SetUp() override
    {
        ToolDragTest::SetUp();
        pTheApp->m_width = kWidth;
        pTheApp->m_height = kHeight;
        gpGUIRectManager->ComputeLayout();
        view.SetDimension(CVec4(0, 0, 1, 1));
        ASSERT_TRUE(view.UpdateCamera());
        gAppMgr->BuildMenu();
    }

    // A selected lathe of a bowed profile, drawn about the upright line x = x0.
    CEditLathe* Lathe(float x0)
    {
        CPolyLine& line = misc->scratchCurve->GetPolyLine();
        line.Clear();
        for (int i = 0; i <= 16; ++i) {
            float const t = float(i) / 16;
            line.AddPoint(CVec3(x0 + 1.5f * 4 * t * (1 - t), 3.0f * t - 1.5f, 0.0f));
        }
        Send("!Misc:Create:Lathe");
        return dynamic_cast<CEditLathe*>(scene->SelectedItem());
    }
    void RunItem(char const* label) { RunStripItem(label); }
    std::vector<unsigned char> Document() { return Save(*scene); }
    CUndoManager& Undo() { return gAppMgr->undoManager; }
    // The next scripted answer no dialog took, or "" when all were taken.
    static std::string UnusedAnswer()
    {
        std::string line;
        NextScriptedAnswer(line);
        return line;
    }
};

float SurfaceArea(CTriMesh const& mesh)
{
    double area = 0;
    SIMPLEVERTEX const* v = mesh.GetVertices();
    CMorvaTri const* t = mesh.GetTris();
    for (long i = 0; v && t && i < mesh.GetTriangleCount(); ++i)
        area += 0.5 * Length(Cross(v[t[i].b].position - v[t[i].a].position, v[t[i].c].position - v[t[i].a].position));
    return float(area);
}

// Each edit the Curve and Object menus make on a selected item, then Ctrl+Z
// (the strip's Undo item): the document is the one saved before the edit,
// byte for byte, with both lathes in it.
TEST_F(KeptWork, EveryStripEditIsUndoneToTheDocumentItStartedFrom)
{
    struct Case {
        char const* label;
        // For the pastes: B takes A's render flags, A's flag 0 among them.
        bool paste;
    } const cases[] = {
        {"&Curve|&Smooth\tS", false},
        {"&Curve|&Clone", false},
        {"&Curve|&Mirror Clone", false},
        {"&Curve|Straight-Line", false},
        {"&Curve|Semi-Circle", false},
        {"&Curve|Semi-Ellipse", false},
        {"&Curve|Circle-Arc", false},
        {"&Curve|Ellipse-Arc", false},
        {"&Curve|Bezier-Curve", false},
        {"&Object|Paste &Object Properties\tCtrl+D", true},
        {"&Object|Paste Mate&rial\tCtrl+F", true},
        {"&Object|Local Mirror\tM", false},
        {"&Object|Symmetrical Clone\tL", false},
        {"&Object|Fog", false},
        {"&Object|Glow", false},
        {"&Object|Double Sided", false},
        {"&Object|Skinned", false},
        {"&Object|Cap Ends", false},
        {"&Object|Hide\tH", false},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.label);
        scene->EmptyScene(true);
        // Lathe A's properties differ from B's, and A is on the clipboard.
        CEditLathe* a = Lathe(-3);
        Send("!?SelectedObject:SetTMF:0,1");
        Send("!Misc:Edit:Copy");
        CEditLathe* b = Lathe(2);
        ASSERT_TRUE(a && b && a != b);
        b->SelectCurve(0);
        ASSERT_TRUE(scene->IsCurveSelected());
        std::vector<unsigned char> const before = Document();

        ASSERT_NE(b->GetProperties().GetRenderFlags(), a->GetProperties().GetRenderFlags());
        RunItem(c.label);
        EXPECT_TRUE(Document() != before) << "the edit did not do what it does";
        if (c.paste) {
            EXPECT_EQ(b->GetProperties().GetRenderFlags(), a->GetProperties().GetRenderFlags())
                << "B did not take A's render flags";
        }
        RunItem("&Edit |&Undo\tCtrl+Z");
        ASSERT_EQ(scene->GetNumItems(), 2);
        EXPECT_TRUE(Document() == before) << "Undo did not put the document back";
    }
    // The same by an item's key, which the strip runs before the views see it.
    std::vector<unsigned char> const before = Document();
    EXPECT_TRUE(CMenuMgr::Get()->OnKeyUp('M'));
    EXPECT_TRUE(Document() != before);
    RunItem("&Edit |&Undo\tCtrl+Z");
    EXPECT_EQ(scene->GetNumItems(), 2);
    EXPECT_TRUE(Document() == before);
}

// Model > Convert to Mesh (K), Merge Group, Subtract Children and Boolean
// And, each then Edit > Undo: the document is the one before. A conversion
// keeps the undo ring: the edit before it is undone next.
TEST_F(KeptWork, ConversionsAndMergesAreUndone)
{
    SolidCellSize const cells(0.1f);  // coarse: the merges stay quick
    struct Case {
        char const* label;
        char const* undo;      // what Edit > Undo then offers
        bool keepsEarlierUndo; // undoing a made item deletes it, which clears the ring
    } const cases[] = {
        {"&Model|Convert to &Mesh\tK", "Undo Convert to Mesh", true},
        {"&Model|Merge Group", "Undo Merge Group", false},
        {"&Model|Subtract Children", "Undo Subtract Children", false},
        {"&Model|Boolean And", "Undo Boolean And", false},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.label);
        scene->EmptyScene(true);
        // A parent lathe and a child lathe that overlaps it, the parent
        // selected, with an edit of the parent recorded before.
        CEditLathe* parent = Lathe(-0.15f);
        CEditLathe* child = Lathe(0.15f);
        ASSERT_TRUE(parent && child);
        Send("!Misc:SetParent:1");
        scene->Select(parent);
        std::vector<unsigned char> const untouched = Document();
        RunItem("&Object|Fog");
        std::vector<unsigned char> const before = Document();
        ASSERT_TRUE(before != untouched);

        RunItem(c.label);
        ASSERT_TRUE(Document() != before) << "the edit did nothing";
        EXPECT_EQ(Undo().GetLastActionString(), SString(c.undo));
        RunItem("&Edit |&Undo\tCtrl+Z");
        EXPECT_TRUE(Document() == before) << "Undo did not put the document back";
        ASSERT_EQ(scene->GetNumItems(), 2);
        EXPECT_EQ(scene->GetItem(0), parent) << "not the very item back";
        RunItem("&Edit |&Undo\tCtrl+Z");
        EXPECT_EQ(Document() == untouched, c.keepsEarlierUndo);
    }
}

// Every command that adds objects or takes them away, moves one in the
// tree or combines it with another, each after two lathes (A on the
// clipboard, B selected) and then Undo: the scene holds the very items it
// held before, each saved byte for byte as it was, and the newest undo step
// was the command's own, not the one before it (Undo of that would take B).
// What asks first is answered yes. Mirror and UV Front/Back turn a lathe
// into a mesh first, a step of its own: one Undo keeps the items' names and
// IDs, a second gives the lathe back.
TEST_F(KeptWork, EveryCommandThatAddsOrRemovesObjectsIsOneUndoStep)
{
    SolidCellSize const cells(0.1f);
    std::string const cube = (m_dir / "cube.obj").string();
    std::ofstream(cube) << kObjCube;
    std::string const disc = (m_dir / "disc.bmp").string();
    ASSERT_TRUE(WriteTestBmp(disc, 32, 32, [](int x, int y) {
        uint8_t const v = (x - 16) * (x - 16) + (y - 16) * (y - 16) < 100 ? 255 : 0;
        return TestRgb{v, v, v};
    }));
    std::string const other = (m_dir / "other.mrv").string();
    Lathe(-1);
    Lathe(1);
    ASSERT_TRUE(scene->SaveChunkerFile(other.c_str()));

    CEditLathe* b = nullptr;
    auto mesh = [&] { Send("!Misc:Mesh:Convert"); };
    // Two more lathes that overlap, turned into solids, the second the
    // first's child; the child stays selected, or the parent is chosen.
    auto solids = [&](bool childSelected) {
        Lathe(-0.15f);
        Send("!Misc:Solid:Convert");
        CEditItem* parent = scene->SelectedItem();
        Lathe(0.15f);
        Send("!Misc:Solid:Convert");
        Send(("!Misc:SetParent:" + std::to_string(parent->GetItemID())).c_str());
        ASSERT_EQ(scene->SelectedItem()->GetParentID(), parent->GetItemID());
        if (!childSelected)
            scene->Select(parent);
    };
    struct Case {
        char const* what;              // a strip item, or a command sent
        char const* undo;              // what Edit > Undo offers after it
        std::function<void()> prepare; // on top of the two lathes
        std::vector<std::string> answers;
        int undos; // to the very items of before
    } const cases[] = {
        {"&File|Import...", "Undo Import", nullptr, {cube}, 1},
        {"&Model|Inflate Image", "Undo Inflate Image", nullptr, {disc}, 1},
        {"&File|&Merge...", "Undo Merge", nullptr, {other}, 1},
        {"&Edit |&Paste\tCtrl+V", "Undo Paste", nullptr, {}, 1},
        {"&Edit |Paste Mirror C&lone\tCtrl+L", "Undo Paste Mirror Clone", nullptr, {}, 1},
        {"&Edit |Cu&t\tCtrl+X", "Undo Cut", nullptr, {}, 1},
        {"&Edit |Delete\tDelete", "Undo Delete", nullptr, {"yes"}, 1},
        // The last curve of B goes, and B with it.
        {"&Edit |Delete\tDelete", "Undo Delete", [&] { b->SelectCurve(0); }, {}, 1},
        // One curve of two goes.
        {"&Edit |Delete\tDelete", "Undo Delete",
         [&] {
             b->SelectCurve(0);
             Send("!?SelectedObject:Clone:Curve");
             b->SelectCurve(0);
         },
         {}, 1},
        // A point of the mesh B became goes.
        {"&Edit |Delete\tDelete", "Undo Delete",
         [&] {
             mesh();
             dynamic_cast<CEditQMesh*>(scene->SelectedItem())->SelectUniquePoint(0);
         },
         {}, 1},
        {"&Model|&Explode", "Undo Explode", mesh, {}, 1},
        {"&Model|&Join", "Undo Join", nullptr, {}, 1},
        {"&Model|Merge Group", "Undo Merge Group", nullptr, {}, 1},
        {"&Model|Convert to &Mesh\tK", "Undo Convert to Mesh", nullptr, {}, 1},
        {"!Misc:Solid:Convert", "Undo Convert to Solid", nullptr, {}, 1},
        {"!Misc:Create:Lathe", "Undo Create", nullptr, {}, 1},
        {"&Model|&Mirror", "Undo Mirror", nullptr, {}, 2},
        {"&Model|&UV Front/Back", "Undo UVFrontBack", nullptr, {"yes"}, 2},
        // B goes below A, as a drag in the Groups panel sends it.
        {"!Misc:SetParent:1", "Undo Set Parent", nullptr, {}, 1},
        {"!Misc:Solid:AddToParent", "Undo Add to Parent", [&] { solids(true); }, {}, 1},
        {"!Misc:Solid:SubFromParent", "Undo Subtract from Parent", [&] { solids(true); }, {}, 1},
        // On a solid these change it in place, adding nothing.
        {"&Model|Subtract Children", "Undo Subtract Children", [&] { solids(false); }, {}, 1},
        {"&Model|Boolean And", "Undo Boolean And", [&] { solids(false); }, {}, 1},
        {"!Misc:Mesh:DeleteMirror", "Undo Delete Mirror", mesh, {}, 1},
        {"!Misc:Geom:Test", "Undo Geom Test", nullptr, {cube}, 1},
    };
    // Each item's chunk, in the order of the bytes: equal bytes mean the
    // same items, wherever the list holds them.
    auto items = [&] {
        std::vector<std::vector<unsigned char>> chunks = ItemChunks(*scene, m_dir / "chunk.bin");
        std::sort(chunks.begin(), chunks.end());
        return chunks;
    };
    auto names = [&] {
        std::vector<std::pair<std::string, long>> named;
        for (CEditItem const* item : scene->GetItems())
            named.emplace_back(item->GetName().str(), item->GetItemID());
        std::sort(named.begin(), named.end());
        return named;
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        scene->EmptyScene(true);
        Lathe(-3);
        Send("!Misc:Edit:Copy");
        b = Lathe(2);
        ASSERT_TRUE(b);
        if (c.prepare)
            c.prepare();
        auto const before = items();
        auto const named = names();
        {
            ScriptedAnswers answers(c.answers);
            if (c.what[0] == '!') {
                Send(c.what);
            } else if (std::string(c.what) == "&Model|Inflate Image") {
                // The dialog's Image... and OK buttons, as the user presses
                // them; the dialog keeps its settings for the next test.
                CInflateSettings const kept = gDInf.Settings();
                RunItem(c.what);
                SString none;
                CDialogInflate::OnInflateImageButton(none);
                CDialogInflate::OnInflateButton(none);
                gDInf.Settings() = kept;
            } else {
                RunItem(c.what);
            }
            EXPECT_EQ(UnusedAnswer(), "");
        }
        ASSERT_TRUE(items() != before) << "the command did nothing";
        EXPECT_EQ(Undo().GetLastActionString(), SString(c.undo));
        RunItem("&Edit |&Undo\tCtrl+Z");
        EXPECT_EQ(names(), named) << "Undo did not give back the items of before";
        for (int i = 1; i < c.undos; ++i)
            RunItem("&Edit |&Undo\tCtrl+Z");
        EXPECT_TRUE(items() == before) << "Undo did not give back the items as they were";
    }
}

// Operations that cannot be undone ask first, and say so: No leaves the
// document as it was and asks nothing more; Yes goes on. Over an empty
// scene File > Open asks nothing: there is nothing to lose.
TEST_F(KeptWork, WhatCannotBeUndoneAsksFirstAndNoKeepsTheScene)
{
    SolidCellSize const cells(0.1f);
    Lathe(0);
    std::string const other = (m_dir / "other.mrv").string();
    ASSERT_TRUE(scene->SaveChunkerFile(other.c_str()));
    struct Case {
        char const* label;
        char const* question;               // a part of what is asked
        std::vector<std::string> yes;       // the answers that go on
        long itemsAfter;
        bool meshAfter;
    } const cases[] = {
        {"&Model|Quick Merge All", "This cannot be undone.", {"yes"}, 1, true},
        {"&File|&Open...", "Clear current model and open another scene?", {"yes", other}, 1, false},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.label);
        scene->EmptyScene(true);
        Lathe(-0.5f);
        Lathe(0.5f);
        std::vector<unsigned char> const before = Document();
        {
            ScriptedAnswers answers({"no", "untouched"});
            TraceRecorder trace;
            RunItem(c.label);
            EXPECT_EQ(trace.Count(std::string(c.question) + "\" answered \"no\""), 1);
            EXPECT_EQ(UnusedAnswer(), "untouched") << "asked more than once";
            EXPECT_TRUE(Document() == before) << "No did not keep the scene";
            EXPECT_EQ(scene->GetNumItems(), 2);
        }
        {
            ScriptedAnswers answers(c.yes);
            RunItem(c.label);
            EXPECT_EQ(UnusedAnswer(), "");
            ASSERT_EQ(scene->GetNumItems(), c.itemsAfter);
            EXPECT_EQ(dynamic_cast<CEditQMesh*>(scene->GetItem(0)) != nullptr, c.meshAfter);
        }
    }
    // Nothing to lose: the panel comes at once.
    scene->EmptyScene(true);
    ScriptedAnswers answers({other});
    RunItem("&File|&Open...");
    EXPECT_EQ(scene->GetNumItems(), 1);
}

// A press held still (the window nudges a held button by one pixel), and a
// click, with each creation tool and with Add Curve over a lathe: no curve,
// no item, the same document, and the tool stays.
TEST_F(KeptWork, StrokesWithoutExtentChangeNothing)
{
    CEditLathe* lathe = Lathe(0);
    ASSERT_TRUE(lathe);
    CPoint const on = Pixel(CVec3(0.8f, 0.0f, 0.0f));
    std::vector<std::vector<CPoint>> const strokes = {
        {on, CPoint(on.x, on.y + 1)},                 // held still
        {on, on, on},                                 // one repeated point
        {on, CPoint(on.x + 2, on.y - 1), on},         // a tremble
    };
    for (long tool = kCreateLathe; tool <= kAddCurve; ++tool) {
        for (std::vector<CPoint> const& stroke : strokes) {
            SCOPED_TRACE("tool " + std::to_string(tool) + ", " + std::to_string(stroke.size()) + " points");
            scene->Select(lathe);
            std::vector<unsigned char> const before = Document();
            long const undoSteps = Undo().GetCount();
            ViewDrag(tool, stroke);
            EXPECT_EQ(scene->GetNumItems(), 1);
            EXPECT_EQ(lathe->GetNumCurves(), 1);
            EXPECT_TRUE(Document() == before);
            EXPECT_EQ(gpToolManager->selectedTool, tool);
            EXPECT_EQ(Undo().GetCount(), undoSteps) << "an undo step for nothing";
            EXPECT_EQ(Undo().GetLastActionString(), SString("Undo Create"));
        }
    }
    // A stroke with extent still draws, undone in one step: the guard is
    // only for strokes without one.
    scene->Select(lathe);
    ViewDrag(kAddCurve, {on, CPoint(on.x, on.y + 20), CPoint(on.x, on.y + 60)});
    EXPECT_EQ(lathe->GetNumCurves(), 2);
    EXPECT_EQ(Undo().GetLastActionString(), SString("Undo Add Curve"));
    RunItem("&Edit |&Undo\tCtrl+Z");
    EXPECT_EQ(lathe->GetNumCurves(), 1);
    // The lathe's creation is next: one more Undo and the scene is empty.
    RunItem("&Edit |&Undo\tCtrl+Z");
    EXPECT_EQ(scene->GetNumItems(), 0);
}

// ---------------------------------------------------------------------------
// Gestures that change nothing

// Each gesture on the two lathes of before (A, then B, selected), through
// the view's generator or the menu strip as the user makes it. One that
// changes nothing leaves the document and the undo ring as they were; one
// that changes something leaves a step for each thing it did. Either way
// every Ctrl+Z after it changes the document, the first ones take back what
// the gesture did, step by step, and the last takes B's creation.
TEST_F(KeptWork, AGestureThatChangesNothingLeavesNoUndoStep)
{
    constexpr long kSelect = 0, kMove = 11, kRotate = 12, kScale = 13, kWidgitMove = 14, kWarpAdd = 24;
    float const radius = CEditQMesh::msWarpRadius;
    CEditQMesh::msWarpRadius = 0.5f;
    CPoint const onB = Pixel(CVec3(2.0f, 0.0f, 0.0f));
    std::vector<CPoint> const across = {onB, CPoint(onB.x + 6, onB.y), CPoint(onB.x + 12, onB.y),
                                        CPoint(onB.x + 18, onB.y)};
    auto mesh = [&] { Send("!Misc:Mesh:Convert"); };
    struct Case {
        char const* what;
        std::function<void()> prepare; // on top of the two lathes
        std::function<void()> gesture;
        std::vector<std::string> answers;
        std::vector<char const*> steps; // the undo labels it leaves, newest first
    } const cases[] = {
        {"Move click", nullptr, [&] { ViewDrag(kMove, {onB}); }, {}, {}},
        {"Rotate click", nullptr, [&] { ViewDrag(kRotate, {onB}); }, {}, {}},
        {"Scale click", nullptr, [&] { ViewDrag(kScale, {onB}); }, {}, {}},
        {"Move click on a mesh", mesh, [&] { ViewDrag(kMove, {onB}); }, {}, {}},
        {"Widgit Move click on a mesh", mesh, [&] { ViewDrag(kWidgitMove, {onB}); }, {}, {}},
        {"Select click on the selected lathe", nullptr, [&] { ViewDrag(kSelect, {onB}); }, {}, {}},
        {"Warp Add press, answered No", nullptr, [&] { ViewDrag(kWarpAdd, across); }, {"no"}, {}},
        {"B's own properties pasted on B",
         [&] { Send("!Misc:Edit:Copy"); },
         [&] { RunItem("&Object|Paste &Object Properties\tCtrl+D"); }, {}, {}},
        // What changes something keeps its steps, one for each thing done.
        {"Move drag", nullptr, [&] { ViewDrag(kMove, {onB, CPoint(onB.x + 30, onB.y)}); }, {}, {"Undo Move"}},
        {"Warp Add stroke, answered Yes", nullptr, [&] { ViewDrag(kWarpAdd, across); }, {"yes"},
         {"Undo Warp Add", "Undo Convert to Mesh"}},
        {"Warp Add stroke on a mesh", mesh, [&] { ViewDrag(kWarpAdd, across); }, {}, {"Undo Warp Add"}},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        scene->EmptyScene(true);
        Lathe(-3);
        ASSERT_TRUE(Lathe(2));
        if (c.prepare)
            c.prepare();
        std::vector<unsigned char> const before = Document();
        long const steps = Undo().GetCount();
        SString const newest = Undo().GetLastActionString();
        {
            ScriptedAnswers answers(c.answers);
            TraceRecorder trace;
            c.gesture();
            EXPECT_EQ(UnusedAnswer(), "");
            EXPECT_EQ(trace.Asserts(), 0);
        }
        EXPECT_EQ(Undo().GetCount(), steps + long(c.steps.size())) << "a step for nothing, or none for a change";
        if (c.steps.empty()) {
            EXPECT_TRUE(Document() == before) << "the gesture changed the document";
            EXPECT_EQ(Undo().GetLastActionString(), newest);
        }
        // Every Ctrl+Z changes the document: first the gesture's own steps,
        // which bring back the document of before, then the steps before it.
        for (size_t i = 0; Undo().CanUndo(); ++i) {
            if (i < c.steps.size())
                EXPECT_EQ(Undo().GetLastActionString(), SString(c.steps[i]));
            std::vector<unsigned char> const was = Document();
            RunItem("&Edit |&Undo\tCtrl+Z");
            EXPECT_TRUE(Document() != was) << "Ctrl+Z " << i + 1 << " changed nothing";
            if (i + 1 == c.steps.size())
                EXPECT_TRUE(Document() == before) << "Undo left some of the gesture";
        }
        EXPECT_EQ(scene->GetNumItems(), 1) << "B's creation was not the last step";
    }
    CEditQMesh::msWarpRadius = radius;
}

// The commands the strokes end in, sent with a scratch curve of one point
// repeated, as a script would: nothing is made and a selected curve stays
// selected.
TEST_F(KeptWork, ARepeatedPointMakesNoCurveAndNoItem)
{
    CEditLathe* lathe = Lathe(0);
    ASSERT_TRUE(lathe);
    lathe->SelectCurve(0);
    std::vector<unsigned char> const before = Document();
    for (char const* command : {"!Misc:Create:Lathe", "!Misc:Create:Line", "!Misc:Create:Loft", "!Misc:Create:Bone",
                                "!Misc:Create:Sketch", "!?SelectedObject:Curve:New"}) {
        SCOPED_TRACE(command);
        CPolyLine& line = misc->scratchCurve->GetPolyLine();
        line.Clear();
        for (int i = 0; i < 5; ++i)
            line.AddPoint(CVec3(0.3f, 0.4f, 0.0f));
        Send(command);
        EXPECT_EQ(scene->GetNumItems(), 1);
        EXPECT_EQ(scene->SelectedItem(), lathe);
        EXPECT_EQ(lathe->GetSelectedCurve(), 0);
        EXPECT_TRUE(Document() == before);
    }
}

// Curve > Clone on a lathe of one profile: the clone stands opposite, the
// surface keeps its triangles and area, and Undo takes the clone back.
TEST_F(KeptWork, CloneKeepsTheLathesSurface)
{
    CEditLathe* lathe = Lathe(0);
    ASSERT_TRUE(lathe);
    lathe->SelectCurve(0);
    CTriMesh const& mesh = *lathe->GetTriMesh();
    long const triangles = mesh.GetTriangleCount();
    float const area = SurfaceArea(mesh);
    CBoundingBox const box = *lathe->GetBBox();
    ASSERT_GT(area, 1.0f);
    std::vector<unsigned char> const before = Document();

    RunItem("&Curve|&Clone");
    ASSERT_EQ(lathe->GetNumCurves(), 2);
    EXPECT_EQ(lathe->GetSelectedCurve(), 1);
    // The sectors share the columns in whole numbers: an odd count loses one.
    EXPECT_NEAR(float(mesh.GetTriangleCount()), float(triangles), 0.05f * float(triangles));
    EXPECT_NEAR(SurfaceArea(mesh), area, 0.01f * area);
    CBoundingBox const after = *lathe->GetBBox();
    for (int k = 0; k < 3; ++k) {
        EXPECT_NEAR(after.min[k], box.min[k], 0.02f);
        EXPECT_NEAR(after.max[k], box.max[k], 0.02f);
    }
    // The clone is the profile turned half way round the lathe's axis.
    CPolyLine const& profile = lathe->GetCurve(0)->GetPolyLine();
    CPolyLine const& clone = lathe->GetCurve(1)->GetPolyLine();
    ASSERT_EQ(clone.NumPoints(), profile.NumPoints());
    long const mid = profile.NumPoints() / 2;
    EXPECT_NEAR(clone.GetPoint(mid).x, -profile.GetPoint(mid).x, 1e-3f);
    EXPECT_NEAR(clone.GetPoint(mid).y, profile.GetPoint(mid).y, 1e-3f);

    RunItem("&Edit |&Undo\tCtrl+Z");
    EXPECT_TRUE(Document() == before);
}

// With two profiles, a clone goes into the gap after its original, between
// it and the next profile round the axis, and the surface stays (the ring
// centres follow the profiles' mean, so it bulges a little towards the new
// one).
TEST_F(KeptWork, CloneOfOneOfSeveralProfilesFillsTheGapAfterIt)
{
    CEditLathe* lathe = Lathe(0);
    ASSERT_TRUE(lathe);
    lathe->SelectCurve(0);
    Send("!?SelectedObject:Clone:Curve");
    ASSERT_EQ(lathe->GetNumCurves(), 2);
    float const area = SurfaceArea(*lathe->GetTriMesh());
    lathe->SelectCurve(0);
    Send("!?SelectedObject:Clone:Curve");
    ASSERT_EQ(lathe->GetNumCurves(), 3);
    SArray<CPolyLine, CPolyLine&> lines;
    for (long i = 0; i < 3; ++i)
        lines.Add(lathe->GetCurve(i)->GetPolyLine());
    CEllipseLatheFactory const meridians(&lines);
    // Round the axis from profile 0: its clone, then profile 1.
    EXPECT_EQ(meridians.GetOrder(0), 0u);
    EXPECT_EQ(meridians.GetOrder(1), 2u);
    EXPECT_EQ(meridians.GetOrder(2), 1u);
    EXPECT_NEAR(meridians.GetAngle(2), 0.5f * meridians.GetAngle(1), 0.05f);
    EXPECT_NEAR(SurfaceArea(*lathe->GetTriMesh()), area, 0.1f * area);
}

// File > Export Sculpties with items that share a name (a pasted copy keeps
// its original's name), and one whose own name is a numbered one: every
// item gets a file of its own.
TEST_F(KeptWork, ItemsOfOneNameGetOneSculptMapEach)
{
    Lathe(0);
    Send("!Misc:Edit:Copy");
    Send("!Misc:Edit:Paste");
    CEditLathe* third = Lathe(3);
    ASSERT_EQ(scene->GetNumItems(), 3);
    SString const name = scene->GetItem(0)->GetName();
    ASSERT_EQ(scene->GetItem(1)->GetName(), name);
    third->SetName(name + "_2");

    std::filesystem::path const out = m_dir / "maps";
    std::filesystem::create_directory(out);
    misc->ExportSculptieBMP((out / "sculpt.bmp").c_str());
    std::vector<std::string> files;
    for (auto const& entry : std::filesystem::directory_iterator(out))
        files.push_back(entry.path().filename().string());
    std::sort(files.begin(), files.end());
    std::string const stem = "sculpt" + name.str();
    EXPECT_EQ(files, (std::vector<std::string>{stem + ".BMP", stem + "_2.BMP", stem + "_2_2.BMP"}));
}

// ---------------------------------------------------------------------------
// Painted maps: every change to one reaches the next save, and a command that
// puts another image in its place is a step Undo takes back.

// Lathes A and B, B's base colour painted through the paint box.
class KeptMaps : public KeptWork {
protected:
    void SetUp() override
    {
        KeptWork::SetUp();
        gAppMgr->paintBox.Register();
        Send("!PaintBox:SetActiveTexture:3");
        Lathe(-3);
        b = Lathe(2);
        ASSERT_TRUE(b);
    }

    long Map() const { return b->GetMaterial()->GetMap(MM_BASECOLOUR); }
    // B's base colour as it is in memory: red, green, blue a texel, rows
    // from the top.
    std::vector<unsigned char> Shown() const
    {
        SGLTexture* texture = g_imageset.GetTexture(Map());
        std::vector<unsigned char> rgb;
        if (!texture)
            return rgb;
        unsigned char const* p = texture->GetPixels();
        for (long i = 0; i < long(texture->GetWidth() * texture->GetHeight()); ++i)
            rgb.insert(rgb.end(), p + 4 * i, p + 4 * i + 3);
        return rgb;
    }
    void Fill(CVec4 const& colour)
    {
        gpPaintBox->paintColour = colour;
        Send("!PaintBox:Fill:Paint");
    }
    void Stroke()
    {
        gpPaintBox->paintColour = CVec4(0, 0, 1, 1);
        Send("!PaintBox:START:Paint");
        Send("!PaintBox:Paint:0.3,0.5:0.35,0.5:0.4,0.5:0.45,0.5:0.5,0.5");
        Send("!PaintBox:END:Paint");
    }
    // Image > Open... answered with the file.
    void Open(std::string const& file)
    {
        ScriptedAnswers answers({file, "ok"});
        RunItem("&Image|&Open...");
    }
    // Saves the document; the one file of the test's folder it names (B's
    // painted map), empty when it names none.
    std::string SaveDocument(std::string const& name)
    {
        std::filesystem::path const path = m_dir / name;
        EXPECT_TRUE(scene->SaveChunkerFile(path.c_str()));
        std::vector<std::filesystem::path> const named = FilesNamedIn(path, m_dir);
        EXPECT_EQ(named.size(), 1u) << "the document names " << named.size() << " maps of its folder";
        return named.empty() ? std::string() : named.front().string();
    }
    // A BMP's pixels in the order Shown gives them.
    static std::vector<unsigned char> FilePixels(std::string const& path)
    {
        CImageRGB image;
        std::vector<unsigned char> rgb;
        if (path.empty() || !image.LoadFile(path.c_str()))
            return rgb;
        for (int y = image.Height() - 1; y >= 0; --y)
            rgb.insert(rgb.end(), image.RBuf() + size_t(y) * image.Width() * 3,
                       image.RBuf() + size_t(y + 1) * image.Width() * 3);
        return rgb;
    }

    CEditLathe* b = nullptr;
};

CVec4 const kRed(1, 0, 0, 1), kGreen(0, 1, 0, 1);

// Whatever came before it (a save, an undo, a reload of the map's own file,
// Reload Maps, a bake), the document saved next names a file that holds
// what B's map held in memory then.
TEST_F(KeptMaps, EveryChangeToAPaintedMapReachesTheNextSave)
{
    enum Step { kFillRed, kFillGreen, kStroke, kMoreStroke, kSave, kUndo, kOpenOwn, kReloadMaps, kBake };
    struct Case {
        char const* what;
        std::vector<Step> steps;
    } const cases[] = {
        // The file comes back into the painted map's own slot, which Undo
        // then paints, and the fill after paints it.
        {"a fill after the map's own file opened after a save and an undo",
         {kFillRed, kSave, kOpenOwn, kUndo, kFillGreen}},
        {"a fill undone after a save", {kFillRed, kSave, kUndo}},
        {"a stroke undone after a save", {kStroke, kSave, kUndo}},
        {"a fill after a save", {kFillRed, kSave, kFillGreen}},
        {"a stroke after a save", {kFillRed, kSave, kStroke}},
        {"a bake after a save", {kFillRed, kSave, kBake}},
        // A script may go on with a stroke's words after a save.
        {"stroke words without a start after a save", {kStroke, kSave, kMoreStroke}},
        {"a fill after a save and the map's own file opened", {kFillRed, kSave, kOpenOwn, kFillGreen}},
        {"an undo after a save and Reload Maps", {kFillRed, kSave, kFillGreen, kSave, kReloadMaps, kUndo}},
        {"two saves, two undos", {kFillRed, kFillGreen, kSave, kUndo, kSave, kUndo}},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        scene->EmptyScene(true);
        Lathe(-3);
        b = Lathe(2);
        ASSERT_TRUE(b);
        std::string saved;
        int saves = 0;
        for (Step step : c.steps) {
            switch (step) {
            case kFillRed: Fill(kRed); break;
            case kFillGreen: Fill(kGreen); break;
            case kStroke: Stroke(); break;
            case kMoreStroke: Send("!PaintBox:Paint:0.55,0.5:0.6,0.5:0.65,0.5:0.7,0.5"); break;
            case kSave: saved = SaveDocument("step" + std::to_string(++saves) + ".mrv"); break;
            case kUndo: RunItem("&Edit |&Undo\tCtrl+Z"); break;
            case kOpenOwn: Open(saved); break;
            case kReloadMaps: RunItem("&Image|Reload Maps\tR"); break;
            case kBake: Send("!PaintBox:Children:Shadow"); break;
            }
        }
        std::vector<unsigned char> const shown = Shown();
        ASSERT_FALSE(shown.empty());
        std::vector<unsigned char> const green = {0, 255, 0};
        if (c.steps.back() == kFillGreen)
            EXPECT_TRUE(std::equal(green.begin(), green.end(), shown.begin())) << "the fill painted nothing";
        std::string const file = SaveDocument("last.mrv");
        EXPECT_TRUE(FilePixels(file) == shown) << "the document's map " << file << " is not the map shown";
    }
}

// A painted map whose own file is opened after a further change: the file
// comes in as an image of its own, the painting stays in memory, and Undo
// gives it back.
TEST_F(KeptMaps, OpeningAPaintedMapsFileLeavesItsLaterPaintingToUndo)
{
    Fill(kRed);
    std::string const file = SaveDocument("first.mrv");
    std::vector<unsigned char> const red = Shown();
    Fill(kGreen);
    long const painted = Map();
    std::vector<unsigned char> const green = Shown();
    Open(file);
    EXPECT_NE(Map(), painted);
    EXPECT_TRUE(Shown() == red) << "not the file's image";
    RunItem("&Edit |&Undo\tCtrl+Z");
    EXPECT_EQ(Map(), painted);
    EXPECT_TRUE(Shown() == green) << "the painting after the save was lost";
    EXPECT_TRUE(FilePixels(SaveDocument("second.mrv")) == green);
}

// Image > Open..., the Paint menu's Delete and the Object Properties panel's
// map chooser each put another image in B's painted map slot, one undo
// step; another step on the new map and both undos give the painted map
// back, saved or not, and the next save names it.
TEST_F(KeptMaps, EveryCommandThatReplacesAPaintedMapIsOneUndoStep)
{
    std::string const blue = (m_dir / "blue.bmp").string();
    ASSERT_TRUE(WriteTestBmp(blue, 4, 4, [](int, int) { return TestRgb{0, 0, 255}; }));
    struct Case {
        char const* what;
        char const* undo;
        bool saveFirst;
        bool linked;  // B shows A's material, which the command changes
    } const cases[] = {
        {"&Image|&Open...", "Undo Load Image", true, false},
        {"&Image|&Open...", "Undo Load Image", false, false},
        {"&Image|&Open...", "Undo Load Image", true, true},
        {"!PaintBox:Delete:Map", "Undo Delete Map", true, false},
        {"SetTexture", "Undo Choose Map", true, false},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(std::string(c.what) + (c.saveFirst ? ", saved first" : "") + (c.linked ? ", linked" : ""));
        scene->EmptyScene(true);
        CEditLathe* a = Lathe(-3);
        b = Lathe(2);
        ASSERT_TRUE(a && b);
        if (c.linked)
            Send(("!?SelectedObject:SetMaterialName:" + a->GetName().str()).c_str());
        Fill(kRed);
        if (c.saveFirst)
            SaveDocument("before.mrv");
        long const painted = Map();
        std::vector<unsigned char> const red = Shown();
        std::string const what = c.what;
        if (what == "SetTexture")
            Send(("!?SelectedObject:SetTexture:3," + std::to_string(g_imageset.CndLoad(blue.c_str(), "x"))).c_str());
        else if (what[0] == '!')
            Send(c.what);
        else
            Open(blue);
        ASSERT_NE(Map(), painted) << "the command put nothing in the map's place";
        // Without its own step, the undos below would take the lathes.
        ASSERT_EQ(Undo().GetLastActionString(), SString(c.undo));
        Fill(kGreen);
        RunItem("&Edit |&Undo\tCtrl+Z");
        RunItem("&Edit |&Undo\tCtrl+Z");
        EXPECT_EQ(Map(), painted);
        EXPECT_EQ(b->GetOwnMaterial().GetMap(MM_BASECOLOUR), painted);
        if (c.linked)
            EXPECT_EQ(a->GetOwnMaterial().GetMap(MM_BASECOLOUR), painted);
        EXPECT_TRUE(Shown() == red) << "not the painted map back";
        EXPECT_TRUE(FilePixels(SaveDocument("after.mrv")) == red);
        // The undo before the command is next: the fill goes.
        RunItem("&Edit |&Undo\tCtrl+Z");
        EXPECT_TRUE(Shown() != red);
    }
}

// Image > Open... of a file that is no image, and of one that is not there:
// the painted map stays, no undo step is recorded, the message says the
// map was left as it was, and the next save writes the painting.
TEST_F(KeptMaps, AnImageThatCannotBeReadLeavesThePaintedMap)
{
    std::string const text = (m_dir / "notes.jpg").string();
    std::ofstream(text) << "a text file\n";
    Fill(kRed);
    long const painted = Map();
    std::vector<unsigned char> const red = Shown();
    for (std::string const& file : {text, (m_dir / "gone.bmp").string()}) {
        SCOPED_TRACE(file);
        long const serial = Undo().GetPushSerial();
        TraceRecorder trace;
        Open(file);
        EXPECT_EQ(trace.Count("The map was left as it was.\" answered \"ok\""), 1);
        EXPECT_EQ(Map(), painted);
        EXPECT_TRUE(Shown() == red);
        EXPECT_EQ(Undo().GetPushSerial(), serial) << "an undo step for nothing";
    }
    EXPECT_TRUE(FilePixels(SaveDocument("kept.mrv")) == red);
}

} // namespace
