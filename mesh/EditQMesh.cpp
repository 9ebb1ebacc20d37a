#include "mesh/EditQMesh.h"

#include "foundation/NumberText.h"
#include "foundation/Trace.h"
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
    SetupFromBuffers(indices, vertices, nVerts, nTris, false);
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
