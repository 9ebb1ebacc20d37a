/*
 * Sets up a desktop OpenGL context through EGL without a window and draws into a framebuffer
 * object of its own, whose pixels can be read back with the top row first. The constructor works
 * through display, context, function table and framebuffer in that order, stops at the first
 * failure with a reason, and sets m_ok only at the end. With samples requested, ReadArea first has
 * Resolve copy the area into a single-sample framebuffer, because multisampled pixels can't be
 * read directly. The GL calls act on whichever context is current, so this one must be current
 * when its methods run.
 */
#include "EglContext.h"

#include <algorithm>
#include <cstring>

#include <EGL/egl.h>
#include <EGL/eglext.h>
// Must come before the GL headers: it makes glext.h declare glRenderbufferStorageMultisample and
// glBlitFramebuffer, which are called directly below instead of through the table.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>

namespace {

// Framebuffer entry points looked up by name at run time. They are null until Load has run.
struct FramebufferCalls {
    PFNGLGENFRAMEBUFFERSPROC genFramebuffers;
    PFNGLBINDFRAMEBUFFERPROC bindFramebuffer;
    PFNGLDELETEFRAMEBUFFERSPROC deleteFramebuffers;
    PFNGLGENRENDERBUFFERSPROC genRenderbuffers;
    PFNGLBINDRENDERBUFFERPROC bindRenderbuffer;
    PFNGLDELETERENDERBUFFERSPROC deleteRenderbuffers;
    PFNGLRENDERBUFFERSTORAGEPROC renderbufferStorage;
    PFNGLFRAMEBUFFERRENDERBUFFERPROC framebufferRenderbuffer;
    PFNGLCHECKFRAMEBUFFERSTATUSPROC checkFramebufferStatus;

    // Succeeds only if each of the nine names was found. The constructor relies on that and calls
    // through the table without further checks.
    bool Load()
    {
        auto get = [](char const* name) { return eglGetProcAddress(name); };
        genFramebuffers = reinterpret_cast<PFNGLGENFRAMEBUFFERSPROC>(get("glGenFramebuffers"));
        bindFramebuffer = reinterpret_cast<PFNGLBINDFRAMEBUFFERPROC>(get("glBindFramebuffer"));
        deleteFramebuffers = reinterpret_cast<PFNGLDELETEFRAMEBUFFERSPROC>(get("glDeleteFramebuffers"));
        genRenderbuffers = reinterpret_cast<PFNGLGENRENDERBUFFERSPROC>(get("glGenRenderbuffers"));
        bindRenderbuffer = reinterpret_cast<PFNGLBINDRENDERBUFFERPROC>(get("glBindRenderbuffer"));
        deleteRenderbuffers = reinterpret_cast<PFNGLDELETERENDERBUFFERSPROC>(get("glDeleteRenderbuffers"));
        renderbufferStorage = reinterpret_cast<PFNGLRENDERBUFFERSTORAGEPROC>(get("glRenderbufferStorage"));
        framebufferRenderbuffer =
            reinterpret_cast<PFNGLFRAMEBUFFERRENDERBUFFERPROC>(get("glFramebufferRenderbuffer"));
        checkFramebufferStatus = reinterpret_cast<PFNGLCHECKFRAMEBUFFERSTATUSPROC>(get("glCheckFramebufferStatus"));
        return genFramebuffers && bindFramebuffer && deleteFramebuffers && genRenderbuffers && bindRenderbuffer &&
               deleteRenderbuffers && renderbufferStorage && framebufferRenderbuffer && checkFramebufferStatus;
    }
};

// One table for the whole process, zeroed on first use and filled again by each context that gets
// as far as loading it.
FramebufferCalls& Calls()
{
    static FramebufferCalls calls{};
    return calls;
}

EGLDisplay OpenDisplay()
{
    // The surfaceless platform needs no X server; the default display is the
    // fallback for EGL builds without it.
    auto getPlatformDisplay =
        reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    // A null pointer means this EGL has no such entry point. The caller must still check the
    // result for EGL_NO_DISPLAY, since the fallback can fail too.
    if (getPlatformDisplay) {
        EGLDisplay d = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
        if (d != EGL_NO_DISPLAY)
            return d;
    }
    return eglGetDisplay(EGL_DEFAULT_DISPLAY);
}

} // namespace

// Records the reason and returns. The constructor then ends normally rather than throwing, so the
// destructor still runs and releases whatever had been created by then.
bool EglContext::Fail(std::string why)
{
    m_error = std::move(why);
    m_ok = false;
    return false;
}

EglContext::EglContext(int width, int height, int samples) : m_width(width), m_height(height), m_samples(samples)
{
    EGLDisplay display = OpenDisplay();
    if (display == EGL_NO_DISPLAY) {
        Fail("no EGL display");
        return;
    }
    EGLint major = 0, minor = 0;
    // Initialising a display that is already initialised is allowed, so a second context in the
    // same process passes through here as well.
    if (!eglInitialize(display, &major, &minor)) {
        Fail("eglInitialize failed");
        return;
    }
    m_display = display;
    // EGL's default API is OpenGL ES, so desktop OpenGL has to be bound before the context is
    // created.
    if (!eglBindAPI(EGL_OPENGL_API)) {
        Fail("desktop OpenGL is not offered through EGL");
        return;
    }
    // The surface type is spelled out because EGL asks for window support by default, which a
    // display without windows need not offer. No pbuffer is ever created.
    EGLint const configAttribs[] = {EGL_SURFACE_TYPE, EGL_PBUFFER_BIT, EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT, EGL_NONE};
    EGLConfig config = nullptr;
    EGLint configs = 0;
    // The call can succeed and still find nothing, hence the separate test of the count.
    if (!eglChooseConfig(display, configAttribs, &config, 1, &configs) || configs < 1) {
        Fail("no EGL config for desktop OpenGL");
        return;
    }
    // No attributes: a compatibility context, which has the fixed-function calls.
    EGLContext context = eglCreateContext(display, config, EGL_NO_CONTEXT, nullptr);
    if (context == EGL_NO_CONTEXT) {
        Fail("eglCreateContext failed");
        return;
    }
    // Stored before the next step that can fail, so the destructor can destroy the context.
    m_context = context;
    // With no surface there is no default framebuffer to draw to, which is why one is built below.
    if (!eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, context)) {
        Fail("eglMakeCurrent without a surface failed");
        return;
    }
    FramebufferCalls& gl = Calls();
    if (!gl.Load()) {
        Fail("framebuffer objects are not offered");
        return;
    }
    gl.genFramebuffers(1, &m_framebuffer);
    gl.bindFramebuffer(GL_FRAMEBUFFER, m_framebuffer);
    gl.genRenderbuffers(1, &m_colour);
    gl.bindRenderbuffer(GL_RENDERBUFFER, m_colour);
    // Allocates storage for whichever renderbuffer is bound at the time, so each one must be bound
    // just before the call. Colour and depth go through the same helper because attachments with
    // different sample counts make a framebuffer incomplete.
    auto const storage = [&](GLenum format) {
        if (samples > 0)
            glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, format, width, height);
        else
            gl.renderbufferStorage(GL_RENDERBUFFER, format, width, height);
    };
    storage(GL_RGBA8);
    gl.framebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, m_colour);
    gl.genRenderbuffers(1, &m_depth);
    gl.bindRenderbuffer(GL_RENDERBUFFER, m_depth);
    // Depth and stencil share one packed buffer, which is therefore attached at both points.
    storage(GL_DEPTH24_STENCIL8);
    gl.framebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, m_depth);
    gl.framebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, m_depth);
    if (gl.checkFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        Fail("the framebuffer is incomplete");
        return;
    }
    glDrawBuffer(GL_COLOR_ATTACHMENT0);
    glReadBuffer(GL_COLOR_ATTACHMENT0);
    // Set by hand because a context made current without a surface has no window size to take its
    // first viewport from.
    glViewport(0, 0, width, height);
    m_ok = true;
}

EglContext::~EglContext()
{
    auto display = static_cast<EGLDisplay>(m_display);
    // These ids are created only after Load has succeeded, so a nonzero one also means the table
    // can be called.
    if (m_framebuffer || m_colour || m_depth) {
        FramebufferCalls& gl = Calls();
        gl.bindFramebuffer(GL_FRAMEBUFFER, 0);
        // OpenGL ignores id 0 in a delete, so this is fine when Resolve never ran. The deletes
        // need a current context and so come before it is released.
        gl.deleteRenderbuffers(1, &m_resolveColour);
        gl.deleteFramebuffers(1, &m_resolve);
        gl.deleteRenderbuffers(1, &m_colour);
        gl.deleteRenderbuffers(1, &m_depth);
        gl.deleteFramebuffers(1, &m_framebuffer);
    }
    if (display) {
        // Released first because EGL puts off destroying a context for as long as it is current.
        eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        if (m_context)
            eglDestroyContext(display, static_cast<EGLContext>(m_context));
        // The display stays initialised: other contexts of the process share it.
    }
}

// Copies an area, given in OpenGL's coordinates from the bottom left, into the single-sample
// framebuffer. On return that one is bound for reading and the multisampled one for drawing; the
// caller has to put the read binding back.
void EglContext::Resolve(int x, int y, int width, int height) const
{
    FramebufferCalls& gl = Calls();
    // Created on first use, then kept at full size so an area has the same coordinates in both
    // framebuffers.
    if (m_resolve == 0) {
        gl.genFramebuffers(1, &m_resolve);
        gl.genRenderbuffers(1, &m_resolveColour);
        gl.bindRenderbuffer(GL_RENDERBUFFER, m_resolveColour);
        gl.renderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, m_width, m_height);
        gl.bindFramebuffer(GL_FRAMEBUFFER, m_resolve);
        gl.framebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, m_resolveColour);
    }
    // The scissor test would clip the blit, so it is switched off for the copy and then put back
    // as it was.
    GLboolean const scissor = glIsEnabled(GL_SCISSOR_TEST);
    glDisable(GL_SCISSOR_TEST);
    gl.bindFramebuffer(GL_READ_FRAMEBUFFER, m_framebuffer);
    gl.bindFramebuffer(GL_DRAW_FRAMEBUFFER, m_resolve);
    // Source and destination rectangles are identical, as a multisample resolve requires.
    glBlitFramebuffer(x, y, x + width, y + height, x, y, x + width, y + height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    gl.bindFramebuffer(GL_DRAW_FRAMEBUFFER, m_framebuffer);
    gl.bindFramebuffer(GL_READ_FRAMEBUFFER, m_resolve);
    if (scissor)
        glEnable(GL_SCISSOR_TEST);
}

std::vector<uint8_t> EglContext::ReadRGBA() const
{
    std::vector<uint8_t> pixels;
    ReadArea(0, 0, m_width, m_height, pixels);
    return pixels;
}

// The area is given from the top left. With a height of 48, top 10 and 8 rows, OpenGL's lowest row
// is 48 - 10 - 8 = 30. The vector gets its size even if the context failed: new bytes are then
// zero, while bytes already in it stay.
void EglContext::ReadArea(int left, int top, int width, int height, std::vector<uint8_t>& into) const
{
    // Negative sizes count as 0, which leaves the vector empty and ends the call below.
    size_t const pitch = size_t(std::max(width, 0)) * 4;
    into.resize(pitch * size_t(std::max(height, 0)));
    if (!m_ok || into.empty())
        return;
    // OpenGL's first row is the bottom one.
    int const bottom = m_height - top - height;
    if (m_samples > 0)
        Resolve(left, bottom, width, height);
    // Rows must follow each other without padding, because the vector has exactly pitch bytes for
    // each.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(left, bottom, width, height, GL_RGBA, GL_UNSIGNED_BYTE, into.data());
    // Undoes the read binding left by Resolve, so that later drawing and reading use the main
    // framebuffer again.
    if (m_samples > 0)
        Calls().bindFramebuffer(GL_FRAMEBUFFER, m_framebuffer);
    // Turned over in place, a row at a time: this code is built
    // unoptimised, where a second window-sized buffer cost more than the draw.
    std::vector<uint8_t> row(pitch);
    // Swaps rows from the outside in. With 5 rows, 0 and 4 then 1 and 3 change places, and the
    // middle row stays.
    for (int y = 0; y < height / 2; ++y) {
        uint8_t* upper = into.data() + pitch * size_t(y);
        uint8_t* lower = into.data() + pitch * size_t(height - 1 - y);
        std::memcpy(row.data(), upper, pitch);
        std::memcpy(upper, lower, pitch);
        std::memcpy(lower, row.data(), pitch);
    }
}

// Returns the colour at (x, y), counted from the top left, with red in the highest byte: opaque
// red is 0xFF0000FF. Outside the image or without a working context the result is 0.
uint32_t EglContext::Pixel(int x, int y) const
{
    uint8_t p[4] = {};
    if (m_ok && x >= 0 && y >= 0 && x < m_width && y < m_height) {
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(x, m_height - 1 - y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
    }
    // Widened before shifting, since a red of 128 or more shifted by 24 would overflow a signed
    // int.
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

// Resets colour, depth and stencil together; depth 1.0 is the far end of the range. The clear
// values stay set in the context afterwards.
void EglContext::ClearAll(float r, float g, float b, float a) const
{
    glClearColor(r, g, b, a);
    glClearDepth(1.0);
    glClearStencil(0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
}
