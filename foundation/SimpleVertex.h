// The vertex record of the triangle meshes: fourteen floats, no padding.
// It lives down here because the trace triangles point at it.
#pragma once

#include "foundation/Vec.h"

struct SIMPLEVERTEX {
    CVec3 position;
    CVec3 normal;
    CVec2 uv;
    CVec3 backupPosition;
    CVec3 backupNormal;

    SIMPLEVERTEX() : position(g_ZeroVector), normal(g_UpVector) {}
    SIMPLEVERTEX(const CVec3& p, const CVec3& n) : position(p), normal(n) {}
    // uvA is not stored: callers pass the second channel's coordinate as uvB.
    SIMPLEVERTEX(const CVec3& p, const CVec3& n, const CVec2& uvA, const CVec2& uvB)
        : position(p), normal(n), uv(uvB)
    {
        (void)uvA;
    }
};

static_assert(sizeof(SIMPLEVERTEX) == 14 * sizeof(float), "SIMPLEVERTEX is fourteen packed floats");
