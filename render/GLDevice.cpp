/*
 * Puts a Direct3D 9 style device, with its textures, buffers, surfaces and state blocks, on top of
 * fixed-function OpenGL. Textures keep their texels in ordinary memory and send the changed part
 * to OpenGL when next bound or unlocked; vertex and index buffers stay in memory, and the device
 * only remembers which ones are current. State calls are stored on the device and, where handled
 * here, passed to OpenGL at once, unless a state block is being recorded, when they go into that
 * block alone. Callers count rows from the top of the window and OpenGL from the bottom, so clears
 * and read-backs flip them with the shared window size.
 */
#include "render/GLDevice.h"

#include "foundation/Trace.h"
#include "render/BitmapFile.h"

#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>
#include <GL/glu.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

SGLDevice* gD3D = nullptr;
// Not an owner: SGLTexture::Release resets it when the texture it points to is deleted.
SGLTexture* gFontTexture = nullptr;
CVec3 g_LightRightVector(1.0f, 0.0f, 0.0f);
CVec3 g_LightUpVector(0.0f, 1.0f, 0.0f);

namespace {

// A D3DCOLOR holds alpha in its top byte, then red, green and blue: 0x80FF0000 is sent as red 255,
// green 0, blue 0, alpha 128.
void SendColour(D3DCOLOR c)
{
    glColor4ub(GLubyte(c >> 16), GLubyte(c >> 8), GLubyte(c), GLubyte(c >> 24));
}

CMat4 ZeroMatrix()
{
    float const zeros[16] = {};
    return CMat4(zeros);
}

// The window's client size: process-wide, as there is one device and one window.
int s_WindowWidth = 1024;
int s_WindowHeight = 768;

// Larger sizes are refused rather than allocated.
constexpr uint32_t kMaxTextureSide = 16384;

} // namespace

// glGetString gives null while no context is current, so it serves as the test that guards GL
// calls made early in start-up or late in shutdown.
bool HasGLContext() { return glGetString(GL_VERSION) != nullptr; }

// Textures ------------------------------------------------------------------

SGLTexture::SGLTexture(uint32_t width, uint32_t height, unsigned char* pixels)
    : m_Width(width), m_Height(height), m_pPixels(pixels)
{
}

SGLTexture::~SGLTexture()
{
    // A GL name can be deleted only while a context is current; without one, just the pixel memory
    // is freed.
    if (m_Name != 0 && HasGLContext()) {
        GLuint name = m_Name;
        glDeleteTextures(1, &name);
    }
    std::free(m_pPixels);
}

// Gives null for a size out of range or when memory runs out. The texels start uninitialised, so
// the caller must fill them and then unlock the texture; it ends the texture's life with Release.
SGLTexture* CreateTexture(CPoint size)
{
    if (size.x < 1 || size.y < 1 || size.x > long(kMaxTextureSide) || size.y > long(kMaxTextureSide)) {
        CX_Trace("CreateTexture: no texture of %ld x %ld", size.x, size.y);
        return nullptr;
    }
    // At the largest size, 16384 x 16384, this is 2^30 bytes, which fits even a 32-bit size_t.
    auto* pixels = static_cast<unsigned char*>(std::malloc(size_t(size.x) * size_t(size.y) * 4));
    if (!pixels)
        return nullptr;
    // From here the texture owns the pixels and its destructor frees them; if it can't be made,
    // they have no owner and are freed by hand.
    auto* texture = new (std::nothrow) SGLTexture(uint32_t(size.x), uint32_t(size.y), pixels);
    if (!texture) {
        std::free(pixels);
        return nullptr;
    }
    // The GL object is made and bound now when a context is current; its
    // image waits for the first unlock or bind, as the pixels are not set yet.
    if (HasGLContext())
        texture->MakeName();
    return texture;
}

void SGLTexture::MakeName()
{
    GLuint name = 0;
    glGenTextures(1, &name);
    m_Name = name;
    // A new GL object has no image, so the next upload must send the whole level, whatever the
    // changed box says.
    m_Uploaded = false;
    glBindTexture(GL_TEXTURE_2D, name);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    // OpenGL's default minifying filter expects mipmaps; with only level 0 ever supplied, the
    // texture would count as incomplete and not be drawn.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    // This belongs to the current texture unit, not to the texture object, so it holds for other
    // textures bound there too.
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
}

// Brings the GL object up to date before giving its name: made if there is none yet, uploaded if
// texels are pending. Either step leaves this texture bound. The result is 0 without a context,
// and the pending changes then wait for a later call.
uint32_t SGLTexture::GetGLName()
{
    if (!HasGLContext())
        return 0;
    if (m_Name == 0)
        MakeName();
    if (!m_Uploaded || m_ChangedLeft < m_ChangedRight)
        Upload();
    return m_Name;
}

// The first upload makes the level; later ones send only the changed texels,
// which matters for large maps painted a few texels at a time.
void SGLTexture::Upload()
{
    glBindTexture(GL_TEXTURE_2D, m_Name);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    if (!m_Uploaded) {
        glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, GLsizei(m_Width), GLsizei(m_Height), 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     m_pPixels);
    } else {
        // The source rows lie a full texture width apart, although only the changed part of each
        // is read.
        glPixelStorei(GL_UNPACK_ROW_LENGTH, GLint(m_Width));
        // In a texture 256 wide, a changed box from (10, 20) to (14, 23) sends 4 x 3 texels, read
        // from byte (20 * 256 + 10) * 4 = 20520 on.
        glTexSubImage2D(GL_TEXTURE_2D, 0, GLint(m_ChangedLeft), GLint(m_ChangedTop),
                        GLsizei(m_ChangedRight - m_ChangedLeft), GLsizei(m_ChangedBottom - m_ChangedTop), GL_RGBA,
                        GL_UNSIGNED_BYTE, m_pPixels + (size_t(m_ChangedTop) * m_Width + m_ChangedLeft) * 4);
        // The row length is global to the context; left set, it would skew later uploads from
        // tightly packed memory.
        glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    }
    m_Uploaded = true;
    // Left equal to right means nothing is pending, the test both GetGLName and MarkChanged use.
    m_ChangedLeft = m_ChangedTop = m_ChangedRight = m_ChangedBottom = 0;
}

// Adds a rectangle to the box of texels waiting for upload; null stands for the whole texture.
// Parts outside the texture are cut off, and a rectangle with nothing left inside changes neither
// the box nor the change count.
void SGLTexture::MarkChanged(tagRECT const* rect)
{
    uint32_t left = 0, top = 0, right = m_Width, bottom = m_Height;
    if (rect) {
        auto clampTo = [](long v, uint32_t limit) { return uint32_t(std::clamp<long>(v, 0, long(limit))); };
        left = clampTo(rect->left, m_Width);
        right = clampTo(rect->right, m_Width);
        top = clampTo(rect->top, m_Height);
        bottom = clampTo(rect->bottom, m_Height);
        if (left >= right || top >= bottom)
            return;
    }
    ++m_Changes;
    if (m_ChangedLeft >= m_ChangedRight) {
        m_ChangedLeft = left, m_ChangedTop = top, m_ChangedRight = right, m_ChangedBottom = bottom;
        return;
    }
    // One box covers all pending changes, so distant ones also send what lies between: (0, 0)-(4,
    // 4) and (100, 100)-(104, 104) become (0, 0)-(104, 104).
    m_ChangedLeft = std::min(m_ChangedLeft, left);
    m_ChangedTop = std::min(m_ChangedTop, top);
    m_ChangedRight = std::max(m_ChangedRight, right);
    m_ChangedBottom = std::max(m_ChangedBottom, bottom);
}

void SGLTexture::Bind()
{
    // GetGLName binds only when it makes or uploads something, so the bind below is still needed
    // for an unchanged texture.
    GLuint name = GetGLName();
    if (name != 0)
        glBindTexture(GL_TEXTURE_2D, name);
}

// Hands out the texture's own memory, from its first texel even when a rectangle is given; the
// rectangle only tells what will be uploaded. It is marked before the caller writes, so the
// texture must not be bound until UnlockRect, or the upload would take the old texels and empty
// the box.
long SGLTexture::LockRect(uint32_t level, D3DLOCKED_RECT* locked, tagRECT const* rect, uint32_t)
{
    if (!SCHECK(level == 0) || !SCHECK(locked != nullptr))
        return -1;
    locked->Pitch = int32_t(m_Width * 4);
    locked->pBits = m_pPixels;
    MarkChanged(rect);
    m_Locked = true;
    return 0;
}

long SGLTexture::UnlockRect(uint32_t level)
{
    if (!SCHECK(level == 0))
        return -1;
    // Without a lock the caller wrote through GetPixels: all may have changed.
    if (!m_Locked)
        MarkChanged(nullptr);
    m_Locked = false;
    // Uploads the change now if a context is current, and leaves this texture bound in place of
    // the one before.
    Bind();
    return 0;
}

long SGLTexture::GetLevelDesc(uint32_t, D3DSURFACE_DESC* desc)
{
    if (!desc)
        return -1;
    // Only the size is written; the other fields keep what the caller had in them.
    desc->Width = m_Width;
    desc->Height = m_Height;
    return 0;
}

long SGLTexture::GetSurfaceLevel(uint32_t, SGLSurface** out)
{
    if (out)
        *out = nullptr;
    return 0;
}

// There is no reference count: the first Release deletes the texture, and every pointer to it is
// dead afterwards.
uint32_t SGLTexture::Release()
{
    if (gFontTexture == this)
        gFontTexture = nullptr;
    delete this;
    return 0;
}

// Buffers -------------------------------------------------------------------

SGLBuffer::SGLBuffer(uint32_t length)
    : m_pBytes(static_cast<unsigned char*>(std::calloc(length ? length : 1, 1))), m_Length(m_pBytes ? length : 0)
{
}

SGLBuffer::~SGLBuffer() { std::free(m_pBytes); }

// Gives a pointer into the buffer's own memory. An offset equal to the length is accepted and
// points just past the end; a larger one fails with a null pointer.
long SGLBuffer::Lock(uint32_t offset, uint32_t, void** out, uint32_t)
{
    if (!out)
        return -1;
    if (!SCHECK(offset <= m_Length)) {
        *out = nullptr;
        return -1;
    }
    // MaxIndex compares this count to tell whether the indices may have changed since its last
    // scan.
    ++m_LockCount;
    *out = m_pBytes + offset;
    return 0;
}

// Finds the highest of the first count indices, so for 0, 1, 2, 2, 1, 3 a count of 3 gives 2 and a
// count of 6 gives 3. The answer is reused until the buffer is locked again or another count is
// asked for; writes through a pointer kept from an earlier lock go unnoticed. The count must stay
// within the buffer, and 0 gives 0.
uint32_t SGLIndexBuffer::MaxIndex(uint32_t count)
{
    if (m_MaxKnown && m_MaxLockCount == m_LockCount && m_MaxCount == count)
        return m_Max;
    uint32_t top = 0;
    if (m_Format == D3DFMT_INDEX32) {
        auto const* p = reinterpret_cast<uint32_t const*>(m_pBytes);
        for (uint32_t i = 0; i < count; ++i)
            top = std::max(top, p[i]);
    } else {
        auto const* p = reinterpret_cast<uint16_t const*>(m_pBytes);
        for (uint32_t i = 0; i < count; ++i)
            top = std::max<uint32_t>(top, p[i]);
    }
    m_MaxKnown = true;
    m_MaxLockCount = m_LockCount;
    m_MaxCount = count;
    m_Max = top;
    return top;
}

// Deletes the buffer at once, with no reference count.
uint32_t SGLBuffer::Release()
{
    if (gD3D) {
        // A released buffer must not stay current on the device.
        if (gD3D->GetStreamSource() == this)
            gD3D->SetStreamSource(0, nullptr, 0, 0);
        if (gD3D->GetIndices() == this)
            gD3D->SetIndices(nullptr);
    }
    delete this;
    return 0;
}

// Surfaces ------------------------------------------------------------------

SGLSurface::SGLSurface(uint32_t width, uint32_t height)
    : m_Width(width), m_Height(height),
      m_pPixels(static_cast<unsigned char*>(std::calloc(size_t(width) * size_t(height) * 4, 1)))
{
}

SGLSurface::~SGLSurface() { std::free(m_pPixels); }

long SGLSurface::GetDesc(D3DSURFACE_DESC* desc)
{
    if (!desc)
        return -1;
    std::memset(desc, 0, sizeof *desc);
    // In memory this format is blue, green, red, alpha on a little-endian machine, the order
    // GetBackBuffer reads.
    desc->Format = D3DFMT_A8R8G8B8;
    desc->Width = m_Width;
    desc->Height = m_Height;
    return 0;
}

long SGLSurface::LockRect(D3DLOCKED_RECT* locked, tagRECT const*, uint32_t)
{
    if (!locked)
        return -1;
    locked->Pitch = int32_t(m_Width * 4);
    locked->pBits = m_pPixels;
    return 0;
}

uint32_t SGLSurface::Release()
{
    delete this;
    return 0;
}

// Device --------------------------------------------------------------------

SGLDevice::SGLDevice()
    : m_Projection(ZeroMatrix()), m_View(ZeroMatrix()), m_World(ZeroMatrix()), m_ModelView(ZeroMatrix())
{
}

void SGLDevice::SetWindowSize(int width, int height)
{
    // A size of at least 1 keeps the projection in SetScreenSpace from having an empty range, as
    // with a minimised window.
    s_WindowWidth = width > 0 ? width : 1;
    s_WindowHeight = height > 0 ? height : 1;
    // The box is kept in window rows from the top; OpenGL counts from the bottom.
    ApplyScissor();
}

int SGLDevice::GetWindowWidth() const { return s_WindowWidth; }
int SGLDevice::GetWindowHeight() const { return s_WindowHeight; }

long SGLDevice::SetFVF(uint32_t fvf)
{
    Report(SGLCall::SET_FVF, fvf);
    m_FVF = fvf;
    return 0;
}

// Only stream 0 from offset 0 is supported. The device keeps the bare pointer and does not own the
// buffer; SGLBuffer::Release takes it off the device again.
long SGLDevice::SetStreamSource(uint32_t stream, SGLVertexBuffer* buffer, uint32_t offset, uint32_t)
{
    SASSERT(stream == 0);
    SASSERT(offset == 0);
    m_Stream = buffer;
    return 0;
}

long SGLDevice::SetIndices(SGLIndexBuffer* buffer)
{
    m_Indices = buffer;
    return 0;
}

long SGLDevice::SetTexture(uint32_t stage, SGLTexture* texture)
{
    Report(SGLCall::SET_TEXTURE, stage, texture != nullptr);
    // Null switches texturing off and leaves the GL binding alone; the next real texture switches
    // it on again.
    if (!texture) {
        glDisable(GL_TEXTURE_2D);
        return 0;
    }
    glEnable(GL_TEXTURE_2D);
    texture->Bind();
    return 0;
}

long SGLDevice::SetTextureStageState(uint32_t stage, uint32_t type, uint32_t value)
{
    // While a block is being recorded the value goes there only: neither the stored states nor
    // OpenGL change until the block is applied.
    if (m_Recording) {
        m_Recording->Record(true, stage, type, value);
        return 0;
    }
    Report(SGLCall::TEXTURE_STAGE_STATE, stage, type, value);
    if (stage < kStages && type < kStageStates) {
        m_StageStates[stage][type] = value;
        m_StageStateGiven[stage][type] = true;
    }
    // Disabling the first stage turns texturing off. Another operation set later does not turn it
    // back on; SetTexture does.
    if (stage == 0 && type == D3DTSS_COLOROP && value == D3DTOP_DISABLE)
        glDisable(GL_TEXTURE_2D);
    return 0;
}

long SGLDevice::SetRenderState(uint32_t state, uint32_t value)
{
    if (m_Recording) {
        m_Recording->Record(false, 0, state, value);
        return 0;
    }
    Report(SGLCall::RENDER_STATE, state, value);
    if (state < kRenderStates) {
        m_RenderStates[state] = value;
        m_RenderStateGiven[state] = true;
    }
    // OpenGL takes counter-clockwise faces as front by default, so clockwise ones are its back
    // faces. This picks the side to cull and does not switch culling itself on or off.
    if (state == D3DRS_CULLMODE)
        glCullFace(value == D3DCULL_CW ? GL_BACK : GL_FRONT);
    if (state == D3DRS_STENCILENABLE) {
        if (value)
            glEnable(GL_STENCIL_TEST);
        else
            glDisable(GL_STENCIL_TEST);
    }
    // OpenGL takes the comparison and the reference value in one call, so a change to either sends
    // both.
    if (state == D3DRS_STENCILFUNC || state == D3DRS_STENCILREF)
        ApplyStencilFunc();
    if (state == D3DRS_SCISSORTESTENABLE) {
        // Kept as a flag because ClearBufferRects must know whether to clip to the box and how to
        // leave the test afterwards.
        m_ScissorOn = value != 0;
        if (m_ScissorOn)
            glEnable(GL_SCISSOR_TEST);
        else
            glDisable(GL_SCISSOR_TEST);
    }
    return 0;
}

long SGLDevice::SetTransform(uint32_t state, CMat4 const* matrix)
{
    Report(SGLCall::TRANSFORM, state);
    if (!matrix)
        return -1;
    // A row-vector matrix stored row by row is OpenGL's column-major form of
    // the same transform, so matrices go over unchanged.
    if (state == D3DTS_PROJECTION) {
        m_Projection = *matrix;
        glMatrixMode(GL_PROJECTION);
        glLoadMatrixf(m_Projection.m);
        return 0;
    }
    if (state == D3DTS_WORLD)
        m_World = *matrix;
    else if (state == D3DTS_VIEW)
        m_View = *matrix;
    glMatrixMode(GL_MODELVIEW);
    // OpenGL has a single model-view matrix, so the product is rebuilt when either half changes.
    // With row vectors the world matrix comes first. Both start as zero, so the product stays zero
    // until world and view have both been set.
    D3DXMatrixMultiply(&m_ModelView, &m_World, &m_View);
    glLoadMatrixf(m_ModelView.m);
    return 0;
}

// Depth and stencil are cleared through glClear, but colour is drawn as blended rectangles, so its
// alpha counts: 255 replaces what is there, 128 tints it by about half, 0 leaves it. ClearExactly
// is the one that overwrites.
long SGLDevice::Clear(uint32_t count, D3DRECT const* rects, uint32_t flags, D3DCOLOR colour, float z,
                      uint32_t stencil)
{
    // No rectangles: the whole window.
    D3DRECT const whole{0, 0, int32_t(GetWindowWidth()), int32_t(GetWindowHeight())};
    if (count == 0 || !rects) {
        count = 1;
        rects = &whole;
    }
    if (flags & D3DCLEAR_ZBUFFER)
        ClearDepthRects(count, rects, z);
    if (flags & D3DCLEAR_STENCIL)
        ClearStencilRects(count, rects, stencil);
    if (!(flags & D3DCLEAR_TARGET))
        return 0;
    // With the test off, the rectangles cover everything whatever its depth, and write no depth of
    // their own.
    glDisable(GL_DEPTH_TEST);
    SetScreenSpace();
    SendColour(colour);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDisable(GL_LIGHTING);
    glDisable(GL_TEXTURE_2D);
    for (uint32_t i = 0; i < count; ++i)
        glRecti(rects[i].x1, rects[i].y1, rects[i].x2, rects[i].y2);
    ClearScreenSpace();
    // The earlier settings are not restored: depth testing and blending are left on, lighting and
    // texturing off, and drawing code that follows must set what it needs.
    glEnable(GL_DEPTH_TEST);
    return 0;
}

// Overwrites colour and depth in one rectangle without blending. The colour's alpha is ignored and
// 1 is stored: 0xFF336699 clears to 0.2, 0.4, 0.6, 1.
void SGLDevice::ClearExactly(tagRECT const& rect, D3DCOLOR colour, float z)
{
    if (!HasGLContext())
        return;
    D3DRECT const r{int32_t(rect.left), int32_t(rect.top), int32_t(rect.right), int32_t(rect.bottom)};
    GLboolean write = GL_TRUE, mask[4] = {GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE};
    glGetBooleanv(GL_DEPTH_WRITEMASK, &write);
    glGetBooleanv(GL_COLOR_WRITEMASK, mask);
    // glClear obeys the write masks, so they are opened for the clear and the caller's put back
    // after it.
    glDepthMask(GL_TRUE);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glClearColor(float((colour >> 16) & 0xFF) / 255.0f, float((colour >> 8) & 0xFF) / 255.0f,
                 float(colour & 0xFF) / 255.0f, 1.0f);
    glClearDepth(z);
    ClearBufferRects(1, &r, GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glClearDepth(1.0);
    glDepthMask(write);
    glColorMask(mask[0], mask[1], mask[2], mask[3]);
}

void SGLDevice::ClearDepthRects(uint32_t count, D3DRECT const* rects, float z)
{
    if (!HasGLContext())
        return;
    GLboolean write = GL_TRUE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &write);
    glDepthMask(GL_TRUE);
    glClearDepth(z);
    ClearBufferRects(count, rects, GL_DEPTH_BUFFER_BIT);
    // Back to OpenGL's default, so a clear elsewhere that sets no depth of its own gets the far
    // value.
    glClearDepth(1.0);
    glDepthMask(write);
}

void SGLDevice::ClearStencilRects(uint32_t count, D3DRECT const* rects, uint32_t stencil)
{
    if (!HasGLContext())
        return;
    // A closed mask would keep bits from being cleared. Unlike the depth mask, it is not put back
    // and stays open.
    glStencilMask(0xFF);
    glClearStencil(GLint(stencil & 0xFF));
    ClearBufferRects(count, rects, GL_STENCIL_BUFFER_BIT);
    glClearStencil(0);
}

// glClear takes no rectangle but does respect the scissor box, so each rectangle is made the box
// in turn.
void SGLDevice::ClearBufferRects(uint32_t count, D3DRECT const* rects, unsigned bits)
{
    glEnable(GL_SCISSOR_TEST);
    long const height = GetWindowHeight();
    for (uint32_t i = 0; i < count; ++i) {
        long left = rects[i].x1, top = rects[i].y1, right = rects[i].x2, bottom = rects[i].y2;
        // A clear keeps inside the scissor box as a draw does.
        if (m_ScissorOn) {
            left = std::max(left, m_Scissor.left);
            top = std::max(top, m_Scissor.top);
            right = std::min(right, m_Scissor.right);
            bottom = std::min(bottom, m_Scissor.bottom);
        }
        // Nothing is left after clipping, or the rectangle was empty; a negative size would be an
        // error to glScissor.
        if (left >= right || top >= bottom)
            continue;
        // In a window 768 high, rows 100 to 300 from the top become a box starting at 768 - 300 =
        // 468 from the bottom, 200 high.
        glScissor(GLint(left), GLint(height - bottom), GLsizei(right - left), GLsizei(bottom - top));
        glClear(bits);
    }
    // The loop has overwritten the box and the test was forced on above, so both go back to the
    // device's own setting.
    ApplyScissor();
    if (!m_ScissorOn)
        glDisable(GL_SCISSOR_TEST);
}

void SGLDevice::ApplyStencilFunc()
{
    // Comparisons in D3D's order, from D3DCMP_NEVER (1) on.
    static GLenum const kCompare[] = {GL_NEVER,   GL_LESS,     GL_EQUAL,  GL_LEQUAL,
                                      GL_GREATER, GL_NOTEQUAL, GL_GEQUAL, GL_ALWAYS};
    uint32_t const func = m_RenderStateGiven[D3DRS_STENCILFUNC] ? m_RenderStates[D3DRS_STENCILFUNC] : D3DCMP_ALWAYS;
    // D3DCMP_LESSEQUAL is 4 and picks kCompare[3], GL_LEQUAL. A value outside 1 to 8 passes every
    // pixel, as does a function never set.
    GLenum const compare = func >= 1 && func <= 8 ? kCompare[func - 1] : GL_ALWAYS;
    glStencilFunc(compare, GLint(m_RenderStates[D3DRS_STENCILREF] & 0xFF), 0xFF);
}

// Resets the whole depth buffer to the far value, past any scissor box, then restores the mask and
// the test. It makes no check for a context, so one must be current.
void SGLDevice::ClearDepth()
{
    GLboolean write = GL_TRUE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &write);
    GLboolean const scissor = glIsEnabled(GL_SCISSOR_TEST);
    glDisable(GL_SCISSOR_TEST);
    glDepthMask(GL_TRUE);
    glClearDepth(1.0);
    glClear(GL_DEPTH_BUFFER_BIT);
    glDepthMask(write);
    if (scissor)
        glEnable(GL_SCISSOR_TEST);
}

long SGLDevice::CreateVertexBuffer(uint32_t length, uint32_t, uint32_t fvf, D3DPOOL, SGLVertexBuffer** out, void*)
{
    if (!out)
        return -1;
    auto* buffer = new (std::nothrow) SGLVertexBuffer(length, fvf);
    // The constructor can't report that its memory failed, so the bytes are checked here. On
    // success the caller owns the buffer and ends it with Release.
    if (!buffer || (length && !buffer->GetBytes())) {
        delete buffer;
        *out = nullptr;
        return -1;
    }
    *out = buffer;
    return 0;
}

long SGLDevice::CreateIndexBuffer(uint32_t length, uint32_t, D3DFORMAT format, D3DPOOL, SGLIndexBuffer** out, void*)
{
    if (!out)
        return -1;
    auto* buffer = new (std::nothrow) SGLIndexBuffer(length, format);
    if (!buffer || (length && !buffer->GetBytes())) {
        delete buffer;
        *out = nullptr;
        return -1;
    }
    *out = buffer;
    return 0;
}

// Failure is 1 here, not the -1 of the buffer calls, and *out is then left unwritten.
long SGLDevice::CreateTexture(uint32_t width, uint32_t height, uint32_t levels, uint32_t, D3DFORMAT, D3DPOOL,
                              SGLTexture** out, void*)
{
    if (!out)
        return 1;
    // The leading :: reaches the free function; without it the name would find this method.
    SGLTexture* texture = ::CreateTexture(CPoint(long(width), long(height)));
    if (!texture)
        return 1;
    texture->SetSingleLevel(levels == 1);
    *out = texture;
    return 0;
}

// Copies the window's current pixels into a new surface, which the caller must Release. Later
// drawing does not change the copy.
long SGLDevice::GetBackBuffer(uint32_t, uint32_t, D3DBACKBUFFER_TYPE, SGLSurface** out)
{
    if (!out)
        return -1;
    *out = nullptr;
    if (!HasGLContext())
        return -1;
    uint32_t w = uint32_t(s_WindowWidth), h = uint32_t(s_WindowHeight);
    auto* surface = new (std::nothrow) SGLSurface(w, h);
    if (!surface || !surface->m_pPixels) {
        delete surface;
        return -1;
    }
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    glReadPixels(0, 0, GLsizei(w), GLsizei(h), GL_BGRA, GL_UNSIGNED_BYTE, surface->m_pPixels);
    // OpenGL gives the bottom row first; surfaces hold the top row first.
    size_t pitch = size_t(w) * 4;
    // Rows are swapped in pairs from the outside in: with 5 rows, 0 trades with 4 and 1 with 3,
    // while row 2 stays.
    for (uint32_t y = 0; y < h / 2; ++y) {
        unsigned char* a = surface->m_pPixels + pitch * y;
        std::swap_ranges(a, a + pitch, surface->m_pPixels + pitch * (h - 1 - y));
    }
    *out = surface;
    return 0;
}

// Fills the vector with one depth for each window pixel, top row first, so pixel (x, y) is at y *
// width + x.
long SGLDevice::GetDepthBuffer(std::vector<float>& depth)
{
    if (!HasGLContext())
        return -1;
    size_t const w = size_t(s_WindowWidth), h = size_t(s_WindowHeight);
    depth.resize(w * h);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    glReadPixels(0, 0, GLsizei(w), GLsizei(h), GL_DEPTH_COMPONENT, GL_FLOAT, depth.data());
    for (size_t y = 0; y < h / 2; ++y)
        std::swap_ranges(depth.begin() + ptrdiff_t(w * y), depth.begin() + ptrdiff_t(w * (y + 1)),
                         depth.begin() + ptrdiff_t(w * (h - 1 - y)));
    return 0;
}

// Recordings don't nest: a second begin fails and leaves the first one running.
long SGLDevice::BeginStateBlock()
{
    if (m_Recording)
        return -1;
    m_Recording = new SGLState(this);
    return 0;
}

long SGLDevice::EndStateBlock(SGLState** out)
{
    SGLState* block = m_Recording;
    // Recording ends on every path, even a failing one; otherwise later state calls would keep
    // vanishing into the block.
    m_Recording = nullptr;
    if (!out || !block) {
        delete block;
        if (out)
            *out = nullptr;
        return -1;
    }
    *out = block;
    return 0;
}

// Fails for a state never set, which lets SGLState::Capture tell an unknown value from a stored 0.
long SGLDevice::GetRenderState(uint32_t state, uint32_t* value) const
{
    if (!value || state >= kRenderStates || !m_RenderStateGiven[state])
        return -1;
    *value = m_RenderStates[state];
    return 0;
}

long SGLDevice::GetTextureStageState(uint32_t stage, uint32_t type, uint32_t* value) const
{
    if (!value || stage >= kStages || type >= kStageStates || !m_StageStateGiven[stage][type])
        return -1;
    *value = m_StageStates[stage][type];
    return 0;
}

// State blocks -----------------------------------------------------------------

void SGLState::Record(bool stageState, uint32_t stage, uint32_t type, uint32_t value)
{
    // A state set twice during recording keeps one entry, at its first position with its latest
    // value.
    for (Entry& e : m_Entries)
        if (e.stageState == stageState && e.stage == stage && e.type == type) {
            e.value = value;
            e.known = true;
            return;
        }
    m_Entries.push_back(Entry{stageState, stage, type, value, true});
}

// Refreshes the recorded states from the device, keeping the same list. One the device has never
// been given is marked unknown, and Apply passes over it.
long SGLState::Capture()
{
    for (Entry& e : m_Entries)
        e.known = (e.stageState ? m_Device->GetTextureStageState(e.stage, e.type, &e.value)
                                : m_Device->GetRenderState(e.type, &e.value)) == 0;
    return 0;
}

long SGLState::Apply()
{
    // The values go through the ordinary setters, so they are stored and sent to OpenGL, or go
    // into another block if one is being recorded.
    for (Entry const& e : m_Entries) {
        if (!e.known)
            continue;
        if (e.stageState)
            m_Device->SetTextureStageState(e.stage, e.type, e.value);
        else
            m_Device->SetRenderState(e.type, e.value);
    }
    return 0;
}

uint32_t SGLState::Release()
{
    delete this;
    return 0;
}

// Free functions --------------------------------------------------------------

SGLTexture* LoadTextureFile(char const* path, bool singleLevel, SImageReadFailure* why)
{
    CBitmapFile file(path);
    // Copied before the data is tested, so the caller learns the reason when the file can't be
    // read.
    if (why)
        *why = file.GetFailure();
    unsigned char const* data = file.GetData();
    if (!data)
        return nullptr;
    SGLTexture* texture = CreateTexture(CPoint(file.GetWidth(), file.GetHeight()));
    if (!texture) {
        if (why)
            why->reason = SImageReadFailure::NO_MEMORY;
        return nullptr;
    }
    texture->SetSingleLevel(singleLevel);
    uint32_t w = texture->GetWidth(), h = texture->GetHeight();
    unsigned char* dst = texture->GetPixels();
    // The file's rows run bottom-up in B, G, R; the texture's top-down in R, G, B, A.
    for (uint32_t r = 0; r < h; ++r) {
        // With 4 rows, texture row 0 comes from file row 3. The stride is used rather than 3 * w
        // because bitmap rows can end in padding.
        unsigned char const* src = data + size_t(h - 1 - r) * size_t(file.GetStride());
        unsigned char* row = dst + size_t(r) * w * 4;
        for (uint32_t x = 0; x < w; ++x) {
            row[4 * x + 0] = src[3 * x + 2];
            row[4 * x + 1] = src[3 * x + 1];
            row[4 * x + 2] = src[3 * x + 0];
            row[4 * x + 3] = 255;
        }
    }
    // No lock was taken, so this marks the whole texture as changed, and uploads it if a context
    // is current.
    texture->UnlockRect(0);
    return texture;
}

// Of the long D3DX parameter list only the path, the mip level count, info and out have an effect;
// the size always comes from the file. On failure it returns 1 and leaves info and *out alone.
long SCreateTextureFromFileExA(SGLDevice*, char const* path, uint32_t, uint32_t, uint32_t mipLevels, uint32_t,
                               D3DFORMAT, D3DPOOL, uint32_t, uint32_t, D3DCOLOR, D3DXIMAGE_INFO* info, void*,
                               SGLTexture** out)
{
    if (!out)
        return 1;
    SGLTexture* texture = LoadTextureFile(path, mipLevels == 1, nullptr);
    if (!texture)
        return 1;
    if (info) {
        info->Width = texture->GetWidth();
        info->Height = texture->GetHeight();
    }
    *out = texture;
    return 0;
}

long SGLCreateTexture(SGLDevice*, uint32_t, uint32_t, uint32_t, uint32_t, D3DFORMAT, D3DPOOL, SGLTexture** out)
{
    if (out)
        *out = nullptr;
    return 0;
}

// Sets up drawing in window pixels and saves both matrices for ClearScreenSpace, which must follow
// each call. Pairs should not be nested, as OpenGL promises only two levels on the projection
// stack.
void SetScreenSpace()
{
    int w = s_WindowWidth, h = s_WindowHeight;
    glViewport(0, 0, w, h);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    // Bottom is given as h and top as 0, so y grows downwards as in window coordinates.
    gluOrtho2D(0, w, h, 0);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
}

// Restores the matrices but not the viewport, which stays on the whole window. Model-view is left
// as the current matrix mode.
void ClearScreenSpace()
{
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
}
