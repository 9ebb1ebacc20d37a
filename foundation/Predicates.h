// Exact orientation and in-circle tests for 2D points given as floats, and
// the exact side tests of a ray's line against a triangle.
//
// Each 2D test first evaluates its determinant in double precision and
// answers when the value is larger than its rounding error can be; otherwise
// it recomputes the determinant exactly with floating-point expansions. The
// sign is therefore always the true sign, however close to degenerate the
// points.
#pragma once

#include "foundation/Vec.h"

// > 0 when a, b, c turn counter-clockwise, < 0 clockwise, 0 collinear.
int Orient2D(float ax, float ay, float bx, float by, float cx, float cy);

// > 0 when d lies strictly inside the circle through a, b, c taken
// counter-clockwise (the sign flips for a clockwise triangle), 0 on it.
int InCircle(float ax, float ay, float bx, float by, float cx, float cy, float dx, float dy);

// The in-circle sign of d for a fixed triangle, with the triangle's part of
// the double-precision evaluation done once. Built for a triangle; Test(d)
// answers as InCircle(a, b, c, d).
class CInCircleFilter {
public:
    void Init(float ax, float ay, float bx, float by, float cx, float cy);
    int Test(float dx, float dy) const;
    // A box that holds every point strictly inside the circle, in float,
    // widened past any rounding of the circle's centre and radius; the whole
    // plane when the corners are too close to collinear for that.
    void Bounds(float& minX, float& maxX, float& minY, float& maxY) const;

private:
    // The determinant as a function of d - a: alpha (dx) + beta (dy) +
    // gamma (dx² + dy²), and the sums of absolute terms that bound the
    // coefficients' rounding.
    double m_ax, m_ay;
    double m_alpha, m_beta, m_gamma;
    double m_alphaBound, m_betaBound, m_gammaBound;
    float m_pts[6];
};

// Whether the line origin + t direction meets the triangle corner + u edge1 +
// v edge2 (u, v >= 0, u + v <= 1), every float taken as the exact number it
// is: edges and corners count as inside, and a line in the triangle's plane
// meets nothing. Computed exactly with expansions, so slow: for the ray test
// to settle what its rounding leaves open.
bool LineMeetsTriangleExactly(CVec3 const& origin, CVec3 const& direction, CVec3 const& corner, CVec3 const& edge1,
                              CVec3 const& edge2);
