// Fixed-function helpers: the items' two-texture drawing, and the outlines
// of the window's own overlays.
#pragma once

#include "foundation/WinGeometry.h"

class SGLTexture;

// Unit 0 takes texture0 and unit 1 texture1, both enabled and modulating, so
// the vertex colour is multiplied by the first and then by the second. Unit 2
// gets 2D texturing off, and unit 0 is the active unit afterwards. A null
// texture leaves its unit with no texture bound.
void SetupMultiTexture(SGLTexture* texture0, SGLTexture* texture1);

// Turns the current view's right and up vectors through angle radians in
// their own plane and makes them the light texture's axes
// (g_LightRightVector, g_LightUpVector).
void SetLightVecs(float angle);

// A one-pixel outline just inside the rectangle, in the current colour, over
// a pixel projection with y downwards.
void DrawRectOutline(CRect const& r);
