/*
 * Saves scenes to chunk files, loads them back by opening, merging or appending, and checks what
 * the scene then holds. Most tests share one pattern: build items in the fixture's scene, save to
 * a temporary folder, perhaps overwrite bytes at known offsets, load, then compare items, parent
 * links, the load report and the traced messages. The offsets rest on a fixed layout, a 16-byte
 * header for each chunk and a 21-byte root core, so a change to the format moves them. Loads that
 * must fail are compared with a snapshot of the scene taken beforehand. The last two tests need no
 * scene and check the thumbnail's sampling and its chunk directly.
 */
#include "foundation/ByteOrder.h"
#include "foundation/SFile.h"
#include "mesh/EditQMesh.h"
#include "mesh/MeshItems.h"
#include "scene/EditBone.h"
#include "scene/Material.h"
#include "scene/ObjProperties.h"
#include "scene/Scene.h"
#include "scene/SceneTree.h"
#include "scene/Thumbnail.h"
#include "scene/TriMesh.h"
#include "scene/UndoManager.h"
#include "support/ItemChunks.h"
#include "support/TraceRecorder.h"
#include "support/ScriptedAnswers.h"
#include "tests/scene/SceneTestItem.h"

#include <gtest/gtest.h>

#include <cmath>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <sys/resource.h>
#include <vector>

namespace {

using Bytes = std::vector<unsigned char>;

// A file that cannot be opened reads as an empty vector, so a missing file shows up as a failed
// comparison in the caller.
Bytes ReadAll(std::filesystem::path const& path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Opening for output truncates, so a shorter document leaves no tail of the old one. The stream
// closes on return, and the file can be loaded at once.
void WriteAll(std::filesystem::path const& path, Bytes const& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<char const*>(bytes.data()), std::streamsize(bytes.size()));
}

// Overwrites four bytes in place and never grows the vector, so at + 4 must not exceed its size.
void PutLE32(Bytes& bytes, size_t at, uint32_t value)
{
    S_StoreLE32(bytes.data() + at, value);
}

uint32_t GetLE32(Bytes const& bytes, size_t at)
{
    return S_LoadLE32(bytes.data() + at);
}

// Where the first chunk with this id starts, searching from `from`.
size_t FindChunk(Bytes const& bytes, uint32_t id, size_t from = 0)
{
    unsigned char key[4];
    S_StoreLE32(key, id);
    // Every byte offset is tried, not just chunk starts, so a payload that happens to hold the
    // same four bytes would match too. Callers pass a `from` beyond the root core to narrow the
    // search. Writing the bound as i + 4 keeps it from wrapping when fewer than four bytes are
    // there.
    for (size_t i = from; i + 4 <= bytes.size(); ++i)
        if (std::memcmp(bytes.data() + i, key, 4) == 0)
            return i;
    return std::string::npos;
}

// An n × n grid of quads with one UV point per point.
void MakeGrid(CEditQMesh& mesh, long n)
{
    // Points go in row by row, so point (x, y) has index y * n + x. The height 0.25 * x * y bends
    // the sheet: with n = 5 it runs from 0 to 4, as x and y do. n must be at least 2, because the
    // UVs divide by n - 1.
    for (long y = 0; y < n; ++y) {
        for (long x = 0; x < n; ++x) {
            QPoint p;
            p.base = CVec3(float(x), float(y), 0.25f * float(x * y));
            mesh.Points().Add(p);
            QUVPoint uv;
            uv.uv = CVec2(float(x) / float(n - 1), float(y) / float(n - 1));
            uv.index = y * n + x;
            mesh.UVPoints().Add(uv);
        }
    }
    for (long y = 0; y + 1 < n; ++y) {
        for (long x = 0; x + 1 < n; ++x) {
            // The corners go round the quad: with n = 5 the first face is 0, 1, 6, 5. UV points
            // were added in the same order as points, so the same four indices serve for both.
            long const a = y * n + x, b = a + 1, c = a + n + 1, d = a + n;
            QFace face(a, b, c, d, a, b, c, d);
            mesh.Faces().Add(face);
        }
    }
}

// Maps each item's ID to the ID of its parent in the tree, or -1 if it has none there. This can
// differ from GetParentID(), which may still name an item that does not exist.
std::map<long, long> TreeParents(CScene& scene)
{
    std::map<long, long> parents;
    CSceneTree& root = *scene.GetSceneTree();
    root.RecurseFunc([&](CEditItem* item) {
        CEditItem* parent = root.FindParent(item);
        parents[item->GetItemID()] = parent ? parent->GetItemID() : -1;
    });
    return parents;
}

class SceneFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterMeshItems();
        // The global points into the fixture, so TearDown clears it before the undo manager is
        // destroyed.
        gpUndoManager = &undo;
    }
    void TearDown() override { gpUndoManager = nullptr; }

    std::filesystem::path Path(char const* name) const { return folder.Dir() / name; }

    // 1 <- 2 <- 3, a named quad mesh 4 below 1, and 5 alone.
    void AddDocument()
    {
        // Item 5 follows the mesh so that there is something to read after it when the mesh is
        // damaged. Clearing the selection at the end gives every test the same starting point.
        AddTestItem(scene, 1);
        AddTestItem(scene, 2, 1);
        AddTestItem(scene, 3, 2);
        CEditQMesh mesh;
        MakeGrid(mesh, 5);
        mesh.GetGroup().SetItemID(4);
        mesh.GetGroup().SetParentID(1);
        mesh.SetName("grid");
        scene.AddItem(&mesh);
        AddTestItem(scene, 5);
        scene.Select(nullptr);
    }

    Bytes Save(char const* name)
    {
        // EXPECT and not ASSERT, since a fatal assertion cannot be used in a function that returns
        // a value. After a failed save the caller still gets whatever the file holds.
        EXPECT_TRUE(scene.SaveChunkerFile(Path(name).c_str()));
        return ReadAll(Path(name));
    }

    // Destroyed in reverse order: the scene goes first and the folder last.
    DefaultMapsFolder folder;
    CUndoManager undo;
    CScene scene;
};

// What a load that failed must have left: the same items, in the same
// order, with the same IDs and the same selection.
struct SceneState {
    // Both pointers and IDs are recorded, so an item replaced by an equal one with the same ID
    // still counts as a change.
    explicit SceneState(CScene& scene) : selected(scene.SelectedItem())
    {
        for (CEditItem* item : scene.GetItems()) {
            items.push_back(item);
            ids.push_back(item->GetItemID());
        }
    }
    bool operator==(SceneState const& o) const { return items == o.items && ids == o.ids && selected == o.selected; }

    std::vector<CEditItem*> items;
    std::vector<long> ids;
    CEditItem* selected;
};

} // namespace

TEST_F(SceneFileTest, EmptySceneSavesTheRootCoreAndABlankThumbnail)
{
    Bytes const bytes = Save("empty.mrv");

    Bytes expected;
    // Appends a word with its low byte first, whatever the byte order of the machine.
    auto word = [&](uint32_t w) {
        for (int i = 0; i < 4; ++i)
            expected.push_back(static_cast<unsigned char>(w >> (8 * i)));
    };
    // A length byte and ten characters, an empty text of one length byte, the time, another empty
    // text and a word: 21 bytes in all.
    size_t const core = 1 + 10 + 1 + 4 + 1 + 4;
    size_t const thumbnail = 16 + 4 + 96 * 96 * 4;
    for (char c : std::string("Morv"))
        expected.push_back(static_cast<unsigned char>(c));
    word(1);
    // A header is four words: ID, version, whole size including the header, and the offset where
    // sub-chunks start. Here the size is 16 + 21 + 36,884 = 36,921 and the sub-chunks start at 37,
    // right after the core.
    word(uint32_t(16 + core + thumbnail));
    word(uint32_t(16 + core));
    expected.push_back(10);
    for (char c : std::string("Morva3D2.0"))
        expected.push_back(static_cast<unsigned char>(c));
    expected.push_back(0); // empty text
    word(0);               // time
    expected.push_back(0); // empty text
    word(0);               // word
    word(CThumbnail::kChunkID);
    word(1);
    word(uint32_t(thumbnail));
    word(uint32_t(thumbnail)); // no sub-chunks: they would start at the end
    // Width and height, each 96 as a 16-bit value with the low byte first.
    for (unsigned char b : {96, 0, 96, 0})
        expected.push_back(b);
    // No GL context: the picture is blank.
    expected.resize(expected.size() + 96 * 96 * 4, 0);
    EXPECT_EQ(bytes, expected);

    // Opening a document without items must still succeed and must remove the item that was there.
    AddTestItem(scene, 3);
    EXPECT_TRUE(scene.OpenChunkerFile(Path("empty.mrv").c_str()));
    EXPECT_EQ(scene.GetNumItems(), 0);
}

TEST_F(SceneFileTest, SaveOpenSaveGivesTheSameBytesAndEqualItems)
{
    AddDocument();
    // The items' own chunks are taken before the save, so the comparison after loading covers all
    // they store and not just the few values checked by hand below.
    std::vector<Bytes> const before = ItemChunks(scene, Path("item"));
    Bytes const first = Save("a.mrv");

    // Opening replaces what is there, including items the file does not hold.
    AddTestItem(scene, 9);
    ASSERT_TRUE(scene.OpenChunkerFile(Path("a.mrv").c_str()));
    EXPECT_EQ(scene.SelectedItem(), nullptr);
    EXPECT_EQ(ItemChunks(scene, Path("item")), before);
    auto* mesh = dynamic_cast<CEditQMesh*>(scene.LookUpEditItem(4));
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->GetProperties().GetName(), SString("grid"));
    EXPECT_EQ(mesh->Points().GetSize(), 25);
    EXPECT_EQ(mesh->Faces().GetSize(), 16);
    EXPECT_EQ(TreeParents(scene), (std::map<long, long>{{1, -1}, {2, 1}, {3, 2}, {4, 1}, {5, -1}}));

    // Saving what was loaded must give identical bytes, so neither loading nor saving may reorder
    // items, renumber them or write anything that varies between saves.
    EXPECT_EQ(Save("b.mrv"), first);
}

TEST_F(SceneFileTest, AppendingKeepsIDsUnique)
{
    AddDocument();
    Save("a.mrv");
    // The scene still holds items 1 to 5 and the file brings the same five IDs again. The set
    // drops duplicates, so a single clash would leave fewer than ten entries.
    ASSERT_TRUE(scene.LoadChunkerFile(Path("a.mrv").c_str()));
    ASSERT_EQ(scene.GetNumItems(), 10);
    std::set<long> ids;
    for (CEditItem* item : scene.GetItems())
        ids.insert(item->GetItemID());
    EXPECT_EQ(ids.size(), 10u);
}

TEST_F(SceneFileTest, MergingGivesNewIDsKeepsParentLinksAndSkipsForeignChunks)
{
    AddTestItem(scene, 1);
    AddTestItem(scene, 2, 1);
    Bytes file = Save("two.mrv");

    // A foreign chunk and a stray curve chunk between the thumbnail and the
    // items: both are skipped whole.
    size_t const at = FindChunk(file, SceneTestItem::kChunkID, 37 + 16 + 4 + 96 * 96 * 4);
    ASSERT_NE(at, std::string::npos);
    Bytes extra;
    for (uint32_t id : {0x12345678u, uint32_t(CHUNK_EDIT_CURVE)}) {
        // A header and six filler bytes. Size and sub-chunk offset are both 22, which means no
        // sub-chunks, and the loader has to step over exactly that many bytes to find the items.
        Bytes chunk(16 + 6, 0xAB);
        PutLE32(chunk, 0, id);
        PutLE32(chunk, 4, 1);
        PutLE32(chunk, 8, uint32_t(chunk.size()));
        PutLE32(chunk, 12, uint32_t(chunk.size()));
        extra.insert(extra.end(), chunk.begin(), chunk.end());
    }
    file.insert(file.begin() + long(at), extra.begin(), extra.end());
    // The root's size must grow by the 44 inserted bytes, or the last item would run past the end
    // of its root and count as damaged.
    PutLE32(file, 8, uint32_t(file.size()));
    WriteAll(Path("two.mrv"), file);

    scene.EmptyScene(true);
    for (long id = 1; id <= 5; ++id)
        AddTestItem(scene, id);
    CEditItem* selected = scene.LookUpEditItem(3);
    scene.Select(selected);
    ASSERT_TRUE(scene.MergeChunkerFile(Path("two.mrv").c_str()));
    ASSERT_EQ(scene.GetNumItems(), 7);
    for (long i = 0; i < 5; ++i)
        EXPECT_EQ(scene.GetItem(i)->GetItemID(), i + 1);
    // The file's items 1 and 2 clash with those present and become 6 and 7. The second one's
    // parent link must follow to 6; left at 1, it would hang under the item that was already in
    // the scene.
    EXPECT_EQ(scene.GetItem(5)->GetItemID(), 6);
    EXPECT_EQ(scene.GetItem(5)->GetParentID(), -1);
    EXPECT_EQ(scene.GetItem(6)->GetItemID(), 7);
    EXPECT_EQ(scene.GetItem(6)->GetParentID(), 6);
    EXPECT_EQ(TreeParents(scene)[7], 6);
    // These flags are marks for the merge itself and must not stay on any item once it is over.
    for (CEditItem* item : scene.GetItems())
        EXPECT_EQ(item->GetFlags() & (EF_MERGE_PRESENT | EF_MERGE_REPARENTED), 0u);
}

TEST_F(SceneFileTest, RefusedDocumentsLeaveTheSceneAsItWasAndSayWhy)
{
    AddDocument();
    Bytes const good = Save("good.mrv");
    size_t const items = FindChunk(good, SceneTestItem::kChunkID, 37 + 16);
    ASSERT_NE(items, std::string::npos);

    struct Case {
        char const* what;
        Bytes bytes;
        char const* reason;
    };
    auto cut = [&](size_t n) { return Bytes(good.begin(), good.begin() + long(n)); };
    Bytes other = good;
    PutLE32(other, 0, 0x12345678);
    // The cut leaves the item's header and 24 bytes of it. With the root's size lowered to match
    // the file, the root is consistent and the item's own size is what runs past it, so the reason
    // changes from cut short to damaged.
    Bytes firstItemBroken = cut(items + 40);
    PutLE32(firstItemBroken, 8, uint32_t(firstItemBroken.size()));
    std::vector<Case> const cases = {
        {"another first chunk", other, "it is not a Morva document"},
        {"three bytes", cut(3), "it is not a Morva document"},
        {"cut in the root header", cut(10), "it is cut short at byte 10"},
        {"cut in the root core", cut(30), "it is cut short at byte 30"},
        {"cut in the thumbnail", cut(100), "it is cut short at byte 100"},
        {"cut in the first item", cut(items + 40), "it is cut short at byte"},
        {"the only item runs past its root", firstItemBroken, "it has a damaged chunk at byte"},
    };
    CEditItem* selected = scene.LookUpEditItem(2);
    scene.Select(selected);
    SceneState const state(scene);
    for (Case const& c : cases) {
        for (CScene::ELoad how : {CScene::ELoad::Open, CScene::ELoad::Merge, CScene::ELoad::Append}) {
            // A fresh file for each attempt, because the load before has moved the read position.
            SFile file;
            ASSERT_TRUE(file.OpenMemory(c.bytes.data(), c.bytes.size()));
            EXPECT_FALSE(scene.LoadDocument(&file, how)) << c.what;
            // Fatal, since all later cases are compared with the same snapshot and would fail for
            // a reason that is not theirs.
            ASSERT_TRUE(SceneState(scene) == state) << c.what;
            // rfind with position 0 matches at the start only, so this is a prefix test. It lets
            // two of the cases leave out the exact byte, which depends on where the item lies.
            EXPECT_EQ(scene.GetLastLoadReport().RefusalReason().str().rfind(c.reason, 0), 0u)
                << c.what << ": " << scene.GetLastLoadReport().RefusalReason().c_str();
        }
    }
    for (CEditItem* item : scene.GetItems())
        EXPECT_EQ(item->GetFlags() & (EF_MERGE_PRESENT | EF_MERGE_REPARENTED), 0u);

    EXPECT_FALSE(scene.OpenChunkerFile(Path("missing.mrv").c_str()));
    EXPECT_TRUE(SceneState(scene) == state);
    EXPECT_EQ(scene.RefusalText("missing.mrv"), SString("Morva could not open \"missing.mrv\": it could not be opened."));
}

TEST_F(SceneFileTest, APartlyReadDocumentMergesWhatWasWholeAndSaysWhatWasLost)
{
    AddDocument();
    Bytes const good = Save("good.mrv");
    size_t const mesh = FindChunk(good, CEditQMesh::kChunkID, 37 + 16);
    ASSERT_NE(mesh, std::string::npos);
    // A point count larger than its chunk: the mesh (4, below 1) is lost,
    // and the items around it stay.
    Bytes bytes = good;
    // The point count lies four bytes into the mesh's core, after its 16-byte header. The chunk's
    // own size stays correct, so the loader can still find the item that follows.
    PutLE32(bytes, mesh + 20, 0x7FFFFFFF);

    scene.EmptyScene(true);
    for (long id = 1; id <= 5; ++id)
        AddTestItem(scene, id);
    // With no answers scripted, each message box leaves a "no answer to" line in the trace, which
    // is how the boxes are counted below.
    ScriptedAnswers noAnswers({});
    TraceRecorder trace;
    SFile file;
    ASSERT_TRUE(file.OpenMemory(bytes.data(), bytes.size()));
    ASSERT_TRUE(scene.LoadDocument(&file, CScene::ELoad::Merge));
    CScene::SLoadReport const& report = scene.GetLastLoadReport();
    EXPECT_EQ(report.objectsRead, 4);
    EXPECT_EQ(report.objectsLost, 1);
    // The reported byte must fall inside the mesh's chunk, after its start and before its end; the
    // exact place is left open.
    EXPECT_GT(report.damagedAt, static_cast<long long>(mesh));
    EXPECT_LT(report.damagedAt, static_cast<long long>(mesh + GetLE32(good, mesh + 8)));
    EXPECT_EQ(report.repairs, 0);
    // Items 1 to 5 were there before. The file's 1, 2, 3 and 5 become 6, 7, 8 and 9, with the
    // chain 6, 7, 8 kept; the lost mesh takes no number.
    EXPECT_EQ(TreeParents(scene), (std::map<long, long>{
                                      {1, -1}, {2, -1}, {3, -1}, {4, -1}, {5, -1}, {6, -1}, {7, 6}, {8, 7}, {9, -1}}));
    EXPECT_EQ(trace.Count("SMessageBox: no answer to"), 1);
    EXPECT_EQ(trace.Count("Morva opened what was whole of this document: 4 objects. 1 object could not be read. "
                          "The document has a damaged chunk at byte " + std::to_string(report.damagedAt) + "."),
              2);
}

namespace {

// Past the strings of a chunk core that starts with a 16-bit count of them.
size_t SkipStrings(Bytes const& b, size_t at)
{
    // The count is stored low byte first, and each string is one length byte followed by its text.
    // Two strings of lengths 3 and 0 move the position by 2 + 4 + 1 = 7.
    unsigned const n = unsigned(b[at]) | unsigned(b[at + 1]) << 8;
    at += 2;
    for (unsigned i = 0; i < n; ++i)
        at += 1 + b[at];
    return at;
}

// Past the maps of a material core: a 16-bit count of (index, name) pairs.
size_t SkipMaps(Bytes const& b, size_t at)
{
    // Each pair is a four-byte index, a length byte and the name, so the length is found at at +
    // 4. One map with a five-letter name takes 2 + 4 + 1 + 5 = 12 bytes.
    unsigned const n = unsigned(b[at]) | unsigned(b[at + 1]) << 8;
    at += 2;
    for (unsigned i = 0; i < n; ++i)
        at += 4 + 1 + b[at + 4];
    return at;
}

} // namespace

TEST_F(SceneFileTest, DocumentsWithValuesToRepairOpenAndSayHowMany)
{
    RegisterBoneItems();
    float const nan = std::nanf("");
    struct Case {
        char const* what;
        std::function<void(CScene&)> make;         // the document, in memory
        // For values that are changed in the saved file and not through the item. Null means the
        // document is loaded just as it was saved.
        std::function<void(Bytes&)> patch;         // then the saved bytes, if at all
        int repairs;
        std::function<void(CScene&)> check;        // what the open scene holds
    };
    // Both helpers return the start of the core, past the 16-byte header. The patches then skip
    // the variable-length part and write two bytes beyond it, so they hold whatever the names'
    // lengths are.
    auto firstMaterial = [](Bytes const& b) { return FindChunk(b, CMaterial::kChunkID, 37 + 16) + 16; };
    auto firstProperties = [](Bytes const& b) { return FindChunk(b, CObjProperties::kChunkID, 37 + 16) + 16; };
    Case const cases[] = {
        {"layer 40",
         [](CScene& s) {
             AddTestItem(s, 1);
             s.Select(s.LookUpEditItem(1));
             // The old layer bits are cleared first, or they would mix with the new ones. Layer 40
             // is stored as it is and must come back as 31.
             s.LookUpEditItem(1)->SetFlags((s.LookUpEditItem(1)->GetFlags() & ~EF_LAYER_MASK) | (40u << EF_LAYER_SHIFT));
         },
         nullptr, 1, [](CScene& s) { EXPECT_EQ(s.LookUpEditItem(1)->GetLayer(), 31); }},
        {"a vertex that is not a number",
         [&](CScene& s) {
             CEditQMesh mesh;
             MakeGrid(mesh, 3);
             // Point 4 is the middle of the 3 by 3 grid. Its neighbour, point 5, is checked as
             // well, to show that the repair does not reach beyond the bad value.
             mesh.Points()[4].base = CVec3(1, nan, 2);
             mesh.GetGroup().SetItemID(1);
             s.AddItem(&mesh);
         },
         nullptr, 1,
         [](CScene& s) {
             auto* mesh = dynamic_cast<CEditQMesh*>(s.LookUpEditItem(1));
             ASSERT_NE(mesh, nullptr);
             EXPECT_EQ(mesh->Points()[4].base, CVec3(1, 0, 2)); // only the bad component
             EXPECT_EQ(mesh->Points()[5].base, CVec3(2, 1, 0.5f));
         }},
        {"colour index 2", [](CScene& s) { AddTestItem(s, 1); },
         [&](Bytes& b) { PutLE32(b, SkipMaps(b, firstMaterial(b)) + 2, 2); }, 1,
         [](CScene& s) { EXPECT_EQ(s.GetNumItems(), 1); }},
        {"300 segments", [](CScene& s) { AddTestItem(s, 1); },
         [&](Bytes& b) { PutLE32(b, SkipStrings(b, firstProperties(b)) + 2, 300); }, 1,
         [](CScene& s) { EXPECT_EQ(s.LookUpEditItem(1)->GetProperties().GetNumMeshSegments(), 256); }},
        {"20,000 keys",
         [](CScene& s) {
             CEditBone bone;
             bone.GetGroup().SetItemID(1);
             bone.GetKeys().resize(20000);
             // A mark in the last key that is checked shows that the keys at the front are kept
             // and the surplus is cut from the end. The whole cut counts as one repair, not one
             // per key.
             bone.GetKeys()[9999].m[12] = 7.0f;
             s.AddItem(&bone);
         },
         nullptr, 1,
         [](CScene& s) {
             auto* bone = dynamic_cast<CEditBone*>(s.LookUpEditItem(1));
             ASSERT_NE(bone, nullptr);
             ASSERT_EQ(bone->GetKeys().size(), size_t(kMaxKeyFrames));
             EXPECT_EQ(bone->GetKeys()[9999].m[12], 7.0f);
         }},
        {"a loop of parents",
         [](CScene& s) {
             // Items 1 and 2 name each other and 3 names itself, so each of the three loses its
             // parent and counts as a repair. Item 4 only hangs below the loop and keeps its link
             // to 1.
             AddTestItem(s, 1, 2);
             AddTestItem(s, 2, 1);
             AddTestItem(s, 3, 3);
             AddTestItem(s, 4, 1);
         },
         nullptr, 3,
         [](CScene& s) {
             for (long id : {1, 2, 3})
                 EXPECT_EQ(s.LookUpEditItem(id)->GetParentID(), -1) << id;
             EXPECT_EQ(TreeParents(s), (std::map<long, long>{{1, -1}, {2, -1}, {3, -1}, {4, 1}}));
         }},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        scene.EmptyScene(true);
        c.make(scene);
        Bytes bytes = Save("repair.mrv");
        if (c.patch) {
            c.patch(bytes);
            WriteAll(Path("repair.mrv"), bytes);
        }
        // An item the file does not hold; it must be gone after the load, which shows that a
        // repaired document still replaces the scene.
        AddTestItem(scene, 99);
        ScriptedAnswers noAnswers({});
        TraceRecorder trace;
        ASSERT_TRUE(scene.OpenChunkerFile(Path("repair.mrv").c_str()));
        EXPECT_EQ(scene.GetLastLoadRepairs(), c.repairs);
        EXPECT_EQ(scene.LookUpEditItem(99), nullptr);
        // The user hears of it once, after the load.
        EXPECT_EQ(trace.Count("SMessageBox: no answer to"), 1);
        EXPECT_EQ(trace.Count(std::to_string(c.repairs) + (c.repairs == 1 ? " value in this document" : " values in this document")), 2);
        c.check(scene);

        // What was repaired saves as it now is and opens cleanly.
        Save("repaired.mrv");
        // Without this the messages of the first load would be counted again.
        trace.Clear();
        ASSERT_TRUE(scene.OpenChunkerFile(Path("repaired.mrv").c_str()));
        EXPECT_EQ(scene.GetLastLoadRepairs(), 0);
        EXPECT_EQ(trace.Count("SMessageBox"), 0);
        c.check(scene);
    }
}

TEST_F(SceneFileTest, AParentThatNamesNoItemIsNoneAndNoNewIDMakesOneOfIt)
{
    // Item 1's parent 4 was deleted before the save; then its own ID is
    // lost, and the load numbers it above every ID and every parent named.
    AddTestItem(scene, 1, 4);
    AddTestItem(scene, 3, 1);
    AddTestItem(scene, 2, 7);
    Bytes bytes = Save("orphans.mrv");
    size_t const group = FindChunk(bytes, CEditGroup::kChunkID, 37 + 16);
    ASSERT_NE(group, std::string::npos);
    // The first word of the group's core is the item's ID, and the first group belongs to item 1.
    // Setting it to -1 leaves the item without one.
    PutLE32(bytes, group + 16, uint32_t(-1));
    for (CScene::ELoad how : {CScene::ELoad::Open, CScene::ELoad::Append}) {
        scene.EmptyScene(true);
        SFile file;
        ASSERT_TRUE(file.OpenMemory(bytes.data(), bytes.size()));
        ASSERT_TRUE(scene.LoadDocument(&file, how));
        // The highest ID is 3 and the highest parent named is 7, so the new ID is 8. Going by IDs
        // alone would give 4, and the item would become its own parent. Links to absent items are
        // not counted as repairs.
        EXPECT_EQ(scene.GetLastLoadRepairs(), 0);
        EXPECT_EQ(TreeParents(scene), (std::map<long, long>{{2, -1}, {3, -1}, {8, -1}}));
        // All keep the parents they name, as stored.
        EXPECT_EQ(scene.LookUpEditItem(8)->GetParentID(), 4);
        EXPECT_EQ(scene.LookUpEditItem(3)->GetParentID(), 1);
        EXPECT_EQ(scene.LookUpEditItem(2)->GetParentID(), 7);
    }
}

TEST_F(SceneFileTest, StoredValuesOutsideTheirControlsRangeAreBroughtIntoItAndCounted)
{
    struct Case {
        std::string what;
        std::function<void(CEditItem&)> store; // the value as the document holds it
        std::function<void(CEditItem&)> check; // as it opens
        int repairs;
    };
    std::vector<Case> cases;
    // Each tuning value past either end of its slider comes back at that
    // end; the displacement, which scaling an item multiplies, as stored.
    for (long i = 0; i < NUM_OPF; ++i) {
        OPF_RANGE const range = gOPFRange[i];
        for (float stored : {range.max + 1.0f, range.min - 1.0f, 1e30f, -1e30f, range.max, range.min}) {
            bool const inside = stored >= range.min && stored <= range.max;
            // For the smoothing, whose upper end is 1, a stored 2 is expected back as 1. The ends
            // themselves count as inside and need no repair.
            float const expected = i == OPF_DISPLACEMENT || inside ? stored : stored > range.max ? range.max : range.min;
            // The lambdas run after this loop has ended, so they capture the index and values by
            // copy.
            cases.push_back({std::string(gOPFTip[i]) + " " + std::to_string(stored),
                             [=](CEditItem& item) { item.GetProperties().SetOPF(i, stored); },
                             [=](CEditItem& item) { EXPECT_EQ(item.GetProperties().GetOPF(i), expected); },
                             i == OPF_DISPLACEMENT || inside ? 0 : 1});
        }
    }
    cases.push_back({"colours past 0..1",
                     [](CEditItem& item) {
                         // Three components are out of range but two repairs are expected, because
                         // the count goes by colour: 2 and -1 in the first are one repair, 7 in
                         // the second is the other.
                         item.GetOwnMaterial().SetColour(0, CVec4(2.0f, -1.0f, 0.5f, 1.0f));
                         item.GetOwnMaterial().SetColour(1, CVec4(0.25f, 0.5f, 0.75f, 7.0f));
                     },
                     [](CEditItem& item) {
                         EXPECT_EQ(item.GetOwnMaterial().GetColour(0), CVec4(1.0f, 0.0f, 0.5f, 1.0f));
                         EXPECT_EQ(item.GetOwnMaterial().GetColour(1), CVec4(0.25f, 0.5f, 0.75f, 1.0f));
                     },
                     2});
    cases.push_back({"1000 displacement passes", [](CEditItem& item) { item.GetProperties().SetWord1(1000); },
                     [](CEditItem& item) {
                         EXPECT_EQ(item.GetProperties().GetWord1(), CTriMesh::kMaxDisplacementPasses);
                     },
                     1});
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        scene.EmptyScene(true);
        // Relies on the setters keeping a value as given; if they clamped it, the file would hold
        // nothing to repair.
        c.store(*AddTestItem(scene, 1));
        Save("values.mrv");
        ScriptedAnswers noAnswers({});
        TraceRecorder trace;
        ASSERT_TRUE(scene.OpenChunkerFile(Path("values.mrv").c_str()));
        EXPECT_EQ(scene.GetLastLoadRepairs(), c.repairs);
        EXPECT_EQ(trace.Count("SMessageBox: no answer to"), c.repairs > 0 ? 1 : 0);
        c.check(*scene.LookUpEditItem(1));
        // Brought into range, it saves and opens as it is.
        Save("values.mrv");
        ASSERT_TRUE(scene.OpenChunkerFile(Path("values.mrv").c_str()));
        EXPECT_EQ(scene.GetLastLoadRepairs(), 0);
        c.check(*scene.LookUpEditItem(1));
    }
}

TEST_F(SceneFileTest, ASmoothingFarPastItsSliderLeavesTheSurfaceWhereItWas)
{
    // Far past it, and past it by as much as grows a cube a million times.
    for (float stored : {1e30f, 100.0f}) {
        SCOPED_TRACE(stored);
        scene.EmptyScene(true);
        CEditQMesh mesh;
        MakeGrid(mesh, 5);
        mesh.GetGroup().SetItemID(1);
        mesh.GetProperties().SetOPF(OPF_SMOOTH, stored);
        scene.AddItem(&mesh);
        Save("smooth.mrv");
        ScriptedAnswers noAnswers({});
        ASSERT_TRUE(scene.OpenChunkerFile(Path("smooth.mrv").c_str()));
        CEditItem* item = scene.LookUpEditItem(1);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->GetProperties().GetOPF(OPF_SMOOTH), 1.0f);
        item->Rebuild();
        CTriMesh* surface = item->GetTriMesh();
        ASSERT_NE(surface, nullptr);
        // An empty surface would pass the loop below without a single check.
        ASSERT_GT(surface->GetVertexCount(), 0);
        // The grid spans 0..4 and bends up to 4: full smoothing stays inside.
        for (long i = 0; i < surface->GetVertexCount(); ++i) {
            // One pair of bounds serves all three axes because height also runs from 0 to 0.25 * 4
            // * 4 = 4. The comparison is false for a value that is not a number, so that fails as
            // well.
            CVec3 const& p = surface->GetVertices()[i].position;
            for (float v : {p.x, p.y, p.z})
                ASSERT_TRUE(v >= -0.01f && v <= 4.01f) << i << ": " << p.x << ", " << p.y << ", " << p.z;
        }
    }
}

TEST_F(SceneFileTest, SavingBesideACaseVariantLeavesBothDocuments)
{
    AddTestItem(scene, 1);
    // Needs a file system that tells case apart. The second save has one item more, so the two
    // documents differ and an overwritten one would be noticed.
    Bytes const one = Save("Model.mrv");
    AddTestItem(scene, 2);
    Bytes const two = Save("model.mrv");
    EXPECT_NE(one, two);
    EXPECT_EQ(ReadAll(Path("Model.mrv")), one);
    EXPECT_EQ(ReadAll(Path("model.mrv")), two);
    // Opening still finds a document by a name that differs only in case.
    std::filesystem::remove(Path("model.mrv"));
    // Only Model.mrv is left, and its single item shows that it was the one opened.
    ASSERT_TRUE(scene.OpenChunkerFile(Path("MODEL.mrv").c_str()));
    EXPECT_EQ(scene.GetNumItems(), 1);
}

TEST_F(SceneFileTest, FailedSaveLeavesTheOldDocument)
{
    Bytes const old = Save("doc.mrv");
    AddDocument();

    EXPECT_FALSE(scene.SaveChunkerFile(Path("no-such-folder/doc.mrv").c_str()));

    // A disk that fills up part way: the file size limit stops the writes.
    struct rlimit saved;
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    // By default this signal ends the process when a write passes the limit. Ignored, the write
    // fails with an error instead, which the save has to notice.
    auto const oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = saved;
    // The thumbnail alone takes 36,884 bytes, so the limit is hit part way through. Only the soft
    // limit is lowered, so it can be raised again without privileges.
    small.rlim_cur = 4096;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    // The result is kept and checked later, once the limit and the signal handler are back, so
    // that they do not affect the test's own output.
    bool const saved1 = scene.SaveChunkerFile(Path("doc.mrv").c_str());
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_FALSE(saved1);
    EXPECT_EQ(ReadAll(Path("doc.mrv")), old);
    // Nothing left behind beside it but the default maps.
    for (auto const& entry : std::filesystem::directory_iterator(folder.Dir())) {
        std::string const name = entry.path().filename().string();
        EXPECT_TRUE(name == "doc.mrv" || name.find("_default") != std::string::npos
                    || name.find("maps_") == 0)
            << name;
    }
}

TEST(ThumbnailTest, SamplesTheMiddleOfTheFrameOrItsUpperRightQuarter)
{
    // Each source pixel holds its own column and row.
    uint32_t const W = 200, H = 100;
    // Columns go up to 199 and rows up to 99, so both fit in a byte and a sampled pixel tells
    // where it came from.
    std::vector<unsigned char> frame(W * H * 4);
    for (uint32_t y = 0; y < H; ++y)
        for (uint32_t x = 0; x < W; ++x) {
            unsigned char* p = &frame[(y * W + x) * 4];
            p[0] = static_cast<unsigned char>(x);
            p[1] = static_cast<unsigned char>(y);
            p[2] = 7;
            p[3] = 9;
        }
    std::vector<unsigned char> out(96 * 96 * 4);
    auto at = [&](int r, int c) { return std::make_pair(int(out[(r * 96 + c) * 4]), int(out[(r * 96 + c) * 4 + 1])); };

    // The middle three quarters of the width and the full height are spread over 96 by 96. Column
    // 48 comes from 25 + 48 * 150 / 96 = 100, and row 95 from 95 * 100 / 96 = 98, rounded down.
    CThumbnail::Sample(frame.data(), W, H, int32_t(W * 4), false, out.data());
    EXPECT_EQ(at(0, 0), std::make_pair(25, 0));    // an eighth in from the left
    EXPECT_EQ(at(95, 95), std::make_pair(173, 98)); // and from the right
    EXPECT_EQ(at(48, 48), std::make_pair(100, 50));
    EXPECT_EQ(out[2], 7);
    EXPECT_EQ(out[3], 9);

    // The same rule within the quarter that starts at x = 100 and is 100 by 50: an eighth in gives
    // 112, the last column 112 + 95 * 75 / 96 = 186, and the last row 95 * 50 / 96 = 49.
    CThumbnail::Sample(frame.data(), W, H, int32_t(W * 4), true, out.data());
    EXPECT_EQ(at(0, 0), std::make_pair(112, 0));
    EXPECT_EQ(at(95, 95), std::make_pair(186, 49));
}

TEST(ThumbnailTest, ReadsWhatItWroteAndRefusesSizesTheChunkCannotHold)
{
    CThumbnail thumbnail;
    char path[] = "/tmp/morva-thumbnail-XXXXXX";
    int fd = ::mkstemp(path);
    ASSERT_GE(fd, 0);
    ::close(fd);
    SFile out;
    ASSERT_TRUE(out.Open(path, SFile::modeWrite));
    // Written alone, the chunk starts at byte 0, which puts its width and height at byte 16 for
    // the changes below.
    ASSERT_TRUE(thumbnail.SaveChunk(&out));
    ASSERT_EQ(out.Close(), 0);

    CThumbnail back;
    SFile in;
    ASSERT_TRUE(in.Open(path, SFile::modeRead));
    EXPECT_TRUE(back.RestoreChunk(&in));
    EXPECT_EQ(back.GetWidth(), 96);
    EXPECT_EQ(back.GetHeight(), 96);
    EXPECT_EQ(back.GetPixels(), thumbnail.GetPixels());
    in.Close();

    std::filesystem::path const file(path);
    Bytes bytes = ReadAll(file);
    // The low half is the width and the high half the height: 97 by 96, then 96 by 97, each just
    // too large for the stored pixels. The first has 65,535 for both, whose byte count does not
    // fit in 32 bits.
    for (uint32_t size : {0xFFFFFFFFu, 0x00600061u, 0x00610060u}) {
        PutLE32(bytes, 16, size);
        WriteAll(file, bytes);
        SFile bad;
        ASSERT_TRUE(bad.Open(path, SFile::modeRead));
        EXPECT_FALSE(back.RestoreChunk(&bad)) << std::hex << size;
        // The thumbnail held a good picture from the read above, so a refused chunk must also drop
        // the old pixels.
        EXPECT_TRUE(back.GetPixels().empty());
    }
    ::unlink(path);
}
