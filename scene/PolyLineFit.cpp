// Shape fitting of drawn curves, and the mapping of a redrawn stroke onto a
// curve.
#include "scene/BezierCurve.h"
#include "scene/PolyLine.h"

#include <cmath>
#include <vector>

namespace {

// The conic fits all write this many points.
constexpr long CONIC_POINTS = 64;
constexpr long BEZIER_POINTS = 32;
constexpr float PI = 3.14159265f;
constexpr float TWO_PI = 6.2831855f;

// A unit vector perpendicular to the non-zero u, for strokes that give no
// plane of their own (a straight stroke under a semicircle).
CVec3 AnyPerpendicular(CVec3 const& u)
{
    CVec3 const a(std::fabs(u.x), std::fabs(u.y), std::fabs(u.z));
    CVec3 axis(0, 0, 0);
    if (a.x <= a.y && a.x <= a.z)
        axis.x = 1.0f;
    else if (a.y <= a.z)
        axis.y = 1.0f;
    else
        axis.z = 1.0f;
    return Normalised(Cross(Cross(u, axis), u));
}

// p[i] = o + cos(a_i) u + sin(a_i) v with a_i = sweep i / (n - 1).
void WriteConic(SArray<CVec3, CVec3&>& pts, CVec3 const& o, CVec3 const& u, CVec3 const& v, float sweep)
{
    long const n = pts.GetSize();
    CVec3* p = pts.GetData();
    for (long i = 0; i < n; ++i) {
        float const a = sweep * float(i) / float(n - 1);
        p[i] = o + u * std::cos(a) + v * std::sin(a);
    }
}

// Angle to wrap a into [0, 2 pi).
float Wrap(float a)
{
    a = std::fmod(a, TWO_PI);
    return a < 0.0f ? a + TWO_PI : a;
}

} // namespace

void CPolyLine::Beautify(BEAUTIFY_MODE mode, CVec3 const& planeNormal)
{
    switch (mode) {
    case B_LINE: Resample(2); break;
    case B_LOOP_CIRCLE: BeautifyToCircle(); break;
    case B_LOOP_ELIPSE: BeautifyToElipse(); break;
    case B_SEMI_CIRCLE: BeautifyToSemiCircle(planeNormal); break;
    case B_SEMI_ELIPSE: BeautifyToSemiElipse(); break;
    case B_CIRCLE_SEGMENT: BeautifyToCircleSegment(); break;
    case B_ELIPSE_SEGMENT: BeautifyToElipseSegment(); break;
    case B_LOOP: BeautifyToLoop(); break;
    case B_BEZIER_CURVE: BeautifyToBezierCurve(); break;
    default: break;
    }
}

void CPolyLine::BeautifyToCircle()
{
    if (NumPoints() < 2)
        return;
    Resample(CONIC_POINTS);
    float const L = Length();
    CVec3 const* p = m_points.GetData();
    CVec3 const c0 = (p[0] + p[CONIC_POINTS - 1]) * 0.5f; // middle of the closing gap
    CVec3 const a = GetAtLength(L / 3.0f);
    CVec3 const b = GetAtLength(2.0f * L / 3.0f);
    CSphere s;
    if (!Triangle3D(c0, a, b).Circumsphere(&s))
        return;
    CVec3 const u = Normalised(c0 - s.centre) * s.radius;
    CVec3 const v = Normalised(Cross(Cross(u, a - s.centre), u)) * s.radius;
    WriteConic(m_points, s.centre, u, v, TWO_PI);
    m_points[CONIC_POINTS - 1] = m_points[0];
}

void CPolyLine::BeautifyToElipse()
{
    if (NumPoints() < 2)
        return;
    Resample(CONIC_POINTS);
    float const L = Length();
    CVec3 const* p = m_points.GetData();
    CVec3 const c0 = (p[0] + p[CONIC_POINTS - 1]) * 0.5f;
    CVec3 const q1 = GetAtLength(L / 4.0f);
    CVec3 const q2 = GetAtLength(2.0f * L / 4.0f);
    CVec3 const q3 = GetAtLength(3.0f * L / 4.0f);
    CVec3 const o = (c0 + q1 + q2 + q3) * 0.25f;
    CVec3 const u = c0 - o;
    CVec3 const d = (q1 - q3) * 0.5f;
    CVec3 const v = Normalised(Cross(Cross(u, d), u)) * ::Length(d);
    WriteConic(m_points, o, u, v, TWO_PI);
    m_points[CONIC_POINTS - 1] = m_points[0];
}

namespace {

// The half circle (or half ellipse) over the chord of pts, on the side of
// the curve's middle.
void SemiConic(CPolyLine& line, bool circle, CVec3 const& planeNormal)
{
    line.Resample(CONIC_POINTS);
    SArray<CVec3, CVec3&>& pts = line.GetPoints();
    CVec3 const s = pts[0];
    CVec3 const e = pts[CONIC_POINTS - 1];
    CVec3 const o = (s + e) * 0.5f;
    CVec3 const u = s - o;
    CVec3 const d = line.GetAtLength(line.Length() * 0.5f) - o;
    CVec3 v = Normalised(Cross(Cross(u, d), u));
    // A straight stroke names no side; a half circle still needs one, in
    // the drawing plane when there is one the chord lies across.
    if (circle && LengthSq(v) < 0.5f && LengthSq(u) > 0.0f) {
        v = Normalised(Cross(planeNormal, u));
        if (!(LengthSq(v) >= 0.5f)) // also a normal that is not a number
            v = AnyPerpendicular(u);
    }
    v *= circle ? Length(u) : Length(d);
    WriteConic(pts, o, u, v, PI);
    // The ends stay where they were drawn, free of rounding.
    pts[0] = s;
    pts[CONIC_POINTS - 1] = e;
}

} // namespace

void CPolyLine::BeautifyToSemiCircle(CVec3 const& planeNormal)
{
    if (NumPoints() >= 2)
        SemiConic(*this, true, planeNormal);
}

void CPolyLine::BeautifyToSemiElipse()
{
    if (NumPoints() >= 2)
        SemiConic(*this, false, CVec3(0, 0, 0));
}

void CPolyLine::BeautifyToCircleSegment()
{
    if (NumPoints() < 2)
        return;
    Resample(CONIC_POINTS);
    CVec3 const s = m_points[0];
    CVec3 const e = m_points[CONIC_POINTS - 1];
    CVec3 const m = GetAtLength(Length() * 0.5f);
    CSphere sphere;
    if (!Triangle3D(s, m, e).Circumsphere(&sphere))
        return;
    CVec3 const o = sphere.centre;
    CVec3 const u = Normalised(s - o) * sphere.radius;
    CVec3 const v = Normalised(Cross(Cross(u, m - o), u)) * sphere.radius;
    auto angle = [&](CVec3 const& x) { return std::atan2(Dot(x - o, v), Dot(x - o, u)); };
    // The arc runs from the start through the middle to the end, whichever
    // way round that is.
    float const aS = angle(s);
    float const aM = Wrap(angle(m) - aS);
    float const aE = Wrap(angle(e) - aS);
    float const sweep = aM <= aE ? aE : aE - TWO_PI;
    WriteConic(m_points, o, u, v, sweep);
    m_points[0] = s;
    m_points[CONIC_POINTS - 1] = e;
}

void CPolyLine::BeautifyToElipseSegment() { BeautifyToCircleSegment(); }

void CPolyLine::BeautifyToLoop()
{
    long const n = NumPoints();
    if (n < 2)
        return;
    CVec3* p = m_points.GetData();
    CVec3 const gap = p[n - 1] - p[0];
    for (long i = 0; i < n; ++i)
        p[i] += gap * (0.5f - float(i) / float(n - 1));
    // Closed means the last point equals the first exactly.
    p[n - 1] = p[0];
}

void CPolyLine::BeautifyToBezierCurve()
{
    CBezierCurve const bezier(m_points);
    if (!bezier.IsValid())
        return;
    m_points.SetSize(BEZIER_POINTS);
    CVec3* p = m_points.GetData();
    for (long i = 0; i < BEZIER_POINTS; ++i)
        bezier.GetAtT(&p[i], float(i) / float(BEZIER_POINTS - 1));
}

void CPolyLine::FindMappingClone(CPolyLine const& baseIn, CPolyLine const& strokeIn, CVec3 const& dir, bool smooth,
                                 bool reversed)
{
    // Either input may be this polyline, which is rebuilt below.
    CPolyLine const base(baseIn);
    CPolyLine const stroke(strokeIn);
    long const m = stroke.NumPoints();
    long const nb = base.NumPoints();
    // With nothing to map, or nothing to map onto, the other curve stands
    // rather than an empty one.
    if (m < 2 || nb < 2) {
        *this = m < 2 ? base : stroke;
        return;
    }
    m_points.RemoveAll();
    CVec3 const d = Normalised(dir);

    // Where the stroke's ends meet the curve, as seen along d: how far off
    // they are, and on which of its segments.
    auto meet = [&](CVec3 const& s, float* dist) {
        CVec3 q = s;
        base.ClosestPointToRay(CRay(s, d), &q);
        *dist = ProjectedVectorLength(q - s, d);
        return base.GetSegFromPoint(q, nullptr);
    };
    float dist0 = 0.0f, distN = 0.0f;
    long const seg0 = meet(stroke.GetPoint(0), &dist0);
    long const segN = meet(stroke.GetPoint(m - 1), &distN);

    if (seg0 > segN && !reversed) {
        // Drawn against the curve: map it the curve's way.
        CPolyLine forward(stroke), back;
        back.Reverse(forward);
        FindMappingClone(base, back, dir, smooth, true);
        return;
    }

    float const tol = 0.05f * base.Length();
    bool const startNear = dist0 < tol;
    bool const endNear = distN < tol;
    std::vector<CVec3>& out = m_points.Vector();
    std::vector<CVec3> const& b = base.GetPoints().Vector();
    std::vector<CVec3> const& s = stroke.GetPoints().Vector();
    auto appendBase = [&](long from, long to) { out.insert(out.end(), b.begin() + from, b.begin() + to); };
    auto appendStroke = [&]() { out.insert(out.end(), s.begin(), s.end()); };

    if (!startNear && !endNear) {
        appendStroke();
    } else if (!startNear) {
        appendStroke();
        appendBase(segN, nb);
        if (smooth) {
            long const j = m;
            SmoothSub(j - 3, 6);
            SmoothSub(j - 3, 6);
            SmoothSub(j - 2, 4);
        }
    } else if (!endNear) {
        appendBase(0, seg0);
        appendStroke();
        if (smooth) {
            long const j = seg0;
            SmoothSub(j - 3, 6);
            SmoothSub(j - 3, 6);
            SmoothSub(j - 2, 4);
        }
    } else {
        appendBase(0, seg0);
        long const j1 = NumPoints();
        appendStroke();
        long const j2 = NumPoints();
        appendBase(segN, nb);
        if (smooth) {
            SmoothSub(j1 - 2, 6);
            SmoothSub(j2 - 4, 6);
            SmoothSub(j1 - 3, 6);
            SmoothSub(j2 - 3, 6);
            SmoothSub(j1 - 2, 4);
            SmoothSub(j2 - 2, 4);
        }
    }
}
