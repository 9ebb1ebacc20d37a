// Helpers shared by the warp brushes, the curve widget's soft selection and
// texture painting.
#pragma once

#include "foundation/Vec.h"

#include <cstdint>
#include <vector>

// Brush falloff at normalised distance d (0 at the centre, 1 at the rim) for
// strength k and softness s: a cosine bell that hardens into a plateau as the
// softness grows.
float BrushIntensity(float k, float s, float d);

// BrushIntensity of one strength and softness for d in 0..1, from samples
// with a straight line between them (within a few millionths), for loops
// that ask it for every texel of a spot. Near the centre, where a soft
// brush's power bends too sharply for the samples, it is exact.
class CBrushFalloff {
public:
    // Sample count over 0..1 (the table holds one more), and the samples
    // below which the curve is computed exactly.
    static constexpr int kSamples = 4096;
    static constexpr int kExactBelow = 64;

    // The samples of one curve; a copy for a loop's locals.
    struct Curve {
        float const* table;
        // Sample i and i + 1 side by side at pairs[2 i], for one 8-byte load.
        float const* pairs;
        float k, s;
        float operator()(float d) const
        {
            float const t = d * float(kSamples);
            if (!(t >= float(kExactBelow)) || !(t < float(kSamples)))
                return BrushIntensity(k, s, d);
            int const i = int(t);
            float const f = t - float(i);
            return table[i] + f * (table[i + 1] - table[i]);
        }
    };

    // The curve of strength k and softness s, sampled again only when they
    // changed.
    Curve Get(float k, float s);

private:
    float m_k = 0.0f, m_s = 0.0f;
    std::vector<float> m_table;
    std::vector<float> m_pairs;
};

// Moves a byte value towards target by |trunc((value - target) * w)|, one
// more when w exceeds that step by more than r (a random number in 0..1 from
// the caller, so that small weights still move on average), never past the
// target.
void SmoothAdd(unsigned char& value, unsigned char target, float w, float r);

// A byte from a value on the 0..255 scale: truncated, clamped, NaN to 0.
inline unsigned char ClampToByte(float v)
{
    return v >= 255.0f ? 255 : (v > 0.0f ? static_cast<unsigned char>(v) : 0);
}

// The brushes' and bakes' random numbers: cheap, and the same strokes give
// the same bytes. A loop that draws thousands steps a local copy of the
// state with NextBrushRandom and stores it back, so that it stays in a
// register while the loop writes bytes.
inline uint32_t gBrushRandomState = 0x2545F491u;
inline uint32_t NextBrushRandom(uint32_t& state)
{
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return state;
}
inline uint32_t BrushRandom() { return NextBrushRandom(gBrushRandomState); }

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
