#include "scene/MeshBase.h"

#include "foundation/LargeMemory.h"
#include "foundation/Trace.h"

void CMeshBase::Reset()
{
    m_VertexCount = 0;
    m_TriangleCount = 0;
    m_bAllocated = false;
    m_bDirty = true;
    m_bTrisChanged = true;
    m_RenderChunk.Reset();
}

void CMeshBase::AllocateInternalBuffers(long vertices, long triangles)
{
    Reset();
    if (!SCHECK(vertices >= 0 && vertices <= kMaxVertices && triangles >= 0 && triangles <= kMaxTriangles)) {
        CX_Trace("Mesh: refused arrays of %ld vertices and %ld triangles", vertices, triangles);
        m_Vertices.clear();
        m_Vertices.shrink_to_fit();
        m_Tris.clear();
        m_Tris.shrink_to_fit();
        m_VertexCapacity = m_TriangleCapacity = 0;
        return;
    }
    // A large mesh's arrays are tens of megabytes, faulted in every 4 KB
    // unless huge pages back them.
    if (vertices != m_VertexCapacity || m_Vertices.size() != size_t(vertices)) {
        std::vector<SIMPLEVERTEX> fresh;
        ReserveLarge(fresh, size_t(vertices));
        fresh.resize(size_t(vertices));
        fresh.swap(m_Vertices);
        m_VertexCapacity = vertices;
    }
    if (triangles != m_TriangleCapacity || m_Tris.size() != size_t(triangles)) {
        std::vector<CMorvaTri> fresh;
        ReserveLarge(fresh, size_t(triangles));
        fresh.resize(size_t(triangles));
        fresh.swap(m_Tris);
        m_TriangleCapacity = triangles;
    }
    m_bAllocated = true;
}

void CMeshBase::SetVertexCount(long n)
{
    if (!SCHECK(n >= 0 && n <= m_VertexCapacity))
        n = n < 0 ? 0 : m_VertexCapacity;
    m_VertexCount = n;
    SetDirty();
}

void CMeshBase::SetTriangleCount(long n)
{
    if (!SCHECK(n >= 0 && n <= m_TriangleCapacity))
        n = n < 0 ? 0 : m_TriangleCapacity;
    m_TriangleCount = n;
    SetDirty();
}

void CMeshBase::GenerateMappingTextureTransform(CMat4* m, const float& baseU, const float& baseV,
                                                const float& endU, const float& endV)
{
    if (!SCHECK(m != nullptr))
        return;
    (*m)(0, 0) = endU - baseU;
    (*m)(0, 1) = 0.0f;
    (*m)(1, 0) = 0.0f;
    (*m)(1, 1) = endV - baseV;
    (*m)(2, 0) = baseU;
    (*m)(2, 1) = baseV;
    (*m)(3, 0) = 0.0f;
    (*m)(3, 1) = 0.0f;
}
