// The paint box's bakes: apply (add and subtract), shadow and ambient, run
// through the paint box's command words on a flat quad mesh and its children.
#include "mesh/EditQMesh.h"
#include "mesh/ImagePaintBox.h"
#include "mesh/ImageSet.h"

#include "app/Misc.h"
#include "app/ToolManager.h"
#include "render/BitmapFile.h"
#include "render/GLDevice.h"
#include "scene/ObjProperties.h"
#include "scene/Scene.h"
#include "scene/UndoManager.h"
#include "support/ItemFolderTest.h"
#include "support/PrimHolderItem.h"
#include "support/QMeshGrid.h"
#include "support/TraceRecorder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

constexpr int kSide = 32;
constexpr unsigned char kGrey = 100;
constexpr float kDisplacement = 0.5f;

// Two triangles over [-1, 3]² at height z, edges of 4 so that a ray along z
// meets them at exactly z.
std::vector<Triangle> Plane(float z)
{
    return {{CVec3(-1, -1, z), CVec3(3, -1, z), CVec3(3, 3, z)}, {CVec3(-1, -1, z), CVec3(3, 3, z), CVec3(-1, 3, z)}};
}

// A band of the plane at height z over x0 <= x <= x1.
std::vector<Triangle> Strip(float x0, float x1, float z)
{
    return {{CVec3(x0, -1, z), CVec3(x1, -1, z), CVec3(x1, 3, z)}, {CVec3(x0, -1, z), CVec3(x1, 3, z), CVec3(x0, 3, z)}};
}

// The twelve triangles of a cube.
std::vector<Triangle> Cube(CVec3 const& centre, float half)
{
    std::vector<Triangle> tris;
    auto corner = [&](int i) {
        return centre + CVec3(i & 1 ? half : -half, i & 2 ? half : -half, i & 4 ? half : -half);
    };
    int const faces[6][4] = {{0, 1, 3, 2}, {4, 6, 7, 5}, {0, 4, 5, 1}, {2, 3, 7, 6}, {0, 2, 6, 4}, {1, 5, 7, 3}};
    for (auto const& f : faces) {
        tris.push_back({corner(f[0]), corner(f[1]), corner(f[2])});
        tris.push_back({corner(f[0]), corner(f[2]), corner(f[3])});
    }
    return tris;
}

// The selected item: a flat quad mesh over [0, 1]² facing +z, its UVs
// scaled by uvScale, with a kSide² grey Morva map active.
class BakeTest : public ItemFolderTest {
protected:
    void SetUp() override
    {
        ItemFolderTest::SetUp();
        gpToolManager = &tools;
        gpUndoManager = &undo;
        std::vector<unsigned char> grey(size_t(BmpRowBytes(kSide)) * kSide, kGrey);
        ASSERT_TRUE(WriteBMP("grey.bmp", grey.data(), kSide, kSide, BmpRowBytes(kSide)));
    }

    void TearDown() override
    {
        gpToolManager = nullptr;
        gpUndoManager = nullptr;
        ItemFolderTest::TearDown();
    }

    void MakeParent(float uvScale = 1.0f)
    {
        CEditQMesh mesh;
        MakeQMeshGrid(mesh, 2);
        for (long i = 0; i < mesh.UVPoints().GetCount(); ++i)
            mesh.UVPoints()[i].uv = mesh.UVPoints()[i].uv * uvScale;
        mesh.GetGroup().SetItemID(1);
        scene.AddItem(&mesh);
        parent = static_cast<CEditQMesh*>(scene.SelectedItem());
        ASSERT_NE(parent, nullptr);
        FaceUp();
        parent->GetProperties().SetOPF(OPF_DISPLACEMENT, kDisplacement);
        Send("SetActiveTexture:4");
        Send("LoadTexture:grey.bmp");
        box.PrepareImage(true);
        ASSERT_NE(box.target, nullptr);
        ASSERT_EQ(box.width, kSide);
    }

    // A displaced rebuild turns the normals with the map: the sweep is tested
    // against a flat surface facing +z.
    void FaceUp()
    {
        for (long i = 0; i < parent->Points().GetCount(); ++i)
            parent->Points()[i].normal = CVec3(0, 0, 1);
    }

    PrimHolderItem* AddChild(std::vector<Triangle> const& tris, long id)
    {
        auto* child = new PrimHolderItem(tris);
        child->GetGroup().SetItemID(id);
        child->GetGroup().SetParentID(1);
        scene.AppendItem(child);
        return child;
    }

    void Send(std::string const& message)
    {
        box.ExecuteMessage(message.c_str());
        FaceUp();
    }
    unsigned char* Texel(int x, int y) { return box.target->GetPixels() + (size_t(y) * kSide + size_t(x)) * 4; }
    std::vector<unsigned char> Bytes() const
    {
        unsigned char const* p = box.target->GetPixels();
        return std::vector<unsigned char>(p, p + size_t(kSide) * kSide * 4);
    }
    // Every texel's four bytes are g.
    bool AllTexels(unsigned char g)
    {
        for (int y = 0; y < kSide; ++y)
            for (int x = 0; x < kSide; ++x)
                for (int c = 0; c < 4; ++c)
                    if (Texel(x, y)[c] != g)
                        return false;
        return true;
    }

    CMisc misc;
    CToolManager tools;
    CUndoManager undo;
    CScene scene;
    CImagePaintBox box;
    CEditQMesh* parent = nullptr;
};

// ---------------------------------------------------------------------------
// Apply

TEST_F(BakeTest, AddWithoutChildrenChangesNothing)
{
    MakeParent();
    std::vector<unsigned char> const before = Bytes();
    Send("Children:Add");
    EXPECT_EQ(Bytes(), before);
    EXPECT_EQ(box.applyMachine, nullptr);
    EXPECT_EQ(box.bakeItem, parent);
}

TEST_F(BakeTest, AddWritesTheHitDistanceAndSubtractLooksInward)
{
    struct Case {
        float height;  // of the child plane; the parent lies at 0
        char const* word;
        unsigned char expected;
    } const cases[] = {
        {kDisplacement, "Add", 255},         // at the displacement: past the top
        {kDisplacement / 4, "Add", 191},     // (0.25 + 0.5) x 255
        {kDisplacement * 1.5f, "Add", kGrey}, // beyond the rays' reach
        {kDisplacement, "Sub", kGrey},       // outward: the inward ray misses
        {-kDisplacement / 4, "Sub", 63},     // (-0.25 + 0.5) x 255
        {-kDisplacement / 4, "Add", kGrey},
    };
    MakeParent();
    long id = 2;
    for (Case const& c : cases) {
        SCOPED_TRACE(std::string(c.word) + " at " + std::to_string(c.height));
        PrimHolderItem* child = AddChild(Plane(c.height), id++);
        std::fill_n(box.target->GetPixels(), size_t(kSide) * kSide * 4, kGrey);
        Send(std::string("Children:") + c.word);
        EXPECT_TRUE(AllTexels(c.expected)) << int(Texel(5, 7)[0]);
        scene.DeleteByID(child->GetItemID());
        scene.Select(parent);  // a delete clears the selection
    }
}

TEST_F(BakeTest, RepeatedAddNeverLowersAndSubtractNeverRaises)
{
    MakeParent();
    PrimHolderItem* child = AddChild(Plane(kDisplacement / 4), 2);
    Send("Children:Add");
    ASSERT_TRUE(AllTexels(191));
    // A nearer surface would give less: the texels keep the higher level.
    child->SetTriangles(Plane(kDisplacement / 8));
    Send("Children:Add");
    EXPECT_TRUE(AllTexels(191));

    child->SetTriangles(Plane(-kDisplacement / 4));
    Send("Children:Sub");
    ASSERT_TRUE(AllTexels(63));
    child->SetTriangles(Plane(-kDisplacement / 8));
    Send("Children:Sub");
    EXPECT_TRUE(AllTexels(63));
}

TEST_F(BakeTest, DisplacementThatIsNotPositiveBakesNothing)
{
    MakeParent();
    AddChild(Plane(0.05f), 2);
    std::vector<unsigned char> const before = Bytes();
    for (float d : {0.0f, -0.5f, std::numeric_limits<float>::quiet_NaN()}) {
        SCOPED_TRACE(d);
        parent->GetProperties().SetOPF(OPF_DISPLACEMENT, d);
        TraceRecorder trace;
        Send("Children:Add");
        Send("Children:Shadow");
        EXPECT_EQ(Bytes(), before);
        EXPECT_EQ(trace.Count("positive Morva Displacement"), 2);
        EXPECT_EQ(trace.Asserts(), 0);
    }
}

TEST_F(BakeTest, ApplyToParentBakesTheChildAndItsChildrenIntoTheParentsMorvaMap)
{
    MakeParent();
    Send("SetActiveTexture:3");
    // The child covers the left of the surface, its own child the right.
    PrimHolderItem* child = AddChild(Strip(-1.0f, 0.25f, kDisplacement / 4), 2);
    auto* grandchild = new PrimHolderItem(Strip(0.75f, 3.0f, kDisplacement / 8));
    grandchild->GetGroup().SetItemID(3);
    grandchild->GetGroup().SetParentID(2);
    scene.AppendItem(grandchild);
    scene.Select(child);

    Send("ApplyToParent:Add");
    EXPECT_EQ(scene.SelectedItem(), parent);
    EXPECT_EQ(box.activeTexture, MAP_KIND_MORVA);
    EXPECT_EQ(box.bakeItem, parent);
    EXPECT_EQ(Texel(3, 3)[0], 191);
    EXPECT_EQ(Texel(16, 3)[0], kGrey);
    EXPECT_EQ(Texel(28, 3)[0], 159);  // (0.125 + 0.5) x 255

    // Without a parent nothing happens.
    std::vector<unsigned char> const before = Bytes();
    Send("ApplyToParent:Add");
    EXPECT_EQ(scene.SelectedItem(), parent);
    EXPECT_EQ(Bytes(), before);
}

// ---------------------------------------------------------------------------
// Shadow and ambient

TEST_F(BakeTest, ShadowOfAQuadMeshIsWhiteWhereAllMissAndOnlyOnItsFaces)
{
    MakeParent(0.5f);  // the faces cover the lower left quarter of the map
    AddChild(Plane(-0.25f), 2);  // behind the surface: every ray misses
    Send("Children:Shadow");
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x) {
            bool const covered = x < kSide / 2 && y < kSide / 2;
            ASSERT_EQ(Texel(x, y)[0], covered ? 255 : kGrey) << x << "," << y;
            ASSERT_EQ(Texel(x, y)[2], covered ? 255 : kGrey) << x << "," << y;
        }
}

TEST_F(BakeTest, AmbientTexelEnclosedAtDistanceZeroIsBlack)
{
    MakeParent();
    // A cube around the surface point of texel (16, 16): its rays all hit
    // within a 255th of the reach.
    parent->GetProperties().SetOPF(OPF_DISPLACEMENT, 2.0f);
    AddChild(Cube(CVec3(0.5f, 0.5f, 0.0f), 0.002f), 2);
    Send("Children:Ambient");
    EXPECT_EQ(Texel(16, 16)[0], 0);
    EXPECT_EQ(Texel(16, 16)[3], 0);
    // No jittered ray from here lines up with the cube.
    EXPECT_EQ(Texel(2, 20)[0], 255);
}

} // namespace
