// The faces of one cell of a block mesh, shared by the solid and the terraced
// image builders so both wind their blocks alike.
#pragma once

#include "solid/SolidMesh.h"

namespace nsSolid {

// Adds the faces between cell (x, y, z) and its outside neighbours: the one
// below (z - 1) when exactly one of the two is inside, and, when the cell is
// inside, each outside side neighbour (x - 1, x + 1, y - 1, y + 1). P(i, j, k)
// gives the index of lattice corner (i, j, k).
template <class Corner>
void AddCellFaces(CMesh& mesh, Corner&& P, long x, long y, long z, bool in, bool below, bool inXm, bool inXp,
                  bool inYm, bool inYp)
{
    if (below && !in)
        mesh.AddFace(P(x, y + 1, z), P(x + 1, y + 1, z), P(x + 1, y, z), P(x, y, z));
    else if (!below && in)
        mesh.AddFace(P(x, y, z), P(x + 1, y, z), P(x + 1, y + 1, z), P(x, y + 1, z));
    if (!in)
        return;
    if (!inXm)
        mesh.AddFace(P(x, y, z), P(x, y + 1, z), P(x, y + 1, z + 1), P(x, y, z + 1));
    if (!inXp)
        mesh.AddFace(P(x + 1, y + 1, z), P(x + 1, y, z), P(x + 1, y, z + 1), P(x + 1, y + 1, z + 1));
    if (!inYm)
        mesh.AddFace(P(x, y, z + 1), P(x + 1, y, z + 1), P(x + 1, y, z), P(x, y, z));
    if (!inYp)
        mesh.AddFace(P(x + 1, y + 1, z + 1), P(x, y + 1, z + 1), P(x, y + 1, z), P(x + 1, y + 1, z));
}

} // namespace nsSolid
