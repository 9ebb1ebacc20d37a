// The items' two-texture set-up: vertex colour × unit 0 × unit 1.
#include "platform/GLHelpers.h"
#include "render/GLDevice.h"

#include "support/EglContext.h"

#include <gtest/gtest.h>

#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>

namespace {

constexpr int W = 8, H = 8;

// A one-texel texture of the colour (R, G, B, A bytes).
SGLTexture* Texel(uint8_t r, uint8_t g, uint8_t b)
{
    SGLTexture* t = CreateTexture(CPoint(1, 1));
    D3DLOCKED_RECT locked{};
    EXPECT_EQ(t->LockRect(0, &locked, nullptr, 0), 0);
    auto* p = static_cast<uint8_t*>(locked.pBits);
    p[0] = r, p[1] = g, p[2] = b, p[3] = 255;
    t->UnlockRect(0);
    return t;
}

// Fills the framebuffer with one quad of the colour, texture coordinates
// (0.5, 0.5) on units 0 and 1.
void DrawQuad(float r, float g, float b)
{
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glColor4f(r, g, b, 1.0f);
    glBegin(GL_QUADS);
    for (auto [x, y] : {std::pair{-1.f, -1.f}, {1.f, -1.f}, {1.f, 1.f}, {-1.f, 1.f}}) {
        glMultiTexCoord2f(GL_TEXTURE0, 0.5f, 0.5f);
        glMultiTexCoord2f(GL_TEXTURE1, 0.5f, 0.5f);
        glVertex2f(x, y);
    }
    glEnd();
}

bool Near(uint32_t rgba, uint32_t expected)
{
    for (int shift = 8; shift < 32; shift += 8) {
        int a = int((rgba >> shift) & 0xFF), b = int((expected >> shift) & 0xFF);
        if (a - b > 2 || b - a > 2)
            return false;
    }
    return true;
}

TEST(MultiTexture, TheVertexColourIsMultipliedByBothTextures)
{
    EglContext gl(W, H);
    ASSERT_TRUE(gl.Ok()) << gl.Error();
    gl.ClearAll();
    glDisable(GL_DEPTH_TEST);

    SGLTexture* base = Texel(255, 128, 64);
    SGLTexture* light = Texel(128, 255, 255);
    SetupMultiTexture(base, light);

    GLint active = 0;
    glGetIntegerv(GL_ACTIVE_TEXTURE, &active);
    EXPECT_EQ(active, GL_TEXTURE0);
    glActiveTexture(GL_TEXTURE2);
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
    glActiveTexture(GL_TEXTURE0);

    DrawQuad(1.0f, 1.0f, 0.5f);
    uint32_t got = gl.Pixel(W / 2, H / 2);
    EXPECT_TRUE(Near(got, 0x80802000)) << std::hex << got;

    // Without a second texture unit 1 has no texture: the first one alone
    // colours the quad.
    gl.ClearAll();
    SetupMultiTexture(base, nullptr);
    glActiveTexture(GL_TEXTURE1);
    GLint bound = -1;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    EXPECT_EQ(bound, 0);
    glActiveTexture(GL_TEXTURE0);
    DrawQuad(1.0f, 1.0f, 0.5f);
    got = gl.Pixel(W / 2, H / 2);
    EXPECT_TRUE(Near(got, 0xFF802000)) << std::hex << got;

    base->Release();
    light->Release();
}

} // namespace
