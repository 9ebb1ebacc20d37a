// Small solids built straight from their bits, for the whole-solid passes
// and the dump file.
#pragma once

#include "solid/Solid.h"

#include <cstring>
#include <set>

// The cells within radius of the centre (cell corners measured).
inline void MakeBallSolid(CSolid& s, long side, float radius)
{
    s.Init(side, side, side);
    float const c = side * 0.5f;
    for (long z = 0; z < side; ++z)
        for (long y = 0; y < side; ++y)
            for (long x = 0; x < side; ++x)
                if (Length(CVec3(x - c, y - c, z - c)) <= radius)
                    s.Set(x, y, z);
}

// The cells of [lo, hi) on every axis in a grid of the given side.
inline void MakeBoxSolid(CSolid& s, long side, long lo, long hi)
{
    s.Init(side, side, side);
    for (long z = lo; z < hi; ++z)
        for (long y = lo; y < hi; ++y)
            for (long x = lo; x < hi; ++x)
                s.Set(x, y, z);
}

inline std::set<uint32_t> BoundaryCellIds(const CSolid& s)
{
    std::set<uint32_t> ids;
    for (long z = 0; z < s.Depth(); ++z)
        for (long y = 0; y < s.Height(); ++y)
            for (long x = 0; x < s.Width(); ++x)
                if (s.IsBoundaryCell(x, y, z))
                    ids.insert(s.LID(x, y, z));
    return ids;
}

inline std::set<uint32_t> VoxelIdsOf(const CSolid& s)
{
    std::set<uint32_t> ids;
    s.Voxels().ForAny([&](const CVoxMap::Entry& e) { ids.insert(e.first); });
    return ids;
}

// Same sizes, bits and surface voxels.
inline bool SameSolid(const CSolid& a, const CSolid& b)
{
    if (a.Width() != b.Width() || a.Height() != b.Height() || a.Depth() != b.Depth())
        return false;
    if ((a.Bits() == nullptr) != (b.Bits() == nullptr))
        return false;
    if (a.Bits() && std::memcmp(a.Bits(), b.Bits(), static_cast<size_t>(a.TotalBytes())) != 0)
        return false;
    return a.Voxels() == b.Voxels();
}
