// Float vectors, the float colour, the shared limits and constant vectors,
// and the scalar and curve helpers every geometric part computes with.
#pragma once

#include "foundation/SString.h"

#include <cmath>

class CMat4;

struct CVec2 {
    float x = 0.0f, y = 0.0f;

    constexpr CVec2() = default;
    constexpr CVec2(float x_, float y_) : x(x_), y(y_) {}

    CVec2 operator+(const CVec2& o) const { return CVec2(x + o.x, y + o.y); }
    CVec2 operator-(const CVec2& o) const { return CVec2(x - o.x, y - o.y); }
    CVec2 operator-() const { return CVec2(-x, -y); }
    CVec2 operator*(float s) const { return CVec2(x * s, y * s); }
    CVec2 operator/(float s) const { float r = 1.0f / s; return CVec2(x * r, y * r); }
    CVec2& operator+=(const CVec2& o) { x += o.x; y += o.y; return *this; }
    CVec2& operator-=(const CVec2& o) { x -= o.x; y -= o.y; return *this; }
    CVec2& operator*=(float s) { x *= s; y *= s; return *this; }
    bool operator==(const CVec2& o) const { return x == o.x && y == o.y; }
    bool operator!=(const CVec2& o) const { return !(*this == o); }
};

struct CVec3 {
    float x = 0.0f, y = 0.0f, z = 0.0f;

    constexpr CVec3() = default;
    constexpr CVec3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}

    CVec3 operator+(const CVec3& o) const { return CVec3(x + o.x, y + o.y, z + o.z); }
    CVec3 operator-(const CVec3& o) const { return CVec3(x - o.x, y - o.y, z - o.z); }
    CVec3 operator-() const { return CVec3(-x, -y, -z); }
    CVec3 operator*(float s) const { return CVec3(x * s, y * s, z * s); }
    // Multiplies by the reciprocal: one division instead of three.
    CVec3 operator/(float s) const { float r = 1.0f / s; return CVec3(x * r, y * r, z * r); }
    CVec3& operator+=(const CVec3& o) { x += o.x; y += o.y; z += o.z; return *this; }
    CVec3& operator-=(const CVec3& o) { x -= o.x; y -= o.y; z -= o.z; return *this; }
    CVec3& operator*=(float s) { x *= s; y *= s; z *= s; return *this; }
    CVec3& operator/=(float s) { return *this = *this / s; }
    // Becomes (x, y, z, 1) * m with w dropped.
    CVec3& operator*=(const CMat4& m);
    bool operator==(const CVec3& o) const { return x == o.x && y == o.y && z == o.z; }
    bool operator!=(const CVec3& o) const { return !(*this == o); }

    float& operator[](int i) { return (&x)[i]; }
    float operator[](int i) const { return (&x)[i]; }

    // In place; a zero vector stays as it is.
    void Normalise();
};

inline CVec2 operator*(float s, const CVec2& v) { return v * s; }
inline CVec3 operator*(float s, const CVec3& v) { return v * s; }

struct CVec4 {
    float x = 0.0f, y = 0.0f, z = 0.0f, w = 0.0f;

    constexpr CVec4() = default;
    constexpr CVec4(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}
    constexpr CVec4(const CVec3& v, float w_) : x(v.x), y(v.y), z(v.z), w(w_) {}

    CVec4 operator+(const CVec4& o) const { return CVec4(x + o.x, y + o.y, z + o.z, w + o.w); }
    CVec4 operator-(const CVec4& o) const { return CVec4(x - o.x, y - o.y, z - o.z, w - o.w); }
    CVec4 operator*(float s) const { return CVec4(x * s, y * s, z * s, w * s); }
    bool operator==(const CVec4& o) const { return x == o.x && y == o.y && z == o.z && w == o.w; }
    bool operator!=(const CVec4& o) const { return !(*this == o); }

    float& operator[](int i) { return (&x)[i]; }
    float operator[](int i) const { return (&x)[i]; }

    // As a colour (x red, y green, z blue, w alpha): packed ARGB, each channel
    // times 255, truncated and clamped to 0..255.
    unsigned long ToDWORD() const;
};

// A float RGBA colour stored alpha first, the order of the packed ARGB word.
struct SFloatColour {
    float a = 0.0f, r = 0.0f, g = 0.0f, b = 0.0f;

    constexpr SFloatColour() = default;
    constexpr SFloatColour(float a_, float r_, float g_, float b_) : a(a_), r(r_), g(g_), b(b_) {}
    // From a packed ARGB word; ToDWORD gives the same word back.
    explicit SFloatColour(unsigned long argb);

    unsigned long ToDWORD() const;
    CVec4 ToSVector4() const { return CVec4(r, g, b, a); }

    SFloatColour operator+(const SFloatColour& o) const { return SFloatColour(a + o.a, r + o.r, g + o.g, b + o.b); }
    SFloatColour operator*(float s) const { return SFloatColour(a * s, r * s, g * s, b * s); }
};

inline SFloatColour operator*(float s, const SFloatColour& c) { return c * s; }

// The coordinate of empty boxes and the distance that means "no hit yet".
constexpr float VERY_HIGH = 1e14f;
constexpr float VERY_LOW = -VERY_HIGH;
// Determinant and parallelism threshold of the ray tests.
constexpr float VERY_SMALL = 1e-9f;
// A coarser zero for lengths and weights that come from user geometry.
constexpr float QUITE_SMALL = 1e-6f;

inline constexpr CVec3 g_ZeroVector(0.0f, 0.0f, 0.0f);
inline constexpr CVec3 g_UpVector(0.0f, 1.0f, 0.0f);
inline constexpr CVec3 g_ForwardVector(0.0f, 0.0f, 1.0f);

// Vector functions with the D3DX names (pointer arguments). Cross and the
// normalisers accept an output that is also an input.
inline float D3DXVec3Dot(const CVec3* a, const CVec3* b) { return a->x * b->x + a->y * b->y + a->z * b->z; }
inline float D3DXVec3LengthSq(const CVec3* a) { return D3DXVec3Dot(a, a); }
inline float D3DXVec3Length(const CVec3* a) { return std::sqrt(D3DXVec3LengthSq(a)); }
inline float D3DXVec2Length(const CVec2* a) { return std::sqrt(a->x * a->x + a->y * a->y); }
CVec3* D3DXVec3Cross(CVec3* out, const CVec3* a, const CVec3* b);
// A zero-length input gives the zero vector.
CVec3* D3DXVec3Normalize(CVec3* out, const CVec3* a);
CVec2* D3DXVec2Normalize(CVec2* out, const CVec2* a);
// The vector orthogonal to all three.
CVec4* D3DXVec4Cross(CVec4* out, const CVec4* a, const CVec4* b, const CVec4* c);

inline bool IsFinite(const CVec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// Value forms of the same.
inline float Dot(const CVec3& a, const CVec3& b) { return D3DXVec3Dot(&a, &b); }
inline CVec3 Cross(const CVec3& a, const CVec3& b)
{
    return CVec3(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
}
inline float Length(const CVec3& a) { return D3DXVec3Length(&a); }
inline float LengthSq(const CVec3& a) { return D3DXVec3LengthSq(&a); }
CVec3 Normalised(const CVec3& a);

// In place, through D3DXVec3Normalize.
void Normalise(CVec3* v);
// The normalised cross product.
CVec3 operator^(const CVec3& a, const CVec3& b);

// Scalar helpers.
inline float Sqr(float f) { return f * f; }
inline float square(float f) { return f * f; }
inline bool InRange(float v, float lo, float hi) { return lo <= v && v <= hi; }
// From the C library's generator, which nothing seeds.
float RandFloat(float lo, float hi);
// | |a| - |b| |
float AngleDiff(float a, float b);

// Heading of b seen from a in the XY plane, radians.
float Direction(const CVec3& a, const CVec3& b);
float Direction(const CVec2& a, const CVec2& b);
float Length(const CVec3& a, const CVec3& b);
float LengthSq(const CVec3& a, const CVec3& b);
// normalise(b - a); zero when a = b.
CVec3 VectorDirection(const CVec3& a, const CVec3& b);
// |v . n|
float ProjectedVectorLength1D(const CVec3& v, const CVec3& n);
// Length of the part of v perpendicular to the unit direction n.
float ProjectedVectorLength(const CVec3& v, const CVec3& n);
// Removes from v its component along the unit direction n.
void Project2D(CVec3* v, const CVec3& n);
// origin + (uv.x*scale.x + offset.x) axisU + (uv.y*scale.y + offset.y) axisV
CVec3 UVtoVec3(const CVec2& uv, const CVec3& axisU, const CVec3& axisV, const CVec2& scale,
               const CVec2& offset, const CVec3& origin);

// Bends as axis-angle vectors: the direction is the bend axis, the length
// the turning angle in radians. Repeated points give the zero vector.
CVec3 UniformPointsCurvature(const CVec3& a, const CVec3& b, const CVec3& c);
// The same with a and c first moved to unit distance from b.
CVec3 PointsCurvature(const CVec3& a, const CVec3& b, const CVec3& c);
// The point after b when the segment a->b is turned by the bend k.
CVec3 PointFromCurvature(const CVec3& a, const CVec3& b, const CVec3& k);

// Components joined by ",", each with at most `digits` significant digits.
SString ToString(const CVec2& v, int digits);
SString ToString(const CVec3& v, int digits);
SString ToString(const CVec4& v, int digits);
