/*
 * Derives surface voxels from a solid's bits, then shades, paints and traces them, and builds the
 * offset lists that count set cells around a point. RecalcBoundary creates the voxels and
 * RecalcNorm then turns the normals outward; the shading passes visit stored voxels and not cells,
 * so both must run first, and again after bits change. Where a pass would read what it has already
 * changed, as in Smooth and NeighbourThreshold, it works from a copy taken at the start.
 */
#include "solid/SolidFilter.h"

#include "foundation/Noise.h"
#include "foundation/Trace.h"
#include "solid/SolidRender.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <random>

namespace {

// Fixed so that recomputing the same bits always gives the same voxels.
constexpr uint32_t kBoundarySeed = 0x5011D;
// Scales the generator's 32-bit draws to [0, 1).
constexpr float kDrawScale = 1.0f / 4294967296.0f;

// RecalcNorm looks this far, weighting by falloff - distance; the old
// normal only breaks ties where the neighbourhood is balanced.
constexpr int kNormReach = 3;
// The upper bound is exclusive and the cube's corner (3, 3, 3) has squared length 27, so the whole
// 7 x 7 x 7 cube except its centre takes part.
constexpr int kNormMaxD2 = 28;
constexpr float kNormFalloff = 5.0f;
constexpr float kOldNormalWeight = 0.001f;

// Curvature's smaller neighbourhood, centre included.
constexpr int kCurveReach = 2;
// Keeps squared lengths 0 to 4, which is 33 offsets: (2, 0, 0) is in and (2, 1, 0) is out.
constexpr int kCurveMaxD2 = 5;
constexpr float kCurveFalloff = 4.0f;

// HemiLight: rays start this many normals out, clear of the voxel's own
// cells, and look this many cells far.
constexpr float kHemiStart = 2.0f;
constexpr int kHemiSteps = 16;
// What an occluded voxel keeps of each channel: a cool skylight.
constexpr float kHemiAmbient[3] = {0.05f, 0.10f, 0.15f};

// NeighbourThreshold's shell radius.
constexpr long kErodeRadius = 4;

// The fast filter samples the cube's faces this far apart.
constexpr long kFastStep = 8;
// The line filter's circle.
constexpr double kTwoPi = 6.283185307179586;
// Fixed in cells: the radius passed to MakeLineFilter sets only how many points lie on the circle.
constexpr double kLineRadius = 12.0;

// One kernel offset with its weighted direction (RecalcNorm) or weight.
struct KernelTap {
    int dx, dy, dz;
    // Unit direction already multiplied by the weight, so RecalcNorm can add it as it stands.
    CVec3 dir;
    float weight;
};

// The offsets within reach whose squared length is in [minD2, maxD2),
// weighted (falloff - length) / falloff.
std::vector<KernelTap> MakeKernel(int reach, int minD2, int maxD2, float falloff)
{
    std::vector<KernelTap> taps;
    for (int dz = -reach; dz <= reach; ++dz)
        for (int dy = -reach; dy <= reach; ++dy)
            for (int dx = -reach; dx <= reach; ++dx) {
                int const d2 = dx * dx + dy * dy + dz * dz;
                if (d2 < minD2 || d2 >= maxD2)
                    continue;
                float const d = std::sqrt(static_cast<float>(d2));
                // Falls in a straight line with distance: with a falloff of 4, a cell 2 away
                // weighs 0.5 and the centre 1.
                float const w = (falloff - d) / falloff;
                // The centre has no direction and would divide by zero; it gets a zero vector but
                // keeps its weight.
                CVec3 const dir = d > 0.0f ? CVec3(dx / d, dy / d, dz / d) * w : CVec3(0, 0, 0);
                taps.push_back({dx, dy, dz, dir, w});
            }
    return taps;
}

const std::vector<KernelTap>& NormKernel()
{
    // Built on the first call and kept for the life of the program, so the returned reference
    // stays valid.
    static const std::vector<KernelTap> k = MakeKernel(kNormReach, 1, kNormMaxD2, kNormFalloff);
    return k;
}

const std::vector<KernelTap>& CurveKernel()
{
    static const std::vector<KernelTap> k = MakeKernel(kCurveReach, 0, kCurveMaxD2, kCurveFalloff);
    return k;
}

// The 26 directions to a cell's neighbours, unit length.
struct SDirs {
    CVec3 dir[26];
    SDirs()
    {
        int n = 0;
        for (int dz = -1; dz <= 1; ++dz)
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx)
                    if (dx || dy || dz) {
                        float const l = std::sqrt(static_cast<float>(dx * dx + dy * dy + dz * dz));
                        dir[n++] = CVec3(dx / l, dy / l, dz / l);
                    }
    }
};
const SDirs sDirs;

// Calls f(x, y, z) for every boundary cell, eight cells a byte at a time.
template <class F>
void ForBoundaryCells(const CSolid& s, F&& f)
{
    long const w = s.Width(), h = s.Height(), d = s.Depth();
    if (!s.Bits())
        return;
    for (long z = 0; z < d; ++z)
        for (long y = 0; y < h; ++y) {
            const uint8_t* row = s.Row(y, z);
            // Shell rows keep only their own bits.
            bool const shell = y == 0 || z == 0 || y == h - 1 || z == d - 1;
            for (long x0 = 0; x0 < w; x0 += 8) {
                unsigned const self = row[x0 >> 3];
                // Most of the saving comes from here: eight clear cells are passed over after one
                // read.
                if (!self)
                    continue;
                unsigned bits = self;
                // The shell test also keeps y - 1, y + 1, z - 1 and z + 1 inside the grid for Row.
                // At the ends of a row Window8 reads clear, so the outer cells count as boundary,
                // as in IsBoundaryCell. If eight set cells lack only the neighbour at x0 + 8, the
                // x + 1 window is 0x7F and the result 0x80, cell x0 + 7.
                if (!shell)
                    bits = BoundaryBits(self, Window8(row, w, x0 + 1), Window8(row, w, x0 - 1),
                                        Window8(s.Row(y + 1, z), w, x0), Window8(s.Row(y - 1, z), w, x0),
                                        Window8(s.Row(y, z + 1), w, x0), Window8(s.Row(y, z - 1), w, x0));
                // Each round clears the lowest set bit, so f sees cells in ascending x, then y,
                // then z. RecalcBoundary depends on this fixed order.
                for (; bits; bits &= bits - 1)
                    f(x0 + __builtin_ctz(bits), y, z);
            }
        }
}

// Set cells among the filter's offsets around (x, y, z).
long CountSet(const CSolid& s, long x, long y, long z, const CFilter& f)
{
    // Offsets that fall outside the grid count as clear, and a filter without offsets counts 0.
    const int* o = f.Offsets();
    if (!o)
        return 0;
    long n = 0;
    for (long i = 0; i < f.Count(); ++i, o += 3)
        n += s.Inside(x + o[0], y + o[1], z + o[2]);
    return n;
}

// Gives the cell's low corner, not its centre; HemiLight adds the half cell itself.
CVec3 CellOf(const CSolid& s, uint32_t id)
{
    long x, y, z;
    s.UnpackLID(id, x, y, z);
    return CVec3(static_cast<float>(x), static_cast<float>(y), static_cast<float>(z));
}

} // namespace

// ---------------------------------------------------------------------------
// CFilter

void CFilter::Init(long r)
{
    Free();
    if (r < 0 || r > kMaxRadius) {
        CX_Trace("Solid: a filter radius of %ld is clamped", r);
        r = std::clamp(r, 0L, kMaxRadius);
    }
    m_radius = r;
    m_side = 2 * r + 1;
    m_halfCells = (r + 1) * m_side * m_side;
    // Room for the whole cube, so no choice of cells within the radius can overrun it. Radius 4
    // has a side of 9 and takes 729 offsets of three ints.
    m_capacity = m_side * m_side * m_side;
    m_offsets = new int[static_cast<size_t>(m_capacity) * 3];
}

void CFilter::Free()
{
    delete[] m_offsets;
    m_offsets = nullptr;
    m_capacity = 0;
    m_count = 0;
    m_divisor = 1;
    m_kind = 0;
}

void CFilter::MakeBevel(long r)
{
    Init(r);
    // Passes m_radius and not r, because Init may have clamped the radius to what the buffer
    // holds.
    MakeBevelFilter(m_radius, m_offsets);
}

// Only the filter's own buffer has a known size. For another array the caller must provide room
// for the offsets of radius r.
bool CFilter::Fits(long r, const int* offsets) const
{
    if (!offsets || r < 0)
        return false;
    return offsets != m_offsets || r <= m_radius;
}

template <class Keep>
void CFilter::Collect(long r, long step, int* offsets, int kind, Keep&& keep)
{
    // Reset before the check, so a refused call leaves an empty filter and not the previous one's
    // count.
    m_count = 0;
    m_divisor = 1;
    m_kind = kind;
    if (!SCHECK(Fits(r, offsets)))
        return;
    for (long dz = -r; dz <= r; dz += step)
        for (long dy = -r; dy <= r; dy += step)
            for (long dx = -r; dx <= r; dx += step) {
                if (!keep(dx, dy, dz))
                    continue;
                int* o = offsets + 3 * m_count++;
                o[0] = static_cast<int>(dx), o[1] = static_cast<int>(dy), o[2] = static_cast<int>(dz);
            }
}

void CFilter::MakeBallFilter(long r, int* offsets)
{
    // Radius 2 keeps squared lengths 3 to 12. Of the cube's 125 cells that drops the 19 nearest
    // the centre and leaves 106, so the divisor is 26 and a full neighbourhood samples as 4.
    long const lo = 3 * (r - 1) * (r - 1), hi = 3 * r * r;
    Collect(r, 1, offsets, 1, [&](long dx, long dy, long dz) {
        long const d2 = dx * dx + dy * dy + dz * dz;
        return d2 >= lo && d2 <= hi;
    });
    // A shell of fewer than four cells (radius 0 has none) still divides
    // by at least 1.
    m_divisor = std::max(1L, m_count / 4);
}

// Keeps the surface of an octahedron. Radius 4 has 66 cells, and the divisor stays 1, so Sample
// returns the plain count.
void CFilter::MakeBevelFilter(long r, int* offsets)
{
    Collect(r, 1, offsets, 1,
            [&](long dx, long dy, long dz) { return std::labs(dx) + std::labs(dy) + std::labs(dz) == r; });
}

// Steps from -r, so radius 8 tries -8, 0 and 8 on each axis and keeps 26 points, the 27
// combinations without the centre.
void CFilter::MakeFastFilter(long r, int* offsets)
{
    Collect(r, kFastStep, offsets, 2,
            [&](long dx, long dy, long dz) { return std::max({std::labs(dx), std::labs(dy), std::labs(dz)}) == r; });
}

void CFilter::MakeLineFilter(long r, int* offsets)
{
    m_count = 0;
    m_divisor = 1;
    m_kind = 2;
    if (!SCHECK(Fits(r, offsets)))
        return;
    long const n = r * r;
    // Radius 0 has one point, at angle 0, rather than a division by 0.
    double const step = n > 0 ? kTwoPi / static_cast<double>(n) : 0.0;
    // The end is included, so radius 4 gives 17 points around a circle in the y-z plane. The last
    // closes the turn and repeats the first, which therefore counts twice in a sample.
    for (long k = 0; k <= n; ++k) {
        double const a = step * static_cast<double>(k);
        int* o = offsets + 3 * m_count++;
        o[0] = 0;
        o[1] = static_cast<int>(kLineRadius * std::sin(a));
        o[2] = static_cast<int>(kLineRadius * std::cos(a));
    }
}

float CSolid::Sample(long x, long y, long z, const CFilter& filter) const
{
    // The division is done in integers before the conversion: 53 set cells over a divisor of 26
    // give 2, not 2.04.
    return static_cast<float>(CountSet(*this, x, y, z, filter) / std::max(1L, filter.Divisor()));
}

// ---------------------------------------------------------------------------
// Surface voxels from the bits

void RecalcBoundary(CSolid& solid)
{
    // Existing voxels go with their normals and colours; the new ones take gVoxCol.
    solid.Voxels().Clear();
    // Seeded anew on each call. Together with the fixed walk order, this gives each boundary cell
    // the same three draws for the same bits.
    std::mt19937 draw(kBoundarySeed);
    ForBoundaryCells(solid, [&](long x, long y, long z) {
        CVec3 n;
        // One draw a statement, because the order of calls inside a single constructor expression
        // would not be something to rely on. These are starting values, not unit normals;
        // RecalcNorm replaces them.
        n.x = static_cast<float>(draw()) * kDrawScale;
        n.y = static_cast<float>(draw()) * kDrawScale;
        n.z = static_cast<float>(draw()) * kDrawScale;
        solid.AddVox(x, y, z, CVec3(static_cast<float>(x), static_cast<float>(y), static_cast<float>(z)), n);
    });
}

// Adds up the directions towards set cells, which point into the solid, and reverses the sum. On a
// flat top the sum is (0, 0, -k), so the normal becomes (0, 0, 1). Only bits and the voxel's own
// normal are read, so the visiting order does not matter.
void RecalcNorm(CSolid& solid)
{
    const std::vector<KernelTap>& taps = NormKernel();
    solid.Voxels().ForAny([&](CVoxMap::Entry& e) {
        long x, y, z;
        solid.UnpackLID(e.first, x, y, z);
        CVec3 sum = e.second.normal * kOldNormalWeight;
        for (const KernelTap& t : taps)
            if (solid.Inside(x + t.dx, y + t.dy, z + t.dz))
                sum += t.dir;
        float const len = Length(sum);
        // A sum without a usable length keeps the old normal, which avoids a division by zero.
        if (len > 0.0f && std::isfinite(len))
            e.second.normal = sum * (-1.0f / len);
    });
}

// ---------------------------------------------------------------------------
// Shading and painting

void Smooth(CSolid& solid, int flags)
{
    // Neighbours are read from this copy, otherwise voxels visited later would average values
    // already smoothed.
    CVoxMap const before = solid.Voxels();
    solid.Voxels().ForAny([&](CVoxMap::Entry& e) {
        long x, y, z;
        solid.UnpackLID(e.first, x, y, z);
        CVec3 normals = e.second.normal, colours = e.second.colour;
        int n = 0;
        for (long dz = -1; dz <= 1; ++dz)
            for (long dy = -1; dy <= 1; ++dy)
                for (long dx = -1; dx <= 1; ++dx) {
                    // The grid test must come before LID, which would turn an outside position
                    // into the id of some other cell.
                    if (!(dx || dy || dz) || !solid.InGrid(x + dx, y + dy, z + dz))
                        continue;
                    if (const CVox* v = before.Find(solid.LID(x + dx, y + dy, z + dz))) {
                        normals += v->normal;
                        colours += v->colour;
                        ++n;
                    }
                }
        if (n == 0)
            return;
        float const len = Length(normals);
        // Opposed normals cancel; such a voxel keeps its own.
        if ((flags & kSmoothNormal) && len > 0.0f && std::isfinite(len))
            e.second.normal = normals * (1.0f / len);
        // The sum includes the voxel's own colour, so three neighbours give each of the four a
        // quarter.
        if (flags & kSmoothColour)
            e.second.colour = colours * (1.0f / static_cast<float>(n + 1));
    });
}

void Curvature(CSolid& solid)
{
    const std::vector<KernelTap>& taps = CurveKernel();
    // The full kernel's weight, against which each neighbourhood is measured.
    float all = 0.0f;
    for (const KernelTap& t : taps)
        all += t.weight;
    solid.Voxels().ForAny([&](CVoxMap::Entry& e) {
        long x, y, z;
        solid.UnpackLID(e.first, x, y, z);
        float set = 0.0f;
        for (const KernelTap& t : taps)
            if (solid.Inside(x + t.dx, y + t.dy, z + t.dz))
                set += t.weight;
        // The more solid around a voxel, the darker it gets: a full neighbourhood gives 0, a lone
        // cell about 0.95. Cells outside the grid count as clear, and the previous colour is
        // replaced.
        float const g = 1.0f - set / all;
        e.second.colour = CVec3(g, g, g);
    });
}

void HemiLight(CSolid& solid)
{
    solid.Voxels().ForAny([&](CVoxMap::Entry& e) {
        CVec3 n = e.second.normal;
        float const len = Length(n);
        // Without a facing there is no hemisphere to light it.
        if (!(len > 0.0f) || !std::isfinite(len))
            return;
        n *= 1.0f / len;
        CVec3 const origin = CellOf(solid, e.first) + CVec3(0.5f, 0.5f, 0.5f) + n * kHemiStart;
        float weights = 0.0f, lit = 0.0f;
        for (const CVec3& dir : sDirs.dir) {
            // The cosine to the normal is both filter and weight: directions at or below the
            // surface plane are dropped, and those nearest the normal count most.
            float const w = Dot(dir, n);
            if (w <= 0.0f)
                continue;
            weights += w;
            bool open = true;
            // The walk starts at the origin itself and stops at the first set cell. A ray that
            // leaves the grid stays open, since Inside answers false there.
            for (int k = 0; k < kHemiSteps && open; ++k)
                open = !solid.Inside(origin + dir * static_cast<float>(k));
            if (open)
                lit += w;
        }
        if (!SCHECK(weights > 0.0f))
            return;
        float const L = lit / weights;
        if (!SCHECK(L >= 0.0f && L <= 1.0f))
            return;
        CVec3& c = e.second.colour;
        // Scales the existing colour, so repeated calls keep darkening it. Half the light open
        // gives red a factor of 0.5 + 0.5 x 0.05 = 0.525.
        c.x *= L + (1.0f - L) * kHemiAmbient[0];
        c.y *= L + (1.0f - L) * kHemiAmbient[1];
        c.z *= L + (1.0f - L) * kHemiAmbient[2];
    });
}

// The function receives the cell's corner, not the voxel's stored position. A null function leaves
// the colours alone.
void PaintMul(CSolid& solid, PaintFn fn)
{
    if (!fn)
        return;
    solid.Voxels().ForAny([&](CVoxMap::Entry& e) {
        CVec3 const f = fn(CellOf(solid, e.first));
        CVec3& c = e.second.colour;
        c = CVec3(c.x * f.x, c.y * f.y, c.z * f.z);
    });
}

void PaintSet(CSolid& solid, PaintFn fn)
{
    if (!fn)
        return;
    solid.Voxels().ForAny([&](CVoxMap::Entry& e) { e.second.colour = fn(CellOf(solid, e.first)); });
}

void NeighbourThreshold(CSolid& solid)
{
    if (!solid.Bits())
        return;
    CFilter filter;
    filter.MakeBevel(kErodeRadius);
    // 66 cells at this radius; the thresholds below are measured against it.
    long const count = filter.Count();
    // The counts read the bits as they were before any cell was cleared.
    CSolid before;
    // Only sizes and bits are needed, so this avoids copying the voxel map. If the memory is
    // refused, the solid is left as it was.
    before.Init(solid.Width(), solid.Height(), solid.Depth());
    if (!before.Bits())
        return;
    std::memcpy(before.Bits(), solid.Bits(), static_cast<size_t>(solid.TotalBytes()));
    long const w = solid.Width();
    for (long z = 0; z < solid.Depth(); ++z)
        for (long y = 0; y < solid.Height(); ++y) {
            const uint8_t* row = before.Row(y, z);
            for (long x0 = 0; x0 < w; x0 += 8)
                for (unsigned bits = row[x0 >> 3]; bits; bits &= bits - 1) {
                    long const x = x0 + __builtin_ctz(bits);
                    long const n = CountSet(before, x, y, z, filter);
                    // Settles the two clear cases without noise: no set cells around is below 1
                    // and clears the cell, while a full count keeps it.
                    long threshold = 1;
                    if (n > 0 && n < count) {
                        float const noise = PerlinAt(CVec3(static_cast<float>(x), static_cast<float>(y),
                                                           static_cast<float>(z)));
                        // With 66 cells, noise 0 gives a threshold of 65 and noise 1 gives 33. A
                        // cell with 40 set around it is thus cleared at the first and kept at the
                        // second.
                        threshold = static_cast<long>((count - 2) * ((1.0f - noise) * 0.5f + 0.5f)) + 1;
                    }
                    if (n < threshold)
                        solid.Clear(x, y, z);
                }
        }
    // The cleared bits have made the stored voxels out of date, so both steps run again, in this
    // order; painted colours are lost.
    RecalcBoundary(solid);
    RecalcNorm(solid);
}

// ---------------------------------------------------------------------------
// Contour walks

std::vector<uint32_t> Traverse(const CSolid& solid, long x, long y, long z)
{
    std::vector<uint32_t> path;
    if (!solid.IsBoundaryCell(x, y, z))
        return path;
    // The eight neighbours in turning order, starting west.
    static const int kRing[8][2] = {{-1, 0}, {-1, -1}, {0, -1}, {1, -1}, {1, 0}, {1, 1}, {0, 1}, {-1, 1}};
    // The ring index of offset (dx + 1, dy + 1).
    static const int kRingOf[3][3] = {{1, 0, 7}, {2, -1, 6}, {3, 4, 5}};
    // Follows boundary cells within this one plane, not just set cells, so each id on the path
    // belongs to a cell that should keep a voxel.
    auto on = [&](long px, long py) { return solid.IsBoundaryCell(px, py, z); };

    long px = x, py = y;
    // Assumes that the cell west of the start is clear. Strider meets this by starting at the
    // first set cell of a row.
    int back = 0; // the ring index of the clear cell we came from
    bool moved = false;
    long firstX = 0, firstY = 0;
    path.push_back(solid.LID(x, y, z));
    // A walk enters a cell at most once from each side.
    long const limit = 8 * static_cast<long>(solid.Width()) * solid.Height() + 8;
    for (long step = 0; step < limit; ++step) {
        int found = -1;
        // Turns on from the clear cell and looks at that cell itself last, which keeps the walk
        // along the edge.
        for (int k = 1; k <= 8; ++k) {
            int const i = (back + k) & 7;
            if (on(px + kRing[i][0], py + kRing[i][1])) {
                found = i;
                break;
            }
        }
        if (found < 0)
            break; // a lone cell
        long const nx = px + kRing[found][0], ny = py + kRing[found][1];
        // Being back at the start is not enough to stop, since the contour may pass through it
        // more than once. The walk ends when it is about to leave the start by its first step
        // again.
        if (px == x && py == y) {
            if (moved && nx == firstX && ny == firstY)
                break;
            if (!moved)
                moved = true, firstX = nx, firstY = ny;
        }
        // The last clear cell looked at, seen from the new cell.
        int const prev = (found + 7) & 7;
        long const bx = px + kRing[prev][0] - nx, by = py + kRing[prev][1] - ny;
        // Neighbours in ring order touch, so the clear cell is also next to the new one. For found
        // = 1 and prev = 0 it lies at (0, 1) from the new cell, which is ring index 6.
        back = kRingOf[bx + 1][by + 1];
        px = nx, py = ny;
        // The start was stored before the loop and is not repeated; other cells appear once for
        // each pass.
        if (px != x || py != y)
            path.push_back(solid.LID(px, py, z));
    }
    return path;
}

// Colours one contour in each layer, the one met first along the middle row. The voxels must match
// the bits, so RecalcBoundary has to have run since the last change.
void Strider(CSolid& solid)
{
    if (!solid.Bits())
        return;
    long const y = solid.Height() / 2;
    for (long z = 0; z < solid.Depth(); ++z) {
        long const x = ScanRow(solid.Row(y, z), solid.Width());
        if (x >= solid.Width())
            continue;
        std::vector<uint32_t> const path = Traverse(solid, x, y, z);
        // A lone cell has no length to divide by; 1 makes it the red start of the ramp.
        float const last = path.size() > 1 ? static_cast<float>(path.size() - 1) : 1.0f;
        for (size_t i = 0; i < path.size(); ++i) {
            CVox* v = solid.Voxels().Find(path[i]);
            if (!SCHECK(v != nullptr))
                continue;
            // Runs from red to green along the path: the third of five cells has t = 0.5 and
            // colour (0.5, 0.5, 0). A cell passed twice keeps its later colour.
            float const t = static_cast<float>(i) / last;
            v->colour = CVec3(1.0f - t, t, 0.0f);
        }
    }
}
