#include "foundation/Geometry.h"

#include "foundation/ParametricPlane.h"
#include "foundation/Predicates.h"
#include "foundation/SimpleVertex.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

uint32_t g_NUM_INTERSECTIONS = 0;

namespace {

// Below this 1 - cos² (an angle of about 0.06 degrees) two directions count
// as parallel: the closest-approach formulas would divide by round-off.
const float kParallel = 1e-6f;
// The sine of a ray's angle to a triangle's plane below which it counts as
// in it: the hit's t rounds the worse the smaller the angle.
constexpr double kAlongThePlane = 1e-6;
// Bound on the double rounding of a ray test's det and of each numerator, as
// a share of the product of the largest components of the three vectors it
// is made of: at most 48 half-units of the last place, and room to spare.
constexpr double kRounding = 64.0 * 1.1102230246251565e-16;

double Largest(double x, double y, double z)
{
    return std::max(std::fabs(x), std::max(std::fabs(y), std::fabs(z)));
}

float Clamp(float s, float hi)
{
    if (!(s > 0.0f))
        return 0.0f;
    return s > hi ? hi : s;
}

CVec3 MinOf(const CVec3& a, const CVec3& b)
{
    return CVec3(std::min(a.x, b.x), std::min(a.y, b.y), std::min(a.z, b.z));
}

CVec3 MaxOf(const CVec3& a, const CVec3& b)
{
    return CVec3(std::max(a.x, b.x), std::max(a.y, b.y), std::max(a.z, b.z));
}

// Unit direction and length of a segment vector; a zero vector gives zeros.
CVec3 UnitAndLength(const CVec3& v, float& length)
{
    length = Length(v);
    return length > 0.0f ? v / length : g_ZeroVector;
}

// Lengths s1, s2 along two segments (unit directions e1, e2, lengths l1,
// l2, w = start2 - start1) of their nearest points, each clamped to its own
// segment.
void SegmentApproach(const CVec3& e1, float l1, const CVec3& e2, float l2, const CVec3& w, float& s1, float& s2)
{
    float a = Dot(w, e1);
    float b = Dot(w, e2);
    float c = Dot(e1, e2);
    float denom = 1.0f - c * c;
    if (denom > kParallel) {
        s1 = Clamp((a - b * c) / denom, l1);
        s2 = Clamp(-(b - c * a) / denom, l2);
        return;
    }
    // Parallel: start from segment 1's start, take the nearest point of
    // segment 2, then the point of segment 1 nearest that.
    s2 = Clamp(-b, l2);
    s1 = Clamp(a + s2 * c, l1);
}

} // namespace

void CBoundingBox::Init()
{
    min = CVec3(VERY_HIGH, VERY_HIGH, VERY_HIGH);
    max = CVec3(-VERY_HIGH, -VERY_HIGH, -VERY_HIGH);
}

void CBoundingBox::ExtendToPoint(const CVec3& p)
{
    min = MinOf(min, p);
    max = MaxOf(max, p);
}

void CBoundingBox::ExtendToBox(const CBoundingBox& b)
{
    min = MinOf(min, b.min);
    max = MaxOf(max, b.max);
}

void AABB3::Invalidate()
{
    min = CVec3(FLT_MAX, FLT_MAX, FLT_MAX);
    max = CVec3(-FLT_MAX, -FLT_MAX, -FLT_MAX);
}

void AABB3::Include(const CVec3& p)
{
    min = MinOf(min, p);
    max = MaxOf(max, p);
}

void AABB3::Extend(const CVec3& e)
{
    min -= e;
    max += e;
}

STraceTri::STraceTri(const SIMPLEVERTEX* a, const SIMPLEVERTEX* b, const SIMPLEVERTEX* c, unsigned char twoSidedFlag)
    : corner{a, b, c},
      origin(a->position),
      edge1(b->position - a->position),
      edge2(c->position - a->position),
      normal(Normalised(Cross(edge1, edge2))),
      twoSided(twoSidedFlag)
{
}

bool CRay::SettleHit(const CVec3& corner, const CVec3& edge1, const CVec3& edge2, float& u, float& v, float& t) const
{
    double const dx = direction.x, dy = direction.y, dz = direction.z;
    double const ax = edge1.x, ay = edge1.y, az = edge1.z;
    double const bx = edge2.x, by = edge2.y, bz = edge2.z;
    double const px = dy * bz - dz * by, py = dz * bx - dx * bz, pz = dx * by - dy * bx;
    double const det = ax * px + ay * py + az * pz;
    double const sign = det < 0.0 ? -1.0 : 1.0, size = std::fabs(det);
    double const sx = double(origin.x) - corner.x, sy = double(origin.y) - corner.y, sz = double(origin.z) - corner.z;
    double const qx = sy * az - sz * ay, qy = sz * ax - sx * az, qz = sx * ay - sy * ax;
    double const nu = sign * (sx * px + sy * py + sz * pz);
    double const nv = sign * (dx * qx + dy * qy + dz * qz);
    double const nw = size - nu - nv;
    double const perRay = kRounding * Largest(dx, dy, dz), n1 = Largest(ax, ay, az), n2 = Largest(bx, by, bz);
    double const reach = perRay * Largest(sx, sy, sz);
    double const roundU = reach * n2, roundV = reach * n1, roundDet = perRay * n1 * n2;
    double const roundW = roundDet + roundU + roundV;
    // Plainly outside (a NaN is turned away here too).
    if (!(nu >= -roundU && nv >= -roundV && nw >= -roundW))
        return false;
    // |det| is |d| |n| times the sine of the ray's angle to the plane, n =
    // edge1 x edge2 being the same whichever corner comes first; and det
    // must stand out of its own rounding, as the sides take its sign.
    double const nx = ay * bz - az * by, ny = az * bx - ax * bz, nz = ax * by - ay * bx;
    double const flat = kAlongThePlane * kAlongThePlane * (dx * dx + dy * dy + dz * dz) * (nx * nx + ny * ny + nz * nz);
    if (det * det <= flat || size <= roundDet)
        return false;
    if ((nu <= roundU || nv <= roundV || nw <= roundW) &&
        !LineMeetsTriangleExactly(origin, direction, corner, edge1, edge2))
        return false;
    // Within the triangle, though a side settled exactly may round to just
    // past its edge.
    double const inverse = 1.0 / size;
    double const hitU = std::min(std::max(nu * inverse, 0.0), 1.0);
    u = float(hitU);
    v = float(std::min(std::max(nv * inverse, 0.0), 1.0 - hitU));
    t = float(sign * (bx * qx + by * qy + bz * qz) * inverse);
    return true;
}

bool CRay::IntersectTriangle(const CVec3& a, const CVec3& b, const CVec3& c, float& u, float& v, float& t) const
{
    return HitWithEdges(a, b - a, c - a, VERY_SMALL, u, v, t);
}

bool CRay::IntersectTri(const STraceTri* tri, float& u, float& v, float& t, unsigned char& backFace) const
{
    ++g_NUM_INTERSECTIONS;
    unsigned char back = Dot(direction, tri->normal) < 0.0f ? 0 : 1;
    if (back && !tri->twoSided)
        return false;
    // The same edges on both sides, so u and v always weigh corners 1 and 2.
    if (!HitWithEdges(tri->origin, tri->edge1, tri->edge2, 0.0f, u, v, t))
        return false;
    backFace = back;
    return true;
}

float CRay::ClosestDistToPoint(const CVec3& p) const
{
    CVec3 d = Normalised(direction);
    float t = Dot(p - origin, d);
    return Length(origin + d * t - p);
}

CVec3 CRay::SegmentPointNearestLine(const CVec3& a, const CVec3& b, float* along, float* segmentLength) const
{
    float length;
    CVec3 e = UnitAndLength(b - a, length);
    CVec3 d = Normalised(direction);
    CVec3 w = a - origin;
    float c = Dot(d, e);
    float denom = 1.0f - c * c;
    // A point segment, or one parallel to the line, is equally near
    // everywhere: its start answers.
    float s = 0.0f;
    if (length > 0.0f && denom > kParallel)
        s = Clamp(-(Dot(w, e) - Dot(w, d) * c) / denom, length);
    if (along)
        *along = s;
    if (segmentLength)
        *segmentLength = length;
    return a + e * s;
}

void CRay::ClosestPointOnSegment(float& dist, CVec3& q, const CVec3& a, const CVec3& b) const
{
    q = SegmentPointNearestLine(a, b, nullptr, nullptr);
    dist = ClosestDistToPoint(q);
}

void CRay::TestSegment(float& dist, float& t, const CVec3& a, const CVec3& b) const
{
    CVec3 q = SegmentPointNearestLine(a, b, nullptr, nullptr);
    CVec3 d = Normalised(direction);
    t = Dot(q - origin, d);
    dist = Length(origin + d * t - q);
}

bool CRay::ClosestVertOnSegment(float& dist, const CVec3& a, const CVec3& b) const
{
    float s, length;
    CVec3 q = SegmentPointNearestLine(a, b, &s, &length);
    dist = ClosestDistToPoint(q);
    return s < length * 0.5f;
}

void ClosestApproachPointToSegment(float& dist, float& s, const CVec3& a, const CVec3& b, const CVec3& p)
{
    float length;
    CVec3 e = UnitAndLength(b - a, length);
    s = Clamp(Dot(p - a, e), length);
    dist = Length(p - (a + e * s));
}

void ClosestApproachBetweenSegments(CVec3& p1, CVec3& p2, float& f1, float& f2, const CVec3& a1, const CVec3& b1,
                                   const CVec3& a2, const CVec3& b2)
{
    float l1, l2, s1, s2;
    CVec3 e1 = UnitAndLength(b1 - a1, l1);
    CVec3 e2 = UnitAndLength(b2 - a2, l2);
    SegmentApproach(e1, l1, e2, l2, a2 - a1, s1, s2);
    p1 = a1 + e1 * s1;
    p2 = a2 + e2 * s2;
    f1 = l1 > 0.0f ? s1 / l1 : 0.0f;
    f2 = l2 > 0.0f ? s2 / l2 : 0.0f;
}

void ClosestApproachBetweenSegments2D(CVec3& p1, CVec3& p2, const CVec3& a1, const CVec3& b1, const CVec3& a2,
                                     const CVec3& b2, const CVec3& n)
{
    CVec3 v1 = b1 - a1, v2 = b2 - a2, w = a2 - a1;
    Project2D(&v1, n);
    Project2D(&v2, n);
    Project2D(&w, n);
    float l1, l2, s1, s2;
    CVec3 e1 = UnitAndLength(v1, l1);
    CVec3 e2 = UnitAndLength(v2, l2);
    SegmentApproach(e1, l1, e2, l2, w, s1, s2);
    // Back to the real segments by fraction: a slanted segment is longer
    // than it looks along n.
    p1 = a1 + (b1 - a1) * (l1 > 0.0f ? s1 / l1 : 0.0f);
    p2 = a2 + (b2 - a2) * (l2 > 0.0f ? s2 / l2 : 0.0f);
}

bool CPlane::Intersect(CVec3* hit, const CRay& ray) const
{
    CVec3 n = Normalised(normal);
    CVec3 d = Normalised(ray.direction);
    float cosine = Dot(n, d);
    if (!(std::fabs(cosine) >= VERY_SMALL))
        return false;
    float t = Dot(n, point - ray.origin) / cosine;
    *hit = ray.origin + d * t;
    return true;
}

bool Triangle3D::Circumsphere(CSphere* out) const
{
    // Nearly collinear corners would give a huge circle from round-off.
    CVec3 e1 = corner[1] - corner[0], e2 = corner[2] - corner[0];
    float area = LengthSq(Cross(e1, e2));
    if (!(area > 1e-10f * LengthSq(e1) * LengthSq(e2)))
        return false;

    ParametricPlane plane(*this);
    plane.Normalise();
    CVec2 c0, c1, c2;
    plane.ClosestParametricPoint(&c0, corner[0]);
    plane.ClosestParametricPoint(&c1, corner[1]);
    plane.ClosestParametricPoint(&c2, corner[2]);

    CVec2 d1 = c1 - c0, d2 = c2 - c0;
    ParametricLine2D bisector1((c0 + c1) * 0.5f, CVec2(-d1.y, d1.x));
    ParametricLine2D bisector2((c0 + c2) * 0.5f, CVec2(-d2.y, d2.x));
    CVec2 centre2D;
    if (!bisector1.Intersection(&centre2D, bisector2))
        return false;

    CVec3 centre;
    plane.PointAt(&centre, centre2D);
    out->centre = centre;
    out->radius = Length(centre - corner[0]);
    out->radiusSq = out->radius * out->radius;
    return true;
}

bool plane_box_overlap(const CVec3& normal, float d, const CVec3& halfSize)
{
    CVec3 vmin, vmax;
    for (int q = 0; q < 3; ++q) {
        if (normal[q] > 0.0f) {
            vmin[q] = -halfSize[q];
            vmax[q] = halfSize[q];
        } else {
            vmin[q] = halfSize[q];
            vmax[q] = -halfSize[q];
        }
    }
    if (Dot(normal, vmin) + d > 0.0f)
        return false;
    return Dot(normal, vmax) + d >= 0.0f;
}

bool tri_box_overlap(const CVec3& boxCentre, const CVec3& boxHalfSize, const CVec3& t0, const CVec3& t1,
                     const CVec3& t2)
{
    const CVec3 v0 = t0 - boxCentre, v1 = t1 - boxCentre, v2 = t2 - boxCentre;
    const CVec3 edges[3] = {v1 - v0, v2 - v1, v0 - v2};
    const CVec3& h = boxHalfSize;

    // The nine axes edge x box axis. Edge x X = (0, e.z, -e.y), and so on.
    for (const CVec3& e : edges) {
        const CVec3 axes[3] = {CVec3(0.0f, e.z, -e.y), CVec3(-e.z, 0.0f, e.x), CVec3(e.y, -e.x, 0.0f)};
        for (const CVec3& axis : axes) {
            float p0 = Dot(axis, v0), p1 = Dot(axis, v1), p2 = Dot(axis, v2);
            float lo = std::min(p0, std::min(p1, p2));
            float hi = std::max(p0, std::max(p1, p2));
            float radius = h.x * std::fabs(axis.x) + h.y * std::fabs(axis.y) + h.z * std::fabs(axis.z);
            if (lo > radius || hi < -radius)
                return false;
        }
    }

    // The box's own axes.
    for (int q = 0; q < 3; ++q) {
        float lo = std::min(v0[q], std::min(v1[q], v2[q]));
        float hi = std::max(v0[q], std::max(v1[q], v2[q]));
        if (lo > h[q] || hi < -h[q])
            return false;
    }

    // The triangle's plane.
    CVec3 normal = Cross(edges[0], edges[1]);
    return plane_box_overlap(normal, -Dot(normal, v0), h);
}
