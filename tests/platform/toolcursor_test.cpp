// Tool cursors: which ids have one, one image read per cursor, and images
// that are missing or damaged.
#include "platform/Cursor.h"
#include "support/TraceRecorder.h"

#include <gtest/gtest.h>

#include <tiffio.h>

#include <cstdlib>
#include <filesystem>
#include <vector>

namespace {

// A w x h RGBA image, red with the top-left pixel half-transparent blue.
bool WriteCursorTiff(std::filesystem::path const& path, uint32_t w, uint32_t h)
{
    TIFF* tif = TIFFOpen(path.c_str(), "w");
    if (!tif)
        return false;
    uint16_t const extra[] = {EXTRASAMPLE_UNASSALPHA};
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, w);
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, h);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 4);
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tif, TIFFTAG_EXTRASAMPLES, 1, extra);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, h);
    std::vector<unsigned char> row(w * 4);
    bool ok = true;
    for (uint32_t y = 0; y < h && ok; ++y) {
        for (uint32_t x = 0; x < w; ++x) {
            unsigned char* p = &row[x * 4];
            bool const corner = x == 0 && y == 0;
            p[0] = corner ? 0 : 255;
            p[1] = 0;
            p[2] = corner ? 255 : 0;
            p[3] = corner ? 128 : 255;
        }
        ok = TIFFWriteScanline(tif, row.data(), y, 0) == 1;
    }
    TIFFClose(tif);
    return ok;
}

// Works in a scratch folder holding the cursor images the test writes.
class ToolCursorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/morva-cursors-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        m_dir = pattern;
        m_old = std::filesystem::current_path();
        std::filesystem::current_path(m_dir);
    }
    void TearDown() override
    {
        std::filesystem::current_path(m_old);
        std::filesystem::remove_all(m_dir);
    }

    std::filesystem::path m_dir, m_old;
};

SCursorImage const* Image(void* cursor)
{
    return static_cast<SCursorImage const*>(cursor);
}

} // namespace

// The cache lives as long as the process, so each test uses its own ids.

TEST_F(ToolCursorTest, IdsOutsideTheTableHaveNoCursor)
{
    for (long id : {0L, 158L, 178L, 179L, 197L, -1L, 100000L})
        EXPECT_EQ(LoadCursorOSX(id), nullptr) << id;
}

TEST_F(ToolCursorTest, AnImageIsReadOnceAndKeptWithItsHotSpot)
{
    ASSERT_TRUE(WriteCursorTiff("x_move.tiff", 16, 16));
    ASSERT_TRUE(WriteCursorTiff("x_select.tiff", 4, 4));
    void* move = LoadCursorOSX(166);
    ASSERT_NE(move, nullptr);
    EXPECT_EQ(Image(move)->width, 16);
    EXPECT_EQ(Image(move)->hotX, 8);
    EXPECT_EQ(Image(move)->hotY, 8);
    // Premultiplied ARGB, from the top row down.
    EXPECT_EQ(Image(move)->argb[1], 0xFFFF0000u);
    EXPECT_EQ(Image(move)->argb[0] >> 24, 128u);
    EXPECT_EQ(Image(move)->argb[0] & 0xFFu, 128u);
    EXPECT_EQ(Image(LoadCursorOSX(162))->hotX, 1);

    // Later requests never read the file again.
    std::filesystem::remove("x_move.tiff");
    TraceRecorder trace;
    EXPECT_EQ(LoadCursorOSX(166), move);
    EXPECT_TRUE(trace.Lines().empty());
}

TEST_F(ToolCursorTest, TwoIdsShareTheEdgeImage)
{
    ASSERT_TRUE(WriteCursorTiff("x_mesh_q_edge.tiff", 8, 8));
    void* a = LoadCursorOSX(187);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(LoadCursorOSX(188), a);
}

TEST_F(ToolCursorTest, AMissingImageIsTracedOnceAndStaysNull)
{
    TraceRecorder trace;
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(LoadCursorOSX(160), nullptr);
    EXPECT_EQ(trace.Count("Failed Loading: create_line"), 1);
    // Appearing later changes nothing: a move must not read files.
    ASSERT_TRUE(WriteCursorTiff("x_create_line.tiff", 8, 8));
    EXPECT_EQ(LoadCursorOSX(160), nullptr);
}

TEST_F(ToolCursorTest, DamagedImagesAreTracedAndGiveNoCursor)
{
    ASSERT_TRUE(WriteCursorTiff("x_rotate.tiff", 32, 32));
    std::filesystem::resize_file("x_rotate.tiff", 200);
    ASSERT_TRUE(WriteCursorTiff("x_pan.tiff", 8, 8));
    std::filesystem::resize_file("x_pan.tiff", 5);
    // Too large to be a cursor.
    ASSERT_TRUE(WriteCursorTiff("x_orbit.tiff", 1024, 2));
    TraceRecorder trace;
    EXPECT_EQ(LoadCursorOSX(167), nullptr);
    EXPECT_EQ(LoadCursorOSX(175), nullptr);
    EXPECT_EQ(LoadCursorOSX(176), nullptr);
    EXPECT_EQ(trace.Count("Failed Loading: rotate"), 1);
    EXPECT_EQ(trace.Count("Failed Loading: pan"), 1);
    EXPECT_EQ(trace.Count("Failed Loading: orbit"), 1);
    EXPECT_GE(trace.Count("TIFF "), 1);
}

TEST_F(ToolCursorTest, SettingNullChangesNothingAndTheArrowComesBack)
{
    ASSERT_TRUE(WriteCursorTiff("x_zoom.tiff", 8, 8));
    void* zoom = LoadCursorOSX(177);
    ASSERT_NE(zoom, nullptr);
    SetCursorOSX(zoom);
    EXPECT_EQ(GetShownCursorOSX(), zoom);
    SetCursorOSX(nullptr);
    EXPECT_EQ(GetShownCursorOSX(), zoom);
    // Without a display a cursor keeps only its image.
    EXPECT_EQ(Image(zoom)->xcursor, 0u);
    RestoreArrowCursorOSX();
    EXPECT_EQ(GetShownCursorOSX(), nullptr);
}
