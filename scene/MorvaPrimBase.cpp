/*
 * Builds a grid of vertices ring by ring from a point factory, then answers texture lookups and
 * export from it. InitLoopFromFactory drives the build: it sizes the buffers, copies the points,
 * scales u, adds the faces, records the grid size, judges the ends and makes the normals, and the
 * later steps depend on the earlier ones. Lookups undo ScaleUVs to get from a texture coordinate
 * to a grid position, which SampleGrid blends from four vertices. NumExportTris and FillBuffers
 * must apply the same closed-end test, since one counts what the other writes.
 */
#include "scene/MorvaPrimBase.h"

#include "foundation/Trace.h"
#include "render/GLDevice.h"
#include "scene/GridPointFactory.h"
#include "scene/Services.h"

#include <algorithm>
#include <cmath>

unsigned char gCapEnds = 0;

namespace {

// Past this many columns a grid is beyond anything the items ask for.
constexpr long kMaxColumns = 999;

// Starts inside out, so the first point added sets both corners.
struct SBox {
    CVec3 lo{VERY_HIGH, VERY_HIGH, VERY_HIGH};
    CVec3 hi{VERY_LOW, VERY_LOW, VERY_LOW};

    void Add(CVec3 const& p)
    {
        for (int i = 0; i < 3; ++i) {
            lo[i] = std::min(lo[i], p[i]);
            hi[i] = std::max(hi[i], p[i]);
        }
    }
    CVec3 Centre() const { return (lo + hi) * 0.5f; }
    bool SmallerThan(float size) const
    {
        return hi.x - lo.x < size && hi.y - lo.y < size && hi.z - lo.z < size;
    }
};

bool SculptieMode() { return g_options && g_options[OP_SCULPTIE_MODE]; }

}  // namespace

CMorvaPrimBase::CMorvaPrimBase(CMorvaPrimBase const& other) : CTriMesh(other)
{
    *this = other;
}

// Members are copied by hand, so a new one must be added here or copies lose it; the copy
// constructor relies on this list too.
CMorvaPrimBase& CMorvaPrimBase::operator=(CMorvaPrimBase const& other)
{
    if (this == &other)
        return *this;
    CTriMesh::operator=(other);
    m_CentreAxis = other.m_CentreAxis;
    m_bFlipU = other.m_bFlipU;
    m_Dims = other.m_Dims;
    // The closure and the flags go with the grid: a copy exports the same
    // triangles as its original.
    m_bStartClosed = other.m_bStartClosed;
    m_bEndClosed = other.m_bEndClosed;
    m_ClosureThreshold = other.m_ClosureThreshold;
    m_bSymmetrical = other.m_bSymmetrical;
    m_Segments = other.m_Segments;
    m_backupNormalsFit = other.m_backupNormalsFit;
    return *this;
}

// Keeps the settings, which Init stores before calling this, and the closure flags and threshold,
// which the next build works out again.
void CMorvaPrimBase::Reset()
{
    m_CentreAxis.Clear();
    m_Dims = CPoint(0, 0);
    m_backupNormalsFit = false;
    CTriMesh::Reset();
}

void CMorvaPrimBase::Transform(const CMat4* points, const CMat4* normals)
{
    m_backupNormalsFit = false;
    CTriMesh::Transform(points, normals);
}

unsigned long CMorvaPrimBase::GetSegsAroundPrim() const
{
    SASSERT(m_Segments != 0);
    return m_Segments;
}

bool CMorvaPrimBase::HasGrid() const
{
    return IsAllocated() && m_Dims.x >= 1 && m_Dims.y >= 1 &&
           GetVertexCount() >= GetNumVertsRequired(m_Dims);
}

long CMorvaPrimBase::GetNumVertsRequired(CPoint const& dims) const { return (dims.x + 1) * (dims.y + 1); }

long CMorvaPrimBase::GetNumTrisRequired(CPoint const& dims) const { return 2 * dims.x * dims.y; }

// Both triangles share the diagonal from b to a + 1 and wind the same way. With U = 8 a row has 9
// vertices, so the cell at r = 1, c = 2 has a = 11 and b = 20 and gives (11, 20, 12) and (21, 12,
// 20).
void CMorvaPrimBase::AddFaces(CPoint const& dims)
{
    long const row = dims.x + 1;
    for (long r = 0; r < dims.y; ++r) {
        for (long c = 0; c < dims.x; ++c) {
            auto const a = uint32_t(r * row + c);
            auto const b = uint32_t((r + 1) * row + c);
            AddTri(CMorvaTri(a, b, a + 1));
            AddTri(CMorvaTri(b + 1, a + 1, b));
        }
    }
}

long CMorvaPrimBase::InitLoopFromFactory(CGridPointFactory* factory)
{
    if (!SCHECK(factory != nullptr))
        return 0;
    CPoint const iso = factory->ComputeIsoMeshDimensions(long(GetSegsAroundPrim()));
    SASSERT(factory->GetVLength() > VERY_SMALL);

    factory->StartFactory(iso);
    // Buffers and faces both take their size from the started factory, not from iso.
    CPoint const dims = factory->GetDims();
    AllocateInternalBuffers(GetNumVertsRequired(dims), GetNumTrisRequired(dims));

    double total = 0.0;
    long rings = 0;
    CVec3 centre, pos, prev, first;
    CVec2 uv;
    while (factory->StartNextRing(&centre)) {
        m_CentreAxis.GetPoints().Add(centre);
        ++rings;
        long const ringStart = GetVertexCount();
        bool any = false;
        while (factory->GetNextPointOnRing(&pos, &uv)) {
            // The up vector only fills the normal until the normal pass at the end of the build.
            SIMPLEVERTEX v(pos, g_UpVector);
            v.uv = uv;
            AddVert(v);
            if (any)
                total += double(Length(pos - prev));
            else
                first = pos;
            prev = pos;
            any = true;
        }
        // The seam closes exactly; the last vertex keeps its own u.
        if (WrapU() && GetVertexCount() > ringStart)
            m_Vertices[size_t(GetVertexCount() - 1)].position = first;
    }
    // The mean length of a ring as the factory gave it, before the seam was snapped; the guard
    // avoids dividing by zero when no ring came.
    double const meanRing = total / (rings > 0 ? double(rings) : 1.0);

    ScaleUVs();
    AddFaces(dims);
    SASSERT(dims.x <= kMaxColumns);

    // Must be set before the calls below: CalcEndClosure finds its rings through m_Dims and
    // compares them with the threshold. Rings of mean length 2 give a threshold of 0.2.
    m_Dims = dims;
    m_ClosureThreshold = float(meanRing * 0.1);
    CalcEndClosure();
    RegularQuadCalcNormals(true);
    // The rebuild backs this grid up as it stands.
    m_backupNormalsFit = !m_bStartClosed && !m_bEndClosed;
    return dims.y;
}

// Meant for the factory's raw u, once per build, as a second pass would flip or fold again.
// Flipping takes 0.25 to 0.75; folding takes 0.75 to 1.5 and then back to 0.5.
void CMorvaPrimBase::ScaleUVs()
{
    for (long i = 0; i < GetVertexCount(); ++i) {
        float& u = m_Vertices[size_t(i)].uv.x;
        if (m_bFlipU)
            u = 1.0f - u;
        if (m_bSymmetrical) {
            u *= 2.0f;
            if (u > 1.0f)
                u = 2.0f - u;
        }
    }
}

void CMorvaPrimBase::CalcEndClosure()
{
    if (gCapEnds) {
        m_bStartClosed = m_bEndClosed = true;
        return;
    }
    m_bStartClosed = m_bEndClosed = false;
    if (!HasGrid())
        return;
    SBox start, end;
    for (long c = 0; c < m_Dims.x; ++c) {
        start.Add(m_Vertices[size_t(GridIndex(0, c))].position);
        end.Add(m_Vertices[size_t(GridIndex(m_Dims.y, c))].position);
    }
    m_bStartClosed = start.SmallerThan(m_ClosureThreshold);
    m_bEndClosed = end.SmallerThan(m_ClosureThreshold);
}

void CMorvaPrimBase::Stitch()
{
    if (!WrapU() || !HasGrid())
        return;
    SetDirty();
    for (long r = 0; r <= m_Dims.y; ++r) {
        CVec3& a = m_Vertices[size_t(GridIndex(r, 0))].position;
        CVec3& b = m_Vertices[size_t(GridIndex(r, m_Dims.x))].position;
        a = b = (a + b) * 0.5f;
    }
}

// Callers check HasGrid first, since the vertices are read here without a test. The blended normal
// is not brought back to unit length.
bool CMorvaPrimBase::SampleGrid(double fu, double fv, bool backup, CVec3* pos, CVec3* normal) const
{
    long const U = m_Dims.x, V = m_Dims.y;
    // Clamping would let a NaN through, and converting that to long is undefined.
    if (!std::isfinite(fu) || !std::isfinite(fv))
        return false;
    // Off the grid reads its border; columns blend with the next column of
    // the row, so an open grid never blends its last column with its first.
    fu = std::clamp(fu, 0.0, double(U));
    fv = std::clamp(fv, 0.0, double(V));
    long const c0 = std::min(long(fu), U);
    long const r0 = std::min(long(fv), V);
    long const c1 = std::min(c0 + 1, U);
    long const r1 = std::min(r0 + 1, V);
    auto const s = float(fu - double(c0));
    auto const t = float(fv - double(r0));

    // The four weights add up to 1. At fu = 2.25, fv = 1.5 the blend is between columns 2 and 3
    // and rows 1 and 2, with s = 0.25 and t = 0.5, so the weights are 0.375, 0.125, 0.375 and
    // 0.125.
    float const w00 = (1.0f - s) * (1.0f - t), w01 = s * (1.0f - t), w10 = (1.0f - s) * t, w11 = s * t;
    SIMPLEVERTEX const& a = m_Vertices[size_t(GridIndex(r0, c0))];
    SIMPLEVERTEX const& b = m_Vertices[size_t(GridIndex(r0, c1))];
    SIMPLEVERTEX const& c = m_Vertices[size_t(GridIndex(r1, c0))];
    SIMPLEVERTEX const& d = m_Vertices[size_t(GridIndex(r1, c1))];
    if (backup) {
        if (pos)
            *pos = a.backupPosition * w00 + b.backupPosition * w01 + c.backupPosition * w10 + d.backupPosition * w11;
        if (normal)
            *normal = a.backupNormal * w00 + b.backupNormal * w01 + c.backupNormal * w10 + d.backupNormal * w11;
    } else {
        if (pos)
            *pos = a.position * w00 + b.position * w01 + c.position * w10 + d.position * w11;
        if (normal)
            *normal = a.normal * w00 + b.normal * w01 + c.normal * w10 + d.normal * w11;
    }
    return true;
}

bool CMorvaPrimBase::LookupFromUV(CVec2 const& uv, CVec3* pos, CVec3* normal) const
{
    if (!HasGrid())
        return false;
    // Undoes ScaleUVs in reverse order, the fold before the flip. On a symmetrical grid of 8
    // columns u = 0.8 becomes 0.4, which is column 3.2; flipped it is 0.6, column 4.8.
    double u = uv.x;
    if (IsSymmetrical())
        u *= 0.5;
    if (m_bFlipU)
        u = 1.0 - u;
    double const fu = double(m_Dims.x) * u;
    SASSERT(!(fu <= -1.0));
    return SampleGrid(fu, double(m_Dims.y) * double(uv.y), true, pos, normal);
}

bool CMorvaPrimBase::LookupFromUVMorva(CVec2 const& uv, CVec3* pos, CVec3* normal, bool mirror) const
{
    if (!HasGrid())
        return false;
    double u = uv.x;
    // Both halves of a folded texture share one u: 0.8 is read at 0.4, or at 0.6 when mirror is
    // set.
    if (IsSymmetrical())
        u = mirror ? 1.0 - u * 0.5 : u * 0.5;
    if (m_bFlipU)
        u = 1.0 - u;
    return SampleGrid(double(m_Dims.x) * u, double(m_Dims.y) * double(uv.y), false, pos, normal);
}

long CMorvaPrimBase::NumExportTris() const
{
    long const count = GetTriangleCount();
    if (SculptieMode())
        return count;
    long const vc = GetVertexCount(), U = m_Dims.x;
    auto closedCorners = [&](CMorvaTri const& t) {
        int n = 0;
        for (uint32_t i : {t.a, t.b, t.c})
            n += (m_bStartClosed && long(i) < U) || (m_bEndClosed && long(i) >= vc - U);
        return n;
    };
    long kept = 0;
    for (long i = 0; i < count; ++i)
        kept += closedCorners(m_Tris[size_t(i)]) < 2;
    return kept;
}

void CMorvaPrimBase::FillBuffers(uint32_t* indices, PN_UV_VERTEX* vertices, long base, bool mirror)
{
    bool const keepAll = SculptieMode();
    long const vc = GetVertexCount(), U = m_Dims.x;
    long out = 0;
    for (long i = 0; i < GetTriangleCount(); ++i) {
        CMorvaTri& t = m_Tris[size_t(i)];
        if (!keepAll) {
            // Corners in a closed end all sit at one point: weld them onto
            // that end's first or last vertex.
            int closed = 0;
            // The weld writes to the mesh's own triangles, even when no index buffer is given. The
            // new corners, 0 and vc - 1, still pass these tests, so a later export keeps the same
            // triangles.
            for (uint32_t* corner : {&t.a, &t.b, &t.c}) {
                if (m_bStartClosed && long(*corner) < U) {
                    *corner = 0;
                    ++closed;
                    SetDirty();
                } else if (m_bEndClosed && long(*corner) >= vc - U) {
                    *corner = uint32_t(vc - 1);
                    ++closed;
                    SetDirty();
                }
            }
            if (closed >= 2)
                continue;
        }
        if (indices) {
            // Counts only the triangles kept, so the output has no gaps and fills 3 *
            // NumExportTris() indices.
            uint32_t* tri = indices + 3 * out;
            // Reflection reverses the winding, so swapping two corners keeps the faces turned
            // outwards as before.
            tri[0] = uint32_t((mirror ? t.b : t.a) + base);
            tri[1] = uint32_t((mirror ? t.a : t.b) + base);
            tri[2] = uint32_t(t.c + base);
        }
        ++out;
    }

    if (!vertices)
        return;
    CVec3 const nm = GetMirrorVector();
    CVec3 const cm = GetMirrorCenter();
    // Vertices that no kept triangle uses are written as well, so the indices need no renumbering.
    for (long i = 0; i < vc; ++i) {
        SIMPLEVERTEX const& v = m_Vertices[size_t(i)];
        CVec3 p = v.position, n = v.normal;
        if (mirror) {
            // Reflects across the plane through cm, which needs nm to be of unit length. With nm =
            // (1, 0, 0) and cm at zero, (2, 1, 0) becomes (-2, 1, 0). The normal is a direction,
            // so cm plays no part in it.
            p = p - nm * (2.0f * Dot(p - cm, nm));
            n = n - nm * (2.0f * Dot(n, nm));
        }
        vertices[i] = PN_UV_VERTEX{p.x, p.y, p.z, n.x, n.y, n.z, v.uv.x, v.uv.y};
    }
}
