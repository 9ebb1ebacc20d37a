/*
 * Keeps points in a vertex buffer that a caller fills between Lock and Unlock, then draws with
 * InitForRender followed by DrawPrims. Lock sets the count to 0 and Unlock takes it from the
 * capacity, so a cloud still being filled draws nothing.
 */
#include "solid/PointCloud.h"

#include "foundation/Trace.h"
#include "render/GLDevice.h"

#include <limits>

namespace {

// Position, normal and colour.
constexpr uint32_t kPointBytes = sizeof(NORMALVERTEX);

} // namespace

CPointCloud::~CPointCloud()
{
    if (m_buffer)
        m_buffer->Release();
}

void CPointCloud::AllocateD3DBuffer(long count)
{
    // The match must be exact, not just enough room, because Unlock uses the capacity as the
    // count.
    if (m_buffer && m_capacity == count)
        return;
    if (m_buffer)
        m_buffer->Release();
    m_buffer = nullptr;
    m_valid = false;
    m_capacity = 0;
    // The byte size must fit 32 bits: at 28 bytes a point the limit is 153391689 points.
    if (count < 1 || static_cast<unsigned long>(count) > std::numeric_limits<uint32_t>::max() / kPointBytes)
        return;
    // Vertex buffers keep their bytes on the CPU, so a cloud can be filled
    // before the application's device exists.
    SGLDevice device;
    SGLDevice* d = gD3D ? gD3D : &device;
    if (!SCHECK(d->CreateVertexBuffer(static_cast<uint32_t>(count) * kPointBytes, 0, FVF_XYZ_NORMAL_COLOUR,
                                      D3DPOOL_MANAGED, &m_buffer, nullptr) == 0 &&
                m_buffer))
        return;
    m_valid = true;
    m_capacity = count;
}

void* CPointCloud::Lock(long count)
{
    m_count = 0;
    m_locked = nullptr;
    if (count < 1)
        return nullptr;
    AllocateD3DBuffer(count);
    if (!SCHECK(m_buffer != nullptr))
        return nullptr;
    void* bytes = nullptr;
    if (m_buffer->Lock(0, 0, &bytes, 0) != 0)
        return nullptr;
    m_locked = bytes;
    return bytes;
}

void CPointCloud::Unlock()
{
    // Without a Lock that succeeded, the count is left as it was.
    if (!SCHECK(m_locked != nullptr))
        return;
    m_buffer->Unlock();
    m_locked = nullptr;
    m_count = m_capacity;
}

void CPointCloud::InitForRender()
{
    if (!gD3D || !m_valid || m_count < 1)
        return;
    gD3D->SetFVF(FVF_XYZ_NORMAL_COLOUR);
    gD3D->SetStreamSource(0, m_buffer, 0, kPointBytes);
}

void CPointCloud::DrawPrims()
{
    if (!gD3D || !m_valid || m_count < 1)
        return;
    gD3D->DrawPrimitive(D3DPT_POINTLIST, 0, static_cast<uint32_t>(m_count));
}
