// The mesh base of the render meshes: a flat vertex array, a flat index
// triangle array, each with a capacity and a count in use, and the device
// buffers drawn from them.
#pragma once

#include "foundation/Matrix.h"
#include "foundation/SimpleVertex.h"
#include "render/MeshChunk.h"

#include <cstdint>
#include <vector>

struct CMorvaTri {
    uint32_t a = 0, b = 0, c = 0;

    CMorvaTri() = default;
    CMorvaTri(uint32_t a_, uint32_t b_, uint32_t c_) : a(a_), b(b_), c(c_) {}
    bool operator==(const CMorvaTri& o) const { return a == o.a && b == o.b && c == o.c; }
};

struct CMorvaQuad {
    uint32_t q0 = 0, q1 = 0, q2 = 0, q3 = 0;

    CMorvaQuad() = default;
    CMorvaQuad(uint32_t a, uint32_t b, uint32_t c, uint32_t d) : q0(a), q1(b), q2(c), q3(d) {}
};

class CMeshBase {
public:
    // The largest arrays a mesh takes: what one device buffer can hold.
    static constexpr long kMaxVertices = long(UINT32_MAX / sizeof(PN_UV_VERTEX));
    static constexpr long kMaxTriangles = long(UINT32_MAX / 12);

    CMeshBase() = default;
    virtual ~CMeshBase() = default;
    CMeshBase(const CMeshBase&) = delete;
    CMeshBase& operator=(const CMeshBase&) = delete;

    // Empties the mesh (both counts 0) and marks the render buffers for
    // rebuilding; the arrays stay for reuse.
    virtual void Reset();

    // Resets, then sizes the arrays for these capacities. An array keeps its
    // storage (and contents) when its capacity does not change; new vertices
    // are SIMPLEVERTEX(). A negative or oversized capacity traces and leaves
    // the mesh unallocated with empty arrays.
    void AllocateInternalBuffers(long vertices, long triangles);

    bool IsAllocated() const { return m_bAllocated; }
    bool IsDirty() const { return m_bDirty; }
    // Any change at all: the next rebuild rewrites both device buffers.
    void SetDirty()
    {
        m_bDirty = true;
        m_bTrisChanged = true;
    }

    long GetVertexCapacity() const { return m_VertexCapacity; }
    long GetTriangleCapacity() const { return m_TriangleCapacity; }
    long GetVertexCount() const { return m_VertexCount; }
    long GetTriangleCount() const { return m_TriangleCount; }
    // The counts in use, for callers that fill the arrays directly; clamped
    // to 0 .. capacity (a count out of range traces).
    void SetVertexCount(long n);
    void SetTriangleCount(long n);

    // The arrays; null before allocation (or for a capacity of 0).
    SIMPLEVERTEX* GetVertices() { return m_Vertices.empty() ? nullptr : m_Vertices.data(); }
    const SIMPLEVERTEX* GetVertices() const { return m_Vertices.empty() ? nullptr : m_Vertices.data(); }
    // Whoever takes the triangles writable may change them.
    CMorvaTri* GetTris()
    {
        m_bTrisChanged = true;
        return m_Tris.empty() ? nullptr : m_Tris.data();
    }
    const CMorvaTri* GetTris() const { return m_Tris.empty() ? nullptr : m_Tris.data(); }

    // Writes the texture window into m: (u, v, 1) maps to
    // (baseU + (endU - baseU) u, baseV + (endV - baseV) v). Only the first
    // two columns change.
    static void GenerateMappingTextureTransform(CMat4* m, const float& baseU, const float& baseV,
                                                const float& endU, const float& endV);

    CMeshChunk& GetRenderChunk() { return m_RenderChunk; }
    const CMeshChunk& GetRenderChunk() const { return m_RenderChunk; }

protected:
    bool m_bAllocated = false;
    std::vector<SIMPLEVERTEX> m_Vertices;
    long m_VertexCapacity = 0;
    long m_VertexCount = 0;
    std::vector<CMorvaTri> m_Tris;
    long m_TriangleCapacity = 0;
    long m_TriangleCount = 0;
    // The render buffers no longer match the arrays.
    bool m_bDirty = true;
    // The triangles may differ from what the index buffer holds. Only a
    // full rebuild clears it; moving vertices leaves it alone, so a drag
    // refills the vertex buffer only.
    bool m_bTrisChanged = true;
    CMeshChunk m_RenderChunk;
};
