// Small ray marchers through a solid's bits and the debugging views of a
// solid: a depth image of its rows and a point-splat picture of its voxels.
#pragma once

#include "solid/Solid.h"

#include <cstdint>

class CImageF;
class CImageRGB;
class CMat4;

// The side of RenderFull's square picture, in pixels.
constexpr int RENDER_SIZE = 256;
// Set, RenderFull draws one pixel a voxel and skips the splats.
extern bool gQuick;

// The distance (1 to 63) up in z to the first set cell above (x, y, z), or
// -1 when there is none within reach.
int March(const CSolid& solid, long x, long y, long z);
// Steps by (dx, dy, dz) at most 16 times: the steps taken before the one
// that lands in a set cell (0 when the first does), or -1.
int DMarch(const CSolid& solid, long x, long y, long z, long dx, long dy, long dz);
// The first set bit of a row of width bits (bit 0 of each byte first), or
// width when none is.
long ScanRow(const uint8_t* row, long width);

// One pixel a grid row: depth pixels wide, height high, at (z, y).
// Grey is how far in x the row's first set cell lies (empty rows white).
void Render(CImageRGB& image, const CSolid& solid);
// The same as a height: width - the first set cell (0 for empty rows).
// The image must have one channel.
void RenderHeight(CImageF& image, const CSolid& solid);
// A RENDER_SIZE square view of the voxels, each placed relative to the
// grid's centre and moved by view; the eye looks down -z with the given
// half-angle of view. colour gets the voxel colours over grey, normals (3
// channels) the facing of each pixel's voxel, (0, 0, -1) toward the eye.
void RenderFull(CImageRGB& colour, CImageF& normals, const CSolid& solid, const CMat4& view, float fov);
