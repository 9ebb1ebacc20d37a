// A test item that draws a render mesh it holds, as the curve primitives and
// mesh items do, and lets a test look on at each of its draws.
#pragma once

#include "scene/EditItem.h"
#include "scene/ItemFactory.h"
#include "scene/TriMesh.h"

#include <cmath>
#include <functional>

class MeshHolderItem : public CEditItem {
public:
    uint32_t GetChunkID() const override { return CHUNK_EDIT_LATHE; }
    uint32_t GetVersion() const override { return 1; }
    CEditItem* Copy() const override { return nullptr; }
    CTriMesh* GetTriMesh() override { return &mesh; }
    void Rebuild() override { m_rebuild = false; }
    void PrepareForRender() override { mesh.PrepareForRender(); }
    void InitForRender() override { mesh.InitForRender(); }
    void DrawPrims() override
    {
        if (onDraw)
            onDraw();
        mesh.DrawPrims();
    }
    bool TestRay(CRay const&, float*, float*) override { return false; }
    SString GetTypeName() const override { return "MeshHolder"; }
    SString GetActivity() const override { return "MeshHolder"; }

    CTriMesh mesh;
    std::function<void()> onDraw;
};

// A closed surface of revolution about y, shaped like a lathed vase: ring k
// of `rings` + 1 at height -h..h, radius r(k) going to 0 at both ends, each
// ring of `segments` + 1 points (the last repeats the first). Faces outward
// when seen with clockwise culling off: triangles (A, B, A+1), (B+1, A+1, B)
// as the curve primitives lay them. Normals point outward.
inline void MakeLatheGrid(CTriMesh& mesh, long segments, long rings, float radius, float height,
                          CVec3 const& centre = CVec3())
{
    long const U = segments, V = rings;
    mesh.AllocateInternalBuffers((U + 1) * (V + 1), 2 * U * V);
    float const pi = 3.14159265358979f;
    for (long k = 0; k <= V; ++k) {
        float const t = float(k) / float(V);  // 0 top .. 1 bottom
        float const phi = pi * t;
        float const ringRadius = radius * std::sin(phi) * (1.0f + 0.25f * std::sin(2.0f * phi));
        float const y = height * std::cos(phi);
        for (long i = 0; i <= U; ++i) {
            float const a = 2.0f * pi * float(i) / float(U);
            CVec3 const p(ringRadius * std::cos(a), y, -ringRadius * std::sin(a));
            // Outward normal of the ellipsoid-like shell, close enough for
            // shading checks.
            CVec3 const n = Normalised(CVec3(std::sin(phi) * std::cos(a) / radius, std::cos(phi) / height,
                                             -std::sin(phi) * std::sin(a) / radius));
            SIMPLEVERTEX v(p + centre, n);
            v.uv = CVec2(float(i) / float(U), t);
            mesh.AddVert(v);
        }
    }
    for (long r = 0; r < V; ++r)
        for (long c = 0; c < U; ++c) {
            auto const A = uint32_t(r * (U + 1) + c), B = uint32_t((r + 1) * (U + 1) + c);
            mesh.AddTri(CMorvaTri(A, B, A + 1));
            mesh.AddTri(CMorvaTri(B + 1, A + 1, B));
        }
}
