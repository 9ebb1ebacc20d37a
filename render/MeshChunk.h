// The device buffers behind one render chunk of a mesh: PN_UV_VERTEX
// vertices (format 274) and a 16- or 32-bit index list. Kept from frame to
// frame and remade only when a count, or the index width, changes.
#pragma once

#include "render/GLDevice.h"

#include <cstdint>

class CMeshChunk {
public:
    // Up to this many vertices the indices are 16-bit.
    static constexpr uint32_t kMax16BitVertices = 65536;

    CMeshChunk() = default;
    virtual ~CMeshChunk();
    CMeshChunk(CMeshChunk const&) = delete;
    CMeshChunk& operator=(CMeshChunk const&) = delete;

    // Makes or keeps the buffers for these counts; ready afterwards when both
    // buffers exist. An index count of 0 leaves the chunk not ready.
    void AllocateD3DBuffers(unsigned long vertexCount, unsigned long indexCount);
    // Marks the chunk for refilling; the buffers stay.
    void Reset()
    {
        m_bReady = false;
        m_DrawVertexCount = m_DrawTriangleCount = 0;
    }
    // What the last fill wrote and a draw covers; at most the buffers' counts.
    void SetDrawCounts(uint32_t vertices, uint32_t triangles)
    {
        m_DrawVertexCount = vertices < m_VertexCount ? vertices : m_VertexCount;
        m_DrawTriangleCount = triangles < m_IndexCount / 3 ? triangles : m_IndexCount / 3;
    }
    uint32_t GetDrawVertexCount() const { return m_DrawVertexCount; }
    uint32_t GetDrawTriangleCount() const { return m_DrawTriangleCount; }

    bool IsReady() const { return m_bReady; }
    bool Is32BitIndices() const { return m_b32BitIndices; }
    D3DFORMAT GetIndexFormat() const { return m_b32BitIndices ? D3DFMT_INDEX32 : D3DFMT_INDEX16; }
    uint32_t GetVertexCount() const { return m_VertexCount; }
    uint32_t GetIndexCount() const { return m_IndexCount; }
    SGLVertexBuffer* GetVertexBuffer() const { return m_pVB; }
    SGLIndexBuffer* GetIndexBuffer() const { return m_pIB; }

private:
    void ReleaseVertexBuffer();
    void ReleaseIndexBuffer();

    bool m_b32BitIndices = false;
    bool m_bReady = false;
    SGLVertexBuffer* m_pVB = nullptr;
    // Four bytes per index whatever the width, so either width fits.
    SGLIndexBuffer* m_pIB = nullptr;
    uint32_t m_VertexCount = 0;
    uint32_t m_IndexCount = 0;
    uint32_t m_DrawVertexCount = 0;
    uint32_t m_DrawTriangleCount = 0;
};
