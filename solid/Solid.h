// The voxel solid: one bit a cubic cell, and the surface voxels that record
// where the real surface passes through its boundary cells. Coordinates are
// cell units; cell (x, y, z) covers [x, x+1) x [y, y+1) x [z, z+1).
#pragma once

#include "foundation/Vec.h"

#include <cstdint>
#include <utility>
#include <vector>

class CFilter;
class SFile;

// ---------------------------------------------------------------------------
// CVox

// The colour new surface voxels take; (1, 1, 1) at start-up.
extern CVec3 gVoxCol;

// A cell's own offset, then its six face neighbours: the order lookups try.
extern const CVec3 gPN_Ofs[7];

struct CVox {
    CVec3 position; // where the surface passes, cell units
    CVec3 normal;   // unit, outward
    CVec3 colour;   // red, green, blue, 0 to 1

    CVox() = default;
    CVox(const CVec3& p, const CVec3& n) : position(p), normal(n), colour(gVoxCol) {}
};

// ---------------------------------------------------------------------------
// CVoxMap

// Surface voxels by cell id, in one array with an open-addressed index: a
// walk reads the voxels front to back instead of chasing a node each, and a
// lookup touches one slot and one entry. Walks visit the entries in no
// particular order, Sorted() in ascending id (the order the point cloud and
// the dump file are written in). Setting or erasing an entry may move the
// others: pointers and references last until the map next changes.
class CVoxMap {
public:
    // An id and its voxel; a walk may change the voxel, never the id.
    struct Entry {
        uint32_t first;
        CVox second;
    };

    CVox* Find(uint32_t id);
    const CVox* Find(uint32_t id) const;
    // Stores v under id, replacing any entry there.
    void Set(uint32_t id, const CVox& v);
    void Erase(uint32_t id);
    size_t Size() const { return m_entries.size(); }
    bool Empty() const { return m_entries.empty(); }
    // Empties the map and gives back its memory.
    void Clear();
    void Reserve(size_t n);

    // The entries in ascending id; valid until the map next changes.
    std::vector<const Entry*> Sorted() const;
    // Visits the entries in no particular order, for walks that need none.
    template <class F>
    void ForAny(F&& f) const
    {
        for (const Entry& e : m_entries)
            f(e);
    }
    // The same, free to change the voxels (not the ids).
    template <class F>
    void ForAny(F&& f)
    {
        for (Entry& e : m_entries)
            f(e);
    }

    bool operator==(const CVoxMap& o) const;

private:
    // An index slot: the id and its entry's position + 1, 0 when empty.
    struct Slot {
        uint32_t id;
        uint32_t at;
    };
    // The slot holding id, or the empty slot that ends its probe; the
    // index must not be empty.
    size_t Probe(uint32_t id) const;
    // Rebuilds the index with room for n entries.
    void Rehash(size_t n);
    // Where the probe for id begins: the top bits of id times 2^64 over the
    // golden ratio, which spread the ids of neighbouring cells apart.
    size_t Home(uint32_t id) const
    {
        return m_shift < 64 ? static_cast<size_t>((uint64_t(id) * 0x9E3779B97F4A7C15ull) >> m_shift) : 0;
    }

    std::vector<Entry> m_entries;
    // Linear probing over a power-of-two table kept at most half full, so
    // probes stay short.
    std::vector<Slot> m_index;
    // 64 less the index's size in bits.
    int m_shift = 64;
};

// ---------------------------------------------------------------------------
// Grid limits

// The most cells a voxelised grid has (one bit each: 5,000,000 bytes).
constexpr double kSolidCellLimit = 40000000.0;
// The cells the voxeliser leaves around the items on every side: no side of a
// grid it makes is shorter than twice this.
constexpr long kSolidMargin = 6;
// So one plane (x by y) of a grid within `limit` cells holds at most
// limit / (2 x margin) cells; the mesher keeps tables of a plane.
inline double SolidPlaneLimit(double limit) { return limit / double(2 * kSolidMargin); }

// Whether a stored grid is one the program makes and meshes: every side at
// least 1, the width a multiple of 8, at most `limit` cells and no plane
// past SolidPlaneLimit. Readers refuse the others, so a few bytes of a file
// cannot ask for a flat grid whose plane tables would take gigabytes.
bool StoredGridFits(long w, long h, long d, double limit);

// ---------------------------------------------------------------------------
// CSolid

// A coordinate's cell: truncated toward zero; false when the value is not
// finite or past the integer range, so such points are outside every grid.
inline bool ToCell(float f, long& out)
{
    if (!(f > -2147483648.0f && f < 2147483648.0f))
        return false;
    out = static_cast<long>(f);
    return true;
}

class CSolid {
public:
    CSolid() = default;
    CSolid(const CSolid&) = delete;
    CSolid& operator=(const CSolid&) = delete;
    virtual ~CSolid();

    // Frees, then sizes the grid (width rounded up to a multiple of 8) and
    // zeroes it. A side below 1, a size past the id or byte range, or a
    // failed allocation leaves the solid empty: every size 0 and no bits.
    void Init(long w, long h, long d);
    void Free();
    // A copy of o's sizes, bits and surface voxels.
    void CopyFrom(const CSolid& o);
    void Swap(CSolid& o);

    // The dump file: the sizes and the bits as run positions. Saving writes
    // no surface voxels (loading recomputes them) and goes through a safe
    // save; false when the solid has no grid or a write failed.
    bool SaveFile(const char* path) const;
    // Reads from the file's position to its read limit. Anything that does
    // not hold together gives false and leaves the solid as it was.
    bool LoadFile(const char* path);
    bool LoadFile(SFile& file);

    // The set cells at the filter's offsets around the cell, divided by its
    // divisor.
    float Sample(long x, long y, long z, const CFilter& filter) const;

    int32_t Width() const { return m_width; }
    int32_t Height() const { return m_height; }
    int32_t Depth() const { return m_depth; }
    int32_t RowBytes() const { return m_rowBytes; }
    int32_t LayerBytes() const { return m_layerBytes; }
    int32_t TotalBytes() const { return m_totalBytes; }
    uint8_t* Bits() { return m_bits; }
    const uint8_t* Bits() const { return m_bits; }
    // Row y of plane z; both in the grid.
    uint8_t* Row(int y, int z) { return m_bits + static_cast<size_t>(z) * m_layerBytes + static_cast<size_t>(y) * m_rowBytes; }
    const uint8_t* Row(int y, int z) const
    {
        return m_bits + static_cast<size_t>(z) * m_layerBytes + static_cast<size_t>(y) * m_rowBytes;
    }

    bool InGrid(long x, long y, long z) const
    {
        return x >= 0 && y >= 0 && z >= 0 && x < m_width && y < m_height && z < m_depth;
    }
    // Outside the grid: Set and Clear do nothing, Inside answers false.
    void Set(long x, long y, long z);
    void Clear(long x, long y, long z);
    bool Inside(long x, long y, long z) const;
    // Each coordinate truncated toward zero; a coordinate that is not finite
    // or beyond the integer range is outside.
    void Set(const CVec3& p);
    void Clear(const CVec3& p);
    bool Inside(const CVec3& p) const;

    // Bit 1 the cell, 2/4 x+1/x-1, 8/16 y+1/y-1, 32/64 z+1/z-1; 0 outside the
    // grid, only the own bit on the outermost shell.
    int Environ(long x, long y, long z) const;
    // Set, not 127: the cells that keep surface voxels.
    bool IsBoundaryCell(long x, long y, long z) const
    {
        int const e = Environ(x, y, z);
        return (e & 1) && e != 127;
    }

    uint32_t LID(long x, long y, long z) const
    {
        return (static_cast<uint32_t>(z) * static_cast<uint32_t>(m_height) + static_cast<uint32_t>(y)) *
                   static_cast<uint32_t>(m_width) +
               static_cast<uint32_t>(x);
    }
    void UnpackLID(uint32_t id, long& x, long& y, long& z) const;

    // Cells outside the grid keep no voxel.
    void AddVox(long x, long y, long z, const CVec3& position, const CVec3& normal);
    void RemoveVox(long x, long y, long z);
    CVox* GetVox(long x, long y, long z);
    const CVox* GetVox(long x, long y, long z) const;
    // The stored voxel, or one at (x, y, z) facing +z in the default colour.
    CVox LookupVox(long x, long y, long z) const;
    bool Boundary(long x, long y, long z) const { return GetVox(x, y, z) != nullptr; }

    CVoxMap& Voxels() { return m_voxels; }
    const CVoxMap& Voxels() const { return m_voxels; }

private:
    int32_t m_width = 0;
    int32_t m_height = 0;
    int32_t m_depth = 0;
    int32_t m_rowBytes = 0;
    int32_t m_layerBytes = 0;
    int32_t m_totalBytes = 0;
    uint8_t* m_bits = nullptr;
    CVoxMap m_voxels;
};

// ---------------------------------------------------------------------------
// Bit rows

// Bits start .. start + 7 of a row of n bits as one byte (bit i = bit
// start + i); bits outside [0, n) read as clear. row may be null (all clear).
inline unsigned Window8(const uint8_t* row, long n, long start)
{
    if (!row)
        return 0;
    if (start >= 0 && start + 16 <= n) {
        size_t const b = static_cast<size_t>(start) >> 3;
        unsigned const w = row[b] | (static_cast<unsigned>(row[b + 1]) << 8);
        return (w >> (start & 7)) & 0xFF;
    }
    unsigned v = 0;
    for (int i = 0; i < 8; ++i) {
        long const s = start + i;
        if (s >= 0 && s < n && (row[s >> 3] >> (s & 7) & 1))
            v |= 1u << i;
    }
    return v;
}

// The boundary cells among eight: set cells with at least one clear face
// neighbour. Each argument is the window of one neighbour direction.
inline unsigned BoundaryBits(unsigned self, unsigned xp, unsigned xm, unsigned yp, unsigned ym, unsigned zp,
                             unsigned zm)
{
    return self & ~(xp & xm & yp & ym & zp & zm) & 0xFF;
}
