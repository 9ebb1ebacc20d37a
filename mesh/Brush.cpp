/*
 * Shapes a brush's strength over its radius, smooths texture bytes with random dither, and lends
 * out scratch records. The falloff is sampled once per strength and softness, and the curve handed
 * out points into the sampler's own tables, so it must not outlive the sampler or a later request
 * for other values. Smoothing draws its offsets from the shared random state and changes the bytes
 * in place, so texels smoothed later read neighbours already changed.
 */
#include "mesh/Brush.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

float BrushIntensity(float k, float s, float d)
{
    // Softness 0.25 gives e = 0.5: at the centre the bell and the rim term each add k / 2, so the
    // strength there is still k. Softness 0.75 gives 1.5, cubed to 3.375, which flattens the
    // middle.
    float e = 2.0f * s;
    if (e > 1.0f)
        e = e * e * e;
    float const a = std::fabs(d);
    // The usual softness 0.5 (e = 1) needs no power, and a brush of e >= 1
    // has no rim term inside its radius (it adds exactly 0 there).
    float const ae = e == 1.0f ? a : std::pow(a, e);
    float const bell = std::min(e, 1.0f) * k * (std::cos(3.14159265f * ae) + 1.0f) * 0.5f;
    if (e >= 1.0f && a <= 1.0f && std::isfinite(k))
        return bell + 0.0f;
    float const rim = 1.0f - std::pow(a, e + 0.25f);
    return bell + rim * rim * k * std::max(0.0f, 1.0f - e);
}

CBrushFalloff::Curve CBrushFalloff::Get(float k, float s)
{
    // k and s as bits: a NaN brush samples once, not on every spot.
    if (m_table.empty() || std::memcmp(&k, &m_k, sizeof k) != 0 || std::memcmp(&s, &m_s, sizeof s) != 0) {
        m_k = k;
        m_s = s;
        m_table.resize(size_t(kSamples) + 1);
        for (int i = 0; i <= kSamples; ++i)
            m_table[size_t(i)] = BrushIntensity(k, s, float(i) / float(kSamples));
        m_pairs.resize(size_t(kSamples) * 2);
        for (size_t i = 0; i < size_t(kSamples); ++i) {
            m_pairs[2 * i] = m_table[i];
            m_pairs[2 * i + 1] = m_table[i + 1];
        }
    }
    return Curve{m_table.data(), m_pairs.data(), k, s};
}

void SmoothAdd(unsigned char& value, unsigned char target, float w, float r)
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
    // With value 92, target 90 and w 0.25 the step truncates to 0, and one is added in about a
    // quarter of the draws.
    if (w - float(step) > r)
        ++step;
    step = std::min(step, std::abs(diff));
    value = static_cast<unsigned char>(diff > 0 ? int(value) - step : int(value) + step);
}

void SmoothTexel(unsigned char* bits, long pitch, long x, long y, long const* rect, long jitter, float fraction,
                 float dither)
{
    // A jitter of 1 or less makes each offset 0, so a texel inside rect is its own mean and stays.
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
