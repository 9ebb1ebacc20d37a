/*
 * Creates, keeps and releases the vertex and index buffer of one chunk. AllocateD3DBuffers first
 * marks the chunk not ready, then remakes just the buffers that no longer fit, and sets it ready
 * only at the end, so each early return leaves it not ready. The chunk owns both pointers, and
 * null means there is no buffer.
 */
#include "render/MeshChunk.h"

#include "foundation/Trace.h"

#include <limits>

namespace {

constexpr unsigned long kVertexBytes = sizeof(PN_UV_VERTEX);
constexpr unsigned long kIndexBytes = 4;
constexpr unsigned long kMaxBytes = std::numeric_limits<uint32_t>::max();

}  // namespace

CMeshChunk::~CMeshChunk()
{
    ReleaseVertexBuffer();
    ReleaseIndexBuffer();
    m_bReady = false;
}

void CMeshChunk::ReleaseVertexBuffer()
{
    if (m_pVB)
        m_pVB->Release();
    m_pVB = nullptr;
}

void CMeshChunk::ReleaseIndexBuffer()
{
    if (m_pIB)
        m_pIB->Release();
    m_pIB = nullptr;
}

void CMeshChunk::AllocateD3DBuffers(unsigned long vertexCount, unsigned long indexCount)
{
    m_bReady = false;
    m_DrawVertexCount = m_DrawTriangleCount = 0;
    // A byte length past 32 bits would wrap into a short buffer.
    if (!SCHECK(gD3D) || !SCHECK(vertexCount <= kMaxBytes / kVertexBytes) ||
        !SCHECK(indexCount <= kMaxBytes / kIndexBytes))
        return;

    // Set before GetIndexFormat is used below. With 65536 vertices the highest index is 65535,
    // which still fits 16 bits; one more vertex needs 32.
    m_b32BitIndices = vertexCount > kMax16BitVertices;

    if (vertexCount != m_VertexCount || !m_pVB) {
        ReleaseVertexBuffer();
        // The count is stored even if creation fails; the null pointer then makes the next call
        // try again.
        m_VertexCount = uint32_t(vertexCount);
        long const hr = gD3D->CreateVertexBuffer(uint32_t(vertexCount * kVertexBytes), 0, FVF_XYZ_NORMAL_UV,
                                                 D3DPOOL_MANAGED, &m_pVB, nullptr);
        if (!SCHECK(hr == 0 && m_pVB)) {
            m_pVB = nullptr;
            return;
        }
    }

    // Indices read at the wrong width would scramble the mesh, so a change
    // of width remakes the buffer as well.
    if (indexCount != m_IndexCount || !m_pIB || m_pIB->GetFormat() != GetIndexFormat()) {
        ReleaseIndexBuffer();
        m_IndexCount = uint32_t(indexCount);
        if (indexCount > 0) {
            long const hr = gD3D->CreateIndexBuffer(uint32_t(indexCount * kIndexBytes), 0, GetIndexFormat(),
                                                    D3DPOOL_MANAGED, &m_pIB, nullptr);
            if (!SCHECK(hr == 0 && m_pIB)) {
                m_pIB = nullptr;
                return;
            }
        }
    }

    m_bReady = m_pVB && m_pIB;
}
