/*
 * Writes a solid with its placement to a chunk and reads it back. Saving turns the bits into run
 * lengths and lists the voxels by id; restoring reads the same fields in the same order, so a
 * change to one side needs the same change to the other. Restoring checks each count against the
 * bytes left before looping on it, and rebuilds the bits before the voxels because a voxel is
 * accepted only on a set cell.
 */
#include "solid/SolidChunk.h"

#include "foundation/SArchive.h"
#include "foundation/Trace.h"
#include "solid/Solid.h"
#include "solid/SolidRuns.h"

#include <cmath>
#include <vector>

namespace {

// Bytes a stored run and a stored voxel take.
constexpr long long kRunBytes = 4;
constexpr long long kVoxelBytes = 4 + 9 * 4;

// The lengths of the alternating runs of the bit string, clear first.
std::vector<uint32_t> Runs(const uint8_t* bits, uint64_t n)
{
    // With 16 bits of which 3 to 5 are set, the changes are 3 and 6 and the runs 3, 3 and 10. A
    // set first bit gives a first run of 0, which keeps the odd runs the set ones.
    std::vector<uint32_t> const changes = RunChanges(bits, n);
    std::vector<uint32_t> runs;
    runs.reserve(changes.size() + 1);
    uint64_t start = 0;
    for (uint32_t c : changes) {
        runs.push_back(static_cast<uint32_t>(c - start));
        start = c;
    }
    runs.push_back(static_cast<uint32_t>(n - start));
    return runs;
}

bool ReadVec(SArchive& ar, CVec3& v)
{
    // Reads all three floats before judging them, so a bad value does not shift the fields after
    // it.
    ar >> v.x >> v.y >> v.z;
    return IsFinite(v);
}

} // namespace

void CSolidChunk::InternalSaveCore(SFile* file)
{
    SArchive ar(file, SArchive::store);
    ar << m_solid.Width() << m_solid.Height() << m_solid.Depth();
    ar << m_offset.x << m_offset.y << m_offset.z << m_cellSize;
    uint64_t const cells = uint64_t(m_solid.TotalBytes()) * 8;
    std::vector<uint32_t> const runs = m_solid.Bits() ? Runs(m_solid.Bits(), cells) : std::vector<uint32_t>();
    ar << static_cast<uint32_t>(runs.size());
    for (uint32_t r : runs)
        ar << r;
    // Ascending ids make the bytes independent of the order in which the voxels were added.
    const auto voxels = m_solid.Voxels().Sorted();
    ar << static_cast<uint32_t>(voxels.size());
    for (const auto* e : voxels) {
        const CVox& v = e->second;
        ar << e->first << v.position.x << v.position.y << v.position.z << v.normal.x << v.normal.y << v.normal.z
           << v.colour.x << v.colour.y << v.colour.z;
    }
}

void CSolidChunk::InternalRestoreCore(SFile* file)
{
    SArchive ar(file, SArchive::load);
    // Freed first, so the returns before Init leave an empty solid and not the previous one.
    m_solid.Free();
    int32_t w = 0, h = 0, d = 0;
    ar >> w >> h >> d;
    CVec3 offset;
    float cell = 0.0f;
    bool const placed = ReadVec(ar, offset);
    ar >> cell;
    // An unusable placement keeps the caller's offset and cell size, and the grid is still read.
    if (!placed || !std::isfinite(cell) || !(cell > 0.0f)) {
        CX_Trace("Solid: the stored offset or cell size is not usable");
        file->NoteRepair();
    } else {
        m_offset = offset;
        m_cellSize = cell;
    }
    uint32_t runCount = 0;
    ar >> runCount;
    // Tested before StoredGridFits, which refuses zero sizes and would report a validly empty
    // solid as a repair.
    bool const empty = w == 0 && h == 0 && d == 0 && runCount == 0;
    uint64_t const cells = uint64_t(w > 0 ? w : 0) * uint64_t(h > 0 ? h : 0) * uint64_t(d > 0 ? d : 0);
    if (empty)
        return;
    if (runCount > file->BytesLeft() / kRunBytes) {
        CX_Trace("Solid: %u stored runs do not fit the chunk", runCount);
        file->NoteBrokenData();
        return;
    }
    // The largest grid a file may ask for is the largest the voxeliser makes.
    if (!StoredGridFits(w, h, d, kSolidCellLimit)) {
        CX_Trace("Solid: the stored grid (%d x %d x %d) is not usable; the solid stays empty", w, h, d);
        file->NoteRepair();
        return;
    }
    m_solid.Init(w, h, d);
    if (!m_solid.Bits())
        return;
    uint64_t at = 0;
    bool sound = true;
    for (uint32_t i = 0; i < runCount; ++i) {
        uint32_t run = 0;
        ar >> run;
        // Since at never exceeds cells, the subtraction cannot wrap, and no accepted run reaches
        // past the grid's bits.
        if (run > cells - at) {
            sound = false;
            break;
        }
        if (i & 1)
            SetBitRange(m_solid.Bits(), at, at + run);
        at += run;
    }
    if (!sound || at != cells) {
        CX_Trace("Solid: the stored runs do not cover the grid; the solid stays empty");
        file->NoteRepair();
        m_solid.Free();
        return;
    }
    uint32_t voxelCount = 0;
    ar >> voxelCount;
    if (voxelCount > file->BytesLeft() / kVoxelBytes) {
        CX_Trace("Solid: %u stored voxels do not fit the chunk", voxelCount);
        file->NoteBrokenData();
        return;
    }
    int skipped = 0;
    for (uint32_t i = 0; i < voxelCount; ++i) {
        uint32_t id = 0;
        ar >> id;
        CVec3 p, n, c;
        // All three are read whatever the first holds.
        bool const finitePosition = ReadVec(ar, p), finiteNormal = ReadVec(ar, n), finiteColour = ReadVec(ar, c);
        bool const finite = finitePosition && finiteNormal && finiteColour;
        long x, y, z;
        m_solid.UnpackLID(id, x, y, z);
        // The whole record has been read by now, so skipping it leaves the next one aligned.
        if (!finite || id >= cells || !m_solid.Inside(x, y, z)) {
            ++skipped;
            continue;
        }
        CVox v(p, n);
        v.colour = c;
        m_solid.Voxels().Set(id, v);
    }
    if (skipped) {
        CX_Trace("Solid: skipped %d damaged voxels", skipped);
        file->NoteRepair();
    }
}
