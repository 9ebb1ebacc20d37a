// Boxes, rays with their triangle and segment tests, planes, spheres,
// triangles and the triangle/box overlap test. Every ray test works on the
// ray's whole line: hits behind the origin come back with a negative t.
#pragma once

#include "foundation/Vec.h"

#include <cmath>
#include <cstdint>

struct SIMPLEVERTEX;
class CSphere;

// Axis-aligned box; empty when min > max.
class CBoundingBox {
public:
    CVec3 min;
    CVec3 max;

    CBoundingBox() { Init(); }
    CBoundingBox(const CVec3& lo, const CVec3& hi) : min(lo), max(hi) {}

    // Empty: min at +VERY_HIGH, max at -VERY_HIGH, so any point extends it.
    void Init();
    void ExtendToPoint(const CVec3& p);
    void ExtendToBox(const CBoundingBox& b);
    // (0, 0, 0) for the empty box.
    CVec3 Center() const { return (min + max) * 0.5f; }
    bool IsEmpty() const { return min.x > max.x || min.y > max.y || min.z > max.z; }
};

// The box of the solid and tracing code; empty at the float limits.
class AABB3 {
public:
    CVec3 min;
    CVec3 max;

    AABB3() { Invalidate(); }
    AABB3(const CVec3& lo, const CVec3& hi) : min(lo), max(hi) {}

    void Invalidate();
    void Include(const CVec3& p);
    // Grows the box by e on each side of each axis.
    void Extend(const CVec3& e);
    CVec3 GetCenter() const { return (min + max) * 0.5f; }
    bool IsEmpty() const { return min.x > max.x || min.y > max.y || min.z > max.z; }
};

// Triangle of the light-apply machine; the stamp belongs to that machine.
struct SApplyTri {
    uint32_t stamp = 0;
    CVec3 origin;
    CVec3 edge1;
    CVec3 edge2;

    SApplyTri() = default;
    SApplyTri(const CVec3& a, const CVec3& b, const CVec3& c) : origin(a), edge1(b - a), edge2(c - a) {}
};

// Triangle of the ray tracer, pointing at its mesh's corner vertices.
struct STraceTri {
    uint32_t stamp = 0;
    const SIMPLEVERTEX* corner[3] = {nullptr, nullptr, nullptr};
    CVec3 origin;
    CVec3 edge1;
    CVec3 edge2;
    CVec3 normal; // unit
    unsigned char twoSided = 0;

    STraceTri() = default;
    STraceTri(const SIMPLEVERTEX* a, const SIMPLEVERTEX* b, const SIMPLEVERTEX* c, unsigned char twoSidedFlag);
};

// Counts every trace-triangle test; statistics only.
extern uint32_t g_NUM_INTERSECTIONS;

class CRay {
public:
    CVec3 origin;
    CVec3 direction; // not necessarily unit

    CRay() = default;
    CRay(const CVec3& o, const CVec3& d) : origin(o), direction(d) {}

    // Both faces, inclusive bounds (edges and corners hit). On a hit gives
    // the barycentrics (hit = A + u(B-A) + v(C-A)) and t in direction units.
    bool IntersectTriangle(const CVec3& a, const CVec3& b, const CVec3& c, float& u, float& v, float& t) const;
    // Both faces, inclusive bounds: edges and corners hit.
    bool IntersectTri(const SApplyTri* tri, float& t) const;
    // Front faces only unless the triangle is two-sided; inclusive bounds.
    // backFace tells which side was hit. Counts in g_NUM_INTERSECTIONS.
    bool IntersectTri(const STraceTri* tri, float& u, float& v, float& t, unsigned char& backFace) const;

    // Distance from p to the ray's line.
    float ClosestDistToPoint(const CVec3& p) const;
    // The point q of segment a-b nearest the ray's line and its distance.
    void ClosestPointOnSegment(float& dist, CVec3& q, const CVec3& a, const CVec3& b) const;
    // The same distance, and the ray parameter t (along the unit direction)
    // of the line point nearest q.
    void TestSegment(float& dist, float& t, const CVec3& a, const CVec3& b) const;
    // The same distance; true when the nearest point lies in a's half.
    bool ClosestVertOnSegment(float& dist, const CVec3& a, const CVec3& b) const;

private:
    bool HitWithEdges(const CVec3& corner, const CVec3& edge1, const CVec3& edge2, float minDet, float& u, float& v,
                      float& t) const;
    CVec3 SegmentPointNearestLine(const CVec3& a, const CVec3& b, float* along, float* segmentLength) const;
};

// Möller-Trumbore against a corner and two edges, both faces, edges and
// corners included: a ray through the edge two triangles share must hit
// one of them, or light leaks through every seam of a mesh. |det| must pass
// minDet, and must stand out of the rounding of its own terms: a triangle
// flattened to a line, or a ray along its plane, would otherwise give a
// hit anywhere. Inline: the bakes call it millions of times a texture.
inline bool CRay::HitWithEdges(const CVec3& corner, const CVec3& edge1, const CVec3& edge2, float minDet, float& u,
                               float& v, float& t) const
{
    // The sine of the angle, or flatness, below which det is rounding.
    constexpr double kDegenerate = 1e-6;
    CVec3 p = Cross(direction, edge2);
    float det = Dot(edge1, p);
    if (!(std::fabs(det) > minDet))
        return false;
    float inverse = 1.0f / det;
    CVec3 s = origin - corner;
    float hitU = Dot(s, p) * inverse;
    if (!(hitU >= 0.0f && hitU <= 1.0f))
        return false;
    CVec3 q = Cross(s, edge1);
    float hitV = Dot(direction, q) * inverse;
    if (!(hitV >= 0.0f && hitU + hitV <= 1.0f))
        return false;
    // Checked last, as few rays get this far. In double: the product of the
    // squared lengths overflows a float for coordinates past about 1e6.
    double const scale = double(Dot(direction, direction)) * double(Dot(edge1, edge1)) * double(Dot(edge2, edge2));
    if (double(det) * double(det) <= kDegenerate * kDegenerate * scale)
        return false;
    u = hitU;
    v = hitV;
    t = Dot(edge2, q) * inverse;
    return true;
}

inline bool CRay::IntersectTri(const SApplyTri* tri, float& t) const
{
    float u, v;
    return HitWithEdges(tri->origin, tri->edge1, tri->edge2, VERY_SMALL, u, v, t);
}

// The point of segment a-b nearest p: its distance from p, and s, the
// length along the segment from a (0 .. |b - a|).
void ClosestApproachPointToSegment(float& dist, float& s, const CVec3& a, const CVec3& b, const CVec3& p);
// Nearest points p1, p2 of two segments and their fractions f1, f2 along them.
// Each parameter is clamped to its own segment; parallel segments give a
// pair at their closest distance.
void ClosestApproachBetweenSegments(CVec3& p1, CVec3& p2, float& f1, float& f2, const CVec3& a1, const CVec3& b1,
                                   const CVec3& a2, const CVec3& b2);
// The same approach as seen along the unit direction n.
void ClosestApproachBetweenSegments2D(CVec3& p1, CVec3& p2, const CVec3& a1, const CVec3& b1, const CVec3& a2,
                                     const CVec3& b2, const CVec3& n);

class CPlane {
public:
    CVec3 point;
    CVec3 normal; // not necessarily unit

    CPlane() = default;
    CPlane(const CVec3& p, const CVec3& n) : point(p), normal(n) {}

    // False for a ray parallel to the plane; the hit may lie behind the origin.
    bool Intersect(CVec3* hit, const CRay& ray) const;
};

class CSphere {
public:
    float radius = 0.0f;
    float radiusSq = 0.0f;
    CVec3 centre;

    CSphere() = default;
    CSphere(const CVec3& c, float r) : radius(r), radiusSq(r * r), centre(c) {}

    // Strictly inside: a point on the surface is not.
    bool Inside(const CVec3& p) const { return LengthSq(p - centre) < radiusSq; }
};

class Triangle3D {
public:
    CVec3 corner[3];

    Triangle3D() = default;
    Triangle3D(const CVec3& a, const CVec3& b, const CVec3& c) : corner{a, b, c} {}

    // The circle through the three corners, in their plane. False, with the
    // sphere untouched, for collinear or repeated corners.
    bool Circumsphere(CSphere* out) const;
};

// Separating-axis test; touching counts as overlapping.
bool tri_box_overlap(const CVec3& boxCentre, const CVec3& boxHalfSize, const CVec3& t0, const CVec3& t1,
                     const CVec3& t2);
// Whether the plane normal . x + d = 0 meets the box of the given half size
// centred on the origin.
bool plane_box_overlap(const CVec3& normal, float d, const CVec3& halfSize);
