// An offscreen desktop OpenGL context for tests: no window and no DISPLAY.
// EGL's surfaceless platform gives the context; a framebuffer object of the
// asked size (colour RGBA8, a 24-bit depth buffer and 8 stencil bits, with
// the samples asked for, none by default) is bound for drawing and reading,
// with the viewport set to it. Reads resolve a multisampled one first.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class EglContext {
public:
    EglContext(int width, int height, int samples = 0);
    ~EglContext();
    EglContext(EglContext const&) = delete;
    EglContext& operator=(EglContext const&) = delete;

    // Whether the context is current; Error() says why not.
    bool Ok() const { return m_ok; }
    std::string const& Error() const { return m_error; }
    int Width() const { return m_width; }
    int Height() const { return m_height; }

    // The framebuffer as R, G, B, A bytes, the top row first.
    std::vector<uint8_t> ReadRGBA() const;
    // An area of it the same way, from (left, top) at the top left, into a
    // buffer the caller keeps: a loop of reads into one buffer maps no new
    // memory, which a sanitized build pays for by the page.
    void ReadArea(int left, int top, int width, int height, std::vector<uint8_t>& into) const;
    // One pixel as 0xRRGGBBAA, (0, 0) at the top left.
    uint32_t Pixel(int x, int y) const;
    // Clears colour (to the given RGBA, 0 to 1), depth and stencil.
    void ClearAll(float r = 0, float g = 0, float b = 0, float a = 0) const;

private:
    bool Fail(std::string why);

    int m_width, m_height;
    bool m_ok = false;
    std::string m_error;
    void* m_display = nullptr;
    void* m_context = nullptr;
    unsigned m_framebuffer = 0, m_colour = 0, m_depth = 0;
    int m_samples = 0;
    // Where a multisampled framebuffer is resolved to be read.
    mutable unsigned m_resolve = 0, m_resolveColour = 0;
    // Resolves the area, in OpenGL's coordinates.
    void Resolve(int x, int y, int width, int height) const;
};
