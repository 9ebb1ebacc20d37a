// Rays that graze a long sliver of a triangle and its neighbour across an
// edge, on the 1/256 grid of the apply machine's fuzz target, and the exact
// answer to where each line meets a triangle. With every coordinate a whole
// number of 1/256ths below 128, the side tests are integer sums that fit in
// 64 bits, so the answer owes nothing to the ray code under test.
#pragma once

#include "foundation/Geometry.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <random>

// A point or vector in 1/256ths, each coordinate within 16 bits.
struct SGridVec {
    int64_t x = 0, y = 0, z = 0;

    SGridVec operator+(SGridVec const& o) const { return {x + o.x, y + o.y, z + o.z}; }
    SGridVec operator-(SGridVec const& o) const { return {x - o.x, y - o.y, z - o.z}; }
    SGridVec operator*(int64_t k) const { return {x * k, y * k, z * k}; }
    CVec3 ToFloat() const { return CVec3(float(x) / 256.0f, float(y) / 256.0f, float(z) / 256.0f); }
};

using GridTriangle = std::array<SGridVec, 3>;

inline SGridVec GridCross(SGridVec const& a, SGridVec const& b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
inline int64_t GridDot(SGridVec const& a, SGridVec const& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// The sine of the angle between a direction and the triangle's plane.
inline double SineToPlane(SGridVec const& d, GridTriangle const& tri)
{
    SGridVec const n = GridCross(tri[1] - tri[0], tri[2] - tri[0]);
    return std::fabs(double(GridDot(d, n))) / std::sqrt(double(GridDot(d, d)) * double(GridDot(n, n)));
}

// Where the line o + t d meets the triangle a, b, c: whether it does (edges
// and corners count; a line in the triangle's plane meets nothing), and
// there the weights of b and c and the line's t. nearEdge: the line passes
// an edge closer than float rounding can tell, 64 half-units of the last
// place of the largest products that make up a side's numerator (u, v or
// 1 - u - v times det).
struct SExactMeet {
    bool meets = false;
    bool nearEdge = false;
    double u = 0.0, v = 0.0, t = 0.0;
};

inline SExactMeet ExactMeet(SGridVec const& o, SGridVec const& d, GridTriangle const& tri)
{
    SGridVec const e1 = tri[1] - tri[0], e2 = tri[2] - tri[0], s = o - tri[0];
    SGridVec const p = GridCross(d, e2), q = GridCross(s, e1);
    int64_t det = GridDot(e1, p), u = GridDot(s, p), v = GridDot(d, q), t = GridDot(e2, q);
    SExactMeet meet;
    if (det == 0)
        return meet;
    if (det < 0)
        det = -det, u = -u, v = -v, t = -t;
    meet.meets = u >= 0 && v >= 0 && u + v <= det;
    auto largest = [](SGridVec const& w) { return double(std::max({std::abs(w.x), std::abs(w.y), std::abs(w.z)})); };
    double const band = 64.0 * 5.96046448e-08 * largest(d);
    double const bandU = band * largest(s) * largest(e2), bandV = band * largest(s) * largest(e1);
    double const bandW = bandU + bandV + band * largest(e1) * largest(e2);
    meet.nearEdge = std::abs(double(u)) <= bandU || std::abs(double(v)) <= bandV || std::abs(double(det - u - v)) <= bandW;
    meet.u = double(u) / double(det);
    meet.v = double(v) / double(det);
    meet.t = double(t) / double(det);
    return meet;
}

// The sliver of the fuzz finding, 72 long and 1 wide at its corner B, in
// nearly the plane y = z; and its neighbour across the edge A-B.
constexpr SGridVec kSliverA{0, 13056, 13056}, kSliverB{0, 0, 0}, kSliverC{256, 0, 1}, kNeighbourD{-256, 0, -1};
inline GridTriangle Sliver() { return {kSliverA, kSliverB, kSliverC}; }
inline GridTriangle Neighbour() { return {kSliverA, kSliverB, kNeighbourD}; }

// The triangle with its corners in the order'th of their six orders.
inline GridTriangle InOrder(GridTriangle const& tri, int order)
{
    static constexpr int kOrders[6][3] = {{0, 1, 2}, {1, 2, 0}, {2, 0, 1}, {0, 2, 1}, {2, 1, 0}, {1, 0, 2}};
    return {tri[kOrders[order][0]], tri[kOrders[order][1]], tri[kOrders[order][2]]};
}

inline SApplyTri ApplyTri(GridTriangle const& tri)
{
    return SApplyTri(tri[0].ToFloat(), tri[1].ToFloat(), tri[2].ToFloat());
}

// The ray test takes a ray this near its plane (in the sine of its angle)
// for one in it, and one twice as steep for one that is not.
constexpr double kAlongThePlane = 1e-6;

// A ray at a few tenths of a degree or less to the plane y = z, aimed at a
// point on or a few steps off an edge or corner of the triangle, which it
// reaches at t = 2 (or near it); never so near the triangle's plane that
// the ray test could take it for one along it.
inline void GrazingRay(std::mt19937& rng, GridTriangle const& tri, SGridVec* origin, SGridVec* direction)
{
    std::uniform_int_distribution<int> corner(0, 2), along(0, 256), off(-3, 3), component(-2048, 2048),
        tilt(-4, 4);
    do {
        direction->x = component(rng);
        direction->y = component(rng);
        direction->z = direction->y + tilt(rng);
    } while (!(SineToPlane(*direction, tri) >= 2 * kAlongThePlane));
    int const i = corner(rng);
    SGridVec const& a = tri[size_t(i)];
    SGridVec const edge = tri[size_t((i + 1) % 3)] - a;
    int64_t const k = along(rng);
    // On the edge where the division is exact, within a step of it where
    // not; and half the time a few steps off.
    SGridVec target = a + SGridVec{edge.x * k / 256, edge.y * k / 256, edge.z * k / 256};
    if (rng() % 2)
        target = target + SGridVec{off(rng), off(rng), off(rng)};
    *origin = target - *direction * 2;
}
