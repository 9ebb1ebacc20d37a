// CEditSolid: the scene item that holds a voxel solid. The merges build one
// from a list of items, combine it with another and turn it into a quad mesh
// through its export buffers; in the scene it shows its surface voxels as
// coloured points.
#pragma once

#include "foundation/Geometry.h"
#include "scene/EditItem.h"
#include "solid/PointCloud.h"
#include "solid/Solid.h"
#include "solid/SolidChunk.h"
#include "solid/SolidMesh.h"
#include "solid/Voxelise.h"

#include <list>
#include <memory>

// The most cells a voxelised grid may have, kSolidCellLimit; a larger grid is
// retried with cells twice the size. Tests lower it.
extern double g_SolidCellLimit;

class CEditSolid : public CEditItem {
public:
    enum : uint32_t { kChunkID = 0xED170009 };

    // Named "Solid" and the count of solid items made so far; the cell size
    // comes from the merge properties.
    CEditSolid();
    ~CEditSolid() override;

    uint32_t GetChunkID() const override { return kChunkID; }
    uint32_t GetVersion() const override { return 1; }
    CEditItem* Copy() const override;
    // The grid, the voxels, the offset and cell size, and the base's state.
    void MakeEqual(CEditItem const* other) override;
    CTriMesh* GetTriMesh() override { return nullptr; }
    // Refills the point cloud and the bounds when the rebuild flag is set.
    void Rebuild() override;
    // The bounds box when selected.
    void PrepareForRender() override;
    void InitForRender() override { m_cloud.InitForRender(); }
    void DrawPrims() override { m_cloud.DrawPrims(); }
    // Solid items cannot be picked by a ray.
    bool TestRay(CRay const&, float*, float*) override { return false; }
    SString GetTypeName() const override { return "Solid"; }
    SString GetActivity() const override { return "Solid"; }

    // The solid's quad mesh as triangles in scene units (see
    // nsSolid::CMesh::FillBuffers).
    void FillBuffers(uint32_t* indices, PN_UV_VERTEX* vertices, long base, bool flag) override;
    long NumExportTris() override;
    long NumExportVerts() override;

    // The base's sub-chunks, then the voxels.
    void InternalSaveSubChunks(SFile* file) override;
    CChunker* GetSubChunkReader(uint32_t id, uint32_t version) override;
    void PostRestoreAction() override;

    // Replaces the solid by the voxelised union of the items. A cell size
    // that is not a finite number above 0, or items without usable
    // triangles, leave it empty.
    void SolidFromItems(std::list<CEditItem*> items);
    // Keeps the intersection with other (intersect) or subtracts it, mapped
    // through both items' offsets and cell sizes; other is not changed.
    void BooleanOp(CEditSolid* other, bool intersect);
    // This solid minus (or intersected with) the items the scene's walk
    // yields, this one excluded, in place.
    void SolidOp(bool intersect) override;
    // An empty 128-cell cube.
    void BuildTest();

    CSolid& GetSolid() { return *m_solid; }
    const CSolid& GetSolid() const { return *m_solid; }
    const CPointCloud& GetPointCloud() const { return m_cloud; }
    const AABB3& GetBounds() const { return m_bounds; }
    const CVec3& GetOffset() const { return m_offset; }
    void SetOffset(const CVec3& offset) { m_offset = offset; }
    float GetCellSize() const { return m_cellSize; }
    void SetCellSize(float size) { m_cellSize = size; }

protected:
    // The grid's sizes, offset, cell size, bits and voxel count; equal ones
    // leave the voxels to the saved bytes.
    ESavedMatch CompareOwnSaved(CEditItem const& other) const override;

private:
    // The quad mesh of the solid, built on demand.
    nsSolid::CMesh& Mesh();

    std::unique_ptr<CSolid> m_solid;
    std::unique_ptr<nsSolid::CMesh> m_mesh;
    CPointCloud m_cloud;
    AABB3 m_bounds;
    CVec3 m_offset;
    float m_cellSize;
    CSolidChunk m_chunk;
};
