// CEditGeom: the imported-geometry item. Its polygon model is not saved, so
// a stored one comes back empty.
#pragma once

#include "scene/EditItem.h"

class CEditGeom : public CEditItem {
public:
    enum : uint32_t { kChunkID = 0xED17000A };

    // Named "Geom" and the count of Geom items made so far.
    CEditGeom();
    ~CEditGeom() override;

    uint32_t GetChunkID() const override { return kChunkID; }
    uint32_t GetVersion() const override { return 1; }
    CEditItem* Copy() const override;
    CTriMesh* GetTriMesh() override { return nullptr; }
    void Rebuild() override { m_rebuild = false; }
    void PrepareForRender() override {}
    void InitForRender() override {}
    void DrawPrims() override {}
    bool TestRay(CRay const&, float*, float*) override { return false; }
    SString GetTypeName() const override { return "Geom"; }
    SString GetActivity() const override { return "Geom"; }

    // Loads the developer's test model; there is none in this build.
    static void Test();
};
