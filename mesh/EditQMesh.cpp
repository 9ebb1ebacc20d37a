#include "mesh/EditQMesh.h"

#include "app/Misc.h"
#include "foundation/NumberText.h"
#include "foundation/SArchive.h"
#include "foundation/SFile.h"
#include "foundation/Trace.h"
#include "foundation/VecArchive.h"
#include "render/GLDevice.h"

#include <algorithm>
#include <vector>

namespace {
long g_constructed = 0;
} // namespace

CEditQMesh::CEditQMesh()
{
    SetName("QMesh" + ToString(++g_constructed));
}

CEditQMesh::~CEditQMesh() = default;

void CEditQMesh::InternalSaveCore(SFile* file)
{
    CEditItem::InternalSaveCore(file);
    SArchive ar(file, SArchive::store);
    ar << static_cast<int32_t>(m_points.GetSize());
    for (QPoint const& p : m_points)
        ar << p.base;
    ar << uint32_t(0); // edges are never kept
    ar << static_cast<int32_t>(m_faces.GetSize());
    for (QFace const& f : m_faces)
        for (long v : {f.p0, f.p1, f.p2, f.p3, f.uv0, f.uv1, f.uv2, f.uv3})
            ar << static_cast<int32_t>(v);
    ar << static_cast<int32_t>(m_uvPoints.GetSize());
    for (QUVPoint const& uv : m_uvPoints)
        ar << uv.uv << static_cast<int32_t>(uv.index);
}

void CEditQMesh::InternalRestoreCore(SFile* file)
{
    CEditItem::InternalRestoreCore(file);
    m_points.RemoveAll();
    m_uvPoints.RemoveAll();
    m_faces.RemoveAll();
    m_pointSelection = 0;
    SArchive ar(file, SArchive::load);

    int32_t nPoints = 0;
    if (!ar.ReadCount(nPoints, 12))
        return;
    m_points.SetSize(nPoints);
    for (QPoint& p : m_points) {
        ar >> p.base;
        p.display = p.base;
        p.normal = CVec3(0.5f, 0.5f, -0.5f); // until the rebuild
    }

    uint32_t nEdges = 0;
    if (!ar.ReadCount(nEdges, 8))
        return;
    for (uint32_t i = 0; i < nEdges; ++i) {
        int32_t a = 0, b = 0;
        ar >> a >> b;
    }

    int32_t nFaces = 0;
    if (!ar.ReadCount(nFaces, 32))
        return;
    std::vector<int32_t> corners(static_cast<size_t>(nFaces) * 8);
    for (int32_t& c : corners)
        ar >> c;

    int32_t nUV = 0;
    if (!ar.ReadCount(nUV, 12))
        return;
    m_uvPoints.SetSize(nUV);
    long badUV = 0;
    for (QUVPoint& uv : m_uvPoints) {
        int32_t index = 0;
        ar >> uv.uv >> index;
        if (index < 0 || index >= nPoints) {
            ++badUV;
            index = 0;
        }
        uv.index = index;
    }
    if (badUV > 0 && nPoints == 0)
        m_uvPoints.RemoveAll();

    // The file's indices are checked here, once, so that nothing later
    // reads past an array.
    long badFaces = 0;
    long const uvCount = m_uvPoints.GetSize();
    for (int32_t f = 0; f < nFaces; ++f) {
        int32_t const* c = &corners[static_cast<size_t>(f) * 8];
        bool ok = true;
        for (int k = 0; k < 4; ++k)
            ok = ok && c[k] >= 0 && c[k] < nPoints && c[4 + k] >= 0 && c[4 + k] < uvCount;
        if (!ok) {
            ++badFaces;
            continue;
        }
        QFace face(c[0], c[1], c[2], c[3], c[4], c[5], c[6], c[7]);
        m_faces.Add(face);
    }
    if (badUV > 0 || badFaces > 0) {
        CX_Trace("Quad mesh: %ld UV points and %ld faces name corners that are not stored", badUV, badFaces);
        file->NoteRepair();
    }
}

void CEditQMesh::PostRestoreAction()
{
    Rebuild();
    UpdateBoundingBox();
}

CEditItem* CEditQMesh::Copy() const
{
    auto* mesh = new CEditQMesh;
    mesh->MakeEqual(this);
    return mesh;
}

void CEditQMesh::MakeEqual(CEditItem const* other)
{
    if (!SCHECK(other != nullptr) || other == this)
        return;
    if (auto const* mesh = dynamic_cast<CEditQMesh const*>(other)) {
        m_points.Copy(mesh->m_points);
        m_uvPoints.Copy(mesh->m_uvPoints);
        m_faces.Copy(mesh->m_faces);
    }
    m_pointSelection = 0;
    CEditItem::MakeEqual(other);
    Rebuild();
}

void CEditQMesh::Rebuild()
{
    for (QPoint& p : m_points)
        p.display = p.base;
    UpdateBoundingBox();
    m_rebuild = false;
}

bool CEditQMesh::TestRay(CRay const&, float*, float*)
{
    return false;
}

void CEditQMesh::UpdateBoundingBox()
{
    m_bbox.Init();
    for (QPoint const& p : m_points)
        m_bbox.ExtendToPoint(p.display);
}

void CEditQMesh::SetupFromBuffers(uint32_t const* indices, PN_UV_VERTEX const* vertices, long nVerts, long nTris)
{
    bool const sculptie = g_options && g_options[OP_SCULPTIE_MODE];
    SetupFromBuffers(indices, vertices, nVerts, nTris, sculptie);
}

namespace {

struct SortPoint {
    float x, y, z;
    long vertex;
};

bool Degenerate(long a, long b, long c)
{
    return a == b || a == c || b == c;
}

} // namespace

void CEditQMesh::SetupFromBuffers(uint32_t const* indices, PN_UV_VERTEX const* vertices, long nVerts, long nTris,
                                  bool sculptieMode)
{
    m_points.RemoveAll();
    m_uvPoints.RemoveAll();
    m_faces.RemoveAll();
    if (nVerts <= 0 || nTris <= 0 || !indices || !vertices)
        return;
    long const total = 3 * nTris;
    for (long i = 0; i < total; ++i) {
        if (indices[i] >= static_cast<uint32_t>(nVerts)) {
            CX_Trace("Quad mesh: index %u of %ld vertices; no mesh built", indices[i], nVerts);
            return;
        }
    }

    // Weld: sort by z, x, y; equal positions become one point.
    std::vector<SortPoint> sorted(static_cast<size_t>(nVerts));
    for (long i = 0; i < nVerts; ++i)
        sorted[i] = {vertices[i].x, vertices[i].y, vertices[i].z, i};
    std::sort(sorted.begin(), sorted.end(), [](SortPoint const& a, SortPoint const& b) {
        if (a.z != b.z)
            return a.z < b.z;
        if (a.x != b.x)
            return a.x < b.x;
        return a.y < b.y;
    });
    std::vector<long> map(static_cast<size_t>(nVerts), 0);
    for (size_t i = 0; i < sorted.size(); ++i) {
        SortPoint const& s = sorted[i];
        bool const same = i > 0 && s.x == sorted[i - 1].x && s.y == sorted[i - 1].y && s.z == sorted[i - 1].z;
        if (!same) {
            QPoint p;
            p.base = CVec3(s.x, s.y, s.z);
            p.display = p.base;
            m_points.Add(p);
        }
        map[s.vertex] = m_points.GetSize() - 1;
    }

    // One UV point per input vertex, so seams keep both coordinates.
    m_uvPoints.SetSize(nVerts);
    for (long i = 0; i < nVerts; ++i) {
        QUVPoint& uv = m_uvPoints[i];
        uv.uv = CVec2(vertices[i].u, vertices[i].v);
        uv.index = map[i];
        uv.flags = 0;
    }

    // Faces: consecutive triangles that share an edge pair into a quad.
    long pos = 0;
    long t = 0;
    while (t < nTris) {
        long const remaining = total - pos;
        long T[6], I[6];
        for (int k = 0; k < 6; ++k) {
            bool const inside = pos + k < total;
            I[k] = inside ? static_cast<long>(indices[pos + k]) : -1;
            T[k] = inside ? map[I[k]] : -1;
        }
        bool pair = true;
        if (!sculptieMode) {
            if (remaining > 2 && Degenerate(T[0], T[1], T[2])) {
                pos += 3;
                ++t;
                continue;
            }
            if (remaining <= 5 || Degenerate(T[3], T[4], T[5]))
                pair = false;
        } else if (remaining <= 5) {
            pair = false;
        }
        if (pair && T[4] == T[2] && T[5] == T[1]) {
            QFace quad(T[0], T[1], T[3], T[2], I[0], I[1], I[3], I[2]);
            m_faces.Add(quad);
            pos += 6;
            t += 2;
            continue;
        }
        if (pair && T[5] == T[0] && T[3] == T[2]) {
            QFace quad(T[0], T[1], T[2], T[4], I[0], I[1], I[2], I[4]);
            m_faces.Add(quad);
            pos += 6;
            t += 2;
            continue;
        }
        if (!Degenerate(T[0], T[1], T[2])) {
            QFace tri(T[0], T[1], T[2], I[0], I[1], I[2]);
            m_faces.Add(tri);
        }
        pos += 3;
        ++t;
    }
    Rebuild();
}
