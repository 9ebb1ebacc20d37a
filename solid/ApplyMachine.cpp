#include "solid/ApplyMachine.h"

#include "foundation/Trace.h"
#include "scene/EditItem.h"
#include "scene/MorvaPrimBase.h"

#include <algorithm>
#include <cmath>
#include <climits>
#include <cstdint>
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

// Set bits of a byte; a table, as the plain x86-64 build has no
// population-count instruction.
int BitCount(unsigned byte)
{
    static constexpr unsigned char kBits[16] = {0, 1, 1, 2, 1, 2, 2, 3, 1, 2, 2, 3, 2, 3, 3, 4};
    return kBits[byte & 15] + kBits[(byte >> 4) & 15];
}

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
    BuildPackets();
}

void CApplyMachine::BuildPackets()
{
    size_t const buckets = m_Buckets.size();
    // Each bucket's first packet, then the total: counted before anything
    // is allocated, so a cell never outgrows its room.
    std::vector<uint32_t> first(buckets + 1, 0);
    size_t total = 0;
    for (size_t b = 0; b < buckets; ++b) {
        first[b] = uint32_t(total);
        size_t n = 0;
        for (CHashItem<SApplyTri> const* node = m_Buckets[b]; node; node = node->next)
            ++n;
        total += (n + SApplyPacket::kLanes - 1) / SApplyPacket::kLanes;
        if (total >= UINT32_MAX)
            break;
    }
    first[buckets] = uint32_t(total);
    m_Stamps.reset(new (std::nothrow) uint32_t[size_t(m_FilledCount)]());
    if (m_Stamps && total < UINT32_MAX)
        m_Packets.reset(new (std::nothrow) SApplyPacket[std::max<size_t>(total, 1)]);
    if (!m_Packets) {
        CX_Trace("ApplyMachine: no memory for the packed cells; the queries read the chains");
        return;
    }
    // A triangle filed in one cell only is met once a query, as the walk
    // enters a cell once: it needs no mailbox. The stamps count the cells
    // of each meanwhile (saturating), and are cleared after.
    for (size_t b = 0; b < buckets; ++b)
        for (CHashItem<SApplyTri> const* node = m_Buckets[b]; node; node = node->next) {
            uint32_t& n = m_Stamps[size_t(node->item - m_Tris.get())];
            n += n < 2 ? 1 : 0;
        }
    for (size_t b = 0; b < buckets; ++b) {
        SApplyPacket* packet = &m_Packets[first[b]];
        int lane = 0;
        for (CHashItem<SApplyTri> const* node = m_Buckets[b]; node; node = node->next) {
            int32_t const index = int32_t(node->item - m_Tris.get());
            if (lane == 0)
                packet->valid = packet->shared = 0;
            packet->Set(lane, *node->item, index);
            if (m_Stamps[size_t(index)] > 1)
                packet->shared = uint8_t(packet->shared | (1 << lane));
            if (++lane == SApplyPacket::kLanes) {
                lane = 0;
                ++packet;
            }
        }
        if (lane != 0)
            packet->ClearFrom(lane);
    }
    std::fill_n(m_Stamps.get(), size_t(m_FilledCount), 0u);
    m_CellPackets.swap(first);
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

    uint32_t const stamp = NextQuery();
    CHashMapRayIter<SApplyTri> walk(this, ray, length);
    if (!walk.IsLive())
        return false;
    // Walking from the far end, the first cell that gives a hit decides.
    float best = 0.0f;
    bool found = false;
    do
        found = TestCell(walk.GetCell(), ray, length, stamp, &best);
    while (!found && walk.Step());
    *tOut = best;
    return found;
}

uint32_t CApplyMachine::NextQuery()
{
    uint32_t const stamp = NextStamp(m_Tris.get(), m_TriangleCount);
    // The dense stamps start afresh with the records' (at the first query
    // too, which costs nothing worth counting).
    if (stamp == 1 && m_Stamps)
        std::fill_n(m_Stamps.get(), size_t(m_TriangleCount), 0u);
    return stamp;
}

bool CApplyMachine::Meet(int32_t index, uint32_t stamp)
{
    uint32_t& mark = m_Stamps ? m_Stamps[size_t(index)] : m_Tris[size_t(index)].stamp;
    if (mark == stamp) {
        ++g_NUM_DUPLICATES;
        return false;
    }
    mark = stamp;
    ++g_NUM_INTERSECTIONS;
    return true;
}

bool CApplyMachine::Crosses(int32_t index, CRay const& ray, float length, float* best) const
{
    float t;
    // Hits past the segment's far end are not on it.
    if (!ray.IntersectTri(&m_Tris[size_t(index)], t) || !(t > *best && t <= length))
        return false;
    *best = t;
    return true;
}

bool CApplyMachine::TestCell(SPoint3 const& cell, CRay const& ray, float length, uint32_t stamp, float* best)
{
    bool found = false;
    if (!m_Packets) {
        for (CHashItem<SApplyTri> const* node = GetAt(cell); node; node = node->next) {
            int32_t const i = int32_t(node->item - m_Tris.get());
            if (Meet(i, stamp) && Crosses(i, ray, length, best))
                found = true;
        }
        return found;
    }
    size_t const bucket = size_t(GetHashValue(cell));
    SApplyPacket const* packets = &m_Packets[m_CellPackets[bucket]];
    size_t const count = m_CellPackets[bucket + 1] - m_CellPackets[bucket];
    // The cell's lanes that the line crosses, a block of packets at a time,
    // then the mailbox, then the single test for those few.
    constexpr size_t kBlock = 64;
    uint8_t crossed[kBlock];
    for (size_t start = 0; start < count; start += kBlock) {
        size_t const n = std::min(kBlock, count - start);
        FilterApplyPackets(packets + start, n, ray, crossed);
        for (size_t k = 0; k < n; ++k) {
            SApplyPacket const& p = packets[start + k];
            // A triangle met in an earlier cell of this query missed there
            // and would miss again; one filed here alone is met only here.
            unsigned lanes = p.valid & ~p.shared;
            g_NUM_INTERSECTIONS += uint32_t(BitCount(lanes));
            for (unsigned rest = p.shared; rest; rest &= rest - 1) {
                int const l = __builtin_ctz(rest);
                if (Meet(p.index[l], stamp))
                    lanes |= 1u << l;
            }
            for (lanes &= crossed[k]; lanes; lanes &= lanes - 1)
                if (Crosses(p.index[__builtin_ctz(lanes)], ray, length, best))
                    found = true;
        }
    }
    return found;
}

bool CApplyMachine::RayTrace(CRay const& ray, CHit* hit)
{
    NextQuery();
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
