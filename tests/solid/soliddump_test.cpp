/*
 * Checks the dump format of a solid from both sides: what SaveFile writes, word by word, and what
 * LoadFile accepts or refuses. Grids are stored as run positions, and the voxels either come from
 * stored records or are rebuilt from the bits when there are none. Damaged input is made by
 * patching or cutting one small hand-written dump. A refused load must leave the target solid as
 * it was, so those tests load into a solid that already has content and compare it with an
 * identical twin.
 */
#include "foundation/ByteOrder.h"
#include "foundation/SFile.h"
#include "solid/SolidFilter.h"
#include "support/TraceRecorder.h"
#include "SolidShapes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Each word is stored low byte first whatever the host's byte order, so the hand-made dumps match
// the file format on any machine.
std::vector<uint8_t> ToBytes(const std::vector<uint32_t>& words)
{
    std::vector<uint8_t> bytes(words.size() * 4);
    for (size_t i = 0; i < words.size(); ++i)
        S_StoreLE32(bytes.data() + 4 * i, words[i]);
    return bytes;
}

// The division drops up to three trailing bytes, so a stray partial word at the end of a file
// would not show in the result.
std::vector<uint32_t> ToWords(const std::vector<uint8_t>& bytes)
{
    std::vector<uint32_t> words(bytes.size() / 4);
    for (size_t i = 0; i < words.size(); ++i)
        words[i] = S_LoadLE32(bytes.data() + 4 * i);
    return words;
}

// Gives a float's bit pattern, so that floats can sit in a list of 32-bit words.
uint32_t F(float f) { return S_FloatBits(f); }

// The file is opened over the caller's bytes, which must stay alive until the load returns; a
// temporary passed in the call does. False can mean that either the open or the load failed.
bool LoadBytes(CSolid& s, const std::vector<uint8_t>& bytes)
{
    SFile file;
    if (!file.OpenMemory(bytes.data(), bytes.size()))
        return false;
    return s.LoadFile(file);
}

// A file that can't be opened yields an empty vector, which callers catch by checking the size.
std::vector<uint8_t> ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// A folder of its own for each test's files.
class SolidDumpFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/morva-dump-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        m_dir = pattern;
    }
    // Removes the folder with whatever the test left in it, so tests need not track their files.
    void TearDown() override { std::system(("rm -rf '" + m_dir + "'").c_str()); }
    std::string Path(const char* name) const { return m_dir + "/" + name; }

    std::string m_dir;
};

// An 8 x 2 x 1 grid with cells 3 and 4 set and two voxel records.
std::vector<uint32_t> HandMadeDump()
{
    // Word 0 is the magic, 1 the header size, 2 to 4 the grid, 5 its bytes (8 * 2 * 1 / 8 = 2), 6
    // the voxel count, 7 the record bytes (2 * 40 = 80) and 8 the run count. Runs are the cells
    // where the bits flip: on at 3, off at 5, so 3 and 4 are set. Records of ten words start at
    // word 11. The damage table below relies on these indexes.
    return {0xA1000002, 32, 8, 2, 1, 2, 2, 80, 2, 3, 5,
            // id, position, normal, colour
            3, F(3.2f), F(0.5f), F(0.5f), F(-1), F(0), F(0), F(1), F(0), F(0),
            4, F(4.8f), F(0.5f), F(0.5f), F(1), F(0), F(0), F(0), F(1), F(0)};
}

// A solid whose state a refused load must leave alone.
void MakeBystander(CSolid& s)
{
    MakeBallSolid(s, 16, 5.0f);
    RecalcBoundary(s);
    RecalcNorm(s);
}

} // namespace

// ---------------------------------------------------------------------------
// Round trips

TEST_F(SolidDumpFiles, RoundTripsKeepTheBitsAndRebuildTheSurface)
{
    struct Case {
        const char* name;
        std::function<void(CSolid&)> make;
        // Counts flips, not stretches of set cells. A full grid flips once, at cell 0, since the
        // grid's end is not stored; the inner box has 8 * 8 rows with two flips each.
        int runs; // -1: not counted here
    } const cases[] = {
        {"empty grid", [](CSolid& s) { s.Init(16, 4, 4); }, 0},
        {"full grid", [](CSolid& s) { MakeBoxSolid(s, 8, 0, 8); }, 1},
        {"box inside", [](CSolid& s) { MakeBoxSolid(s, 16, 4, 12); }, 2 * 8 * 8},
        {"last cells set",
         [](CSolid& s) {
             // Cell 0 flips on at 0 and off at 1. The last two cells are 70 and 71 of 72, so they
             // flip on at 70 and the closing flip at 72 is left out: three runs.
             s.Init(8, 3, 3);
             s.Set(0, 0, 0);
             s.Set(6, 2, 2);
             s.Set(7, 2, 2);
         },
         3},
        {"ball", [](CSolid& s) { MakeBallSolid(s, 24, 9.0f); }, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CSolid original;
        c.make(original);
        RecalcBoundary(original);
        std::string const path = Path("solid.dump");
        ASSERT_TRUE(original.SaveFile(path.c_str()));

        std::vector<uint32_t> const words = ToWords(ReadAll(path));
        ASSERT_GE(words.size(), 9u);
        EXPECT_EQ(words[0], 0xA1000002u);
        EXPECT_EQ(words[1], 32u);
        EXPECT_EQ(words[2], uint32_t(original.Width()));
        EXPECT_EQ(words[3], uint32_t(original.Height()));
        EXPECT_EQ(words[4], uint32_t(original.Depth()));
        EXPECT_EQ(words[5], uint32_t(original.TotalBytes()));
        // The voxel count is written even though no records follow, so the loader can't take a
        // nonzero count alone as a promise of records.
        EXPECT_EQ(words[6], uint32_t(original.Voxels().Size()));
        EXPECT_EQ(words[7], 0u); // no records
        if (c.runs >= 0) {
            EXPECT_EQ(words[8], uint32_t(c.runs));
        }
        // Nine fixed words and one per run, with nothing after them.
        EXPECT_EQ(words.size(), 9u + words[8]);

        CSolid loaded;
        // Loading into a solid that already has a grid and voxels shows that a successful load
        // replaces them and doesn't add to them.
        MakeBystander(loaded);
        ASSERT_TRUE(loaded.LoadFile(path.c_str()));
        ASSERT_EQ(loaded.TotalBytes(), original.TotalBytes());
        EXPECT_EQ(loaded.Width(), original.Width());
        EXPECT_EQ(loaded.Height(), original.Height());
        EXPECT_EQ(0, std::memcmp(loaded.Bits(), original.Bits(), size_t(original.TotalBytes())));
        // The file holds no records, so these voxels can only have been worked out from the loaded
        // bits.
        EXPECT_EQ(VoxelIdsOf(loaded), BoundaryCellIds(original));
        loaded.Voxels().ForAny(
            [](const CVoxMap::Entry& e) { EXPECT_NEAR(Length(e.second.normal), 1.0f, 1e-5f); });

        // The recomputed surface is the same every time.
        CSolid again;
        ASSERT_TRUE(again.LoadFile(path.c_str()));
        EXPECT_TRUE(SameSolid(loaded, again));
    }
}

TEST_F(SolidDumpFiles, SaveFailsWithoutAGridOrAWritableFolder)
{
    // Without Init there is no grid to write, and the refused save must not leave an empty file
    // behind either.
    CSolid none;
    EXPECT_FALSE(none.SaveFile(Path("none.dump").c_str()));
    EXPECT_EQ(::access(Path("none.dump").c_str(), F_OK), -1);

    CSolid box;
    MakeBoxSolid(box, 8, 2, 6);
    EXPECT_FALSE(box.SaveFile(Path("missing/folder/box.dump").c_str()));

    // A save over an older dump replaces it whole.
    std::string const path = Path("box.dump");
    // The larger ball goes to the same path first, so a loaded width of 8 and the box's bits can
    // only come from the second save.
    CSolid big;
    MakeBallSolid(big, 32, 12.0f);
    ASSERT_TRUE(big.SaveFile(path.c_str()));
    ASSERT_TRUE(box.SaveFile(path.c_str()));
    CSolid loaded;
    ASSERT_TRUE(loaded.LoadFile(path.c_str()));
    EXPECT_EQ(loaded.Width(), 8);
    EXPECT_EQ(0, std::memcmp(loaded.Bits(), box.Bits(), size_t(box.TotalBytes())));
}

// The stored positions, such as 3.2, lie off the whole cell coordinates that a recomputed surface
// has, so finding them unchanged shows that the records were used as they stand.
TEST(SolidDumpRecords, RecordsFillTheVoxelMapAsStored)
{
    CSolid s;
    MakeBystander(s);
    ASSERT_TRUE(LoadBytes(s, ToBytes(HandMadeDump())));
    EXPECT_EQ(s.Width(), 8);
    EXPECT_EQ(s.Height(), 2);
    EXPECT_EQ(s.Depth(), 1);
    for (long x = 0; x < 8; ++x)
        EXPECT_EQ(s.Inside(x, 0, 0), x == 3 || x == 4) << x;
    ASSERT_EQ(s.Voxels().Size(), 2u);
    const CVox* a = s.GetVox(3, 0, 0);
    const CVox* b = s.GetVox(4, 0, 0);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->position, CVec3(3.2f, 0.5f, 0.5f));
    EXPECT_EQ(a->normal, CVec3(-1, 0, 0));
    EXPECT_EQ(a->colour, CVec3(1, 0, 0));
    EXPECT_EQ(b->position, CVec3(4.8f, 0.5f, 0.5f));
    EXPECT_EQ(b->colour, CVec3(0, 1, 0));
}

TEST(SolidDumpRecords, LoadReadsFromTheFilePositionToItsLimit)
{
    // Twelve filler bytes stand before the dump. A load that started at byte 0 would read
    // 0xEEEEEEEE as the magic and fail.
    std::vector<uint8_t> bytes(12, 0xEE);
    std::vector<uint8_t> const dump = ToBytes(HandMadeDump());
    bytes.insert(bytes.end(), dump.begin(), dump.end());
    SFile file;
    ASSERT_TRUE(file.OpenMemory(bytes.data(), bytes.size()));
    file.Seek(12, 0);
    CSolid s;
    EXPECT_TRUE(s.LoadFile(file));
    EXPECT_EQ(s.Voxels().Size(), 2u);
}

// ---------------------------------------------------------------------------
// Damaged dumps

TEST(SolidDumpDamaged, EveryBrokenFieldIsRefusedAndTheSolidKept)
{
    constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
    constexpr float kInf = std::numeric_limits<float>::infinity();
    // Each case breaks one rule and, where it can, keeps the other fields consistent so that the
    // intended check does the refusing. Width 12 comes with 12 * 2 / 8 = 3 bytes, for instance.
    // The wrapping sizes multiply to 2^30 * 2^30 * 2^4 = 2^64, which is 0 in 64 bits and would
    // agree with the stored total of 0.
    struct Case {
        const char* name;
        std::function<void(std::vector<uint32_t>&)> damage;
    } const cases[] = {
        {"magic", [](auto& w) { w[0] = 0xA1000003; }},
        {"header size 31", [](auto& w) { w[1] = 31; }},
        {"header size 36", [](auto& w) { w[1] = 36; }},
        {"width 0", [](auto& w) { w[2] = 0, w[5] = 0; }},
        {"width not a multiple of 8", [](auto& w) { w[2] = 12, w[5] = 3; }},
        {"negative width", [](auto& w) { w[2] = uint32_t(-8); }},
        {"height 0", [](auto& w) { w[3] = 0, w[5] = 0; }},
        {"depth 0", [](auto& w) { w[4] = 0, w[5] = 0; }},
        {"past the cell limit", [](auto& w) { w[2] = 8, w[3] = 100000, w[4] = 100, w[5] = 10000000; }},
        {"sizes whose product wraps", [](auto& w) { w[2] = 0x40000000, w[3] = 0x40000000, w[4] = 16, w[5] = 0, w[8] = 0; }},
        {"total one byte more", [](auto& w) { w[5] = 3; }},
        {"run count past the file", [](auto& w) { w[8] = 0x40000000; }},
        {"runs out of order", [](auto& w) { w[9] = 5, w[10] = 3; }},
        {"runs repeated", [](auto& w) { w[9] = 3, w[10] = 3; }},
        {"run at the grid's end", [](auto& w) { w[10] = 16; }},
        {"run past the grid", [](auto& w) { w[10] = 0xFFFFFFFF; }},
        {"record block one short", [](auto& w) { w[7] = 76; }},
        {"record block one long", [](auto& w) { w[7] = 120; }},
        {"voxel count disagrees", [](auto& w) { w[6] = 1; }},
        {"record past the file", [](auto& w) { w[6] = 3, w[7] = 120; }},
        {"cell id outside the grid", [](auto& w) { w[11] = 16; }},
        {"position not a number", [](auto& w) { w[13] = F(kNaN); }},
        {"normal infinite", [](auto& w) { w[15] = F(-kInf); }},
        {"colour infinite", [](auto& w) { w[29] = F(kInf); }},
    };
    CSolid kept;
    MakeBystander(kept);
    CSolid s;
    MakeBystander(s);
    // Two solids built the same way must compare equal to begin with, or the comparisons in the
    // loop would prove nothing.
    ASSERT_TRUE(SameSolid(s, kept));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint32_t> words = HandMadeDump();
        c.damage(words);
        // The same solid goes through all the cases, so a change made by one refused load would
        // also show in those after it.
        EXPECT_FALSE(LoadBytes(s, ToBytes(words)));
        EXPECT_TRUE(SameSolid(s, kept));
    }
}

TEST(SolidDumpDamaged, AWrongMagicIsAnAssertion)
{
    std::vector<uint32_t> words = HandMadeDump();
    words[0] = 0;
    // Has to exist before the load, so that it is there to count the assertion.
    TraceRecorder traces;
    CSolid s;
    EXPECT_FALSE(LoadBytes(s, ToBytes(words)));
    EXPECT_EQ(traces.Asserts(), 1);
    EXPECT_EQ(s.Bits(), nullptr);
}

TEST(SolidDumpDamaged, EveryTruncationIsRefused)
{
    CSolid kept;
    MakeBystander(kept);
    CSolid s;
    MakeBystander(s);
    std::vector<uint8_t> const full = ToBytes(HandMadeDump());
    // Tries each length from 0 to 123 of the 124 bytes, so cuts fall inside words as well as
    // between them.
    for (size_t n = 0; n < full.size(); ++n) {
        std::vector<uint8_t> const cut(full.begin(), full.begin() + long(n));
        EXPECT_FALSE(LoadBytes(s, cut)) << n;
    }
    EXPECT_TRUE(SameSolid(s, kept));
    // The uncut bytes do load, so the refusals above came from the missing tail alone.
    EXPECT_TRUE(LoadBytes(s, full));
}

TEST_F(SolidDumpFiles, AMissingFileIsRefused)
{
    CSolid s;
    MakeBystander(s);
    CSolid kept;
    MakeBystander(kept);
    EXPECT_FALSE(s.LoadFile(Path("absent.dump").c_str()));
    EXPECT_TRUE(SameSolid(s, kept));
}
