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
