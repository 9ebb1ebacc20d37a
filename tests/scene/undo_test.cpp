#include "mesh/ImagePaintBox.h"
#include "mesh/ImageSet.h"
#include "render/GLDevice.h"
#include "scene/Scene.h"
#include "scene/UndoManager.h"
#include "support/TraceRecorder.h"
#include "tests/scene/SceneTestItem.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// Records its restore and its end in shared logs.
class LoggedState : public CUndoState {
public:
    LoggedState(int n, std::vector<int>* restored, std::vector<int>* freed)
        : m_n(n), m_restored(restored), m_freed(freed)
    {
    }
    ~LoggedState() override { m_freed->push_back(m_n); }
    void RestoreState() override { m_restored->push_back(m_n); }

private:
    int m_n;
    std::vector<int>* m_restored;
    std::vector<int>* m_freed;
};

class UndoTest : public ::testing::Test {
protected:
    void SetUp() override { gpUndoManager = &undo; }
    void TearDown() override { gpUndoManager = nullptr; }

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
    unsigned char const pixels[8] = {10, 20, 30, 40, 50, 60, 0, 0};
    ASSERT_TRUE(WriteBMP((folder.Dir() / "paint.BMP").c_str(), pixels, 2, 1, 8));
    long const slot = g_imageset.CndLoad("paint.BMP", "maps_default.BMP");
    SGLTexture* texture = g_imageset.GetTexture(slot);
    ASSERT_NE(texture, nullptr);
    long const size = static_cast<long>(texture->GetWidth() * texture->GetHeight() * 4);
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
