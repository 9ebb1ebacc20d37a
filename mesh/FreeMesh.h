// CFreeMesh: the render primitive of a plain mesh item, free triangles with
// no grid behind them; CFreeMeshChunker stores its arrays in a document.
#pragma once

#include "foundation/Chunk.h"
#include "scene/MorvaPrimBase.h"

#include <cstdint>

class SStdioFile;

class CFreeMesh : public CMorvaPrimBase {
public:
    CFreeMesh() = default;
    CFreeMesh(CFreeMesh const&) = default;
    CFreeMesh& operator=(CFreeMesh const&) = default;
    ~CFreeMesh() override = default;

    // Free triangles have no grid.
    CVec2 GetActualDimensions() const override { return CVec2(0.0f, 0.0f); }
    // The owner computes the normals itself.
    void RegularQuadCalcNormals(bool) override {}

    void SetSymmetrical(bool on) { m_bSymmetrical = on; }

    // Replaces the triangles by the file's: each distinct corner a vertex,
    // faces fanned into triangles, v flipped and clamped into 0..1. Corners
    // without a normal get the sum of their triangles' normals, normalised.
    void InitFromFile(SStdioFile& file);

    // Shapes nothing in the program asks for.
    // A four-sided pyramid of unit height on a triangle in y = 0, its
    // normals pointing away from (0, 0.5, 0).
    void InitAsPyramid();
    // Each vertex's uv from its normal: 2 (x, y) + 1.
    void CalcVertUVs();
    // Each vertex's normal: the sum of its triangles' (unnormalised)
    // normals, normalised.
    void CalcVertNormals();
};

// ---------------------------------------------------------------------------
// The chunk of a free mesh: vertex count, triangle count, every vertex
// (position, normal, uv), then every triangle (three vertex indices).
class CFreeMeshChunker : public CChunker {
public:
    enum : uint32_t { kChunkID = 0x3D010004 };

    CFreeMeshChunker() = default;
    explicit CFreeMeshChunker(CFreeMesh* mesh) : m_mesh(mesh) {}

    void SetMesh(CFreeMesh* mesh) { m_mesh = mesh; }

    uint32_t GetChunkID() const override { return kChunkID; }
    uint32_t GetVersion() const override { return 1; }
    void InternalSaveCore(SFile* file) override;
    // Counts that the core cannot hold leave the mesh empty, unread, and
    // break the chunk; a triangle naming no stored vertex is dropped and
    // counted as a repair.
    void InternalRestoreCore(SFile* file) override;

private:
    CFreeMesh* m_mesh = nullptr;
};
