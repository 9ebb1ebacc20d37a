// The transform widget's record of one mesh point.
#pragma once

#include "foundation/Vec.h"

#include <cstdint>

struct CWidgitVert {
    CVec3 position;
    float weight = 0.0f; // first the distance from the centre, then the falloff
    uint32_t colour = 0;
};
