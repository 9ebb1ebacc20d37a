#include "mesh/Brush.h"

#include <algorithm>
#include <cmath>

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
