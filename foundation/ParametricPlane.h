// A plane frame built from a triangle, and a 2D line: the coordinates the
// circle and arc fitting work in.
#pragma once

#include "foundation/Vec.h"

class Triangle3D;

// A plane point is origin + s*u + t*v.
class ParametricPlane {
public:
    CVec3 origin;
    CVec3 u;
    CVec3 v;
    CVec3 normal; // set by Normalise

    ParametricPlane() = default;
    // origin = first corner, u and v the edges to the second and third.
    explicit ParametricPlane(const Triangle3D& t);

    // Makes an orthonormal frame: u keeps its direction, v lies in the plane
    // on the side of u away from the third corner. A degenerate triangle
    // still gets a valid frame (along its one edge if it has one).
    void Normalise();
    float DistFromPlane(const CVec3& p) const { return Dot(p - origin, normal); }
    // Plane coordinates of p's projection (once normalised).
    void ClosestParametricPoint(CVec2* out, const CVec3& p) const;
    void PointAt(CVec3* out, const CVec2& st) const;
};

// A line point is origin + t*direction.
class ParametricLine2D {
public:
    CVec2 origin;
    CVec2 direction;

    ParametricLine2D() = default;
    ParametricLine2D(const CVec2& o, const CVec2& d) : origin(o), direction(d) {}

    void PointAt(CVec2* out, const float& t) const;
    // False, with out untouched, for parallel lines.
    bool Intersection(CVec2* out, const ParametricLine2D& other) const;
};
