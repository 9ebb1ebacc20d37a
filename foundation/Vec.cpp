/*
 * Normalises, packs, projects, bends and prints vectors. operator^ and VectorDirection go through
 * Normalised and so through D3DXVec3Normalize, which turns a vector of zero length into
 * g_ZeroVector rather than NaN. PointsCurvature measures a bend as an axis scaled by an angle in
 * radians, and PointFromCurvature turns such a value back into a point.
 */
#include "foundation/Vec.h"

#include "foundation/Matrix.h"
#include "foundation/NumberText.h"

#include <cstdlib>

CVec3& CVec3::operator*=(const CMat4& m)
{
    Vec3Transform(this, *this, m);
    return *this;
}

void CVec3::Normalise()
{
    float lengthSq = x * x + y * y + z * z;
    if (lengthSq == 0.0f)
        return;
    *this *= 1.0f / std::sqrt(lengthSq);
}

namespace {

unsigned long PackChannel(float f)
{
    // Truncation toward zero, then clamping: 0.999 packs as 254.
    float scaled = f * 255.0f;
    // Written as a negation so that NaN also ends up as 0.
    if (!(scaled > 0.0f))
        return 0;
    // Clamped before the cast, or 1.5 would give 382 and spill into the channel above.
    if (scaled >= 255.0f)
        return 255;
    return static_cast<unsigned long>(scaled);
}

unsigned long PackARGB(float a, float r, float g, float b)
{
    // Alpha takes the top byte: an opaque half red (1, 0.5, 0, 0) packs as 0xFF7F0000.
    return PackChannel(a) << 24 | PackChannel(r) << 16 | PackChannel(g) << 8 | PackChannel(b);
}

} // namespace

unsigned long CVec4::ToDWORD() const { return PackARGB(w, x, y, z); }

SFloatColour::SFloatColour(unsigned long argb)
    : a(static_cast<float>((argb >> 24) & 0xFF) / 255.0f),
      r(static_cast<float>((argb >> 16) & 0xFF) / 255.0f),
      g(static_cast<float>((argb >> 8) & 0xFF) / 255.0f),
      b(static_cast<float>(argb & 0xFF) / 255.0f)
{
}

unsigned long SFloatColour::ToDWORD() const { return PackARGB(a, r, g, b); }

CVec3* D3DXVec3Cross(CVec3* out, const CVec3* a, const CVec3* b)
{
    *out = Cross(*a, *b);
    return out;
}

CVec3* D3DXVec3Normalize(CVec3* out, const CVec3* a)
{
    float length = std::sqrt(D3DXVec3LengthSq(a));
    if (length == 0.0f) {
        *out = g_ZeroVector;
        return out;
    }
    *out = *a / length;
    return out;
}

CVec2* D3DXVec2Normalize(CVec2* out, const CVec2* a)
{
    float length = D3DXVec2Length(a);
    if (length == 0.0f) {
        *out = CVec2();
        return out;
    }
    *out = *a / length;
    return out;
}

CVec4* D3DXVec4Cross(CVec4* out, const CVec4* a, const CVec4* b, const CVec4* c)
{
    // The 2x2 minors of b and c, then a cofactor expansion along a.
    float e = b->x * c->y - b->y * c->x;
    float f = b->x * c->z - b->z * c->x;
    float g = b->x * c->w - b->w * c->x;
    float h = b->y * c->z - b->z * c->y;
    float i = b->y * c->w - b->w * c->y;
    float j = b->z * c->w - b->w * c->z;
    // Built in a local so that out may be one of the inputs.
    CVec4 result(a->y * j - a->z * i + a->w * h,
                 -(a->x * j - a->z * g + a->w * f),
                 a->x * i - a->y * g + a->w * e,
                 -(a->x * h - a->y * f + a->z * e));
    *out = result;
    return out;
}

CVec3 Normalised(const CVec3& a)
{
    CVec3 out;
    D3DXVec3Normalize(&out, &a);
    return out;
}

void Normalise(CVec3* v) { D3DXVec3Normalize(v, v); }

// Unit length, or zero for parallel inputs. The ^ operator binds more loosely than + and ==, so
// callers need parentheses.
CVec3 operator^(const CVec3& a, const CVec3& b) { return Normalised(Cross(a, b)); }

float RandFloat(float lo, float hi)
{
    // Gives 32000 even steps, the largest fraction being 31999/32000; std::srand decides the
    // sequence.
    return lo + (static_cast<float>(std::rand() % 32000) / 32000.0f) * (hi - lo);
}

float AngleDiff(float a, float b) { return std::fabs(std::fabs(a) - std::fabs(b)); }

float Direction(const CVec3& a, const CVec3& b) { return std::atan2(b.y - a.y, b.x - a.x); }
float Direction(const CVec2& a, const CVec2& b) { return std::atan2(b.y - a.y, b.x - a.x); }

float Length(const CVec3& a, const CVec3& b) { return Length(b - a); }
float LengthSq(const CVec3& a, const CVec3& b) { return LengthSq(b - a); }

CVec3 VectorDirection(const CVec3& a, const CVec3& b) { return Normalised(b - a); }

float ProjectedVectorLength1D(const CVec3& v, const CVec3& n) { return std::fabs(Dot(v, n)); }

// Removes the part of v along n, which holds only when n has unit length.
float ProjectedVectorLength(const CVec3& v, const CVec3& n) { return Length(v - n * Dot(v, n)); }

void Project2D(CVec3* v, const CVec3& n) { *v -= n * Dot(*v, n); }

CVec3 UVtoVec3(const CVec2& uv, const CVec3& axisU, const CVec3& axisV, const CVec2& scale,
               const CVec2& offset, const CVec3& origin)
{
    float u = uv.x * scale.x + offset.x;
    float v = uv.y * scale.y + offset.y;
    return origin + axisU * u + axisV * v;
}

// The result points along the bend's axis and its length is the turning angle: (0,0,0), (1,0,0),
// (1,1,0) make a quarter turn and give (0, 0, 1.571).
CVec3 UniformPointsCurvature(const CVec3& a, const CVec3& b, const CVec3& c)
{
    CVec3 d1 = b - a;
    CVec3 d2 = c - b;
    float lengths = Length(d1) * Length(d2);
    // A repeated point has no bend; dividing by zero would give NaN.
    if (!(lengths > 0.0f) || !std::isfinite(lengths))
        return g_ZeroVector;
    CVec3 k = Cross(d1, d2) / lengths;
    float kLength = Length(k);
    // Straight on and straight back both land here: a full reversal has no single axis, so it also
    // reads as no bend.
    if (kLength == 0.0f)
        return k;
    // The length of k is the sine; with the cosine beside it, atan2 also resolves angles above 90
    // degrees.
    float theta = std::atan2(kLength, Dot(d1, d2) / lengths);
    return k * (theta / kLength);
}

CVec3 PointsCurvature(const CVec3& a, const CVec3& b, const CVec3& c)
{
    CVec3 a1 = b + Normalised(a - b);
    CVec3 c1 = b + Normalised(c - b);
    return UniformPointsCurvature(a1, b, c1);
}

// Undoes UniformPointsCurvature: turns the step from a to b by k and lays it off from b, keeping
// its length. k must be perpendicular to the step. With (0,0,0), (1,0,0) and (0, 0, 1.571) the
// answer is (1,1,0).
CVec3 PointFromCurvature(const CVec3& a, const CVec3& b, const CVec3& k)
{
    CVec3 d = b - a;
    float length = Length(d);
    float theta = Length(k);
    CVec3 p = Cross(k, d);
    float pLength = Length(p);
    // With no bend, p stays zero and the point continues the line by one more step.
    if (pLength != 0.0f)
        p *= std::sin(theta) * length / pLength;
    return b + d * std::cos(theta) + p;
}

SString ToString(const CVec2& v, int digits)
{
    SString s = ToString(v.x, digits);
    s += ",";
    s += ToString(v.y, digits);
    return s;
}

SString ToString(const CVec3& v, int digits)
{
    SString s = ToString(v.x, digits);
    s += ",";
    s += ToString(v.y, digits);
    s += ",";
    s += ToString(v.z, digits);
    return s;
}

SString ToString(const CVec4& v, int digits)
{
    SString s = ToString(v.x, digits);
    s += ",";
    s += ToString(v.y, digits);
    s += ",";
    s += ToString(v.z, digits);
    s += ",";
    s += ToString(v.w, digits);
    return s;
}
