// A flat quad mesh grid for tests and benchmarks.
#pragma once

#include "mesh/EditQMesh.h"

// n x n quads in the z = 0 plane over [0, side]², one UV point per point at
// (x, y) / side; point r * (n + 1) + c sits at column c, row r. Its faces
// turn towards +z.
inline void MakeQMeshGrid(CEditQMesh& mesh, int n, float side = 1.0f)
{
    mesh.Empty();
    for (int r = 0; r <= n; ++r)
        for (int c = 0; c <= n; ++c) {
            CVec2 const uv(float(c) / float(n), float(r) / float(n));
            long const p = mesh.AddPoint(CVec3(uv.x * side, uv.y * side, 0.0f));
            QUVPoint point{uv, p, 0};
            mesh.UVPoints().Add(point);
        }
    for (int r = 0; r < n; ++r)
        for (int c = 0; c < n; ++c) {
            long const a = r * (n + 1) + c;
            QFace f(a, a + 1, a + n + 2, a + n + 1, a, a + 1, a + n + 2, a + n + 1);
            mesh.Faces().Add(f);
        }
}
