// A test item whose tessellated primitive holds the triangles it is given,
// as a curve item's would; its box covers them.
#pragma once

#include "scene/EditItem.h"
#include "scene/ItemFactory.h"
#include "scene/MorvaPrimBase.h"

#include <array>
#include <vector>

using Triangle = std::array<CVec3, 3>;

class PrimHolderItem : public CEditItem {
public:
    explicit PrimHolderItem(std::vector<Triangle> const& triangles = {}) { SetTriangles(triangles); }

    uint32_t GetChunkID() const override { return CHUNK_EDIT_LATHE; }
    uint32_t GetVersion() const override { return 1; }
    // There is no copy to be had: a caller gets null and must not dereference it.
    CEditItem* Copy() const override { return nullptr; }
    // Points into the item itself, so it is valid only while the item lives.
    CTriMesh* GetTriMesh() override { return &prim; }
    CMorvaPrimBase* GetMorvaPrim() override { return &prim; }
    // Only clears the flag; the triangles last set stay as they are.
    void Rebuild() override { m_rebuild = false; }
    void PrepareForRender() override {}
    void InitForRender() override {}
    void DrawPrims() override {}
    bool TestRay(CRay const&, float*, float*) override { return false; }
    SString GetTypeName() const override { return "PrimHolder"; }
    SString GetActivity() const override { return "PrimHolder"; }

    void SetTriangles(std::vector<Triangle> const& triangles)
    {
        // Vertices are not shared: two triangles take 6 vertices and 2 faces, the second face
        // using 3, 4 and 5. Indices restart at 0 on each call, so they rely on no earlier vertices
        // remaining.
        prim.AllocateInternalBuffers(long(triangles.size() * 3), long(triangles.size()));
        uint32_t n = 0;
        for (Triangle const& t : triangles) {
            for (CVec3 const& p : t)
                prim.AddVert(SIMPLEVERTEX(p, CVec3(0, 0, 1)));
            prim.AddTri(CMorvaTri(n, n + 1, n + 2));
            n += 3;
        }
        // Reset before expanding, so the box does not keep the extent of a former set.
        GetBBox()->Init();
        prim.ExpandBBox(GetBBox());
    }

    CMorvaPrimBase prim;
};
