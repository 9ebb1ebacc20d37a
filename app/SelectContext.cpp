/*
 * Tests whether points fall within a rectangle or a closed loop once both are taken through
 * m_toProj. Finalise must run before Inside: the rectangle replaces its corners with projected
 * ones, the loop turns its polyline into sorted crossings for each raster row. Inside projects its
 * point through the same matrix, which must not change in between, and ignores depth.
 */
#include "app/SelectContext.h"

#include <algorithm>
#include <cmath>

namespace {

// Projection space spans -1 to 1; the raster has this many cells per unit.
constexpr float kHalfRaster = 512.0f;

long ClampCoord(long v)
{
    return std::clamp(v, -CLoop::kCoordLimit, CLoop::kCoordLimit);
}

// A raster coordinate from projection space, held within the loop's limit
// before it becomes an integer (points behind the eye or a singular matrix
// give huge or NaN values). NaN goes to the low end: outside the raster.
long ToRaster(float projected)
{
    float const limit = static_cast<float>(CLoop::kCoordLimit);
    // -1 maps to 0, 0 to 512 and 1 to 1024. The next test is a negation because NaN fails every
    // comparison: v <= -limit would let it reach the cast.
    float const v = (projected + 1.0f) * kHalfRaster;
    if (!(v > -limit))
        return -CLoop::kCoordLimit;
    if (v >= limit)
        return CLoop::kCoordLimit;
    return static_cast<long>(v);
}

} // namespace

// ----------------------------------------------------------------------------
// CSelectRect

void CSelectRect::ComputeOrderedRect(CVec3& lo, CVec3& hi) const
{
    CVec4 a, b;
    D3DXVec3Transform(&a, &cornerA, &m_toProj);
    D3DXVec3Transform(&b, &cornerB, &m_toProj);
    // x and y are ordered separately, so the result may be the two corners that were not given; z
    // and w stay put.
    if (a.x > b.x)
        std::swap(a.x, b.x);
    if (a.y > b.y)
        std::swap(a.y, b.y);
    CVec4 wa, wb;
    D3DXVec4Transform(&wa, &a, &m_fromProj);
    D3DXVec4Transform(&wb, &b, &m_fromProj);
    lo = CVec3(wa.x, wa.y, wa.z);
    hi = CVec3(wb.x, wb.y, wb.z);
}

// Overwrites the corners with projected ones, so ComputeOrderedRect and GetOtherCorners belong
// before it, and a second call would project them twice.
void CSelectRect::Finalise()
{
    CVec3 lo, hi;
    ComputeOrderedRect(lo, hi);
    D3DXVec3TransformCoord(&cornerA, &lo, &m_toProj);
    D3DXVec3TransformCoord(&cornerB, &hi, &m_toProj);
}

bool CSelectRect::Inside(CVec3 const& point) const
{
    CVec3 q;
    D3DXVec3TransformCoord(&q, &point, &m_toProj);
    return cornerA.x <= q.x && q.x <= cornerB.x && cornerA.y <= q.y && q.y <= cornerB.y;
}

void CSelectRect::GetOtherCorners(CVec3& c1, CVec3& c2) const
{
    CVec4 a, b;
    D3DXVec3Transform(&a, &cornerA, &m_toProj);
    D3DXVec3Transform(&b, &cornerB, &m_toProj);
    // The other corners have no depth of their own, so both take the midpoint.
    float const z = 0.5f * (a.z + b.z), w = 0.5f * (a.w + b.w);
    CVec4 const p1(b.x, a.y, z, w), p2(a.x, b.y, z, w);
    CVec4 w1, w2;
    D3DXVec4Transform(&w1, &p1, &m_fromProj);
    D3DXVec4Transform(&w2, &p2, &m_fromProj);
    c1 = CVec3(w1.x, w1.y, w1.z);
    c2 = CVec3(w2.x, w2.y, w2.z);
}

// ----------------------------------------------------------------------------
// CLoop

void CLoop::AddPoint(CPoint p)
{
    p = CPoint(ClampCoord(p.x), ClampCoord(p.y));
    // A run of points on one row keeps only its last, so stored neighbours differ in row.
    if (!m_points.empty() && m_points.back().y == p.y)
        m_points.back() = p;
    else
        m_points.push_back(p);
}

CLoopRow const* CLoop::GetRow(long y) const
{
    return y >= 0 && y < static_cast<long>(m_rows.size()) ? &m_rows[y] : nullptr;
}

void CLoop::Finish()
{
    if (static_cast<long>(m_rows.size()) == kRows)
        for (CLoopRow& row : m_rows)
            row.crossings.clear();
    else
        m_rows.assign(kRows, CLoopRow());
    m_rowCount = kRows;

    // Two points enclose nothing; the empty row range makes InLoop answer false.
    if (m_points.size() <= 2) {
        m_firstRow = m_endRow = 0;
        return;
    }
    auto const [low, high] = std::minmax_element(m_points.begin(), m_points.end(),
                                                  [](CPoint const& a, CPoint const& b) { return a.y < b.y; });
    m_firstRow = std::max(0L, low->y);
    m_endRow = std::min(m_rowCount, high->y + 1);

    std::vector<CPoint> pts = m_points;
    // A last point on the first one's row already closes the outline; repeating the first would
    // add a level segment.
    if (pts.back().y != pts.front().y)
        pts.push_back(pts.front());
    pts.push_back(m_points[1]);  // look-ahead for the closing segment

    for (size_t i = 0; i + 2 < pts.size(); ++i) {
        CPoint const& p0 = pts[i];
        CPoint const& p1 = pts[i + 1];
        long const dy = p1.y - p0.y, dx = p1.x - p0.x;
        if (dy == 0)
            continue;
        // From row 0 up to 10, steps covers rows 0 to 9. If the next segment turns down, row 10 is
        // added and that segment starts there too, which keeps the crossings paired.
        bool const up = dy > 0;
        long steps = std::labs(dy);
        // A turning vertex's row is counted by both of its segments; a
        // passing vertex's only by the segment that starts there.
        if ((pts[i + 2].y - p1.y > 0) != up)
            ++steps;
        // Only the rows that the raster keeps are walked.
        long kFirst, kEnd;
        // Starting at row -3 and going up with m_firstRow 0, k begins at 3, which is row 0.
        if (up) {
            kFirst = std::max(0L, m_firstRow - p0.y);
            kEnd = std::min(steps, m_endRow - p0.y);
        } else {
            kFirst = std::max(0L, p0.y - m_endRow + 1);
            kEnd = std::min(steps, p0.y - m_firstRow + 1);
        }
        float const slope = 1.0f / static_cast<float>(std::labs(dy));
        for (long k = kFirst; k < kEnd; ++k) {
            long const row = up ? p0.y + k : p0.y - k;
            float const x = static_cast<float>(p0.x) + static_cast<float>(k * dx) * slope;
            m_rows[row].crossings.push_back(static_cast<long>(x));
        }
    }
    for (long y = m_firstRow; y < m_endRow; ++y)
        std::sort(m_rows[y].crossings.begin(), m_rows[y].crossings.end());
}

bool CLoop::InLoop(CPoint const& p) const
{
    if (m_rows.empty() || p.y < m_firstRow || p.y >= m_endRow)
        return false;
    std::vector<long> const& xs = m_rows[p.y].crossings;
    // Sorted crossings pair up as spans with both ends included: with 10, 20, 30, 40, x = 20 is
    // inside and 25 is not, as 30 already lies beyond it.
    for (size_t i = 0; i + 1 < xs.size(); i += 2) {
        if (xs[i] > p.x)
            return false;
        if (p.x <= xs[i + 1])
            return true;
    }
    return false;
}

// ----------------------------------------------------------------------------
// CSelectLoop

CPoint CSelectLoop::ToScreen(CVec3 const& p) const
{
    CVec3 q;
    D3DXVec3TransformCoord(&q, &p, &m_toProj);
    return CPoint(ToRaster(q.x), ToRaster(q.y));
}

void CSelectLoop::Finalise()
{
    loop.Clear();
    for (long i = 0; i < polyline.NumPoints(); ++i)
        loop.AddPoint(ToScreen(polyline.GetPoint(i)));
    loop.Finish();
}

bool CSelectLoop::Inside(CVec3 const& point) const
{
    return loop.InLoop(ToScreen(point));
}
