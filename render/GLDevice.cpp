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
SGLTexture* gFontTexture = nullptr;
CVec3 g_LightRightVector(1.0f, 0.0f, 0.0f);
CVec3 g_LightUpVector(0.0f, 1.0f, 0.0f);

namespace {

// Vertex layouts of the formats the draws know.
struct XyzColourVertex {  // 66
    float x, y, z;
    D3DCOLOR colour;
};
struct XyzColourUvVertex {  // 322
    float x, y, z;
    D3DCOLOR colour;
    float u, v;
};
using ScreenColourVertex = SCREENVERTEX;  // 68
struct ScreenUvVertex {  // 260
    float x, y, z, rhw;
    float u, v;
};
struct ScreenColourUvVertex {  // 324
    float x, y, z, rhw;
    D3DCOLOR colour;
    float u, v;
};
static_assert(sizeof(XyzColourVertex) == 16 && sizeof(XyzColourUvVertex) == 24 &&
                  sizeof(ScreenColourVertex) == 20 && sizeof(ScreenUvVertex) == 24 &&
                  sizeof(ScreenColourUvVertex) == 28,
              "vertex layouts are packed 4-byte fields");

void SendColour(D3DCOLOR c)
{
    glColor4ub(GLubyte(c >> 16), GLubyte(c >> 8), GLubyte(c), GLubyte(c >> 24));
}

uint32_t IndexAt(void const* indices, bool wide, uint32_t i)
{
    if (wide)
        return static_cast<uint32_t const*>(indices)[i];
    return static_cast<uint16_t const*>(indices)[i];
}

// Whether every one of `count` indices is below `limit`.
bool IndicesBelow(void const* indices, bool wide, uint32_t count, uint32_t limit)
{
    for (uint32_t i = 0; i < count; ++i)
        if (IndexAt(indices, wide, i) >= limit)
            return false;
    return true;
}

// A 2D screen-space draw: depth test and culling off, blending on by the
// source alpha whatever blend the scene left (blend states are ignored).
void BeginScreenDraw()
{
    SetScreenSpace();
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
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

bool HasGLContext() { return glGetString(GL_VERSION) != nullptr; }

// Textures ------------------------------------------------------------------

SGLTexture::SGLTexture(uint32_t width, uint32_t height, unsigned char* pixels)
    : m_Width(width), m_Height(height), m_pPixels(pixels)
{
}

SGLTexture::~SGLTexture()
{
    if (m_Name != 0 && HasGLContext()) {
        GLuint name = m_Name;
        glDeleteTextures(1, &name);
    }
    std::free(m_pPixels);
}

SGLTexture* CreateTexture(CPoint size)
{
    if (size.x < 1 || size.y < 1 || size.x > long(kMaxTextureSide) || size.y > long(kMaxTextureSide)) {
        CX_Trace("CreateTexture: no texture of %ld x %ld", size.x, size.y);
        return nullptr;
    }
    auto* pixels = static_cast<unsigned char*>(std::malloc(size_t(size.x) * size_t(size.y) * 4));
    if (!pixels)
        return nullptr;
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
    m_Uploaded = false;
    glBindTexture(GL_TEXTURE_2D, name);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
}

uint32_t SGLTexture::GetGLName()
{
    if (!HasGLContext())
        return 0;
    if (m_Name == 0)
        MakeName();
    if (m_Dirty)
        Upload();
    return m_Name;
}

void SGLTexture::Upload()
{
    glBindTexture(GL_TEXTURE_2D, m_Name);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    if (m_Uploaded)
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, GLsizei(m_Width), GLsizei(m_Height), GL_RGBA, GL_UNSIGNED_BYTE,
                        m_pPixels);
    else
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, GLsizei(m_Width), GLsizei(m_Height), 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     m_pPixels);
    m_Uploaded = true;
    m_Dirty = false;
}

void SGLTexture::Bind()
{
    GLuint name = GetGLName();
    if (name != 0)
        glBindTexture(GL_TEXTURE_2D, name);
}

long SGLTexture::LockRect(uint32_t level, D3DLOCKED_RECT* locked, tagRECT const*, uint32_t)
{
    if (!SCHECK(level == 0) || !SCHECK(locked != nullptr))
        return -1;
    locked->Pitch = int32_t(m_Width * 4);
    locked->pBits = m_pPixels;
    return 0;
}

long SGLTexture::UnlockRect(uint32_t level)
{
    if (!SCHECK(level == 0))
        return -1;
    m_Dirty = true;
    Bind();
    return 0;
}

long SGLTexture::GetLevelDesc(uint32_t, D3DSURFACE_DESC* desc)
{
    if (!desc)
        return -1;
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

long SGLBuffer::Lock(uint32_t offset, uint32_t, void** out, uint32_t)
{
    if (!out)
        return -1;
    if (!SCHECK(offset <= m_Length)) {
        *out = nullptr;
        return -1;
    }
    *out = m_pBytes + offset;
    return 0;
}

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
    s_WindowWidth = width > 0 ? width : 1;
    s_WindowHeight = height > 0 ? height : 1;
}

int SGLDevice::GetWindowWidth() const { return s_WindowWidth; }
int SGLDevice::GetWindowHeight() const { return s_WindowHeight; }

long SGLDevice::SetFVF(uint32_t fvf)
{
    Report(SGLCall::SET_FVF, fvf);
    m_FVF = fvf;
    return 0;
}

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
    Report(SGLCall::TEXTURE_STAGE_STATE, stage, type, value);
    if (stage == 0 && type == D3DTSS_COLOROP && value == D3DTOP_DISABLE)
        glDisable(GL_TEXTURE_2D);
    return 0;
}

long SGLDevice::SetRenderState(uint32_t state, uint32_t value)
{
    Report(SGLCall::RENDER_STATE, state, value);
    if (state == D3DRS_CULLMODE)
        glCullFace(value == D3DCULL_CW ? GL_BACK : GL_FRONT);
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
    D3DXMatrixMultiply(&m_ModelView, &m_World, &m_View);
    glLoadMatrixf(m_ModelView.m);
    return 0;
}

long SGLDevice::Clear(uint32_t count, D3DRECT const* rects, uint32_t flags, D3DCOLOR colour, float, uint32_t)
{
    if (!(flags & D3DCLEAR_TARGET) || count == 0 || !rects)
        return 0;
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
    glEnable(GL_DEPTH_TEST);
    return 0;
}

long SGLDevice::DrawPrimitiveUP(D3DPRIMITIVETYPE type, uint32_t count, void const* vertices, uint32_t)
{
    Report(SGLCall::DRAW_PRIMITIVE_UP, type, count);
    if (!vertices || count == 0)
        return 0;
    auto const* bytes = static_cast<unsigned char const*>(vertices);
    switch (m_FVF) {
    case FVF_XYZ_COLOUR:
    case FVF_XYZ_NORMAL_COLOUR: {
        if (type != D3DPT_LINELIST)
            return 0;
        size_t size = m_FVF == FVF_XYZ_COLOUR ? sizeof(XyzColourVertex) : sizeof(NORMALVERTEX);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_CULL_FACE);
        glDisable(GL_BLEND);
        glDisable(GL_TEXTURE_2D);
        glDisable(GL_LIGHTING);
        glBegin(GL_LINES);
        for (size_t i = 0; i < size_t(count) * 2; ++i) {
            float const* p = reinterpret_cast<float const*>(bytes + i * size);
            D3DCOLOR c;
            std::memcpy(&c, bytes + i * size + size - 4, 4);
            SendColour(c);
            glVertex3f(p[0], p[1], p[2]);
        }
        glEnd();
        return 0;
    }
    case FVF_XYZ_COLOUR_UV: {
        if (type != D3DPT_TRIANGLESTRIP)
            return 0;
        auto const* v = static_cast<XyzColourUvVertex const*>(vertices);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_CULL_FACE);
        glEnable(GL_BLEND);
        glBegin(GL_TRIANGLE_STRIP);
        for (size_t i = 0; i < size_t(count) + 2; ++i) {
            SendColour(v[i].colour);
            glTexCoord2f(v[i].u, v[i].v);
            glVertex3f(v[i].x, v[i].y, v[i].z);
        }
        glEnd();
        glEnable(GL_DEPTH_TEST);
        glEnable(GL_CULL_FACE);
        glDisable(GL_BLEND);
        return 0;
    }
    case FVF_SCREEN_COLOUR:
        if (type != D3DPT_LINESTRIP && type != D3DPT_TRIANGLESTRIP)
            return 0;
        DrawScreenSpace(type, count, bytes, nullptr);
        return 0;
    case FVF_SCREEN_COLOUR_UV:
    case FVF_SCREEN_UV:
        if (type != D3DPT_TRIANGLESTRIP)
            return 0;
        DrawScreenSpace(type, count, bytes, nullptr);
        return 0;
    default:
        return 0;
    }
}

// Sends a screen-space line strip (count + 1 vertices) or triangle strip
// (count + 2) of the current format, through the indices when given. Every
// vertex moves by half a pixel so integer coordinates hit pixel centres.
void SGLDevice::DrawScreenSpace(D3DPRIMITIVETYPE type, uint32_t count, unsigned char const* bytes,
                                void const* indices)
{
    size_t n = size_t(count) + (type == D3DPT_LINESTRIP ? 1 : 2);
    BeginScreenDraw();
    glBegin(type == D3DPT_LINESTRIP ? GL_LINE_STRIP : GL_TRIANGLE_STRIP);
    for (size_t i = 0; i < n; ++i) {
        size_t k = indices ? static_cast<uint16_t const*>(indices)[i] : i;
        switch (m_FVF) {
        case FVF_SCREEN_COLOUR: {
            auto const& v = reinterpret_cast<ScreenColourVertex const*>(bytes)[k];
            SendColour(v.colour);
            glVertex3f(v.x + 0.5f, v.y + 0.5f, v.z);
            break;
        }
        case FVF_SCREEN_UV: {
            auto const& v = reinterpret_cast<ScreenUvVertex const*>(bytes)[k];
            glColor4ub(255, 255, 255, 255);
            glTexCoord2f(v.u, v.v);
            glVertex3f(v.x + 0.5f, v.y + 0.5f, v.z);
            break;
        }
        default: {
            auto const& v = reinterpret_cast<ScreenColourUvVertex const*>(bytes)[k];
            SendColour(v.colour);
            glTexCoord2f(v.u, v.v);
            glVertex3f(v.x + 0.5f, v.y + 0.5f, v.z);
            break;
        }
        }
    }
    glEnd();
    ClearScreenSpace();
}

long SGLDevice::DrawIndexedPrimitiveUP(D3DPRIMITIVETYPE type, uint32_t minIndex, uint32_t vertexCount,
                                       uint32_t count, void const* indices, D3DFORMAT indexFormat,
                                       void const* vertices, uint32_t)
{
    Report(SGLCall::DRAW_INDEXED_PRIMITIVE_UP, type, count, vertexCount);
    if (type != D3DPT_TRIANGLESTRIP || indexFormat != D3DFMT_INDEX16 ||
        (m_FVF != FVF_SCREEN_COLOUR && m_FVF != FVF_SCREEN_UV))
        return 0;
    if (!indices || !vertices || count == 0)
        return 0;
    // Every index must name one of the vertices the caller says it passed.
    uint64_t limit = uint64_t(minIndex) + vertexCount;
    if (!IndicesBelow(indices, false, count + 2, uint32_t(limit > 0xFFFFFFFFu ? 0xFFFFFFFFu : limit))) {
        CX_Trace("DrawIndexedPrimitiveUP: an index is beyond the %u vertices", unsigned(limit));
        return 0;
    }
    DrawScreenSpace(type, count, static_cast<unsigned char const*>(vertices), indices);
    return 0;
}

long SGLDevice::DrawPrimitive(D3DPRIMITIVETYPE type, uint32_t, uint32_t count)
{
    Report(SGLCall::DRAW_PRIMITIVE, type, count);
    if (m_FVF != FVF_SCREEN_COLOUR_UV || type != D3DPT_TRIANGLELIST || count == 0)
        return 0;
    if (!m_Stream || uint64_t(count) * 3 * sizeof(ScreenColourUvVertex) > m_Stream->GetLength()) {
        CX_Trace("DrawPrimitive: %u triangles do not fit the vertex buffer", unsigned(count));
        return 0;
    }
    SetTexture(0, gFontTexture);
    SetScreenSpace();
    glColor4ub(255, 255, 255, 255);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    auto const* v = reinterpret_cast<ScreenColourUvVertex const*>(m_Stream->GetBytes());
    glBegin(GL_TRIANGLES);
    for (size_t i = 0; i < size_t(count) * 3; ++i) {
        SendColour(v[i].colour);
        glTexCoord2f(v[i].u, v[i].v);
        glVertex3f(v[i].x, v[i].y, v[i].z);
    }
    glEnd();
    ClearScreenSpace();
    return 0;
}

long SGLDevice::DrawIndexedPrimitive(D3DPRIMITIVETYPE type, int32_t, uint32_t, uint32_t, uint32_t, uint32_t count)
{
    Report(SGLCall::DRAW_INDEXED_PRIMITIVE, type, count);
    if (!SCHECK(type == D3DPT_TRIANGLELIST) || !SCHECK(m_Indices && m_Stream))
        return 0;
    if (m_Stream->GetFVF() != FVF_XYZ_NORMAL_UV || count == 0)
        return 0;
    D3DFORMAT format = m_Indices->GetFormat();
    if (format != D3DFMT_INDEX16 && format != D3DFMT_INDEX32)
        return 0;
    bool wide = format == D3DFMT_INDEX32;
    uint64_t indexCount = uint64_t(count) * 3;
    uint32_t vertexLimit = m_Stream->GetLength() / sizeof(PN_UV_VERTEX);
    if (indexCount * (wide ? 4 : 2) > m_Indices->GetLength() ||
        !IndicesBelow(m_Indices->GetBytes(), wide, uint32_t(indexCount), vertexLimit)) {
        CX_Trace("DrawIndexedPrimitive: %u triangles do not fit the buffers", unsigned(count));
        return 0;
    }
    auto const* v = reinterpret_cast<PN_UV_VERTEX const*>(m_Stream->GetBytes());
    void const* indices = m_Indices->GetBytes();
    glBegin(GL_TRIANGLES);
    for (uint32_t i = 0; i < uint32_t(indexCount); ++i) {
        PN_UV_VERTEX const& p = v[IndexAt(indices, wide, i)];
        CVec3 normal(p.nx, p.ny, p.nz);
        LightCoord(normal);
        glMultiTexCoord2f(GL_TEXTURE0, p.u, p.v);
        glVertex3f(p.x, p.y, p.z);
    }
    glEnd();
    return 0;
}

long SGLDevice::CreateVertexBuffer(uint32_t length, uint32_t, uint32_t fvf, D3DPOOL, SGLVertexBuffer** out, void*)
{
    if (!out)
        return -1;
    auto* buffer = new (std::nothrow) SGLVertexBuffer(length, fvf);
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

long SGLDevice::CreateTexture(uint32_t width, uint32_t height, uint32_t levels, uint32_t, D3DFORMAT, D3DPOOL,
                              SGLTexture** out, void*)
{
    if (!out)
        return 1;
    SGLTexture* texture = ::CreateTexture(CPoint(long(width), long(height)));
    if (!texture)
        return 1;
    texture->SetSingleLevel(levels == 1);
    *out = texture;
    return 0;
}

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
    for (uint32_t y = 0; y < h / 2; ++y) {
        unsigned char* a = surface->m_pPixels + pitch * y;
        std::swap_ranges(a, a + pitch, surface->m_pPixels + pitch * (h - 1 - y));
    }
    *out = surface;
    return 0;
}

long SGLDevice::EndStateBlock(SGLState** out)
{
    if (out)
        *out = nullptr;
    return 0;
}

// Free functions --------------------------------------------------------------

long SCreateTextureFromFileExA(SGLDevice*, char const* path, uint32_t, uint32_t, uint32_t mipLevels, uint32_t,
                               D3DFORMAT, D3DPOOL, uint32_t, uint32_t, D3DCOLOR, D3DXIMAGE_INFO* info, void*,
                               SGLTexture** out)
{
    CBitmapFile file(path);
    unsigned char const* data = file.GetData();
    if (!data || !out)
        return 1;
    SGLTexture* texture = CreateTexture(CPoint(file.GetWidth(), file.GetHeight()));
    if (!texture)
        return 1;
    texture->SetSingleLevel(mipLevels == 1);
    uint32_t w = texture->GetWidth(), h = texture->GetHeight();
    unsigned char* dst = texture->GetPixels();
    // The file's rows run bottom-up in B, G, R; the texture's top-down in R, G, B, A.
    for (uint32_t r = 0; r < h; ++r) {
        unsigned char const* src = data + size_t(h - 1 - r) * size_t(file.GetStride());
        unsigned char* row = dst + size_t(r) * w * 4;
        for (uint32_t x = 0; x < w; ++x) {
            row[4 * x + 0] = src[3 * x + 2];
            row[4 * x + 1] = src[3 * x + 1];
            row[4 * x + 2] = src[3 * x + 0];
            row[4 * x + 3] = 255;
        }
    }
    if (info) {
        info->Width = w;
        info->Height = h;
    }
    texture->UnlockRect(0);
    *out = texture;
    return 0;
}

long SGLCreateTexture(SGLDevice*, uint32_t, uint32_t, uint32_t, uint32_t, D3DFORMAT, D3DPOOL, SGLTexture** out)
{
    if (out)
        *out = nullptr;
    return 0;
}

CVec2 LightCoordST(CVec3 const& normal)
{
    return CVec2(0.5f - 0.5f * Dot(normal, g_LightRightVector), 0.5f - 0.5f * Dot(normal, g_LightUpVector));
}

void LightCoord(CVec3& normal)
{
    CVec2 st = LightCoordST(normal);
    glMultiTexCoord2f(GL_TEXTURE1, st.x, st.y);
}

void SetScreenSpace()
{
    int w = s_WindowWidth, h = s_WindowHeight;
    glViewport(0, 0, w, h);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    gluOrtho2D(0, w, h, 0);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
}

void ClearScreenSpace()
{
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
}
