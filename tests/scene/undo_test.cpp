#include "mesh/ImagePaintBox.h"
#include "mesh/ImageSet.h"
#include "render/GLDevice.h"
#include "scene/Scene.h"
#include "scene/UndoManager.h"
#include "support/TraceRecorder.h"
#include "tests/scene/SceneTestItem.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <vector>

namespace {

// Records its restore and its end in shared logs; says it would change
// nothing when told so.
class LoggedState : public CUndoState {
public:
    LoggedState(int n, std::vector<int>* restored, std::vector<int>* freed, bool changesNothing = false)
        : m_n(n), m_restored(restored), m_freed(freed), m_changesNothing(changesNothing)
    {
    }
    ~LoggedState() override { m_freed->push_back(m_n); }
    void RestoreState() override { m_restored->push_back(m_n); }
    bool ChangesNothing() override { return m_changesNothing; }

private:
    int m_n;
    std::vector<int>* m_restored;
    std::vector<int>* m_freed;
    bool m_changesNothing;
};

class UndoTest : public ::testing::Test {
protected:
    void SetUp() override { gpUndoManager = &undo; }
    void TearDown() override { gpUndoManager = nullptr; }

    // A 2 x 1 texture loaded into a slot of the image set; its slot and
    // byte count.
    SGLTexture* PaintTexture(long* slot, long* size)
    {
        unsigned char const pixels[8] = {10, 20, 30, 40, 50, 60, 0, 0};
        EXPECT_TRUE(WriteBMP((folder.Dir() / "paint.BMP").c_str(), pixels, 2, 1, 8));
        *slot = g_imageset.CndLoad("paint.BMP", "maps_default.BMP");
        SGLTexture* texture = g_imageset.GetTexture(*slot);
        *size = texture ? static_cast<long>(texture->GetWidth() * texture->GetHeight() * 4) : 0;
        return texture;
    }

    DefaultMapsFolder folder;
    CUndoManager undo;
    CScene scene;
};

} // namespace

TEST(UndoRingTest, LabelsOfTheNewestState)
{
    std::vector<int> restored, freed;
    CUndoManager undo;
    EXPECT_EQ(undo.GetLastActionString(), SString("Undo not Available"));
    undo.PushUndoState(nullptr, "Nothing");
    EXPECT_EQ(undo.GetCount(), 0);
    undo.PushUndoState(new LoggedState(1, &restored, &freed), "Mirror");
    EXPECT_EQ(undo.GetLastActionString(), SString("Undo Mirror"));
    undo.PopUndoState();
    EXPECT_EQ(undo.GetLastActionString(), SString("Undo not Available"));
    EXPECT_EQ(undo.GetCount(), 0);
    EXPECT_EQ(restored, (std::vector<int>{1}));
    EXPECT_EQ(freed, (std::vector<int>{1}));
}

TEST(UndoRingTest, TwentyFourUndosOfTwentyFivePushes)
{
    std::vector<int> restored, freed;
    {
        CUndoManager undo;
        for (int n = 1; n <= 25; ++n)
            undo.PushUndoState(new LoggedState(n, &restored, &freed), "Step");
        EXPECT_EQ(freed, (std::vector<int>{1})); // the oldest made room
        EXPECT_EQ(undo.GetCount(), 24);
        for (int i = 0; i < 24; ++i)
            undo.PopUndoState();
        std::vector<int> newestFirst;
        for (int n = 25; n >= 2; --n)
            newestFirst.push_back(n);
        EXPECT_EQ(restored, newestFirst);
        EXPECT_EQ(undo.GetCount(), 0);

        undo.PopUndoState(); // the 25th finds nothing
        EXPECT_EQ(restored.size(), 24u);
        EXPECT_EQ(undo.GetLastActionString(), SString("Undo not Available"));

        undo.PushUndoState(new LoggedState(26, &restored, &freed), "Again");
        EXPECT_EQ(undo.GetLastActionString(), SString("Undo Again"));
    }
    EXPECT_EQ(freed.size(), 26u); // the manager frees what it still holds
}

TEST(UndoRingTest, ClearingEmptiesTheRing)
{
    std::vector<int> restored, freed;
    CUndoManager undo;
    for (int n = 1; n <= 3; ++n)
        undo.PushUndoState(new LoggedState(n, &restored, &freed), "Step");
    SceneTestItem unrelated;
    undo.RemoveFromUndoBuffer(&unrelated);
    EXPECT_EQ(freed.size(), 3u);
    EXPECT_EQ(undo.GetLastActionString(), SString("Undo not Available"));
    EXPECT_EQ(undo.GetCount(), 3); // the count is not the ring
    undo.PopUndoState();
    EXPECT_TRUE(restored.empty());

    undo.PushUndoState(new LoggedState(4, &restored, &freed), "Step");
    undo.ClearUndoBuffer();
    undo.PopUndoState();
    EXPECT_TRUE(restored.empty());
}

// A gesture's end drops, newest first, the steps it pushed that would change
// nothing, unrestored; the first that would change something stops it, and
// the steps pushed before the gesture stay whatever they would do.
TEST(UndoRingTest, AGesturesStepsThatChangeNothingGoNewestFirst)
{
    struct Case {
        char const* what;
        std::vector<bool> before, during; // each step: whether it changes nothing
        std::vector<int> dropped;         // the steps dropped, numbered from 1 in push order
    } const cases[] = {
        {"a step for nothing", {false}, {true}, {2}},
        {"a step that changes", {false}, {false}, {}},
        {"two for nothing on one that changes", {false}, {false, true, true}, {4, 3}},
        {"one for nothing below one that changes", {false}, {true, false}, {}},
        {"no step", {false}, {}, {}},
        {"before it, for nothing", {true, true}, {true}, {3}},
        {"twenty-five for nothing, past the ring's size", {false}, std::vector<bool>(25, true), {}},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<int> restored, freed;
        CUndoManager undo;
        int n = 0;
        for (bool nothing : c.before)
            undo.PushUndoState(new LoggedState(++n, &restored, &freed, nothing), "Before");
        long const start = undo.GetPushSerial();
        for (bool nothing : c.during)
            undo.PushUndoState(new LoggedState(++n, &restored, &freed, nothing), "During");
        freed.clear();
        long const count = undo.GetCount();
        std::vector<int> dropped = c.dropped;
        if (c.during.size() > CUndoManager::kRingSize) {
            // The ring kept the 24 newest: all of them go.
            for (int k = n; k > n - CUndoManager::kRingSize; --k)
                dropped.push_back(k);
        }
        EXPECT_EQ(undo.WithdrawUnchangedSince(start), int(dropped.size()));
        EXPECT_EQ(freed, dropped);
        EXPECT_TRUE(restored.empty());
        EXPECT_EQ(undo.GetCount(), count - long(dropped.size()));
        // What stays is undone as it was pushed, newest first.
        std::vector<int> left;
        for (int k = n; k >= 1; --k)
            if (std::find(dropped.begin(), dropped.end(), k) == dropped.end() &&
                k > n - CUndoManager::kRingSize)
                left.push_back(k);
        while (undo.CanUndo())
            undo.PopUndoState();
        EXPECT_EQ(restored, left);
    }
}

TEST_F(UndoTest, UndoOfACreationRemovesTheItem)
{
    AddTestItem(scene, 1);
    undo.SaveEditItemForCreate(1);
    AddTestItem(scene, 2);
    undo.SaveEditItemForCreate(2);
    EXPECT_EQ(undo.GetLastActionString(), SString("Undo Create"));

    // The delete clears the ring while the state that asked for it runs.
    undo.PopUndoState();
    EXPECT_EQ(scene.LookUpEditItem(2), nullptr);
    EXPECT_NE(scene.LookUpEditItem(1), nullptr);
    EXPECT_FALSE(undo.CanUndo());
    undo.PopUndoState();
    EXPECT_NE(scene.LookUpEditItem(1), nullptr);
}

TEST_F(UndoTest, ModifyStatesPutItemsBack)
{
    SceneTestItem* parent = AddTestItem(scene, 1);
    SceneTestItem* child = AddTestItem(scene, 2, 1);
    SceneTestItem* other = AddTestItem(scene, 3);
    scene.Select(nullptr);
    TraceRecorder trace;
    undo.ExecuteAction("SaveEditItem", "Extrude");
    undo.ExecuteAction("SaveSelection", "Move");
    EXPECT_FALSE(undo.CanUndo()); // nothing selected, nothing recorded
    EXPECT_EQ(trace.Asserts(), 0);

    scene.Select(parent);
    undo.ExecuteAction("SaveSelection", "Move");
    parent->shape = child->shape = other->shape = 1.0f;
    scene.Select(child);
    undo.ExecuteAction("SaveEditItem", "Extrude");
    child->shape = 2.0f;
    undo.ExecuteAction("Bogus", "x");
    EXPECT_EQ(undo.GetLastActionString(), SString("Undo Extrude"));

    undo.PopUndoState();
    EXPECT_EQ(child->shape, 1.0f);
    EXPECT_EQ(child->rebuilds, 1);
    EXPECT_EQ(undo.GetLastActionString(), SString("Undo Move"));
    undo.PopUndoState();
    EXPECT_EQ(parent->shape, 0.0f);
    EXPECT_EQ(child->shape, 0.0f);
    EXPECT_EQ(other->shape, 1.0f); // neither selected nor below
}

TEST_F(UndoTest, TexturePixelsGoBackToTheirTexture)
{
    long slot = 0, size = 0;
    SGLTexture* texture = PaintTexture(&slot, &size);
    ASSERT_NE(texture, nullptr);
    std::vector<unsigned char> before(texture->GetPixels(), texture->GetPixels() + size);

    undo.SaveTextureForModify(slot, before.data(), size, "Paint");
    std::memset(texture->GetPixels(), 0xFF, static_cast<size_t>(size));
    undo.PopUndoState();
    EXPECT_EQ(std::vector<unsigned char>(texture->GetPixels(), texture->GetPixels() + size), before);

    // A stroke saved at another size is not written over the texture.
    TraceRecorder trace;
    undo.SaveTextureForModify(slot, before.data(), size / 2, "Paint");
    std::memset(texture->GetPixels(), 0xFF, static_cast<size_t>(size));
    undo.PopUndoState();
    EXPECT_EQ(texture->GetPixels()[0], 0xFF);
    EXPECT_EQ(trace.Asserts(), 1);
}

// Each state, saved and then edited, says whether restoring it would change
// anything: what its item saves or holds as its pose, the selection's items
// below it, a texture's texels, a parent link; a deleted item's state always
// would. A gesture's end drops it when it would not.
TEST_F(UndoTest, AStateKnowsWhenRestoringItWouldChangeNothing)
{
    long slot = 0, size = 0;
    SGLTexture* texture = PaintTexture(&slot, &size);
    ASSERT_NE(texture, nullptr);
    std::vector<unsigned char> const texels(texture->GetPixels(), texture->GetPixels() + size);

    SceneTestItem* parent = AddTestItem(scene, 1);
    SceneTestItem* child = AddTestItem(scene, 2, 1);
    SString const name = parent->GetName();
    auto saveParent = [&] { undo.SaveSelectionForModify("Move"); };
    struct Case {
        char const* what;
        std::function<void()> save, edit;
        bool kept;
    } const cases[] = {
        {"the selection, untouched", saveParent, [] {}, false},
        {"the selection, renamed", saveParent, [&] { parent->SetName("Renamed"); }, true},
        {"the selection, renamed and back", saveParent,
         [&] {
             parent->SetName("Renamed");
             parent->SetName(name);
         },
         false},
        {"the selection, its child hidden", saveParent, [&] { child->SetFlag(EF_HIDDEN, true); }, true},
        {"the selection, posed", saveParent, [&] { parent->GetPoseMatrix().m[13] = 2.0f; }, true},
        // What no save holds and no undo puts back.
        {"the selection, reshaped", saveParent, [&] { parent->shape = 3.0f; }, false},
        {"the item, untouched", [&] { undo.SaveEditItemForModify(child, "Extrude"); }, [] {}, false},
        {"the item, moved below nothing", [&] { undo.SaveEditItemForModify(child, "Extrude"); },
         [&] { child->GetGroup().SetParentID(-1); }, true},
        {"a deleted item", [&] { undo.SaveEditItemForDelete(child, "Delete"); }, [] {}, true},
        {"texels, untouched", [&] { undo.SaveTextureForModify(slot, texels.data(), size, "Paint"); }, [] {}, false},
        {"texels, one painted", [&] { undo.SaveTextureForModify(slot, texels.data(), size, "Paint"); },
         [&] { texture->GetPixels()[size - 1] ^= 0xFF; }, true},
        {"texels of another size", [&] { undo.SaveTextureForModify(slot, texels.data(), size / 2, "Paint"); },
         [&] { texture->GetPixels()[0] ^= 0xFF; }, false},
        {"a parent link in place", [&] { undo.SaveParentLink(2, 1, "Set Parent"); }, [] {}, false},
        {"a parent link changed", [&] { undo.SaveParentLink(2, -1, "Set Parent"); }, [] {}, true},
        {"a parent link of no item", [&] { undo.SaveParentLink(9, -1, "Set Parent"); }, [] {}, false},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        scene.Select(parent);
        long const start = undo.GetPushSerial();
        c.save();
        ASSERT_EQ(undo.GetPushSerial(), start + 1);
        c.edit();
        TraceRecorder trace;
        EXPECT_EQ(undo.WithdrawUnchangedSince(start), c.kept ? 0 : 1);
        EXPECT_EQ(undo.CanUndo(), c.kept);
        EXPECT_EQ(trace.Asserts(), 0);
        // Back as it was for the next case.
        undo.ClearUndoBuffer();
        parent->SetName(name);
        std::memcpy(texture->GetPixels(), texels.data(), size_t(size));
        parent->shape = 0.0f;
        parent->GetPoseMatrix() = CMat4();
        parent->GetGroup().SetParentID(-1);
        child->GetGroup().SetParentID(1);
        child->SetFlag(EF_HIDDEN, false);
    }
}
