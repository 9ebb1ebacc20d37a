// Four floats worked on at once, for the grid passes that rebuild the curve
// primitives. Each lane does exactly the float operations a scalar loop does
// (no fused or approximate steps), so a pass gives the same bits whichever
// way a vertex is computed; kernels are written once as templates over
// float and Float4, and inlined whole into the passes.
#pragma once

#include <cmath>
#include <cstring>

#if defined(__SSE__)
#include <xmmintrin.h>
#endif

typedef float Float4 __attribute__((vector_size(16)));

// Inlined whole, so a pass's lanes stay in registers.
#define LANE_INLINE __attribute__((always_inline)) inline

// Loads and stores: any alignment.
template <class T>
LANE_INLINE T LoadLane(float const* p)
{
    T v;
    std::memcpy(&v, p, sizeof v);
    return v;
}
template <class T>
LANE_INLINE void StoreLane(float* p, T v)
{
    std::memcpy(p, &v, sizeof v);
}

// s in every lane (for the constants the passes use; -0 would come back 0).
template <class T>
LANE_INLINE T Splat(float s)
{
    return T{} + s;
}

LANE_INLINE float SqrtLane(float v) { return std::sqrt(v); }
LANE_INLINE Float4 SqrtLane(Float4 v)
{
#if defined(__SSE__)
    return Float4(_mm_sqrt_ps(__m128(v)));
#else
    return Float4{std::sqrt(v[0]), std::sqrt(v[1]), std::sqrt(v[2]), std::sqrt(v[3])};
#endif
}

// Zero in the lanes where `zero` holds, v in the others.
LANE_INLINE float ZeroWhere(bool zero, float v) { return zero ? 0.0f : v; }
template <class M, class T>
LANE_INLINE T ZeroWhere(M zero, T v)
{
    return zero ? T{} : v;
}

// A three-component vector of lanes: one vertex, or four side by side.
template <class T>
struct Vec3Lanes {
    T x, y, z;

    LANE_INLINE Vec3Lanes operator+(Vec3Lanes const& o) const { return {x + o.x, y + o.y, z + o.z}; }
    LANE_INLINE Vec3Lanes operator-(Vec3Lanes const& o) const { return {x - o.x, y - o.y, z - o.z}; }
    LANE_INLINE Vec3Lanes operator-() const { return {-x, -y, -z}; }
    LANE_INLINE Vec3Lanes operator*(float s) const { return {x * s, y * s, z * s}; }
};

// As Cross in foundation/Vec.h.
template <class T>
LANE_INLINE Vec3Lanes<T> CrossLanes(Vec3Lanes<T> const& a, Vec3Lanes<T> const& b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

// As D3DXVec3Normalize: the length's reciprocal times each component; a
// zero vector stays zero.
template <class T>
LANE_INLINE Vec3Lanes<T> NormalisedLanes(Vec3Lanes<T> const& a)
{
    T const length = SqrtLane(a.x * a.x + a.y * a.y + a.z * a.z);
    T const r = Splat<T>(1.0f) / length;
    auto const zero = length == Splat<T>(0.0f);
    return {ZeroWhere(zero, a.x * r), ZeroWhere(zero, a.y * r), ZeroWhere(zero, a.z * r)};
}
