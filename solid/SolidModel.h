// Models that collect traced triangles and fill a quad mesh item; the solid
// model meshes the voxel solid it holds.
#pragma once

#include "solid/Solid.h"

class CEditQMesh;
struct STraceTri;

class CAbstractModel {
public:
    virtual ~CAbstractModel() = default;
    virtual void AddTriangles(STraceTri* triangles, long count) = 0;
    virtual void Finalise() = 0;
    virtual void FillMesh(CEditQMesh* mesh) = 0;

    // A new solid model; the caller owns it.
    static CAbstractModel* Factory();
};

class CSolidModel : public CAbstractModel {
public:
    // The solid is filled by its owner; triangles are not voxelised here.
    void AddTriangles(STraceTri*, long) override {}
    void Finalise() override {}
    // The solid's quad mesh, in cell units.
    void FillMesh(CEditQMesh* mesh) override;

    CSolid& GetSolid() { return m_solid; }

private:
    CSolid m_solid;
};

// An empty 128-cell cube.
void MakeTestSolid(CSolid& solid);
