/*
 * Exercises binary files, the archive that stores typed fields in them, and text files read line
 * by line. Most of the tests write through one object, close it, and then compare the raw bytes on
 * disk or read them back through a second object, so the stored format is checked apart from the
 * code that reads it. The close matters, since written bytes may still be held in memory before
 * it. The failure tests use a TraceRecorder to count reports, and check that outputs are zeroed or
 * that old files survive. The tests share nothing but the fixture's helpers, because each one
 * works in a new folder.
 */
#include "foundation/SArchive.h"
#include "foundation/SFile.h"
#include "support/TraceRecorder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<unsigned char>;

// Gives each test a folder of its own, made before the body runs and removed with all its contents
// afterwards. Tests can therefore reuse plain names such as "scene.mrv", and a listing of the
// folder shows just what the test itself left there.
class FilesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A local array and not a pointer to a literal, because mkdtemp overwrites the six X's
        // with the name it picked.
        char pattern[] = "/tmp/morva-files-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        m_dir = pattern;
    }
    void TearDown() override { fs::remove_all(m_dir); }

    std::string Path(std::string const& name) const { return (m_dir / name).string(); }

    static Bytes Load(std::string const& path)
    {
        // A file that cannot be opened gives an empty vector rather than an error, so a missing
        // file shows up as a mismatch in the caller's comparison.
        std::ifstream in(path, std::ios::binary);
        return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
    static void Save(std::string const& path, std::string const& text)
    {
        // The stream is a temporary, so it is flushed and closed at the end of this statement, and
        // the caller can open the file at once. Earlier contents are replaced.
        std::ofstream(path, std::ios::binary) << text;
    }
    static std::string Text(std::string const& path)
    {
        Bytes b = Load(path);
        return std::string(b.begin(), b.end());
    }
    // Names in the folder, so a test can see that no temporary file is left.
    std::vector<std::string> Names() const
    {
        std::vector<std::string> names;
        for (auto const& e : fs::directory_iterator(m_dir))
            names.push_back(e.path().filename().string());
        // A directory iterator promises no order, so the names are sorted to be comparable with a
        // fixed list.
        std::sort(names.begin(), names.end());
        return names;
    }
    void PatchInPieces(bool inMemory);

    fs::path m_dir;
};

TEST_F(FilesTest, ArchiveWritesEveryTypeAsFixedLittleEndianBytes)
{
    std::string path = Path("record.bin");
    {
        SFile file;
        ASSERT_TRUE(file.Open(path.c_str(), SFile::modeWrite));
        SArchive ar(&file, SArchive::store);
        ar << SString("abc") << SString() << STime(0x12345678) << int32_t(-2)
           << uint32_t(0xDEADBEEF) << 1.5f << uint16_t(0xBEEF);
        EXPECT_FALSE(ar.Failed());
        EXPECT_EQ(file.Close(), 0);
    }
    Bytes const golden = {
        3, 'a', 'b', 'c',            // string: length byte, characters
        0,                           // empty string
        0x78, 0x56, 0x34, 0x12,      // time stamp
        0xFE, 0xFF, 0xFF, 0xFF,      // int32 -2
        0xEF, 0xBE, 0xAD, 0xDE,      // uint32
        0x00, 0x00, 0xC0, 0x3F,      // float 1.5
        0xEF, 0xBE,                  // uint16
    };
    EXPECT_EQ(Load(path), golden);

    SFile file;
    ASSERT_TRUE(file.Open(path.c_str(), SFile::modeRead));
    SArchive ar(&file, SArchive::load);
    // Both strings start with text, so the empty one proves that loading a zero length clears the
    // target instead of leaving it alone.
    SString a("old"), empty("old");
    STime t;
    int32_t i = 0;
    uint32_t u = 0;
    float f = 0;
    uint16_t s = 0;
    ar >> a >> empty >> t >> i >> u >> f >> s;
    EXPECT_FALSE(ar.Failed());
    EXPECT_EQ(a, "abc");
    EXPECT_EQ(empty, "");
    EXPECT_EQ(t.GetTime(), 0x12345678);
    EXPECT_EQ(i, -2);
    EXPECT_EQ(u, 0xDEADBEEFu);
    EXPECT_EQ(f, 1.5f);
    EXPECT_EQ(s, 0xBEEF);
    // The fields take 4 + 1 + 4 + 4 + 4 + 4 + 2 = 23 bytes. Ending exactly there shows that
    // loading consumed what storing wrote, with no padding between fields.
    EXPECT_EQ(file.GetPosition(), static_cast<long long>(golden.size()));
    file.Close();
}

TEST_F(FilesTest, ArchiveStringsAndTimesRoundTrip)
{
    // The length is stored in one byte, so 255 characters is the most a string can keep. A text of
    // 300 is cut to its first 255 and reported once, while 255 passes without a report.
    struct Case {
        size_t length;
        size_t stored;
        int asserts;
    } const cases[] = {{0, 0, 0}, {1, 1, 0}, {255, 255, 0}, {256, 255, 1}, {300, 255, 1}};
    std::string path = Path("strings.bin");
    for (Case const& c : cases) {
        SCOPED_TRACE(c.length);
        std::string text;
        for (size_t i = 0; i < c.length; ++i)
            text += static_cast<char>('a' + i % 26);
        TraceRecorder trace;
        {
            SFile file;
            ASSERT_TRUE(file.Open(path.c_str(), SFile::modeWrite));
            SArchive ar(&file, SArchive::store);
            ar << SString(text) << uint32_t(7);
            file.Close();
        }
        EXPECT_EQ(trace.Asserts(), c.asserts);
        Bytes bytes = Load(path);
        // One length byte, the kept characters and the 4 bytes of the integer: 260 bytes for the
        // text of 300. The dropped characters must not reach the file, or the integer after them
        // would be read from the wrong place.
        ASSERT_EQ(bytes.size(), 1 + c.stored + 4);
        EXPECT_EQ(bytes[0], c.stored);

        SFile file;
        ASSERT_TRUE(file.Open(path.c_str(), SFile::modeRead));
        SArchive ar(&file, SArchive::load);
        SString back;
        uint32_t after = 0;
        ar >> back >> after;
        EXPECT_EQ(back.str(), text.substr(0, c.stored));
        EXPECT_EQ(after, 7u);
        file.Close();
    }

    // Time stamps go as 4 unsigned bytes: every stamp up to 2106 returns.
    for (int64_t stamp : {int64_t(0), int64_t(0x7fffffff), int64_t(0x80000000), int64_t(4102444800),
                          int64_t(0xffffffff)}) {
        SFile file;
        ASSERT_TRUE(file.Open(path.c_str(), SFile::modeWrite));
        SArchive(&file, SArchive::store) << STime(stamp);
        file.Close();
        ASSERT_TRUE(file.Open(path.c_str(), SFile::modeRead));
        // Starts at -1, which is none of the stamps, so a load that does nothing fails. The stamps
        // from 0x80000000 up would come back negative if the 4 bytes were widened as a signed
        // number.
        STime back(-1);
        SArchive(&file, SArchive::load) >> back;
        EXPECT_EQ(back.GetTime(), stamp);
        file.Close();
    }
}

TEST_F(FilesTest, ArchiveShortReadIsReportedOnceAndGivesZero)
{
    std::string path = Path("short.bin");
    Save(path, std::string("\x05xy\x01\x02", 5));  // string of 5 with 2 chars, then 2 bytes
    SFile file;
    ASSERT_TRUE(file.Open(path.c_str(), SFile::modeRead));
    TraceRecorder trace;
    SArchive ar(&file, SArchive::load);
    SString text("old");
    float f = 9;
    uint32_t u = 9;
    // The length byte asks for 5 characters but only 4 bytes follow, so the first field already
    // fails. The two numbers read after that failure must become zero rather than keep their 9,
    // and must not add reports of their own.
    ar >> text >> f >> u;
    EXPECT_TRUE(ar.Failed());
    EXPECT_EQ(text, "");
    EXPECT_EQ(f, 0.0f);
    EXPECT_EQ(u, 0u);
    EXPECT_EQ(trace.Asserts(), 1);
    EXPECT_GT(file.ReadErrors(), 0);
    file.Close();
}

// Float arrays are stored byte for byte as the same floats one at a time,
// whether they fit in the file's window, straddle it or pass it by; a read
// cut short by the end gives zeros and one report.
TEST_F(FilesTest, ArchiveFloatArraysAreTheirFloatsOneByOne)
{
    // The sizes put the end of the block at different places. One float and then 16383 make
    // exactly 65536 bytes, 5 and then 16384 run 20 bytes past that, and 3 and then 100000 are
    // several times larger. A count of 0 must write and read nothing and still succeed.
    struct Case {
        size_t before;  // single floats written first, to shift the block
        size_t count;
    } const cases[] = {{0, 0}, {0, 3}, {1, 16383}, {5, 16384}, {3, 100000}};
    for (Case const& c : cases) {
        SCOPED_TRACE(testing::Message() << c.before << " then " << c.count);
        std::vector<float> values(c.count);
        for (size_t i = 0; i < c.count; ++i)
            values[i] = float(i) * -0.75f + 1e-3f * float(i % 7);
        std::string const single = Path("single.bin"), block = Path("block.bin");
        for (bool asArray : {false, true}) {
            SFile file;
            ASSERT_TRUE(file.Open((asArray ? block : single).c_str(), SFile::modeWrite));
            SArchive ar(&file, SArchive::store);
            for (size_t i = 0; i < c.before; ++i)
                ar << float(i);
            if (asArray)
                EXPECT_TRUE(ar.WriteFloats(values.data(), values.size()));
            else
                for (float v : values)
                    ar << v;
            // A marker behind the block. Reading it back correctly shows that ReadFloats left the
            // position right after the last float.
            ar << uint32_t(0x51ED);
            EXPECT_FALSE(ar.Failed());
            EXPECT_EQ(file.Close(), 0);
        }
        ASSERT_EQ(Load(block), Load(single));

        SFile file;
        ASSERT_TRUE(file.Open(block.c_str(), SFile::modeRead));
        SArchive ar(&file, SArchive::load);
        float f = 0;
        for (size_t i = 0; i < c.before; ++i)
            ar >> f;
        // Filled with 9, a number that does not occur in values, so an element the read skipped
        // would be noticed.
        std::vector<float> back(c.count, 9.0f);
        EXPECT_TRUE(ar.ReadFloats(back.data(), back.size()));
        uint32_t end = 0;
        ar >> end;
        EXPECT_FALSE(ar.Failed());
        EXPECT_EQ(back, values);
        EXPECT_EQ(end, 0x51EDu);
        file.Close();
    }

    std::string const path = Path("cut.bin");
    Save(path, std::string("\x00\x00\xC0\x3F\x00\x00", 6));  // 1.5, then half a float
    SFile file;
    ASSERT_TRUE(file.Open(path.c_str(), SFile::modeRead));
    TraceRecorder trace;
    SArchive ar(&file, SArchive::load);
    float cut[2] = {9, 9};
    // The first float is complete in the file, yet it comes back as 0 and not 1.5: the array is
    // delivered whole or zeroed whole, so a caller never works with a partly filled one.
    EXPECT_FALSE(ar.ReadFloats(cut, 2));
    EXPECT_TRUE(ar.Failed());
    EXPECT_EQ(cut[0], 0.0f);
    EXPECT_EQ(cut[1], 0.0f);
    EXPECT_EQ(trace.Asserts(), 1);
    file.Close();
}

TEST_F(FilesTest, ArchiveCountsAreBoundedByTheBytesLeft)
{
    std::string path = Path("counts.bin");
    {
        SFile file;
        ASSERT_TRUE(file.Open(path.c_str(), SFile::modeWrite));
        SArchive ar(&file, SArchive::store);
        ar << uint32_t(3) << 1.f << 2.f << 3.f;  // a good count of floats
        ar << uint32_t(5) << 1.f;                // a count past the end
        ar << int32_t(-1);                       // a negative count
        file.Close();
    }
    SFile file;
    ASSERT_TRUE(file.Open(path.c_str(), SFile::modeRead));
    SArchive ar(&file, SArchive::load);
    TraceRecorder trace;
    uint32_t n = 0;
    // The second argument is the size of one element, and the count is held against the bytes
    // behind it. Here 3 floats need 12 bytes and 24 are left. The next count, 5, would need 20
    // with 8 left, so it is refused and set to 0, before a caller could size a buffer by it.
    EXPECT_TRUE(ar.ReadCount(n, 4));
    EXPECT_EQ(n, 3u);
    file.Seek(12, 1);
    EXPECT_FALSE(ar.ReadCount(n, 4));
    EXPECT_EQ(n, 0u);
    file.Seek(4, 1);
    // A limit narrows what is left, as the chunk layer does for a core.
    long long old = file.SetReadLimit(file.GetPosition() + 4);
    int32_t signedCount = 5;
    EXPECT_FALSE(ar.ReadCount(signedCount, 1));
    EXPECT_EQ(signedCount, 0);
    EXPECT_EQ(file.BytesLeft(), 0);
    // SetReadLimit returned the limit it replaced, so a narrower one can be put around a part of
    // the file and the former one restored afterwards.
    file.SetReadLimit(old);
    EXPECT_EQ(trace.Count("Archive: a count"), 2);
    EXPECT_EQ(file.ReadErrors(), 2);
    file.Close();
}

TEST_F(FilesTest, ReadsStopAtTheReadLimit)
{
    std::string path = Path("limit.bin");
    Save(path, "0123456789");
    SFile file;
    ASSERT_TRUE(file.Open(path.c_str(), SFile::modeRead));
    EXPECT_EQ(file.GetLength(), 10);
    file.SetReadLimit(4);
    char buffer[8] = {};
    // Read returns the number of whole blocks, not bytes, so 1 stands for all 3 bytes here. One
    // byte is then left before the limit of 4, and a read of 2 must take nothing and stay at 3.
    // Once -1 lifts the limit, the same read gets "34".
    EXPECT_EQ(file.Read(buffer, 3), 1u);
    EXPECT_EQ(file.Read(buffer, 2), 0u);  // would cross the limit
    EXPECT_EQ(file.GetPosition(), 3);
    EXPECT_EQ(file.BytesLeft(), 1);
    file.SetReadLimit(-1);
    EXPECT_EQ(file.Read(buffer, 2), 1u);
    EXPECT_EQ(std::string(buffer, 2), "34");
    file.Close();
}

TEST_F(FilesTest, PatchesLandWhereverTheirBytesAreAndLeaveThePosition)
{
    // Written in small pieces past two windows' worth, then patched in the
    // part already written out, across the window's start, inside it, and
    // after a seek back; the file must equal the same edits on plain bytes,
    // on disk and in memory alike.
    for (bool const inMemory : {false, true}) {
        SCOPED_TRACE(inMemory ? "in memory" : "on disk");
        PatchInPieces(inMemory);
    }
}

// Makes every edit twice, through the file and on a plain vector, and compares the two at the end.
// The order matters: the patches follow all the sequential writes, and the refused ones come last
// because they leave the file marked as failed.
void FilesTest::PatchInPieces(bool inMemory)
{
    std::string path = Path(inMemory ? "memory.bin" : "patch.bin");
    Bytes expected;
    SFile file;
    ASSERT_TRUE(inMemory ? file.OpenMemoryWrite() : file.Open(path.c_str(), SFile::modeWrite));
    for (int i = 0; i < 150000; i += 10) {
        unsigned char piece[10];
        for (int k = 0; k < 10; ++k)
            piece[k] = static_cast<unsigned char>((i + k) * 7);
        ASSERT_TRUE(file.WriteBytes(piece, sizeof piece));
        expected.insert(expected.end(), piece, piece + 10);
    }
    // Overwrites n bytes at a position in both copies. The file's own position must be the same
    // afterwards, since a caller may go on writing from there.
    auto patch = [&](long long at, size_t n, unsigned char value) {
        Bytes bytes(n, value);
        long long const pos = file.GetPosition();
        EXPECT_TRUE(file.PatchBytes(at, bytes.data(), n)) << at;
        EXPECT_EQ(file.GetPosition(), pos);
        std::fill(expected.begin() + at, expected.begin() + at + static_cast<long long>(n), value);
    };
    // The low byte of each position serves as the fill value, 250 for 65530 for example, so the
    // four patches can be told apart. The second covers 65530 to 65537 and so crosses 65536, and
    // the third crosses 131072 in the same way.
    for (long long at : {4LL, 65530LL, 131068LL, 149990LL})
        patch(at, 8, static_cast<unsigned char>(at));
    patch(1000, 140000, 0xEE);  // larger than the window, across all of it
    EXPECT_EQ(file.GetLength(), 150000);
    ASSERT_EQ(file.Seek(70000, 0), 70000);
    ASSERT_TRUE(file.WriteBytes("xy", 2));  // a window in the middle of the file
    expected[70000] = 'x';
    expected[70001] = 'y';
    // Writing after a seek back overwrites in place: the length stays at 150000, neither cut off
    // behind the two bytes nor grown.
    EXPECT_EQ(file.GetLength(), 150000);
    EXPECT_EQ(file.Seek(0, 2), 150000);
    patch(69998, 6, 0x11);
    // The last byte that may be patched. Four bytes from 149998 would end at 150002, past the
    // 150000 written, and are refused as a whole, because a patch never extends the file.
    patch(149999, 1, 0x22);
    unsigned char const word[4] = {1, 2, 3, 4};
    EXPECT_FALSE(file.PatchBytes(149998, word, 4));  // past what was written
    EXPECT_FALSE(file.PatchBytes(-1, word, 1));
    EXPECT_TRUE(file.WriteFailed());
    if (inMemory) {
        // CloseMemory hands over the bytes and closes the file in one step. Their equality also
        // shows that the refused patches changed nothing.
        EXPECT_TRUE(file.CloseMemory() == expected);
        EXPECT_FALSE(file.IsOpen());
        EXPECT_FALSE(std::filesystem::exists(path));
    } else {
        file.Close();
        EXPECT_TRUE(Load(path) == expected);
    }
}

TEST_F(FilesTest, SeekMovesBothWaysFromEveryOrigin)
{
    std::string path = Path("seek.bin");
    Save(path, "abcdefghij");
    SFile file;
    ASSERT_TRUE(file.Open(path.c_str(), SFile::modeRead));
    char c = 0;
    // The second argument is the origin: 0 counts from the start, 1 from the current position and
    // 2 from the end. From 6, a move of -4 gives 2, where 'c' is, and -1 from the end of 10 bytes
    // gives 9, where 'j' is. An origin such as 7 is refused with -1.
    EXPECT_EQ(file.Seek(6, 0), 6);
    EXPECT_EQ(file.Seek(-4, 1), 2);  // backwards from here
    ASSERT_EQ(file.Read(&c, 1), 1u);
    EXPECT_EQ(c, 'c');
    EXPECT_EQ(file.Seek(-1, 2), 9);
    ASSERT_EQ(file.Read(&c, 1), 1u);
    EXPECT_EQ(c, 'j');
    EXPECT_EQ(file.Seek(-100, 1), -1);  // before the start: refused, position kept
    EXPECT_EQ(file.GetPosition(), 10);
    EXPECT_EQ(file.Seek(0, 7), -1);
    file.Close();
}

TEST_F(FilesTest, ArchiveLeavesTheFileOpenAfterItsLastField)
{
    std::string path = Path("open.bin");
    SFile file;
    ASSERT_TRUE(file.Open(path.c_str(), SFile::modeWrite));
    {
        SArchive ar(&file, SArchive::store);
        ar << uint16_t(1) << 2.f;
    }
    // The archive is gone by now but does not own the file, so writing can go on behind its 2 + 4
    // bytes. The 4 bytes added here bring the file to 10.
    EXPECT_TRUE(file.IsOpen());
    EXPECT_EQ(file.GetPosition(), 6);
    uint32_t tail = 0x01020304;
    EXPECT_EQ(file.Write(&tail, 4), 1u);
    EXPECT_EQ(file.Close(), 0);
    EXPECT_EQ(Load(path).size(), 10u);
}

TEST_F(FilesTest, MemoryFilesReadLikeFiles)
{
    unsigned char const data[] = {2, 'h', 'i', 0x10, 0, 0, 0};
    SFile file;
    ASSERT_TRUE(file.OpenMemory(data, sizeof data));
    SArchive ar(&file, SArchive::load);
    SString text;
    uint32_t u = 0;
    ar >> text >> u;
    EXPECT_EQ(text, "hi");
    EXPECT_EQ(u, 16u);
    EXPECT_FALSE(ar.Failed());
    file.Close();

    // An empty block with a null pointer is still a valid file that opens; it simply has nothing
    // to read.
    ASSERT_TRUE(file.OpenMemory(nullptr, 0));
    EXPECT_EQ(file.Read(&u, 1), 0u);
    file.Close();
}

TEST_F(FilesTest, OpenFallsBackToACaseBlindMatchFolderByFolder)
{
    fs::create_directories(m_dir / "Maps" / "Wood");
    Save(Path("Maps/Wood/Grain.BMP"), "grain");

    SFile file;
    ASSERT_TRUE(file.Open(Path("maps/WOOD/grain.bmp").c_str(), SFile::modeRead));
    char buffer[5];
    ASSERT_EQ(file.Read(buffer, 5), 1u);
    EXPECT_EQ(std::string(buffer, 5), "grain");
    file.Close();
    // Each folder on the way needs a match, so one missing folder makes the whole open fail, and
    // the object stays closed and can be used again.
    EXPECT_FALSE(file.Open(Path("maps/stone/grain.bmp").c_str(), SFile::modeRead));
    EXPECT_FALSE(file.IsOpen());
    // Only regular files: a folder or a pipe in a file's place is refused, not waited on.
    ASSERT_EQ(::mkfifo(Path("Maps/pipe").c_str(), 0600), 0);
    EXPECT_FALSE(file.Open(Path("maps/PIPE").c_str(), SFile::modeRead));
    EXPECT_FALSE(file.Open(Path("maps/pipe").c_str(), SFile::modeWrite));
    EXPECT_FALSE(file.Open(Path("maps").c_str(), SFile::modeRead));
    SStdioFile pipeText;
    EXPECT_FALSE(pipeText.Open(Path("maps/pipe").c_str(), SStdioFile::modeRead));

    // Writing finds the folders the same way, but the file keeps the name it
    // was given: a case variant beside it is another file and stays as it was,
    // whichever way the file is written.
    ASSERT_TRUE(file.Open(Path("MAPS/wood/New.bmp").c_str(), SFile::modeWrite));
    file.Close();
    ASSERT_TRUE(file.Open(Path("maps/wood/GRAIN.bmp").c_str(), SFile::modeWrite | SFile::modeSafe));
    EXPECT_EQ(file.Write("safe", 4), 1u);
    EXPECT_EQ(file.Close(), 0);
    ASSERT_TRUE(file.Open(Path("maps/wood/grain.BMP").c_str(), SFile::modeWrite));
    EXPECT_EQ(file.Write("plain", 5), 1u);
    EXPECT_EQ(file.Close(), 0);
    SStdioFile lines;
    ASSERT_TRUE(lines.Open(Path("maps/wood/GRAIN.bMp").c_str(), SStdioFile::modeWrite));
    lines.Close();
    FILE* stream = S_fopen(Path("maps/wood/Grain.bmp").c_str(), "w");
    ASSERT_NE(stream, nullptr);
    std::fclose(stream);
    std::vector<std::string> names;
    for (auto const& e : fs::directory_iterator(m_dir / "Maps" / "Wood"))
        if (e.is_regular_file())
            names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    // The file saved at the start and the five written since, all but New.bmp differing only in
    // case. In byte order capitals sort before small letters, which puts grain.BMP last.
    EXPECT_EQ(names, (std::vector<std::string>{"GRAIN.bMp", "GRAIN.bmp", "Grain.BMP", "Grain.bmp", "New.bmp",
                                               "grain.BMP"}));
    EXPECT_EQ(Text(Path("Maps/Wood/Grain.BMP")), "grain");
    EXPECT_EQ(Text(Path("Maps/Wood/GRAIN.bmp")), "safe");
    fs::remove(m_dir / "Maps" / "Wood" / "grain.BMP");

    // An exact name wins over a case-blind one.
    Save(Path("Maps/Wood/grain.bmp"), "exact");
    SStdioFile text;
    // Four other spellings of this name are in the folder by now, so the text read from it tells
    // which one was opened.
    ASSERT_TRUE(text.Open(Path("Maps/Wood/grain.bmp").c_str(), SStdioFile::modeRead));
    SString line;
    ASSERT_EQ(text.ReadString(line), 1);
    EXPECT_EQ(line, "exact");
}

TEST_F(FilesTest, SafeSaveReplacesTheFileOnlyWhenEverythingWorked)
{
    std::string target = Path("scene.mrv");
    Save(target, "old document");

    // A good save replaces the file and leaves nothing beside it.
    {
        SFile file;
        ASSERT_TRUE(file.Open(target.c_str(), SFile::modeWrite | SFile::modeSafe));
        EXPECT_EQ(Text(target), "old document");  // untouched while writing
        EXPECT_EQ(file.Write("new document", 12), 1u);
        EXPECT_EQ(file.Close(), 0);
    }
    EXPECT_EQ(Text(target), "new document");
    // The list has one name, so whatever the save used while writing is gone as well.
    EXPECT_EQ(Names(), std::vector<std::string>{"scene.mrv"});

    // Writes that fail on the way (the file size limit) leave the old file.
    {
        struct rlimit old;
        ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
        // By default SIGXFSZ ends the process when a write passes the size limit. Ignored, it lets
        // the write fail with an error instead, and that error is what this part needs.
        auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        struct rlimit small = old;
        // Lowers just the soft limit, which the process may raise again. The block of 1 MiB is far
        // above 4096 bytes, so it cannot be written in full.
        small.rlim_cur = 4096;
        ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
        TraceRecorder trace;
        SFile file;
        bool opened = file.Open(target.c_str(), SFile::modeWrite | SFile::modeSafe);
        std::vector<char> block(1 << 20, 'x');
        file.Write(block.data(), static_cast<long>(block.size()));
        int closed = file.Close();
        ::setrlimit(RLIMIT_FSIZE, &old);
        // The limit and the handler hold for the whole process, so both are restored before the
        // next ASSERT. That is why the result of Open is kept in a variable and checked
        // afterwards: an ASSERT that fails leaves the test at once.
        std::signal(SIGXFSZ, oldHandler);
        ASSERT_TRUE(opened);
        EXPECT_NE(closed, 0);
        EXPECT_EQ(trace.Count("File: could not save"), 1);
    }
    EXPECT_EQ(Text(target), "new document");
    EXPECT_EQ(Names(), std::vector<std::string>{"scene.mrv"});

    // A save given up, or never closed, leaves the old file too.
    {
        SFile file;
        ASSERT_TRUE(file.Open(target.c_str(), SFile::modeWrite | SFile::modeSafe));
        file.Write("half", 4);
        file.Abandon();
        // Goes out of scope without Close or Abandon, so its destructor has to drop the
        // half-written data and must not put it in place of the target.
        SFile forgotten;
        ASSERT_TRUE(forgotten.Open(target.c_str(), SFile::modeWrite | SFile::modeSafe));
        forgotten.Write("half", 4);
    }
    EXPECT_EQ(Text(target), "new document");
    EXPECT_EQ(Names(), std::vector<std::string>{"scene.mrv"});

    // A target that cannot be reached fails at Open.
    Save(Path("plain"), "a file, not a folder");
    SFile file;
    EXPECT_FALSE(file.Open(Path("plain/scene.mrv").c_str(), SFile::modeWrite | SFile::modeSafe));
    EXPECT_FALSE(file.Open(Path("missing/scene.mrv").c_str(), SFile::modeWrite | SFile::modeSafe));
    // A folder in the target's place is never replaced.
    fs::create_directories(m_dir / "folder" / "inside");
    // Unlike the two cases above, Open succeeds here, and the failure appears at Close, when the
    // new file would take the folder's place. Callers must therefore check both results.
    ASSERT_TRUE(file.Open(Path("folder").c_str(), SFile::modeWrite | SFile::modeSafe));
    file.Write("x", 1);
    EXPECT_NE(file.Close(), 0);
    EXPECT_TRUE(fs::is_directory(m_dir / "folder" / "inside"));
}

TEST_F(FilesTest, SafeTextSaveKeepsTheOldFileUntilClose)
{
    std::string target = Path("model.obj");
    Save(target, "old\n");
    SStdioFile file;
    ASSERT_TRUE(file.Open(target.c_str(), SStdioFile::modeWrite | SStdioFile::modeSafe));
    // WriteString gets no line end and adds one itself, as the text read after Close shows.
    file.WriteString("v 1 2 3");
    EXPECT_EQ(Text(target), "old\n");
    EXPECT_EQ(file.Close(), 0);
    EXPECT_EQ(Text(target), "v 1 2 3\n");
}

TEST_F(FilesTest, TextLinesComeBackWholeWithoutLineEnds)
{
    std::string longLine(600, 'q');
    // A line ends at a line feed, at a carriage return, or at the two together, which count once.
    // So "a\r\rb\r\n\rc\n" gives "a", an empty line, "b", an empty line and "c". Text after the
    // last line end is a line too, but a final line end does not open another.
    struct Case {
        char const* name;
        std::string text;
        std::vector<std::string> lines;
    } const cases[] = {
        {"line feeds", "a\nb\n", {"a", "b"}},
        {"carriage return and line feed", "a\r\nb\r\n", {"a", "b"}},
        {"carriage returns alone", "a\rb\r", {"a", "b"}},
        {"no final line end", "a\nlast", {"a", "last"}},
        {"empty lines", "\n\r\n\n", {"", "", ""}},
        {"lone carriage returns inside a line-feed line", "a\r\rb\r\n\rc\n", {"a", "", "b", "", "c"}},
        {"carriage return at the very end", "a\r", {"a"}},
        {"a carriage return alone", "\r", {""}},
        {"zero bytes stay in their line", std::string("a\0b\nc", 5), {std::string("a\0b", 3), "c"}},
        {"long line", longLine + "\nnext\n", {longLine, "next"}},
        {"empty file", "", {}},
    };
    std::string path = Path("lines.txt");
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        Save(path, c.text);
        SStdioFile file;
        ASSERT_TRUE(file.Open(path.c_str(), SStdioFile::modeRead));
        std::vector<std::string> lines;
        SString line;
        while (file.ReadString(line))
            lines.push_back(line.str());
        // ReadString gives 0 just when no line is left. An empty line still counts as read, or the
        // loop would stop at the first one.
        EXPECT_EQ(lines, c.lines);
        EXPECT_EQ(file.ReadString(line), 0);
        EXPECT_EQ(line.str(), c.lines.empty() ? "" : c.lines.back());  // kept at the end
    }

    // The buffer form cuts a long line but never splits it into two.
    Save(path, longLine + "\r\nnext\n");
    SStdioFile file;
    ASSERT_TRUE(file.Open(path.c_str(), SStdioFile::modeRead));
    TraceRecorder trace;
    char buffer[512];
    // The buffer takes 511 characters and the closing zero. The other 89 of the 600 are thrown
    // away with the line end, so the next call starts at "next" and not in the middle of the long
    // line.
    ASSERT_NE(file.ReadString(buffer, sizeof buffer), nullptr);
    EXPECT_EQ(std::string(buffer), longLine.substr(0, 511));
    EXPECT_EQ(trace.Count("cut to 511"), 1);
    ASSERT_NE(file.ReadString(buffer, sizeof buffer), nullptr);
    EXPECT_STREQ(buffer, "next");
    EXPECT_EQ(file.ReadString(buffer, sizeof buffer), nullptr);
}

} // namespace
