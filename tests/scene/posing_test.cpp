#include "scene/Animation.h"
#include "scene/BoneData.h"
#include "scene/SceneTree.h"
#include "scene/Walk.h"

#include "SceneTestItem.h"

#include <gtest/gtest.h>

namespace {

// A poseable item with keys; its pose transform is the plain one.
class PoseItem : public SceneTestItem, public CBoneData {
public:
    PoseItem(long id, long parent, char const* name) : SceneTestItem(id, parent)
    {
        poseable = true;
        SetName(name);
    }
    CMat4 const& GetSkinMatrix() const override { return GetWorldMatrix(); }
    CEditItem* Copy() const override
    {
        auto* item = new PoseItem(GetItemID(), GetParentID(), "");
        item->MakeEqual(this);
        static_cast<CBoneData&>(*item) = *this;
        return item;
    }
};

SceneTestItem* PlainItem(long id, long parent, char const* name)
{
    auto* item = new SceneTestItem(id, parent);
    item->SetName(name);
    return item;
}

CMat4 Rotation(float rx, float ry)
{
    CMat4 x;
    CMat4 y;
    D3DXMatrixRotationX(&x, rx);
    D3DXMatrixRotationY(&y, ry);
    return x * y;
}

CMat4 Translation(float x, float y, float z)
{
    CMat4 t;
    D3DXMatrixTranslation(&t, x, y, z);
    return t;
}

void ExpectMatrixNear(CMat4 const& a, CMat4 const& b)
{
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(a.m[i], b.m[i], 1e-5f) << "element " << i;
}

// A torso with a thigh and a mesh under it, and a stray item at the root.
struct PosingScene : testing::Test {
    DefaultMapsFolder folder;
    std::unique_ptr<PoseItem> torso{new PoseItem(1, -1, "Torso")};
    std::unique_ptr<PoseItem> thigh{new PoseItem(2, 1, "LegRT")};
    std::unique_ptr<SceneTestItem> mesh{PlainItem(3, 1, "Mesh")};
    std::unique_ptr<SceneTestItem> stray{PlainItem(4, -1, "Hips")};
    CSceneTree root;

    PosingScene()
    {
        for (CEditItem* item : {static_cast<CEditItem*>(torso.get()), static_cast<CEditItem*>(thigh.get()),
                                static_cast<CEditItem*>(mesh.get()), static_cast<CEditItem*>(stray.get())})
            root.AddItem(item);
        // Leftovers of an earlier pose that displaying a frame must replace.
        mesh->SetPoseMatrix(Translation(5, 6, 7));
        stray->SetPoseMatrix(Translation(1, 1, 1));
    }
    ~PosingScene() override { root.Reset(); }
};

}  // namespace

TEST_F(PosingScene, WalkFramePosesBonesByNameAndResetsTheRest)
{
    Body body;
    body.ResetBind();
    body.FinishBind();
    body.anim->SetFrame(8);
    SetFrame(&root, &root, body);

    Bone const* bodyTorso = body.torso;
    CMat4 torsoPose = Rotation(bodyTorso->localRot, bodyTorso->twist) *
                      Translation(0, bodyTorso->pos.x - bodyTorso->restPos.x, bodyTorso->pos.y - bodyTorso->restPos.y);
    ExpectMatrixNear(torso->GetPoseMatrix(), torsoPose);
    ExpectMatrixNear(torso->GetWorldMatrix(), torsoPose);

    CMat4 thighPose = Rotation(body.legR->upper->localRot, body.legR->upper->twist);
    ExpectMatrixNear(thigh->GetPoseMatrix(), thighPose);
    ExpectMatrixNear(thigh->GetWorldMatrix(), thighPose * torsoPose);
    EXPECT_NE(thigh->GetPoseMatrix(), CMat4());  // the leg is bent at frame 8

    EXPECT_EQ(mesh->GetPoseMatrix(), CMat4());
    ExpectMatrixNear(mesh->GetWorldMatrix(), torsoPose);
    // Names decide, not poseability: the hips' twist turns the stray item.
    ExpectMatrixNear(stray->GetPoseMatrix(), Rotation(body.hips->localRot, body.hips->twist));
}

TEST_F(PosingScene, KeyFramePosesFromTheKeys)
{
    CMat4 bend = Rotation(0.3f, 0.0f);
    CMat4 turn = Rotation(0.0f, -0.7f);
    *torso->GetKey(3) = turn;
    *thigh->GetKey(3) = bend;
    SetKeyFrame(&root, &root, 3);
    ExpectMatrixNear(torso->GetPoseMatrix(), turn);
    ExpectMatrixNear(thigh->GetWorldMatrix(), bend * turn);
    EXPECT_EQ(mesh->GetPoseMatrix(), CMat4());
    ExpectMatrixNear(mesh->GetWorldMatrix(), turn);
    EXPECT_EQ(stray->GetPoseMatrix(), CMat4());

    // A frame with no key yet poses with a new identity key.
    SetKeyFrame(&root, &root, 6);
    EXPECT_EQ(torso->GetKeys().size(), 7u);
    EXPECT_EQ(thigh->GetWorldMatrix(), CMat4());
    // A frame out of range poses with the identity and grows nothing.
    SetKeyFrame(&root, &root, -1);
    SetKeyFrame(&root, &root, int32_t(kMaxKeyFrames));
    EXPECT_EQ(torso->GetKeys().size(), 7u);
    EXPECT_EQ(torso->GetPoseMatrix(), CMat4());
}

TEST_F(PosingScene, CloneKeysCopiesTheMarkedKeyOfPoseableItems)
{
    CScene scene;
    *torso->GetKey(2) = Rotation(0.5f, 0.0f);
    scene.AddItem(torso.get());
    scene.AddItem(mesh.get());
    auto* copy = dynamic_cast<PoseItem*>(scene.LookUpEditItem(1));
    ASSERT_NE(copy, nullptr);
    CloneKeys(scene, 2, 5);
    EXPECT_EQ(copy->GetKeys().size(), 6u);
    EXPECT_EQ(CMat4(*copy->GetKey(5)), Rotation(0.5f, 0.0f));
    EXPECT_EQ(CMat4(*copy->GetKey(2)), Rotation(0.5f, 0.0f));
    // Cloning a frame onto itself changes nothing.
    CloneKeys(scene, 5, 5);
    EXPECT_EQ(copy->GetKeys().size(), 6u);
    EXPECT_EQ(CMat4(*copy->GetKey(5)), Rotation(0.5f, 0.0f));
}
