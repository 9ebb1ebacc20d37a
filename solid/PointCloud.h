// A cloud of coloured points in one device vertex buffer (position, normal
// and ARGB colour: 28 bytes a point), drawn as a point list.
#pragma once

#include <cstdint>

class SGLVertexBuffer;

class CPointCloud {
public:
    CPointCloud() = default;
    CPointCloud(const CPointCloud&) = delete;
    CPointCloud& operator=(const CPointCloud&) = delete;
    virtual ~CPointCloud();

    // Room for count points; the buffer's bytes, or null when count is below
    // 1 or no buffer could be made. Nothing is drawn until Unlock.
    void* Lock(long count);
    void Unlock();
    // Keeps the buffer when it already holds count points.
    void AllocateD3DBuffer(long count);

    void InitForRender();
    void DrawPrims();

    long GetCount() const { return m_count; }
    const SGLVertexBuffer* GetBuffer() const { return m_buffer; }

private:
    bool m_valid = false;
    long m_count = 0;
    SGLVertexBuffer* m_buffer = nullptr;
    long m_capacity = 0;
    void* m_locked = nullptr;
};
