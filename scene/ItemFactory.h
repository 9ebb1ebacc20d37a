// CEditItemFactory: makes the object a scene chunk id names. Each class
// registers itself, so this folder needs none of the classes above it; the
// application registers them all at start-up (and tests do the same).
#pragma once

#include <cstdint>

class CEditBase;
class CEditItem;

// The chunk ids of the edit items and the curve.
enum : uint32_t {
    CHUNK_EDIT_LATHE = 0xED170001,
    CHUNK_EDIT_LINE = 0xED170002,
    CHUNK_EDIT_LOFT = 0xED170003,
    CHUNK_EDIT_CURVE = 0xED170004, // a curve object, not an item
    CHUNK_EDIT_MESH = 0xED170007,
    CHUNK_EDIT_QMESH = 0xED170008,
    CHUNK_EDIT_SOLID = 0xED170009,
    CHUNK_EDIT_GEOM = 0xED17000A,
    CHUNK_EDIT_BONE = 0xED17000B,
    CHUNK_EDIT_SKETCH = 0xED17000C,
};

class CEditItemFactory {
public:
    using ItemCreator = CEditItem* (*)();
    using CurveCreator = CEditBase* (*)();

    // Names the class that makes the items of an id. An id that names no
    // item class (the curve, 0xED170005, 0xED170006, foreign ids) fails an
    // assertion and is refused. Registering again replaces the maker.
    static bool RegisterItem(uint32_t id, ItemCreator create);
    // The curve's maker (0xED170004).
    static void RegisterCurve(CurveCreator create);

    // A new object of the class the id names, or null: for unknown ids,
    // 0xED170005 and 0xED170006, and ids whose class is not registered.
    // The caller owns it.
    static CEditBase* CreateFromID(uint32_t id);
    // The same for items only: a curve id gives null, so a stray curve chunk
    // never enters a list of items.
    static CEditItem* CreateItemFromID(uint32_t id);

    // Whether the id names an item class (whether or not it is registered).
    static bool IsItemID(uint32_t id);
};
