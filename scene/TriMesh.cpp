#include "scene/TriMesh.h"

#include "foundation/ByteOrder.h"
#include "foundation/SFile.h"
#include "foundation/Trace.h"
#include "render/GLDevice.h"
#include "scene/Services.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Direct3D 9 state codes and values the device layer understands.
constexpr uint32_t kTSSColourOp = 1, kTSSAlphaOp = 4, kTSSTexCoordIndex = 11, kTSSTransformFlags = 24;
constexpr uint32_t kRSZEnable = 7, kRSZWrite = 14, kRSSrcBlend = 19, kRSDestBlend = 20, kRSCull = 22,
                   kRSSpecular = 29, kRSWrap0 = 128, kRSLighting = 137;
constexpr uint32_t kOpDisable = 1, kCullNone = 1, kBlendSrcAlpha = 5, kBlendInvSrcAlpha = 6;

constexpr uint32_t kVertexStride = sizeof(PN_UV_VERTEX);

// 3DS chunk ids of one mesh object.
constexpr uint16_t k3DSNamedObject = 0x4000;
constexpr uint16_t k3DSTriObject = 0x4100;
constexpr uint16_t k3DSVertexList = 0x4110;
constexpr uint16_t k3DSFaceList = 0x4120;
constexpr uint16_t k3DSUVList = 0x4140;
constexpr uint16_t k3DSSmoothing = 0x4150;
// Face flags: all three edges visible.
constexpr uint16_t k3DSFaceFlags = 0x0007;
// Object names hold at most this many characters before their zero byte.
constexpr int k3DSNameLength = 10;

bool TriInRange(const CMorvaTri& t, long vertexCount)
{
    auto const n = uint64_t(vertexCount);
    return t.a < n && t.b < n && t.c < n;
}

void Put16(std::vector<unsigned char>& out, uint16_t v)
{
    size_t const at = out.size();
    out.resize(at + 2);
    S_StoreLE16(out.data() + at, v);
}

void Put32(std::vector<unsigned char>& out, uint32_t v)
{
    size_t const at = out.size();
    out.resize(at + 4);
    S_StoreLE32(out.data() + at, v);
}

void PutFloat(std::vector<unsigned char>& out, float f) { Put32(out, S_FloatBits(f)); }

// One 3DS object's share of a mesh: the mesh vertices it holds, in object
// order, and its faces as object-local corners in file order.
struct S3DSPart {
    std::vector<uint32_t> vertices;
    std::vector<uint16_t> corners;

    size_t FaceCount() const { return corners.size() / 3; }
};

// The corners of a face in file order: reversed unless mirrored, since the
// mirror flips the handedness of the frame.
void FaceCorners(const CMorvaTri& t, bool mirror, uint32_t out[3])
{
    out[0] = mirror ? t.a : t.c;
    out[1] = t.b;
    out[2] = mirror ? t.c : t.a;
}

bool WriteBlock(SFile& file, const std::vector<unsigned char>& bytes)
{
    return bytes.empty() || file.WriteBytes(bytes.data(), bytes.size());
}

bool Write3DSObject(SFile& file, const SIMPLEVERTEX* vertices, const S3DSPart& part, bool mirror,
                    const std::string& name)
{
    uint16_t const n = uint16_t(part.vertices.size());
    uint16_t const m = uint16_t(part.FaceCount());
    bool ok = true;

    CChunk object(&file, k3DSNamedObject);
    object.Start();
    ok = file.WriteBytes(name.c_str(), name.size() + 1) && ok;

    CChunk triObject(&file, k3DSTriObject);
    triObject.Start();

    std::vector<unsigned char> bytes;
    bytes.reserve(2 + size_t(n) * 12);
    Put16(bytes, n);
    for (uint32_t index : part.vertices) {
        const CVec3& p = vertices[index].position;
        PutFloat(bytes, mirror ? -100.0f * p.x : 100.0f * p.x);
        PutFloat(bytes, 100.0f * p.z);
        PutFloat(bytes, 100.0f * p.y + 150.0f);
    }
    CChunk vertexList(&file, k3DSVertexList);
    vertexList.Start();
    ok = WriteBlock(file, bytes) && ok;
    ok = vertexList.End() && ok;

    bytes.clear();
    Put16(bytes, n);
    for (uint32_t index : part.vertices) {
        const CVec2& uv = vertices[index].uv;
        PutFloat(bytes, uv.x);
        PutFloat(bytes, 1.0f - uv.y);
    }
    CChunk uvList(&file, k3DSUVList);
    uvList.Start();
    ok = WriteBlock(file, bytes) && ok;
    ok = uvList.End() && ok;

    bytes.clear();
    Put16(bytes, m);
    for (size_t f = 0; f < part.FaceCount(); ++f) {
        Put16(bytes, part.corners[3 * f]);
        Put16(bytes, part.corners[3 * f + 1]);
        Put16(bytes, part.corners[3 * f + 2]);
        Put16(bytes, k3DSFaceFlags);
    }
    CChunk faceList(&file, k3DSFaceList);
    faceList.Start();
    ok = WriteBlock(file, bytes) && ok;

    bytes.clear();
    for (uint16_t f = 0; f < m; ++f)
        Put32(bytes, 1);
    CChunk smoothing(&file, k3DSSmoothing);
    smoothing.Start();
    ok = WriteBlock(file, bytes) && ok;
    ok = smoothing.End() && ok;
    ok = faceList.End() && ok;

    ok = triObject.End() && ok;
    ok = object.End() && ok;
    return ok;
}

}  // namespace

CTriMesh::CTriMesh(const CTriMesh& other) : CMeshBase() { *this = other; }

CTriMesh& CTriMesh::operator=(const CTriMesh& other)
{
    if (this == &other)
        return *this;
    Reset();
    AllocateInternalBuffers(other.m_VertexCapacity, other.m_TriangleCapacity);
    m_VertexCount = other.m_VertexCount;
    m_TriangleCount = other.m_TriangleCount;
    std::copy(other.m_Vertices.begin(), other.m_Vertices.begin() + m_VertexCount, m_Vertices.begin());
    std::copy(other.m_Tris.begin(), other.m_Tris.begin() + m_TriangleCount, m_Tris.begin());
    m_bDirty = true;
    return *this;
}

void CTriMesh::Reset() { CMeshBase::Reset(); }

void CTriMesh::AddQuad(const CMorvaQuad& quad)
{
    AddTri(CMorvaTri(quad.q0, quad.q1, quad.q2));
    AddTri(CMorvaTri(quad.q3, quad.q2, quad.q1));
}

void CTriMesh::BackupMeshData()
{
    for (long i = 0; i < m_VertexCount; ++i) {
        SIMPLEVERTEX& v = m_Vertices[size_t(i)];
        v.backupPosition = v.position;
        v.backupNormal = v.normal;
    }
}

void CTriMesh::RestoreMeshData()
{
    for (long i = 0; i < m_VertexCount; ++i) {
        SIMPLEVERTEX& v = m_Vertices[size_t(i)];
        v.position = v.backupPosition;
        v.normal = v.backupNormal;
    }
}

void CTriMesh::Transform(const CMat4* points, const CMat4* normals)
{
    m_bDirty = true;
    for (long i = 0; i < m_VertexCount; ++i) {
        SIMPLEVERTEX& v = m_Vertices[size_t(i)];
        if (points) {
            Vec3Transform(&v.position, v.position, *points);
            Vec3Transform(&v.backupPosition, v.backupPosition, *points);
        }
        if (normals) {
            Vec3Transform(&v.normal, v.normal, *normals);
            Vec3Transform(&v.backupNormal, v.backupNormal, *normals);
        }
    }
}

int CTriMesh::RebuildRenderMesh()
{
    if (m_TriangleCount < 1)
        return 0;
    SASSERT(m_bAllocated);
    m_RenderChunk.AllocateD3DBuffers((unsigned long)m_VertexCount, 3ul * (unsigned long)m_TriangleCount);
    SASSERT(m_RenderChunk.IsReady());
    m_bDirty = false;

    SGLVertexBuffer* vb = m_RenderChunk.GetVertexBuffer();
    SGLIndexBuffer* ib = m_RenderChunk.GetIndexBuffer();
    if (!m_RenderChunk.IsReady() || !vb || !ib)
        return 0;

    uint32_t const vertexCount = std::min(m_RenderChunk.GetVertexCount(), uint32_t(m_VertexCount));
    uint32_t const triangleCount = std::min(uint32_t(m_TriangleCount), m_RenderChunk.GetIndexCount() / 3);
    bool const wide = m_RenderChunk.Is32BitIndices();
    // The buffers must hold what is about to be written into them.
    if (!SCHECK(uint64_t(vertexCount) * kVertexStride <= vb->GetLength()) ||
        !SCHECK(uint64_t(triangleCount) * 3 * (wide ? 4 : 2) <= ib->GetLength()) ||
        !SCHECK(wide || vertexCount <= CMeshChunk::kMax16BitVertices))
        return 0;

    void* bytes = nullptr;
    if (vb->Lock(0, vertexCount * kVertexStride, &bytes, 0) != 0 || !bytes)
        return 0;
    auto* out = static_cast<PN_UV_VERTEX*>(bytes);
    for (uint32_t i = 0; i < vertexCount; ++i) {
        const SIMPLEVERTEX& v = m_Vertices[i];
        out[i] = PN_UV_VERTEX{v.position.x, v.position.y, v.position.z, v.normal.x,
                              v.normal.y,   v.normal.z,   v.uv.x,       v.uv.y};
    }
    vb->Unlock();

    bytes = nullptr;
    if (ib->Lock(0, triangleCount * 3 * (wide ? 4 : 2), &bytes, 0) != 0 || !bytes)
        return 0;
    // A triangle naming a vertex the buffer does not hold is left out rather
    // than drawn from whatever lies past the vertices.
    uint32_t written = 0;
    auto* out32 = static_cast<uint32_t*>(bytes);
    auto* out16 = static_cast<uint16_t*>(bytes);
    for (uint32_t i = 0; i < triangleCount; ++i) {
        const CMorvaTri& t = m_Tris[i];
        if (!TriInRange(t, long(vertexCount)))
            continue;
        if (wide) {
            out32[3 * written] = t.a;
            out32[3 * written + 1] = t.b;
            out32[3 * written + 2] = t.c;
        } else {
            out16[3 * written] = uint16_t(t.a);
            out16[3 * written + 1] = uint16_t(t.b);
            out16[3 * written + 2] = uint16_t(t.c);
        }
        ++written;
    }
    ib->Unlock();
    if (written < triangleCount)
        CX_Trace("TriMesh: %u of %u triangles name missing vertices and are not drawn",
                 unsigned(triangleCount - written), unsigned(triangleCount));
    m_RenderChunk.SetDrawCounts(vertexCount, written);
    return 1;
}

void CTriMesh::PrepareForRender()
{
    if (m_VertexCount >= 1 && m_bDirty)
        RebuildRenderMesh();
}

void CTriMesh::InitForRender() { SetBuffers(); }

void CTriMesh::SetBuffers()
{
    if (!gD3D)
        return;
    gD3D->SetFVF(FVF_XYZ_NORMAL_UV);
    gD3D->SetStreamSource(0, m_RenderChunk.GetVertexBuffer(), 0, kVertexStride);
    gD3D->SetIndices(m_RenderChunk.GetIndexBuffer());
}

void CTriMesh::DrawPrims()
{
    if (!gD3D || m_RenderChunk.GetIndexCount() < 3 || !m_RenderChunk.IsReady())
        return;
    if (m_RenderChunk.GetDrawTriangleCount() == 0)
        return;
    gD3D->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, m_RenderChunk.GetDrawVertexCount(), 0,
                               m_RenderChunk.GetDrawTriangleCount());
}

void CTriMesh::ExpandBBox(CBoundingBox* box) const
{
    // As ExtendToPoint vertex by vertex, kept in registers.
    CVec3 lo = box->min, hi = box->max;
    for (long i = 0; i < m_VertexCount; ++i) {
        CVec3 const& p = m_Vertices[size_t(i)].position;
        lo = CVec3(std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z));
        hi = CVec3(std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z));
    }
    box->min = lo;
    box->max = hi;
}

void CTriMesh::AddToTraceTris(STraceTri* array, long* index) const
{
    long at = *index;
    for (long i = 0; i < m_TriangleCount; ++i) {
        const CMorvaTri& t = m_Tris[size_t(i)];
        if (!SCHECK(TriInRange(t, m_VertexCount)))
            continue;
        array[at++] = STraceTri(&m_Vertices[t.a], &m_Vertices[t.b], &m_Vertices[t.c], 0);
    }
    *index = at;
}

void CTriMesh::AddToApplyMachine(CApplyMachine* machine) const
{
    for (long i = 0; i < m_VertexCount; ++i)
        machine->GrowBounds(m_Vertices[size_t(i)].position);
    for (long i = 0; i < m_TriangleCount; ++i) {
        const CMorvaTri& t = m_Tris[size_t(i)];
        if (TriInRange(t, m_VertexCount))
            machine->AddTriangle(m_Vertices[t.a].position, m_Vertices[t.b].position, m_Vertices[t.c].position);
    }
}

void CTriMesh::AddToTraceMachine(CTraceMachine* machine, bool twoSided) const
{
    for (long i = 0; i < m_VertexCount; ++i)
        machine->GrowBounds(m_Vertices[size_t(i)].position);
    for (long i = 0; i < m_TriangleCount; ++i) {
        const CMorvaTri& t = m_Tris[size_t(i)];
        if (TriInRange(t, m_VertexCount))
            machine->AddTriangle(&m_Vertices[t.a], &m_Vertices[t.b], &m_Vertices[t.c], twoSided);
    }
}

bool CTriMesh::ForwardRayTrace(const CRay& ray, float& t) const
{
    bool hit = false;
    for (long i = 0; i < m_TriangleCount; ++i) {
        const CMorvaTri& tri = m_Tris[size_t(i)];
        if (!TriInRange(tri, m_VertexCount))
            continue;
        const SApplyTri record(m_Vertices[tri.a].position, m_Vertices[tri.b].position, m_Vertices[tri.c].position);
        float along;
        if (ray.IntersectTri(&record, along) && along > 0.0f && (!hit || along < t)) {
            t = along;
            hit = true;
        }
    }
    return hit;
}

bool CTriMesh::RayTracePoint(const CRay& ray, CVec3* point, float* distance) const
{
    return NearestHit(ray, false, point, distance, nullptr);
}

bool CTriMesh::RayTrace(const CRay& ray, CVec3* point, CVec2* uv) const
{
    float distance;
    return NearestHit(ray, true, point, &distance, uv);
}

bool CTriMesh::RayTrace(const CRay& ray, float& distance, CVec2& uv) const
{
    CVec3 point;
    return NearestHit(ray, true, &point, &distance, &uv);
}

bool CTriMesh::NearestHit(const CRay& ray, bool facingOnly, CVec3* point, float* distance, CVec2* uv) const
{
    bool hit = false;
    float best = VERY_HIGH;
    for (long i = 0; i < m_TriangleCount; ++i) {
        const CMorvaTri& t = m_Tris[size_t(i)];
        if (!TriInRange(t, m_VertexCount))
            continue;
        const SIMPLEVERTEX& va = m_Vertices[t.a];
        const SIMPLEVERTEX& vb = m_Vertices[t.b];
        const SIMPLEVERTEX& vc = m_Vertices[t.c];
        const CVec3& a = va.position;
        const CVec3& b = vb.position;
        const CVec3& c = vc.position;
        // Faces turned away from the ray are passed over when asked.
        if (facingOnly && Dot(Cross(b - a, c - a), ray.direction) > 0.0f)
            continue;
        float u, v, along;
        if (!ray.IntersectTriangle(a, b, c, u, v, along))
            continue;
        hit = true;
        CVec3 const p = a + (b - a) * u + (c - a) * v;
        float const d = Length(ray.origin - p);
        if (d < best) {
            best = d;
            *point = p;
            *distance = d;
            if (!uv)
                continue;
            // A triangle across the seam of a wrapped surface has corners
            // near u = 0 and near u = 1: bring the high ones down to the low
            // side so the coordinate runs across the seam, not back along it.
            float su[3] = {va.uv.x, vb.uv.x, vc.uv.x};
            bool const low = su[0] < 0.25f || su[1] < 0.25f || su[2] < 0.25f;
            bool const high = su[0] > 0.75f || su[1] > 0.75f || su[2] > 0.75f;
            if (low && high)
                for (float& s : su)
                    if (s > 0.25f)
                        s -= 1.0f;
            uv->x = su[0] + (su[1] - su[0]) * u + (su[2] - su[0]) * v;
            uv->y = va.uv.y + (vb.uv.y - va.uv.y) * u + (vc.uv.y - va.uv.y) * v;
        }
    }
    return hit;
}

int CTriMesh::Export3DSChunk(SFile& file, bool mirror, const SString& name, const CMaterial*) const
{
    // Names objects across the whole run, so two exports never share one.
    static unsigned long s_objectNumber = 0;

    if (m_VertexCount < 1)
        return 0;

    // Triangles naming missing vertices would point past the vertex list.
    long badTris = 0;
    long goodTris = 0;
    for (long i = 0; i < m_TriangleCount; ++i) {
        if (TriInRange(m_Tris[size_t(i)], m_VertexCount))
            ++goodTris;
        else
            ++badTris;
    }
    if (badTris > 0)
        CX_Trace("TriMesh: %ld triangles name missing vertices and are not exported", badTris);

    std::vector<S3DSPart> parts;
    if (m_VertexCount <= k3DSMaxCount && goodTris <= k3DSMaxCount) {
        // Fits one object: every vertex as it stands, indices unchanged.
        S3DSPart part;
        part.vertices.resize(size_t(m_VertexCount));
        for (long i = 0; i < m_VertexCount; ++i)
            part.vertices[size_t(i)] = uint32_t(i);
        part.corners.reserve(size_t(goodTris) * 3);
        for (long i = 0; i < m_TriangleCount; ++i) {
            const CMorvaTri& t = m_Tris[size_t(i)];
            if (!TriInRange(t, m_VertexCount))
                continue;
            uint32_t c[3];
            FaceCorners(t, mirror, c);
            for (uint32_t k : c)
                part.corners.push_back(uint16_t(k));
        }
        parts.push_back(std::move(part));
    } else {
        // Too large for u16 counts and indices: the triangles go, in order,
        // into objects of at most 65,535 faces and vertices, each with its own
        // copy of the vertices its faces use. Vertices no face uses are left
        // out.
        std::vector<uint32_t> partOf(size_t(m_VertexCount), UINT32_MAX);
        std::vector<uint16_t> localOf(size_t(m_VertexCount), 0);
        S3DSPart part;
        for (long i = 0; i < m_TriangleCount; ++i) {
            const CMorvaTri& t = m_Tris[size_t(i)];
            if (!TriInRange(t, m_VertexCount))
                continue;
            uint32_t c[3];
            FaceCorners(t, mirror, c);
            auto const partNumber = uint32_t(parts.size());
            size_t fresh = 0;
            for (int k = 0; k < 3; ++k) {
                bool repeated = (k > 0 && c[k] == c[0]) || (k > 1 && c[k] == c[1]);
                if (partOf[c[k]] != partNumber && !repeated)
                    ++fresh;
            }
            if (part.FaceCount() + 1 > size_t(k3DSMaxCount) ||
                part.vertices.size() + fresh > size_t(k3DSMaxCount)) {
                parts.push_back(std::move(part));
                part = S3DSPart();
            }
            auto const current = uint32_t(parts.size());
            for (uint32_t k : c) {
                if (partOf[k] != current) {
                    partOf[k] = current;
                    localOf[k] = uint16_t(part.vertices.size());
                    part.vertices.push_back(k);
                }
                part.corners.push_back(localOf[k]);
            }
        }
        if (!part.corners.empty())
            parts.push_back(std::move(part));
    }

    std::string const base = name.IsEmpty() ? std::string("NoName") : std::string(name.c_str());
    int written = 0;
    for (const S3DSPart& part : parts) {
        std::string objectName = base + std::to_string(s_objectNumber++);
        if (objectName.size() > size_t(k3DSNameLength))
            objectName.resize(size_t(k3DSNameLength));
        if (!Write3DSObject(file, m_Vertices.data(), part, mirror, objectName))
            return written;
        ++written;
    }
    return written;
}

void RestoreRenderStates(long n)
{
    if (!gD3D)
        return;
    for (long i = 0; i < n; ++i) {
        auto const stage = uint32_t(i);
        gD3D->SetTextureStageState(stage, kTSSColourOp, kOpDisable);
        gD3D->SetTextureStageState(stage, kTSSAlphaOp, kOpDisable);
        gD3D->SetRenderState(kRSWrap0 + stage, 0);
        gD3D->SetTextureStageState(stage, kTSSTransformFlags, 0);
        gD3D->SetTextureStageState(stage, kTSSTexCoordIndex, stage);
    }
    gD3D->SetRenderState(kRSCull, kCullNone);
    gD3D->SetRenderState(kRSZWrite, 1);
    gD3D->SetRenderState(kRSZEnable, 1);
    gD3D->SetRenderState(kRSSrcBlend, kBlendSrcAlpha);
    gD3D->SetRenderState(kRSDestBlend, kBlendInvSrcAlpha);
    gD3D->SetRenderState(kRSLighting, 0);
    gD3D->SetRenderState(kRSSpecular, 0);
}
