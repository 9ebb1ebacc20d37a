// Tool cursors on a real window: shown through the window system once, and
// set again on every move without a word to the display.
#include "platform/Cursor.h"

#include <gtest/gtest.h>

#include <GL/freeglut.h>
#include <GL/glx.h>
#include <tiffio.h>

#ifdef __SANITIZE_ADDRESS__
#include <sanitizer/lsan_interface.h>
#endif

#include <cstdlib>
#include <filesystem>
#include <vector>

namespace {

bool WriteTiff(char const* path, uint32_t side)
{
    TIFF* tif = TIFFOpen(path, "w");
    if (!tif)
        return false;
    uint16_t const extra[] = {EXTRASAMPLE_UNASSALPHA};
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, side);
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, side);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 4);
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tif, TIFFTAG_EXTRASAMPLES, 1, extra);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    std::vector<unsigned char> row(side * 4, 255);
    bool ok = true;
    for (uint32_t y = 0; y < side && ok; ++y)
        ok = TIFFWriteScanline(tif, row.data(), y, 0) == 1;
    TIFFClose(tif);
    return ok;
}

} // namespace

TEST(ToolCursorX11, ShownOnceAndResetWithoutADisplayRequest)
{
    auto const old = std::filesystem::current_path();
    char pattern[] = "/tmp/morva-xcursor-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    std::filesystem::current_path(pattern);
    ASSERT_TRUE(WriteTiff("x_pan.tiff", 16));
    ASSERT_TRUE(WriteTiff("x_orbit.tiff", 16));

#ifdef __SANITIZE_ADDRESS__
    // The GL driver keeps allocations past its own unloading at exit, where
    // they can no longer be told apart by library.
    __lsan::ScopedDisabler driverAllocations;
#endif
    int argc = 1;
    char name[] = "cursor-test";
    char* argv[] = {name, nullptr};
    glutInit(&argc, argv);
    glutInitDisplayMode(GLUT_RGBA | GLUT_DOUBLE);
    int const window = glutCreateWindow("cursor test");
    Display* x = glXGetCurrentDisplay();
    ASSERT_NE(x, nullptr);

    auto* pan = static_cast<SCursorImage*>(LoadCursorOSX(175));
    auto* orbit = static_cast<SCursorImage*>(LoadCursorOSX(176));
    ASSERT_NE(pan, nullptr);
    ASSERT_NE(orbit, nullptr);
    SetCursorOSX(pan);
    EXPECT_NE(pan->xcursor, 0u);
    unsigned long const panCursor = pan->xcursor;
    // The shown cursor again: nothing is sent.
    XSync(x, False);
    unsigned long const next = NextRequest(x);
    SetCursorOSX(pan);
    SetCursorOSX(nullptr);
    EXPECT_EQ(NextRequest(x), next);
    // Another cursor, then the first again: its X cursor is made only once.
    SetCursorOSX(orbit);
    EXPECT_NE(NextRequest(x), next);
    SetCursorOSX(pan);
    EXPECT_EQ(pan->xcursor, panCursor);
    RestoreArrowCursorOSX();
    EXPECT_EQ(GetShownCursorOSX(), nullptr);

    glutDestroyWindow(window);
    glutExit();
    std::filesystem::current_path(old);
    std::filesystem::remove_all(pattern);
}
