// The paint box's strokes, spots and fills on the locked target (4 bytes a
// texel: red, green, blue, alpha; row 0 at v = 0).
#include "mesh/ImagePaintBox.h"

#include "foundation/Trace.h"
#include "mesh/Brush.h"
#include "mesh/EditQMesh.h"
#include "render/GLDevice.h"
#include "scene/EditItem.h"
#include "scene/MorvaPrimBase.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace {

// A spot moves each byte this fraction of the brush weight per pass.
constexpr float kSpotRate = 0.25f;
// Half the curvature window, in UV.
constexpr float kCurvatureReach = 0.02f;

float Wrap01(float v)
{
    float f = v - std::floor(v);
    return f < 1.0f ? f : 0.0f;  // -1e-9 wraps to just below 1, then rounds to 1
}

long Trunc(float v)
{
    return std::isfinite(v) ? long(std::clamp(v, -1.0e9f, 1.0e9f)) : 0;
}

unsigned char UnitByte(float v)
{
    return ClampToByte((v * 0.5f + 0.5f) * 255.0f);
}

// SmoothAdd for a weight w in 0..1 and r >= 0, as a value, with no branch
// on the bytes (a spot's mixed texels would mispredict them). The dither's
// extra step can only come where the truncated step is 0, so it is given
// once for the texel's three bytes: bonus is w > r.
unsigned char SmoothAddUnit(unsigned char value, unsigned char target, float w, bool bonus)
{
    int const diff = int(value) - int(target);
    int const size = std::abs(diff);
    int step = int(float(size) * w);
    step += int(step == 0 && bonus);
    step = std::min(step, size);
    return static_cast<unsigned char>(int(value) - (diff > 0 ? step : -step));
}

// A spot's dither comes from kLanes xorshift sequences side by side, each
// stepped once for every kLanes texels of a row: one serial sequence would
// chain every texel to the one before it. Texel i of a group of kLanes
// takes lane i.
constexpr int kLanes = 8;

struct SDitherLanes {
    uint32_t state[kLanes];

    // Seeds from kLanes steps of the shared sequence, each scrambled so that
    // the lanes are not the same sequence a step apart.
    explicit SDitherLanes(uint32_t& shared)
    {
        for (int i = 0; i < kLanes; ++i) {
            uint32_t x = NextBrushRandom(shared);
            x ^= x >> 16;
            x *= 0x7FEB352Du;
            x ^= x >> 15;
            x *= 0x846CA68Bu;
            x ^= x >> 16;
            state[i] = x != 0 ? x : 0x9E3779B9u + uint32_t(i);  // xorshift stays at 0
        }
    }
};

// The top 24 bits of a random number as a dither in 0..1.
constexpr float kDitherScale = 1.0f / 16777216.0f;

float Dither(uint32_t random)
{
    return float(random >> 8) * kDitherScale;
}

// What a spot paints with: the brush curve, the circle and the colour.
struct SPaintSpot {
    CBrushFalloff::Curve falloff;
    float cx, radius;
    unsigned char rgb[3];
};

void PaintTexel(SPaintSpot const& spot, unsigned char* texel, float dist, float dither)
{
    float const fraction = std::fabs(spot.falloff(dist) * kSpotRate);
    if (fraction <= 1.0f) {
        bool const bonus = fraction > dither;
        for (int c = 0; c < 3; ++c)
            texel[c] = SmoothAddUnit(texel[c], spot.rgb[c], fraction, bonus);
        return;
    }
    for (int c = 0; c < 3; ++c)
        SmoothAdd(texel[c], spot.rgb[c], fraction, dither);
}

// Texels [x0, x0 + n) of a row (n at most kLanes) after the lanes stepped.
void PaintGroup(SPaintSpot const& spot, unsigned char* row, long x0, int n, float dy2, uint32_t const* random)
{
    for (int i = 0; i < n; ++i) {
        float const dx = float(x0 + i) - spot.cx;
        float const dist = std::sqrt(dx * dx + dy2) / spot.radius;
        if (dist < 1.0f)
            PaintTexel(spot, row + (x0 + i) * 4, dist, Dither(random[i]));
    }
}

void StepLanes(SDitherLanes& lanes)
{
    for (uint32_t& x : lanes.state)
        NextBrushRandom(x);
}

void PaintRow(SPaintSpot const& spot, unsigned char* row, long left, long right, float dy2, SDitherLanes& lanes)
{
    for (long x0 = left; x0 < right; x0 += kLanes) {
        StepLanes(lanes);
        PaintGroup(spot, row, x0, int(std::min<long>(kLanes, right - x0)), dy2, lanes.state);
    }
}

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define MORVA_PAINT_AVX2 1

// PaintRow eight texels to an instruction, with the same bytes. A group
// holding the curve's exact centre or a weight past 1 goes to PaintGroup.
__attribute__((target("avx2"))) void PaintRowAvx2(SPaintSpot const& spot, unsigned char* row, long left, long right,
                                                  float dy2, SDitherLanes& lanes)
{
    __m256i const iota = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    __m256i const byteMask = _mm256_set1_epi32(0xFF);
    __m256i const one = _mm256_set1_epi32(1);
    __m256i const all = _mm256_set1_epi32(-1);
    __m256 const cx = _mm256_set1_ps(spot.cx), radius = _mm256_set1_ps(spot.radius), dy2v = _mm256_set1_ps(dy2);
    __m256 const unit = _mm256_set1_ps(1.0f), rate = _mm256_set1_ps(kSpotRate);
    __m256 const samples = _mm256_set1_ps(float(CBrushFalloff::kSamples));
    __m256 const exactBelow = _mm256_set1_ps(float(CBrushFalloff::kExactBelow));
    __m256 const absMask = _mm256_castsi256_ps(_mm256_set1_epi32(0x7FFFFFFF));
    __m256 const ditherScale = _mm256_set1_ps(kDitherScale);
    __m256i const target[3] = {_mm256_set1_epi32(spot.rgb[0]), _mm256_set1_epi32(spot.rgb[1]),
                               _mm256_set1_epi32(spot.rgb[2])};
    float const* const pairs = spot.falloff.pairs;
    __m256i random = _mm256_loadu_si256(reinterpret_cast<__m256i const*>(lanes.state));
    for (long x0 = left; x0 < right; x0 += kLanes) {
        random = _mm256_xor_si256(random, _mm256_slli_epi32(random, 13));
        random = _mm256_xor_si256(random, _mm256_srli_epi32(random, 17));
        random = _mm256_xor_si256(random, _mm256_slli_epi32(random, 5));
        int const n = int(std::min<long>(kLanes, right - x0));
        __m256i const valid = n == kLanes ? all : _mm256_cmpgt_epi32(_mm256_set1_epi32(n), iota);
        __m256 const dx = _mm256_sub_ps(_mm256_cvtepi32_ps(_mm256_add_epi32(_mm256_set1_epi32(int(x0)), iota)), cx);
        __m256 const dist = _mm256_div_ps(_mm256_sqrt_ps(_mm256_add_ps(_mm256_mul_ps(dx, dx), dy2v)), radius);
        __m256 const inside =
            _mm256_and_ps(_mm256_cmp_ps(dist, unit, _CMP_LT_OQ), _mm256_castsi256_ps(valid));
        int const insideBits = _mm256_movemask_ps(inside);
        if (insideBits == 0)
            continue;
        __m256 const t = _mm256_mul_ps(dist, samples);
        __m256 const sampled = _mm256_and_ps(inside, _mm256_cmp_ps(t, exactBelow, _CMP_GE_OQ));
        // Unsampled lanes read sample 0 and are not used.
        __m256i const index = _mm256_cvttps_epi32(t);
        __m256i const safe = _mm256_and_si256(index, _mm256_castps_si256(sampled));
        __m256 const f = _mm256_sub_ps(t, _mm256_cvtepi32_ps(index));
        __m256 const low = _mm256_castsi256_ps(_mm256_i32gather_epi64(
            reinterpret_cast<long long const*>(pairs), _mm256_castsi256_si128(safe), 8));
        __m256 const high = _mm256_castsi256_ps(_mm256_i32gather_epi64(
            reinterpret_cast<long long const*>(pairs), _mm256_extracti128_si256(safe, 1), 8));
        __m256 const a = _mm256_castpd_ps(_mm256_permute4x64_pd(
            _mm256_castps_pd(_mm256_shuffle_ps(low, high, _MM_SHUFFLE(2, 0, 2, 0))), _MM_SHUFFLE(3, 1, 2, 0)));
        __m256 const b = _mm256_castpd_ps(_mm256_permute4x64_pd(
            _mm256_castps_pd(_mm256_shuffle_ps(low, high, _MM_SHUFFLE(3, 1, 3, 1))), _MM_SHUFFLE(3, 1, 2, 0)));
        __m256 const weight = _mm256_add_ps(a, _mm256_mul_ps(f, _mm256_sub_ps(b, a)));
        __m256 const fraction = _mm256_and_ps(_mm256_mul_ps(weight, rate), absMask);
        __m256 const unitFraction = _mm256_and_ps(sampled, _mm256_cmp_ps(fraction, unit, _CMP_LE_OQ));
        if (_mm256_movemask_ps(unitFraction) != insideBits) {
            alignas(32) uint32_t r[kLanes];
            _mm256_store_si256(reinterpret_cast<__m256i*>(r), random);
            PaintGroup(spot, row, x0, n, dy2, r);
            continue;
        }
        __m256i* const at = reinterpret_cast<__m256i*>(row + x0 * 4);
        __m256i const texels = n == kLanes ? _mm256_loadu_si256(at) : _mm256_maskload_epi32(reinterpret_cast<int const*>(at), valid);
        __m256 const dither = _mm256_mul_ps(_mm256_cvtepi32_ps(_mm256_srli_epi32(random, 8)), ditherScale);
        __m256i const bonus = _mm256_and_si256(_mm256_castps_si256(_mm256_cmp_ps(fraction, dither, _CMP_GT_OQ)), one);
        // Each byte stays in 0..255 as it moves, so the texels take their
        // three signed steps in one subtraction with no borrow between bytes.
        __m256i steps = _mm256_setzero_si256();
        for (int c = 0; c < 3; ++c) {
            __m256i const value = _mm256_and_si256(_mm256_srli_epi32(texels, 8 * c), byteMask);
            __m256i const diff = _mm256_sub_epi32(value, target[c]);
            __m256i const size = _mm256_abs_epi32(diff);
            // The dither's step lifts a truncated 0 to 1: a max, as steps are >= 0.
            __m256i step = _mm256_cvttps_epi32(_mm256_mul_ps(_mm256_cvtepi32_ps(size), fraction));
            step = _mm256_min_epi32(_mm256_max_epi32(step, bonus), size);
            steps = _mm256_add_epi32(steps, _mm256_slli_epi32(_mm256_sign_epi32(step, diff), 8 * c));
        }
        __m256i const painted = _mm256_blendv_epi8(texels, _mm256_sub_epi32(texels, steps), _mm256_castps_si256(inside));
        if (n == kLanes)
            _mm256_storeu_si256(at, painted);
        else
            _mm256_maskstore_epi32(reinterpret_cast<int*>(at), valid, painted);
    }
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(lanes.state), random);
}

bool HasAvx2()
{
    static bool const has = __builtin_cpu_supports("avx2");
    return has;
}
#endif

// The FillNormals sweep of a quad mesh writes through these.
CImagePaintBox* s_normalTarget = nullptr;

void WriteNormalTexel(CPoint const& texel, CVec3 const&, CVec3 const& n)
{
    CImagePaintBox& box = *s_normalTarget;
    unsigned char* t = box.bits + texel.y * box.pitch + texel.x * 4;
    t[0] = UnitByte(n.z);
    t[1] = UnitByte(n.y);
    t[2] = UnitByte(n.x);
    t[3] = 255;
}

} // namespace

CVec2 CImagePaintBox::WindowUV(CVec2 const& uv) const
{
    return CVec2(Wrap01(uv.x * uvScale.x + uvOffset.x), Wrap01(uv.y * uvScale.y + uvOffset.y));
}

bool CImagePaintBox::SpotRect(CVec2 const& uv, long mode, long* rect) const
{
    if (!target || mode < 0 || mode > PAINT_MODE_SMOOTH || !std::isfinite(uv.x) || !std::isfinite(uv.y))
        return false;
    CVec2 const w = WindowUV(uv);
    long const r = long(brushes[mode].y / 2.0f + 2.0f);
    long const cx = Trunc(w.x * float(width)), cy = Trunc(w.y * float(height));
    rect[0] = std::max(cx - r, paintRect[0]);
    rect[1] = std::max(cy - r, paintRect[1]);
    rect[2] = std::min(cx + r, paintRect[2]);
    rect[3] = std::min(cy + r, paintRect[3]);
    return rect[0] < rect[2] && rect[1] < rect[3];
}

bool CImagePaintBox::PaintStroke(CVec2 const& a, CVec2 const& b, long mode)
{
    CVec2 const d = b - a;
    float length = std::sqrt(d.x * d.x + d.y * d.y);
    if (!(length <= kMaxSegment))
        return false;
    if (strokeCarry >= length) {
        strokeCarry -= length;
        return false;
    }
    float const spacing = strokeSpacing > 0.0f ? strokeSpacing : kMaxSegment;
    CVec2 const dir = d * (1.0f / length);
    CVec2 p = a;
    if (strokeCarry > 0.0f) {
        p += dir * strokeCarry;
        length -= strokeCarry;
    }
    long const n = long(length / spacing);
    // The carry is what is left to travel to the next spot.
    strokeCarry = spacing - (length - float(n) * spacing);

    long rect[4] = {width, height, 0, 0};
    for (long i = 0; i <= n; ++i) {
        long spot[4];
        if (SpotRect(p + dir * (float(i) * spacing), mode, spot)) {
            rect[0] = std::min(rect[0], spot[0]);
            rect[1] = std::min(rect[1], spot[1]);
            rect[2] = std::max(rect[2], spot[2]);
            rect[3] = std::max(rect[3], spot[3]);
        }
    }
    if (!LockTarget(rect))
        return true;
    for (long i = 0; i <= n; ++i)
        PaintSpot(p + dir * (float(i) * spacing), mode);
    UnlockTarget();
    return true;
}

void CImagePaintBox::PaintSpot(CVec2 const& uv, long mode)
{
    long rect[4];
    if (!bits || !SpotRect(uv, mode, rect))
        return;
    CVec2 const w = WindowUV(uv);
    CVec4 const& brush = brushes[mode];
    float const radius = brush.y / 2.0f;
    float const cx = w.x * float(width), cy = w.y * float(height);
    CBrushFalloff::Curve const falloff = spotFalloff.Get(brush.x, brush.z);
    unsigned char* const texels = bits;
    long const rowBytes = pitch;
    float const r2 = radius * radius;
    // Each row's chord, a texel wider on each side than any texel inside
    // the circle (dist < 1, tested per texel).
    auto forRows = [&](auto&& paintRow) {
        for (long y = rect[1]; y < rect[3]; ++y) {
            float const dy = float(y) - cy;
            float const dy2 = dy * dy;
            float const half = std::sqrt(std::max(r2 - dy2, 0.0f)) + 1.0f;
            long const left = std::max(rect[0], Trunc(std::floor(cx - half)));
            long const right = std::min(rect[2], Trunc(std::ceil(cx + half)) + 1);
            if (left < right)
                paintRow(texels + y * rowBytes, left, right, y, dy2);
        }
    };
    if (mode == PAINT_MODE_PAINT) {
        unsigned long const colour = paintColour.ToDWORD();
        SPaintSpot const spot{falloff,
                              cx,
                              radius,
                              {static_cast<unsigned char>(colour >> 16), static_cast<unsigned char>(colour >> 8),
                               static_cast<unsigned char>(colour)}};
        SDitherLanes lanes(gBrushRandomState);
#ifdef MORVA_PAINT_AVX2
        if (gPaintSpotVector && HasAvx2()) {
            forRows([&](unsigned char* row, long left, long right, long, float dy2) {
                PaintRowAvx2(spot, row, left, right, dy2, lanes);
            });
            return;
        }
#endif
        forRows([&](unsigned char* row, long left, long right, long, float dy2) {
            PaintRow(spot, row, left, right, dy2, lanes);
        });
        return;
    }
    long const jitter = long(radius + 2.0f) / 4 + 2;
    forRows([&](unsigned char*, long left, long right, long y, float dy2) {
        for (long x = left; x < right; ++x) {
            float const dx = float(x) - cx;
            float const dist = std::sqrt(dx * dx + dy2) / radius;
            if (!(dist < 1.0f))
                continue;
            float const dither = float(BrushRandom() % 100u) * float(BrushRandom() % 100u) * 0.0001f;
            SmoothTexel(texels, rowBytes, x, y, paintRect, jitter, falloff(dist) * kSpotRate, dither);
        }
    });
}

void CImagePaintBox::GetDropperColour(CVec2 const& uv)
{
    if (!target || width < 1 || height < 1)
        return;
    long const nothing[4] = {0, 0, 0, 0};
    if (!LockTarget(nothing))
        return;
    long const x = std::clamp(Trunc((uv.x * uvScale.x + uvOffset.x) * float(width)), 0L, width - 1);
    long const y = std::clamp(Trunc((uv.y * uvScale.y + uvOffset.y) * float(height)), 0L, height - 1);
    unsigned char const* t = bits + y * pitch + x * 4;
    paintColour = CVec4(t[0] / 255.0f, t[1] / 255.0f, t[2] / 255.0f, t[3] / 255.0f);
    UnlockTarget();
}

void CImagePaintBox::FloodFillImage()
{
    if (!LockTarget(paintRect))
        return;
    unsigned long const colour = paintColour.ToDWORD();
    unsigned char const rgb[3] = {static_cast<unsigned char>(colour >> 16), static_cast<unsigned char>(colour >> 8),
                                  static_cast<unsigned char>(colour)};
    for (long y = paintRect[1]; y < paintRect[3]; ++y) {
        unsigned char* t = bits + y * pitch + paintRect[0] * 4;
        for (long x = paintRect[0]; x < paintRect[2]; ++x, t += 4) {
            t[0] = rgb[0];
            t[1] = rgb[1];
            t[2] = rgb[2];
        }
    }
    UnlockTarget();
}

void CImagePaintBox::FillNormals()
{
    CEditItem* item = PaintableSelection();
    auto* mesh = dynamic_cast<CEditQMesh*>(item);
    CMorvaPrimBase* prim = item && !mesh ? item->GetMorvaPrim() : nullptr;
    if ((!mesh && !prim) || !LockTarget())
        return;
    s_normalTarget = this;
    if (mesh) {
        // A quad mesh has no UV lookup: its faces' sweep visits the texels
        // they cover, and the others keep their colour.
        CPoint size(width, height);
        mesh->BeginIterateUVPoints(size, WriteNormalTexel);
    } else {
        for (long y = 0; y < height; ++y)
            for (long x = 0; x < width; ++x) {
                CVec3 position, n;
                CVec2 const uv(float(x) / float(width), float(y) / float(height));
                if (prim->LookupFromUVMorva(uv, &position, &n, false))
                    WriteNormalTexel(CPoint(x, y), position, n);
            }
    }
    s_normalTarget = nullptr;
    UnlockTarget();
}

void CImagePaintBox::FillCurvature()
{
    CEditItem* item = PaintableSelection();
    if (!item || !target)
        return;
    if (dynamic_cast<CEditQMesh*>(item)) {
        CX_Trace("PaintBox: curvature needs a UV lookup, which a quad mesh does not have");
        return;
    }
    CMorvaPrimBase* prim = item->GetMorvaPrim();
    if (!prim || !LockTarget())
        return;
    for (long y = 0; y < height; ++y)
        for (long x = 0; x < width; ++x) {
            float const u = float(x) / float(width), v = float(y) / float(height);
            CVec2 const start(std::max(0.0f, u - kCurvatureReach), std::max(0.0f, v - kCurvatureReach));
            CVec2 const size(std::min(1.0f, u + kCurvatureReach) - start.x,
                             std::min(1.0f, v + kCurvatureReach) - start.y);
            CVec3 centre, normal, unused;
            if (!prim->LookupFromUVMorva(start + size * 0.5f, &centre, &normal, false))
                continue;
            CVec3 sum;
            float spread = 0.0f;
            for (int r = 0; r < 3; ++r)
                for (int c = 0; c < 3; ++c) {
                    if (r == 1 && c == 1)
                        continue;
                    CVec3 p;
                    prim->LookupFromUVMorva(start + CVec2(float(c) * size.x / 2, float(r) * size.y / 2), &p,
                                            &unused, false);
                    sum += p;
                    CVec3 const d = p - centre;
                    spread += std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
                }
            // A flat or collapsed window has no spread: no curvature.
            float curvature = 0.0f;
            if (spread > 0.0f) {
                CVec3 const k = (centre - sum * 0.125f) * (8.0f / spread);
                curvature = k.x * normal.x + k.y * normal.y + k.z * normal.z;
            }
            unsigned char const g = UnitByte(curvature);
            unsigned char* t = bits + y * pitch + x * 4;
            t[0] = t[1] = t[2] = g;
            t[3] = 255;
        }
    UnlockTarget();
}
