// Helpers shared by the warp brushes, the curve widget's soft selection and
// texture painting.
#pragma once

#include "foundation/Vec.h"

#include <algorithm>
#include <cmath>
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
