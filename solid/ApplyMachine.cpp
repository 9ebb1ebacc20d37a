#include "solid/ApplyMachine.h"

#include "foundation/Trace.h"
#include "scene/EditItem.h"
#include "scene/MorvaPrimBase.h"

#include <algorithm>
#include <cmath>
#include <new>

uint32_t g_NUM_DUPLICATES = 0;
uint32_t g_NUM_CELLS = 0;

namespace {

// How much a cell is grown when deciding whether a triangle crosses it: a
// hit found by a walk lies in the walk's cell only up to rounding, so a
// triangle must also be filed in the cells it merely grazes.
constexpr float kFilingSlack = 1e-3f;
// Rounding of coordinates of this magnitude, as a share of it.
constexpr float kCoordinateRounding = 1e-6f;
// A triangle whose box holds at most this many cells is tested cell by cell.
constexpr int32_t kFewCells = 8;

bool Overlap(CBoundingBox const& a, CBoundingBox const& b)
{
    return !(a.min.x > b.max.x || b.min.x > a.max.x || a.min.y > b.max.y || b.min.y > a.max.y ||
             a.min.z > b.max.z || b.min.z > a.max.z);
}

} // namespace

float MinCellSize(float magnitude) { return std::max(1e-6f, magnitude * 1e-5f); }

void CMachineBase::AddItem(CEditItem* item)
{
    if (!item || m_Prepared)
        return;
    m_Items.AddTail(item);
}

bool CMachineBase::BeginPrepare()
{
    if (!SCHECK(!m_Prepared))
        return false;
    m_Prepared = true;
    return true;
}

long CMachineBase::CountTriangles(char const* who, bool (*takes)(CEditItem const*)) const
{
    long total = 0;
    for (long i = 0; i < m_Items.GetCount(); ++i) {
        CEditItem* item = m_Items.GetAt(i);
        if (CMorvaPrimBase* prim = takes(item) ? item->GetMorvaPrim() : nullptr)
            total += std::max(0L, prim->GetTriangleCount());
    }
    if (total > kMaxTriangles) {
        CX_Trace("%s: %ld triangles are more than %ld; only the first are taken", who, total, kMaxTriangles);
        total = kMaxTriangles;
    }
    return total;
}

void CApplyMachine::PrepareForRayIntersection()
{
    if (!BeginPrepare())
        return;
    long const total = CountTriangles("ApplyMachine", [](CEditItem const*) { return true; });
    m_Tris.reset(new (std::nothrow) SApplyTri[size_t(std::max(total, 1L))]);
    m_Room = m_Tris ? total : 0;
    m_FilledCount = 0;
    m_Bounds.Init();
    for (long i = 0; i < m_Items.GetCount(); ++i)
        if (CMorvaPrimBase* prim = m_Items.GetAt(i)->GetMorvaPrim())
            prim->AddToApplyMachine(this);
    m_TriangleCount = m_FilledCount;
    if (m_FilledCount < total)
        CX_Trace("ApplyMachine: %ld of %ld triangles were not taken", total - long(m_FilledCount), total);
    if (m_FilledCount == 0) {
        // Nothing to hit: every query misses the empty bounds.
        m_Bounds.Init();
        return;
    }
    SetSize(m_Bounds, kDivisions);
    for (int32_t i = 0; i < m_FilledCount; ++i)
        File(&m_Tris[size_t(i)]);
    Compact();
}

void CApplyMachine::GrowBounds(CVec3 const& p)
{
    if (IsFinite(p))
        m_Bounds.ExtendToPoint(p);
}

bool CApplyMachine::AddTriangle(CVec3 const& a, CVec3 const& b, CVec3 const& c)
{
    if (m_FilledCount >= m_Room || !IsFinite(a) || !IsFinite(b) || !IsFinite(c))
        return false;
    m_Tris[size_t(m_FilledCount++)] = SApplyTri(a, b, c);
    return true;
}

namespace {

// A convex polygon clipped to slabs; a triangle cut by two slabs has at
// most seven corners.
struct SPolygon {
    CVec3 p[9];
    int n = 0;
};

float Coord(CVec3 const& v, int axis) { return axis == 0 ? v.x : axis == 1 ? v.y : v.z; }

// The part of the polygon with lo <= coordinate <= hi on the axis.
SPolygon ClipToSlab(SPolygon const& in, int axis, float lo, float hi)
{
    SPolygon out = in;
    for (int side = 0; side < 2; ++side) {
        SPolygon const src = out;
        out.n = 0;
        for (int i = 0; i < src.n; ++i) {
            CVec3 const& a = src.p[i];
            CVec3 const& b = src.p[(i + 1) % src.n];
            // Signed distance inside the bound: >= 0 keeps.
            float const da = side == 0 ? Coord(a, axis) - lo : hi - Coord(a, axis);
            float const db = side == 0 ? Coord(b, axis) - lo : hi - Coord(b, axis);
            if (da >= 0.0f && out.n < 9)
                out.p[out.n++] = a;
            if (((da >= 0.0f) != (db >= 0.0f)) && out.n < 9)
                out.p[out.n++] = a + (b - a) * (da / (da - db));
        }
    }
    return out;
}

} // namespace

// Files the triangle in the cells it crosses, not every cell of its box: a
// long thin triangle across the grid would otherwise fill whole planes. A
// triangle within a few cells is tested against each (tri_box_overlap);
// a larger one is cut by slabs of cells down to the columns it reaches, and
// within a column it crosses every cell of its depth range, as the part in
// the column is convex.
void CApplyMachine::File(SApplyTri* tri)
{
    CVec3 const a = tri->origin, b = a + tri->edge1, c = a + tri->edge2;
    CBoundingBox box;
    box.ExtendToPoint(a);
    box.ExtendToPoint(b);
    box.ExtendToPoint(c);
    SPoint3 const lo = GetPointFromVector(box.min), hi = GetPointFromVector(box.max);
    if (lo == hi) {
        AddAt(lo, tri);
        return;
    }
    float const s = GetCellSize();
    float const magnitude = std::max({std::fabs(box.min.x), std::fabs(box.min.y), std::fabs(box.min.z),
                                      std::fabs(box.max.x), std::fabs(box.max.y), std::fabs(box.max.z)});
    float const slack = kFilingSlack * s + kCoordinateRounding * magnitude;
    float const h = 0.5f * s + slack;
    CVec3 const half(h, h, h);
    CVec3 const& m = m_Bounds.min;
    if ((hi.x - lo.x + 1) * (hi.y - lo.y + 1) * (hi.z - lo.z + 1) <= kFewCells) {
        for (int32_t x = lo.x; x <= hi.x; ++x)
            for (int32_t y = lo.y; y <= hi.y; ++y)
                for (int32_t z = lo.z; z <= hi.z; ++z) {
                    CVec3 const centre(m.x + (float(x) + 0.5f) * s, m.y + (float(y) + 0.5f) * s,
                                       m.z + (float(z) + 0.5f) * s);
                    if (tri_box_overlap(centre, half, a, b, c))
                        AddAt(SPoint3{x, y, z}, tri);
                }
        return;
    }
    // The cells of one axis that the polygon's extent on it reaches.
    auto reach = [&](SPolygon const& poly, int axis, int32_t first, int32_t last, int32_t* from, int32_t* to) {
        float lowest = VERY_HIGH, highest = -VERY_HIGH;
        for (int i = 0; i < poly.n; ++i) {
            lowest = std::min(lowest, Coord(poly.p[i], axis));
            highest = std::max(highest, Coord(poly.p[i], axis));
        }
        float const origin = Coord(m, axis);
        *from = std::max(first, int32_t(std::floor((lowest - slack - origin) / s)));
        *to = std::min(last, int32_t(std::floor((highest + slack - origin) / s)));
    };
    SPolygon whole;
    whole.p[0] = a, whole.p[1] = b, whole.p[2] = c;
    whole.n = 3;
    for (int32_t x = lo.x; x <= hi.x; ++x) {
        SPolygon const sx = ClipToSlab(whole, 0, m.x + float(x) * s - slack, m.x + float(x + 1) * s + slack);
        if (sx.n == 0)
            continue;
        int32_t y0, y1;
        reach(sx, 1, lo.y, hi.y, &y0, &y1);
        for (int32_t y = y0; y <= y1; ++y) {
            SPolygon const sy = ClipToSlab(sx, 1, m.y + float(y) * s - slack, m.y + float(y + 1) * s + slack);
            if (sy.n == 0)
                continue;
            int32_t z0, z1;
            reach(sy, 2, lo.z, hi.z, &z0, &z1);
            for (int32_t z = z0; z <= z1; ++z)
                AddAt(SPoint3{x, y, z}, tri);
        }
    }
}

bool CApplyMachine::ForwardRayTrace(CRay const& ray, float* tOut)
{
    *tOut = 0.0f;
    float const length = m_RayLength;
    if (m_TriangleCount == 0 || !IsFinite(ray.origin) || !IsFinite(ray.direction) || !std::isfinite(length) ||
        !(length > 0.0f))
        return false;
    CVec3 const end = ray.origin + ray.direction * length;
    if (!IsFinite(end))
        return false;
    CBoundingBox segment;
    segment.ExtendToPoint(ray.origin);
    segment.ExtendToPoint(end);
    if (!Overlap(segment, m_Bounds))
        return false;
    // Only a gate: the triangles tested below are not limited to that item.
    bool gated = false;
    for (long i = 0; i < m_Items.GetCount() && !gated; ++i)
        gated = Overlap(segment, *m_Items.GetAt(i)->GetBBox());
    if (!gated)
        return false;

    uint32_t const stamp = NextStamp(m_Tris.get(), m_TriangleCount);
    CHashMapRayIter<SApplyTri> walk(this, ray, length);
    bool newCell = false;
    SApplyTri* tri = walk.GetNext(&newCell);
    newCell = false;
    float best = 0.0f;
    bool found = false;
    while (tri) {
        if (tri->stamp != stamp) {
            tri->stamp = stamp;
            ++g_NUM_INTERSECTIONS;
            float t;
            // Hits past the segment's far end are not on it.
            if (ray.IntersectTri(tri, t) && t > best && t <= length) {
                best = t;
                found = true;
            }
        } else {
            ++g_NUM_DUPLICATES;
        }
        tri = walk.GetNext(&newCell);
        if (newCell) {
            if (found)
                break;
            newCell = false;
        }
    }
    *tOut = best;
    return found;
}

bool CApplyMachine::RayTrace(CRay const& ray, CHit* hit)
{
    NextStamp(m_Tris.get(), m_TriangleCount);
    hit->t = VERY_HIGH;
    bool found = false;
    for (int32_t i = 0; i < m_TriangleCount; ++i) {
        ++g_NUM_INTERSECTIONS;
        float t;
        // The nearest hit in front of the origin; those behind do not count.
        if (ray.IntersectTri(&m_Tris[size_t(i)], t) && t > 0.0f && t < hit->t) {
            hit->t = t;
            found = true;
        }
    }
    return found;
}
