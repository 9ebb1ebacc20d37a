/*
 * Builds a plane frame from a triangle, converts points to and from its coordinates, and
 * intersects 2D lines. The constructor stores raw edges, so Normalise must run before
 * ClosestParametricPoint, whose dot products are coordinates only along perpendicular unit axes.
 */
#include "foundation/ParametricPlane.h"

#include "foundation/Geometry.h"

#include <cmath>

ParametricPlane::ParametricPlane(const Triangle3D& t)
    : origin(t.corner[0]), u(t.corner[1] - t.corner[0]), v(t.corner[2] - t.corner[0])
{
}

namespace {

// Some unit vector perpendicular to the unit vector a.
CVec3 AnyPerpendicular(const CVec3& a)
{
    // Avoids an axis nearly parallel to a, whose cross product would almost vanish; here its
    // length stays at least about 0.6.
    CVec3 axis = std::fabs(a.x) < 0.6f ? CVec3(1, 0, 0) : CVec3(0, 1, 0);
    return Normalised(Cross(a, axis));
}

} // namespace

void ParametricPlane::Normalise()
{
    D3DXVec3Cross(&normal, &u, &v);
    // Edges (2,0,0) and (1,3,0) give normal (0,0,6) and v (0,-12,0), which is then scaled to
    // (0,-1,0).
    D3DXVec3Cross(&v, &u, &normal);
    D3DXVec3Normalize(&u, &u);
    D3DXVec3Normalize(&v, &v);
    D3DXVec3Normalize(&normal, &normal);
    if (LengthSq(normal) != 0.0f)
        return;

    // Collinear or repeated corners span no plane: pick a frame around the
    // one edge there is, so coordinates stay finite.
    CVec3 edge = LengthSq(u) != 0.0f ? u : Normalised(v);
    if (LengthSq(edge) == 0.0f)
        edge = CVec3(1, 0, 0);
    u = edge;
    normal = AnyPerpendicular(u);
    v = Normalised(Cross(u, normal));
}

void ParametricPlane::ClosestParametricPoint(CVec2* out, const CVec3& p) const
{
    CVec3 d = p - origin;
    *out = CVec2(Dot(d, u), Dot(d, v));
}

void ParametricPlane::PointAt(CVec3* out, const CVec2& st) const
{
    *out = origin + u * st.x + v * st.y;
}

void ParametricLine2D::PointAt(CVec2* out, const float& t) const
{
    *out = origin + direction * t;
}

bool ParametricLine2D::Intersection(CVec2* out, const ParametricLine2D& other) const
{
    float den = direction.y * other.direction.x - direction.x * other.direction.y;
    if (den == 0.0f)
        return false;
    // The lines are unbounded, so t may be negative or above 1.
    float t = ((other.origin.y - origin.y) * other.direction.x + (origin.x - other.origin.x) * other.direction.y) / den;
    PointAt(out, t);
    return true;
}
