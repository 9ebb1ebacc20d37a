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
    float const bell = std::min(e, 1.0f) * k * (std::cos(3.14159265f * std::pow(a, e)) + 1.0f) * 0.5f;
    float const rim = 1.0f - std::pow(a, e + 0.25f);
    return bell + rim * rim * k * std::max(0.0f, 1.0f - e);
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
    if (w - float(step) > r)
        ++step;
    step = std::min(step, std::abs(diff));
    value = static_cast<unsigned char>(diff > 0 ? int(value) - step : int(value) + step);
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
