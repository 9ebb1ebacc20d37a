// The render map: every quad mesh seen along the world x axis, splatted
// into a depth image and a normal image. Nothing is written to disk yet.
#pragma once

#include "foundation/Geometry.h"
#include "foundation/SString.h"
#include "foundation/Vec.h"
#include "foundation/WinGeometry.h"
#include "mesh/UVRaster.h"
#include "render/Image.h"

// A render-map sample: uv, mapped position (pixel x, pixel y, depth) and
// mapped normal.
using RMP = SUVSample;

extern CPoint gRM_Dim;
extern CImageF gRM_Z;    // depth; kRM_EmptyDepth where nothing was plotted
extern CImageF gRM_Norm; // -n.x, -n.y, depth
extern AABB3 gRM_Bounds;

constexpr long kRM_Side = 512;
constexpr float kRM_EmptyDepth = -1000.0f;

// Sizes the images on first use and clears them.
void RMapBegin();
// Writes nothing: the output format is not settled.
void RMapEnd(SString const& path);
// World position to (pixel x, pixel y, depth); extends the bounds.
CVec3 RM_Pos(CVec3 const& p);
CVec3 RM_Norm(CVec3 const& n);
void RM_DoQuad(RMP const& a, RMP const& b, RMP const& c, RMP const& d);
void RM_DoTri(RMP const& a, RMP const& b, RMP const& c);
// The nearer sample (greater depth) wins; x and y are clamped to the image.
void RM_Plot(long x, long y, float depth, CVec3 const& n);
