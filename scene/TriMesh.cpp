#include "scene/TriMesh.h"

#include "foundation/ByteOrder.h"
#include "foundation/SFile.h"
#include "foundation/Trace.h"
#include "render/GLDevice.h"
#include "scene/Float4.h"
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

namespace {

// (p, 1) * m, w dropped: the sums in the order Vec3Transform takes them, so
// a vertex lands where it always did.
struct SAffine {
    explicit SAffine(const CMat4& m) : a(m.m) {}
    CVec3 operator()(const CVec3& p) const
    {
        return CVec3(p.x * a[0] + p.y * a[4] + p.z * a[8] + a[12], p.x * a[1] + p.y * a[5] + p.z * a[9] + a[13],
                     p.x * a[2] + p.y * a[6] + p.z * a[10] + a[14]);
    }
    const float* a;
};

// Identity in the upper 3x3: the transform only adds its last row.
bool IsTranslation(const CMat4& m)
{
    const float* a = m.m;
    return a[0] == 1.0f && a[1] == 0.0f && a[2] == 0.0f && a[4] == 0.0f && a[5] == 1.0f && a[6] == 0.0f &&
           a[8] == 0.0f && a[9] == 0.0f && a[10] == 1.0f;
}

}  // namespace

void CTriMesh::Transform(const CMat4* points, const CMat4* normals)
{
    // The triangles stay as they are: only the vertex buffer needs refilling.
    m_bDirty = true;
    SIMPLEVERTEX* v = m_Vertices.data();
    long const n = m_VertexCount;
    if (points && IsTranslation(*points)) {
        // A move drag's step; x * 1 + y * 0 + z * 0 + d is x + d for every
        // finite coordinate.
        CVec3 const d((*points)(3, 0), (*points)(3, 1), (*points)(3, 2));
        for (long i = 0; i < n; ++i) {
            v[i].position += d;
            v[i].backupPosition += d;
        }
    } else if (points) {
        SAffine const f(*points);
        for (long i = 0; i < n; ++i) {
            v[i].position = f(v[i].position);
            v[i].backupPosition = f(v[i].backupPosition);
        }
    }
    if (normals) {
        SAffine const f(*normals);
        for (long i = 0; i < n; ++i) {
            v[i].normal = f(v[i].normal);
            v[i].backupNormal = f(v[i].backupNormal);
        }
    }
}

int CTriMesh::RebuildRenderMesh()
{
    if (m_TriangleCount < 1)
        return 0;
    SASSERT(m_bAllocated);
    // Same triangles over as many vertices as the buffers were filled for:
    // the index buffer and the draw counts stand, only the vertices move.
    bool const verticesOnly = !m_bTrisChanged && m_RenderChunk.IsReady() &&
                              m_RenderChunk.GetVertexCount() == uint64_t(m_VertexCount) &&
                              m_RenderChunk.GetIndexCount() == 3 * uint64_t(m_TriangleCount);
    if (!verticesOnly)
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
    const SIMPLEVERTEX* in = m_Vertices.data();
    for (uint32_t i = 0; i < vertexCount; ++i) {
        const SIMPLEVERTEX& v = in[i];
        out[i] = PN_UV_VERTEX{v.position.x, v.position.y, v.position.z, v.normal.x,
                              v.normal.y,   v.normal.z,   v.uv.x,       v.uv.y};
    }
    vb->Unlock();
    if (verticesOnly)
        return 1;

    bytes = nullptr;
    if (ib->Lock(0, triangleCount * 3 * (wide ? 4 : 2), &bytes, 0) != 0 || !bytes)
        return 0;
    // A triangle naming a vertex the buffer does not hold is left out rather
    // than drawn from whatever lies past the vertices.
    uint32_t written = 0;
    auto* out32 = static_cast<uint32_t*>(bytes);
    auto* out16 = static_cast<uint16_t*>(bytes);
    const CMorvaTri* tris = m_Tris.data();
    for (uint32_t i = 0; i < triangleCount; ++i) {
        const CMorvaTri& t = tris[i];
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
    m_bTrisChanged = false;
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
    // As ExtendToPoint vertex by vertex (std::min and std::max lane by
    // lane), over four interleaved runs so the chains do not wait on each
    // other; each run starts from the box, so merging them gives the same
    // box. A position's fourth lane is its normal's x, never used.
    auto const low = [](Float4 l, Float4 p) { return p < l ? p : l; };
    auto const high = [](Float4 h, Float4 p) { return h < p ? p : h; };
    Float4 const min = {box->min.x, box->min.y, box->min.z, 0.0f};
    Float4 const max = {box->max.x, box->max.y, box->max.z, 0.0f};
    Float4 lo[4] = {min, min, min, min};
    Float4 hi[4] = {max, max, max, max};
    const SIMPLEVERTEX* v = m_Vertices.data();
    long const n = m_VertexCount;
    long i = 0;
    for (; i + 4 <= n; i += 4) {
        for (int k = 0; k < 4; ++k) {
            Float4 const p = LoadLane<Float4>(&v[i + k].position.x);
            lo[k] = low(lo[k], p);
            hi[k] = high(hi[k], p);
        }
    }
    for (; i < n; ++i) {
        Float4 const p = LoadLane<Float4>(&v[i].position.x);
        lo[0] = low(lo[0], p);
        hi[0] = high(hi[0], p);
    }
    for (int k = 1; k < 4; ++k) {
        lo[0] = low(lo[0], lo[k]);
        hi[0] = high(hi[0], hi[k]);
    }
    box->min = CVec3(lo[0][0], lo[0][1], lo[0][2]);
    box->max = CVec3(hi[0][0], hi[0][1], hi[0][2]);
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

namespace {

using Lanes3 = Vec3Lanes<Float4>;

LANE_INLINE Float4 DotLanes(const Lanes3& a, const Lanes3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// The positions of four vertices as x, y and z lanes. A position's fourth
// float (its normal's x) is loaded and dropped.
LANE_INLINE Lanes3 PositionLanes(const SIMPLEVERTEX* v, uint32_t i0, uint32_t i1, uint32_t i2, uint32_t i3)
{
#if defined(__SSE__)
    __m128 r0 = _mm_loadu_ps(&v[i0].position.x), r1 = _mm_loadu_ps(&v[i1].position.x);
    __m128 r2 = _mm_loadu_ps(&v[i2].position.x), r3 = _mm_loadu_ps(&v[i3].position.x);
    _MM_TRANSPOSE4_PS(r0, r1, r2, r3);
    return {Float4(r0), Float4(r1), Float4(r2)};
#else
    const CVec3 &a = v[i0].position, &b = v[i1].position, &c = v[i2].position, &d = v[i3].position;
    return {Float4{a.x, b.x, c.x, d.x}, Float4{a.y, b.y, c.y, d.y}, Float4{a.z, b.z, c.z, d.z}};
#endif
}

LANE_INLINE Lanes3 Splat3(const CVec3& p) { return {Splat<Float4>(p.x), Splat<Float4>(p.y), Splat<Float4>(p.z)}; }

// Which of four triangles may be hit: the facing test and the ray test's
// bounds on det, u and v, worked out with the very float steps of the
// scalar tests, so a triangle left out here is one they refuse too. The
// rare ones that pass go through the scalar tests whole.
LANE_INLINE bool AnyCandidate(const Lanes3& a, const Lanes3& b, const Lanes3& c, const Lanes3& origin,
                              const Lanes3& direction, bool facingOnly, int* lanes)
{
    Lanes3 const e1 = b - a, e2 = c - a;
    Lanes3 const p = CrossLanes(direction, e2);
    Float4 const det = DotLanes(e1, p);
    Float4 const small = Splat<Float4>(VERY_SMALL), zero = Splat<Float4>(0.0f), one = Splat<Float4>(1.0f);
    auto pass = (det > small) | (det < -small);
    if (facingOnly)
        pass &= ~(DotLanes(CrossLanes(e1, e2), direction) > zero);
    Float4 const inverse = one / det;
    Lanes3 const s = origin - a;
    Float4 const u = DotLanes(s, p) * inverse;
    pass &= (u >= zero) & (u <= one);
    Float4 const v = DotLanes(direction, CrossLanes(s, e1)) * inverse;
    pass &= (v >= zero) & (u + v <= one);
#if defined(__SSE__)
    int const bits = _mm_movemask_ps(__m128(pass));
#else
    int bits = 0;
    for (int k = 0; k < 4; ++k)
        bits |= pass[k] ? 1 << k : 0;
#endif
    *lanes = bits;
    return bits != 0;
}

}  // namespace

bool CTriMesh::NearestHit(const CRay& ray, bool facingOnly, CVec3* point, float* distance, CVec2* uv) const
{
    bool hit = false;
    float best = VERY_HIGH;
    const SIMPLEVERTEX* vertices = m_Vertices.data();
    const CMorvaTri* tris = m_Tris.data();
    auto const consider = [&](long i) {
        const CMorvaTri& t = tris[i];
        if (!TriInRange(t, m_VertexCount))
            return;
        const SIMPLEVERTEX& va = vertices[t.a];
        const SIMPLEVERTEX& vb = vertices[t.b];
        const SIMPLEVERTEX& vc = vertices[t.c];
        const CVec3& a = va.position;
        const CVec3& b = vb.position;
        const CVec3& c = vc.position;
        // Faces turned away from the ray are passed over when asked.
        if (facingOnly && Dot(Cross(b - a, c - a), ray.direction) > 0.0f)
            return;
        float u, v, along;
        if (!ray.IntersectTriangle(a, b, c, u, v, along))
            return;
        hit = true;
        CVec3 const p = a + (b - a) * u + (c - a) * v;
        float const d = Length(ray.origin - p);
        if (d < best) {
            best = d;
            *point = p;
            *distance = d;
            if (!uv)
                return;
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
    };

    // Four triangles at a time through the lane test, in order, so ties
    // still go to the earlier triangle.
    long i = 0;
    if (m_VertexCount > 0) {
        auto const n = uint32_t(m_VertexCount);
        // A corner out of range reads vertex 0 here; the scalar test skips
        // its triangle whatever the lanes say.
        auto const at = [n](uint32_t k) { return k < n ? k : 0u; };
        Lanes3 const origin = Splat3(ray.origin), direction = Splat3(ray.direction);
        for (; i + 4 <= m_TriangleCount; i += 4) {
            const CMorvaTri* t = tris + i;
            int lanes = 0;
            if (AnyCandidate(PositionLanes(vertices, at(t[0].a), at(t[1].a), at(t[2].a), at(t[3].a)),
                         PositionLanes(vertices, at(t[0].b), at(t[1].b), at(t[2].b), at(t[3].b)),
                         PositionLanes(vertices, at(t[0].c), at(t[1].c), at(t[2].c), at(t[3].c)), origin, direction,
                         facingOnly, &lanes))
                for (int k = 0; k < 4; ++k)
                    if ((lanes >> k) & 1)
                        consider(i + k);
        }
    }
    for (; i < m_TriangleCount; ++i)
        consider(i);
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
