// The device's draw calls. Every draw hands OpenGL its vertices as client-side
// arrays, straight from the caller's memory or the device buffer, so a mesh of
// thousands of triangles costs one call instead of one call per vertex.
#include "render/GLDevice.h"

#include "foundation/Trace.h"

#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <vector>

namespace {

// Where a format's fields lie in one vertex. Position is always the first
// three floats (the screen formats' rhw is not used); -1 marks a missing field.
struct SLayout {
    GLsizei stride;
    int colour;  // byte offset of the colour word
    int uv;      // byte offset of (u, v)
};

constexpr int kNone = -1;

// The layouts of the formats the draws know; false for any other format.
bool LayoutOf(uint32_t fvf, SLayout* out)
{
    switch (fvf) {
    case FVF_XYZ_COLOUR:
        *out = {16, 12, kNone};
        return true;
    case FVF_XYZ_NORMAL_COLOUR:
        *out = {28, 24, kNone};
        return true;
    case FVF_XYZ_COLOUR_UV:
        *out = {24, 12, 16};
        return true;
    case FVF_SCREEN_COLOUR:
        *out = {20, 16, kNone};
        return true;
    case FVF_SCREEN_UV:
        *out = {24, kNone, 16};
        return true;
    case FVF_SCREEN_COLOUR_UV:
        *out = {28, 16, 20};
        return true;
    case FVF_XYZ_NORMAL_UV:
        *out = {32, kNone, 24};
        return true;
    default:
        return false;
    }
}

// Whether every one of `count` 16- or 32-bit indices is below `limit`; gives
// the largest in `top`.
bool IndicesBelow(void const* indices, bool wide, uint32_t count, uint64_t limit, uint32_t* top)
{
    uint32_t m = 0;
    for (uint32_t i = 0; i < count; ++i)
        m = std::max(m, wide ? static_cast<uint32_t const*>(indices)[i] : static_cast<uint16_t const*>(indices)[i]);
    *top = m;
    return count == 0 || m < limit;
}

// Screen-space positions moved by half a pixel, so integer coordinates hit
// pixel centres. Made on the CPU, as the same shift through a matrix would
// round differently and move edges that lie on pixel centres.
std::vector<float> s_ShiftedPositions;

// One draw's arrays: enabled and pointed at the vertices on construction,
// disabled again on destruction.
class CVertexArrays {
public:
    CVertexArrays(void const* vertices, SLayout const& layout, float const* positions = nullptr,
                  CVec2 const* lightCoords = nullptr)
        : m_bytes(static_cast<unsigned char const*>(vertices)), m_layout(layout), m_light(lightCoords != nullptr)
    {
        glEnableClientState(GL_VERTEX_ARRAY);
        if (positions)
            glVertexPointer(3, GL_FLOAT, 0, positions);
        else
            glVertexPointer(3, GL_FLOAT, layout.stride, m_bytes);
        if (layout.colour != kNone) {
            glEnableClientState(GL_COLOR_ARRAY);
            // A colour word in memory is B, G, R, A.
            glColorPointer(GL_BGRA, GL_UNSIGNED_BYTE, layout.stride, m_bytes + layout.colour);
        }
        glClientActiveTexture(GL_TEXTURE0);
        if (layout.uv != kNone) {
            glEnableClientState(GL_TEXTURE_COORD_ARRAY);
            glTexCoordPointer(2, GL_FLOAT, layout.stride, m_bytes + layout.uv);
        }
        if (m_light) {
            glClientActiveTexture(GL_TEXTURE1);
            glEnableClientState(GL_TEXTURE_COORD_ARRAY);
            glTexCoordPointer(2, GL_FLOAT, sizeof(CVec2), lightCoords);
            glClientActiveTexture(GL_TEXTURE0);
        }
    }
    ~CVertexArrays()
    {
        if (m_light) {
            glClientActiveTexture(GL_TEXTURE1);
            glDisableClientState(GL_TEXTURE_COORD_ARRAY);
            glClientActiveTexture(GL_TEXTURE0);
        }
        if (m_layout.uv != kNone)
            glDisableClientState(GL_TEXTURE_COORD_ARRAY);
        if (m_layout.colour != kNone)
            glDisableClientState(GL_COLOR_ARRAY);
        glDisableClientState(GL_VERTEX_ARRAY);
    }
    CVertexArrays(CVertexArrays const&) = delete;
    CVertexArrays& operator=(CVertexArrays const&) = delete;

    void DrawArrays(GLenum mode, size_t n)
    {
        glDrawArrays(mode, 0, GLsizei(n));
        KeepColourOf(n - 1);
    }
    void DrawElements(GLenum mode, size_t n, void const* indices, bool wide)
    {
        glDrawElements(mode, GLsizei(n), wide ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT, indices);
        KeepColourOf(wide ? static_cast<uint32_t const*>(indices)[n - 1]
                          : static_cast<uint16_t const*>(indices)[n - 1]);
    }

private:
    // OpenGL leaves the current colour undefined after a draw from a colour
    // array; later immediate draws expect the last vertex's, as glColor per
    // vertex would leave it.
    void KeepColourOf(size_t vertex) const
    {
        if (m_layout.colour == kNone)
            return;
        D3DCOLOR c;
        std::memcpy(&c, m_bytes + vertex * size_t(m_layout.stride) + size_t(m_layout.colour), 4);
        glColor4ub(GLubyte(c >> 16), GLubyte(c >> 8), GLubyte(c), GLubyte(c >> 24));
    }

    unsigned char const* m_bytes;
    SLayout m_layout;
    bool m_light;
};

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

} // namespace

long SGLDevice::DrawPrimitiveUP(D3DPRIMITIVETYPE type, uint32_t count, void const* vertices, uint32_t)
{
    Report(SGLCall::DRAW_PRIMITIVE_UP, type, count, 0, vertices);
    if (!vertices || count == 0)
        return 0;
    SLayout layout{};
    switch (m_FVF) {
    case FVF_XYZ_COLOUR:
    case FVF_XYZ_NORMAL_COLOUR: {
        if (type != D3DPT_LINELIST || count > INT_MAX / 2)
            return 0;
        LayoutOf(m_FVF, &layout);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_CULL_FACE);
        glDisable(GL_BLEND);
        glDisable(GL_TEXTURE_2D);
        glDisable(GL_LIGHTING);
        CVertexArrays(vertices, layout).DrawArrays(GL_LINES, size_t(count) * 2);
        return 0;
    }
    case FVF_XYZ_COLOUR_UV: {
        if (type != D3DPT_TRIANGLESTRIP || count > INT_MAX - 2)
            return 0;
        LayoutOf(m_FVF, &layout);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_CULL_FACE);
        glEnable(GL_BLEND);
        CVertexArrays(vertices, layout).DrawArrays(GL_TRIANGLE_STRIP, size_t(count) + 2);
        glEnable(GL_DEPTH_TEST);
        glEnable(GL_CULL_FACE);
        glDisable(GL_BLEND);
        return 0;
    }
    case FVF_SCREEN_COLOUR:
        if (type != D3DPT_LINESTRIP && type != D3DPT_TRIANGLESTRIP)
            return 0;
        DrawScreenSpace(type, count, vertices, nullptr);
        return 0;
    case FVF_SCREEN_COLOUR_UV:
    case FVF_SCREEN_UV:
        if (type != D3DPT_TRIANGLESTRIP)
            return 0;
        DrawScreenSpace(type, count, vertices, nullptr);
        return 0;
    default:
        return 0;
    }
}

// Draws a screen-space line strip (count + 1 vertices) or triangle strip
// (count + 2) of the current format, through the indices when given (already
// checked against the vertices).
void SGLDevice::DrawScreenSpace(D3DPRIMITIVETYPE type, uint32_t count, void const* vertices,
                                uint16_t const* indices)
{
    SLayout layout{};
    if (!LayoutOf(m_FVF, &layout) || count > INT_MAX - 2)
        return;
    size_t const n = size_t(count) + (type == D3DPT_LINESTRIP ? 1 : 2);
    size_t vertexCount = n;
    if (indices)
        vertexCount = size_t(*std::max_element(indices, indices + n)) + 1;
    s_ShiftedPositions.resize(vertexCount * 3);
    auto const* bytes = static_cast<unsigned char const*>(vertices);
    for (size_t i = 0; i < vertexCount; ++i) {
        float p[3];
        std::memcpy(p, bytes + i * size_t(layout.stride), sizeof p);
        s_ShiftedPositions[3 * i] = p[0] + 0.5f;
        s_ShiftedPositions[3 * i + 1] = p[1] + 0.5f;
        s_ShiftedPositions[3 * i + 2] = p[2];
    }
    BeginScreenDraw();
    if (m_FVF == FVF_SCREEN_UV)
        glColor4ub(255, 255, 255, 255);
    GLenum const mode = type == D3DPT_LINESTRIP ? GL_LINE_STRIP : GL_TRIANGLE_STRIP;
    {
        CVertexArrays arrays(vertices, layout, s_ShiftedPositions.data());
        if (indices)
            arrays.DrawElements(mode, n, indices, false);
        else
            arrays.DrawArrays(mode, n);
    }
    ClearScreenSpace();
}

// An indexed world-space line list (the box markings): depth-tested and
// blended by the colours' alpha, with culling, texturing and lighting off.
void SGLDevice::DrawWorldLines(uint32_t count, void const* vertices, void const* indices, bool wideIndices)
{
    SLayout layout{};
    LayoutOf(m_FVF, &layout);
    glEnable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_LIGHTING);
    CVertexArrays(vertices, layout).DrawElements(GL_LINES, size_t(count) * 2, indices, wideIndices);
}

long SGLDevice::DrawIndexedPrimitiveUP(D3DPRIMITIVETYPE type, uint32_t minIndex, uint32_t vertexCount,
                                       uint32_t count, void const* indices, D3DFORMAT indexFormat,
                                       void const* vertices, uint32_t)
{
    Report(SGLCall::DRAW_INDEXED_PRIMITIVE_UP, type, count, vertexCount, vertices);
    bool const screenStrip = type == D3DPT_TRIANGLESTRIP && indexFormat == D3DFMT_INDEX16 &&
                             (m_FVF == FVF_SCREEN_COLOUR || m_FVF == FVF_SCREEN_UV);
    bool const worldLines = type == D3DPT_LINELIST &&
                            (indexFormat == D3DFMT_INDEX16 || indexFormat == D3DFMT_INDEX32) &&
                            (m_FVF == FVF_XYZ_COLOUR || m_FVF == FVF_XYZ_NORMAL_COLOUR);
    if (!screenStrip && !worldLines)
        return 0;
    if (!indices || !vertices || count == 0 || count > INT_MAX / 2 - 2)
        return 0;
    // Every index must name one of the vertices the caller says it passed.
    uint32_t const indexCount = worldLines ? count * 2 : count + 2;
    bool const wide = indexFormat == D3DFMT_INDEX32;
    uint64_t const limit = uint64_t(minIndex) + vertexCount;
    uint32_t top = 0;
    if (!IndicesBelow(indices, wide, indexCount, limit, &top)) {
        CX_Trace("DrawIndexedPrimitiveUP: an index is beyond the %llu vertices", static_cast<unsigned long long>(limit));
        return 0;
    }
    if (worldLines)
        DrawWorldLines(count, vertices, indices, wide);
    else
        DrawScreenSpace(type, count, vertices, static_cast<uint16_t const*>(indices));
    return 0;
}

long SGLDevice::DrawPrimitive(D3DPRIMITIVETYPE type, uint32_t startVertex, uint32_t count)
{
    Report(SGLCall::DRAW_PRIMITIVE, type, count);
    if (m_FVF == FVF_XYZ_NORMAL_COLOUR && type == D3DPT_POINTLIST) {
        // Point clouds: unlit coloured points straight from the buffer.
        if (count == 0 || count > INT_MAX)
            return 0;
        SLayout layout{};
        LayoutOf(m_FVF, &layout);
        if (!m_Stream || (uint64_t(startVertex) + count) * uint64_t(layout.stride) > m_Stream->GetLength()) {
            CX_Trace("DrawPrimitive: %u points do not fit the vertex buffer", unsigned(count));
            return 0;
        }
        glDisable(GL_LIGHTING);
        glDisable(GL_TEXTURE_2D);
        glDisable(GL_BLEND);
        CVertexArrays(m_Stream->GetBytes() + size_t(startVertex) * size_t(layout.stride), layout)
            .DrawArrays(GL_POINTS, size_t(count));
        return 0;
    }
    if (m_FVF != FVF_SCREEN_COLOUR_UV || type != D3DPT_TRIANGLELIST || count == 0)
        return 0;
    SLayout layout{};
    LayoutOf(m_FVF, &layout);
    if (!m_Stream || uint64_t(count) * 3 * uint64_t(layout.stride) > m_Stream->GetLength()) {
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
    // Text vertices are drawn where they are, without the half-pixel shift.
    CVertexArrays(m_Stream->GetBytes(), layout).DrawArrays(GL_TRIANGLES, size_t(count) * 3);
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
    D3DFORMAT const format = m_Indices->GetFormat();
    if (format != D3DFMT_INDEX16 && format != D3DFMT_INDEX32)
        return 0;
    bool const wide = format == D3DFMT_INDEX32;
    uint64_t const indexCount = uint64_t(count) * 3;
    uint32_t const vertexLimit = m_Stream->GetLength() / sizeof(PN_UV_VERTEX);
    if (indexCount > INT_MAX || indexCount * (wide ? 4 : 2) > m_Indices->GetLength() ||
        m_Indices->MaxIndex(uint32_t(indexCount)) >= vertexLimit) {
        CX_Trace("DrawIndexedPrimitive: %u triangles do not fit the buffers", unsigned(count));
        return 0;
    }
    auto const* v = reinterpret_cast<PN_UV_VERTEX const*>(m_Stream->GetBytes());
    size_t const used = size_t(m_Indices->MaxIndex(uint32_t(indexCount))) + 1;
    m_LightCoords.resize(used);
    LightCoordsST(v, used, m_LightCoords.data());
    SLayout layout{};
    LayoutOf(FVF_XYZ_NORMAL_UV, &layout);
    CVertexArrays(v, layout, nullptr, m_LightCoords.data())
        .DrawElements(GL_TRIANGLES, size_t(indexCount), m_Indices->GetBytes(), wide);
    return 0;
}

namespace {
inline CVec2 LightST(CVec3 const& normal, CVec3 const& right, CVec3 const& up)
{
    return CVec2(0.5f - 0.5f * Dot(normal, right), 0.5f - 0.5f * Dot(normal, up));
}
} // namespace

CVec2 LightCoordST(CVec3 const& normal) { return LightST(normal, g_LightRightVector, g_LightUpVector); }

void LightCoordsST(PN_UV_VERTEX const* vertices, size_t count, CVec2* out)
{
    CVec3 const right = g_LightRightVector, up = g_LightUpVector;
    for (size_t i = 0; i < count; ++i)
        out[i] = LightST(CVec3(vertices[i].nx, vertices[i].ny, vertices[i].nz), right, up);
}

void LightCoord(CVec3& normal)
{
    CVec2 st = LightCoordST(normal);
    glMultiTexCoord2f(GL_TEXTURE1, st.x, st.y);
}
