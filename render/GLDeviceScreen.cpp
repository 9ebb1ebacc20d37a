// The device's hold on the screen itself: the scissor rectangle that keeps a
// view's drawing inside it, and the screen copy from which a view's picture
// is put back without drawing its scene again.
#include "render/GLDevice.h"

#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>

namespace {

// At most so many errors left by earlier calls are cleared before a copy.
constexpr int kErrorsDrained = 8;

// The rectangle cut to the window; false when nothing of it is left.
bool ClipToWindow(tagRECT const& in, int width, int height, tagRECT* out)
{
    out->left = std::max(in.left, 0L);
    out->top = std::max(in.top, 0L);
    out->right = std::min(in.right, long(width));
    out->bottom = std::min(in.bottom, long(height));
    return out->left < out->right && out->top < out->bottom;
}

// Keeps the active unit's 2D texture binding across a change.
class KeepTextureBinding {
public:
    KeepTextureBinding() { glGetIntegerv(GL_TEXTURE_BINDING_2D, &m_name); }
    ~KeepTextureBinding() { glBindTexture(GL_TEXTURE_2D, GLuint(m_name)); }
    KeepTextureBinding(KeepTextureBinding const&) = delete;
    KeepTextureBinding& operator=(KeepTextureBinding const&) = delete;

private:
    GLint m_name = 0;
};

} // namespace

long SGLDevice::SetScissorRect(tagRECT const* rect)
{
    tagRECT const whole{0, 0, GetWindowWidth(), GetWindowHeight()};
    m_Scissor = rect ? *rect : whole;
    ReportRect(SGLCall::SET_SCISSOR_RECT, m_Scissor);
    ApplyScissor();
    return 0;
}

void SGLDevice::ApplyScissor() const
{
    if (!HasGLContext())
        return;
    // OpenGL counts rows from the bottom of the window.
    long const w = std::max(0L, m_Scissor.right - m_Scissor.left);
    long const h = std::max(0L, m_Scissor.bottom - m_Scissor.top);
    glScissor(GLint(m_Scissor.left), GLint(GetWindowHeight() - m_Scissor.bottom), GLsizei(w), GLsizei(h));
}

long SGLDevice::SaveScreenRect(tagRECT const& rect)
{
    ReportRect(SGLCall::SAVE_SCREEN_RECT, rect);
    int const width = GetWindowWidth(), height = GetWindowHeight();
    // A copy of another size holds nothing of this window.
    if (m_ScreenCopyWidth != width || m_ScreenCopyHeight != height) {
        m_ScreenCopyWidth = width;
        m_ScreenCopyHeight = height;
        m_ScreenCopySaved = false;
        m_ScreenCopySized = false;
    }
    tagRECT r;
    if (!ClipToWindow(rect, width, height, &r))
        return -1;
    m_ScreenCopySaved = true;
    if (!HasGLContext())
        return 0;
    KeepTextureBinding const keep;
    // One a former context made is made anew.
    if (m_ScreenCopy == 0 || !glIsTexture(m_ScreenCopy)) {
        GLuint name = 0;
        glGenTextures(1, &name);
        m_ScreenCopy = name;
        m_ScreenCopySized = false;
    }
    glBindTexture(GL_TEXTURE_2D, m_ScreenCopy);
    if (!m_ScreenCopySized) {
        // Nearest texels: a pixel put back is the pixel saved.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        // No alpha: what is put back is opaque.
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB8, width, height, 0, GL_RGB, GL_UNSIGNED_BYTE, nullptr);
        m_ScreenCopySized = true;
    }
    GLint const x = GLint(r.left), y = GLint(height - r.bottom);
    // A multisampled framebuffer object cannot be copied from (the window's
    // own can): a copy that failed keeps nothing, and says so.
    // Errors left by others go first (a lost context could report one at
    // every call: a few are enough).
    for (int i = 0; i < kErrorsDrained && glGetError() != GL_NO_ERROR; ++i) {
    }
    glCopyTexSubImage2D(GL_TEXTURE_2D, 0, x, y, x, y, GLsizei(r.right - r.left), GLsizei(r.bottom - r.top));
    return glGetError() == GL_NO_ERROR ? 0 : -1;
}

long SGLDevice::RestoreScreenRect(tagRECT const& rect)
{
    ReportRect(SGLCall::RESTORE_SCREEN_RECT, rect);
    int const width = GetWindowWidth(), height = GetWindowHeight();
    tagRECT r;
    if (!m_ScreenCopySaved || m_ScreenCopyWidth != width || m_ScreenCopyHeight != height ||
        !ClipToWindow(rect, width, height, &r))
        return -1;
    if (!HasGLContext())
        return 0;
    if (!m_ScreenCopySized || !glIsTexture(m_ScreenCopy))
        return -1;
    glPushAttrib(GL_ENABLE_BIT | GL_COLOR_BUFFER_BIT | GL_TEXTURE_BIT | GL_DEPTH_BUFFER_BIT | GL_CURRENT_BIT);
    glActiveTexture(GL_TEXTURE1);
    glDisable(GL_TEXTURE_2D);
    glActiveTexture(GL_TEXTURE0);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, m_ScreenCopy);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    for (GLenum cap : {GL_BLEND, GL_DEPTH_TEST, GL_LIGHTING, GL_CULL_FACE, GL_ALPHA_TEST, GL_FOG})
        glDisable(cap);
    glDepthMask(GL_FALSE);
    SetScreenSpace();
    // The copy's rows run from the bottom of the window, as OpenGL's do.
    float const u0 = float(r.left) / float(width), u1 = float(r.right) / float(width);
    float const vTop = float(height - r.top) / float(height), vBottom = float(height - r.bottom) / float(height);
    glBegin(GL_QUADS);
    glTexCoord2f(u0, vTop);
    glVertex2f(float(r.left), float(r.top));
    glTexCoord2f(u0, vBottom);
    glVertex2f(float(r.left), float(r.bottom));
    glTexCoord2f(u1, vBottom);
    glVertex2f(float(r.right), float(r.bottom));
    glTexCoord2f(u1, vTop);
    glVertex2f(float(r.right), float(r.top));
    glEnd();
    ClearScreenSpace();
    glPopAttrib();
    return 0;
}
