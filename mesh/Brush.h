// Helpers shared by the warp brushes, the curve widget's soft selection and
// texture painting.
#pragma once

#include "foundation/Vec.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

// Brush falloff at normalised distance d (0 at the centre, 1 at the rim) for
// strength k and softness s: a cosine bell that hardens into a plateau as the
// softness grows.
float BrushIntensity(float k, float s, float d);

// Moves a byte value towards target by |trunc((value - target) * w)|, one
// more when w exceeds that step by more than r (a random number in 0..1 from
// the caller, so that small weights still move on average), never past the
// target. Inline: a paint spot runs it three times a texel.
inline void SmoothAdd(unsigned char& value, unsigned char target, float w, float r)
{
    if (value == target)
        return;
    int const diff = int(value) - int(target);
    float const scaled = float(diff) * w;
    if (!std::isfinite(scaled))
        return;
    // A byte never needs more than 255; the cap keeps a huge weight defined.
    float const size = std::fabs(scaled);
    int step = size >= 256.0f ? 256 : int(size);
    if (w - float(step) > r)
        ++step;
    step = std::min(step, std::abs(diff));
    value = static_cast<unsigned char>(diff > 0 ? int(value) - step : int(value) + step);
}

// A byte from a value on the 0..255 scale: truncated, clamped, NaN to 0.
inline unsigned char ClampToByte(float v)
{
    return v >= 255.0f ? 255 : (v > 0.0f ? static_cast<unsigned char>(v) : 0);
}

// The brushes' and bakes' random numbers: cheap, and the same strokes give
// the same bytes.
uint32_t BrushRandom();

// One smoothing step of a texel (4 bytes a texel, pitch bytes a row): each
// of its red, green and blue bytes moves by SmoothAdd, with the fraction and
// dither given, towards the rounded mean of that byte in the four texels jx
// across and jy up and down from it, clamped into rect (left, top, right,
// bottom; right and bottom exclusive). jx and jy are drawn afresh for every
// byte, below jitter (at least 1).
void SmoothTexel(unsigned char* bits, long pitch, long x, long y, long const* rect, long jitter, float fraction,
                 float dither);

// A scratch array of (count, sum) records, reused between calls.
class CTempBufHelper {
public:
    struct Record {
        long count;
        CVec3 sum;
    };

    // The first n records, zeroed. Storage is replaced only when n outgrows it.
    Record* SetSize(long n);

private:
    std::vector<Record> m_records;
};
