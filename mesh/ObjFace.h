// One OBJ face of any number of corners cut into pieces that cover it
// without folds: a face that is convex on its own plane keeps the fan from
// its first corner that the readers have always made (for the quad mesh, a
// quad of the first four corners and fan triangles after it); any other is
// cut into triangles by clipping ears on the face's plane, each facing the
// way the face does.
#pragma once

#include "foundation/Vec.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

// A piece as places in the face's corner list, in the face's winding.
struct ObjPiece {
    int32_t corner[4];
    int count; // 3 or 4
};

class ObjFaceSplitter {
public:
    // at(k) gives corner k's position; emit(piece) takes each piece in
    // turn. With firstQuad a convex face of four or more corners begins
    // with a quad piece. Corners are places 0 to n - 1, n at most INT32_MAX.
    template <class At, class Emit>
    void Split(size_t n, At const& at, bool firstQuad, Emit const& emit);

    // Clips so much of a face before it gives up and fans the rest: a face
    // that crosses itself can leave no ear to clip.
    static constexpr size_t kClipWorkPerCorner = 256;
    static constexpr size_t kClipWorkSquare = size_t{1} << 24;

private:
    struct Plane {
        double nx = 0, ny = 0, nz = 0; // unnormalised: twice the face's area
        bool Flat() const { return nx == 0 && ny == 0 && nz == 0; }
    };
    template <class At>
    static Plane Newell(size_t n, At const& at);
    // Whether the fan from the first corner covers the face without folds.
    template <class At>
    static bool FanFits(size_t n, At const& at, Plane const& plane);
    // Whether the first four corners read as a face of their own keep the
    // quad.
    template <class At>
    static bool QuadStands(At const& at);
    // The common case, a quad whose every corner turns the way the quad
    // faces, told without the plane: true when it certainly fits, false
    // when the whole test must decide.
    template <class At>
    static bool PlainQuad(At const& at);
    // Ear clipping over the corners placed on the face's plane (m_x, m_y,
    // counter-clockwise); fills m_tris.
    void Clip();

    std::vector<double> m_x, m_y;
    std::vector<int32_t> m_tris; // three places each
    std::vector<int32_t> m_prev, m_next, m_cellStart, m_cellItems;
    std::vector<int32_t> m_reflexList, m_cellFill; // scratch of the grid
    std::vector<uint8_t> m_reflex;
};

// ---------------------------------------------------------------------------

template <class At>
ObjFaceSplitter::Plane ObjFaceSplitter::Newell(size_t n, At const& at)
{
    // Relative to the first corner, so that far-off faces keep their digits.
    CVec3 const o = at(0);
    Plane plane;
    double px = 0, py = 0, pz = 0;
    for (size_t k = 1; k <= n; ++k) {
        CVec3 const c = at(k % n);
        double const x = double(c.x) - o.x, y = double(c.y) - o.y, z = double(c.z) - o.z;
        plane.nx += py * z - pz * y;
        plane.ny += pz * x - px * z;
        plane.nz += px * y - py * x;
        px = x, py = y, pz = z;
    }
    return plane;
}

template <class At>
bool ObjFaceSplitter::FanFits(size_t n, At const& at, Plane const& plane)
{
    CVec3 const o = at(0);
    // Whether the triangle a, b, c faces the face's way; a corner whose
    // sides run straight on to within rounding counts as facing it.
    auto facing = [&](CVec3 const& a, CVec3 const& b, CVec3 const& c) {
        double const ux = double(b.x) - a.x, uy = double(b.y) - a.y, uz = double(b.z) - a.z;
        double const vx = double(c.x) - a.x, vy = double(c.y) - a.y, vz = double(c.z) - a.z;
        double const cx = uy * vz - uz * vy, cy = uz * vx - ux * vz, cz = ux * vy - uy * vx;
        double const dot = cx * plane.nx + cy * plane.ny + cz * plane.nz;
        if (dot >= 0)
            return true;
        // Squared, so that the hot path takes no root: 1e-18 is 1e-9 squared.
        return dot * dot <= 1e-18 * (ux * ux + uy * uy + uz * uz) * (vx * vx + vy * vy + vz * vz) *
                                (plane.nx * plane.nx + plane.ny * plane.ny + plane.nz * plane.nz);
    };
    // Each corner turns the face's way, and each fan triangle faces it: a
    // face that winds once and that the fan covers.
    for (size_t k = 0; k < n; ++k)
        if (!facing(at((k + n - 1) % n), at(k), at((k + 1) % n)))
            return false;
    for (size_t k = 2; k < n; ++k)
        if (!facing(o, at(k - 1), at(k)))
            return false;
    return true;
}

template <class At>
bool ObjFaceSplitter::QuadStands(At const& at)
{
    Plane const own = Newell(4, at);
    double const len = std::sqrt(own.nx * own.nx + own.ny * own.ny + own.nz * own.nz);
    return own.Flat() || !std::isfinite(len) || FanFits(4, at, own);
}

template <class At>
bool ObjFaceSplitter::PlainQuad(At const& at)
{
    CVec3 const a = at(0), b = at(1), c = at(2), d = at(3);
    // The sides, each from the corner before; a corner's turn is the cross
    // of the sides meeting there, the quad's normal that of its diagonals
    // (Newell's normal for four corners).
    double const s0x = double(b.x) - a.x, s0y = double(b.y) - a.y, s0z = double(b.z) - a.z;
    double const s1x = double(c.x) - b.x, s1y = double(c.y) - b.y, s1z = double(c.z) - b.z;
    double const s2x = double(d.x) - c.x, s2y = double(d.y) - c.y, s2z = double(d.z) - c.z;
    double const s3x = double(a.x) - d.x, s3y = double(a.y) - d.y, s3z = double(a.z) - d.z;
    double const px = s0x + s1x, py = s0y + s1y, pz = s0z + s1z; // a to c
    double const qx = s1x + s2x, qy = s1y + s2y, qz = s1z + s2z; // b to d
    double const nx = py * qz - pz * qy, ny = pz * qx - px * qz, nz = px * qy - py * qx;
    auto turns = [&](double ux, double uy, double uz, double vx, double vy, double vz) {
        return (uy * vz - uz * vy) * nx + (uz * vx - ux * vz) * ny + (ux * vy - uy * vx) * nz > 0;
    };
    // Each fan triangle is the turn at a corner (a, b, c at b; a, c, d at
    // d), so the four turns decide the whole test.
    return turns(s3x, s3y, s3z, s0x, s0y, s0z) && turns(s0x, s0y, s0z, s1x, s1y, s1z) &&
           turns(s1x, s1y, s1z, s2x, s2y, s2z) && turns(s2x, s2y, s2z, s3x, s3y, s3z);
}

template <class At, class Emit>
void ObjFaceSplitter::Split(size_t n, At const& at, bool firstQuad, Emit const& emit)
{
    if (n < 3)
        return;
    auto fan = [&](size_t from) {
        for (size_t k = from; k < n; ++k)
            emit(ObjPiece{{0, int32_t(k - 1), int32_t(k), int32_t(k)}, 3});
    };
    if (n == 3) {
        fan(2);
        return;
    }
    if (n == 4 && PlainQuad(at)) {
        if (firstQuad)
            emit(ObjPiece{{0, 1, 2, 3}, 4});
        else
            fan(2);
        return;
    }
    Plane const plane = Newell(n, at);
    double const len = std::sqrt(plane.nx * plane.nx + plane.ny * plane.ny + plane.nz * plane.nz);
    // A face of no area, or of one beyond a double's range, has no plane to
    // clip on: it keeps the fan.
    bool const noPlane = plane.Flat() || !std::isfinite(len);
    if (noPlane || FanFits(n, at, plane)) {
        // The first quad must stand as the face of four corners it becomes,
        // on its own plane, so that read back from the file it is written
        // to it stays one. A convex face whose first quad folds is clipped.
        if (firstQuad && (n == 4 || QuadStands(at))) {
            emit(ObjPiece{{0, 1, 2, 3}, 4});
            fan(4);
            return;
        }
        if (noPlane || !firstQuad) {
            fan(2);
            return;
        }
    }
    // Two axes across the normal, so that the face winds counter-clockwise
    // on them.
    double const nx = plane.nx / len, ny = plane.ny / len, nz = plane.nz / len;
    double ux, uy, uz;
    if (std::fabs(nx) < 0.6) {
        ux = 0, uy = nz, uz = -ny; // across x
    } else {
        ux = -nz, uy = 0, uz = nx; // across y
    }
    double const ul = std::sqrt(ux * ux + uy * uy + uz * uz);
    ux /= ul, uy /= ul, uz /= ul;
    double const vx = ny * uz - nz * uy, vy = nz * ux - nx * uz, vz = nx * uy - ny * ux;
    CVec3 const o = at(0);
    m_x.resize(n);
    m_y.resize(n);
    for (size_t k = 0; k < n; ++k) {
        CVec3 const c = at(k);
        double const x = double(c.x) - o.x, y = double(c.y) - o.y, z = double(c.z) - o.z;
        m_x[k] = x * ux + y * uy + z * uz;
        m_y[k] = x * vx + y * vy + z * vz;
    }
    Clip();
    for (size_t t = 0; t + 2 < m_tris.size(); t += 3)
        emit(ObjPiece{{m_tris[t], m_tris[t + 1], m_tris[t + 2], m_tris[t + 2]}, 3});
}
