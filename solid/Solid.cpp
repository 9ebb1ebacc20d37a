/*
 * Keeps a voxel solid as a packed bit grid beside a hash map of surface voxels. The coordinate
 * methods test bounds before they touch either store. The two stores are independent: changing a
 * bit leaves the surface voxels as they were, so a caller that edits bits must rebuild or adjust
 * them afterwards. The map keeps its entries dense in one array and its index holds positions into
 * that array, so an insertion or removal has to update both.
 */
#include "solid/Solid.h"

#include "foundation/Trace.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>

CVec3 gVoxCol(1.0f, 1.0f, 1.0f);

const CVec3 gPN_Ofs[7] = {CVec3(0, 0, 0),  CVec3(1, 0, 0),  CVec3(0, 1, 0), CVec3(0, 0, 1),
                          CVec3(-1, 0, 0), CVec3(0, -1, 0), CVec3(0, 0, -1)};

namespace {

// Cell ids are 32-bit: a grid with more cells would give two cells one id.
constexpr uint64_t kMaxCells = 0xFFFFFFFFull;
// The byte count is kept in a 32-bit field.
constexpr uint64_t kMaxBytes = 0x7FFFFFFFull;
// The voxel index's smallest table.
constexpr size_t kMinIndex = 16;

// Stops at the first coordinate that has no cell and leaves the later ones unset, so callers read
// x, y and z only after a true result.
bool ToCells(const CVec3& p, long& x, long& y, long& z)
{
    return ToCell(p.x, x) && ToCell(p.y, y) && ToCell(p.z, z);
}

} // namespace

bool StoredGridFits(long w, long h, long d, double limit)
{
    if (w < 1 || h < 1 || d < 1 || w % 8)
        return false;
    // In doubles, where three sizes cannot wrap.
    double const plane = double(w) * double(h);
    // Both limits count: 2000 x 2000 x 1 at a limit of 40,000,000 passes the total but is refused
    // for its plane, 4,000,000 cells against 3,333,333.
    return plane * double(d) <= limit && plane <= SolidPlaneLimit(limit);
}

// ---------------------------------------------------------------------------
// CVoxMap

size_t CVoxMap::Probe(uint32_t id) const
{
    size_t const mask = m_index.size() - 1;
    size_t i = Home(id);
    // Ends because the table is at most half full, so an empty slot always turns up; the mask
    // wraps the walk from the last slot to the first.
    while (m_index[i].at && m_index[i].id != id)
        i = (i + 1) & mask;
    return i;
}

void CVoxMap::Rehash(size_t n)
{
    size_t size = kMinIndex;
    while (size < 2 * n)
        size *= 2;
    m_index.assign(size, Slot{0, 0});
    // Home keeps the hash's top bits, as many as number the table: for n = 9 the size is 32 and
    // the shift 59, which leaves 5 bits.
    m_shift = 64 - __builtin_ctzll(size);
    for (size_t k = 0; k < m_entries.size(); ++k)
        m_index[Probe(m_entries[k].first)] = Slot{m_entries[k].first, static_cast<uint32_t>(k + 1)};
}

CVox* CVoxMap::Find(uint32_t id)
{
    return const_cast<CVox*>(static_cast<const CVoxMap*>(this)->Find(id));
}

const CVox* CVoxMap::Find(uint32_t id) const
{
    if (m_index.empty())
        return nullptr;
    Slot const s = m_index[Probe(id)];
    return s.at ? &m_entries[s.at - 1].second : nullptr;
}

void CVoxMap::Set(uint32_t id, const CVox& v)
{
    // Grows before probing, since a rebuild would make a slot number stale. The ninth entry of a
    // 16-slot table needs 18 slots to stay half full, so the index goes to 32.
    if (2 * (m_entries.size() + 1) > m_index.size())
        Rehash(std::max<size_t>(m_entries.size() + 1, 2 * m_entries.size()));
    size_t const i = Probe(id);
    if (m_index[i].at) {
        m_entries[m_index[i].at - 1].second = v;
        return;
    }
    m_entries.push_back(Entry{id, v});
    m_index[i] = Slot{id, static_cast<uint32_t>(m_entries.size())};
}

void CVoxMap::Erase(uint32_t id)
{
    if (m_index.empty())
        return;
    size_t i = Probe(id);
    if (!m_index[i].at)
        return;
    // The last entry fills the gap.
    size_t const at = m_index[i].at - 1;
    if (at + 1 != m_entries.size()) {
        m_entries[at] = m_entries.back();
        m_index[Probe(m_entries[at].first)].at = static_cast<uint32_t>(at + 1);
    }
    m_entries.pop_back();
    // Closes the slot's gap by moving back the slots after it whose probe
    // began at or before it, so no probe stops short of its id.
    size_t const mask = m_index.size() - 1;
    for (size_t j = (i + 1) & mask; m_index[j].at; j = (j + 1) & mask) {
        size_t const home = Home(m_index[j].id);
        // Distances are taken round the table. With the gap at 3, an id in slot 5 with home 2
        // moves back (3 >= 2), while one with home 4 stays (1 < 2), since a move would put it
        // before its own start.
        if (((j - home) & mask) >= ((j - i) & mask)) {
            m_index[i] = m_index[j];
            i = j;
        }
    }
    m_index[i] = Slot{0, 0};
}

void CVoxMap::Clear()
{
    m_entries = std::vector<Entry>();
    m_index = std::vector<Slot>();
    m_shift = 64;
}

void CVoxMap::Reserve(size_t n)
{
    m_entries.reserve(n);
    if (2 * n > m_index.size())
        Rehash(n);
}

std::vector<const CVoxMap::Entry*> CVoxMap::Sorted() const
{
    // Ids and positions packed in one integer sort without reading the
    // entries.
    std::vector<uint64_t> keys(m_entries.size());
    // Id 5 at position 2 becomes 0x500000002. Ids are unique, so the position never decides the
    // order and is only carried along.
    for (size_t k = 0; k < m_entries.size(); ++k)
        keys[k] = uint64_t(m_entries[k].first) << 32 | k;
    std::sort(keys.begin(), keys.end());
    std::vector<const Entry*> out(keys.size());
    for (size_t k = 0; k < keys.size(); ++k)
        out[k] = &m_entries[keys[k] & 0xFFFFFFFFu];
    return out;
}

bool CVoxMap::operator==(const CVoxMap& o) const
{
    if (Size() != o.Size())
        return false;
    // Ids are unique in a map, so with equal sizes finding each entry in the other proves the same
    // set, whatever order the two arrays hold.
    for (const Entry& e : m_entries) {
        const CVox* v = o.Find(e.first);
        if (!v || v->position != e.second.position || v->normal != e.second.normal || v->colour != e.second.colour)
            return false;
    }
    return true;
}

// ---------------------------------------------------------------------------
// CSolid

CSolid::~CSolid() { Free(); }

void CSolid::Free()
{
    delete[] m_bits;
    m_bits = nullptr;
    m_width = m_height = m_depth = 0;
    m_rowBytes = m_layerBytes = m_totalBytes = 0;
    m_voxels.Clear();
}

void CSolid::Init(long w, long h, long d)
{
    Free();
    if (w < 1 || h < 1 || d < 1) {
        CX_Trace("Solid: refused a grid of %ld x %ld x %ld cells", w, h, d);
        return;
    }
    // A width of 13 gives 2 row bytes and so a grid 16 cells wide.
    uint64_t const rowBytes = (static_cast<uint64_t>(w) + 7) / 8;
    uint64_t const cells = rowBytes * 8 * static_cast<uint64_t>(h) * static_cast<uint64_t>(d);
    // Checked factor by factor so the products cannot wrap.
    if (static_cast<uint64_t>(h) > kMaxCells || static_cast<uint64_t>(d) > kMaxCells || rowBytes * 8 > kMaxCells ||
        rowBytes * 8 * static_cast<uint64_t>(h) > kMaxCells || cells > kMaxCells || cells / 8 > kMaxBytes) {
        CX_Trace("Solid: refused a grid of %ld x %ld x %ld cells", w, h, d);
        return;
    }
    uint8_t* bits = new (std::nothrow) uint8_t[cells / 8];
    if (!SCHECK(bits != nullptr))
        return;
    std::memset(bits, 0, cells / 8);
    m_bits = bits;
    m_width = static_cast<int32_t>(rowBytes * 8);
    m_height = static_cast<int32_t>(h);
    m_depth = static_cast<int32_t>(d);
    m_rowBytes = static_cast<int32_t>(rowBytes);
    m_layerBytes = static_cast<int32_t>(rowBytes * h);
    m_totalBytes = static_cast<int32_t>(cells / 8);
}

void CSolid::CopyFrom(const CSolid& o)
{
    // Without this test Free() would destroy the source of a self-copy.
    if (&o == this)
        return;
    Free();
    if (!o.m_bits)
        return;
    Init(o.m_width, o.m_height, o.m_depth);
    if (!m_bits)
        return;
    std::memcpy(m_bits, o.m_bits, static_cast<size_t>(m_totalBytes));
    m_voxels = o.m_voxels;
}

void CSolid::Swap(CSolid& o)
{
    std::swap(m_width, o.m_width);
    std::swap(m_height, o.m_height);
    std::swap(m_depth, o.m_depth);
    std::swap(m_rowBytes, o.m_rowBytes);
    std::swap(m_layerBytes, o.m_layerBytes);
    std::swap(m_totalBytes, o.m_totalBytes);
    std::swap(m_bits, o.m_bits);
    std::swap(m_voxels, o.m_voxels);
}

void CSolid::Set(long x, long y, long z)
{
    if (m_bits && InGrid(x, y, z))
        Row(y, z)[x >> 3] |= static_cast<uint8_t>(1u << (x & 7));
}

void CSolid::Clear(long x, long y, long z)
{
    if (m_bits && InGrid(x, y, z))
        Row(y, z)[x >> 3] &= static_cast<uint8_t>(~(1u << (x & 7)));
}

bool CSolid::Inside(long x, long y, long z) const
{
    return m_bits && InGrid(x, y, z) && (Row(y, z)[x >> 3] >> (x & 7) & 1);
}

void CSolid::Set(const CVec3& p)
{
    long x, y, z;
    if (ToCells(p, x, y, z))
        Set(x, y, z);
}

void CSolid::Clear(const CVec3& p)
{
    long x, y, z;
    if (ToCells(p, x, y, z))
        Clear(x, y, z);
}

bool CSolid::Inside(const CVec3& p) const
{
    long x, y, z;
    return ToCells(p, x, y, z) && Inside(x, y, z);
}

int CSolid::Environ(long x, long y, long z) const
{
    if (!m_bits || !InGrid(x, y, z))
        return 0;
    int code = Inside(x, y, z) ? 1 : 0;
    // A shell cell never reaches 127, so each set cell there counts as a boundary cell. Inside the
    // shell, a set cell whose only clear neighbour is x+1 gives 125.
    if (x == 0 || y == 0 || z == 0 || x == m_width - 1 || y == m_height - 1 || z == m_depth - 1)
        return code;
    if (Inside(x + 1, y, z))
        code |= 2;
    if (Inside(x - 1, y, z))
        code |= 4;
    if (Inside(x, y + 1, z))
        code |= 8;
    if (Inside(x, y - 1, z))
        code |= 16;
    if (Inside(x, y, z + 1))
        code |= 32;
    if (Inside(x, y, z - 1))
        code |= 64;
    return code;
}

void CSolid::UnpackLID(uint32_t id, long& x, long& y, long& z) const
{
    if (m_width < 1 || m_height < 1) {
        x = y = z = 0;
        return;
    }
    uint32_t const w = static_cast<uint32_t>(m_width);
    uint32_t const h = static_cast<uint32_t>(m_height);
    // Undoes LID: in a grid 16 wide and 10 high, cell (3, 4, 2) has id 387, and 387 % 16 = 3, 24 %
    // 10 = 4, 24 / 10 = 2. The depth is not checked, so an id past the grid gives a z outside it.
    x = static_cast<long>(id % w);
    y = static_cast<long>((id / w) % h);
    z = static_cast<long>(id / w / h);
}

void CSolid::AddVox(long x, long y, long z, const CVec3& position, const CVec3& normal)
{
    // The test protects the id as well: x equal to the width would give the id of cell (0, y + 1,
    // z) and replace its voxel.
    if (InGrid(x, y, z))
        m_voxels.Set(LID(x, y, z), CVox(position, normal));
}

void CSolid::RemoveVox(long x, long y, long z)
{
    if (InGrid(x, y, z))
        m_voxels.Erase(LID(x, y, z));
}

CVox* CSolid::GetVox(long x, long y, long z)
{
    return InGrid(x, y, z) ? m_voxels.Find(LID(x, y, z)) : nullptr;
}

const CVox* CSolid::GetVox(long x, long y, long z) const
{
    return InGrid(x, y, z) ? m_voxels.Find(LID(x, y, z)) : nullptr;
}

// Returns a copy, so the result outlives later changes to the map, unlike the pointer from GetVox.
CVox CSolid::LookupVox(long x, long y, long z) const
{
    if (const CVox* v = GetVox(x, y, z))
        return *v;
    return CVox(CVec3(static_cast<float>(x), static_cast<float>(y), static_cast<float>(z)), CVec3(0, 0, 1));
}
