// Turning triangles into a closed voxel solid: the rasteriser records a
// surface voxel in every cell the surface touches, and the fill sets the
// cells the surface encloses.
#pragma once

#include "solid/Solid.h"

// Set while a merge wants blocky results: voxels sit at cell centres and
// the mesher uses lattice corners.
extern unsigned char g_UseCubes;

// The unit normal and first corner of the triangle being rasterised.
extern CVec3 gONorm;
extern CVec3 gOA;

// Rasterises one triangle given in cell units. A triangle with a corner that
// is not finite, or wholly outside the grid, changes nothing.
void DoTri(CSolid& solid, const CVec3& a, const CVec3& b, const CVec3& c);
// The same for a triangle of a shaded surface, with its corner normals:
// where they bend gently away from it (no crease), its voxels lie on the
// curved surface they describe and take its normal there, so the mesh made
// of them is as round as the item looked.
void DoTri(CSolid& solid, const CVec3& a, const CVec3& b, const CVec3& c, const CVec3& na, const CVec3& nb,
           const CVec3& nc);
// The recursive step: pieces smaller than half a cell, or inside one cell,
// reach DoPoint through their first corner's cell.
void DoTri(CSolid& solid, const CVec3& a, const CVec3& b, const CVec3& c, float size);
// Sets the cell and records where the surface passes it.
void DoPoint(CSolid& solid, long x, long y, long z, const CVec3& centre);
// Fills what the surface voxels enclose; voxels left inside go. An open
// surface lets the fill leak in and leaves only the wall.
void AntiFloodFill(CSolid& solid);
