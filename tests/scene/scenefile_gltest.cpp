// The thumbnail saved with a document is the frame on screen.
#include "foundation/SFile.h"
#include "render/GLDevice.h"
#include "scene/Scene.h"
#include "scene/Thumbnail.h"

#include "support/EglContext.h"

#include <gtest/gtest.h>

#include <GL/gl.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <unistd.h>
#include <vector>

namespace {

constexpr int W = 200, H = 100;

std::vector<unsigned char> ReadAll(std::filesystem::path const& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class ThumbnailGL : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_gl.Ok()) << m_gl.Error();
        m_saved = gD3D;
        gD3D = &m_device;
        m_device.SetWindowSize(W, H);
        // Red, with the upper right quarter green.
        m_gl.ClearAll(1, 0, 0, 1);
        glEnable(GL_SCISSOR_TEST);
        // GL counts from the lower left corner, so this box, 100 by 50 from (100, 50), is the
        // upper right quarter of the frame.
        glScissor(W / 2, H / 2, W / 2, H / 2);
        glClearColor(0, 1, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        glDisable(GL_SCISSOR_TEST);
        glFinish();
    }
    void TearDown() override { gD3D = m_saved; }

    // Members are built in this order and destroyed in reverse, so the context exists before the
    // device and outlives it.
    EglContext m_gl{W, H};
    SGLDevice m_device;
    SGLDevice* m_saved = nullptr;
};

// Pixels as B, G, R, A.
bool IsGreen(unsigned char const* p) { return p[0] == 0 && p[1] == 255 && p[2] == 0 && p[3] == 255; }
bool IsRed(unsigned char const* p) { return p[0] == 0 && p[1] == 0 && p[2] == 255 && p[3] == 255; }

} // namespace

TEST_F(ThumbnailGL, ADocumentHoldsTheMiddleOfTheFrame)
{
    std::filesystem::path const path =
        std::filesystem::temp_directory_path() / ("morva-thumb-" + std::to_string(::getpid()) + ".mrv");
    CScene scene;
    // If this mode were still on when the frame is sampled, the whole picture would be green and
    // the red checks below would fail.
    g_thumbnail.SetMode(true); // every save clears it
    ASSERT_TRUE(scene.SaveChunkerFile(path.c_str()));
    std::vector<unsigned char> const bytes = ReadAll(path);
    std::filesystem::remove(path);
    // The root header and core take 16 + 21 = 37 bytes and the thumbnail 16 + 4 + 96 * 96 * 4 =
    // 36,884; an empty scene adds nothing more.
    ASSERT_EQ(bytes.size(), 36921u);
    unsigned char const* pixels = bytes.data() + 37 + 16 + 4;
    auto at = [&](int r, int c) { return pixels + (r * 96 + c) * 4; };
    EXPECT_TRUE(IsRed(at(0, 0)));
    EXPECT_TRUE(IsRed(at(0, 47)));
    EXPECT_TRUE(IsGreen(at(0, 48)));
    EXPECT_TRUE(IsGreen(at(47, 95)));
    EXPECT_TRUE(IsRed(at(48, 95)));
    EXPECT_TRUE(IsRed(at(95, 0)));
}

TEST_F(ThumbnailGL, TheSecondModeTakesTheUpperRightQuarter)
{
    CThumbnail thumbnail;
    thumbnail.SetMode(true);
    char path[] = "/tmp/morva-thumb-XXXXXX";
    int fd = ::mkstemp(path);
    ASSERT_GE(fd, 0);
    ::close(fd);
    SFile out;
    ASSERT_TRUE(out.Open(path, SFile::modeWrite));
    ASSERT_TRUE(thumbnail.SaveChunk(&out));
    ASSERT_EQ(out.Close(), 0);
    std::vector<unsigned char> const pixels = thumbnail.GetPixels();
    ::unlink(path);
    ASSERT_EQ(pixels.size(), 96u * 96u * 4u);
    for (size_t i = 0; i < pixels.size(); i += 4)
        ASSERT_TRUE(IsGreen(&pixels[i])) << i / 4;
}
