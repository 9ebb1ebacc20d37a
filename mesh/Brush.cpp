#include "mesh/Brush.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

float BrushIntensity(float k, float s, float d)
{
    float e = 2.0f * s;
    if (e > 1.0f)
        e = e * e * e;
    float const a = std::fabs(d);
    // Every texel of a spot and every point of a dab comes here: the common
    // softness 0.5 (e = 1) needs no power, and a brush without a rim term
    // inside its radius adds exactly 0.
    float const ae = e == 1.0f ? a : std::pow(a, e);
    float const bell = std::min(e, 1.0f) * k * (std::cos(3.14159265f * ae) + 1.0f) * 0.5f;
    if (1.0f - e <= 0.0f && a <= 1.0f && std::isfinite(k))
        return bell + 0.0f;
    float const rim = 1.0f - std::pow(a, e + 0.25f);
    return bell + rim * rim * k * std::max(0.0f, 1.0f - e);
}

uint32_t BrushRandom()
{
    static uint32_t state = 0x2545F491u;
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return state;
}

void SmoothTexel(unsigned char* bits, long pitch, long x, long y, long const* rect, long jitter, float fraction,
                 float dither)
{
    uint32_t const range = uint32_t(std::max(jitter, 1L));
    unsigned char* texel = bits + y * pitch + x * 4;
    for (int c = 0; c < 3; ++c) {
        long const jx = long(BrushRandom() % range), jy = long(BrushRandom() % range);
        long const down = std::min(y + jy, rect[3] - 1), up = std::max(y - jy, rect[1]);
        long const right = std::min(x + jx, rect[2] - 1), left = std::max(x - jx, rect[0]);
        int const sum = bits[down * pitch + x * 4 + c] + bits[up * pitch + x * 4 + c] +
                        bits[y * pitch + right * 4 + c] + bits[y * pitch + left * 4 + c];
        SmoothAdd(texel[c], static_cast<unsigned char>((sum + 2) / 4), fraction, dither);
    }
}

CTempBufHelper::Record* CTempBufHelper::SetSize(long n)
{
    if (n <= 0)
        return nullptr;
    if (static_cast<size_t>(n) > m_records.size())
        m_records.assign(static_cast<size_t>(n), Record{0, CVec3(0.0f, 0.0f, 0.0f)});
    else
        std::fill_n(m_records.begin(), n, Record{0, CVec3(0.0f, 0.0f, 0.0f)});
    return m_records.data();
}
