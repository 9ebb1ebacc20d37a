/*
 * Checks reading and writing of image files by building small pictures in memory, damaging some on
 * purpose, and comparing results byte by byte, or within a tolerance for JPEG. The BMP and TGA
 * writers are judged from the raw bytes they leave on disk, while CBitmapFile is judged from its
 * pixels, sizes and failure reason. Damaged pictures go through both the path reader and the
 * matching memory reader, which must give the same reason. Tests on the ImageFiles fixture share
 * only a scratch folder that is made fresh for each one. A TraceRecorder must exist before the
 * call whose lines it is to count.
 */
#include "render/BitmapFile.h"

#include "support/JpegMaker.h"
#include "support/TraceRecorder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Neither this nor Le16 checks its range, so the caller must first know that the vector reaches
// past the last byte read. The size assertions ahead of the header checks serve that purpose.
uint32_t Le32(std::vector<unsigned char> const& b, size_t at)
{
    // Each byte is widened to unsigned before its shift: a byte of 0x80 or more moved up 24 places
    // as a plain int would run into the sign bit.
    return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
}
uint16_t Le16(std::vector<unsigned char> const& b, size_t at) { return uint16_t(b[at] | b[at + 1] << 8); }

class ImageFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process id and the test name together keep apart test programs running at the same
        // time and tests that reuse a name such as bad.bmp.
        m_dir = fs::temp_directory_path() / ("morva_images_" + std::to_string(getpid()) + "_" +
                                             ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // A run that died before TearDown may have left a folder with the same process id.
        // Removing a folder that is not there is no error.
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
    }
    void TearDown() override { fs::remove_all(m_dir); }
    std::string Path(char const* name) const { return (m_dir / name).string(); }

    fs::path m_dir;
};

// Bottom-up BGR rows with the BMP stride, each byte telling its place.
std::vector<unsigned char> Pattern(int w, int h)
{
    // In the formula below x counts bytes, not pixels. The largest picture used here, 5 x 3, ends
    // at 1 + 2 * 31 + 14 * 7 = 161, so no value wraps and none is zero.
    int stride = BmpRowBytes(w);
    std::vector<unsigned char> p(size_t(stride) * h, 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w * 3; ++x)
            p[size_t(y) * stride + x] = static_cast<unsigned char>(1 + y * 31 + x * 7);
    return p;
}

// A whole valid 24-bit file for tests to damage: the 54 header bytes, then the pattern rows. For 3
// x 2 a row takes 9 bytes padded to 12, so the file is 54 + 24 = 78 bytes long.
std::vector<unsigned char> MakeBmp(int w, int h)
{
    unsigned char header[54];
    InitBmpHeader(header, w, h);
    std::vector<unsigned char> file(header, header + 54);
    auto pixels = Pattern(w, h);
    file.insert(file.end(), pixels.begin(), pixels.end());
    return file;
}

} // namespace

TEST_F(ImageFiles, BmpWriteAndReadBackKeepsRowsAndPadding)
{
    // Widths 1 to 5 meet each possible padding: 3, 6, 9, 12 and 15 pixel bytes need 1, 2, 3, 0 and
    // 1 bytes more to reach a multiple of four.
    for (int w = 1; w <= 5; ++w) {
        for (int h = 1; h <= 3; ++h) {
            SCOPED_TRACE("w=" + std::to_string(w) + " h=" + std::to_string(h));
            int stride = BmpRowBytes(w);
            // Together the three checks allow just one answer, the smallest multiple of four that
            // holds w * 3 bytes.
            ASSERT_EQ(stride % 4, 0);
            ASSERT_GE(stride, w * 3);
            ASSERT_LT(stride, w * 3 + 4);
            auto pixels = Pattern(w, h);
            std::string path = Path("img.bmp");
            ASSERT_TRUE(WriteBMP(path.c_str(), pixels.data(), w, h, stride));

            auto bytes = ReadFileBytes(path.c_str());
            uint32_t imageSize = uint32_t(stride * h);
            // This must stop the test on failure, because the fixed offsets read below would
            // otherwise run off the end of a short file.
            ASSERT_EQ(bytes.size(), 54 + imageSize);
            EXPECT_EQ(bytes[0], 'B');
            EXPECT_EQ(bytes[1], 'M');
            EXPECT_EQ(Le32(bytes, 2), 54 + imageSize);
            EXPECT_EQ(Le32(bytes, 6), 0u);
            // Pixels start at 54: a 14-byte file header, then the 40-byte info header whose own
            // size stands at offset 14.
            EXPECT_EQ(Le32(bytes, 10), 54u);
            EXPECT_EQ(Le32(bytes, 14), 40u);
            EXPECT_EQ(Le32(bytes, 18), uint32_t(w));
            // A positive height means that rows are stored bottom-up, which is also how the
            // pattern is laid out, so rows compare in the same order.
            EXPECT_EQ(Le32(bytes, 22), uint32_t(h));
            EXPECT_EQ(Le16(bytes, 26), 1);
            EXPECT_EQ(Le16(bytes, 28), 24);
            EXPECT_EQ(Le32(bytes, 30), 0u);
            EXPECT_EQ(Le32(bytes, 34), imageSize);
            EXPECT_EQ(Le32(bytes, 38), 3780u);
            EXPECT_EQ(Le32(bytes, 42), 3780u);
            EXPECT_EQ(Le32(bytes, 46), 0u);
            EXPECT_EQ(Le32(bytes, 50), 0u);
            // Padding bytes are zero even though the source rows were not.
            for (int y = 0; y < h; ++y)
                for (int x = w * 3; x < stride; ++x)
                    EXPECT_EQ(bytes[54 + size_t(y) * stride + x], 0) << "row " << y;

            CBitmapFile file(path.c_str());
            ASSERT_NE(file.GetData(), nullptr);
            EXPECT_EQ(file.GetWidth(), w);
            EXPECT_EQ(file.GetHeight(), h);
            EXPECT_EQ(file.GetStride(), stride);
            // Only the w * 3 pixel bytes of a row are compared here; the padding was checked in
            // the file's own bytes above.
            for (int y = 0; y < h; ++y)
                EXPECT_EQ(0, std::memcmp(file.GetData() + size_t(y) * stride, pixels.data() + size_t(y) * stride,
                                         size_t(w) * 3))
                    << "row " << y;
        }
    }
}

TEST_F(ImageFiles, BmpWriteTakesSourceRowsAtTheStrideGiven)
{
    // Source rows wider than the file's, their spare bytes junk: the file
    // holds each row's own pixels, then zero padding, whatever the stride.
    constexpr unsigned char kJunk = 0xEE;
    // The highest value in these cases is 3 + 17 * 4 + 5 * 3 + 2 = 88 and the lowest is 3, so a
    // pixel can be mistaken neither for junk (0xEE) nor for zero padding.
    auto pixel = [](int x, int y, int channel) { return static_cast<unsigned char>(3 + 17 * y + 5 * x + channel); };
    struct Case {
        // The extra need not be a multiple of four: width 2 has 8-byte rows, and an extra of 1
        // puts the source rows 9 bytes apart.
        int w, h, extra; // the source stride is the file's row size plus extra
    } const cases[] = {{1, 3, 4}, {2, 4, 1}, {3, 2, 9}, {4, 5, 64}, {5, 3, 2}};
    for (Case const& c : cases) {
        SCOPED_TRACE("w=" + std::to_string(c.w) + " h=" + std::to_string(c.h) + " extra=" + std::to_string(c.extra));
        int const rowBytes = BmpRowBytes(c.w), stride = rowBytes + c.extra;
        std::vector<unsigned char> source(size_t(stride) * c.h, kJunk);
        for (int y = 0; y < c.h; ++y)
            for (int x = 0; x < c.w; ++x)
                for (int k = 0; k < 3; ++k)
                    source[size_t(y) * stride + size_t(x) * 3 + k] = pixel(x, y, k);
        std::string const path = Path("wide.bmp");
        ASSERT_TRUE(WriteBMP(path.c_str(), source.data(), c.w, c.h, stride));
        auto const bytes = ReadFileBytes(path.c_str());
        ASSERT_EQ(bytes.size(), 54 + size_t(rowBytes) * c.h);
        for (int y = 0; y < c.h; ++y) {
            size_t const row = 54 + size_t(y) * rowBytes;
            for (int x = 0; x < c.w; ++x)
                for (int k = 0; k < 3; ++k)
                    ASSERT_EQ(bytes[row + size_t(x) * 3 + k], pixel(x, y, k)) << "x " << x << " y " << y;
            for (int i = c.w * 3; i < rowBytes; ++i)
                ASSERT_EQ(bytes[row + i], 0) << "padding of row " << y;
        }
    }
    // A stride short of the pixels is refused.
    std::vector<unsigned char> small(64, kJunk);
    // Four pixels need 12 bytes and the stride gives 11. The 64-byte buffer is ample for two such
    // rows, so even a writer that accepted the stride would stay inside it.
    EXPECT_FALSE(WriteBMP(Path("short.bmp").c_str(), small.data(), 4, 2, 11));
}

TEST_F(ImageFiles, HeaderSizesOfSmallSquares)
{
    // Side 2: rows of 6 bytes padded to 8, twice, make 16, and 54 more make 70. Side 4: rows of 12
    // need no padding, so 48 and 102.
    struct Case { int side; uint32_t image, file; } const cases[] = {{2, 16, 70}, {4, 48, 102}};
    for (auto const& c : cases) {
        unsigned char h[54];
        InitBmpHeader(h, c.side, c.side);
        std::vector<unsigned char> b(h, h + 54);
        EXPECT_EQ(Le32(b, 34), c.image);
        EXPECT_EQ(Le32(b, 2), c.file);
    }
}

TEST_F(ImageFiles, KindIsChosenByTheLastFourCharacters)
{
    // The same valid BMP is stored under each name, so a refusal can come only from the name.
    auto bmp = MakeBmp(3, 2);
    struct Case { char const* name; bool read; } const cases[] = {
        {"a.bmp", true}, {"b.BMP", true}, {"c.Bmp", true}, {"d.jpeg", false},
        {"e", false},    {"mp", false},   {"bmp", false},  {"f.bmp.txt", false},
    };
    for (auto const& c : cases) {
        std::string path = Path(c.name);
        ASSERT_TRUE(WriteFileBytes(path.c_str(), bmp));
        CBitmapFile file(path.c_str());
        EXPECT_EQ(file.GetData() != nullptr, c.read) << c.name;
        EXPECT_EQ(file.GetFailure().reason,
                  c.read ? SImageReadFailure::NONE : SImageReadFailure::UNKNOWN_NAME) << c.name;
    }
    // Short paths on their own, not only as the tail of a folder name.
    CBitmapFile none;
    for (char const* p : {"", "a", ".bm", "bmp"})
        EXPECT_FALSE(none.Init(p)) << p;
    // A null path is refused like a short one, by returning false.
    EXPECT_FALSE(none.Init(nullptr));
    // What is not there, and what is no file, say so.
    EXPECT_FALSE(none.Init(Path("missing.bmp").c_str()));
    EXPECT_EQ(none.GetFailure().reason, SImageReadFailure::NO_FILE);
    // The folder's name ends in a known extension, so it gets past the name check and the reason
    // is about what lies there. Each Init on the reused object must replace the reason left by the
    // one before.
    fs::create_directory(m_dir / "folder.jpg");
    EXPECT_FALSE(none.Init(Path("folder.jpg").c_str()));
    EXPECT_EQ(none.GetFailure().reason, SImageReadFailure::NOT_A_FILE);
}

TEST_F(ImageFiles, BmpPixelOffsetIsHonoured)
{
    // A larger info header moves the pixels; they must not be read from byte 54.
    auto bmp = MakeBmp(2, 2);
    std::vector<unsigned char> shifted(bmp.begin(), bmp.begin() + 54);
    // The pixel offset goes from 54 to 58 and, on the next line, the info header size from 40 to
    // 44. Both fit in the low byte, so the other three bytes stay zero.
    shifted[10] = 58;
    shifted[14] = 44;
    // The four filler bytes differ from the first pixels, so a reader starting at byte 54 would
    // fail the comparison at the end.
    shifted.insert(shifted.end(), {0xAA, 0xAA, 0xAA, 0xAA});
    shifted.insert(shifted.end(), bmp.begin() + 54, bmp.end());
    CBitmapFile file;
    ASSERT_TRUE(file.InitBMPMemory(shifted.data(), shifted.size()));
    EXPECT_EQ(0, std::memcmp(file.GetData(), bmp.data() + 54, bmp.size() - 54));
}

TEST_F(ImageFiles, BadBmpsGiveNoDataATraceAndTheirReason)
{
    using Edit = std::function<void(std::vector<unsigned char>&)>;
    // Writes all four bytes, low byte first, so a negative size or a huge offset can be stored as
    // its 32-bit pattern.
    auto put32 = [](std::vector<unsigned char>& b, size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            b[at + i] = uint8_t(v >> (8 * i));
    };
    using R = SImageReadFailure;
    // Each edit starts from the valid 3 x 2 file. A value is expected only where the reason needs
    // a number: the bit depth or the compression code. Some edits break two rules and so fix which
    // is reported: a width of 16385 also needs more rows than the file holds, yet it must be
    // TOO_LARGE, not CUT_SHORT. Three rows need 36 bytes where 24 are present, which is CUT_SHORT.
    struct Case { char const* what; Edit edit; R::EReason reason; long value; } const cases[] = {
        {"signature", [](auto& b) { b[0] = 'X'; }, R::NOT_BMP, 0},
        {"planes", [](auto& b) { b[26] = 2; }, R::BMP_KIND, 0},
        {"32 bits", [](auto& b) { b[28] = 32; }, R::BMP_BITS, 32},
        {"8 bits", [](auto& b) { b[28] = 8; }, R::BMP_BITS, 8},
        {"compressed", [](auto& b) { b[30] = 1; }, R::BMP_COMPRESSED, 1},
        {"info header too small", [&](auto& b) { put32(b, 14, 12); }, R::BMP_KIND, 0},
        {"zero width", [&](auto& b) { put32(b, 18, 0); }, R::NO_PIXELS, 0},
        {"zero height", [&](auto& b) { put32(b, 22, 0); }, R::NO_PIXELS, 0},
        {"top-down", [&](auto& b) { put32(b, 22, uint32_t(-2)); }, R::BMP_TOP_DOWN, 0},
        {"negative width", [&](auto& b) { put32(b, 18, uint32_t(-3)); }, R::NO_PIXELS, 0},
        {"too wide", [&](auto& b) { put32(b, 18, 16385); }, R::TOO_LARGE, 0},
        {"huge width", [&](auto& b) { put32(b, 18, 0x7FFFFFFF); }, R::TOO_LARGE, 0},
        {"huge height", [&](auto& b) { put32(b, 22, 0x7FFFFFFF); }, R::TOO_LARGE, 0},
        {"rows beyond the file", [&](auto& b) { put32(b, 22, 3); }, R::CUT_SHORT, 0},
        {"offset inside header", [&](auto& b) { put32(b, 10, 20); }, R::DAMAGED, 0},
        {"offset beyond the file", [&](auto& b) { put32(b, 10, 0xFFFFFFF0u); }, R::CUT_SHORT, 0},
        {"one byte short", [](auto& b) { b.pop_back(); }, R::CUT_SHORT, 0},
        {"header only", [](auto& b) { b.resize(54); }, R::CUT_SHORT, 0},
        {"half a header", [](auto& b) { b.resize(30); }, R::CUT_SHORT, 0},
        {"empty", [](auto& b) { b.clear(); }, R::EMPTY, 0},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.what);
        // Made anew for each case, so that edits do not add up.
        auto bytes = MakeBmp(3, 2);
        c.edit(bytes);
        std::string path = Path("bad.bmp");
        ASSERT_TRUE(WriteFileBytes(path.c_str(), bytes));
        TraceRecorder trace;
        CBitmapFile file(path.c_str());
        EXPECT_EQ(file.GetData(), nullptr);
        EXPECT_EQ(file.GetWidth(), 0);
        // Counted before the memory reader runs, so the line must come from reading the file.
        EXPECT_GE(trace.Count("BMP: "), 1);
        EXPECT_EQ(file.GetFailure().reason, c.reason);
        EXPECT_EQ(file.GetFailure().value, c.value);
        CBitmapFile memory;
        EXPECT_FALSE(memory.InitBMPMemory(bytes.data(), bytes.size()));
        EXPECT_EQ(memory.GetData(), nullptr);
        EXPECT_EQ(memory.GetFailure().reason, c.reason);
    }
}

TEST_F(ImageFiles, ReadingAgainReplacesOrClearsTheOldPixels)
{
    std::string good = Path("good.bmp"), bad = Path("bad.bmp");
    auto bytes = MakeBmp(4, 3);
    ASSERT_TRUE(WriteFileBytes(good.c_str(), bytes));
    // Changes the bit depth from 24 to 8 in an otherwise good file, which makes the second read
    // fail after the first has filled the object.
    bytes[28] = 8;
    ASSERT_TRUE(WriteFileBytes(bad.c_str(), bytes));
    CBitmapFile file(good.c_str());
    ASSERT_NE(file.GetData(), nullptr);
    EXPECT_FALSE(file.Init(bad.c_str()));
    EXPECT_EQ(file.GetData(), nullptr);
    EXPECT_EQ(file.GetWidth(), 0);
}

// JPEG ----------------------------------------------------------------------

namespace {

// 5 x 3 picture, one flat colour per row, top row first.
std::vector<unsigned char> const& RowColours()
{
    // One static vector, not a fresh copy for each call: ColourJpeg takes the begin and the end of
    // a range from two separate calls, and both must point into the same vector.
    static std::vector<unsigned char> const colours = {200, 30, 40, 20, 180, 60, 50, 70, 220};
    return colours;
}

std::vector<unsigned char> ColourJpeg()
{
    std::vector<unsigned char> rgb;
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x)
            rgb.insert(rgb.end(), RowColours().begin() + 3 * y, RowColours().begin() + 3 * y + 3);
    return EncodeJpeg(rgb.data(), 5, 3, 3, 100);
}

void ExpectColourJpegPixels(CBitmapFile const& file)
{
    // The fatal checks leave only this helper, not the test that called it. They still keep the
    // pixel loop from reading through null or past a picture of the wrong size.
    ASSERT_NE(file.GetData(), nullptr);
    ASSERT_EQ(file.GetWidth(), 5);
    ASSERT_EQ(file.GetHeight(), 3);
    // Five pixels take exactly 15 bytes: rows read from a JPEG carry no padding, where a BMP of
    // this width has 16-byte rows.
    ASSERT_EQ(file.GetStride(), 15);
    for (int row = 0; row < 3; ++row) {
        // The top scanline is stored last; pixels are blue, green, red.
        unsigned char const* rgb = RowColours().data() + 3 * (2 - row);
        for (int x = 0; x < 5; ++x) {
            unsigned char const* p = file.GetData() + row * 15 + x * 3;
            // JPEG is lossy, so each channel may be off by up to 6. For row 0 the source is the
            // last colour, 50, 70, 220, and the first byte must be near its blue, 220.
            EXPECT_NEAR(p[0], rgb[2], 6) << "row " << row << " x " << x;
            EXPECT_NEAR(p[1], rgb[1], 6) << "row " << row << " x " << x;
            EXPECT_NEAR(p[2], rgb[0], 6) << "row " << row << " x " << x;
        }
    }
}

// Overwrites the frame size in the first SOF0 marker.
void SetJpegSize(std::vector<unsigned char>& jpeg, unsigned width, unsigned height)
{
    // After the two marker bytes come two of length and one of precision, so the height is at +5
    // and the width at +7, high byte first. The loop bound keeps i + 8 inside the data. A width of
    // 60000 is 0xEA60 and is stored as EA, 60.
    for (size_t i = 0; i + 9 < jpeg.size(); ++i) {
        if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xC0) {
            jpeg[i + 5] = uint8_t(height >> 8);
            jpeg[i + 6] = uint8_t(height);
            jpeg[i + 7] = uint8_t(width >> 8);
            jpeg[i + 8] = uint8_t(width);
            return;
        }
    }
    FAIL() << "no SOF0 marker";
}

} // namespace

TEST_F(ImageFiles, ColourJpegReadsBottomUpInBgrOrder)
{
    auto jpeg = ColourJpeg();
    std::string path = Path("colour.JPG");
    ASSERT_TRUE(WriteFileBytes(path.c_str(), jpeg));
    CBitmapFile file(path.c_str());
    ExpectColourJpegPixels(file);

    CBitmapFile memory;
    ASSERT_TRUE(memory.InitJPGMemory(jpeg.data(), jpeg.size()));
    ExpectColourJpegPixels(memory);
}

TEST_F(ImageFiles, BadJpegsFailWithTheirReasonWithoutEndingTheProcess)
{
    std::vector<unsigned char> grey(4 * 4, 128);
    auto greyJpeg = EncodeJpeg(grey.data(), 4, 4, 1);
    std::vector<unsigned char> ink(4 * 4 * 4, 60);
    auto cmykJpeg = EncodeJpeg(ink.data(), 4, 4, 4);
    auto jpeg = ColourJpeg();
    auto truncated = std::vector<unsigned char>(jpeg.begin(), jpeg.begin() + jpeg.size() * 2 / 3);
    // Just the marker that opens a JPEG: enough to be taken for one, with nothing after it, hence
    // CUT_SHORT and not NOT_JPEG.
    auto headerOnly = std::vector<unsigned char>(jpeg.begin(), jpeg.begin() + 2);
    auto garbage = jpeg;
    // The first 20 bytes stay as they are so that the data is still recognised as a JPEG and fails
    // as DAMAGED.
    for (size_t i = 20; i < garbage.size(); i += 3)
        garbage[i] = uint8_t(garbage[i] * 17 + 3);
    auto tooWide = jpeg;
    // 60000 x 8 is only 480,000 pixels, so it is the length of a side that is too large; 10000 x
    // 10000 below makes 100 million pixels.
    SetJpegSize(tooWide, 60000, 8);
    auto tooMany = jpeg;
    SetJpegSize(tooMany, 10000, 10000);
    auto zero = jpeg;
    SetJpegSize(zero, 0, 0);

    auto const bmp = MakeBmp(2, 2);
    std::vector<unsigned char> const none;
    using R = SImageReadFailure;
    struct Case {
        char const* what;
        // A reference, not a copy: the vectors named above must outlive the table.
        std::vector<unsigned char> const& bytes;
        R::EReason reason;
        long value;
    } const cases[] = {
        {"grey", greyJpeg, R::JPEG_COMPONENTS, 1},
        {"CMYK", cmykJpeg, R::JPEG_COMPONENTS, 4},
        {"truncated", truncated, R::CUT_SHORT, 0},
        {"two bytes", headerOnly, R::CUT_SHORT, 0},
        {"scrambled", garbage, R::DAMAGED, 0},
        {"too wide", tooWide, R::TOO_LARGE, 0},
        {"too many pixels", tooMany, R::TOO_LARGE, 0},
        {"zero size", zero, R::NO_PIXELS, 0},
        {"a BMP", bmp, R::NOT_JPEG, 0},
        {"empty", none, R::EMPTY, 0},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.what);
        std::string path = Path("bad.jpg");
        ASSERT_TRUE(WriteFileBytes(path.c_str(), c.bytes));
        CBitmapFile file(path.c_str());
        EXPECT_EQ(file.GetData(), nullptr);
        EXPECT_EQ(file.GetFailure().reason, c.reason);
        EXPECT_EQ(file.GetFailure().value, c.value);
        CBitmapFile memory;
        EXPECT_FALSE(memory.InitJPGMemory(c.bytes.data(), c.bytes.size()));
        EXPECT_EQ(memory.GetData(), nullptr);
        EXPECT_EQ(memory.GetFailure().reason, c.reason);
    }
    // The same decoder still works after the failures.
    CBitmapFile after;
    EXPECT_TRUE(after.InitJPGMemory(jpeg.data(), jpeg.size()));
}

TEST_F(ImageFiles, JpegWithoutItsEndMarkerLoadsButOneCutInItsScanIsRefused)
{
    auto jpeg = ColourJpeg();
    // FF D9 is the end marker. These checks make sure that dropping two bytes removes that marker
    // and nothing of the scan.
    ASSERT_EQ(jpeg[jpeg.size() - 2], 0xFF);
    ASSERT_EQ(jpeg[jpeg.size() - 1], 0xD9);
    std::vector<unsigned char> const noEnd(jpeg.begin(), jpeg.end() - 2);
    std::string path = Path("no end.jpg");
    ASSERT_TRUE(WriteFileBytes(path.c_str(), noEnd));
    TraceRecorder trace;
    CBitmapFile file(path.c_str());
    ExpectColourJpegPixels(file);
    CBitmapFile memory;
    ASSERT_TRUE(memory.InitJPGMemory(noEnd.data(), noEnd.size()));
    ExpectColourJpegPixels(memory);
    // One line for each of the two readings, from the file and from memory: a missing end marker
    // is tolerated but must be traced.
    EXPECT_EQ(trace.Count("without its end marker"), 2);

    // A larger, busy picture whose scan is cut a little before its end: the
    // last rows never arrived.
    std::vector<unsigned char> busy(64 * 64 * 3);
    // The multiplication and shift scatter the values (0, then 187), so the picture compresses
    // badly and its scan is long enough for both cuts to fall inside it.
    for (size_t i = 0; i < busy.size(); ++i)
        busy[i] = uint8_t((i * 2654435761u) >> 13);
    auto big = EncodeJpeg(busy.data(), 64, 64, 3, 90);
    for (size_t cut : {size_t(40), size_t(400)}) {
        SCOPED_TRACE(cut);
        std::vector<unsigned char> const shortScan(big.begin(), big.end() - long(cut));
        CBitmapFile cutFile;
        EXPECT_FALSE(cutFile.InitJPGMemory(shortScan.data(), shortScan.size()));
        EXPECT_EQ(cutFile.GetData(), nullptr);
    }
    CBitmapFile whole;
    // The same picture without only its end marker loads, so the refusals above are due to the
    // lost scan data.
    EXPECT_TRUE(whole.InitJPGMemory(big.data(), big.size() - 2));
}

// TGA -----------------------------------------------------------------------

TEST_F(ImageFiles, TgaHasHeaderBottomUpRowsAndFooter)
{
    // 2 x 2: top row pixels 1 and 2, bottom row 3 and 4.
    unsigned char pixels[16];
    // Pixel 1 becomes 10, 11, 12, 13 and pixel 4 becomes 40 to 43, so a swapped row, pixel or
    // channel would show.
    for (int i = 0; i < 16; ++i)
        pixels[i] = uint8_t(10 * (i / 4 + 1) + i % 4);
    std::string path = Path("shot.tga");
    ASSERT_TRUE(WriteTGA(path.c_str(), pixels, 2, 2));
    auto b = ReadFileBytes(path.c_str());
    ASSERT_EQ(b.size(), 18u + 16u + 26u);
    // Type 2 is uncompressed true colour; width and height are 16-bit, low byte first, at offsets
    // 12 and 14, followed by 32 bits a pixel. The last byte gives 8 alpha bits and leaves the
    // origin bit clear, which means rows run bottom-up.
    unsigned char const header[18] = {0, 0, 2, 0, 0, 0, 0, 32, 0, 0, 0, 0, 2, 0, 2, 0, 32, 8};
    EXPECT_EQ(0, std::memcmp(b.data(), header, 18));
    EXPECT_EQ(0, std::memcmp(b.data() + 18, pixels + 8, 8));   // bottom row first
    EXPECT_EQ(0, std::memcmp(b.data() + 26, pixels, 8));
    // The eight zeros are two offsets saying that there is no extension area and no developer
    // directory. The signature counts its closing dot and zero byte, and the footer starts at 18 +
    // 16 = 34.
    unsigned char const footer[26] = {0, 0, 0, 0, 0, 0, 0, 0, 'T', 'R', 'U', 'E', 'V', 'I', 'S', 'I', 'O',
                                      'N', '-', 'X', 'F', 'I', 'L', 'E', '.', 0};
    EXPECT_EQ(0, std::memcmp(b.data() + 34, footer, 26));

    unsigned char two[8] = {};
    ASSERT_TRUE(WriteTGA(path.c_str(), two, 2, 1));
    // 18 + 8 + 26 = 52, less than the 60 bytes already at this path, so the writer must replace
    // the old file and leave no tail of it.
    EXPECT_EQ(ReadFileBytes(path.c_str()).size(), 52u);
    // A width over 255 keeps its high byte.
    std::vector<unsigned char> wide(300 * 4);
    ASSERT_TRUE(WriteTGA(path.c_str(), wide.data(), 300, 1));
    b = ReadFileBytes(path.c_str());
    // 300 is 0x012C, stored as 2C, 01; with the high byte lost it would read back as 44.
    EXPECT_EQ(Le16(b, 12), 300);
}

TEST_F(ImageFiles, WritersReportFilesTheyCannotOpen)
{
    unsigned char pixels[12] = {};
    // SetUp makes only the scratch folder, so the folders in this path do not exist. The sizes and
    // the stride are valid, which leaves opening the file as the only thing to fail.
    std::string path = Path("no/such/folder/out");
    TraceRecorder trace;
    EXPECT_FALSE(WriteTGA((path + ".tga").c_str(), pixels, 1, 1));
    EXPECT_FALSE(WriteBMP((path + ".bmp").c_str(), pixels, 1, 1, 4));
    // One line from each writer, and nothing else traced.
    EXPECT_EQ(trace.Lines().size(), 2u);
}

TEST(BumpMap, IsNeverMade) { EXPECT_EQ(CreateBumpMap(nullptr), nullptr); }
