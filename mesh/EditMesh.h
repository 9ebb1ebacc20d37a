// CEditMesh: the plain mesh item, a multi-line item without curves whose
// primitive is a free triangle mesh stored in the document as it stands.
// The quad mesh builds on it.
#pragma once

#include "mesh/FreeMesh.h"
#include "scene/EditMultiLine.h"
#include "scene/ItemFactory.h"

class SStdioFile;

class CEditMesh : public CEditMultiLine {
public:
    enum : uint32_t { kChunkID = CHUNK_EDIT_MESH };

    // Named "Mesh" and the count of plain meshes made so far.
    CEditMesh();
    ~CEditMesh() override;

    uint32_t GetChunkID() const override { return kChunkID; }
    uint32_t GetVersion() const override { return 1; }
    CEditItem* Copy() const override;
    SString GetClassID() const override { return "EDITMESH"; }
    SString GetTypeName() const override { return "Mesh"; }
    SString GetActivity() const override { return "Mesh"; }
    void DoActivity(CPoint&) override {}

    // The item's sub-chunks, then the free mesh.
    void InternalSaveSubChunks(SFile* file) override;
    CChunker* GetSubChunkReader(uint32_t id, uint32_t version) override;
    // The stored triangles are drawn as they are.
    void PostRestoreAction() override;
    // The free mesh, then the multi-line part.
    void MakeEqual(CEditItem const* other) override;

    CMorvaPrimBase* GetMorvaPrim() override { return &m_prim; }
    CMorvaPrimBase const* GetConstMorvaPrim() const override { return &m_prim; }
    // The free mesh is built by whoever fills it.
    void CreateMorvaPrim() override {}
    void PrepareForRender() override;
    void InitForRender() override;
    void DrawPrims() override;
    // Distance from the ray to the centre of the item's box.
    bool TestRay(CRay const& ray, float* distance, float* along) override;
    bool IsInactive() override { return false; }

    // Reads the free mesh from OBJ text.
    virtual void InitFromFile(SStdioFile& file);

    CFreeMesh& GetFreeMesh() { return m_prim; }

protected:
    // The free mesh, as its chunk saves it: the plain mesh saves no curves.
    ESavedMatch CompareOwnSaved(CEditItem const& other) const override;

    CFreeMesh m_prim;

private:
    CFreeMeshChunker m_reader;
};
