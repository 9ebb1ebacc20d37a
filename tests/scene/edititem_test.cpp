/*
 * Exercises scene items through the interfaces the program uses: the factory that turns chunk ids
 * into objects, the chunk save and load path, text commands, copying and pasting, and conversion
 * to quad meshes. Most tests build a small concrete item, act on it and compare its fields. The
 * chunk tests save to a file, read the bytes back, sometimes alter words at known offsets, and
 * load the result from memory. A fixture registers the classes and moves into a temporary folder
 * holding the bitmaps that materials load, so it has to run before an item is constructed. Scene,
 * option and GUI objects are reached through shared state, which is why many tests only need to
 * declare one locally before calling an item.
 */
#include "app/Misc.h"
#include "foundation/ByteOrder.h"
#include "gui/GUIRectManager.h"
#include "foundation/SFile.h"
#include "mesh/EditQMesh.h"
#include "mesh/MeshItems.h"
#include "render/BitmapFile.h"
#include "render/GLDevice.h"
#include "scene/EditItem.h"
#include "scene/ItemFactory.h"
#include "scene/Scene.h"
#include "solid/EditSolid.h"
#include "solid/SolidItems.h"
#include "support/TraceRecorder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<unsigned char>;

// A concrete item whose export is a fixed list of triangles.
class TestItem : public CEditItem {
public:
    // The item borrows the lathe's id because the factory accepts only ids that name items. An id
    // invented for the test would be refused by RegisterItem.
    enum : uint32_t { kChunkID = CHUNK_EDIT_LATHE };

    uint32_t GetChunkID() const override { return kChunkID; }
    uint32_t GetVersion() const override { return 1; }
    // The copy starts as a new item and is filled by MakeEqual, so whatever MakeEqual leaves
    // alone, such as the world matrix, keeps its starting value. The caller owns the result.
    CEditItem* Copy() const override
    {
        auto* item = new TestItem;
        item->MakeEqual(this);
        return item;
    }
    // The base part is copied for any item, the geometry only when the other item is a TestItem
    // too. The rebuild count is left out, so it counts the calls on this object alone.
    void MakeEqual(CEditItem const* other) override
    {
        CEditItem::MakeEqual(other);
        if (auto const* t = dynamic_cast<TestItem const*>(other)) {
            positions = t->positions;
            triangles = t->triangles;
        }
    }
    CTriMesh* GetTriMesh() override { return nullptr; }
    // There is nothing to build, so this only counts the call and clears the flag. Tests read the
    // count to learn whether a command or a conversion asked for a rebuild.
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

    // Indices are counted in threes, so six indices give two triangles and one or two left over at
    // the end would not count.
    long NumExportTris() override { return static_cast<long>(triangles.size() / 3); }
    long NumExportVerts() override { return static_cast<long>(positions.size()); }
    // The caller must provide room for three indices per triangle and one vertex per position, as
    // the two counts above report. Indices are shifted by base so that they still fit when the
    // vertices are placed after those of other items.
    void FillBuffers(uint32_t* indices, PN_UV_VERTEX* vertices, long base, bool) override
    {
        for (size_t i = 0; i < triangles.size(); ++i)
            indices[i] = triangles[i] + static_cast<uint32_t>(base);
        // The normal is fixed at +z and u grows by 0.5 per vertex, so vertex 3 gets u = 1.5. Each
        // vertex thus has a texture coordinate of its own, even where positions are equal.
        for (size_t i = 0; i < positions.size(); ++i)
            vertices[i] = PN_UV_VERTEX{positions[i].x, positions[i].y, positions[i].z, 0, 0, 1,
                                       0.5f * static_cast<float>(i), 0.25f};
    }

    std::vector<CVec3> positions;
    // Three indices into positions for each triangle. Nothing here checks them against the number
    // of positions.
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

// The fixture calls this before each of its tests, so within one run the same ids are registered
// repeatedly and the factory has to accept that.
void RegisterAll()
{
    RegisterMeshItems();
    RegisterSolidItems();
    CEditItemFactory::RegisterItem(TestItem::kChunkID, []() -> CEditItem* { return new TestItem; });
    CEditItemFactory::RegisterCurve([]() -> CEditBase* { return new TestCurve; });
}

// Gives each test a fresh folder as its working folder, and helpers that turn a chunk into bytes
// and back. All saves go to the same path, so a later save replaces an earlier one and callers
// keep the returned bytes.
class EditItemTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterAll();
        // mkdtemp overwrites the X characters in place with a unique suffix, so this has to be a
        // writable array and not a pointer to a literal.
        char pattern[] = "/tmp/morva-edititem-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        m_dir = pattern;
        m_path = (m_dir / "item.bin").string();
        // Every material loads its default maps from the working folder.
        unsigned char const pixels[8] = {90, 90, 90, 90, 90, 90, 0, 0};
        // Two pixels of three bytes make six, and the two zero bytes pad the row to a multiple of
        // four, as bitmap rows require.
        for (char const* name : {"maps_default.BMP", "baselights_default.BMP", "highlights_default.BMP",
                                 "maps_white.BMP", "maps_defaultmorva.BMP"})
            ASSERT_TRUE(WriteBMP((m_dir / name).c_str(), pixels, 2, 1, 8));
        // The current folder has to be read before it is changed, because TearDown returns to it.
        m_oldDir = fs::current_path();
        fs::current_path(m_dir);
    }
    void TearDown() override
    {
        // Step out of the temporary folder before deleting it, so that the process is not left
        // with a working folder that no longer exists.
        fs::current_path(m_oldDir);
        fs::remove_all(m_dir);
    }

    // Goes through a real file rather than memory, so opening, writing and closing are tested
    // along with the chunk itself. Failures are recorded but do not stop the test, so the bytes
    // may then be short or empty.
    Bytes Save(CChunker& chunker)
    {
        SFile file;
        EXPECT_TRUE(file.Open(m_path.c_str(), SFile::modeWrite));
        EXPECT_TRUE(chunker.SaveChunk(&file));
        // Closing comes before reading, since data still held in a buffer would be missing from
        // the stream opened below.
        EXPECT_EQ(file.Close(), 0);
        std::ifstream in(m_path, std::ios::binary);
        return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }

    // Reads from the caller's bytes without touching the disk, so a test can alter them first.
    // Returns what RestoreChunk reports, which is false when the load is refused.
    static bool Load(CChunker& chunker, Bytes const& bytes)
    {
        SFile file;
        EXPECT_TRUE(file.OpenMemory(bytes.data(), bytes.size()));
        return chunker.RestoreChunk(&file);
    }
    // How many values the load repaired, or -1 when it was refused.
    static int LoadRepairs(CChunker& chunker, Bytes const& bytes)
    {
        SFile file;
        EXPECT_TRUE(file.OpenMemory(bytes.data(), bytes.size()));
        // The repair count is read only after the restore has run. A result of 0 means the data
        // loaded unchanged, which -1 keeps apart from a refusal.
        return chunker.RestoreChunk(&file) ? file.Repairs() : -1;
    }

    fs::path m_dir;
    fs::path m_oldDir;
    std::string m_path;
};

// -- factory -----------------------------------------------------------------

TEST_F(EditItemTest, FactoryMakesTheClassEachIdNames)
{
    struct Case {
        uint32_t id;
        char const* type; // null: no object
    };
    // The lathe id yields "Test" because RegisterAll bound it to TestItem. The rows with a null
    // type are ids for which both factory calls must return nothing.
    Case const cases[] = {
        {CHUNK_EDIT_QMESH, "QMesh"}, {CHUNK_EDIT_SOLID, "Solid"}, {CHUNK_EDIT_GEOM, "Geom"},
        {CHUNK_EDIT_LATHE, "Test"},  {0xED170005, nullptr},       {0xED170006, nullptr},
        {0xED170000, nullptr},       {0xED17000D, nullptr},       {0xEE170001, nullptr},
        {0x45010001, nullptr},       {0x3D010002, nullptr},       {0, nullptr},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.id);
        // Both calls hand over a new object that the caller must delete, hence the two separate
        // owners.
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
        if (c.id != CHUNK_EDIT_LATHE) { // each class names its items after itself
            // Only the start of the name is compared, so anything that follows the class name is
            // left open.
            EXPECT_EQ(item->GetName().Left(static_cast<int>(strlen(c.type))), SString(c.type));
        }
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(made->GetChunkID(), c.id);
    }
}

// A curve is a CEditBase but not a CEditItem. The general call may return it, while the call that
// promises an item has to return null instead of an object of the wrong kind.
TEST_F(EditItemTest, CurveIdMakesACurveButNeverAnItem)
{
    std::unique_ptr<CEditBase> curve(CEditItemFactory::CreateFromID(CHUNK_EDIT_CURVE));
    ASSERT_NE(curve, nullptr);
    EXPECT_EQ(curve->GetChunkID(), static_cast<uint32_t>(CHUNK_EDIT_CURVE));
    EXPECT_EQ(CEditItemFactory::CreateItemFromID(CHUNK_EDIT_CURVE), nullptr);
}

// A refused registration must do three things: return false, raise exactly one assert, and leave
// the id unable to create an item.
TEST_F(EditItemTest, FactoryRefusesToRegisterIdsThatNameNoItem)
{
    TraceRecorder trace;
    auto make = []() -> CEditItem* { return new TestItem; };
    for (uint32_t id : {uint32_t(CHUNK_EDIT_CURVE), 0xED170005u, 0xED170006u, 0xED17000Du, 0x12345678u}) {
        // The recorder adds up, so it is cleared for each id to keep the expected count at one.
        trace.Clear();
        EXPECT_FALSE(CEditItemFactory::RegisterItem(id, make));
        EXPECT_EQ(trace.Asserts(), 1);
        EXPECT_EQ(CEditItemFactory::CreateItemFromID(id), nullptr);
    }
}

// -- state and copies --------------------------------------------------------

TEST_F(EditItemTest, NewItemStartsEmpty)
{
    // An id of -1 means none, for the item and for its parent. A new item also asks for a rebuild,
    // so tests that count rebuilds clear that flag first.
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

// The world matrix belongs to where an item currently stands, so copying another item's content
// must not move the target. Everything else set here has to come across.
TEST_F(EditItemTest, MakeEqualCopiesAllButTheWorldMatrix)
{
    TestItem source;
    source.GetGroup().SetItemID(7);
    source.GetGroup().SetParentID(3);
    source.SetFlags(EF_SYMMETRICAL | EF_HIDDEN | (5u << EF_LAYER_SHIFT));
    CMat4 pose, world, targetWorld;
    D3DXMatrixTranslation(&pose, 1, 2, 3);
    D3DXMatrixScaling(&world, 2, 2, 2);
    // The target gets a rotation and the source a scaling, so keeping the target's matrix cannot
    // be confused with copying the source's or with resetting it.
    D3DXMatrixRotationY(&targetWorld, 0.5f);
    source.SetPoseMatrix(pose);
    source.SetWorldMatrix(world);
    source.GetBBox()->ExtendToPoint(CVec3(1, 1, 1));
    // New items need a rebuild, so clearing the flag on the source is what makes the copied value
    // visible in the target.
    source.SetRebuild(false);

    TestItem target;
    target.SetWorldMatrix(targetWorld);
    // Plain assignment has to follow the same rule as MakeEqual and spare the world matrix.
    target = source;
    EXPECT_EQ(target.GetWorldMatrix(), targetWorld);
    EXPECT_EQ(target.GetPoseMatrix(), pose);
    EXPECT_EQ(target.GetItemID(), 7);
    EXPECT_EQ(target.GetParentID(), 3);
    EXPECT_EQ(target.GetFlags(), source.GetFlags());
    EXPECT_FALSE(target.NeedsRebuild());
    EXPECT_FALSE(target.GetBBox()->IsEmpty());

    std::unique_ptr<CEditItem> copy(source.Copy());
    // Copy fills a newly made item, so there is no earlier world matrix to keep and the default
    // one remains.
    EXPECT_EQ(copy->GetWorldMatrix(), CMat4());
    EXPECT_EQ(copy->GetItemID(), 7);
}

// The pose is set on the source only to show that it stays behind. Flags and ids are all that
// CloneIdentity may carry over.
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
    // The layer shares one word with the flags, so setting it must replace its own bits and leave
    // the two marks as they were.
    EXPECT_EQ(item.GetFlags(), EF_SYMMETRICAL | EF_HIDDEN | (31u << EF_LAYER_SHIFT));
    EXPECT_EQ(trace.Asserts(), 0);
    item.SetLayer(40); // out of range: reported, stored all the same
    EXPECT_EQ(trace.Asserts(), 1);
    EXPECT_EQ(item.GetLayer(), 40);
    // Even a layer above 31 must not spill over into the neighbouring marks.
    EXPECT_TRUE(item.GetFlag(EF_HIDDEN));
}

// With row vectors, as in D3DX, the right-hand matrix acts last: the item is first rotated and
// then moved by (4, 5, 6). In the other order the offset itself would be rotated. The second
// argument may be null.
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
    // The marks chosen here are ones that a load keeps. Working marks would be stripped and make
    // the comparison of flags fail.
    item.SetFlags(EF_SYMMETRICAL | EF_LOCAL_MIRROR | EF_FLIPPED | EF_CLOSED_GROUP | (17u << EF_LAYER_SHIFT));
    item.SetName("Vase");
    item.GetProperties().SetMaterialName("Jug");
    item.GetProperties().PrivateSetMorvaResolution(0.5f);
    item.GetProperties().SetRenderFlags(RF_TWOSIDED);
    item.GetProperties().SetOPF(OPF_SHADOW, 0.25f);
    item.GetOwnMaterial().SetColour(1, CVec4(0.1f, 0.2f, 0.3f, 0.4f));
    Bytes bytes = Save(item);
    // Twenty bytes are the 16 byte header plus the flags word, and the reads below need that many.
    ASSERT_GE(bytes.size(), 20u);
    EXPECT_EQ(S_LoadLE32(bytes.data()), static_cast<uint32_t>(CHUNK_EDIT_LATHE));
    // The header word at offset 12 tells where the sub-chunks start, counted from the start of the
    // chunk: 16 bytes of header plus 4 bytes of flags give 20.
    EXPECT_EQ(S_LoadLE32(bytes.data() + 12), 20u); // the core is the flags word alone
    EXPECT_EQ(S_LoadLE32(bytes.data() + 16), item.GetFlags());

    // The class is picked from the stored id, the way a reader that does not know the type in
    // advance has to do it.
    std::unique_ptr<CEditItem> loaded(CEditItemFactory::CreateItemFromID(S_LoadLE32(bytes.data())));
    ASSERT_NE(loaded, nullptr);
    EXPECT_TRUE(Load(*loaded, bytes));
    EXPECT_EQ(loaded->GetFlags(), item.GetFlags());
    EXPECT_EQ(loaded->GetItemID(), 12);
    EXPECT_EQ(loaded->GetParentID(), 9);
    EXPECT_EQ(loaded->GetName(), SString("Vase"));
    EXPECT_EQ(loaded->GetProperties().GetMaterialName(), SString("Jug"));
    // The stored resolution of 0.5 comes back as 67 segments; an untouched item has 32 and a
    // resolution of 1 gives 256.
    EXPECT_EQ(loaded->GetProperties().GetNumMeshSegments(), 67);
    EXPECT_EQ(loaded->GetProperties().GetRenderFlags(), static_cast<uint32_t>(RF_TWOSIDED));
    EXPECT_EQ(loaded->GetProperties().GetOPF(OPF_SHADOW), 0.25f);
    CVec4 const colour = loaded->GetOwnMaterial().GetColour(1);
    // Exact comparison is right here, because the floats are stored and read back without any
    // arithmetic.
    EXPECT_EQ(colour.x, 0.1f);
    EXPECT_EQ(colour.w, 0.4f);
}

TEST_F(EditItemTest, SubChunksArePropertiesGroupMaterialInThatOrder)
{
    TestItem item;
    Bytes bytes = Save(item);
    std::vector<uint32_t> ids;
    // The walk starts at the offset in header word 12 and steps by each chunk's size at offset 8,
    // which counts its own header. It stops once fewer than 16 bytes remain, as no header fits
    // there.
    for (size_t at = S_LoadLE32(bytes.data() + 12); at + 16 <= bytes.size(); at += S_LoadLE32(bytes.data() + at + 8))
        ids.push_back(S_LoadLE32(bytes.data() + at));
    EXPECT_EQ(ids, (std::vector<uint32_t>{0x45010002, 0x3D010002, 0x45010001}));
}

TEST_F(EditItemTest, StoredWorkingMarksAndBadLayersDoNotLoad)
{
    struct Case {
        uint32_t stored;
        uint32_t loaded;
        int repairs; // a layer brought into range counts; working marks do not
    };
    // Saving writes the word as it stands, and the load does the filtering. Layer 200 comes back
    // as 31 and counts as one repair. With all bits set the layer field is also too large, so it
    // becomes 31 while the working marks vanish without being counted.
    Case const cases[] = {
        {EF_HIDDEN | EF_MERGE_PRESENT, EF_HIDDEN, 0},
        {EF_MERGE_REPARENTED | EF_DELETE | (3u << EF_LAYER_SHIFT), 3u << EF_LAYER_SHIFT, 0},
        {EF_SYMMETRICAL | (200u << EF_LAYER_SHIFT), EF_SYMMETRICAL | (31u << EF_LAYER_SHIFT), 1},
        {0xFFFFFFFFu, (~EF_TRANSIENT_MARKS & ~EF_LAYER_MASK) | (31u << EF_LAYER_SHIFT), 1},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.stored);
        TestItem item;
        item.SetFlags(c.stored);
        Bytes bytes = Save(item);
        TestItem loaded;
        EXPECT_EQ(LoadRepairs(loaded, bytes), c.repairs);
        EXPECT_EQ(loaded.GetFlags(), c.loaded);
    }
}

TEST_F(EditItemTest, GroupIdsBelowMinusOneReadAsNone)
{
    TestItem item;
    // An item id of -7 becomes -1 and counts as one repair. The valid parent id beside it shows
    // that the two are checked separately.
    item.GetGroup().SetItemID(-7);
    item.GetGroup().SetParentID(5);
    Bytes bytes = Save(item);
    TestItem loaded;
    EXPECT_EQ(LoadRepairs(loaded, bytes), 1);
    EXPECT_EQ(loaded.GetItemID(), -1);
    EXPECT_EQ(loaded.GetParentID(), 5);
}

TEST_F(EditItemTest, SceneLoadKeepsItemsAndSkipsAStrayCurve)
{
    // A root whose sub-chunks are an item, a curve and another item.
    struct Root : CChunker {
        // The pointers are only borrowed. The objects live in the test body and must outlast the
        // save.
        std::vector<CChunker*> children;
        // Uses the scene's own id so that a CScene accepts the bytes as its own chunk.
        uint32_t GetChunkID() const override { return CScene::kChunkID; }
        uint32_t GetVersion() const override { return 1; }
        void InternalSaveCore(SFile*) override {}
        void InternalRestoreCore(SFile*) override {}
        void InternalSaveSubChunks(SFile* file) override
        {
            // Children are written in list order, which puts the curve between the two items.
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
    // The second item lies after the curve, so finding it proves that the stray chunk was stepped
    // over by its full size and did not end the load.
    ASSERT_EQ(scene.GetNumItems(), 2);
    EXPECT_EQ(scene.GetItem(0)->GetItemID(), 1);
    EXPECT_EQ(scene.GetItem(1)->GetTypeName(), SString("QMesh"));
    EXPECT_EQ(scene.GetItem(1)->GetItemID(), 2);
}

// -- commands ----------------------------------------------------------------

TEST_F(EditItemTest, PropertyChangesRebuildOnlyWhenTheShapeChanges)
{
    struct Case {
        char const* action;
        char const* args;
        int rebuilds;
    };
    // For SetOPF the arguments are the index of the value and then the value. Of the indices
    // tried, 0, 1 and 12 alter the shape, while the others, -1 among them, must leave it alone.
    // Names, grouping and unknown words do not rebuild either.
    Case const cases[] = {
        {"SetOPF", "0,0.5", 1},  {"SetOPF", "1,0.5", 1},      {"SetOPF", "12,-1", 1},
        {"SetOPF", "5,0.5", 0},  {"SetOPF", "2,0.5", 0},      {"SetOPF", "11,0.5", 0},
        {"SetOPF", "13,0.5", 0}, {"SetOPF", "-1,0.5", 0},     {"SetMorvaDisplacement", "0.3", 1},
        {"SetMorvaResolution", "1", 1}, {"SetName", "Cup", 0}, {"SetMaterialName", "Cup", 0},
        {"ClosedGroup", "1", 0}, {"START", "", 0},            {"Unknown", "1", 0},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(std::string(c.action) + ":" + c.args);
        TestItem item;
        // A new item already asks for a rebuild. Clearing that first means that any rebuild
        // counted was caused by the command.
        item.SetRebuild(false);
        item.ExecuteAction(c.action, c.args);
        EXPECT_EQ(item.rebuilds, c.rebuilds);
    }
}

TEST_F(EditItemTest, PropertyWordsReachTheirFields)
{
    TraceRecorder trace;
    TestItem item;
    // An unrelated mark is set beforehand so that the ClosedGroup commands can be seen to change
    // one bit and no other.
    item.SetFlags(EF_HIDDEN);
    item.ExecuteAction("SetOPF", "5,0.75");
    item.ExecuteAction("SetMorvaDisplacement", "-0.5");
    item.ExecuteAction("SetMorvaResolution", "1");
    item.ExecuteAction("SetName", "Cup");
    item.ExecuteAction("SetMaterialName", "Saucer");
    item.ExecuteAction("ClosedGroup", "1");
    EXPECT_EQ(item.GetProperties().GetOPF(OPF_DETAIL_USCALE), 0.75f);
    // Displacement may be negative, so -0.5 has to arrive with its sign.
    EXPECT_EQ(item.GetProperties().GetOPF(OPF_DISPLACEMENT), -0.5f);
    EXPECT_EQ(item.GetProperties().GetNumMeshSegments(), 256);
    EXPECT_EQ(item.GetName(), SString("Cup"));
    EXPECT_EQ(item.GetProperties().GetMaterialName(), SString("Saucer"));
    EXPECT_EQ(item.GetFlags(), static_cast<uint32_t>(EF_HIDDEN | EF_CLOSED_GROUP));
    // The argument 0 clears the mark again instead of toggling it, and the hidden mark stays.
    item.ExecuteAction("ClosedGroup", "0");
    EXPECT_EQ(item.GetFlags(), static_cast<uint32_t>(EF_HIDDEN));
    EXPECT_EQ(trace.Asserts(), 0);
}

TEST_F(EditItemTest, CommandsAskForTheRedrawTheyNeed)
{
    CGUIRectManager gui;
    // Items report redraws through this global pointer. It has to be set before the commands run
    // for the requests to be seen here.
    gpGUIRectManager = &gui;
    struct Case {
        char const* action;
        char const* args;
        unsigned long dirty;
    };
    Case const cases[] = {
        {"SetName", "Cup", 6},  {"SetOPF", "7,0.5", 6},  {"SetHide", "1", 6}, {"ClosedGroup", "1", 6},
        {"Mesh", "SMerge", 7},  {"Mesh", "Other", 2},    {"Unknown", "", 2},
        // A gesture's brackets change nothing drawn.
        {"START", "Move", 0},   {"END", "Move", 0},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(std::string(c.action) + ":" + c.args);
        TestItem item;
        // Reset after the item is built and right before the command, so the value holds only what
        // this one command requested.
        gui.dirty = 0;
        item.ExecuteAction(c.action, c.args);
        EXPECT_EQ(gui.dirty, c.dirty);
    }
    // The pointer refers to a local object, so it must be cleared before that object goes out of
    // scope.
    gpGUIRectManager = nullptr;
}

TEST_F(EditItemTest, LayerAndHideWordsReachTheSelectionAndWhatLiesBelow)
{
    CScene scene;
    CMisc misc;
    for (long id = 1; id <= 3; ++id) {
        TestItem item;
        item.GetGroup().SetItemID(id);
        // Item 2 hangs below item 1, and item 3 stands alone to show what must stay untouched.
        item.GetGroup().SetParentID(id == 2 ? 1 : -1);
        scene.AddItem(&item);
    }
    // The items from the loop are gone by now, so the test works with the pointers the scene
    // returns for their ids.
    CEditItem* parent = scene.LookUpEditItem(1);
    scene.Select(parent);
    // Only item 1 is selected and addressed, yet item 2 has to receive the layer because its
    // parent is selected.
    parent->ExecuteAction("SetLayer", "9");
    parent->ExecuteAction("SetHide", "1");
    EXPECT_EQ(scene.LookUpEditItem(1)->GetLayer(), 9);
    EXPECT_EQ(scene.LookUpEditItem(2)->GetLayer(), 9);
    EXPECT_EQ(scene.LookUpEditItem(3)->GetLayer(), 0);
    EXPECT_TRUE(scene.LookUpEditItem(2)->GetFlag(EF_HIDDEN));
    EXPECT_FALSE(scene.LookUpEditItem(3)->GetFlag(EF_HIDDEN));
    // Showing again has to reach the items below just as hiding did.
    parent->ExecuteAction("SetHide", "0");
    EXPECT_FALSE(scene.LookUpEditItem(2)->GetFlag(EF_HIDDEN));
}

TEST_F(EditItemTest, RegisteredHandlersSeeCommandsFirst)
{
    // Static, so that the lambda can use it without capturing anything.
    static int seen = 0;
    CEditItem::ItemActions().Add([](CEditItem*, SString const& action, SString const&) {
        // Returning false passes the command on to the item's own handling; returning true ends it
        // there.
        if (action != "Move")
            return false;
        ++seen;
        return true;
    });
    TestItem item;
    item.ExecuteAction("Move", "1,2,3");
    item.ExecuteAction("SetOPF", "0,0.5");
    EXPECT_EQ(seen, 1);
    // The single rebuild comes from SetOPF, which the handler let through.
    EXPECT_EQ(item.rebuilds, 1);
}

TEST_F(EditItemTest, PasteCopiesSurfaceButNotNames)
{
    TestItem source;
    source.SetName("Source");
    source.GetProperties().SetMaterialName("Other");
    // Each value set on the source differs from that of a new item, so a field that was not pasted
    // shows up in the checks.
    source.GetProperties().PrivateSetMorvaResolution(1.0f);
    source.GetProperties().SetRenderFlags(RF_CUTOUT);
    source.GetProperties().SetOPF(OPF_DISPLACEMENT, 1.5f);
    source.GetProperties().SetOPF(OPF_BASELIGHT_ANGLE, 2.0f);
    source.GetOwnMaterial().SetColour(0, CVec4(0.5f, 0, 0, 1));
    source.GetOwnMaterial().SetMap(MM_BASECOLOUR, 3);
    source.GetOwnMaterial().SetMap(MM_HIGHLIGHT, 2);

    TestItem pasted;
    pasted.SetName("Target");
    pasted.PasteProperties(&source);
    EXPECT_EQ(pasted.GetName(), SString("Target"));
    // The material name is a link to another item's material. Pasting leaves the target's own link
    // alone, which here is still empty.
    EXPECT_TRUE(pasted.GetProperties().GetMaterialName().IsEmpty());
    EXPECT_EQ(pasted.GetProperties().GetNumMeshSegments(), 256);
    EXPECT_EQ(pasted.GetProperties().GetRenderFlags(), static_cast<uint32_t>(RF_CUTOUT));
    EXPECT_EQ(pasted.GetProperties().GetOPF(OPF_DISPLACEMENT), 1.5f);
    EXPECT_EQ(pasted.GetOwnMaterial().GetMap(MM_BASECOLOUR), 3);

    // PasteMaterial: maps 0 to 2, colours, values 3 to 6 and render flags.
    TestItem material;
    // Remembered before the paste, because the base colour map lies outside the maps that
    // PasteMaterial copies and must not change.
    long const baseColour = material.GetOwnMaterial().GetMap(MM_BASECOLOUR);
    material.PasteMaterial(&source);
    EXPECT_EQ(material.GetOwnMaterial().GetMap(MM_HIGHLIGHT), 2);
    EXPECT_EQ(material.GetOwnMaterial().GetMap(MM_BASECOLOUR), baseColour);
    EXPECT_EQ(material.GetOwnMaterial().GetColour(0).x, 0.5f);
    EXPECT_EQ(material.GetProperties().GetOPF(OPF_BASELIGHT_ANGLE), 2.0f);
    // Displacement is outside values 3 to 6, so it still has the default from the range table
    // although the source holds 1.5. The baselight angle is inside and was copied.
    EXPECT_EQ(material.GetProperties().GetOPF(OPF_DISPLACEMENT), gOPFRange[OPF_DISPLACEMENT].def);
    EXPECT_EQ(material.GetProperties().GetNumMeshSegments(), 32);
    EXPECT_EQ(material.GetProperties().GetRenderFlags(), static_cast<uint32_t>(RF_CUTOUT));
}

TEST_F(EditItemTest, MaterialNameLinksToAnotherItemsMaterial)
{
    CScene scene;
    TestItem owner;
    owner.GetGroup().SetItemID(1);
    owner.SetName("Owner");
    owner.GetOwnMaterial().SetColour(0, CVec4(0.25f, 0, 0, 1));
    scene.AddItem(&owner);
    // This item is not added to the scene. The name is looked up among the scene's items, so the
    // user itself does not have to be one of them.
    TestItem user;
    // With an empty material name an item uses its own material.
    EXPECT_EQ(user.GetMaterial(), &user.GetOwnMaterial());
    user.GetProperties().SetMaterialName("Owner");
    EXPECT_EQ(user.GetMaterial(), &scene.GetItem(0)->GetOwnMaterial());
    CMaterial copy;
    // This form fills in the caller's material instead of returning a pointer, and must resolve
    // the same link.
    EXPECT_TRUE(user.GetMaterial(&copy));
    EXPECT_EQ(copy.GetColour(0).x, 0.25f);
    // A name that matches no item falls back to the item's own material, so the pointer is not
    // null even when the link is broken.
    user.GetProperties().SetMaterialName("Nobody");
    EXPECT_EQ(user.GetMaterial(), &user.GetOwnMaterial());
}

TEST_F(EditItemTest, MeshListIsTheSelectionAndWhatLiesBelowIt)
{
    // 1 <- 2 <- 3, 4 alone, and 5 <-> 6 parents of each other.
    CScene scene;
    // Entry id - 1 holds the parent of that id, so item 3 has parent 2.
    long const parents[] = {-1, 1, 2, -1, 6, 5};
    for (long id = 1; id <= 6; ++id) {
        TestItem item;
        item.GetGroup().SetItemID(id);
        item.GetGroup().SetParentID(parents[id - 1]);
        scene.AddItem(&item);
    }
    scene.Select(scene.LookUpEditItem(2));
    EXPECT_TRUE(scene.LookUpEditItem(2)->IsSelected());
    // Being selected does not count as having a selected parent. Only the items above are looked
    // at.
    EXPECT_FALSE(scene.LookUpEditItem(2)->ParentSelected());
    EXPECT_TRUE(scene.LookUpEditItem(3)->ParentSelected());
    EXPECT_FALSE(scene.LookUpEditItem(1)->ParentSelected());
    EXPECT_FALSE(scene.LookUpEditItem(5)->ParentSelected()); // a cycle ends the walk

    std::list<CEditItem*> list;
    // With null the list starts from the selection and includes it, giving 2 and 3. With an item
    // it holds only what lies below, so starting from 2 gives just 3.
    MakeMeshList(list, nullptr);
    std::vector<long> ids;
    for (CEditItem* item : list)
        ids.push_back(item->GetItemID());
    EXPECT_EQ(ids, (std::vector<long>{2, 3}));
    list.clear();
    MakeMeshList(list, scene.LookUpEditItem(2));
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list.front()->GetItemID(), 3);
    // One above the highest id in use, which is 6.
    EXPECT_EQ(scene.GetNewUniqueID(), 7);
}

// -- quad mesh payload --------------------------------------------------------

class QMeshChunkTest : public EditItemTest {
protected:
    // A quad and a triangle over five points, each corner its own UV point.
    void Fill(CEditQMesh& mesh)
    {
        // Point i lies at (i, i * i, -1), so all five differ and a point read from a wrong offset
        // is noticed.
        for (int i = 0; i < 5; ++i) {
            QPoint p;
            p.base = CVec3(static_cast<float>(i), static_cast<float>(i * i), -1.0f);
            p.flags = 1; // selection is not stored
            mesh.Points().Add(p);
            QUVPoint uv;
            uv.uv = CVec2(0.1f * static_cast<float>(i), 0.5f);
            uv.index = i;
            mesh.UVPoints().Add(uv);
        }
        // The first half of the numbers are point corners and the second half UV corners. Both
        // faces share the edge between points 2 and 3.
        QFace quad(0, 1, 2, 3, 0, 1, 2, 3);
        QFace tri(2, 3, 4, 2, 3, 4);
        mesh.Faces().Add(quad);
        mesh.Faces().Add(tri);
        mesh.SetFlags(EF_SYMMETRICAL);
        mesh.GetGroup().SetItemID(3);
    }
    // Where the edge count lies: header, flags, point count, the points.
    static size_t EdgeCountAt(size_t points) { return 16 + 4 + 4 + 12 * points; }
    // Puts words into the core of a saved chunk. The position must lie before the first sub-chunk,
    // since both the chunk size at offset 8 and the sub-chunk offset at 12 grow by the same
    // amount. Four words add 16 to each. If either were left as it was, the reader would look for
    // the sub-chunks in the wrong place.
    static void InsertWords(Bytes& b, size_t at, std::vector<uint32_t> const& words)
    {
        Bytes raw(words.size() * 4);
        for (size_t i = 0; i < words.size(); ++i)
            S_StoreLE32(raw.data() + 4 * i, words[i]);
        b.insert(b.begin() + static_cast<long>(at), raw.begin(), raw.end());
        S_StoreLE32(b.data() + 8, S_LoadLE32(b.data() + 8) + static_cast<uint32_t>(raw.size()));
        S_StoreLE32(b.data() + 12, S_LoadLE32(b.data() + 12) + static_cast<uint32_t>(raw.size()));
    }
};

TEST_F(QMeshChunkTest, PointsFacesAndUVPointsSurviveARoundTrip)
{
    CEditQMesh mesh;
    Fill(mesh);
    Bytes bytes = Save(mesh);
    std::unique_ptr<CEditItem> made(CEditItemFactory::CreateItemFromID(S_LoadLE32(bytes.data())));
    auto* loaded = dynamic_cast<CEditQMesh*>(made.get());
    ASSERT_NE(loaded, nullptr);
    EXPECT_TRUE(Load(*loaded, bytes));
    EXPECT_EQ(loaded->GetFlags(), static_cast<uint32_t>(EF_SYMMETRICAL));
    EXPECT_EQ(loaded->GetItemID(), 3);
    ASSERT_EQ(loaded->Points().GetSize(), 5);
    // Point 4 has y = 4 * 4 = 16.
    EXPECT_EQ(loaded->Points()[4].base.y, 16.0f);
    // Fill set this to 1, so 0 shows that the selection mark was not written.
    EXPECT_EQ(loaded->Points()[4].flags, 0u);
    ASSERT_EQ(loaded->UVPoints().GetSize(), 5);
    EXPECT_EQ(loaded->UVPoints()[3].uv.x, 0.3f);
    EXPECT_EQ(loaded->UVPoints()[3].index, 3);
    ASSERT_EQ(loaded->Faces().GetSize(), 2);
    EXPECT_EQ(loaded->Faces()[0].NumCorners(), 4);
    EXPECT_EQ(loaded->Faces()[1].NumCorners(), 3);
    // A triangle still has four stored corners, and the last repeats the third, here UV point 4.
    EXPECT_EQ(loaded->Faces()[1].uv3, 4);
    // Fill does not touch the box, so the load has to leave one that encloses the points.
    EXPECT_FALSE(loaded->GetBBox()->IsEmpty());
}

TEST_F(QMeshChunkTest, StoredEdgesAreSkipped)
{
    CEditQMesh mesh;
    Fill(mesh);
    Bytes bytes = Save(mesh);
    // For five points this is 16 + 4 + 4 + 60 = 84.
    size_t const at = EdgeCountAt(5);
    ASSERT_EQ(S_LoadLE32(bytes.data() + at), 0u);
    // Saving writes no edges, so two are added by hand: the count becomes 2, and two words for
    // each edge follow directly after it.
    S_StoreLE32(bytes.data() + at, 2);
    InsertWords(bytes, at + 4, {0, 1, 1, 2});
    CEditQMesh loaded;
    EXPECT_TRUE(Load(loaded, bytes));
    // Faces and UV points are stored after the edges, so their counts come out right only if
    // exactly the added 16 bytes were passed over.
    EXPECT_EQ(loaded.Faces().GetSize(), 2);
    EXPECT_EQ(loaded.UVPoints().GetSize(), 5);
}

TEST_F(QMeshChunkTest, CornersOutsideTheArraysAreDropped)
{
    struct Case {
        char const* what;
        int face, corner; // which face word to spoil (0..7)
        uint32_t value;
    };
    // There are five points and five UV points, so 5 is the first index out of range. Words 0 to 3
    // of a face are points and 4 to 7 are UV points, which makes word 7 the last UV corner.
    Case const cases[] = {
        {"point past the end", 0, 2, 5},
        {"negative point", 1, 0, 0xFFFFFFFF},
        {"UV point past the end", 0, 7, 99},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        CEditQMesh mesh;
        Fill(mesh);
        Bytes bytes = Save(mesh);
        // Past the edge count and the face count, each four bytes: 84 + 8 = 92.
        size_t const faces = EdgeCountAt(5) + 4 + 4;
        // A face takes eight words, 32 bytes. In the second case the word at 92 + 32 = 124 is
        // overwritten.
        S_StoreLE32(bytes.data() + faces + 32 * c.face + 4 * c.corner, c.value);
        CEditQMesh loaded;
        // One bad corner drops the whole face and counts as one repair, while the load itself
        // still succeeds.
        EXPECT_EQ(LoadRepairs(loaded, bytes), 1);
        ASSERT_EQ(loaded.Faces().GetSize(), 1);
        // Spoiling the quad leaves the triangle with 3 corners, and spoiling the triangle leaves
        // the quad with 4.
        EXPECT_EQ(loaded.Faces()[0].NumCorners(), c.face == 0 ? 3 : 4);
    }

    // A point count larger than the core holds reads nothing.
    CEditQMesh mesh;
    Fill(mesh);
    Bytes bytes = Save(mesh);
    // Offset 20 is the point count, after the header and the flags. A million points would need 12
    // million bytes, far more than the core has, so the load must refuse before adding any.
    S_StoreLE32(bytes.data() + 20, 1000000);
    CEditQMesh loaded;
    EXPECT_FALSE(Load(loaded, bytes));
    EXPECT_EQ(loaded.Points().GetSize(), 0);
    EXPECT_EQ(loaded.Faces().GetSize(), 0);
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
    item.GetProperties().SetOPF(OPF_SHADOW, 0.5f);
    item.GetOwnMaterial().SetMap(MM_MORVA, 6);
    item.GetOwnMaterial().SetMap(MM_HIGHLIGHT, 5);
    // The result is a new object owned by the caller; the source item stays as it is apart from
    // being rebuilt.
    std::unique_ptr<CEditItem> mesh(item.ConvertToMesh());
    ASSERT_NE(mesh, nullptr);
    EXPECT_TRUE(mesh->IsMesh());
    EXPECT_EQ(mesh->GetItemID(), 5);
    EXPECT_EQ(mesh->GetWorldMatrix(), world);
    // The item is rebuilt exactly once on the way to the mesh.
    EXPECT_EQ(item.rebuilds, 1);
    EXPECT_EQ(mesh->GetProperties().GetOPF(OPF_SHADOW), 0.5f);
    // This map is not carried over and has a new material's value, whereas the highlight map is.
    EXPECT_EQ(mesh->GetOwnMaterial().GetMap(MM_MORVA), CMaterial().GetMap(MM_MORVA));
    EXPECT_EQ(mesh->GetOwnMaterial().GetMap(MM_HIGHLIGHT), 5);
    auto* q = dynamic_cast<CEditQMesh*>(mesh.get());
    ASSERT_NE(q, nullptr);
    EXPECT_EQ(q->Points().GetSize(), 4);
    EXPECT_EQ(q->Faces().GetSize(), 1);
    EXPECT_EQ(q->Faces()[0].NumCorners(), 4);
}

TEST_F(EditItemTest, ConvertToMeshNeedsThreeVerticesAndATriangle)
{
    TestItem item;
    // Each half of the test breaks one condition: first a triangle with only two vertices, then
    // three vertices with no triangle.
    item.positions = {CVec3(0, 0, 0), CVec3(1, 0, 0)};
    item.triangles = {0, 1, 1};
    EXPECT_EQ(item.ConvertToMesh(), nullptr);
    item.positions.push_back(CVec3(0, 1, 0));
    item.triangles.clear();
    EXPECT_EQ(item.ConvertToMesh(), nullptr);
    // Both refusals come before any rebuild, so a failed conversion costs nothing and leaves the
    // item unchanged.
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
    // Two triangles pair when they run along a common edge in opposite directions. In the first
    // row (0, 1, 2) has 1 to 2 and (3, 2, 1) has 2 to 1, so vertex 3 goes between them: 0, 1, 3,
    // 2. In the second row the edge is 2 to 0, so vertex 4 follows 2. An unpaired triangle repeats
    // its last corner.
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
        // All six vertices become UV points, including those that no triangle uses.
        EXPECT_EQ(mesh.UVPoints().GetSize(), 6);
        for (size_t f = 0; f < c.faces.size(); ++f) {
            QFace const& face = mesh.Faces()[static_cast<long>(f)];
            long const p[4] = {face.p0, face.p1, face.p2, face.p3};
            long const uv[4] = {face.uv0, face.uv1, face.uv2, face.uv3};
            for (int k = 0; k < 4; ++k) {
                // Points are sorted by position, which here is the vertex order.
                EXPECT_EQ(p[k], c.faces[f][k]);
                // A UV point's index names the point it belongs to, so the UV corner and the point
                // corner of a face have to agree.
                EXPECT_EQ(mesh.UVPoints()[uv[k]].index, p[k]);
            }
        }
    }
}

TEST(QMeshSetup, SculptieModePairsDegenerateTriangles)
{
    // (a, b, c) then the degenerate (b, c, b) over the same edge: without
    // Sculptie Mode the second is dropped; with it they make the quad
    // (a, b, b, c), which repeats a point.
    std::vector<PN_UV_VERTEX> v = {{0, 0, 0, 0, 0, 1, 0, 0}, {1, 0, 0, 0, 0, 1, 1, 0}, {0, 1, 0, 0, 0, 1, 0, 1}};
    std::vector<uint32_t> tris = {0, 1, 2, 1, 2, 1};
    // The object is not passed to the mesh, so the option takes effect only because the build
    // reads it from shared state. It has to exist before SetupFromBuffers runs.
    CMisc misc;
    for (bool sculptie : {false, true}) {
        SCOPED_TRACE(sculptie);
        misc.options[OP_SCULPTIE_MODE] = sculptie;
        CEditQMesh mesh;
        mesh.SetupFromBuffers(tris.data(), v.data(), 3, 2);
        ASSERT_EQ(mesh.Faces().GetSize(), 1);
        QFace const& f = mesh.Faces()[0];
        // A repeated corner in the middle still counts as four corners. Only a repeated last
        // corner makes a face a triangle.
        EXPECT_EQ(f.NumCorners(), sculptie ? 4 : 3);
        EXPECT_EQ(f.p1 == f.p2, sculptie);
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
    // Four vertices weld to three points, because 0 and 3 coincide, but all four UV points remain.
    // That keeps the two texture coordinates on either side of the seam.
    CEditQMesh mesh;
    mesh.SetupFromBuffers(tris.data(), v.data(), 4, 2);
    EXPECT_EQ(mesh.Points().GetSize(), 3);
    ASSERT_EQ(mesh.UVPoints().GetSize(), 4);
    EXPECT_EQ(mesh.UVPoints()[0].index, mesh.UVPoints()[3].index);
    EXPECT_EQ(mesh.UVPoints()[3].uv.x, 1.0f);
    ASSERT_EQ(mesh.Faces().GetSize(), 2);
    // Both faces meet in the same welded point, while their first UV corners, 0 and 3, stay apart.
    EXPECT_EQ(mesh.Faces()[0].p0, mesh.Faces()[1].p0);
    EXPECT_EQ(mesh.Faces()[0].uv0, 0);
    EXPECT_EQ(mesh.Faces()[1].uv0, 3);
}

TEST(QMeshSetup, OutOfRangeIndexBuildsNothing)
{
    std::vector<PN_UV_VERTEX> v(3, PN_UV_VERTEX{0, 0, 0, 0, 0, 1, 0, 0});
    v[1].x = 1;
    v[2].y = 1;
    // Three vertices allow indices 0 to 2, so 3 is the first one outside.
    std::vector<uint32_t> tris = {0, 1, 3};
    TraceRecorder trace;
    CEditQMesh mesh;
    mesh.SetupFromBuffers(tris.data(), v.data(), 3, 1);
    EXPECT_EQ(mesh.Faces().GetSize(), 0);
    // The mesh must stay wholly empty, without points left over from a build that was given up,
    // and the problem is reported once.
    EXPECT_EQ(mesh.Points().GetSize(), 0);
    EXPECT_EQ(trace.Count("Quad mesh"), 1);
}

} // namespace
