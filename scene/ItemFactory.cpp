/*
 * Turns a scene chunk id into a new object through a table of creator functions, indexed by the
 * id's distance from the first item id. Registration has to fill a slot before a create call can
 * use it; until then that call gives null.
 */
#include "scene/ItemFactory.h"

#include "foundation/Trace.h"
#include "scene/EditBase.h"
#include "scene/EditItem.h"

namespace {

constexpr uint32_t kFirstID = CHUNK_EDIT_LATHE;
constexpr uint32_t kLastID = CHUNK_EDIT_SKETCH;
// Twelve slots, 0xED170001 to 0xED17000C; those of the ids that are not items stay null, since
// RegisterItem refuses them.
constexpr uint32_t kCount = kLastID - kFirstID + 1;

struct Makers {
    CEditItemFactory::ItemCreator items[kCount] = {};
    CEditItemFactory::CurveCreator curve = nullptr;
};

// Function-local so registration works whatever the order of static set-up.
Makers& GetMakers()
{
    static Makers makers;
    return makers;
}

} // namespace

bool CEditItemFactory::IsItemID(uint32_t id)
{
    // 0xED170005 and 0xED170006 were never items; the curve is none.
    return id >= kFirstID && id <= kLastID && id != CHUNK_EDIT_CURVE && id != 0xED170005 && id != 0xED170006;
}

bool CEditItemFactory::RegisterItem(uint32_t id, ItemCreator create)
{
    if (!SCHECK(IsItemID(id) && create != nullptr))
        return false;
    GetMakers().items[id - kFirstID] = create;
    return true;
}

void CEditItemFactory::RegisterCurve(CurveCreator create)
{
    GetMakers().curve = create;
}

CEditItem* CEditItemFactory::CreateItemFromID(uint32_t id)
{
    // This test must come before the subtraction, since a foreign id would index outside the
    // table.
    if (!IsItemID(id))
        return nullptr;
    ItemCreator create = GetMakers().items[id - kFirstID];
    if (!create) {
        CX_Trace("Item factory: no class registered for chunk %08x", id);
        return nullptr;
    }
    return create();
}

CEditBase* CEditItemFactory::CreateFromID(uint32_t id)
{
    if (id == CHUNK_EDIT_CURVE) {
        CurveCreator create = GetMakers().curve;
        return create ? create() : nullptr;
    }
    return CreateItemFromID(id);
}
