// The solid's dump file: little-endian 32-bit words. A header (magic,
// header size, width, height, depth, total bytes, voxel count, record block
// size), the run count and the run positions, then optionally one 40-byte
// record a surface voxel: cell id, position, normal, colour.
#include "solid/Solid.h"

#include "foundation/ByteOrder.h"
#include "foundation/SFile.h"
#include "foundation/Trace.h"
#include "solid/EditSolid.h"
#include "solid/SolidFilter.h"
#include "solid/SolidRuns.h"

#include <cmath>
#include <vector>

namespace {

constexpr uint32_t kDumpMagic = 0xA1000002;
// The header size field counts the eight header words; the run count
// follows them.
constexpr uint32_t kHeaderSize = 32;
constexpr size_t kHeadWords = 9;
// A cell id and three vectors of three floats.
constexpr uint64_t kRecordBytes = 40;
constexpr size_t kRecordWords = 10;
// Words converted at a time when saving.
constexpr size_t kWriteBatch = 4096;

// Indices into the header words in file order. The array in SaveFile must list its values in this
// same order, with the run count last at index 8.
enum HeadField { kMagic, kSize, kWidth, kHeight, kDepth, kTotal, kVoxels, kRecords, kRuns };

// Converts through a 16,384-byte stack buffer, so 10,000 words go out as 4096, 4096 and 1808. Zero
// words write nothing and succeed. After a false result part of the data may already be written,
// and the caller has to drop the file.
bool PutWords(SFile& file, const uint32_t* words, size_t n)
{
    uint8_t buf[kWriteBatch * 4];
    while (n) {
        size_t const batch = n < kWriteBatch ? n : kWriteBatch;
        for (size_t i = 0; i < batch; ++i)
            S_StoreLE32(buf + 4 * i, words[i]);
        if (!file.WriteBytes(buf, batch * 4))
            return false;
        words += batch, n -= batch;
    }
    return true;
}

// n words from the file, in host order.
bool GetWords(SFile& file, std::vector<uint32_t>& words, size_t n)
{
    // The memory is taken before a byte is read, so callers compare a count from the file with the
    // bytes left first.
    words.resize(n);
    if (n && !file.ReadBytes(words.data(), n * 4))
        return false;
    // Converts in place: each word's own bytes are read as little-endian and replaced by the host
    // value.
    for (uint32_t& w : words)
        w = S_LoadLE32(&w);
    return true;
}

// Takes the bit patterns as they are; LoadFile has already refused records with values that are
// not finite.
CVec3 VecAt(const uint32_t* w)
{
    return CVec3(S_BitsFloat(w[0]), S_BitsFloat(w[1]), S_BitsFloat(w[2]));
}

bool Refuse(const char* why)
{
    CX_Trace("Solid: the dump is refused: %s", why);
    return false;
}

} // namespace

bool CSolid::SaveFile(const char* path) const
{
    if (!m_bits) {
        CX_Trace("Solid: a solid without a grid has nothing to dump");
        return false;
    }
    // Widened before the multiplication, because the bit count of a large grid can pass the range
    // of a 32-bit int.
    std::vector<uint32_t> const runs = RunChanges(m_bits, static_cast<uint64_t>(m_totalBytes) * 8);
    uint32_t const head[kHeadWords] = {kDumpMagic,
                                       kHeaderSize,
                                       static_cast<uint32_t>(m_width),
                                       static_cast<uint32_t>(m_height),
                                       static_cast<uint32_t>(m_depth),
                                       static_cast<uint32_t>(m_totalBytes),
                                       static_cast<uint32_t>(m_voxels.Size()),
                                       0,
                                       static_cast<uint32_t>(runs.size())};
    SFile file;
    if (!file.Open(path, SFile::modeWrite | SFile::modeSafe)) {
        CX_Trace("Solid: cannot write the dump %s", path);
        return false;
    }
    if (!PutWords(file, head, kHeadWords) || !PutWords(file, runs.data(), runs.size())) {
        file.Abandon();
        CX_Trace("Solid: writing the dump %s failed", path);
        return false;
    }
    // Closing can still fail after each write has succeeded, so its result decides whether the
    // dump counts as saved.
    if (file.Close() != 0) {
        CX_Trace("Solid: writing the dump %s failed", path);
        return false;
    }
    return true;
}

bool CSolid::LoadFile(const char* path)
{
    SFile file;
    if (!file.Open(path, SFile::modeRead)) {
        CX_Trace("Solid: cannot open the dump %s", path);
        return false;
    }
    return LoadFile(file);
}

// Checks everything the file claims, builds the grid in a local solid and swaps it in last. Each
// refusal comes before the swap, which is what keeps the current solid unchanged.
bool CSolid::LoadFile(SFile& file)
{
    std::vector<uint32_t> head;
    if (!GetWords(file, head, kHeadWords))
        return Refuse("the header is cut short");
    if (!SCHECK(head[kMagic] == kDumpMagic))
        return Refuse("not a solid dump");
    if (head[kSize] != kHeaderSize)
        return Refuse("unknown header size");
    int32_t const w = static_cast<int32_t>(head[kWidth]);
    int32_t const h = static_cast<int32_t>(head[kHeight]);
    int32_t const d = static_cast<int32_t>(head[kDepth]);
    // The limit is the variable g_SolidCellLimit here, while the chunk reader uses the constant
    // kSolidCellLimit.
    if (!StoredGridFits(w, h, d, g_SolidCellLimit))
        return Refuse("the grid's sizes are not usable");
    uint64_t const cells = static_cast<uint64_t>(w) * static_cast<uint64_t>(h) * static_cast<uint64_t>(d);
    // The width is a multiple of 8 by now, so the division is exact and Init will not round the
    // grid to another size.
    if (head[kTotal] != cells / 8)
        return Refuse("the total bytes do not match the sizes");
    uint32_t const runCount = head[kRuns];
    // Dividing the bytes left, and not multiplying the count, keeps the test free of overflow and
    // stops a huge count before it becomes an allocation.
    if (runCount > static_cast<uint64_t>(file.BytesLeft()) / 4)
        return Refuse("the runs run past the end of the file");

    std::vector<uint32_t> runs;
    if (!GetWords(file, runs, runCount))
        return Refuse("the runs are cut short");
    // Strictly rising positions below cells mean that each pair taken later is a range of at least
    // one cell within the grid.
    for (size_t i = 0; i < runs.size(); ++i)
        if (runs[i] >= cells || (i && runs[i] <= runs[i - 1]))
            return Refuse("the runs are out of order or outside the grid");

    uint64_t const recordBytes = head[kRecords];
    uint64_t const voxelCount = head[kVoxels];
    std::vector<uint32_t> records;
    // A zero block size means no records follow, whatever the voxel count says; SaveFile writes
    // such files. Otherwise the two must agree, so 3 voxels need exactly 120 bytes.
    if (recordBytes) {
        if (recordBytes != voxelCount * kRecordBytes)
            return Refuse("the voxel records have the wrong size");
        if (recordBytes > static_cast<uint64_t>(file.BytesLeft()))
            return Refuse("the voxel records run past the end of the file");
        if (!GetWords(file, records, voxelCount * kRecordWords))
            return Refuse("the voxel records are cut short");
        for (size_t i = 0; i < records.size(); i += kRecordWords) {
            if (records[i] >= cells)
                return Refuse("a voxel lies outside the grid");
            for (size_t k = 1; k < kRecordWords; ++k)
                if (!std::isfinite(S_BitsFloat(records[i + k])))
                    return Refuse("a voxel holds a number that is not finite");
        }
    }

    // Built aside, so a refused file never leaves a half-read solid.
    CSolid loaded;
    loaded.Init(w, h, d);
    if (!loaded.m_bits)
        return Refuse("no memory for the grid");
    // Even positions start a set run and odd ones end it. In a 16-cell grid, positions 3, 6 and 12
    // set cells 3 to 5 and 12 to 15: an odd count leaves the last run open to the end.
    for (size_t i = 0; i < runs.size(); i += 2)
        SetBitRange(loaded.m_bits, runs[i], i + 1 < runs.size() ? runs[i + 1] : cells);
    if (recordBytes) {
        // Sizes the index once, so the loop does not rebuild it as it fills. A repeated id
        // replaces the earlier voxel.
        loaded.m_voxels.Reserve(voxelCount);
        for (size_t i = 0; i < records.size(); i += kRecordWords) {
            const uint32_t* r = records.data() + i;
            CVox v(VecAt(r + 1), VecAt(r + 4));
            v.colour = VecAt(r + 7);
            loaded.m_voxels.Set(r[0], v);
        }
    } else {
        // This order is needed: RecalcNorm visits only the voxels that RecalcBoundary has created.
        RecalcBoundary(loaded);
        RecalcNorm(loaded);
    }
    // The previous grid moves into the local solid and is freed with it on return.
    Swap(loaded);
    return true;
}
