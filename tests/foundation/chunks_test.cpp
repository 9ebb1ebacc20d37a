/*
 * Writes small trees of chunks to a scratch file, checks the header words byte by byte, and reads
 * the trees back whole, in part, damaged or nested too deep. Node plays both sides: SaveChunk
 * calls its save overrides, and RestoreChunk on a bare Node grows a new tree through
 * GetSubChunkReader. One ReadPlan, shared by pointer down the tree, steers what is read. Describe
 * turns a tree into text, so a round trip is judged by comparing strings. The damage and nesting
 * tests build their bytes first and read them through OpenMemory.
 */
#include "foundation/ByteOrder.h"
#include "foundation/Chunk.h"
#include "foundation/SArchive.h"
#include "foundation/SFile.h"
#include "support/TraceRecorder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<unsigned char>;

// How a test tree reads: which ids it claims, and how many core bytes it
// takes (all of them when negative).
struct ReadPlan {
    std::set<uint32_t> known;
    long long coreBytes = -1;
};

// A stored object with raw core bytes and children.
class Node : public CChunker {
public:
    // The plan is borrowed and must outlive the whole tree. Without one a node takes its full core
    // and claims no children.
    explicit Node(uint32_t id, std::string core = {}, ReadPlan const* plan = nullptr)
        : m_id(id), m_core(std::move(core)), m_plan(plan) {}

    // The child inherits the plan, so it holds at every depth. The returned reference survives
    // later Adds: the vector may regrow, but it moves the owning pointers and not the nodes.
    Node& Add(uint32_t id, std::string core = {})
    {
        m_children.push_back(std::make_unique<Node>(id, std::move(core), m_plan));
        return *m_children.back();
    }

    uint32_t GetChunkID() const override { return m_id; }
    uint32_t GetVersion() const override { return 1; }
    void InternalSaveCore(SFile* file) override
    {
        file->Write(m_core.data(), static_cast<long>(m_core.size()));
    }
    void InternalRestoreCore(SFile* file) override
    {
        // Taking everything relies on BytesLeft counting to the end of this core and not of the
        // file; otherwise the children's headers would land in m_core.
        long long n = m_plan && m_plan->coreBytes >= 0 ? m_plan->coreBytes : file->BytesLeft();
        std::string core(static_cast<size_t>(n), '\0');
        // An empty core needs no Read. After a failed Read m_core keeps its old value, so
        // half-read bytes never show in Describe.
        if (n == 0 || file->Read(&core[0], static_cast<unsigned int>(n)))
            m_core = core;
    }
    void InternalSaveSubChunks(SFile* file) override
    {
        for (auto& child : m_children)
            child->SaveChunk(file);
    }
    CChunker* GetSubChunkReader(uint32_t id, uint32_t) override
    {
        // Null declines the chunk, and its whole subtree goes with it: a known id inside an
        // unclaimed chunk is not found either.
        if (!m_plan || !m_plan->known.count(id))
            return nullptr;
        // The node joins the tree before its content is read, so a child whose restore then fails
        // still stands in m_children. Repeated ids each get a node of their own.
        return &Add(id);
    }
    void PostRestoreAction() override { ++m_posts; }

    // "id:core(children)" for the whole tree.
    std::string Describe() const
    {
        std::string text = std::to_string(m_id) + ":" + m_core;
        if (!m_children.empty()) {
            text += "(";
            // The comparison is of owning pointers, so just the last child goes without a space:
            // "1:root(10:first(10:gc) 11:second)".
            for (auto const& child : m_children)
                text += child->Describe() + (child == m_children.back() ? "" : " ");
            text += ")";
        }
        return text;
    }
    int Posts() const { return m_posts; }

private:
    uint32_t m_id;
    std::string m_core;
    ReadPlan const* m_plan;
    std::vector<std::unique_ptr<Node>> m_children;
    int m_posts = 0;
};

class ChunksTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp writes the chosen name over the X's, so this must be a writable array and not a
        // pointer to a literal.
        char pattern[] = "/tmp/morva-chunks-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        m_dir = pattern;
        m_path = (m_dir / "tree.bin").string();
    }
    void TearDown() override { fs::remove_all(m_dir); }

    // Returns the file's bytes and leaves the file at m_path for the test to open again; a later
    // call replaces it.
    Bytes SaveTree(Node& root)
    {
        SFile file;
        EXPECT_TRUE(file.Open(m_path.c_str(), SFile::modeWrite));
        EXPECT_TRUE(root.SaveChunk(&file));
        EXPECT_EQ(file.GetPosition(), file.Seek(0, 2));
        EXPECT_EQ(file.Close(), 0);
        // Read with the standard library after Close, so the layout checks do not lean on SFile's
        // own reading.
        std::ifstream in(m_path, std::ios::binary);
        return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }

    // Offsets count from the start of a chunk: 0 holds the id, 4 the version, 8 the size of the
    // chunk with its subtree, 12 the distance to its first sub-chunk. The words may lie unaligned,
    // as at 26, so they go through the byte-wise helpers.
    static uint32_t Word(Bytes const& b, size_t at) { return S_LoadLE32(b.data() + at); }
    static void SetWord(Bytes& b, size_t at, uint32_t v) { S_StoreLE32(b.data() + at, v); }

    fs::path m_dir;
    std::string m_path;
};

TEST_F(ChunksTest, HeadersCoverExactlyTheirSubtree)
{
    // A 10-byte core with one child of a 4-byte core.
    Node parent(0xED170001, "0123456789");
    parent.Add(0x23010001, "abcd");
    Bytes b = SaveTree(parent);
    // 16 + 10 for the parent's header and core, then 16 + 4 for the child: 46. The child therefore
    // starts at 26, which is also the parent's sub-chunk offset.
    ASSERT_EQ(b.size(), 46u);
    EXPECT_EQ(Word(b, 0), 0xED170001u);
    EXPECT_EQ(Word(b, 4), 1u);
    EXPECT_EQ(Word(b, 8), 46u);
    EXPECT_EQ(Word(b, 12), 26u);
    EXPECT_EQ(std::string(b.begin() + 16, b.begin() + 26), "0123456789");
    EXPECT_EQ(Word(b, 26), 0x23010001u);
    EXPECT_EQ(Word(b, 34), 20u);
    // A chunk without children has a sub-chunk offset equal to its size.
    EXPECT_EQ(Word(b, 38), 20u);

    Node empty(7);
    b = SaveTree(empty);
    ASSERT_EQ(b.size(), 16u);
    EXPECT_EQ(Word(b, 8), 16u);
    EXPECT_EQ(Word(b, 12), 16u);

    // Three levels: every size covers its own subtree, and only that.
    Node top(1, "t");
    Node& middle = top.Add(2, "mm");
    middle.Add(3, "bbb");
    top.Add(4);
    b = SaveTree(top);
    // The chunks start at 0, 17, 35 and 54. The middle one covers itself and its child, 18 + 19 =
    // 37, and not its sibling at 54.
    ASSERT_EQ(b.size(), 17u + 18 + 19 + 16);
    EXPECT_EQ(Word(b, 8), 70u);
    EXPECT_EQ(Word(b, 12), 17u);
    EXPECT_EQ(Word(b, 17 + 8), 37u);
    EXPECT_EQ(Word(b, 17 + 12), 18u);
    EXPECT_EQ(Word(b, 35 + 8), 19u);
    EXPECT_EQ(Word(b, 35 + 12), 19u);
    EXPECT_EQ(Word(b, 54 + 8), 16u);
}

TEST_F(ChunksTest, UnknownChunksAreSkippedAndShortCoreReadsStillFindSubChunks)
{
    Node root(1, "root core");
    root.Add(10, "first").Add(10, "grandchild");
    root.Add(99, "unknown").Add(10, "inside the unknown");
    root.Add(11, "second");
    SaveTree(root);
    std::string const written = root.Describe();

    // Everything known: the tree comes back whole.
    ReadPlan all{{10, 11, 99}};
    SFile file;
    ASSERT_TRUE(file.Open(m_path.c_str(), SFile::modeRead));
    Node back(1, "", &all);
    EXPECT_TRUE(back.RestoreChunk(&file));
    EXPECT_EQ(back.Describe(), written);
    // The root's own action runs once; the children's calls are counted in their own nodes.
    EXPECT_EQ(back.Posts(), 1);
    EXPECT_EQ(file.Repairs(), 0);
    EXPECT_EQ(file.GetPosition(), file.GetLength());
    file.Close();

    // The unknown chunk between two known ones goes, and cores read 3 bytes of
    // theirs: the sub-chunks are found all the same.
    ReadPlan partial{{10, 11}, 3};
    ASSERT_TRUE(file.Open(m_path.c_str(), SFile::modeRead));
    Node skipped(1, "", &partial);
    EXPECT_TRUE(skipped.RestoreChunk(&file));
    // Each core is cut to 3 bytes, "root core" to "roo". The reader must go on from the header's
    // sub-chunk offset, not from where the core read stopped. Chunk 99 takes its inner 10 with it,
    // although 10 is a known id.
    EXPECT_EQ(skipped.Describe(), "1:roo(10:fir(10:gra) 11:sec)");
    EXPECT_EQ(file.Repairs(), 1); // the unknown chunk, counted and read past
    EXPECT_EQ(file.GetPosition(), file.GetLength());

    // Peeking leaves the file where it was.
    ASSERT_EQ(file.Seek(0, 0), 0);
    uint32_t id = 0, version = 0;
    long long next = 0;
    EXPECT_TRUE(CHR_PeekHeader(&id, &version, &next, &file));
    EXPECT_EQ(id, 1u);
    EXPECT_EQ(version, 1u);
    // The root chunk spans the whole file, so what follows it is the file's end.
    EXPECT_EQ(next, file.GetLength());
    EXPECT_EQ(file.GetPosition(), 0);
    file.Close();
}

TEST_F(ChunksTest, LargeChunksPatchAndReadAcrossTheFileWindow)
{
    // Cores larger than the file's 64 KiB window, so headers are patched and
    // read back after their bytes have left it.
    Node root(1, std::string(70000, 'r'));
    root.Add(10, std::string(50000, 'a')).Add(10, "g");
    root.Add(11, std::string(200000, 'b'));
    root.Add(10, "tail");
    Bytes b = SaveTree(root);
    // The starts come to 70016, 120049 and 320065. The 17 is the grandchild "g", header and one
    // byte, which lies inside the first child and so counts in its size of 50033.
    size_t const first = 16 + 70000, second = first + 16 + 50000 + 17, third = second + 16 + 200000;
    ASSERT_EQ(b.size(), third + 20);
    EXPECT_EQ(Word(b, 8), b.size());
    EXPECT_EQ(Word(b, 12), first);
    EXPECT_EQ(Word(b, first + 8), 50033u);
    EXPECT_EQ(Word(b, first + 12), 50016u);
    EXPECT_EQ(Word(b, second + 8), 200016u);
    EXPECT_EQ(Word(b, third + 8), 20u);

    ReadPlan all{{10, 11}};
    SFile file;
    ASSERT_TRUE(file.Open(m_path.c_str(), SFile::modeRead));
    Node back(1, "", &all);
    EXPECT_TRUE(back.RestoreChunk(&file));
    // Compared as a bool, so that a failure does not print two strings of some 320,000 characters.
    EXPECT_TRUE(back.Describe() == root.Describe());
    file.Close();
}

TEST_F(ChunksTest, CoresReadThroughArchivesStopAtTheirOwnEnd)
{
    // A core that reads more than was written gets nothing of its sub-chunks.
    struct Greedy : CChunker {
        uint32_t GetChunkID() const override { return 5; }
        uint32_t GetVersion() const override { return 1; }
        // Stores one float, 4 bytes, where the restore asks for two. The temporary archive ends
        // with this statement, before any sub-chunk is written.
        void InternalSaveCore(SFile* file) override { SArchive(file, SArchive::store) << 1.5f; }
        void InternalRestoreCore(SFile* file) override
        {
            SArchive ar(file, SArchive::load);
            ar >> a >> b;
            left = ar.BytesLeft();
        }
        void InternalSaveSubChunks(SFile* file) override { child.SaveChunk(file); }
        CChunker* GetSubChunkReader(uint32_t id, uint32_t) override { return id == 6 ? &child : nullptr; }
        // The starting values differ from the expected ones, so the 0 in b and the 0 in left must
        // come from the read.
        float a = 0, b = 7;
        long long left = -1;
        Node child{6, "kid"};
    } greedy;
    SFile file;
    ASSERT_TRUE(file.Open(m_path.c_str(), SFile::modeWrite));
    ASSERT_TRUE(greedy.SaveChunk(&file));
    file.Close();

    ASSERT_TRUE(file.Open(m_path.c_str(), SFile::modeRead));
    TraceRecorder trace;
    Greedy back;
    // Clears the default "kid", so the text found later can come only from the file. The child is
    // restored even though the parent's restore reports failure.
    back.child = Node(6);
    EXPECT_FALSE(back.RestoreChunk(&file));  // the over-read marks the chunk bad
    EXPECT_EQ(back.a, 1.5f);
    EXPECT_EQ(back.b, 0.0f);
    EXPECT_EQ(back.left, 0);
    EXPECT_EQ(back.child.Describe(), "6:kid");
    EXPECT_EQ(trace.Asserts(), 1);
    file.Close();
}

// The bytes of a small tree and where its headers start.
struct Sample {
    Bytes bytes;
    size_t root = 0, first = 0, grandchild = 0, second = 0;
};

TEST_F(ChunksTest, DamagedFilesEndCleanlyAndSaySo)
{
    Node root(1, "root");
    root.Add(10, "first").Add(10, "gc");
    root.Add(11, "second");
    Sample s;
    s.bytes = SaveTree(root);
    // Each start is the previous one plus a 16-byte header and its core: 20, 41 and 59, in a file
    // of 81 bytes. The check on id 11 below guards this sum.
    s.first = 16 + 4;
    s.grandchild = s.first + 16 + 5;
    s.second = s.grandchild + 16 + 2;
    ASSERT_EQ(Word(s.bytes, s.second), 11u);

    // The break belongs to the header that makes the false claim, not to the place where bytes run
    // out: "truncated" keeps 40 bytes, but the root still claims 81, so the break is at 0.
    struct Case {
        char const* name;
        std::function<void(Bytes&)> damage;
        size_t breakAt;  // the header the file names as the first break
    } const cases[] = {
        {"short header", [](Bytes& b) { b.resize(10); }, 0},
        {"zeroed headers", [](Bytes& b) { std::fill(b.begin(), b.end(), 0); }, 0},
        {"size below 16", [](Bytes& b) { SetWord(b, 8, 8); }, 0},
        {"size past the file", [](Bytes& b) { SetWord(b, 8, 1000); }, 0},
        {"sub-chunk offset below 16", [](Bytes& b) { SetWord(b, 12, 4); }, 0},
        {"sub-chunk offset past size", [](Bytes& b) { SetWord(b, 12, Word(b, 8) + 1); }, 0},
        {"truncated", [](Bytes& b) { b.resize(b.size() / 2); }, 0},
        {"child past parent",
         [&](Bytes& b) {
             b.resize(b.size() + 64, 0);  // the file still holds the child
             // The last child's size goes from 22 to 54, so it ends at 113: inside the grown file
             // of 145 bytes but past the root's end at 81. That leaves the parent's bound as the
             // one broken.
             SetWord(b, s.second + 8, Word(b, s.second + 8) + 32);
         },
         s.second},
        {"child size zero", [&](Bytes& b) { SetWord(b, s.first + 8, 0); }, s.first},
        {"child sub-chunk offset bad", [&](Bytes& b) { SetWord(b, s.first + 12, 3); }, s.first},
        {"grandchild past child", [&](Bytes& b) { SetWord(b, s.grandchild + 8, 40); }, s.grandchild},
        {"header cut by the parent's end",
         [&](Bytes& b) {
             // The parent ends 8 bytes into its last child's header.
             SetWord(b, 8, static_cast<uint32_t>(s.second + 8));
         },
         s.second},
    };
    ReadPlan plan{{10, 11}};
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh copy for each case, so damage does not add up; it stays alive until the file
        // over it is closed.
        Bytes b = s.bytes;
        c.damage(b);
        SFile file;
        ASSERT_TRUE(file.OpenMemory(b.data(), b.size()));
        TraceRecorder trace;
        Node back(1, "", &plan);
        EXPECT_FALSE(back.RestoreChunk(&file));
        EXPECT_GE(trace.Count("Chunk: "), 1);
        EXPECT_EQ(file.FirstBreakAt(), static_cast<long long>(c.breakAt));
        // Even after a bad size the position must stay within the file.
        EXPECT_GE(file.GetPosition(), 0);
        EXPECT_LE(file.GetPosition(), static_cast<long long>(b.size()));
        file.Close();
    }

    // The good file still reads, and a peek at a bad header notes no break.
    SFile file;
    ASSERT_TRUE(file.OpenMemory(s.bytes.data(), s.bytes.size()));
    Node back(1, "", &plan);
    EXPECT_TRUE(back.RestoreChunk(&file));
    EXPECT_EQ(back.Describe(), root.Describe());
    EXPECT_EQ(file.FirstBreakAt(), -1);
    // Four bytes from the end no 16-byte header fits, so the peek must refuse without counting a
    // read error.
    file.Seek(s.bytes.size() - 4, 0);
    EXPECT_FALSE(CHR_PeekHeader(nullptr, nullptr, nullptr, &file));
    EXPECT_EQ(file.ReadErrors(), 0);
    EXPECT_EQ(file.FirstBreakAt(), -1);
}

TEST_F(ChunksTest, NestingIsCapped)
{
    // Chunks nested far deeper than any document, each claimed by its parent.
    int const levels = 5000;
    // Each chunk is a bare header whose size runs to the end of the buffer and whose sub-chunk
    // starts right after it: 80000 for the first, 16 for the last. Every header is sound in
    // itself, so depth alone makes the restore fail.
    Bytes b(static_cast<size_t>(levels) * kChunkHeaderSize);
    for (int i = 0; i < levels; ++i) {
        size_t at = static_cast<size_t>(i) * kChunkHeaderSize;
        SetWord(b, at, 10);
        SetWord(b, at + 4, 1);
        SetWord(b, at + 8, static_cast<uint32_t>(b.size() - at));
        SetWord(b, at + 12, kChunkHeaderSize);
    }
    ReadPlan plan{{10}};
    SFile file;
    ASSERT_TRUE(file.OpenMemory(b.data(), b.size()));
    TraceRecorder trace;
    Node back(10, "", &plan);
    EXPECT_FALSE(back.RestoreChunk(&file));
    // The limit is reported once, not again by each level on the way out, and the reader still
    // ends past the whole chunk.
    EXPECT_EQ(trace.Count("deeper than"), 1);
    EXPECT_EQ(file.GetPosition(), static_cast<long long>(b.size()));
}

} // namespace
