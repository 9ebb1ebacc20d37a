// The bone item: its shape from its curves, its chunk with pose and keys,
// copies, posing about its start, and its overlay drawing.
#include "scene/EditBone.h"
#include "scene/EditLine.h"
#include "scene/SkinData.h"

#include "app/Editor.h"
#include "app/Misc.h"
#include "foundation/SFile.h"
#include "render/LineDraw.h"
#include "scene/Scene.h"
#include "SceneTestItem.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <vector>

namespace {

using Bytes = std::vector<unsigned char>;

// The free direction is z for every curve made here; the tests only vary the points.
CEditCurve Curve(std::vector<CVec3> const& points)
{
    CPolyLine line;
    for (CVec3 const& p : points)
        line.AddPoint(p);
    return CEditCurve(line, CVec3(0, 0, 1));
}

// Fills the sixteen elements with base, base + 1 and so on, so Numbered(1) holds 1 to 16 and
// Numbered(5) holds 5 to 20. No two elements of a matrix are equal, so a swapped or lost one shows
// up in a comparison.
CMat4 Numbered(float base)
{
    CMat4 m;
    for (int i = 0; i < 16; ++i)
        m.m[i] = base + float(i);
    return m;
}

// Tolerance for points that went through a matrix; values that are merely stored or copied are
// compared exactly instead.
bool Near(CVec3 a, CVec3 b) { return Length(a - b) < 1e-5f; }

// Registers the bone items before each test, which lets the factory make a bone from its chunk ID.
// The folder takes the file that Save writes, and the options in m_misc switch drawing and posing,
// so a test changes them there.
class BoneTest : public ::testing::Test {
protected:
    void SetUp() override { RegisterBoneItems(); }

    // Curve 0 from (1, 0, 0) to (3, 0, 0); curves 1 and 2 span 0.8 and 0.4.
    static void Shape(CEditBone& bone)
    {
        // The middle point lies off the straight line between the ends, which lets a test tell the
        // distance between the ends from the length along the curve.
        CEditCurve axis = Curve({{1, 0, 0}, {2, 0.5f, 0}, {3, 0, 0}});
        CEditCurve first = Curve({{0, 0, 0}, {0, 0.8f, 0}});
        CEditCurve second = Curve({{0, 0, 0}, {0.4f, 0, 0}});
        bone.GetCurves().Add(axis);
        bone.GetCurves().Add(first);
        bone.GetCurves().Add(second);
        // Must come after the curves are added, since the ends, length and radii are worked out
        // from them.
        bone.Rebuild();
    }

    // Returns the chunk as the bytes that reached the disk. The checks are EXPECT because ASSERT
    // can't be used in a function that returns a value.
    Bytes Save(CChunker& chunker)
    {
        std::string path = (m_maps.Dir() / "bone.bin").string();
        SFile file;
        EXPECT_TRUE(file.Open(path.c_str(), SFile::modeWrite));
        EXPECT_TRUE(chunker.SaveChunk(&file));
        EXPECT_EQ(file.Close(), 0);
        // Opened only after Close, so the read sees the complete file.
        std::ifstream in(path, std::ios::binary);
        return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }

    DefaultMapsFolder m_maps;
    CMisc m_misc;
};

} // namespace

TEST_F(BoneTest, ShapeFromTheCurves)
{
    CEditBone bone;
    EXPECT_EQ(bone.GetTypeName(), "Bone");
    EXPECT_EQ(bone.GetClassID(), "EDITBONE");
    EXPECT_TRUE(bone.Poseable());

    // One curve of a single point: both ends at the origin, the shortest
    // length, the radii as they were.
    CEditCurve dot = Curve({{4, 4, 4}});
    bone.GetCurves().Add(dot);
    bone.Rebuild();
    EXPECT_EQ(bone.GetStart(), CVec3());
    EXPECT_EQ(bone.GetEnd(), CVec3());
    EXPECT_EQ(bone.GetLength(), VERY_SMALL);
    EXPECT_FLOAT_EQ(bone.GetStartRadius(), CEditBone::kDefaultRadius);
    EXPECT_FLOAT_EQ(bone.GetEndRadius(), CEditBone::kDefaultRadius);
    // The item's own end points still come from the curve.
    CVec3 start(9, 9, 9), end(9, 9, 9);
    // Both outputs begin at (9, 9, 9), so reading (4, 4, 4) back shows that the call wrote them,
    // although the bone's own start and end stay at the origin.
    FindBoneWorldspaceStartEnd(&bone, start, end);
    EXPECT_EQ(start, CVec3(4, 4, 4));
    EXPECT_EQ(end, CVec3(4, 4, 4));

    CEditBone shaped;
    Shape(shaped);
    EXPECT_EQ(shaped.GetStart(), CVec3(1, 0, 0));
    EXPECT_EQ(shaped.GetEnd(), CVec3(3, 0, 0));
    // Straight from end to end, 3 - 1 = 2; along the curve through (2, 0.5, 0) it would be about
    // 2.24.
    EXPECT_FLOAT_EQ(shaped.GetLength(), 2.0f);
    // Each radius is half the span of its curve: 0.8 / 2 at the start and 0.4 / 2 at the end.
    EXPECT_FLOAT_EQ(shaped.GetStartRadius(), 0.4f);
    EXPECT_FLOAT_EQ(shaped.GetEndRadius(), 0.2f);

    // Moving the curves moves the bone.
    CMat4 up;
    D3DXMatrixTranslation(&up, 0.0f, 2.0f, 0.0f);
    // The test makes no Rebuild call after this, so the moved ends must be visible without one.
    shaped.Transform(&up, &up);
    EXPECT_TRUE(Near(shaped.GetStart(), CVec3(1, 2, 0)));
    EXPECT_TRUE(Near(shaped.GetEnd(), CVec3(3, 2, 0)));

    // Other items have no bone ends.
    SceneTestItem plain;
    // The outputs still hold (4, 4, 4) from the earlier call, so finding that value again means
    // they were left alone.
    FindBoneWorldspaceStartEnd(&plain, start, end);
    EXPECT_EQ(start, CVec3(4, 4, 4));
}

TEST_F(BoneTest, NamesCountBones)
{
    CEditBone a, b;
    // Mid(4) skips the word "Bone" and leaves the number. Bones made by other tests may have
    // raised the count already, so only the difference between the two names is fixed.
    long na = std::atol(a.GetName().Mid(4).c_str()), nb = std::atol(b.GetName().Mid(4).c_str());
    EXPECT_EQ(a.GetName().Left(4), "Bone");
    EXPECT_GE(na, 1);
    EXPECT_EQ(nb, na + 1);
}

TEST_F(BoneTest, ChunkKeepsCurvesPoseAndKeys)
{
    CEditBone bone;
    Shape(bone);
    bone.SetPoseMatrix(Numbered(1.0f));
    *bone.GetKey(2) = Numbered(5.0f);

    Bytes bytes = Save(bone);
    // Loads as a scene would, from the ID alone, which works only because SetUp registered the
    // bone items.
    std::unique_ptr<CEditItem> item(CEditItemFactory::CreateItemFromID(CEditBone::kChunkID));
    ASSERT_NE(item, nullptr);
    SFile file;
    ASSERT_TRUE(file.OpenMemory(bytes.data(), bytes.size()));
    ASSERT_TRUE(item->RestoreChunk(&file));
    auto* read = dynamic_cast<CEditBone*>(item.get());
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->GetNumCurves(), 3);
    EXPECT_EQ(read->GetPoseMatrix(), Numbered(1.0f));
    // Writing key 2 alone made three keys, 0 to 2, and the untouched key 0 comes back as a default
    // matrix.
    ASSERT_EQ(read->GetKeys().size(), 3u);
    EXPECT_EQ(CMat4(read->GetKeys()[0]), CMat4());
    EXPECT_EQ(CMat4(read->GetKeys()[2]), Numbered(5.0f));
    // No Rebuild is called after loading, so restoring the chunk has to bring the ends back as
    // well.
    EXPECT_EQ(read->GetEnd(), CVec3(3, 0, 0));
}

TEST_F(BoneTest, CopiesKeepTheKeys)
{
    CEditBone bone;
    Shape(bone);
    *bone.GetKey(1) = Numbered(3.0f);
    bone.SetSelectedEnd(CBoneData::kEndEnd);
    // The caller owns the copy, hence the unique_ptr. The copy keeps the bone's name and takes no
    // new number.
    std::unique_ptr<CEditItem> item(bone.Copy());
    auto* copy = dynamic_cast<CEditBone*>(item.get());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetName(), bone.GetName());
    EXPECT_EQ(copy->GetNumCurves(), 3);
    ASSERT_EQ(copy->GetKeys().size(), 2u);
    EXPECT_EQ(CMat4(copy->GetKeys()[1]), Numbered(3.0f));
    EXPECT_EQ(copy->GetSelectedEnd(), CBoneData::kEndEnd);
    EXPECT_EQ(copy->GetEnd(), CVec3(3, 0, 0));
}

TEST_F(BoneTest, PosingTurnsAChildBoneAboutItsStart)
{
    CMat4 shift, quarter;
    D3DXMatrixTranslation(&shift, 0.0f, 3.0f, 0.0f);
    D3DXMatrixRotationZ(&quarter, 1.5707963f);

    // A bone at the top takes the plain pose transform.
    CEditBone top;
    Shape(top);
    // Without a parent the first matrix becomes the pose as it is, and the turn passed beside it
    // has no effect.
    top.TransformPose(&shift, &quarter);
    EXPECT_EQ(top.GetPoseMatrix(), shift);

    // A bone with a parent turns about its start.
    CEditBone child;
    Shape(child);
    // No item 7 exists here; a parent ID on the group is enough to make this a child bone.
    child.GetGroup().SetParentID(7);
    child.SetPoseMatrix(shift);
    child.TransformPose(&shift, &quarter);
    // The start stays at (1, 0, 0), so neither the old pose nor the passed shift, both 3 along y,
    // remains. The end lies (2, 0, 0) from the start; a quarter turn makes that (0, 2, 0), which
    // puts it at (1, 2, 0).
    EXPECT_TRUE(Near(TransformCoord(CVec3(1, 0, 0), child.GetPoseMatrix()), CVec3(1, 0, 0)));
    EXPECT_TRUE(Near(TransformCoord(CVec3(3, 0, 0), child.GetPoseMatrix()), CVec3(1, 2, 0)));

    // Without a turn the pose stays.
    CMat4 before = child.GetPoseMatrix();
    child.TransformPose(&shift, nullptr);
    EXPECT_EQ(child.GetPoseMatrix(), before);
}

TEST_F(BoneTest, OverlayLines)
{
    CScene scene;
    CEditBone made;
    Shape(made);
    made.GetGroup().SetItemID(1);
    scene.AddItem(&made);
    auto* bone = dynamic_cast<CEditBone*>(scene.LookUpEditItem(1));
    ASSERT_NE(bone, nullptr);
    auto lines = [&]() {
        // Cleared first so that the count covers this one call; each line takes two vertices.
        g_DebugDraw.ClearDynamic();
        bone->PrepareForRender();
        return g_DebugDraw.GetLineVertexCount() / 2;
    };

    // Selected: two balls of three eight-segment circles, and the bone's
    // two-part line, the start end black.
    ASSERT_TRUE(bone->IsSelected());
    g_DebugDraw.ClearDynamic();
    bone->PrepareBoneRender();
    // Two balls of 3 x 8 = 24 lines and two lines for the bone make 50.
    EXPECT_EQ(g_DebugDraw.GetLineVertexCount() / 2, 2u * 24u + 2u);
    LINEVERTEX const* v = g_DebugDraw.GetLineVertices();
    // The balls fill vertices 0 to 95. The bone's first part is then 96 and 97 and its second part
    // 98 and 99.
    EXPECT_EQ(v[96].colour, 0xFF000000u);
    EXPECT_EQ(v[97].colour, 0xFFFFAA00u);
    EXPECT_EQ(v[99].colour, 0xFFFFFFFFu);

    scene.Select(nullptr);
    ASSERT_FALSE(bone->IsSelected());
    // Unselected, the balls are gone and only the two-part line is left, in a darker colour.
    EXPECT_EQ(lines(), 2u);
    EXPECT_EQ(g_DebugDraw.GetLineVertices()[1].colour, 0xFF004488u);

    m_misc.options[OP_HIDE_BONES] = 1;
    EXPECT_EQ(lines(), 0u);
    // Switched back so that the next zero can only come from the hidden flag.
    m_misc.options[OP_HIDE_BONES] = 0;
    bone->SetFlag(EF_HIDDEN, true);
    EXPECT_EQ(lines(), 0u);
}

TEST_F(BoneTest, SkinnedItemsFollowTheirBoneWhilePosing)
{
    CEditor editor;
    CScene scene;
    CEditBone bone;
    CEditCurve axis = Curve({{0, 0, 0}, {0, 1, 0}, {0, 2, 0}});
    bone.GetCurves().Add(axis);
    bone.GetGroup().SetItemID(1);
    bone.Rebuild();
    scene.AddItem(&bone);

    CEditLine tube;
    CPolyLine path;
    // 21 points from y = 0 to y = 2, the same stretch that the bone covers.
    for (int i = 0; i <= 20; ++i)
        path.AddPoint(CVec3(0.0f, 0.1f * float(i), 0.0f));
    CEditCurve spine(path, CVec3(0, 0, 1));
    tube.GetCurves().Add(spine);
    tube.GetGroup().SetItemID(2);
    // The parent ID ties the tube to the bone, which has item ID 1.
    tube.GetGroup().SetParentID(1);
    scene.AddItem(&tube);
    auto* line = dynamic_cast<CEditLine*>(scene.LookUpEditItem(2));
    ASSERT_NE(line, nullptr);
    line->GetProperties().SetRenderFlags(TMF_SKINNED);
    line->SetRebuild(true);
    line->Rebuild();
    // Copies the positions out, because a later Rebuild may change the vertices they came from.
    auto positions = [&]() {
        std::vector<CVec3> p;
        CMorvaPrimBase* prim = line->GetMorvaPrim();
        for (long i = 0; i < prim->GetVertexCount(); ++i)
            p.push_back(prim->GetVertices()[i].position);
        return p;
    };
    std::vector<CVec3> const rest = positions();
    ASSERT_FALSE(rest.empty());

    CMat4 shift;
    D3DXMatrixTranslation(&shift, 5.0f, 0.0f, 0.0f);
    scene.LookUpEditItem(1)->SetWorldMatrix(shift);
    // From here on SetRebuild is not called again: Rebuild alone must notice the changed option
    // and flags.
    line->Rebuild();
    EXPECT_EQ(positions(), rest) << "not posing";
    EXPECT_EQ(line->GetSkinData(), nullptr);

    m_misc.options[OP_POSING_MODE] = 1;
    line->Rebuild();
    ASSERT_NE(line->GetSkinData(), nullptr);
    EXPECT_TRUE(line->GetSkinData()->IsValid());
    ASSERT_EQ(line->GetSkinData()->Bones().size(), 1u);
    std::vector<CVec3> const posed = positions();
    // With a single bone the whole weight is on it, so each vertex moves by the full 5 and not by
    // a part of it.
    for (size_t i = 0; i < rest.size(); ++i)
        ASSERT_TRUE(Near(posed[i], rest[i] + CVec3(5, 0, 0))) << i;

    // Unskinned, the weights are dropped and the item stays at rest.
    line->GetProperties().SetRenderFlags(0);
    line->Rebuild();
    // The skin data object is still there after the flag is cleared, so callers must ask IsValid
    // and not just test the pointer.
    EXPECT_FALSE(line->GetSkinData()->IsValid());
    EXPECT_EQ(positions(), rest);
    m_misc.options[OP_POSING_MODE] = 0;
}
