/*
 * Scenes are built from small test items, changed by direct calls or by the words the scene and
 * CMisc accept, and then checked through ID lists, tree links, selection and undo text. The item
 * list holds the stored copies, the tree is derived from each item's parent ID, and the two are
 * compared separately because a link may name an item that is gone. The fixture provides the undo
 * manager through a global, and some tests add a CMisc, router or tool manager for their duration.
 * Deletes, merges and loads are followed by checks that IDs are unique and that no item ended up
 * below the wrong parent.
 */
#include "app/Misc.h"
#include "app/ToolManager.h"
#include "scene/EditBone.h"
#include "scene/MessageRouter.h"
#include "scene/Scene.h"
#include "scene/SceneTree.h"
#include "scene/UndoManager.h"
#include "support/ScriptedAnswers.h"
#include "support/TraceRecorder.h"
#include "tests/scene/SceneTestItem.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Each item's parent in the tree: the ID of the node that holds it (-1 for
// the root).
std::map<long, long> TreeParents(CSceneTree& root)
{
    // Keyed by ID, so two items sharing an ID would collapse into one entry. Tests that compare
    // the size with the number of items rely on this to detect repeats.
    std::map<long, long> parents;
    root.RecurseFunc([&](CEditItem* item) {
        CEditItem* parent = root.FindParent(item);
        parents[item->GetItemID()] = parent ? parent->GetItemID() : -1;
    });
    return parents;
}

// Every node in pre-order with its depth: the whole shape, child order too.
std::vector<std::pair<CEditItem*, int>> Shape(CSceneTree const& root)
{
    std::vector<std::pair<CEditItem*, int>> shape;
    // An explicit stack replaces recursion. It starts with the root node itself at depth 0, so
    // top-level items have depth 1.
    std::vector<std::pair<CSceneTree const*, int>> stack{{&root, 0}};
    while (!stack.empty()) {
        auto [node, depth] = stack.back();
        stack.pop_back();
        // The item pointer is stored rather than its ID, so two trees can be compared even when
        // IDs repeat.
        shape.emplace_back(node->GetItem(), depth);
        // Children are pushed from last to first so that the first is popped next. A root holding
        // A and C, with B below A, yields root 0, A 1, B 2, C 1. The signed index lets a leaf
        // start at -1 and skip the loop.
        for (long i = node->GetNumChildren() - 1; i >= 0; --i)
            stack.emplace_back(node->GetChild(i), depth + 1);
    }
    return shape;
}

std::vector<long> IDs(SEditItemList const& list)
{
    // Keeps the list order, which the tests compare along with the IDs.
    std::vector<long> ids;
    for (CEditItem* item : list)
        ids.push_back(item->GetItemID());
    return ids;
}

// SetUp publishes the undo manager for code that reaches it through gpUndoManager. TearDown clears
// the pointer before the members are destroyed, so the scene, declared last and destroyed first,
// goes away with no global undo manager set.
class SceneTest : public ::testing::Test {
protected:
    void SetUp() override { gpUndoManager = &undo; }
    void TearDown() override { gpUndoManager = nullptr; }

    // 1 <- 2 <- 3, 1 <- 4, and 5 alone.
    void AddFamily()
    {
        AddTestItem(scene, 1);
        AddTestItem(scene, 2, 1);
        AddTestItem(scene, 3, 2);
        AddTestItem(scene, 4, 1);
        AddTestItem(scene, 5);
    }

    DefaultMapsFolder folder;
    CUndoManager undo;
    CScene scene;
};

} // namespace

// -- the tree ----------------------------------------------------------------

TEST(SceneTreeTest, SameTreeFromParentIDsInAnyInsertionOrder)
{
    DefaultMapsFolder folder;
    // 1 <- 2 <- 3, 1 <- 4, 5 alone, 6 names a parent nobody has, and 7 and 8
    // name each other.
    long const parentOf[] = {0, -1, 1, 2, 1, -1, 99, 8, 7};
    // parentOf is indexed by ID and its entry 0 is a filler, while this vector starts at 0:
    // items[0] has ID 1 and items[2] has ID 3.
    std::vector<SceneTestItem*> items;
    for (long id = 1; id <= 8; ++id)
        items.push_back(new SceneTestItem(id, parentOf[id]));

    // Items 7 and 8 are left out because their places depend on the insertion order. Item 6 names
    // the absent 99 and belongs at the top.
    std::map<long, long> const expected = {{1, -1}, {2, 1}, {3, 2}, {4, 1}, {5, -1}, {6, -1}};
    // Starts sorted, as next_permutation needs in order to begin with the first arrangement. The
    // loop below stops after 2000 of the 40320 possible orders.
    std::vector<int> order = {0, 1, 2, 3, 4, 5, 6, 7};
    int tried = 0;
    do {
        // A new tree for each order, over the same items. The tree does not own them, so they
        // outlive it and are deleted after the loop.
        CSceneTree root;
        for (int i : order)
            root.AddItem(items[static_cast<size_t>(i)]);
        std::map<long, long> parents = TreeParents(root);
        ASSERT_EQ(parents.size(), 8u);
        // The loop ends with one of the pair at the top and the other below it.
        long const top7 = parents[7], top8 = parents[8];
        EXPECT_TRUE((top7 == -1 && top8 == 7) || (top8 == -1 && top7 == 8));
        parents.erase(7);
        parents.erase(8);
        EXPECT_EQ(parents, expected);
        // IsParent takes the ancestor first and looks through more than one level: item 1 is above
        // item 3 by way of item 2. An item is not its own parent.
        EXPECT_TRUE(root.IsParent(items[0], items[2], false));
        EXPECT_FALSE(root.IsParent(items[2], items[0], false));
        EXPECT_FALSE(root.IsParent(items[0], items[0], false));
        EXPECT_FALSE(root.IsParent(items[0], items[4], false));
        ++tried;
    } while (std::next_permutation(order.begin(), order.end()) && tried < 2000);
    for (SceneTestItem* item : items)
        delete item;
}

TEST(SceneTreeTest, FillingAtOnceGivesTheTreeOfInsertions)
{
    DefaultMapsFolder folder;
    // Scenes of 12 items. A third have IDs drawn from a small range (so
    // some repeat) and parents drawn from a slightly larger one (so some are
    // missing, some point at themselves and some loop); a third have unique
    // IDs and such parents; a third unique IDs whose parents form no loop.
    std::vector<std::unique_ptr<SceneTestItem>> items;
    for (int i = 0; i < 12; ++i)
        items.push_back(std::make_unique<SceneTestItem>());
    // The fixed seed makes each run build the same 400 scenes, so a round number printed by a
    // failure can be reproduced.
    unsigned seed = 12345;
    auto next = [&](int range) {
        // The multiplication is meant to wrap, which is well defined for unsigned values. The
        // result is taken from the upper bits and reduced to 0 up to range - 1.
        seed = seed * 1103515245u + 12345u;
        return static_cast<long>((seed >> 16) % static_cast<unsigned>(range));
    };
    for (int round = 0; round < 400; ++round) {
        SEditItemList list;
        std::vector<long> ids = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
        // Shuffles the IDs from the back, swapping each place with one at or before it. The bound
        // i + 1 lets an element stay where it is, and stopping at i > 0 keeps the unsigned index
        // from wrapping.
        for (size_t i = ids.size() - 1; i > 0; --i)
            std::swap(ids[i], ids[static_cast<size_t>(next(static_cast<int>(i) + 1))]);
        for (size_t i = 0; i < items.size(); ++i) {
            // Parents run from -1 to 14. With unique IDs from 1 to 12, the values 0, 13 and 14
            // name nobody.
            long id = ids[i], parent = next(16) - 1;
            // Rounds 0, 3, 6 and so on redraw the ID from 1 to 13, so it may repeat. Rounds 2, 5,
            // 8 and so on keep a present parent only if it is smaller: for ID 5, parent 3 stays
            // and parent 9 becomes -1. The rounds between keep both values as drawn.
            if (round % 3 == 0)
                id = next(13) + 1;
            else if (round % 3 == 2 && parent != -1 && parent <= 12)
                parent = parent < id ? parent : -1; // only to smaller IDs: no loop
            items[i]->GetGroup().SetItemID(id);
            items[i]->GetGroup().SetParentID(parent);
            list.AddTail(items[i].get());
        }
        // One tree is filled from the whole list and the other gets the same items one by one in
        // list order. The order matters, since it decides which node of a loop comes out on top
        // and which holder of a repeated ID gets the children.
        CSceneTree filled, inserted;
        filled.Fill(list);
        for (CEditItem* item : list)
            inserted.AddItem(item);
        ASSERT_EQ(Shape(filled), Shape(inserted)) << "round " << round;
    }
}

TEST(SceneTreeTest, SkeletonRootIsTheOutermostPoseableNodeOnThePath)
{
    DefaultMapsFolder folder;
    // 1 <- 2 <- 3 <- 4, with 2 and 3 poseable; 5 alone and poseable.
    SceneTestItem a(1), b(2, 1), c(3, 2), d(4, 3), e(5);
    b.poseable = c.poseable = e.poseable = true;
    CSceneTree root;
    for (CEditItem* item : {static_cast<CEditItem*>(&a), static_cast<CEditItem*>(&b), static_cast<CEditItem*>(&c),
                            static_cast<CEditItem*>(&d), static_cast<CEditItem*>(&e)})
        root.AddItem(item);
    // The path to d is 1, 2, 3, 4. Both 2 and 3 are poseable and the outer one wins, although 3 is
    // nearer and d itself is not poseable.
    EXPECT_EQ(root.FindSkelRoot(&d, false)->GetItem(), &b);
    EXPECT_EQ(root.FindSkelRoot(&b, false)->GetItem(), &b);
    // Poseable items below a do not count, only those on the path from the top down to it.
    EXPECT_EQ(root.FindSkelRoot(&a, false), nullptr);
    EXPECT_EQ(root.FindSkelRoot(&e, false)->GetItem(), &e);

    std::vector<long> visited;
    root.FindSkelRoot(&d, false)->RecurseFunc([&](CEditItem* item) { visited.push_back(item->GetItemID()); });
    // The subtree includes its own root and also item 4, which is not poseable.
    EXPECT_EQ(visited, (std::vector<long>{2, 3, 4}));
}

TEST_F(SceneTest, WorldMatricesFollowTheTree)
{
    AddTestItem(scene, 1);
    AddTestItem(scene, 2, 1);
    CMat4 move, scale;
    D3DXMatrixTranslation(&move, 1, 2, 3);
    D3DXMatrixScaling(&scale, 2, 2, 2);
    scene.LookUpEditItem(1)->SetPoseMatrix(move);
    scene.LookUpEditItem(2)->SetPoseMatrix(scale);
    // The poses were set without touching the world matrices, so this must run before one is read.
    scene.UpdateMatrices();
    // The child is scaled in its own space, then moved with its parent.
    CVec3 const p = TransformCoord(CVec3(1, 0, 0), scene.LookUpEditItem(2)->GetWorldMatrix());
    // The point (1,0,0) is scaled to (2,0,0) and then moved by (1,2,3) to (3,2,3). The opposite
    // order would give (4,4,6).
    EXPECT_FLOAT_EQ(p.x, 3);
    EXPECT_FLOAT_EQ(p.y, 2);
    EXPECT_FLOAT_EQ(p.z, 3);
}

// -- items and IDs -------------------------------------------------------------

TEST_F(SceneTest, AddItemStoresASelectedCopyWithAUniqueID)
{
    EXPECT_EQ(scene.GetNewUniqueID(), 1);
    AddTestItem(scene, 3);
    SceneTestItem seven(7);
    seven.SetName("Seven");
    scene.AddItem(&seven);
    // The next ID is one above the largest in use, so the free numbers below 3 and between 3 and 7
    // are not handed out.
    EXPECT_EQ(scene.GetNewUniqueID(), 8);
    // The scene keeps a copy, so later changes to the local item do not reach it. The stored one
    // has to be looked up.
    EXPECT_NE(scene.SelectedItem(), &seven);
    EXPECT_EQ(scene.SelectedItem(), scene.LookupItemFromName("Seven"));
    EXPECT_EQ(scene.LookupItemFromName(""), nullptr);

    // A paste of the same item again cannot share its ID.
    TraceRecorder trace;
    scene.AddItem(&seven);
    // ID 7 is taken, so the second copy gets 8. This is a normal case and raises no assertion, as
    // checked below.
    EXPECT_EQ(IDs(scene.GetItems()), (std::vector<long>{3, 7, 8}));
    EXPECT_EQ(scene.SelectedItem()->GetItemID(), 8);
    EXPECT_EQ(trace.Asserts(), 0);

    // An item without an ID is an error, and still gets one.
    SceneTestItem none;
    scene.AddItem(&none);
    EXPECT_EQ(trace.Asserts(), 1);
    EXPECT_EQ(scene.SelectedItem()->GetItemID(), 9);
}

TEST_F(SceneTest, AddItemClosesTheSelectedObjectFirst)
{
    SceneTestItem* open = AddTestItem(scene, 1);
    // The item now refuses to close. Adding another still succeeds and takes the selection,
    // whereas CloseObject below respects the refusal.
    open->closes = false;
    AddTestItem(scene, 2);
    EXPECT_EQ(scene.SelectedItem()->GetItemID(), 2);
    scene.Select(open);
    scene.CloseObject();
    EXPECT_EQ(scene.SelectedItem(), open); // it stays open
    open->closes = true;
    scene.CloseObject();
    EXPECT_EQ(scene.SelectedItem(), nullptr);
}

TEST_F(SceneTest, AddItemEndsTheWorkOfAnOpenCurveAndReturnsToTheDefaultTool)
{
    CToolManager tools;
    gpToolManager = &tools;
    SceneTestItem* open = AddTestItem(scene, 1);
    // Stands for work left open inside the selected item. AddItem has to end it before the
    // selection moves on.
    open->openSubObjects = 1;
    tools.selectedTool = 5;
    AddTestItem(scene, 2);
    EXPECT_EQ(open->openSubObjects, 0);
    EXPECT_EQ(tools.selectedTool, tools.defaultTool);
    EXPECT_EQ(scene.SelectedItem()->GetItemID(), 2);
    // The tool manager is local to this test, so the global must not keep pointing at it.
    gpToolManager = nullptr;
}

TEST_F(SceneTest, AnimWordsReachMisc)
{
    // Merely being in scope makes this object available to the scene's Anim words, as nothing here
    // hands it to the scene.
    CMisc misc;
    CSMessageRouter router;
    router.RegisterMessageListener("Scene", &scene);
    CEditBone bone;
    bone.GetGroup().SetItemID(1);
    // Gives frame 0 a recognisable value. In a row-major matrix, element 12 is the x part of the
    // translation.
    GetKeyFrame(bone.GetKeys(), 0)->m[12] = 5.0f;
    scene.AddItem(&bone);

    router.EmitInstantMessage("!Scene:Anim:RebuildIK");
    EXPECT_EQ(misc.frameTotal, 59);
    EXPECT_NE(misc.GetInterpRule(29), nullptr);

    // Frame 0 is marked and frame 3 is current, so the clone has to extend the keys to at least
    // four entries and copy frame 0 into index 3.
    misc.markedFrame = 0;
    misc.currentFrame = 3;
    router.EmitInstantMessage("!Scene:Anim:CloneMarked");
    // The scene stored a copy of the bone, so the result has to be read from that copy and not
    // from the local object.
    auto* stored = dynamic_cast<CEditBone*>(scene.LookUpEditItem(1));
    ASSERT_NE(stored, nullptr);
    ASSERT_GE(stored->GetKeys().size(), 4u);
    EXPECT_EQ(stored->GetKeys()[3].m[12], 5.0f);
}

TEST_F(SceneTest, ClosingAGroupOfAnyKindRebuildsTheTree)
{
    AddFamily();
    CMisc misc;
    CEditItem* five = scene.LookUpEditItem(5);
    EXPECT_EQ(TreeParents(*scene.GetSceneTree())[5], -1);
    five->GetGroup().SetParentID(4); // as a record changed behind the tree's back
    five->ExecuteAction("ClosedGroup", "1");
    // The item's own word, not a call on the scene, caused the tree to be rebuilt from the changed
    // parent ID.
    EXPECT_EQ(TreeParents(*scene.GetSceneTree())[5], 4);
}

TEST_F(SceneTest, ReparentingBelowItselfIsRefused)
{
    AddFamily();
    CEditItem* one = scene.LookUpEditItem(1);
    TraceRecorder trace;
    // Accepting this would create a loop, 1 above 2 above 3 above 1, that no longer hangs from the
    // root.
    EXPECT_FALSE(scene.SetParent(one, 3)); // 3 lies below 1
    EXPECT_FALSE(scene.SetParent(one, 1));
    EXPECT_FALSE(scene.SetParent(one, 42)); // nobody
    EXPECT_EQ(one->GetParentID(), -1);
    // A refusal is reported by the return value alone and leaves the stored parent as it was.
    EXPECT_EQ(trace.Asserts(), 0);

    // Once 3 is at the top it no longer lies below 1, so the move refused above becomes valid. The
    // result is 3 with 1 below it, and 2 and 4 below 1.
    EXPECT_TRUE(scene.SetParent(scene.LookUpEditItem(3), -1));
    EXPECT_TRUE(scene.SetParent(one, 3));
    EXPECT_EQ(TreeParents(*scene.GetSceneTree()),
              (std::map<long, long>{{1, 3}, {2, 1}, {3, -1}, {4, 1}, {5, -1}}));

    // The same through "Misc" on the selection.
    CMisc misc;
    scene.Select(scene.LookUpEditItem(3));
    // Refused, because 2 is below 3 by way of 1. Parent 5 stands apart and is accepted.
    misc.ExecuteAction("SetParent", "2");
    EXPECT_EQ(scene.LookUpEditItem(3)->GetParentID(), -1);
    misc.ExecuteAction("SetParent", "5");
    EXPECT_EQ(scene.LookUpEditItem(3)->GetParentID(), 5);
    // The selected 3 is two levels above 2, so the question covers ancestors and not just the
    // direct parent.
    EXPECT_TRUE(misc.IsParentSelected(scene.LookUpEditItem(2)));
}

TEST_F(SceneTest, MergedItemsGetNewIDsAboveThePresentOnes)
{
    AddTestItem(scene, 1);
    AddTestItem(scene, 2);
    // Has to come before the merged items appear, so that the renumbering can tell the present
    // items from the new ones.
    scene.SetMergeTargetFlags();
    // As a merge loads them: IDs from their own file, the first with none
    // (which must not become everybody's parent, its own included).
    long const loaded[][2] = {{-1, -1}, {1, -1}, {2, 1}, {3, 2}, {4, 42}};
    for (auto const& record : loaded) {
        // Creates an item in the scene and returns it, the way a load does, so the record can be
        // filled in afterwards.
        CEditItem* item = static_cast<CEditItem*>(scene.GetSubChunkReader(SceneTestItem::kChunkID, 1));
        ASSERT_NE(item, nullptr);
        item->GetGroup().SetItemID(record[0]);
        item->GetGroup().SetParentID(record[1]);
    }
    scene.ReIDMergedObjects();
    scene.ClearMergeTargetFlags();

    // Items 1 and 2 keep their IDs. The loaded ones become 3 to 7 in list order, which turns the
    // loaded IDs 1, 2, 3 and 4 into 4, 5, 6 and 7.
    EXPECT_EQ(IDs(scene.GetItems()), (std::vector<long>{1, 2, 3, 4, 5, 6, 7}));
    // Links follow the renumbering inside the merged set: the record that named parent 1 now names
    // 4, not the scene's own item 1, and the one that named 2 now names 5.
    long const parents[] = {-1, -1, -1, -1, 4, 5, -1}; // the dangling 42 goes to the top
    for (long i = 0; i < 7; ++i) {
        EXPECT_EQ(scene.GetItem(i)->GetParentID(), parents[i]) << "item " << i;
        EXPECT_FALSE(scene.GetItem(i)->GetFlag(EF_TRANSIENT_MARKS));
    }
    EXPECT_EQ(TreeParents(*scene.GetSceneTree()),
              (std::map<long, long>{{1, -1}, {2, -1}, {3, -1}, {4, -1}, {5, 4}, {6, 5}, {7, -1}}));
}

TEST_F(SceneTest, ALoadThatRepeatsIDsEndsWithUniqueOnes)
{
    long const loaded[] = {4, 2, 4, -1, 2};
    for (long id : loaded) {
        auto* item = static_cast<CEditItem*>(scene.GetSubChunkReader(SceneTestItem::kChunkID, 1));
        ASSERT_NE(item, nullptr);
        item->GetGroup().SetItemID(id);
    }
    // The first holder of an ID keeps it. The second 4, the item without an ID and the second 2
    // get 5, 6 and 7, counting up from the largest one present.
    scene.PostRestoreAction();
    EXPECT_EQ(IDs(scene.GetItems()), (std::vector<long>{4, 2, 5, 6, 7}));
    // Five entries in a map keyed by ID confirm both that the tree was rebuilt and that no ID is
    // shared.
    EXPECT_EQ(TreeParents(*scene.GetSceneTree()).size(), 5u);
}

// -- selection and picking -------------------------------------------------------

TEST_F(SceneTest, PickingTakesTheNearestHitWithinTheTolerance)
{
    // The rows also fix the edge of the tolerance: a distance of 0.1 is already too far, while
    // 0.09 still counts.
    struct Case {
        char const* name;
        std::vector<float> picks; // per item; negative: TestRay misses
        long hidden;              // item index hidden, or -1
        long chosen;              // item index, or -1
    };
    Case const cases[] = {
        {"nearest", {0.05f, 0.02f, 0.08f}, -1, 1},
        {"tie goes to the earlier", {0.05f, 0.03f, 0.03f}, -1, 1},
        {"all beyond the tolerance", {0.2f, 0.2f, 0.1f}, -1, -1},
        {"a miss is no hit", {-1, 0.09f, -1}, -1, 1},
        {"hidden items are skipped", {0.01f, 0.05f, 0.5f}, 0, 1},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts each row from nothing, so the IDs begin at 1 again and the indexes in the row
        // match the list.
        scene.EmptyScene(true);
        for (size_t i = 0; i < c.picks.size(); ++i) {
            SceneTestItem* item = AddTestItem(scene, static_cast<long>(i) + 1, -1, c.picks[i]);
            // A negative number in the row means the item reports no hit at all. Taken as a
            // distance it would beat every real one.
            item->hittable = c.picks[i] >= 0;
            item->SetFlag(EF_HIDDEN, static_cast<long>(i) == c.hidden);
        }
        scene.Select(scene.GetItem(0)); // a miss must clear this
        scene.SelectEditItem(CRay(CVec3(0, 0, -5), CVec3(0, 0, 1)));
        EXPECT_EQ(scene.SelectedItem(), c.chosen < 0 ? nullptr : scene.GetItem(c.chosen));
    }
}

TEST_F(SceneTest, IterationYieldsTheSelectionAndItsSubtreeInListOrder)
{
    AddFamily();
    scene.Select(nullptr);
    // With nothing selected the iteration ends at once instead of running over the whole scene.
    scene.StartIterating();
    EXPECT_EQ(scene.GetNext(), nullptr);

    scene.Select(scene.LookUpEditItem(2));
    std::vector<long> ids;
    scene.StartIterating();
    while (CEditItem* item = scene.GetNext())
        ids.push_back(item->GetItemID());
    // Item 3 is not selected itself but comes along as part of the subtree of 2.
    EXPECT_EQ(ids, (std::vector<long>{2, 3}));

    scene.LookUpEditItem(4)->SetFlag(EF_HIDDEN, true);
    ids.clear();
    scene.StartIterating();
    while (CEditItem* item = scene.GetNextVisible())
        ids.push_back(item->GetItemID());
    // GetNextVisible ignores the selection: 1 and 5 are returned although 2 is selected. The
    // hidden 4 is left out.
    EXPECT_EQ(ids, (std::vector<long>{1, 2, 3, 5}));
}

TEST_F(SceneTest, RolesFollowTheSelection)
{
    CSMessageRouter router;
    // Connects the router's role names to the scene's selection, which the binding to
    // "?SelectedObject" further down depends on.
    CScene::ResolveRolesThrough(router);
    SceneTestItem* plain = AddTestItem(scene, 1);
    SceneTestItem* curved = AddTestItem(scene, 2);
    curved->curve = std::make_unique<SceneTestItem::CurveListener>();

    scene.Select(nullptr);
    // Walks the enumerators by number, so this relies on the selection roles lying next to each
    // other in SCENE_LISTENER.
    for (int role = SL_SELECTED_OBJECT; role <= SL_SELECTED_ITEM; ++role)
        EXPECT_EQ(scene.GetMessageListener(static_cast<SCENE_LISTENER>(role)), nullptr);
    scene.Select(plain);
    EXPECT_EQ(scene.GetMessageListener(SL_SELECTED_OBJECT), plain);
    EXPECT_EQ(scene.GetMessageListener(SL_SELECTED_CURVE), nullptr);
    // The item role falls back to the object when there is no curve. For the curved item below it
    // gives the curve, as the curve role does.
    EXPECT_EQ(scene.GetMessageListener(SL_SELECTED_ITEM), plain);
    scene.Select(curved);
    EXPECT_EQ(scene.GetMessageListener(SL_SELECTED_OBJECT), curved);
    EXPECT_EQ(scene.GetMessageListener(SL_SELECTED_CURVE), curved->curve.get());
    EXPECT_EQ(scene.GetMessageListener(SL_SELECTED_ITEM), curved->curve.get());

    router.SetActiveListener("?SelectedObject");
    EXPECT_EQ(router.GetActiveListener(), curved);

    // The active curve of a selected item counts as selected.
    curved->activeCurve = std::make_unique<CEditCurve>();
    EXPECT_TRUE(scene.IsEditItemSelected(curved->activeCurve.get()));
    EXPECT_EQ(scene.GetSelectedEditCurve(), curved->activeCurve.get());
    CEditCurve loose;
    EXPECT_FALSE(scene.IsEditItemSelected(&loose));

    EXPECT_EQ(scene.GetMessageListener(SL_SCRATCH_CURVE), nullptr);
    {
        CMisc misc;
        EXPECT_EQ(scene.GetMessageListener(SL_SCRATCH_CURVE), misc.scratchCurve);
    }

    TraceRecorder trace;
    EXPECT_EQ(scene.GetMessageListener(SL_SELECTED_TEXTURE), nullptr);
    // The scene does not answer for the texture role, so asking counts as an error, unlike a role
    // that is merely empty.
    EXPECT_EQ(trace.Asserts(), 1);
}

// -- deleting ------------------------------------------------------------------

TEST_F(SceneTest, DeletingTheSelectionTakesItsSubtree)
{
    AddFamily();
    // Puts a step into the undo ring, so that the checks can tell a delete that clears the ring
    // from one that leaves it alone.
    undo.SaveEditItemForCreate(5);
    ASSERT_TRUE(undo.CanUndo());
    // Nothing selected is nothing to delete: the ring stays.
    scene.Select(nullptr);
    scene.DeleteSelection("Delete");
    EXPECT_EQ(scene.GetNumItems(), 5);
    EXPECT_EQ(undo.GetLastActionString(), SString("Undo Create"));
    scene.Select(scene.LookUpEditItem(1));

    // A command bound to an item that goes must not reach it afterwards.
    CSMessageRouter router;
    CScene::ResolveRolesThrough(router);
    scene.Select(scene.LookUpEditItem(3));
    // The role is resolved at this moment, to item 3. Selecting 1 afterwards does not move the
    // binding, so the delete destroys a bound item that is not the selected one.
    router.SetActiveListener("?SelectedObject");
    scene.Select(scene.LookUpEditItem(1));

    {
        // Supplies the reply to the confirmation. With "no" the scene must stay as it is.
        ScriptedAnswers answers({"no"});
        scene.ExecuteAction("Delete", "Selected");
        EXPECT_EQ(scene.GetNumItems(), 5);
    }
    {
        ScriptedAnswers answers({"yes"});
        scene.ExecuteAction("Delete", "Selected");
    }
    // Item 1 takes 2, 3 and 4 with it, and 5 stands outside its subtree.
    EXPECT_EQ(IDs(scene.GetItems()), (std::vector<long>{5}));
    EXPECT_EQ(scene.SelectedItem(), nullptr);
    EXPECT_EQ(router.GetActiveListener(), nullptr);
    EXPECT_EQ(TreeParents(*scene.GetSceneTree()), (std::map<long, long>{{5, -1}}));
    router.SendMessageToActiveListener("SetName:Gone"); // dropped, not delivered

    // The ring was cleared first; its one step puts the subtree back, with
    // its IDs and links, the old root selected.
    EXPECT_EQ(undo.GetLastActionString(), SString("Undo Delete"));
    undo.PopUndoState();
    // The restored items are appended behind 5 instead of returning to their old places, parents
    // before their children.
    EXPECT_EQ(IDs(scene.GetItems()), (std::vector<long>{5, 1, 2, 3, 4}));
    EXPECT_EQ(TreeParents(*scene.GetSceneTree()), (std::map<long, long>{{1, -1}, {2, 1}, {3, 2}, {4, 1}, {5, -1}}));
    ASSERT_NE(scene.SelectedItem(), nullptr);
    EXPECT_EQ(scene.SelectedItem()->GetItemID(), 1);
    EXPECT_FALSE(undo.CanUndo()) << "the creation recorded before the delete came back";
}

TEST_F(SceneTest, DeletingTheLastCurveDeletesTheItem)
{
    SceneTestItem* item = AddTestItem(scene, 1);
    AddTestItem(scene, 2);
    scene.Select(item);
    item->activeCurve = std::make_unique<CEditCurve>();
    scene.ExecuteAction("Delete", "Selected"); // a curve goes, the item stays
    EXPECT_EQ(scene.GetNumItems(), 2);
    // The curve is set up again for the second attempt. With lastCurve set, deleting it would
    // leave an empty item, so the whole item goes, and that is recorded as an undoable delete.
    item->activeCurve = std::make_unique<CEditCurve>();
    item->lastCurve = true;
    scene.ExecuteAction("Delete", "Selected");
    EXPECT_EQ(IDs(scene.GetItems()), (std::vector<long>{2}));
    EXPECT_EQ(undo.GetLastActionString(), SString("Undo Delete"));
}

TEST_F(SceneTest, DeletingTheObjectCanBeUndone)
{
    AddFamily();
    SceneTestItem* two = static_cast<SceneTestItem*>(scene.LookUpEditItem(2));
    // A value of the item's own, to show that the undo restores its contents and not just its ID
    // and links.
    two->shape = 4.0f;
    scene.Select(two);
    scene.DeleteObject();
    EXPECT_EQ(scene.LookUpEditItem(2), nullptr);
    EXPECT_EQ(scene.GetNumItems(), 4); // the child stays, now at the top
    EXPECT_EQ(undo.GetLastActionString(), SString("Undo Delete"));

    undo.PopUndoState();
    // The undo creates a new object, and the old pointer has been dangling since the delete. The
    // cast also checks that the type was restored.
    auto* back = dynamic_cast<SceneTestItem*>(scene.SelectedItem());
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->GetItemID(), 2);
    EXPECT_EQ(back->shape, 4.0f);
    // Item 3 kept its link to ID 2 while 2 was gone, so it is below 2 again as soon as that ID
    // returns.
    EXPECT_TRUE(scene.IsBelowSelection(scene.LookUpEditItem(3)));
}

// Every way an item goes while its children stay, the item holding the
// largest ID: no item made afterwards takes the orphans, whether it gets a
// new ID, a merge's renumbering or either after the document is saved and
// opened again; the orphans stay at the top, their links as stored (a move
// undone gives such a link back), and an Undo of the delete, where there is
// one, puts them below their parent again.
TEST_F(SceneTest, NoItemMadeAfterAParentGoesAdoptsItsChildren)
{
    CMisc misc;
    // Looks the item up on each use, because it is deleted and created again between steps and a
    // stored pointer would dangle.
    auto five = [&] { return static_cast<SceneTestItem*>(scene.LookUpEditItem(5)); };
    struct Case {
        char const* how;
        std::function<void()> remove; // item 5 alone
        bool undoable;
    } const cases[] = {
        {"the selected object", [&] { scene.Select(five()); scene.DeleteObject(); }, true},
        {"its last curve",
         [&] {
             scene.Select(five());
             five()->activeCurve = std::make_unique<CEditCurve>();
             five()->lastCurve = true;
             scene.ExecuteAction("Delete", "Selected");
         },
         true},
        {"by ID", [&] { scene.DeleteByID(5); }, false},
        {"flagged", [&] { five()->SetFlag(EF_DELETE, true); scene.DeleteFlagged(); }, false},
        {"inactive",
         [&] {
             five()->inactive = true;
             scene.Select(nullptr);
             scene.DeleteInactiveObjects();
         },
         false},
        {"its creation undone",
         [&] {
             undo.SaveEditItemForCreate(5);
             undo.PopUndoState();
         },
         false},
    };
    // 1 <- 2, and 5 <- 3 <- 4: the parent that goes holds the largest ID.
    std::map<long, long> const family = {{1, -1}, {2, 1}, {3, 5}, {4, 3}, {5, -1}};
    // In the tree 3 moves to the top and keeps 4 below it. Its stored parent ID remains 5, which
    // is the difference this test turns on.
    std::map<long, long> const orphaned = {{1, -1}, {2, 1}, {3, -1}, {4, 3}};
    // The tree of the items that were there, and every other item alone at
    // the top with nothing below it.
    auto expectTree = [&](std::map<long, long> const& old) {
        // The expectation is built from the IDs present: known ones get the parent passed in, and
        // newcomers get -1. The size check then makes sure that each item in the list also has its
        // own entry in the tree.
        std::map<long, long> expected;
        for (auto const& [id, parent] : TreeParents(*scene.GetSceneTree()))
            expected[id] = old.count(id) ? old.at(id) : -1;
        EXPECT_EQ(TreeParents(*scene.GetSceneTree()), expected);
        EXPECT_EQ(expected.size(), size_t(scene.GetNumItems()));
    };
    auto addNew = [&] {
        // With 5 gone the largest ID present is 4, so simply counting on would give 5, the parent
        // that item 3 still names. The new item must not become that parent.
        SceneTestItem made(scene.GetNewUniqueID());
        scene.AddItem(&made);
        // A paste or a merged document: renumbered above the present items.
        scene.SetMergeTargetFlags();
        auto* pasted = static_cast<CEditItem*>(scene.GetSubChunkReader(SceneTestItem::kChunkID, 1));
        // A failed assertion leaves just this lambda, and the test carries on after the call.
        ASSERT_NE(pasted, nullptr);
        // Clashes with the present item 1 on purpose, so that the renumbering has to pick a new
        // ID.
        pasted->GetGroup().SetItemID(1);
        scene.ReIDMergedObjects();
        scene.ClearMergeTargetFlags();
        // The IDs were changed directly on the items, so the tree has to be filled again before it
        // is compared.
        scene.FillTree();
    };
    std::string const path = (folder.Dir() / "orphans.mrv").string();
    for (Case const& c : cases) {
        SCOPED_TRACE(c.how);
        scene.EmptyScene(true);
        for (auto const& [id, parent] : {std::pair{1L, -1L}, {5L, -1L}, {2L, 1L}, {3L, 5L}, {4L, 3L}})
            AddTestItem(scene, id, parent);
        c.remove();
        ASSERT_EQ(scene.LookUpEditItem(5), nullptr);
        ASSERT_EQ(scene.GetNumItems(), 4);
        expectTree(orphaned);
        // The undo has to bring 3 back below 5. Removing the item once more leaves the same state
        // for the steps after it as in the cases without an undo.
        if (c.undoable) {
            undo.PopUndoState();
            expectTree(family);
            c.remove();
        }
        addNew();
        expectTree(orphaned);

        // Saving and reopening drops whatever the running scene remembers about used IDs, so the
        // second addNew works from what the file carries.
        ASSERT_TRUE(scene.SaveChunkerFile(path.c_str()));
        ASSERT_TRUE(scene.OpenChunkerFile(path.c_str()));
        expectTree(orphaned);
        EXPECT_EQ(scene.LookUpEditItem(3)->GetParentID(), 5) << "the link as stored";
        addNew();
        expectTree(orphaned);
        // An orphan moved and the move undone: its link as it was.
        scene.Select(scene.LookUpEditItem(3));
        // This replaces the link to the absent 5 with a real parent. The undo must put 5 back even
        // though SetParent itself refuses an ID that nobody has.
        misc.ExecuteAction("SetParent", "1");
        EXPECT_EQ(TreeParents(*scene.GetSceneTree())[3], 1);
        undo.PopUndoState();
        EXPECT_EQ(scene.LookUpEditItem(3)->GetParentID(), 5);
        expectTree(orphaned);
    }
}

TEST_F(SceneTest, OtherDeletesAndEmptying)
{
    AddFamily();
    scene.LookUpEditItem(2)->SetFlag(EF_DELETE, true);
    scene.DeleteFlagged();
    EXPECT_EQ(IDs(scene.GetItems()), (std::vector<long>{1, 3, 4, 5}));

    scene.DeleteByID(4);
    // An ID that nobody has is ignored.
    scene.DeleteByID(77);
    EXPECT_EQ(IDs(scene.GetItems()), (std::vector<long>{1, 3, 5}));

    static_cast<SceneTestItem*>(scene.LookUpEditItem(1))->inactive = true;
    static_cast<SceneTestItem*>(scene.LookUpEditItem(5))->inactive = true;
    scene.Select(scene.LookUpEditItem(5));
    scene.DeleteInactiveObjects();
    // Both 1 and 5 are inactive, but 5 is selected and is therefore spared.
    EXPECT_EQ(IDs(scene.GetItems()), (std::vector<long>{3, 5}));

    // Gives the ring a step, so the last check proves that clearing the scene clears the ring too.
    undo.SaveEditItemForCreate(3);
    {
        // The replies are used in order: the first Clear is declined and keeps both items, the
        // second goes through.
        ScriptedAnswers answers({"no", "yes"});
        scene.ExecuteAction("File", "Clear");
        EXPECT_EQ(scene.GetNumItems(), 2);
        scene.ExecuteAction("File", "Clear");
    }
    EXPECT_EQ(scene.GetNumItems(), 0);
    EXPECT_EQ(scene.SelectedItem(), nullptr);
    EXPECT_FALSE(undo.CanUndo());
}

// -- commands ------------------------------------------------------------------

TEST_F(SceneTest, SceneWords)
{
    AddFamily();
    scene.ExecuteAction("SelectItem", "4");
    EXPECT_EQ(scene.SelectedItem()->GetItemID(), 4);
    // An unknown ID clears the selection instead of leaving the previous item selected.
    scene.ExecuteAction("SelectItem", "40");
    EXPECT_EQ(scene.SelectedItem(), nullptr);

    scene.Select(scene.LookUpEditItem(1));
    // Close and Delete look at their argument. A known word with an argument they do not handle is
    // ignored without an assertion, unlike the unknown word below.
    scene.ExecuteAction("Close", "Other");
    EXPECT_NE(scene.SelectedItem(), nullptr);
    scene.ExecuteAction("Close", "Object");
    EXPECT_EQ(scene.SelectedItem(), nullptr);

    TraceRecorder trace;
    scene.ExecuteAction("START", "");
    scene.ExecuteAction("Delete", "Other");
    EXPECT_EQ(scene.GetNumItems(), 5);
    EXPECT_EQ(trace.Asserts(), 0);
    scene.ExecuteAction("Bogus", "1");
    EXPECT_EQ(trace.Asserts(), 1);

    // Static, because the handler below captures nothing and could not use a local variable. It
    // also stays valid for as long as the handler remains in the scene's registry.
    static bool s_seen = false;
    CScene::SceneActions().Add([](CScene*, SString const& action, SString const&) {
        // Rewritten on each call, so it tells whether the latest action offered was the expected
        // one. Returning it claims that action and declines any other.
        s_seen = action == "TransformMask";
        return s_seen;
    });
    scene.ExecuteAction("TransformMask", "3");
    EXPECT_TRUE(s_seen);
    // Still the one from the unknown word: an action claimed by a handler does not reach the check
    // that rejects unknown ones.
    EXPECT_EQ(trace.Asserts(), 1);
}
