// CEditSolid: the scene item that holds a voxel solid. The merges build one
// from a list of items, combine it with another and turn it into a quad mesh
// through its export buffers. The voxels are not saved.
#pragma once

#include "scene/EditItem.h"

#include <list>

// Set while a merge wants cell-aligned (blocky) voxels.
extern unsigned char g_UseCubes;

class CEditSolid : public CEditItem {
public:
    enum : uint32_t { kChunkID = 0xED170009 };

    // Named "Solid" and the count of Solid items made so far.
    CEditSolid();
    ~CEditSolid() override;

    uint32_t GetChunkID() const override { return kChunkID; }
    uint32_t GetVersion() const override { return 1; }
    CEditItem* Copy() const override;
    CTriMesh* GetTriMesh() override { return nullptr; }
    void Rebuild() override { m_rebuild = false; }
    void PrepareForRender() override {}
    void InitForRender() override {}
    void DrawPrims() override {}
    // Solid items cannot be picked by a ray.
    bool TestRay(CRay const&, float*, float*) override { return false; }
    SString GetTypeName() const override { return "Solid"; }
    SString GetActivity() const override { return "Solid"; }

    // Replaces the solid by the voxelised union of the items.
    void SolidFromItems(std::list<CEditItem*> items);
    // Keeps the intersection with other (intersect) or subtracts it; other
    // is not changed.
    void BooleanOp(CEditSolid* other, bool intersect);
};
