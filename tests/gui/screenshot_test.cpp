// Without a GL context there is no back buffer: a screenshot fails and
// writes nothing.
#include "GuiAppTest.h"

#include <cstdlib>
#include <filesystem>

namespace {

using ScreenshotNoContext = GuiAppTest;

TEST_F(ScreenshotNoContext, WithoutABackBufferNothingIsWritten)
{
    unsigned char* pixels = reinterpret_cast<unsigned char*>(1);
    unsigned short w = 1, h = 1;
    EXPECT_FALSE(gui->CaptureScreen(pixels, w, h));
    EXPECT_EQ(pixels, nullptr);
    EXPECT_EQ(w, 0);
    char pattern[] = "/tmp/morva-noshot-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    std::filesystem::path dir = pattern;
    EXPECT_FALSE(gui->SaveCapture((dir / "shot.bmp").c_str()));
    EXPECT_TRUE(std::filesystem::is_empty(dir));
    std::filesystem::remove_all(dir);
}

} // namespace
