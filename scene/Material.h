// An item's material: seven texture-map slots (indices into the texture
// store) and two colours.
#pragma once

#include "foundation/Chunk.h"
#include "foundation/Vec.h"

// The map slots, in map-kind order.
enum EMaterialMap {
    MM_DETAIL = 0,
    MM_BASELIGHT = 1,
    MM_HIGHLIGHT = 2,
    MM_BASECOLOUR = 3,
    MM_MORVA = 4,
    MM_BUMP = 5,
    MM_HIGHLIGHTCOLOUR = 6,
    NUM_MATERIAL_MAPS = 7
};
constexpr int NUM_MATERIAL_COLOURS = 2;  // 0 base, 1 highlight

// The file-path kind of each slot's default image.
extern long const g_path_table[NUM_MATERIAL_MAPS];
extern CVec4 const g_default_cols[NUM_MATERIAL_COLOURS];

class CMaterial : public CChunker {
public:
    static constexpr uint32_t kChunkID = 0x45010001;

    // Every slot shows its default image, loaded on first use.
    CMaterial();
    CMaterial(CMaterial const&) = default;
    CMaterial& operator=(CMaterial const&) = default;

    uint32_t GetChunkID() const override { return kChunkID; }
    uint32_t GetVersion() const override { return 1; }
    void InternalSaveCore(SFile* file) override;
    void InternalRestoreCore(SFile* file) override;

    // The texture-store slot of a map; INVALID_IMAGE for a slot outside 0..6.
    long GetMap(long slot) const;
    void SetMap(long slot, long image);
    // The default image file of a map slot.
    static SString GetDefaultMapName(long slot);

    // Index 0 or 1; another index traces (reads give opaque white).
    CVec4 GetColour(long index) const;
    void SetColour(long index, CVec4 const& colour);

    // Asks for an image file for the slot, starting from the last path of
    // the slot's file kind; a chosen file that cannot be read leaves the
    // slot as it was (the user is told). Cancel changes nothing.
    void LoadImageMap(long slot);
    // Reads the files of shared (file) textures again; painted ones stay,
    // and so does a map whose file cannot be read now.
    void ReloadMaps();
    // Copies the source; without all, the base-colour, Morva and
    // highlight-colour maps keep their images.
    void PrivateSetMaterial(CMaterial const& source, bool all);

private:
    long m_maps[NUM_MATERIAL_MAPS];
    CVec4 m_colours[NUM_MATERIAL_COLOURS];
};
