// The voxels of a solid item in its file chunk: the grid's sizes, the
// item's offset and cell size, the bits as alternating runs (clear first)
// and the surface voxels.
#pragma once

#include "foundation/Chunk.h"
#include "foundation/Vec.h"

class CSolid;

class CSolidChunk : public CChunker {
public:
    enum : uint32_t { kChunkID = 0x3D170001 };

    CSolidChunk(CSolid& solid, CVec3& offset, float& cellSize)
        : m_solid(solid), m_offset(offset), m_cellSize(cellSize)
    {
    }

    uint32_t GetChunkID() const override { return kChunkID; }
    uint32_t GetVersion() const override { return 1; }
    void InternalSaveCore(SFile* file) override;
    // A grid whose sizes or runs do not hold together leaves the solid
    // empty and damaged voxels are skipped (repairs); counts past the chunk
    // break it.
    void InternalRestoreCore(SFile* file) override;

private:
    CSolid& m_solid;
    CVec3& m_offset;
    float& m_cellSize;
};
