/*
 * Narrows a ray query down to the packet lanes worth testing in full. Set and ClearFrom fill the
 * packets; a filter then runs the float part of the triangle test on every lane and writes one
 * byte per packet, bit l standing for lane l. Three filters do the same arithmetic at widths 1, 4
 * and 8, and must round and treat NaN alike, so a change to one belongs in all. They test the
 * ray's whole line, so triangles behind the origin or beyond the segment can pass, and they don't
 * read valid or shared.
 */
#include "solid/ApplyPacket.h"

#include <cmath>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
// Left undefined elsewhere, where #if reads it as 0 and only FilterScalar is built.
#define MORVA_X86_LANES 1
#endif

// Only adds to valid, so the packet's masks must have been initialised before; shared is left to
// the caller. Lane 3, for example, sets bit 8 in valid.
void SApplyPacket::Set(int lane, SApplyTri const& tri, int32_t triangle)
{
    ox[lane] = tri.origin.x, oy[lane] = tri.origin.y, oz[lane] = tri.origin.z;
    e1x[lane] = tri.edge1.x, e1y[lane] = tri.edge1.y, e1z[lane] = tri.edge1.z;
    e2x[lane] = tri.edge2.x, e2y[lane] = tri.edge2.y, e2z[lane] = tri.edge2.z;
    index[lane] = triangle;
    valid = uint8_t(valid | (1 << lane));
}

void SApplyPacket::ClearFrom(int lane)
{
    // Zero edges give a determinant of 0, which the filters drop as long as VERY_SMALL isn't
    // negative, so an empty lane yields no candidate although valid isn't consulted. ClearFrom(5)
    // turns a valid of 0xFF into 0x1F.
    for (; lane < kLanes; ++lane) {
        ox[lane] = oy[lane] = oz[lane] = 0.0f;
        e1x[lane] = e1y[lane] = e1z[lane] = 0.0f;
        e2x[lane] = e2y[lane] = e2z[lane] = 0.0f;
        index[lane] = -1;
        valid = uint8_t(valid & ~(1 << lane));
        shared = uint8_t(shared & ~(1 << lane));
    }
}

namespace {

// One lane at a time, for processors without vector lanes: the steps of the
// single test's float part (CRay::HitWithEdges), in its order.
void FilterScalar(SApplyPacket const* packets, size_t count, CRay const& ray, uint8_t* lanes)
{
    CVec3 const& d = ray.direction;
    for (size_t k = 0; k < count; ++k) {
        SApplyPacket const& p = packets[k];
        int mask = 0;
        for (int l = 0; l < SApplyPacket::kLanes; ++l) {
            CVec3 const e1(p.e1x[l], p.e1y[l], p.e1z[l]), e2(p.e2x[l], p.e2y[l], p.e2z[l]);
            CVec3 const pv = Cross(d, e2);
            float const det = Dot(e1, pv);
            // Written as a negated "greater than" so that a NaN determinant is dropped along with
            // lines nearly parallel to the triangle.
            if (!(std::fabs(det) > VERY_SMALL))
                continue;
            CVec3 const s = ray.origin - CVec3(p.ox[l], p.oy[l], p.oz[l]);
            // The bounds are compared scaled by the determinant, which avoids a division; the
            // slack therefore has to scale with it too.
            float const size = std::fabs(det), slack = CRay::kSlack * size;
            float const nu = det < 0.0f ? -Dot(s, pv) : Dot(s, pv);
            float const dv = Dot(d, Cross(s, e1));
            float const nv = det < 0.0f ? -dv : dv;
            // Example: det = -2, Dot(s, pv) = -1 and dv = -0.5 give size 2, nu 1, nv 0.5 and a
            // remainder of 0.5, so the lane stays. With dv = -1.5 the remainder is -0.5 and the
            // lane goes, for any kSlack below 0.25. A NaN numerator fails all three comparisons
            // and so keeps the lane for the full test.
            if (!(nu < -slack || nv < -slack || size - nu - nv < -slack))
                mask |= 1 << l;
        }
        lanes[k] = uint8_t(mask);
    }
}

#if MORVA_X86_LANES

// Four lanes: every x86-64 processor has them.
void FilterSSE(SApplyPacket const* packets, size_t count, CRay const& ray, uint8_t* lanes)
{
    __m128 const dx = _mm_set1_ps(ray.direction.x), dy = _mm_set1_ps(ray.direction.y),
                 dz = _mm_set1_ps(ray.direction.z);
    __m128 const rx = _mm_set1_ps(ray.origin.x), ry = _mm_set1_ps(ray.origin.y), rz = _mm_set1_ps(ray.origin.z);
    __m128 const minDet = _mm_set1_ps(VERY_SMALL), share = _mm_set1_ps(CRay::kSlack);
    // Only the sign bit is set in -0.0f: and-not with it gives the absolute value, xor with it
    // negates.
    __m128 const sign = _mm_set1_ps(-0.0f);
    for (size_t k = 0; k < count; ++k) {
        SApplyPacket const& p = packets[k];
        int mask = 0;
        for (int h = 0; h < SApplyPacket::kLanes; h += 4) {
            // Unaligned loads, because the packet's float arrays promise no more than float
            // alignment.
            __m128 const e1x = _mm_loadu_ps(p.e1x + h), e1y = _mm_loadu_ps(p.e1y + h), e1z = _mm_loadu_ps(p.e1z + h);
            __m128 const e2x = _mm_loadu_ps(p.e2x + h), e2y = _mm_loadu_ps(p.e2y + h), e2z = _mm_loadu_ps(p.e2z + h);
            __m128 const px = _mm_sub_ps(_mm_mul_ps(dy, e2z), _mm_mul_ps(dz, e2y));
            __m128 const py = _mm_sub_ps(_mm_mul_ps(dz, e2x), _mm_mul_ps(dx, e2z));
            __m128 const pz = _mm_sub_ps(_mm_mul_ps(dx, e2y), _mm_mul_ps(dy, e2x));
            __m128 const det =
                _mm_add_ps(_mm_add_ps(_mm_mul_ps(e1x, px), _mm_mul_ps(e1y, py)), _mm_mul_ps(e1z, pz));
            __m128 const size = _mm_andnot_ps(sign, det);
            __m128 const slack = _mm_xor_ps(_mm_mul_ps(share, size), sign);  // negated
            // det's sign bit, which turns the numerators to the sides.
            __m128 const flip = _mm_and_ps(sign, det);
            __m128 const sx = _mm_sub_ps(rx, _mm_loadu_ps(p.ox + h)), sy = _mm_sub_ps(ry, _mm_loadu_ps(p.oy + h)),
                         sz = _mm_sub_ps(rz, _mm_loadu_ps(p.oz + h));
            // The xor with flip negates exactly where det is negative, matching the scalar
            // filter's conditional without a branch.
            __m128 const nu = _mm_xor_ps(
                _mm_add_ps(_mm_add_ps(_mm_mul_ps(sx, px), _mm_mul_ps(sy, py)), _mm_mul_ps(sz, pz)), flip);
            __m128 const qx = _mm_sub_ps(_mm_mul_ps(sy, e1z), _mm_mul_ps(sz, e1y));
            __m128 const qy = _mm_sub_ps(_mm_mul_ps(sz, e1x), _mm_mul_ps(sx, e1z));
            __m128 const qz = _mm_sub_ps(_mm_mul_ps(sx, e1y), _mm_mul_ps(sy, e1x));
            __m128 const nv = _mm_xor_ps(
                _mm_add_ps(_mm_add_ps(_mm_mul_ps(dx, qx), _mm_mul_ps(dy, qy)), _mm_mul_ps(dz, qz)), flip);
            // Ordered comparisons are false for NaN, so a NaN numerator doesn't rule a lane out,
            // just as in FilterScalar.
            __m128 const out = _mm_or_ps(_mm_or_ps(_mm_cmplt_ps(nu, slack), _mm_cmplt_ps(nv, slack)),
                                         _mm_cmplt_ps(_mm_sub_ps(_mm_sub_ps(size, nu), nv), slack));
            __m128 const ok = _mm_andnot_ps(out, _mm_cmpgt_ps(size, minDet));
            // The second half's four bits move up to lanes 4 to 7: a result of 0101 at h = 4 adds
            // 0x50.
            mask |= _mm_movemask_ps(ok) << h;
        }
        lanes[k] = uint8_t(mask);
    }
}

// Eight lanes, where the processor has them. No fused multiply-add: each
// product is rounded, as in the single test.
__attribute__((target("avx2"))) void FilterAVX2(SApplyPacket const* packets, size_t count, CRay const& ray,
                                                uint8_t* lanes)
{
    __m256 const dx = _mm256_set1_ps(ray.direction.x), dy = _mm256_set1_ps(ray.direction.y),
                 dz = _mm256_set1_ps(ray.direction.z);
    __m256 const rx = _mm256_set1_ps(ray.origin.x), ry = _mm256_set1_ps(ray.origin.y),
                 rz = _mm256_set1_ps(ray.origin.z);
    __m256 const minDet = _mm256_set1_ps(VERY_SMALL), share = _mm256_set1_ps(CRay::kSlack);
    __m256 const sign = _mm256_set1_ps(-0.0f);
    for (size_t k = 0; k < count; ++k) {
        SApplyPacket const& p = packets[k];
        // One load takes all eight lanes, so this ties the function to kLanes being 8.
        __m256 const e1x = _mm256_loadu_ps(p.e1x), e1y = _mm256_loadu_ps(p.e1y), e1z = _mm256_loadu_ps(p.e1z);
        __m256 const e2x = _mm256_loadu_ps(p.e2x), e2y = _mm256_loadu_ps(p.e2y), e2z = _mm256_loadu_ps(p.e2z);
        __m256 const px = _mm256_sub_ps(_mm256_mul_ps(dy, e2z), _mm256_mul_ps(dz, e2y));
        __m256 const py = _mm256_sub_ps(_mm256_mul_ps(dz, e2x), _mm256_mul_ps(dx, e2z));
        __m256 const pz = _mm256_sub_ps(_mm256_mul_ps(dx, e2y), _mm256_mul_ps(dy, e2x));
        __m256 const det =
            _mm256_add_ps(_mm256_add_ps(_mm256_mul_ps(e1x, px), _mm256_mul_ps(e1y, py)), _mm256_mul_ps(e1z, pz));
        __m256 const size = _mm256_andnot_ps(sign, det);
        __m256 const slack = _mm256_xor_ps(_mm256_mul_ps(share, size), sign);  // negated
        __m256 const flip = _mm256_and_ps(sign, det);
        __m256 const sx = _mm256_sub_ps(rx, _mm256_loadu_ps(p.ox)), sy = _mm256_sub_ps(ry, _mm256_loadu_ps(p.oy)),
                     sz = _mm256_sub_ps(rz, _mm256_loadu_ps(p.oz));
        __m256 const nu = _mm256_xor_ps(
            _mm256_add_ps(_mm256_add_ps(_mm256_mul_ps(sx, px), _mm256_mul_ps(sy, py)), _mm256_mul_ps(sz, pz)), flip);
        __m256 const qx = _mm256_sub_ps(_mm256_mul_ps(sy, e1z), _mm256_mul_ps(sz, e1y));
        __m256 const qy = _mm256_sub_ps(_mm256_mul_ps(sz, e1x), _mm256_mul_ps(sx, e1z));
        __m256 const qz = _mm256_sub_ps(_mm256_mul_ps(sx, e1y), _mm256_mul_ps(sy, e1x));
        __m256 const nv = _mm256_xor_ps(
            _mm256_add_ps(_mm256_add_ps(_mm256_mul_ps(dx, qx), _mm256_mul_ps(dy, qy)), _mm256_mul_ps(dz, qz)), flip);
        // The OQ predicates are the quiet ordered ones: false on NaN, which gives the same lanes
        // as the narrower filters.
        __m256 const out =
            _mm256_or_ps(_mm256_or_ps(_mm256_cmp_ps(nu, slack, _CMP_LT_OQ), _mm256_cmp_ps(nv, slack, _CMP_LT_OQ)),
                         _mm256_cmp_ps(_mm256_sub_ps(_mm256_sub_ps(size, nu), nv), slack, _CMP_LT_OQ));
        __m256 const ok = _mm256_andnot_ps(out, _mm256_cmp_ps(size, minDet, _CMP_GT_OQ));
        lanes[k] = uint8_t(_mm256_movemask_ps(ok));
    }
}

#endif

using FilterFn = void (*)(SApplyPacket const*, size_t, CRay const&, uint8_t*);

// Null means the width can't be used here, either because the processor lacks it or because no
// such filter exists, as for 2. FilterAVX2 must be reached only through this check, since its
// instructions fault on a processor without AVX2.
FilterFn FilterOfWidth(int width)
{
#if MORVA_X86_LANES
    // Fills in the data __builtin_cpu_supports reads, in case this runs before the runtime's own
    // constructors; repeated calls do no harm.
    __builtin_cpu_init();
    if (width == 8)
        return __builtin_cpu_supports("avx2") ? FilterAVX2 : nullptr;
    if (width == 4)
        return FilterSSE;
#endif
    return width == 1 ? FilterScalar : nullptr;
}

// Tries the widths in descending order, so the first one available is the widest.
FilterFn Widest()
{
    for (int width : {8, 4, 1})
        if (FilterFn filter = FilterOfWidth(width))
            return filter;
    return FilterScalar;
}

} // namespace

void FilterApplyPackets(SApplyPacket const* packets, size_t count, CRay const& ray, uint8_t* lanes)
{
    // Chosen on the first call and kept; the language makes this initialisation happen once even
    // when several threads arrive together.
    static FilterFn const filter = Widest();
    filter(packets, count, ray, lanes);
}

// Looks the filter up on each call instead of caching it, so one process can compare widths on the
// same packets.
bool FilterApplyPacketsAt(int width, SApplyPacket const* packets, size_t count, CRay const& ray, uint8_t* lanes)
{
    FilterFn const filter = FilterOfWidth(width);
    if (filter)
        filter(packets, count, ray, lanes);
    return filter != nullptr;
}
