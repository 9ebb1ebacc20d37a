/*
 * Maps the solid's chunk id to a function that allocates a new CEditSolid.
 */
#include "solid/SolidItems.h"

#include "scene/ItemFactory.h"
#include "solid/EditSolid.h"

void RegisterSolidItems()
{
    CEditItemFactory::RegisterItem(CEditSolid::kChunkID, []() -> CEditItem* { return new CEditSolid; });
}
