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

    // How far past an edge, as a share of |det|, a numerator in float may
    // lie and the ray still go on to the exact steps: above its rounding
    // but for rays that nearly graze the plane or start far from the
    // triangle. The apply machine's lanes take it too.
    static constexpr float kSlack = 1.0f / 256.0f;

private:
    bool HitWithEdges(const CVec3& corner, const CVec3& edge1, const CVec3& edge2, float minDet, float& u, float& v,
                      float& t) const;
    // Whether the line meets the triangle, decided in double and where that
    // is not sure exactly, and the hit; for rays the float steps let by.
    bool SettleHit(const CVec3& corner, const CVec3& edge1, const CVec3& edge2, float& u, float& v, float& t) const;
    CVec3 SegmentPointNearestLine(const CVec3& a, const CVec3& b, float* along, float* segmentLength) const;
};

// Möller-Trumbore against a corner and two edges, both faces, edges and
// corners included: a ray through the edge two triangles share hits both,
// or light leaks through the seams of a mesh. Inline: the bakes call it
// millions of times a texture.
//
// No hit lies outside the triangle. Float alone put a grazing ray's hit past
// it by a good share of its size, out of every cell the apply machine files
// it in. So the float steps only turn away rays plainly outside, judging
// each side on its numerator (the barycentric times |det|) with kSlack |det|
// to spare, and the apply machine's lanes take the same steps in the same
// order, so they keep what this keeps. SettleHit decides the rest in double,
// and exactly where double is not sure. A ray that passes an edge closer
// than float can tell (from far off, or nearly along the plane) may miss it.
inline bool CRay::HitWithEdges(const CVec3& corner, const CVec3& edge1, const CVec3& edge2, float minDet, float& u,
                               float& v, float& t) const
{
    const CVec3 p = Cross(direction, edge2);
    const float det = Dot(edge1, p);
    if (!(std::fabs(det) > minDet))
        return false;
    const CVec3 s = origin - corner;
    const float size = std::fabs(det), slack = kSlack * size;
    // The numerators with det's sign taken out: u, v, then 1 - u - v, times |det|.
    const float nu = det < 0.0f ? -Dot(s, p) : Dot(s, p);
    if (nu < -slack)
        return false;
    const float dv = Dot(direction, Cross(s, edge1));
    const float nv = det < 0.0f ? -dv : dv;
    if (nv < -slack || size - nu - nv < -slack)
        return false;
    return SettleHit(corner, edge1, edge2, u, v, t);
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
