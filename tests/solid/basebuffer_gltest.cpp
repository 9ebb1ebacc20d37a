// The screen rectangle buffer grabs the drawn frame into its texture with
// the colours the frame shows.
#include "solid/BaseBuffer.h"
#include "support/DeviceTest.h"

#include <gtest/gtest.h>

#include <algorithm>

class ScreenRectGrab : public DeviceTest {};

TEST_F(ScreenRectGrab, TheWholeWindowFillsTheTextureInItsOwnColours)
{
    // Red everywhere, the bottom-right quarter blue.
    m_gl.ClearAll(1, 0, 0, 1);
    // The rectangle is given as left, top, right, bottom, so it runs from the window's middle to
    // its far corner. One odd quarter shows a flip or a swap of either axis.
    D3DRECT const quarter{kWidth / 2, kHeight / 2, kWidth, kHeight};
    m_device.Clear(1, &quarter, D3DCLEAR_TARGET, 0xFF0000FF, 1.0f, 0);
    SGLSurface* back = nullptr;
    ASSERT_EQ(m_device.GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back), 0);

    SGLTexture* texture = CreateTexture(CPoint(CBaseBuffer::kSide, CBaseBuffer::kSide));
    ASSERT_NE(texture, nullptr);
    unsigned char* texels = texture->GetPixels();
    // The fill differs from both 0 and 255, so a byte the grab leaves alone can be told from one
    // it wrote.
    std::fill_n(texels, size_t(CBaseBuffer::kSide) * CBaseBuffer::kSide * 4, 77);
    CBaseBuffer buffer;
    buffer.SetTexture(texture);
    buffer.GrabRect(back, CRect(0, 0, kWidth, kHeight));
    back->Release();

    // The window's middle must land between texels 255 and 256: (255,255) is the last red one on
    // the diagonal and (256,256) the first blue.
    struct Case {
        long x, y;
        unsigned char r, g, b;
    } const cases[] = {
        {0, 0, 255, 0, 0},     {255, 255, 255, 0, 0}, {256, 256, 0, 0, 255},
        {511, 511, 0, 0, 255}, {511, 0, 255, 0, 0},   {0, 511, 255, 0, 0},
    };
    for (Case const& c : cases) {
        unsigned char const* t = texels + (size_t(c.y) * CBaseBuffer::kSide + size_t(c.x)) * 4;
        EXPECT_EQ(t[0], c.r) << c.x << "," << c.y;
        EXPECT_EQ(t[1], c.g) << c.x << "," << c.y;
        EXPECT_EQ(t[2], c.b) << c.x << "," << c.y;
        EXPECT_EQ(t[3], 77) << "the fourth byte is not written";
    }
    // The buffer outlives the test's own reference, so it lets go of the texture first.
    buffer.SetTexture(nullptr);
    texture->Release();
}
