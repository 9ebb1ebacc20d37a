// Conversions between RGB and hue, saturation and lightness, all 0..1, on the
// 0-240 scale of the colour pickers.
#pragma once

#include "foundation/Vec.h"

class CHSL {
public:
    // Writes x, y, z (red, green, blue); w is left as it was.
    static void SVector3HSL2SVector4RGB(CVec3 const& hsl, CVec4& rgb);
    static void SVector4RGB2SVector3HSL(CVec4 const& rgb, CVec3& hsl);
    // The same from a colour held blue first.
    static void SVector4BGR2SVector3HSL(CVec4 const& bgr, CVec3& hsl);
};
