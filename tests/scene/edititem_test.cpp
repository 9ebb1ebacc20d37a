#include "foundation/ByteOrder.h"
#include "foundation/SFile.h"
#include "mesh/EditQMesh.h"
#include "mesh/MeshItems.h"
#include "render/GLDevice.h"
#include "scene/EditItem.h"
#include "scene/ItemFactory.h"
#include "scene/Scene.h"
#include "solid/EditSolid.h"
#include "solid/SolidItems.h"
#include "support/TraceRecorder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<unsigned char>;

// A concrete item whose export is a fixed list of triangles.
class TestItem : public CEditItem {
public:
    enum : uint32_t { kChunkID = CHUNK_EDIT_LATHE };

    uint32_t GetChunkID() const override { return kChunkID; }
    uint32_t GetVersion() const override { return 1; }
    CEditItem* Copy() const override
    {
        auto* item = new TestItem;
        item->MakeEqual(this);
        return item;
    }
    void MakeEqual(CEditItem const* other) override
    {
        CEditItem::MakeEqual(other);
        if (auto const* t = dynamic_cast<TestItem const*>(other)) {
            positions = t->positions;
            triangles = t->triangles;
        }
    }
    CTriMesh* GetTriMesh() override { return nullptr; }
    void Rebuild() override
    {
        ++rebuilds;
        m_rebuild = false;
    }
    void PrepareForRender() override {}
    void InitForRender() override {}
    void DrawPrims() override {}
    bool TestRay(CRay const&, float*, float*) override { return false; }
    SString GetTypeName() const override { return "Test"; }
    SString GetActivity() const override { return "Test"; }

    long NumExportTris() override { return static_cast<long>(triangles.size() / 3); }
    long NumExportVerts() override { return static_cast<long>(positions.size()); }
    void FillBuffers(uint32_t* indices, PN_UV_VERTEX* vertices, long base, bool) override
    {
        for (size_t i = 0; i < triangles.size(); ++i)
            indices[i] = triangles[i] + static_cast<uint32_t>(base);
        for (size_t i = 0; i < positions.size(); ++i)
            vertices[i] = PN_UV_VERTEX{positions[i].x, positions[i].y, positions[i].z, 0, 0, 1,
                                       0.5f * static_cast<float>(i), 0.25f};
    }

    std::vector<CVec3> positions;
    std::vector<uint32_t> triangles;
    int rebuilds = 0;
};

// A stand-in for the curve: a chunk the factory can make that is no item.
class TestCurve : public CEditBase {
public:
    uint32_t GetChunkID() const override { return CHUNK_EDIT_CURVE; }
    uint32_t GetVersion() const override { return 1; }
    void InternalSaveCore(SFile*) override {}
    void InternalRestoreCore(SFile*) override {}
    void ExecuteAction(SString const&, SString const&) override {}
};

void RegisterAll()
{
    RegisterMeshItems();
    RegisterSolidItems();
    CEditItemFactory::RegisterItem(TestItem::kChunkID, []() -> CEditItem* { return new TestItem; });
    CEditItemFactory::RegisterCurve([]() -> CEditBase* { return new TestCurve; });
}

class EditItemTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterAll();
        char pattern[] = "/tmp/morva-edititem-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        m_dir = pattern;
        m_path = (m_dir / "item.bin").string();
    }
    void TearDown() override { fs::remove_all(m_dir); }

    Bytes Save(CChunker& chunker)
    {
        SFile file;
        EXPECT_TRUE(file.Open(m_path.c_str(), SFile::modeWrite));
        EXPECT_TRUE(chunker.SaveChunk(&file));
        EXPECT_EQ(file.Close(), 0);
        std::ifstream in(m_path, std::ios::binary);
        return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }

    static bool Load(CChunker& chunker, Bytes const& bytes)
    {
        SFile file;
        EXPECT_TRUE(file.OpenMemory(bytes.data(), bytes.size()));
        return chunker.RestoreChunk(&file);
    }

    fs::path m_dir;
    std::string m_path;
};

// -- factory -----------------------------------------------------------------

TEST_F(EditItemTest, FactoryMakesTheClassEachIdNames)
{
    struct Case {
        uint32_t id;
        char const* type; // null: no object
    };
    Case const cases[] = {
        {CHUNK_EDIT_QMESH, "QMesh"}, {CHUNK_EDIT_SOLID, "Solid"}, {CHUNK_EDIT_GEOM, "Geom"},
        {CHUNK_EDIT_LATHE, "Test"},  {0xED170005, nullptr},       {0xED170006, nullptr},
        {0xED170000, nullptr},       {0xED17000D, nullptr},       {0xEE170001, nullptr},
        {0x45010001, nullptr},       {0x3D010002, nullptr},       {0, nullptr},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.id);
        std::unique_ptr<CEditBase> made(CEditItemFactory::CreateFromID(c.id));
        std::unique_ptr<CEditItem> item(CEditItemFactory::CreateItemFromID(c.id));
        if (!c.type) {
            EXPECT_EQ(made, nullptr);
            EXPECT_EQ(item, nullptr);
            continue;
        }
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->GetChunkID(), c.id);
        EXPECT_EQ(item->GetVersion(), 1u);
        EXPECT_EQ(item->GetTypeName(), SString(c.type));
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(made->GetChunkID(), c.id);
    }
}

TEST_F(EditItemTest, CurveIdMakesACurveButNeverAnItem)
{
    std::unique_ptr<CEditBase> curve(CEditItemFactory::CreateFromID(CHUNK_EDIT_CURVE));
    ASSERT_NE(curve, nullptr);
    EXPECT_EQ(curve->GetChunkID(), static_cast<uint32_t>(CHUNK_EDIT_CURVE));
    EXPECT_EQ(CEditItemFactory::CreateItemFromID(CHUNK_EDIT_CURVE), nullptr);
}

TEST_F(EditItemTest, FactoryRefusesToRegisterIdsThatNameNoItem)
{
    TraceRecorder trace;
    auto make = []() -> CEditItem* { return new TestItem; };
    for (uint32_t id : {uint32_t(CHUNK_EDIT_CURVE), 0xED170005u, 0xED170006u, 0xED17000Du, 0x12345678u}) {
        trace.Clear();
        EXPECT_FALSE(CEditItemFactory::RegisterItem(id, make));
        EXPECT_EQ(trace.Asserts(), 1);
        EXPECT_EQ(CEditItemFactory::CreateItemFromID(id), nullptr);
    }
}

// -- state and copies --------------------------------------------------------

TEST_F(EditItemTest, NewItemStartsEmpty)
{
    TestItem item;
    EXPECT_EQ(item.GetItemID(), -1);
    EXPECT_EQ(item.GetParentID(), -1);
    EXPECT_EQ(item.GetFlags(), 0u);
    EXPECT_EQ(item.GetWorldMatrix(), CMat4());
    EXPECT_EQ(item.GetPoseMatrix(), CMat4());
    EXPECT_TRUE(item.NeedsRebuild());
    EXPECT_TRUE(item.GetBBox()->IsEmpty());
    EXPECT_EQ(item.GetListenerID(), SString("MiscEditItem"));
    EXPECT_EQ(item.GetClassID(), SString("BASECLAS"));
}

TEST_F(EditItemTest, MakeEqualCopiesAllButTheWorldMatrix)
{
    TestItem source;
    source.GetGroup().SetItemID(7);
    source.GetGroup().SetParentID(3);
    source.SetFlags(EF_SYMMETRICAL | EF_HIDDEN | (5u << EF_LAYER_SHIFT));
    CMat4 pose, world, targetWorld;
    D3DXMatrixTranslation(&pose, 1, 2, 3);
    D3DXMatrixScaling(&world, 2, 2, 2);
    D3DXMatrixRotationY(&targetWorld, 0.5f);
    source.SetPoseMatrix(pose);
    source.SetWorldMatrix(world);
    source.GetBBox()->ExtendToPoint(CVec3(1, 1, 1));
    source.SetRebuild(false);

    TestItem target;
    target.SetWorldMatrix(targetWorld);
    target = source;
    EXPECT_EQ(target.GetWorldMatrix(), targetWorld);
    EXPECT_EQ(target.GetPoseMatrix(), pose);
    EXPECT_EQ(target.GetItemID(), 7);
    EXPECT_EQ(target.GetParentID(), 3);
    EXPECT_EQ(target.GetFlags(), source.GetFlags());
    EXPECT_FALSE(target.NeedsRebuild());
    EXPECT_FALSE(target.GetBBox()->IsEmpty());

    std::unique_ptr<CEditItem> copy(source.Copy());
    EXPECT_EQ(copy->GetWorldMatrix(), CMat4());
    EXPECT_EQ(copy->GetItemID(), 7);
}

TEST_F(EditItemTest, CloneIdentityCopiesOnlyFlagsAndGroup)
{
    TestItem source;
    source.GetGroup().SetItemID(4);
    source.SetFlags(EF_CLOSED_GROUP);
    CMat4 pose;
    D3DXMatrixTranslation(&pose, 1, 0, 0);
    source.SetPoseMatrix(pose);
    TestItem target;
    target.CloneIdentity(&source);
    EXPECT_EQ(target.GetItemID(), 4);
    EXPECT_EQ(target.GetFlags(), static_cast<uint32_t>(EF_CLOSED_GROUP));
    EXPECT_EQ(target.GetPoseMatrix(), CMat4());
}

TEST_F(EditItemTest, LayerLivesInBits16To23)
{
    TraceRecorder trace;
    TestItem item;
    item.SetFlags(EF_SYMMETRICAL | EF_HIDDEN);
    item.SetLayer(31);
    EXPECT_EQ(item.GetLayer(), 31);
    EXPECT_EQ(item.GetFlags(), EF_SYMMETRICAL | EF_HIDDEN | (31u << EF_LAYER_SHIFT));
    EXPECT_EQ(trace.Asserts(), 0);
    item.SetLayer(40); // out of range: reported, stored all the same
    EXPECT_EQ(trace.Asserts(), 1);
    EXPECT_EQ(item.GetLayer(), 40);
    EXPECT_TRUE(item.GetFlag(EF_HIDDEN));
}

TEST_F(EditItemTest, TransformPoseMultipliesOnTheRight)
{
    TestItem item;
    CMat4 rotate, move;
    D3DXMatrixRotationZ(&rotate, 0.25f);
    D3DXMatrixTranslation(&move, 4, 5, 6);
    item.SetPoseMatrix(rotate);
    item.TransformPose(&move, nullptr);
    EXPECT_EQ(item.GetPoseMatrix(), rotate * move);
}

// -- chunks ------------------------------------------------------------------

TEST_F(EditItemTest, ItemSurvivesAChunkRoundTrip)
{
    TestItem item;
    item.GetGroup().SetItemID(12);
    item.GetGroup().SetParentID(9);
    item.SetFlags(EF_SYMMETRICAL | EF_LOCAL_MIRROR | EF_FLIPPED | EF_CLOSED_GROUP | (17u << EF_LAYER_SHIFT));
    Bytes bytes = Save(item);
    ASSERT_GE(bytes.size(), 20u);
    EXPECT_EQ(S_LoadLE32(bytes.data()), static_cast<uint32_t>(CHUNK_EDIT_LATHE));
    EXPECT_EQ(S_LoadLE32(bytes.data() + 12), 20u); // the core is the flags word alone
    EXPECT_EQ(S_LoadLE32(bytes.data() + 16), item.GetFlags());

    std::unique_ptr<CEditItem> loaded(CEditItemFactory::CreateItemFromID(S_LoadLE32(bytes.data())));
    ASSERT_NE(loaded, nullptr);
    EXPECT_TRUE(Load(*loaded, bytes));
    EXPECT_EQ(loaded->GetFlags(), item.GetFlags());
    EXPECT_EQ(loaded->GetItemID(), 12);
    EXPECT_EQ(loaded->GetParentID(), 9);
}

TEST_F(EditItemTest, StoredWorkingMarksAndBadLayersDoNotLoad)
{
    struct Case {
        uint32_t stored;
        uint32_t loaded;
        bool clean; // the file counts as sound
    };
    Case const cases[] = {
        {EF_HIDDEN | EF_MERGE_PRESENT, EF_HIDDEN, true},
        {EF_MERGE_REPARENTED | EF_DELETE | (3u << EF_LAYER_SHIFT), 3u << EF_LAYER_SHIFT, true},
        {EF_SYMMETRICAL | (200u << EF_LAYER_SHIFT), EF_SYMMETRICAL | (31u << EF_LAYER_SHIFT), false},
        {0xFFFFFFFFu, (~EF_TRANSIENT_MARKS & ~EF_LAYER_MASK) | (31u << EF_LAYER_SHIFT), false},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.stored);
        TestItem item;
        item.SetFlags(c.stored);
        Bytes bytes = Save(item);
        TestItem loaded;
        EXPECT_EQ(Load(loaded, bytes), c.clean);
        EXPECT_EQ(loaded.GetFlags(), c.loaded);
    }
}

TEST_F(EditItemTest, GroupIdsBelowMinusOneReadAsNone)
{
    TestItem item;
    item.GetGroup().SetItemID(-7);
    item.GetGroup().SetParentID(5);
    Bytes bytes = Save(item);
    TestItem loaded;
    EXPECT_FALSE(Load(loaded, bytes));
    EXPECT_EQ(loaded.GetItemID(), -1);
    EXPECT_EQ(loaded.GetParentID(), 5);
}

TEST_F(EditItemTest, SceneLoadKeepsItemsAndSkipsAStrayCurve)
{
    // A root whose sub-chunks are an item, a curve and another item.
    struct Root : CChunker {
        std::vector<CChunker*> children;
        uint32_t GetChunkID() const override { return CScene::kChunkID; }
        uint32_t GetVersion() const override { return 1; }
        void InternalSaveCore(SFile*) override {}
        void InternalRestoreCore(SFile*) override {}
        void InternalSaveSubChunks(SFile* file) override
        {
            for (CChunker* c : children)
                c->SaveChunk(file);
        }
    };
    TestItem first;
    first.GetGroup().SetItemID(1);
    TestCurve curve;
    CEditQMesh second;
    second.GetGroup().SetItemID(2);
    Root root;
    root.children = {&first, &curve, &second};
    Bytes bytes = Save(root);

    CScene scene;
    Load(scene, bytes);
    ASSERT_EQ(scene.GetNumItems(), 2);
    EXPECT_EQ(scene.GetItem(0)->GetItemID(), 1);
    EXPECT_EQ(scene.GetItem(1)->GetTypeName(), SString("QMesh"));
    EXPECT_EQ(scene.GetItem(1)->GetItemID(), 2);
}

// -- conversions -------------------------------------------------------------

TEST_F(EditItemTest, ConvertToMeshKeepsIdAndWorldMatrix)
{
    TestItem item;
    item.GetGroup().SetItemID(5);
    CMat4 world;
    D3DXMatrixTranslation(&world, 0, 3, 0);
    item.SetWorldMatrix(world);
    // (a, b, c) and (d, c, b): one quad.
    item.positions = {CVec3(0, 0, 0), CVec3(1, 0, 0), CVec3(0, 1, 0), CVec3(1, 1, 0)};
    item.triangles = {0, 1, 2, 3, 2, 1};
    std::unique_ptr<CEditItem> mesh(item.ConvertToMesh());
    ASSERT_NE(mesh, nullptr);
    EXPECT_TRUE(mesh->IsMesh());
    EXPECT_EQ(mesh->GetItemID(), 5);
    EXPECT_EQ(mesh->GetWorldMatrix(), world);
    EXPECT_EQ(item.rebuilds, 1);
    auto* q = dynamic_cast<CEditQMesh*>(mesh.get());
    ASSERT_NE(q, nullptr);
    EXPECT_EQ(q->Points().GetSize(), 4);
    EXPECT_EQ(q->Faces().GetSize(), 1);
    EXPECT_EQ(q->Faces()[0].NumCorners(), 4);
}

TEST_F(EditItemTest, ConvertToMeshNeedsThreeVerticesAndATriangle)
{
    TestItem item;
    item.positions = {CVec3(0, 0, 0), CVec3(1, 0, 0)};
    item.triangles = {0, 1, 1};
    EXPECT_EQ(item.ConvertToMesh(), nullptr);
    item.positions.push_back(CVec3(0, 1, 0));
    item.triangles.clear();
    EXPECT_EQ(item.ConvertToMesh(), nullptr);
    EXPECT_EQ(item.rebuilds, 0);
}

TEST(QMeshSetup, PairsConsecutiveTrianglesThatShareAnEdge)
{
    // Six distinct corners a..f at x = 0..5.
    std::vector<PN_UV_VERTEX> v;
    for (int i = 0; i < 6; ++i)
        v.push_back(PN_UV_VERTEX{static_cast<float>(i), 0, 0, 0, 0, 1, 0, 0});
    struct Case {
        char const* what;
        std::vector<uint32_t> tris;
        std::vector<std::vector<long>> faces; // point corners p0..p3, as vertex numbers
    };
    Case const cases[] = {
        {"second is (d, c, b)", {0, 1, 2, 3, 2, 1}, {{0, 1, 3, 2}}},
        {"second is (c, e, a)", {0, 1, 2, 2, 4, 0}, {{0, 1, 2, 4}}},
        {"no shared edge", {0, 1, 2, 3, 4, 5}, {{0, 1, 2, 2}, {3, 4, 5, 5}}},
        {"edge in the same direction", {0, 1, 2, 1, 2, 3}, {{0, 1, 2, 2}, {1, 2, 3, 3}}},
        {"degenerate first is skipped", {0, 0, 1, 0, 1, 2, 3, 2, 1}, {{0, 1, 3, 2}}},
        {"odd one at the end", {0, 1, 2, 3, 2, 1, 3, 4, 5}, {{0, 1, 3, 2}, {3, 4, 5, 5}}},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        CEditQMesh mesh;
        mesh.SetupFromBuffers(c.tris.data(), v.data(), 6, static_cast<long>(c.tris.size() / 3));
        ASSERT_EQ(mesh.Faces().GetSize(), static_cast<long>(c.faces.size()));
        EXPECT_EQ(mesh.UVPoints().GetSize(), 6);
        for (size_t f = 0; f < c.faces.size(); ++f) {
            QFace const& face = mesh.Faces()[static_cast<long>(f)];
            long const p[4] = {face.p0, face.p1, face.p2, face.p3};
            long const uv[4] = {face.uv0, face.uv1, face.uv2, face.uv3};
            for (int k = 0; k < 4; ++k) {
                // Points are sorted by position, which here is the vertex order.
                EXPECT_EQ(p[k], c.faces[f][k]);
                EXPECT_EQ(mesh.UVPoints()[uv[k]].index, p[k]);
            }
        }
    }
}

TEST(QMeshSetup, WeldsEqualPositionsAndKeepsEveryUV)
{
    // A seam: vertices 0 and 3 share a position but not a texture coordinate.
    std::vector<PN_UV_VERTEX> v = {
        {0, 0, 0, 0, 0, 1, 0, 0}, {1, 0, 0, 0, 0, 1, 1, 0}, {0, 1, 0, 0, 0, 1, 0, 1}, {0, 0, 0, 0, 0, 1, 1, 1},
    };
    // The same triangle twice, once through each seam vertex.
    std::vector<uint32_t> tris = {0, 1, 2, 3, 1, 2};
    CEditQMesh mesh;
    mesh.SetupFromBuffers(tris.data(), v.data(), 4, 2);
    EXPECT_EQ(mesh.Points().GetSize(), 3);
    ASSERT_EQ(mesh.UVPoints().GetSize(), 4);
    EXPECT_EQ(mesh.UVPoints()[0].index, mesh.UVPoints()[3].index);
    EXPECT_EQ(mesh.UVPoints()[3].uv.x, 1.0f);
    ASSERT_EQ(mesh.Faces().GetSize(), 2);
    EXPECT_EQ(mesh.Faces()[0].p0, mesh.Faces()[1].p0);
    EXPECT_EQ(mesh.Faces()[0].uv0, 0);
    EXPECT_EQ(mesh.Faces()[1].uv0, 3);
}

TEST(QMeshSetup, OutOfRangeIndexBuildsNothing)
{
    std::vector<PN_UV_VERTEX> v(3, PN_UV_VERTEX{0, 0, 0, 0, 0, 1, 0, 0});
    v[1].x = 1;
    v[2].y = 1;
    std::vector<uint32_t> tris = {0, 1, 3};
    TraceRecorder trace;
    CEditQMesh mesh;
    mesh.SetupFromBuffers(tris.data(), v.data(), 3, 1);
    EXPECT_EQ(mesh.Faces().GetSize(), 0);
    EXPECT_EQ(mesh.Points().GetSize(), 0);
    EXPECT_EQ(trace.Count("Quad mesh"), 1);
}

} // namespace
