// Improved gradient noise and the banded noise the voxel solids threshold.
#pragma once

struct CVec3;

// Fills the doubled permutation table. The table is already filled when the
// program starts; calling this again changes nothing.
void InitNoise3D();
// Gradient noise at (x, y, z): 0 at integer points, roughly -1 to 1 elsewhere.
double Noise3D(double x, double y, double z);
// Four octaves of noise over cells 64 to 8 units wide, smoothed and folded
// into five bands: a value in [0, 1) that repeats across the noise range.
float PerlinAt(CVec3 const& v);
