/*
 * Works out the three RGB channels by reading one hue ramp at angles a third of a circle apart,
 * and goes back by comparing the largest channel with the smallest. Inputs are clamped first in
 * both directions, so the arithmetic sees no value out of range. Greys leave early on both paths,
 * as they have no hue.
 */
#include "render/HSL.h"

namespace {

// Clamped into lo..hi; not-a-number goes to lo.
inline float Clamp(float v, float lo, float hi)
{
    return v > lo ? (v < hi ? v : hi) : lo;
}

// One channel, 0..255.5, from its hue angle in degrees.
float HueToChannel(float m1, float m2, float h)
{
    // The callers' angles run from -120 to 478.5, so one turn either way is enough: 300 + 120
    // becomes 60.
    if (h > 360.0f)
        h -= 360.0f;
    else if (h < 0.0f)
        h += 360.0f;
    float v;
    if (h < 60.0f)
        v = m1 + (m2 - m1) * h / 60.0f;
    else if (h < 180.0f)
        v = m2;
    else if (h < 240.0f)
        v = m1 + (m2 - m1) * (240.0f - h) / 60.0f;
    else
        v = m1;
    return v * 255.0f + 0.5f;
}

}  // namespace

void CHSL::SVector3HSL2SVector4RGB(CVec3 const& hsl, CVec4& rgb)
{
    float const hue = Clamp(hsl.x * 239.0f, 0.0f, 239.0f) * 360.0f / 240.0f;
    float const s = Clamp(hsl.y * 240.0f, 0.0f, 240.0f) / 240.0f;
    float const l240 = Clamp(hsl.z * 240.0f, 0.0f, 240.0f);
    float const l = l240 / 240.0f;
    if (s <= VERY_SMALL) {
        rgb.x = rgb.y = rgb.z = (l * 255.0f + 0.5f) / 255.0f;
        return;
    }
    // The two levels lie evenly around l: s = 1 with l = 0.75 gives m2 = 1 and m1 = 0.5.
    float const m2 = l240 > 120.0f ? s + l - s * l : l * (1.0f + s);
    float const m1 = 2.0f * l - m2;
    rgb.x = HueToChannel(m1, m2, hue + 120.0f) / 255.0f;
    rgb.y = HueToChannel(m1, m2, hue) / 255.0f;
    rgb.z = HueToChannel(m1, m2, hue - 120.0f) / 255.0f;
}

void CHSL::SVector4RGB2SVector3HSL(CVec4 const& rgb, CVec3& hsl)
{
    float const r = Clamp(rgb.x * 255.0f, 0.0f, 255.0f);
    float const g = Clamp(rgb.y * 255.0f, 0.0f, 255.0f);
    float const b = Clamp(rgb.z * 255.0f, 0.0f, 255.0f);
    float const mx = r > g ? (r > b ? r : b) : (g > b ? g : b);
    float const mn = r < g ? (r < b ? r : b) : (g < b ? g : b);
    float const sum = mx + mn;
    hsl.z = float(int(sum * 240.0f / 510.0f + 0.5f) % 256) / 240.0f;
    // Returning here also keeps d and the saturation's divisor from being zero below.
    if (mn == mx) {
        hsl.x = 160.0f / 239.0f;
        hsl.y = 0.0f;
        return;
    }
    float const d = mx - mn;
    float const s240 = d / (sum <= 255.0f ? sum : 510.0f - sum) * 240.0f + 0.5f;
    float h240;
    // Red sits at 0, green at 80 and blue at 160, with 40 units to either side; full red with full
    // blue gives -40, wrapped to 200.
    if (r == mx)
        h240 = (g - b) / d * 40.0f;
    else if (g == mx)
        h240 = ((b - r) / d + 2.0f) * 40.0f;
    else
        h240 = ((r - g) / d + 4.0f) * 40.0f;
    if (h240 > 240.0f)
        h240 -= 240.0f;
    else if (h240 < 0.0f)
        h240 += 240.0f;
    hsl.x = (h240 + 0.5f) / 239.0f;
    hsl.y = float(int(s240) % 256) / 240.0f;
}

void CHSL::SVector4BGR2SVector3HSL(CVec4 const& bgr, CVec3& hsl)
{
    SVector4RGB2SVector3HSL(CVec4(bgr.z, bgr.y, bgr.x, bgr.w), hsl);
}
