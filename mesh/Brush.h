// Helpers shared by the warp brushes, the curve widget's soft selection and
// texture painting.
#pragma once

#include "foundation/Vec.h"

#include <vector>

// Brush falloff at normalised distance d (0 at the centre, 1 at the rim) for
// strength k and softness s: a cosine bell that hardens into a plateau as the
// softness grows.
float BrushIntensity(float k, float s, float d);

// Moves a byte value towards target by |trunc((value - target) * w)|, one
// more when w exceeds that step by more than r (a random number in 0..1 from
// the caller, so that small weights still move on average), never past the
// target.
void SmoothAdd(unsigned char& value, unsigned char target, float w, float r);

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
