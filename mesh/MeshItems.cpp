/*
 * Registers a creator function with the item factory for each of three mesh item classes, keyed by
 * the class's own chunk ID.
 */
#include "mesh/MeshItems.h"

#include "mesh/EditGeom.h"
#include "mesh/EditMesh.h"
#include "mesh/EditQMesh.h"
#include "scene/ItemFactory.h"

void RegisterMeshItems()
{
    CEditItemFactory::RegisterItem(CEditMesh::kChunkID, []() -> CEditItem* { return new CEditMesh; });
    CEditItemFactory::RegisterItem(CEditQMesh::kChunkID, []() -> CEditItem* { return new CEditQMesh; });
    CEditItemFactory::RegisterItem(CEditGeom::kChunkID, []() -> CEditItem* { return new CEditGeom; });
}
