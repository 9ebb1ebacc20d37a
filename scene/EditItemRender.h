// How edit items draw: the render-state helpers around CEditItem::Render and
// DrawGL (defined in EditItemRender.cpp with the box markings), and small
// geometry helpers the items share.
#pragma once

#include "foundation/Matrix.h"
#include "foundation/Vec.h"

#include <cstdint>

// Bits of the flags word PrepEffect, SyncEffect and SetupLightMatrix take.
enum : uint32_t {
    ERD_MIRRORED = 1,  // the drawing is the mirrored copy
};

// The twelve box edges as corner pairs. Corner i takes the minimum in x when
// bit 0 of i is set (else the maximum), in y for bit 1, in z for bit 2.
extern uint16_t const BOX_INDICES[24];
// Corner i of the box (min, max) by the rule above.
CVec3 BoxCorner(CVec3 const& min, CVec3 const& max, int i);

// Alpha blending off, alpha test on (greater than 128), blending source alpha
// over one minus source alpha, depth test and writes on, depth bias 0.
void SetDefaultRenderStates();
// Clockwise culling when exactly one of the two holds, else counter-clockwise:
// a mirror and a back side each turn the winding over.
void SetCulling(bool mirrored, bool backSide);
// The light-texture matrix: a turn about z by angle, then scaled by
// (0.5, 0.5, 1) and moved by (0.5, 0.5, 0); mirrored in x for a mirrored
// drawing. Handed to the effect under name only while shaders are on.
CMat4 LightMatrix(float angle, uint32_t flags);
void SetupLightMatrix(char const* name, float angle, uint32_t flags);

// The unit normal of the triangle (a, b, c): normalise((c - b) x (a - b));
// zero for a degenerate triangle.
CVec3 Norm(CVec3 const& a, CVec3 const& b, CVec3 const& c);
void Norm(CVec3* out, CVec3 const& a, CVec3 const& b, CVec3 const& c);
// (p, 1) * m with w dropped: the translation row is added, nothing divided.
CVec3 TransformPt(CMat4 const& m, CVec3 const& p);
