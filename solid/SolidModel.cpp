/*
 * Turns a voxel solid into triangle buffers for an editable mesh, through a temporary quad mesh
 * that lives only for one FillMesh call.
 */
#include "solid/SolidModel.h"

#include "mesh/EditQMesh.h"
#include "render/GLDevice.h"
#include "solid/SolidMesh.h"

#include <vector>

namespace {

// The side of the test solid, in cells.
constexpr long kTestSide = 128;

} // namespace

CAbstractModel* CAbstractModel::Factory() { return new CSolidModel; }

void CSolidModel::FillMesh(CEditQMesh* mesh)
{
    if (!mesh)
        return;
    nsSolid::CMesh quads;
    quads.BuildSolid(m_solid, 1.0f);
    long const nVerts = static_cast<long>(quads.Points().size());
    // Each quad gives two triangles, so 6 faces need 12 triangles and 36 indices.
    long const nTris = static_cast<long>(quads.Faces().size() * 2);
    // An empty solid leaves the target mesh as it was.
    if (nVerts < 3 || nTris < 1)
        return;
    std::vector<uint32_t> indices(static_cast<size_t>(nTris) * 3);
    std::vector<PN_UV_VERTEX> vertices(static_cast<size_t>(nVerts));
    quads.FillBuffers(indices.data(), vertices.data(), 0, CVec3(), 1.0f);
    mesh->SetupFromBuffers(indices.data(), vertices.data(), nVerts, nTris);
}

void MakeTestSolid(CSolid& solid) { solid.Init(kTestSide, kTestSide, kTestSide); }
