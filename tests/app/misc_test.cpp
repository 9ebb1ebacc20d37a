// "Misc": creation from the scratch curve, options and properties, the
// clipboard, parents, layers and the small scene operations.
#include "app/AppMgr.h"
#include "app/Editor.h"
#include "app/Misc.h"
#include "app/MorvaApp.h"
#include "app/ToolManager.h"
#include "foundation/FilePaths.h"
#include "gui/GUIRectManager.h"
#include "gui/GUIRenderPrimitives.h"
#include "gui/Input.h"
#include "platform/CmdUI.h"
#include "scene/EditCurve.h"
#include "scene/EditItem.h"
#include "scene/EditLathe.h"
#include "scene/EditMultiLine.h"
#include "scene/MessageRouter.h"
#include "scene/PolyLine.h"
#include "scene/Scene.h"
#include "scene/SceneTree.h"
#include "scene/UndoManager.h"

#include "support/MiscFixture.h"
#include "support/TraceRecorder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using MiscListener = MiscTest;
using MiscScene = MiscTest;

// Runs Create once per table row on a scene that holds one selected lathe. Lathe, Loft, Line, Bone
// and Sketch appear with too few points and with two, while QMesh is made even from an empty
// stroke. A refusal for want of points is silent; the unknown kind "Teapot" raises one assert
// although its stroke has two points.
TEST_F(MiscListener, CreateMakesTheKindFromTheStrokeOrNothing)
{
    struct Case {
        char const* kind;
        int points;
        char const* made;  // type name, or null for nothing
    } const cases[] = {
        {"Lathe", 0, nullptr},   {"Lathe", 1, nullptr},   {"Lathe", 2, "Lathe"},   {"Loft", 1, nullptr},
        {"Loft", 2, "Loft"},     {"Line", 0, nullptr},    {"Line", 2, "Line"},     {"Bone", 1, nullptr},
        {"Bone", 2, "Bone"},     {"Sketch", 0, nullptr},  {"Sketch", 2, "Sketch"}, {"QMesh", 0, "QMesh"},
        {"QMesh", 2, "QMesh"},   {"Teapot", 2, nullptr},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(std::string(c.kind) + " from " + std::to_string(c.points) + " points");
        // Emptying the scene restarts the numbering for each row, so the lathe put in first has ID
        // 1 and whatever Create adds must get ID 2, however many rows ran before.
        scene->EmptyScene(true);
        CEditLathe before;
        scene->AddItem(&before);  // ID 1, selected
        Stroke(c.points);
        TraceRecorder trace;
        // Any non-null value serves as a marker here. The address is that of a lathe, not of a
        // view, so Create may overwrite the pointer but must not follow it. It has to be cleared
        // in the refused rows too.
        gpGUIRectManager->singleView = reinterpret_cast<CGUIRect*>(&before);
        misc->Create(c.kind);
        EXPECT_EQ(gpGUIRectManager->singleView, nullptr);
        // A refused row must leave the old item alone in the scene and still selected.
        if (!c.made) {
            EXPECT_EQ(scene->GetNumItems(), 1);
            EXPECT_EQ(scene->SelectedItem(), scene->GetItem(0));
            EXPECT_EQ(trace.Asserts(), std::string(c.kind) == "Teapot" ? 1 : 0);
            continue;
        }
        // An ASSERT, because the item at index 1 is dereferenced right below.
        ASSERT_EQ(scene->GetNumItems(), 2);
        CEditItem* item = scene->GetItem(1);
        EXPECT_EQ(item->GetTypeName(), c.made);
        EXPECT_EQ(item->GetItemID(), 2);
        EXPECT_EQ(scene->SelectedItem(), item);
        EXPECT_EQ(gpUndoManager->GetLastActionString(), "Undo Create");
        EXPECT_EQ(scene->GetSceneTree()->GetNumChildren(), 2);
        // Only a lathe starts with flipped faces and capped ends. The comparison works both ways:
        // every other kind made here must have both flags clear.
        bool const lathe = std::string(c.made) == "Lathe";
        EXPECT_EQ(item->GetFlag(EF_FLIPPED), lathe);
        EXPECT_EQ((item->GetProperties().GetRenderFlags() & TMF_CAP_ENDS) != 0, lathe);
    }
}

// ToggleProperty is judged by the messages it records. Each row puts the item in a known state,
// toggles, and compares the transcript with the command for the opposite state.
TEST_F(MiscListener, ToggledPropertiesSendTheNegatedStateToTheSelectedObject)
{
    CEditItem* item = MakeLathe();
    ASSERT_NE(item, nullptr);
    EXPECT_TRUE(misc->PropertyEnabled(ID_PROPERTY_FOG));
    EXPECT_TRUE(misc->PropertyChecked(ID_PROPERTY_CAP_ENDS));
    // The number at the end of a command is the state asked for, so a property that is off must
    // send 1 and one that is on must send 0.
    struct Case {
        unsigned id;
        char const* on;   // the command while the property is off
        char const* off;  // and while it is on
    } const cases[] = {
        {ID_PROPERTY_HIDE, "SetHide:1", "SetHide:0"},
        {ID_PROPERTY_FOG, "SetTMF:0,1", "SetTMF:0,0"},
        {ID_PROPERTY_GLOW, "SetTMF:1,1", "SetTMF:1,0"},
        {ID_PROPERTY_DOUBLE_SIDED, "SetTMF:2,1", "SetTMF:2,0"},
        {ID_PROPERTY_SKINNED, "SetTMF:4,1", "SetTMF:4,0"},
        {ID_PROPERTY_CAP_ENDS, "SetTMF:5,1", "SetTMF:5,0"},
        {ID_PROPERTY_LOCAL_MIRROR, "LocalMirror:1", "LocalMirror:0"},
        {ID_PROPERTY_SYMMETRICAL, "Symmetrical:1", "Symmetrical:0"},
    };
    // A toggle is recorded as one complete instant action: opened, aimed at whatever object is
    // selected, given a single command and closed. A missing or extra line makes the strings
    // differ.
    auto const expected = [](char const* command) {
        return std::string("startInstant\nSetListener:?SelectedObject\n") + command + "\nendInstant\n";
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.on);
        uint32_t const shown = EF_HIDDEN | EF_LOCAL_MIRROR | EF_SYMMETRICAL;
        CObjProperties& properties = item->GetProperties();
        // All rows share one item and each row overwrites its flags, so they are kept here and put
        // back at the end. The last check after the loop still needs the lathe's end caps to be
        // set.
        uint32_t const keepFlags = item->GetFlags(), keepTMF = properties.GetRenderFlags();
        // A property lives in one of two places: hide, local mirror and symmetry in the item's
        // flags, the others in the render flags. Clearing both makes the row's property off
        // wherever it is kept; setting both further down makes it on.
        item->SetFlag(shown, false);
        properties.SetRenderFlags(0);
        EXPECT_EQ(Recorded([&] { misc->ToggleProperty(c.id); }), expected(c.on));
        item->SetFlag(shown, true);
        properties.SetRenderFlags(~0u);
        EXPECT_TRUE(misc->PropertyChecked(c.id));
        EXPECT_EQ(Recorded([&] { misc->ToggleProperty(c.id); }), expected(c.off));
        item->SetFlags(keepFlags);
        properties.SetRenderFlags(keepTMF);
    }
    // An ID that is no property records nothing at all, not even an empty start and end pair.
    EXPECT_EQ(Recorded([&] { misc->ToggleProperty(1234); }), "");
    // The lathe still exists with its end caps on, so the answers turn false only because nothing
    // is selected.
    scene->Select(nullptr);
    EXPECT_FALSE(misc->PropertyEnabled(ID_PROPERTY_FOG));
    EXPECT_FALSE(misc->PropertyChecked(ID_PROPERTY_CAP_ENDS));
    EXPECT_EQ(Recorded([&] { misc->ToggleProperty(ID_PROPERTY_FOG); }), "");
}

// Called with an ID alone, OnOption flips the option; a second argument sets it to that state. An
// ordinary option asks only for a redraw, while posing mode also changes the editor and asks for
// the base render.
TEST_F(MiscListener, OptionsToggleAndPosingModeClosesRebuildsAndAsksForABaseRender)
{
    // Indexed by option value: 0, 2, 9 and 15 start on. An option added at the end without an
    // entry here would be expected to start off, since missing initialisers become 0.
    unsigned char const defaults[OP_NUM_OPTIONS] = {1, 0, 1, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0};
    EXPECT_EQ(std::vector<unsigned char>(g_options, g_options + OP_NUM_OPTIONS),
              std::vector<unsigned char>(defaults, defaults + OP_NUM_OPTIONS));

    // Both requests are cleared first, so that a true below can only come from the OnOption call.
    app->renderRequest = false;
    app->baseRenderRequest = false;
    misc->OnOption(OP_FAST_EDIT);
    EXPECT_EQ(g_options[OP_FAST_EDIT], 1);
    EXPECT_TRUE(app->renderRequest);
    EXPECT_FALSE(app->baseRenderRequest);

    CEditItem* item = MakeLathe();
    item->GetProperties().SetRenderFlags(item->GetProperties().GetRenderFlags() | TMF_SKINNED);
    item->SetRebuild(true);
    item->Rebuild();
    // The toggle of OP_FAST_EDIT left this request set; without clearing it the check after posing
    // mode would pass whatever happened.
    app->renderRequest = false;
    misc->OnOption(OP_POSING_MODE);
    EXPECT_TRUE(CEditor::Get()->IsPosing());
    EXPECT_TRUE(app->baseRenderRequest);
    EXPECT_TRUE(app->renderRequest);

    // The menu's check marks, straight or inverted.
    struct Check : CCmdUI {
        void SetCheck(int check) override { state = check; }
        // -1 is neither of the states expected below, so an update that never calls SetCheck fails
        // in both passes.
        int state = -1;
    };
    // OP_FAST_EDIT is still on from the toggle above, so the straight mark is 1 and the inverted
    // one 0.
    for (bool invert : {false, true}) {
        Check ui;
        misc->OnUpdateOption(&ui, OP_FAST_EDIT, invert);
        EXPECT_EQ(ui.state, invert ? 0 : 1);
    }

    // Outside the table nothing changes and nothing is asked for.
    std::vector<unsigned char> const before(g_options, g_options + OP_NUM_OPTIONS);
    // 17 is the first value past the table and -1 the one before it. One goes through the toggling
    // form and the other through the form with a given state, so both must check the range before
    // they touch g_options.
    app->renderRequest = false;
    misc->OnOption(static_cast<OP_OPTIONS>(17));
    misc->OnOption(static_cast<OP_OPTIONS>(-1), true);
    EXPECT_EQ(std::vector<unsigned char>(g_options, g_options + OP_NUM_OPTIONS), before);
    EXPECT_FALSE(app->renderRequest);
}

// Each link made is one undo step; a refused link, or the one the item
// already has, is none.
TEST_F(MiscListener, ParentsLinkOnlyWhereTheTreeAllowsAndTheTreeIsRebuiltAlways)
{
    CUndoManager& undo = gAppMgr->undoManager;
    CEditItem* a = MakeLathe();
    CEditItem* b = MakeLathe();
    ASSERT_NE(a, b);
    // Read after both lathes are made, so that only the links below count against it.
    long const steps = undo.GetPushSerial();
    // The number is the ID of the new parent; the child is the selected item, here b, because it
    // was made last. The tree's top level shrinks from two items to one.
    Send("!Misc:SetParent:1");  // b under a
    EXPECT_EQ(b->GetParentID(), a->GetItemID());
    EXPECT_EQ(scene->GetSceneTree()->GetNumChildren(), 1);
    EXPECT_EQ(undo.GetPushSerial(), steps + 1);
    EXPECT_EQ(undo.GetLastActionString(), SString("Undo Set Parent"));
    Send("!Misc:SetParent:2");  // itself: nothing
    Send("!Misc:SetParent:1");  // the parent it has
    Send("!Misc:SetParent:9");  // nobody
    EXPECT_EQ(b->GetParentID(), a->GetItemID());
    scene->Select(a);
    // b (ID 2) already hangs below a (ID 1), so putting a under b would close a loop in the tree.
    Send("!Misc:SetParent:2");  // a under its own child: nothing
    EXPECT_EQ(a->GetParentID(), -1);
    EXPECT_EQ(undo.GetPushSerial(), steps + 1);
    // One undo takes back the link and nothing else: both lathes remain, and the top level holds
    // two items again.
    Send("!Misc:Edit:Undo");
    EXPECT_EQ(b->GetParentID(), -1);
    EXPECT_EQ(scene->GetSceneTree()->GetNumChildren(), 2);
    EXPECT_EQ(scene->GetNumItems(), 2);

    // Without a selection there is no child to link, so the command must leave both lathes at the
    // top level.
    scene->Select(nullptr);
    b->GetGroup().SetParentID(-1);  // behind the tree's back
    Send("!Misc:SetParent:1");
    EXPECT_EQ(scene->GetSceneTree()->GetNumChildren(), 2);
}

// Sends markers and unknown words and checks that none of them adds an item, marks the GUI dirty
// or asks for a redraw.
TEST_F(MiscListener, WordsThatNeedLaterWorkOrAreMarkersChangeNothing)
{
    MakeLathe();
    // The unknown words sit at different depths: directly after Misc, and inside the Edit and
    // Widgit groups, each of which has to ignore what it does not know.
    for (char const* command : {"!Misc:START:Draw", "!Misc:END:Draw", "!Misc:Warp:x", "!Misc:Nonsense:1",
                                "!Misc:Edit:Nonsense", "!Misc:Widgit:Nonsense"}) {
        SCOPED_TRACE(command);
        // Cleared before each command, since making the lathe or an earlier word may have set
        // them.
        app->renderRequest = false;
        gpGUIRectManager->dirty = 0;
        Send(command);
        EXPECT_EQ(scene->GetNumItems(), 1);
        EXPECT_EQ(gpGUIRectManager->dirty, 0u);
        EXPECT_FALSE(app->renderRequest);
    }
}

// These words only store their numbers in misc for later use: three comma-separated values for the
// axis and the centre, two for the widgit parameters, the first going to x and the second to y.
TEST_F(MiscListener, VectorAndPointWordsSetTheToolState)
{
    Send("!Misc:SetRotationAxis:0,1,0");
    Send("!Misc:SetTransformCentre:1.5,-2,3");
    Send("!Misc:SetWidgitParams:7,3");
    // Exact comparison works because 0, 1, 1.5, -2 and 3 all have exact float values.
    EXPECT_EQ(misc->rotationAxis, CVec3(0, 1, 0));
    EXPECT_EQ(misc->transformCentre, CVec3(1.5f, -2, 3));
    EXPECT_EQ(misc->widgitParams.x, 7);
    EXPECT_EQ(misc->widgitParams.y, 3);
    // The preparing flag outlives the message that raised it and stays up until CleanUp arrives.
    Send("!Misc:Widgit:Prepare");
    EXPECT_TRUE(misc->widgitPreparing);
    Send("!Misc:Widgit:CleanUp");
    EXPECT_FALSE(misc->widgitPreparing);
}

TEST_F(MiscListener, InitialiseMakesTheStartFolderTheWorkingRootAndLoadsTheSkin)
{
    // This has to come before Initialise, which takes the folder that is current at that moment as
    // the working root.
    std::filesystem::current_path(MORVA_RESOURCE_DIR);
    misc->Initialise();
    ASSERT_NE(gp_working_root, nullptr);
    EXPECT_EQ(std::filesystem::path(gp_working_root->c_str()), std::filesystem::current_path());
    EXPECT_EQ(*gp_working_root_prog, *gp_working_root);
    EXPECT_TRUE(gGUIRenderManager.HasSkin());
    EXPECT_NE(gpMessageRouter->LookupListener("Misc"), nullptr);
}

TEST_F(MiscListener, FileExistsOpensAndClosesTheFile)
{
    // The stream is a temporary, so the file is written and closed at the end of this statement,
    // before the first check opens it.
    std::ofstream(m_dir / "here.txt") << "x";
    // Far more checks than a process may hold open files.
    for (int i = 0; i < 5000; ++i)
        ASSERT_TRUE(CMisc::FileExists((m_dir / "here.txt").c_str())) << i;
    EXPECT_FALSE(CMisc::FileExists((m_dir / "gone.txt").c_str()));
}

// The progress of a dialog that does not exist: the process runs at once,
// and each tick steps 5 round 100 only while a record is kept.
TEST(MiscProgress, TheProcessRunsAtOnceAndTicksStepByFiveRoundAHundred)
{
    // The callback stores the progress it sees while running. -1 is no progress value, so a
    // callback that never ran cannot be mistaken for one that saw 0.
    struct Seen {
        int runs = 0;
        long progressAtRun = -1;
    } seen;
    g_progressRecord = nullptr;
    // 40 would show either mistake: a step would give 45 and a reset 0.
    g_miscProgress = 40;
    UpdateMiscProgress();
    EXPECT_EQ(g_miscProgress, 40) << "no record, no step";

    SProgressRecord record;
    record.data = &seen;
    // The lambda captures nothing; it reaches its state only through the pointer in record.data,
    // which RunProcessProc has to pass on.
    record.proc = [](void* data) {
        auto* s = static_cast<Seen*>(data);
        ++s->runs;
        s->progressAtRun = g_miscProgress;
    };
    // The process has finished when this returns. Progress was set from 40 to 0 before the
    // callback began, and the record stays registered afterwards, which is what lets the ticks
    // below step.
    RunProcessProc(&record);
    EXPECT_EQ(seen.runs, 1);
    EXPECT_EQ(seen.progressAtRun, 0);
    EXPECT_EQ(g_progressRecord, &record);
    // Tick 19 gives 95, tick 20 wraps to 0 and tick 21 gives 5, so the loop runs just past the
    // wrap.
    for (long ticks = 1; ticks <= 21; ++ticks) {
        UpdateMiscProgress();
        EXPECT_EQ(g_miscProgress, (ticks * 5) % 100) << ticks;
    }
    // The record is a local variable, so the global pointer must let go of it before the test
    // returns.
    g_progressRecord = nullptr;
}

// There is no registry: a key keeps no name, whatever it was built from,
// and start-up builds its two keys without touching anything.
TEST(MiscRegistry, KeysKeepNoName)
{
    for (char const* key : {"Software\\Classes\\.mrv", "", "Morva.Document"})
        EXPECT_TRUE(CVORegistry(key).GetName().IsEmpty()) << key;
}

// ---------------------------------------------------------------------------

// With nothing selected the activity is the context popup, which has no
// menu here: it reports that twice and changes nothing.
TEST_F(MiscScene, TheContextPopupOnlyReportsThatThereIsNoMenu)
{
    scene->Select(nullptr);
    // The mouse point and the argument hold different values, so a write to either, or a copy from
    // one to the other, would show.
    gInput.mouse.point = CPoint(12, 34);
    CPoint at(3, 4);
    TraceRecorder trace;
    misc->DoActivity(at);
    // Both counts are 2, which means that every assert raised came from PopupManager.cpp.
    EXPECT_EQ(trace.Asserts(), 2);
    EXPECT_EQ(trace.Count("PopupManager.cpp"), 2);
    EXPECT_EQ(gInput.mouse.point, CPoint(12, 34));
    EXPECT_EQ(at, CPoint(3, 4));
    EXPECT_EQ(scene->SelectedItem(), nullptr);
}

// Copy takes the selected item and everything below it; Paste adds fresh copies linked among
// themselves; Cut copies the same way and then removes the originals.
TEST_F(MiscScene, CopyAndPasteAParentWithTwoChildren)
{
    CEditItem* parent = MakeLathe();
    CEditItem* child1 = MakeLathe();
    CEditItem* child2 = MakeLathe();
    child1->GetGroup().SetParentID(parent->GetItemID());
    child2->GetGroup().SetParentID(parent->GetItemID());
    // SetParentID changes only the number kept in the item. The tree has to be refilled from those
    // numbers before Copy can find the children below the parent.
    misc->FillTree();
    scene->Select(parent);
    Send("!Misc:Edit:Copy");
    ASSERT_EQ(misc->clipboard.GetCount(), 3);
    EXPECT_EQ(misc->GetClipboardBase()->GetParentID(), -1);

    // A known tool, so that the switch to toolAfterPaste can be checked after pasting.
    gpToolManager->selectedTool = 1;
    app->renderRequest = false;
    Send("!Misc:Edit:Paste");
    ASSERT_EQ(scene->GetNumItems(), 6);
    // Pasted items go behind the originals with the parent first: index 3 with ID 4, then the
    // children at 4 and 5 with IDs 5 and 6.
    CEditItem* newParent = scene->GetItem(3);
    EXPECT_EQ(scene->SelectedItem(), newParent);
    std::vector<long> ids;
    for (long i = 0; i < 6; ++i)
        ids.push_back(scene->GetItem(i)->GetItemID());
    EXPECT_EQ(ids, (std::vector<long>{1, 2, 3, 4, 5, 6}));
    // The copied children must follow the new parent, ID 4. Had they kept the number they were
    // copied with, they would hang below the original, ID 1.
    EXPECT_EQ(scene->GetItem(4)->GetParentID(), newParent->GetItemID());
    EXPECT_EQ(scene->GetItem(5)->GetParentID(), newParent->GetItemID());
    EXPECT_EQ(child1->GetParentID(), parent->GetItemID());
    EXPECT_EQ(gpToolManager->selectedTool, gpToolManager->toolAfterPaste);
    EXPECT_TRUE(app->renderRequest);
    // Paste selected the new parent, so its child answers true, while child1 belongs to the
    // original, which is no longer selected.
    EXPECT_TRUE(misc->IsParentSelected(scene->GetItem(4)));
    EXPECT_FALSE(misc->IsParentSelected(child1));

    // Cut takes the copy and the originals go.
    scene->Select(parent);
    // Six items less the original three leaves the pasted three, which survive because none of
    // them is below the original parent.
    Send("!Misc:Edit:Cut");
    EXPECT_EQ(misc->clipboard.GetCount(), 3);
    EXPECT_EQ(scene->GetNumItems(), 3);
}

TEST_F(MiscScene, MirrorPasteFlipsTheFacesAndMirrorsInX)
{
    CEditItem* item = MakeLathe();
    // A lathe is made flipped. Clearing the flag before the copy means that the set flag on the
    // mirrored item can only come from the paste.
    item->SetFlag(EF_FLIPPED, false);
    Send("!Misc:Edit:Copy");
    Send("!Misc:Edit:MirrorPaste");
    ASSERT_EQ(scene->GetNumItems(), 2);
    CEditItem* copy = scene->GetItem(1);
    EXPECT_TRUE(copy->GetFlag(EF_FLIPPED));
    // Mirrored in x whatever order the flip leaves the points in.
    auto const sums = [](CEditItem* of) {
        CPolyLine const& line = dynamic_cast<CEditMultiLineBase*>(of)->GetCurve(0)->GetPolyLine();
        CVec3 sum(0, 0, 0);
        for (long i = 0; i < line.NumPoints(); ++i)
            sum += line.GetPoint(i);
        return sum;
    };
    CVec3 const a = sums(item), b = sums(copy);
    EXPECT_NEAR(b.x, -a.x, 1e-4f);
    EXPECT_NEAR(b.y, a.y, 1e-4f);
    // With a sum of 0 in x, a copy that was not mirrored would pass the check above as well.
    EXPECT_NE(a.x, 0.0f);
}

TEST_F(MiscScene, AnEmptyCopyKeepsTheClipboardAndAnEmptyPasteDeselects)
{
    Send("!Misc:Edit:Copy");
    EXPECT_TRUE(misc->clipboard.IsEmpty());
    MakeLathe();
    Send("!Misc:Edit:Copy");
    scene->Select(nullptr);
    // With nothing selected, Copy leaves the lathe copied before in the clipboard instead of
    // emptying it.
    Send("!Misc:Edit:Copy");
    EXPECT_EQ(misc->clipboard.GetCount(), 1);

    misc->EmptyClipboard();
    // Something must be selected first, or the deselection by the empty Paste could not be seen.
    scene->Select(scene->GetItem(0));
    app->renderRequest = false;
    Send("!Misc:Edit:Paste");
    EXPECT_EQ(scene->GetNumItems(), 1);
    EXPECT_EQ(scene->SelectedItem(), nullptr);
    EXPECT_TRUE(app->renderRequest);
}

TEST_F(MiscScene, MaterialLinksAndActiveLayers)
{
    CEditItem* a = MakeLathe();
    CEditItem* b = MakeLathe();
    a->SetName("Stone");
    b->SetName("Wall");
    // The link names the item whose material is used. "Stone" leads from b to a; b's own name, or
    // a name that no item has, gives b's own material.
    struct Case {
        char const* link;
        CEditItem* owner;
    } const cases[] = {{"", b}, {"Wall", b}, {"Stone", a}, {"Nobody", b}};
    for (Case const& c : cases) {
        b->GetProperties().SetMaterialName(c.link);
        // Addresses are compared, so the result must be the owner's material itself and not an
        // equal copy.
        EXPECT_EQ(misc->LookupMaterialPrim(b), &c.owner->GetOwnMaterial()) << c.link;
    }
    EXPECT_EQ(misc->LookupMaterialPrim(nullptr), nullptr);

    scene->Select(b);
    // Layer numbers wrap at 32, so 33 puts b in layer 1. a stays in layer 0, which leaves exactly
    // those two active.
    misc->SetLayerSelected(33);
    bool active[32];
    misc->FillLayerActive(active);
    for (int layer = 0; layer < 32; ++layer)
        EXPECT_EQ(active[layer], layer == 0 || layer == 33 % 32) << layer;
    misc->SetSelectedHide(true);
    EXPECT_TRUE(b->GetFlag(EF_HIDDEN));
    EXPECT_FALSE(a->GetFlag(EF_HIDDEN));
    // An item without a parent is its own group. One that was never added to the scene has none
    // and gives -1.
    EXPECT_EQ(misc->LookUpGroupID(b), b->GetItemID());
    CEditLathe stray;
    EXPECT_EQ(misc->LookUpGroupID(&stray), -1);
}

// Applies the same move three times: to the whole selection with its child, in posing mode, and to
// one selected curve. The x values build on each other, so the order of the parts matters.
TEST_F(MiscScene, TransformSelectedMovesTheSelectionPosesOrOnlyTheSubObject)
{
    CEditItem* parent = MakeLathe();
    CEditItem* child = MakeLathe();
    child->GetGroup().SetParentID(parent->GetItemID());
    misc->FillTree();
    scene->Select(parent);
    // Reads a stored curve point, so it shows changes to the geometry itself and not a change of
    // pose.
    auto const firstX = [](CEditItem* item) {
        return dynamic_cast<CEditMultiLineBase*>(item)->GetCurve(0)->GetPolyLine().GetPoint(0).x;
    };
    float const parentX = firstX(parent), childX = firstX(child);
    CMat4 move;
    D3DXMatrixTranslation(&move, 1.0f, 0.0f, 0.0f);

    app->baseRenderRequest = false;
    misc->TransformSelected(&move, &move);
    EXPECT_FLOAT_EQ(firstX(parent), parentX + 1.0f);
    EXPECT_FLOAT_EQ(firstX(child), childX + 1.0f);
    EXPECT_TRUE(app->baseRenderRequest);

    // While posing, the stored points stay where the first move left them, at +1 for both items.
    // The state is given outright instead of toggled, and posing is switched off again because the
    // next part must move points.
    misc->OnOption(OP_POSING_MODE, true);
    misc->TransformSelected(&move, &move);
    EXPECT_FLOAT_EQ(firstX(parent), parentX + 1.0f);
    EXPECT_FLOAT_EQ(firstX(child), childX + 1.0f);
    misc->OnOption(OP_POSING_MODE, false);

    // A selected curve is a sub-object: it moves alone, the child stays.
    dynamic_cast<CEditMultiLineBase*>(parent)->SelectCurve(0);
    // If no sub-object were selected, the next call would move the child too and test the first
    // case again.
    ASSERT_TRUE(parent->IsSubObjectSelected());
    misc->TransformSelected(&move, &move);
    EXPECT_FLOAT_EQ(firstX(parent), parentX + 2.0f);
    EXPECT_FLOAT_EQ(firstX(child), childX + 1.0f);
}

} // namespace
