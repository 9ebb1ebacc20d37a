// CBezierCurve: a Bezier curve of any degree, its control points held as a
// polyline (degree = control points - 1). Built from sample points, it is
// the least-squares cubic through them.
#pragma once

#include "foundation/SArray.h"
#include "foundation/Vec.h"
#include "scene/PolyLine.h"

// n! / ((n - k)! k!); 0 outside 0 <= k <= n. Exact while it fits a float's
// mantissa, which covers every degree we evaluate.
float BinomialCoefficient(long n, long k);
// C(n, i) t^i (1 - t)^(n - i), with 0^0 = 1.
float BernsteinPolynomial(long n, long i, float t);

class CBezierCurve {
public:
    CBezierCurve() = default;
    // Fits a cubic to the points: the ends are kept, the end tangents are
    // read an eighth of the way in, and the two inner control points are
    // placed by least squares. When no cubic can be fitted (fewer than three
    // points, no length, or the tangents give a singular system) the curve
    // has no control points.
    explicit CBezierCurve(SArray<CVec3, CVec3&> const& points);

    // Whether the curve has control points.
    bool IsValid() const { return m_control.NumPoints() > 0; }
    CPolyLine const& GetControlPoints() const { return m_control; }
    CPolyLine& GetControlPoints() { return m_control; }

    // The point at parameter t in [0, 1]; the zero vector without control
    // points.
    void GetAtT(CVec3* out, float t) const;

private:
    CPolyLine m_control;
};
