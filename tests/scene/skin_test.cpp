// Skin weights: influences and their sharpening, the segment-in-sphere
// fraction, weights built over a bone network, rebuild skipping, and moving
// points while posing.
#include "scene/BoneData.h"
#include "scene/SceneTree.h"
#include "scene/SkinData.h"

#include "app/Editor.h"
#include "app/Misc.h"
#include "support/TraceRecorder.h"
#include "SceneTestItem.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

namespace {

class TestBone : public CBoneData {
public:
    TestBone(CVec3 start, CVec3 end, float r0, float r1) { SetShape(start, end, r0, r1); }
    CMat4 const& GetSkinMatrix() const override { return world; }
    CMat4 world;
};

std::map<CBoneData const*, float> Weights(CSkinPoint const& point)
{
    std::map<CBoneData const*, float> weights;
    for (CSkinInfluence const& influence : point.Influences())
        weights[influence.bone] = influence.weight;
    return weights;
}

// Points interleaved with other data, as the render mesh holds them.
struct Vertex {
    CVec3 position;
    float pad[3] = {-7.0f, -7.0f, -7.0f};
};
constexpr long kStride = sizeof(Vertex);

} // namespace

TEST(SkinPoint, InfluencesMergeAndSharpen)
{
    TestBone a({0, 0, 0}, {0, 1, 0}, 1, 1), b({0, 1, 0}, {0, 2, 0}, 1, 1);
    CSkinPoint point;
    point.AddInfluence({&a, 0.5f});
    point.AddInfluence({&b, 3.0f});
    point.AddInfluence({&a, 0.5f});
    ASSERT_EQ(point.Influences().size(), 2u);
    EXPECT_EQ(point.Influences()[0].bone, &a);

    // Weights 1 and 3: 0.25 and 0.75, squared 1/16 and 9/16, so 0.1 and 0.9.
    point.Sharpen();
    EXPECT_NEAR(Weights(point)[&a], 0.1f, 1e-6f);
    EXPECT_NEAR(Weights(point)[&b], 0.9f, 1e-6f);

    CSkinPoint sum;
    sum.AddInfluences(point);
    sum.AddInfluences(point);
    EXPECT_NEAR(Weights(sum)[&a], 0.2f, 1e-6f);
    EXPECT_EQ(sum.Influences().size(), 2u);

    // Zero weights cannot be divided by their sum: left as they are.
    CSkinPoint zero;
    zero.AddInfluence({&a, 0.0f});
    zero.Normalise();
    EXPECT_EQ(zero.Influences()[0].weight, 0.0f);
}

TEST(SkinData, SegmentInsideSphere)
{
    struct Case {
        char const* name;
        CVec3 a, b, c;
        float r;
        float fraction;
    } const cases[] = {
        {"inside", {-0.5f, 0, 0}, {0.5f, 0, 0}, {0, 0, 0}, 1, 1.0f},
        {"through", {-2, 0, 0}, {2, 0, 0}, {0, 0, 0}, 1, 0.5f},
        {"from the centre out", {0, 0, 0}, {4, 0, 0}, {0, 0, 0}, 1, 0.25f},
        {"off centre", {-2, 0.6f, 0}, {2, 0.6f, 0}, {0, 0, 0}, 1, 0.4f},
        {"sphere beyond the end", {0, 0, 0}, {1, 0, 0}, {3, 0, 0}, 1, 0.0f},
        {"sphere before the start", {0, 0, 0}, {1, 0, 0}, {-3, 0, 0}, 1, 0.0f},
        {"touching", {-2, 1, 0}, {2, 1, 0}, {0, 0, 0}, 1, 0.0f},
        {"missing", {-2, 3, 0}, {2, 3, 0}, {0, 0, 0}, 1, 0.0f},
        {"point segment inside", {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, 1, 0.0f},
        {"centre away from the origin", {5, 5, 4}, {5, 5, 8}, {5, 5, 6}, 1, 0.5f},
    };
    for (auto const& c : cases)
        EXPECT_NEAR(LenSegSphere(c.a, c.b, c.c, c.r), c.fraction, 1e-5f) << c.name;
}

class SkinBuildTest : public ::testing::Test {
protected:
    // A root bone up the y axis and a child continuing it, radii 0.5.
    TestBone root{{0, 0, 0}, {0, 1, 0}, 0.5f, 0.5f};
    TestBone child{{0, 1, 0}, {0, 2, 0}, 0.5f, 0.5f};
    std::vector<CBoneData*> network{&root, &child};

    void SetUp() override { child.SetParentBone(&root); }
};

TEST_F(SkinBuildTest, WeighsTheBonesAroundTheNearestOne)
{
    std::vector<Vertex> vertices(2);
    // Nearest the root at 0.9 of its length: the sphere (radius 0.5) holds
    // 0.6 of the root and 0.4 of the child, sharpened to 36:16.
    vertices[0].position = CVec3(0.1f, 0.9f, 0.0f);
    // Nearest the child's middle: the sphere holds only the child.
    vertices[1].position = CVec3(0.2f, 1.5f, 0.0f);

    CSkinData skin;
    ASSERT_TRUE(skin.Build(network, &vertices[0].position, 2, kStride));
    ASSERT_TRUE(skin.IsValid());
    ASSERT_EQ(skin.Points().size(), 2u);
    auto w0 = Weights(skin.Points()[0]);
    EXPECT_NEAR(w0[&root], 36.0f / 52.0f, 1e-5f);
    EXPECT_NEAR(w0[&child], 16.0f / 52.0f, 1e-5f);
    auto w1 = Weights(skin.Points()[1]);
    EXPECT_EQ(w1.size(), 1u);
    EXPECT_NEAR(w1[&child], 1.0f, 1e-6f);
    EXPECT_EQ(child.GetLinkLength(), 0.0f);
}

TEST_F(SkinBuildTest, AGapBetweenBonesIsWeighedForTheParent)
{
    // The child starts 1 above its parent's end: a point beside the gap is
    // nearest the link, whose sphere has the parent's end radius and whose
    // weight goes to the parent.
    TestBone lifted({0, 2, 0}, {0, 3, 0}, 0.5f, 0.5f);
    lifted.SetParentBone(&root);
    std::vector<CBoneData*> gapped{&root, &lifted};
    Vertex v;
    v.position = CVec3(0.1f, 1.5f, 0.0f);
    CSkinData skin;
    ASSERT_TRUE(skin.Build(gapped, &v.position, 1, kStride));
    EXPECT_FLOAT_EQ(lifted.GetLinkLength(), 1.0f);
    auto w = Weights(skin.Points()[0]);
    ASSERT_EQ(w.size(), 1u);
    EXPECT_NEAR(w[&root], 1.0f, 1e-6f);
}

TEST_F(SkinBuildTest, EquallyNearBonesGoToTheEarlierOne)
{
    // Two parallel bones either side of the point; their radii differ, so
    // the chosen one decides which bone the sphere covers.
    TestBone wide({-1, 0, 0}, {-1, 2, 0}, 1.5f, 1.5f);
    TestBone thin({1, 0, 0}, {1, 2, 0}, 0.5f, 0.5f);
    Vertex v;
    v.position = CVec3(0, 1, 0);
    for (auto order : {std::vector<CBoneData*>{&wide, &thin}, std::vector<CBoneData*>{&thin, &wide}}) {
        CSkinData skin;
        ASSERT_TRUE(skin.Build(order, &v.position, 1, kStride));
        auto w = Weights(skin.Points()[0]);
        ASSERT_EQ(w.size(), 1u);
        EXPECT_EQ(w.begin()->first, order.front());
    }
}

TEST_F(SkinBuildTest, RebuildsOnlyWhenSomethingChanged)
{
    std::vector<Vertex> vertices(3);
    for (int i = 0; i < 3; ++i)
        vertices[i].position = CVec3(0.1f, 0.5f * float(i), 0.0f);
    CSkinData skin;
    ASSERT_TRUE(skin.Build(network, &vertices[0].position, 3, kStride));

    // Same network and count: nothing is rebuilt, even for moved points.
    vertices[0].position = CVec3(0.1f, 1.9f, 0.0f);
    EXPECT_FALSE(skin.Build(network, &vertices[0].position, 3, kStride));
    EXPECT_EQ(Weights(skin.Points()[0]).count(&child), 0u);
    EXPECT_TRUE(skin.IsValid());

    EXPECT_TRUE(skin.Build(network, &vertices[0].position, 2, kStride));
    EXPECT_EQ(skin.Points().size(), 2u);
    EXPECT_EQ(Weights(skin.Points()[0]).count(&child), 1u);

    std::vector<CBoneData*> reordered{&child, &root};
    EXPECT_TRUE(skin.Build(reordered, &vertices[0].position, 2, kStride));
    EXPECT_FALSE(skin.Build(reordered, &vertices[0].position, 2, kStride));
    skin.Invalidate();
    EXPECT_TRUE(skin.Build(reordered, &vertices[0].position, 2, kStride));
}

TEST_F(SkinBuildTest, ApplyMovesPointsOnlyWhilePosing)
{
    CMisc misc;
    CEditor editor;
    std::vector<Vertex> vertices(2);
    vertices[0].position = CVec3(0.1f, 0.9f, 0.0f);
    vertices[1].position = CVec3(0.2f, 1.5f, 0.0f);
    CSkinData skin;
    ASSERT_TRUE(skin.Build(network, &vertices[0].position, 2, kStride));

    D3DXMatrixTranslation(&root.world, 0.0f, 0.0f, 5.0f);
    D3DXMatrixTranslation(&child.world, 1.0f, 0.0f, 0.0f);
    std::vector<Vertex> before = vertices;
    misc.options[OP_POSING_MODE] = 0;
    skin.Apply(&vertices[0].position, 2, kStride);
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(vertices[i].position, before[i].position);

    misc.options[OP_POSING_MODE] = 1;
    skin.Apply(&vertices[0].position, 2, kStride);
    float wr = 36.0f / 52.0f, wc = 16.0f / 52.0f;
    EXPECT_NEAR(vertices[0].position.x, 0.1f + wc, 1e-5f);
    EXPECT_NEAR(vertices[0].position.y, 0.9f, 1e-5f);
    EXPECT_NEAR(vertices[0].position.z, 5.0f * wr, 1e-5f);
    EXPECT_NEAR(vertices[1].position.x, 1.2f, 1e-5f);
    EXPECT_EQ(vertices[1].pad[0], -7.0f);

    // More points than were built for: the extra ones stay where they are.
    std::vector<Vertex> more(3);
    more[2].position = CVec3(3, 3, 3);
    skin.Apply(&more[0].position, 3, kStride);
    EXPECT_EQ(more[2].position, CVec3(3, 3, 3));
}

TEST_F(SkinBuildTest, ApplyOnInvalidDataIsReported)
{
    CMisc misc;
    CEditor editor;
    CSkinData skin;
    Vertex v;
    TraceRecorder trace;
    skin.Apply(&v.position, 1, kStride);
    EXPECT_EQ(trace.Count("SkinData.cpp"), 1);
    EXPECT_EQ(v.position, CVec3());
}

namespace {

class BoneTestItem : public SceneTestItem, public CBoneData {
public:
    BoneTestItem(long id, long parent) : SceneTestItem(id, parent) { poseable = true; }
    CMat4 const& GetSkinMatrix() const override { return GetWorldMatrix(); }
};

} // namespace

TEST(SkinNetwork, ABoneAndItsChildBones)
{
    // 1 bone > (2 bone > (4 bone, 5 item), 3 item); 6 item > 7 bone.
    BoneTestItem b1(1, -1), b2(2, 1), b4(4, 2), b7(7, 6);
    SceneTestItem i3(3, 1), i5(5, 2), i6(6, -1);
    CSceneTree root;
    for (CEditItem* item : std::vector<CEditItem*>{&b1, &b2, &i3, &b4, &i5, &i6, &b7})
        root.AddItem(item);

    std::vector<CBoneData*> bones;
    FindBoneNetwork(root.FindSceneTreeParent(&i3), bones, nullptr);
    EXPECT_EQ(bones, (std::vector<CBoneData*>{&b1, &b2}));
    EXPECT_EQ(b1.GetParentBone(), nullptr);
    EXPECT_EQ(b2.GetParentBone(), &b1);

    // An item under the child bone is skinned to that bone's own network.
    bones.clear();
    FindBoneNetwork(root.FindSceneTreeParent(&i5), bones, nullptr);
    EXPECT_EQ(bones, (std::vector<CBoneData*>{&b2, &b4}));
    EXPECT_EQ(b2.GetParentBone(), nullptr);
    EXPECT_EQ(b4.GetParentBone(), &b2);

    // Under a plain item, or at the top: no bones, even with bones below.
    for (CEditItem* item : std::vector<CEditItem*>{&b7, &i6}) {
        bones.clear();
        FindBoneNetwork(root.FindSceneTreeParent(item), bones, nullptr);
        EXPECT_TRUE(bones.empty());
    }
}

TEST(BonePose, TurnsAboutTheStart)
{
    CMat4 pose, quarterZ;
    D3DXMatrixTranslation(&pose, 5.0f, 5.0f, 5.0f);
    D3DXMatrixRotationZ(&quarterZ, 1.5707963f);
    CVec3 const start(1.0f, 0.0f, 0.0f);

    // The old translation goes; the start stays put and the rest turns.
    CMat4 turned = RotatePoseAbout(pose, quarterZ, start, nullptr);
    auto near = [](CVec3 a, CVec3 b) { return Length(a - b) < 1e-5f; };
    EXPECT_TRUE(near(TransformCoord(start, turned), start));
    EXPECT_TRUE(near(TransformCoord(CVec3(2, 0, 0), turned), CVec3(1, 1, 0)));

    // Posing again by the identity re-centres and keeps the turn.
    CMat4 again = RotatePoseAbout(turned, CMat4(), start, nullptr);
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(again.m[i], turned.m[i], 1e-5f) << i;

    // Under a parent turned a quarter about z (its translation ignored), a
    // quarter turn about x is made about the parent's x: x goes to z.
    CMat4 quarterX, parent, shift;
    D3DXMatrixRotationX(&quarterX, 1.5707963f);
    D3DXMatrixTranslation(&shift, 3.0f, 0.0f, 0.0f);
    parent = quarterZ * shift;
    CMat4 child = RotatePoseAbout(CMat4(), quarterX, CVec3(), &parent);
    EXPECT_TRUE(near(TransformCoord(CVec3(1, 0, 0), child), CVec3(0, 0, 1)));

    // A parent that cannot be inverted leaves the rotation as given.
    CMat4 flat;
    D3DXMatrixScaling(&flat, 0.0f, 1.0f, 1.0f);
    CMat4 plain = RotatePoseAbout(CMat4(), quarterX, CVec3(), &flat);
    EXPECT_TRUE(near(TransformCoord(CVec3(1, 0, 0), plain), CVec3(1, 0, 0)));
    EXPECT_TRUE(near(TransformCoord(CVec3(0, 1, 0), plain), CVec3(0, 0, 1)));
}
