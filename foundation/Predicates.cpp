#include "foundation/Predicates.h"

#include <cmath>
#include <cstddef>

namespace {

// Half a unit in the last place of a double.
constexpr double kEpsilon = 1.1102230246251565e-16;
// Bounds on the rounding of the double evaluations, in units of the sum of
// the absolute values of their terms; generous next to the first-order error
// (a few epsilon), so that only truly close cases take the exact path.
constexpr double kOrientBound = 8.0 * kEpsilon;
constexpr double kInCircleBound = 32.0 * kEpsilon;
// The circle's box is given up when twice the triangle's area is below this
// share of its terms (its sign may be rounding), and otherwise widened by
// this share of the centre's terms and of the radius: far above their
// rounding, which is a few epsilon of them.
constexpr double kFlatShare = 1e-8;
constexpr double kBoxMargin = 1e-6;

// -- exact expansions --------------------------------------------------------
// A number held as a sum of doubles that do not overlap, smallest first; its
// sign is the sign of its last component. Inputs are floats, so no product
// here can overflow or fall below the normal doubles.

// The largest lengths the in-circle determinant can reach.
constexpr int kMaxTerm = 16;
constexpr int kMaxProduct = 2 * kMaxTerm * kMaxTerm;
constexpr int kMaxSum = 3 * kMaxProduct;

struct SExpansion {
    explicit SExpansion(double* storage) : v(storage) {}
    double* v;
    int n = 0;
    int Sign() const { return n == 0 ? 0 : (v[n - 1] > 0.0 ? 1 : (v[n - 1] < 0.0 ? -1 : 0)); }
};

inline void TwoSum(double a, double b, double& x, double& y)
{
    x = a + b;
    double bv = x - a;
    double av = x - bv;
    y = (a - av) + (b - bv);
}

inline void TwoProduct(double a, double b, double& x, double& y)
{
    x = a * b;
    y = std::fma(a, b, -x);
}

// out := e + b. out may not be e.
void Grow(SExpansion const& e, double b, SExpansion& out)
{
    double q = b;
    out.n = 0;
    for (int i = 0; i < e.n; ++i) {
        double h;
        TwoSum(q, e.v[i], q, h);
        if (h != 0.0)
            out.v[out.n++] = h;
    }
    if (q != 0.0 || out.n == 0)
        out.v[out.n++] = q;
}

// out := e + f, through scratch of the same capacity as out.
void Sum(SExpansion const& e, SExpansion const& f, SExpansion& out, SExpansion& scratch)
{
    // Ping-pong between out and scratch so the result ends in out.
    SExpansion* cur = (f.n % 2 == 0) ? &out : &scratch;
    SExpansion* next = (cur == &out) ? &scratch : &out;
    cur->n = e.n;
    for (int i = 0; i < e.n; ++i)
        cur->v[i] = e.v[i];
    for (int j = 0; j < f.n; ++j) {
        Grow(*cur, f.v[j], *next);
        SExpansion* t = cur;
        cur = next;
        next = t;
    }
}

// out := e × b.
void Scale(SExpansion const& e, double b, SExpansion& out)
{
    out.n = 0;
    if (e.n == 0)
        return;
    double q, h;
    TwoProduct(e.v[0], b, q, h);
    if (h != 0.0)
        out.v[out.n++] = h;
    for (int i = 1; i < e.n; ++i) {
        double p1, p0, sum;
        TwoProduct(e.v[i], b, p1, p0);
        TwoSum(q, p0, sum, h);
        if (h != 0.0)
            out.v[out.n++] = h;
        TwoSum(p1, sum, q, h);
        if (h != 0.0)
            out.v[out.n++] = h;
    }
    if (q != 0.0 || out.n == 0)
        out.v[out.n++] = q;
}

// out := e × f, with two scratch expansions of out's capacity.
void Product(SExpansion const& e, SExpansion const& f, SExpansion& out, SExpansion& a, SExpansion& b)
{
    double partial[2 * kMaxTerm];
    SExpansion p(partial);
    out.n = 0;
    for (int j = 0; j < f.n; ++j) {
        Scale(e, f.v[j], p);
        Sum(out, p, a, b);
        for (int i = 0; i < a.n; ++i)
            out.v[i] = a.v[i];
        out.n = a.n;
    }
}

// The difference a - b of two doubles as an expansion of two components.
void Difference(double a, double b, SExpansion& out)
{
    double x, y;
    TwoSum(a, -b, x, y);
    out.n = 0;
    if (y != 0.0)
        out.v[out.n++] = y;
    out.v[out.n++] = x;
}

// e := -e.
void Negate(SExpansion& e)
{
    for (int i = 0; i < e.n; ++i)
        e.v[i] = -e.v[i];
}

// p × q - r × s for small expansions, into out (capacity kMaxTerm).
void CrossTerm(SExpansion const& p, SExpansion const& q, SExpansion const& r, SExpansion const& s, SExpansion& out)
{
    double b1[kMaxTerm], b2[kMaxTerm], b3[kMaxTerm], b4[kMaxTerm];
    SExpansion pq(b1), rs(b2), t1(b3), t2(b4);
    Product(p, q, pq, t1, t2);
    Product(r, s, rs, t1, t2);
    Negate(rs);
    Sum(pq, rs, out, t1);
}

int ExactOrient(double ax, double ay, double bx, double by, double cx, double cy)
{
    double d[4][2];
    SExpansion acx(d[0]), acy(d[1]), bcx(d[2]), bcy(d[3]);
    Difference(ax, cx, acx);
    Difference(ay, cy, acy);
    Difference(bx, cx, bcx);
    Difference(by, cy, bcy);
    double r[kMaxTerm];
    SExpansion det(r);
    CrossTerm(acx, bcy, acy, bcx, det);
    return det.Sign();
}

int ExactInCircle(double ax, double ay, double bx, double by, double cx, double cy, double dx, double dy)
{
    double d[6][2];
    SExpansion adx(d[0]), ady(d[1]), bdx(d[2]), bdy(d[3]), cdx(d[4]), cdy(d[5]);
    Difference(ax, dx, adx);
    Difference(ay, dy, ady);
    Difference(bx, dx, bdx);
    Difference(by, dy, bdy);
    Difference(cx, dx, cdx);
    Difference(cy, dy, cdy);

    double c[3][kMaxTerm], l[3][kMaxTerm], s[2][kMaxTerm];
    SExpansion bc(c[0]), ca(c[1]), ab(c[2]);
    CrossTerm(bdx, cdy, cdx, bdy, bc);
    CrossTerm(cdx, ady, adx, cdy, ca);
    CrossTerm(adx, bdy, bdx, ady, ab);

    // The lifts |p - d|² of the three points.
    SExpansion const* xs[3] = {&adx, &bdx, &cdx};
    SExpansion const* ys[3] = {&ady, &bdy, &cdy};
    SExpansion lift[3] = {SExpansion(l[0]), SExpansion(l[1]), SExpansion(l[2])};
    SExpansion sq1(s[0]), sq2(s[1]);
    for (int k = 0; k < 3; ++k) {
        double t1b[kMaxTerm], t2b[kMaxTerm], t3b[kMaxTerm];
        SExpansion t1(t1b), t2(t2b), t3(t3b);
        Product(*xs[k], *xs[k], sq1, t1, t2);
        Product(*ys[k], *ys[k], sq2, t1, t2);
        Sum(sq1, sq2, lift[k], t3);
    }

    static thread_local double buf[6][kMaxSum];
    SExpansion term(buf[0]), acc(buf[1]), next(buf[2]), t1(buf[3]), t2(buf[4]), scratch(buf[5]);
    SExpansion const* cross[3] = {&bc, &ca, &ab};
    acc.n = 0;
    for (int k = 0; k < 3; ++k) {
        Product(lift[k], *cross[k], term, t1, t2);
        Sum(acc, term, next, scratch);
        for (int i = 0; i < next.n; ++i)
            acc.v[i] = next.v[i];
        acc.n = next.n;
    }
    return acc.Sign();
}

// The room of the ray test's sums: the numerators below reach 12, 24 and 24
// components, and their difference 60.
constexpr int kMaxRaySum = 64;

// out := e + f, e and f left as they were.
void Add(SExpansion const& e, SExpansion const& f, SExpansion& out)
{
    double scratch[kMaxRaySum];
    SExpansion s(scratch);
    Sum(e, f, out, s);
}

// out := e0 f0 + e1 f1 + e2 f2 for expansions of two components.
void DotOfPairs(SExpansion const (&e)[3], SExpansion const (&f)[3], SExpansion& out)
{
    double terms[3][8], t1[8], t2[8], partial[kMaxRaySum];
    SExpansion term[3] = {SExpansion(terms[0]), SExpansion(terms[1]), SExpansion(terms[2])};
    SExpansion a(t1), b(t2), sum(partial);
    for (int i = 0; i < 3; ++i)
        Product(e[i], f[i], term[i], a, b);
    Add(term[0], term[1], sum);
    Add(sum, term[2], out);
}

int SignOf(double v) { return v > 0.0 ? 1 : (v < 0.0 ? -1 : 0); }

} // namespace

int Orient2D(float ax, float ay, float bx, float by, float cx, float cy)
{
    double l = (double(ax) - cx) * (double(by) - cy);
    double r = (double(ay) - cy) * (double(bx) - cx);
    double det = l - r;
    double bound = kOrientBound * (std::fabs(l) + std::fabs(r));
    if (std::fabs(det) > bound)
        return SignOf(det);
    return ExactOrient(ax, ay, bx, by, cx, cy);
}

int InCircle(float ax, float ay, float bx, float by, float cx, float cy, float dx, float dy)
{
    CInCircleFilter f;
    f.Init(ax, ay, bx, by, cx, cy);
    return f.Test(dx, dy);
}

void CInCircleFilter::Init(float ax, float ay, float bx, float by, float cx, float cy)
{
    float pts[6] = {ax, ay, bx, by, cx, cy};
    for (int i = 0; i < 6; ++i)
        m_pts[i] = pts[i];
    m_ax = ax;
    m_ay = ay;
    double Bx = double(bx) - ax, By = double(by) - ay;
    double Cx = double(cx) - ax, Cy = double(cy) - ay;
    double Bl = Bx * Bx + By * By, Cl = Cx * Cx + Cy * Cy;
    // The determinant with every point taken relative to a is
    // -(d - a) . ((b - a) x (c - a)) over (x, y, x² + y²).
    m_alpha = Bl * Cy - By * Cl;
    m_beta = Bx * Cl - Bl * Cx;
    m_gamma = By * Cx - Bx * Cy;
    m_alphaBound = std::fabs(Bl * Cy) + std::fabs(By * Cl);
    m_betaBound = std::fabs(Bx * Cl) + std::fabs(Bl * Cx);
    m_gammaBound = std::fabs(By * Cx) + std::fabs(Bx * Cy);
}

int CInCircleFilter::Test(float dx, float dy) const
{
    double Dx = double(dx) - m_ax, Dy = double(dy) - m_ay;
    double Dl = Dx * Dx + Dy * Dy;
    double det = m_alpha * Dx + m_beta * Dy + m_gamma * Dl;
    double bound = kInCircleBound * (m_alphaBound * std::fabs(Dx) + m_betaBound * std::fabs(Dy) + m_gammaBound * Dl);
    if (std::fabs(det) > bound)
        return SignOf(det);
    return ExactInCircle(m_pts[0], m_pts[1], m_pts[2], m_pts[3], m_pts[4], m_pts[5], dx, dy);
}

void CInCircleFilter::Bounds(float& minX, float& maxX, float& minY, float& maxY) const
{
    minX = minY = -INFINITY;
    maxX = maxY = INFINITY;
    if (!(std::fabs(m_gamma) > kFlatShare * m_gammaBound))
        return;
    // The determinant vanishes on the circle |D - c|² = r² with D = d - a.
    double const cx = m_ax - m_alpha / (2.0 * m_gamma);
    double const cy = m_ay - m_beta / (2.0 * m_gamma);
    double const r = std::sqrt(m_alpha * m_alpha + m_beta * m_beta) / (2.0 * std::fabs(m_gamma));
    double const reach = r * (1.0 + kBoxMargin) + kBoxMargin * (m_alphaBound + m_betaBound) / std::fabs(m_gamma);
    double const lo[2] = {cx - reach, cy - reach}, hi[2] = {cx + reach, cy + reach};
    if (!std::isfinite(lo[0]) || !std::isfinite(lo[1]) || !std::isfinite(hi[0]) || !std::isfinite(hi[1]))
        return;
    // Rounded outwards into float.
    minX = std::nextafter(float(lo[0]), -INFINITY);
    minY = std::nextafter(float(lo[1]), -INFINITY);
    maxX = std::nextafter(float(hi[0]), INFINITY);
    maxY = std::nextafter(float(hi[1]), INFINITY);
}

bool LineMeetsTriangleExactly(CVec3 const& origin, CVec3 const& direction, CVec3 const& corner, CVec3 const& edge1,
                              CVec3 const& edge2)
{
    double const d[3] = {direction.x, direction.y, direction.z};
    double const a[3] = {edge1.x, edge1.y, edge1.z};
    double const b[3] = {edge2.x, edge2.y, edge2.z};
    // s = origin - corner, p = direction x edge2 and r = edge1 x direction,
    // each component exact in two doubles (a product of two floats is exact
    // in one).
    double sb[3][2], pb[3][2], rb[3][2];
    SExpansion s[3] = {SExpansion(sb[0]), SExpansion(sb[1]), SExpansion(sb[2])};
    SExpansion p[3] = {SExpansion(pb[0]), SExpansion(pb[1]), SExpansion(pb[2])};
    SExpansion r[3] = {SExpansion(rb[0]), SExpansion(rb[1]), SExpansion(rb[2])};
    Difference(origin.x, corner.x, s[0]);
    Difference(origin.y, corner.y, s[1]);
    Difference(origin.z, corner.z, s[2]);
    for (int i = 0; i < 3; ++i) {
        int const j = (i + 1) % 3, k = (i + 2) % 3;
        Difference(d[j] * b[k], d[k] * b[j], p[i]);
        Difference(a[j] * d[k], a[k] * d[j], r[i]);
    }
    // det = edge1 . p; u = s . p and v = direction . (s x edge1) = s . r
    // are det times the barycentrics of the point where the line meets the
    // plane, w = det - u - v the third.
    double db[kMaxRaySum], ub[kMaxRaySum], vb[kMaxRaySum], wb[2][kMaxRaySum], tb[3][4];
    SExpansion det(db), u(ub), v(vb), uv(wb[0]), w(wb[1]);
    SExpansion scaled[3] = {SExpansion(tb[0]), SExpansion(tb[1]), SExpansion(tb[2])};
    for (int i = 0; i < 3; ++i)
        Scale(p[i], a[i], scaled[i]);
    Add(scaled[0], scaled[1], uv);
    Add(uv, scaled[2], det);
    int const side = det.Sign();
    if (side == 0)
        return false;
    DotOfPairs(s, p, u);
    DotOfPairs(s, r, v);
    Add(u, v, uv);
    Negate(uv);
    Add(det, uv, w);
    return u.Sign() * side >= 0 && v.Sign() * side >= 0 && w.Sign() * side >= 0;
}
