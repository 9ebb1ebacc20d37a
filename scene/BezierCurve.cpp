/*
 * Fits one cubic to a run of sample points and evaluates Bezier curves in Bernstein form. The fit
 * gives each sample a parameter by chord length, fixes the end points and end tangent directions,
 * and solves a 2x2 system for the two tangent lengths. Control points are written only after the
 * last check has passed, so an early return leaves the curve empty.
 */
#include "scene/BezierCurve.h"

#include <cmath>

float BinomialCoefficient(long n, long k)
{
    if (n < 0 || k < 0 || k > n)
        return 0.0f;
    // The product form never overflows, unlike three factorials, and is
    // exact for the small degrees in use.
    if (k > n - k)
        k = n - k;
    // After step j, c is itself a binomial coefficient, so it stays whole: for n = 5, k = 2 it
    // goes 1, 4, 10.
    double c = 1.0;
    for (long j = 1; j <= k; ++j)
        c = c * double(n - k + j) / double(j);
    return static_cast<float>(std::round(c));
}

float BernsteinPolynomial(long n, long i, float t)
{
    return BinomialCoefficient(n, i) * std::pow(t, float(i)) * std::pow(1.0f - t, float(n - i));
}

CBezierCurve::CBezierCurve(SArray<CVec3, CVec3&> const& points)
{
    long const m = points.GetSize();
    // The tangent at the end reads points[7 (m - 1) / 8 - 1].
    if (m < 3)
        return;
    CVec3 const* p = points.GetData();

    // Parameters by chord length.
    SArray<float, float> u;
    u.SetSize(m);
    float total = 0.0f;
    for (long i = 0; i + 1 < m; ++i)
        total += Length(p[i + 1] - p[i]);
    // Written negated so that a total that is not a number also returns; the division by total
    // below relies on it.
    if (!(total > VERY_SMALL) || !std::isfinite(total))
        return;
    float acc = 0.0f;
    u[0] = 0.0f;
    for (long i = 1; i < m - 1; ++i) {
        acc += Length(p[i] - p[i - 1]);
        u[i] = acc / total;
    }
    u[m - 1] = 1.0f;

    CVec3 const P0 = p[0];
    CVec3 const P3 = p[m - 1];
    // With 17 points k1 is 2 and k2 is 14, so the tangents aim at p[3] and p[13]. T2 points back
    // into the curve.
    long const k1 = (m - 1) / 8;
    long const k2 = 7 * (m - 1) / 8;
    CVec3 const T1 = Normalised(p[k1 + 1] - P0);
    CVec3 const T2 = Normalised(p[k2 - 1] - P3);

    // Normal equations of the two tangent lengths.
    double c11 = 0, c12 = 0, c22 = 0, x1 = 0, x2 = 0;
    for (long i = 0; i < m; ++i) {
        float const b0 = BernsteinPolynomial(3, 0, u[i]);
        float const b1 = BernsteinPolynomial(3, 1, u[i]);
        float const b2 = BernsteinPolynomial(3, 2, u[i]);
        float const b3 = BernsteinPolynomial(3, 3, u[i]);
        CVec3 const a1 = T1 * b1;
        CVec3 const a2 = T2 * b2;
        // What is left of the sample once both inner control points sit on their ends; the tangent
        // lengths must account for it.
        CVec3 const r = p[i] - (P0 * (b0 + b1) + P3 * (b2 + b3));
        c11 += Dot(a1, a1);
        c12 += Dot(a1, a2);
        c22 += Dot(a2, a2);
        x1 += Dot(r, a1);
        x2 += Dot(r, a2);
    }
    double const det = c11 * c22 - c12 * c12;
    // Parallel or missing tangents leave the system singular, or so nearly
    // that the lengths would be noise.
    if (!(std::fabs(det) > 1e-9 * c11 * c22))
        return;
    double const alpha1 = (c22 * x1 - c12 * x2) / det;
    double const alpha2 = (c11 * x2 - x1 * c12) / det;
    if (!std::isfinite(alpha1) || !std::isfinite(alpha2))
        return;

    SArray<CVec3, CVec3&>& c = m_control.GetPoints();
    c.SetSize(4);
    c[0] = P0;
    c[1] = P0 + T1 * float(alpha1);
    c[2] = P3 + T2 * float(alpha2);
    c[3] = P3;
}

void CBezierCurve::GetAtT(CVec3* out, float t) const
{
    if (!SCHECK(out))
        return;
    long const n = m_control.NumPoints();
    CVec3 sum(0.0f, 0.0f, 0.0f);
    for (long i = 0; i < n; ++i)
        sum += m_control.GetPoint(i) * BernsteinPolynomial(n - 1, i, t);
    *out = sum;
}
