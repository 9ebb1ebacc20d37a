/*
 * Adds, cuts or intersects primitive shapes with a voxel solid. A primitive says which cells it
 * holds, up to eight at once as a bit mask, and where the surface near a cell lies and faces. Do
 * walks the planes upwards, saves each plane's old bits in a ring of three layers before editing
 * it, and one plane behind compares old with new bits to remove and add surface voxels. Box and
 * ball read their centre and size from two shared variables, which must be set before Do runs.
 */
#include "solid/SolidPrim.h"

#include "render/Image.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <vector>

namespace {

// CPrimV's gradient step, in cells.
constexpr float kGradientStep = 1.5f;
// A gradient shorter than this has no direction.
constexpr float kFlatGradient = 1e-6f;
// CPrimV moves a point at most this far (about one cell diagonal) onto the
// surface.
constexpr float kMaxSurfaceStep = 1.414f;
// Bounded primitives reach this many cells past their size.
constexpr float kBoundsMargin = 2.0f;
// The image primitives' thresholds.
constexpr float kImageLevel = 0.5f;
// With samples of at most 1, two images add up to 2.0 and stay short of this level, so all three
// have to contribute: 0.9 + 0.9 + 0.9 = 2.7 passes.
constexpr float kImageABCLevel = 2.1f;
// TestPaint's colour scale.
constexpr float kPaintScale = 1.0f / 128.0f;

// The cube and ball of DoBox and DoBall.
CVec3 g_primCentre;
float g_primSize = 1.0f;

// Any unit vector at right angles to the unit vector d.
CVec3 Perpendicular(const CVec3& d)
{
    // The helper axis must not run along d, or the cross product shrinks to zero. A unit d with
    // |d.x| of 0.9 or more has |d.y| below 0.44.
    CVec3 const axis = std::fabs(d.x) < 0.9f ? CVec3(1, 0, 0) : CVec3(0, 1, 0);
    return Normalised(Cross(d, axis));
}

// First channel of the image at (x, y). No image, no channel or more channels than the buffer's
// eight give 0, which lies below the image primitives' levels.
float SampleImage(const CImageF* image, float x, float y)
{
    if (!image || image->Channels() < 1)
        return 0.0f;
    float buf[8] = {};
    if (image->Channels() > 8)
        return 0.0f;
    image->TapF(buf, x, y);
    return buf[0];
}

} // namespace

// ---------------------------------------------------------------------------
// CPrim

unsigned CPrim::InsideMask(long x0, long y, long z, unsigned mask) const
{
    unsigned out = 0;
    // Each turn takes the lowest set bit and clears it: mask 0b101 with x0 = 16 tests cells 16 and
    // 18 only.
    for (unsigned bits = mask; bits; bits &= bits - 1) {
        int const i = __builtin_ctz(bits);
        if (Inside(CVec3(static_cast<float>(x0 + i), static_cast<float>(y), static_cast<float>(z))))
            out |= 1u << i;
    }
    return out;
}

// ---------------------------------------------------------------------------
// CPrimSolid

bool CPrimSolid::Inside(const CVec3& p) const { return m_solid && m_solid->Inside((p - m_offset) * m_scale); }

// Reads the source solid's row directly: y and z are mapped once for the whole mask, and a row
// outside the source grid holds nothing.
unsigned CPrimSolid::InsideMask(long x0, long y, long z, unsigned mask) const
{
    // The same float steps as Inside, so both agree cell for cell.
    long qy, qz;
    if (!m_solid || !m_solid->Bits() || !ToCell((static_cast<float>(y) - m_offset.y) * m_scale, qy) ||
        !ToCell((static_cast<float>(z) - m_offset.z) * m_scale, qz) || !m_solid->InGrid(0, qy, qz))
        return 0;
    const uint8_t* row = m_solid->Row(static_cast<int>(qy), static_cast<int>(qz));
    long const w = m_solid->Width();
    unsigned out = 0;
    for (unsigned bits = mask; bits; bits &= bits - 1) {
        int const i = __builtin_ctz(bits);
        long qx;
        if (ToCell((static_cast<float>(x0 + i) - m_offset.x) * m_scale, qx) && qx >= 0 && qx < w &&
            (row[qx >> 3] >> (qx & 7) & 1))
            out |= 1u << i;
    }
    return out;
}

// Tries the source cells at the gPN_Ofs offsets around the mapped point and takes the first that
// has a voxel, so the order of that table decides between neighbours. The voxel's position is then
// mapped back to this solid's cells.
void CPrimSolid::PosNorm(const CVec3& p, CVec3& position, CVec3& normal) const
{
    if (m_solid && m_scale != 0.0f) {
        CVec3 const q = (p - m_offset) * m_scale;
        for (const CVec3& o : gPN_Ofs) {
            CVec3 const c = q + o;
            // Mapped as Inside maps its points: outside the integer range is no cell.
            if (!(std::fabs(c.x) < 2e9f && std::fabs(c.y) < 2e9f && std::fabs(c.z) < 2e9f))
                continue;
            if (const CVox* v = m_solid->GetVox(static_cast<long>(c.x), static_cast<long>(c.y), static_cast<long>(c.z))) {
                position = v->position / m_scale + m_offset;
                normal = v->normal;
                return;
            }
        }
    }
    position = p;
    normal = CVec3(0, 1, 0);
}

// ---------------------------------------------------------------------------
// CPrimV and its fields

void CPrimV::PosNorm(const CVec3& p, CVec3& position, CVec3& normal) const
{
    float const v = Val(p);
    CVec3 const g(Val(p + CVec3(kGradientStep, 0, 0)) - v, Val(p + CVec3(0, kGradientStep, 0)) - v,
                  Val(p + CVec3(0, 0, kGradientStep)) - v);
    float const len = Length(g);
    if (len >= kFlatGradient) {
        normal = g / len;
        // The field value serves as the distance to the surface: -0.6 moves the point 0.6
        // outwards, -5 only 1.414. The cap matters for fields that are no true distance, such as
        // the image levels.
        position = p + normal * std::min(-v, kMaxSurfaceStep);
    } else {
        normal = Normalised(p);
        position = p;
    }
}

float CPrimImage::Val(const CVec3& p) const { return kImageLevel - SampleImage(m_image, p.x, p.y); }

float CPrimImageABC::Val(const CVec3& p) const
{
    // Each image is drawn out along the axis it does not sample: m_a along y, m_b along x, m_c
    // along z. The sum is high where the three silhouettes overlap.
    return kImageABCLevel -
           (SampleImage(m_a, p.x, p.z) + SampleImage(m_b, p.y, p.z) + SampleImage(m_c, p.x, p.y));
}

float BallFn(const CVec3& p) { return Length(p - g_primCentre) - g_primSize; }

// The largest axis distance decides: with centre 0 and size 4, the point (1, -6, 2) gives 6 - 4 =
// 2. Negative is inside.
float BoxFn(const CVec3& p)
{
    CVec3 const d = p - g_primCentre;
    return std::max(std::fabs(d.x), std::max(std::fabs(d.y), std::fabs(d.z))) - g_primSize;
}

// Turns the axes round and flips all signs; three calls in a row give -v, six give v back.
CVec3 Tilt(const CVec3& v) { return CVec3(-v.y, -v.z, -v.x); }

CVec3 TestPaint(const CVec3& v) { return v * kPaintScale; }

// ---------------------------------------------------------------------------
// CPrimBox

bool CPrimBox::Inside(const CVec3& p) const { return BoxFn(p) <= 0.0f; }

// Projects onto the face of the axis on which the point lies farthest from the centre; a tie goes
// to x, then z. With centre 0 and size 6, (3, -5, 2) moves to (3, -6, 2) with normal (0, -1, 0).
void CPrimBox::PosNorm(const CVec3& p, CVec3& position, CVec3& normal) const
{
    CVec3 const d = p - g_primCentre;
    float const ax = std::fabs(d.x), ay = std::fabs(d.y), az = std::fabs(d.z);
    int axis = 1;
    if (ax >= az && ax >= ay)
        axis = 0;
    else if (az >= ax && az >= ay)
        axis = 2;
    float const sign = d[axis] < 0.0f ? -1.0f : 1.0f;
    normal = CVec3(0, 0, 0);
    normal[axis] = sign;
    position = p;
    position[axis] = g_primCentre[axis] + g_primSize * sign;
}

// ---------------------------------------------------------------------------
// CPrimBar

CPrimBar::CPrimBar(const CVec3& a, const CVec3& b, float radius, bool rounded)
    : m_a(a), m_b(b), m_dir(VectorDirection(a, b)), m_length(Length(b - a)), m_radius(radius), m_rounded(rounded),
      m_halfLength(m_length * 0.5f), m_radiusOverHalf(m_halfLength > 0.0f ? radius / m_halfLength : 0.0f)
{
    float const grow = radius + kBoundsMargin;
    m_min = CVec3(std::min(a.x, b.x) - grow, std::min(a.y, b.y) - grow, std::min(a.z, b.z) - grow);
    m_max = CVec3(std::max(a.x, b.x) + grow, std::max(a.y, b.y) + grow, std::max(a.z, b.z) + grow);
    m_bounded = true;
}

bool CPrimBar::Inside(const CVec3& p) const
{
    // Distance along the axis from m_a. For a bar from (0, 0, 0) to (10, 0, 0) of radius 2, the
    // point (11, 1, 0) is 1.41 from the end: inside a rounded bar, outside a flat one.
    float const t = Dot(p - m_a, m_dir);
    if (t > m_length)
        return m_rounded && Length(p - m_b) <= m_radius;
    if (t < 0.0f)
        return m_rounded && Length(p - m_a) <= m_radius;
    return ProjectedVectorLength(p - m_a, m_dir) <= m_radius;
}

void CPrimBar::PosNorm(const CVec3& p, CVec3& position, CVec3& normal) const
{
    CVec3 const ap = p - m_a;
    float const t = Dot(ap, m_dir);
    CVec3 const radial = ap - m_dir * t;
    float const rl = Length(radial);
    CVec3 const out = rl > kFlatGradient ? radial / rl : Perpendicular(m_dir);
    if (m_rounded) {
        // Nearest point of the axis segment, then out by the radius.
        CVec3 const s = m_a + m_dir * std::clamp(t, 0.0f, m_length);
        CVec3 const d = p - s;
        float const dl = Length(d);
        normal = dl > kFlatGradient ? d / dl : out;
        position = s + normal * m_radius;
        return;
    }
    // A flat-ended cylinder: the nearer of its side and its end cap.
    CVec3 const side = m_a + m_dir * std::clamp(t, 0.0f, m_length) + out * m_radius;
    bool const nearA = t < m_halfLength;
    CVec3 const capCentre = nearA ? m_a : m_b;
    CVec3 const cap = capCentre + out * std::min(rl, m_radius);
    // For the same bar with flat ends, (9.5, 1, 0) is 1 from the side and 0.5 from the cap at (10,
    // 1, 0), so the cap wins. A tie goes to the side.
    if (LengthSq(p - cap) < LengthSq(p - side)) {
        position = cap;
        normal = nearA ? -m_dir : m_dir;
    } else {
        position = side;
        normal = out;
    }
}

// ---------------------------------------------------------------------------
// CSolidStrider

bool CSolidStrider::Init(long x0, long y0, long z0, long x1, long y1, long z1)
{
    Free();
    m_x0 = x0, m_y0 = y0, m_z0 = z0, m_x1 = x1, m_y1 = y1, m_z1 = z1;
    m_padW = x1 - x0 + 2;
    m_padH = y1 - y0 + 2;
    // Rounds the padded width up to whole bytes: 6 cells pad to 8 and take 1 byte, 7 pad to 9 and
    // take 2.
    m_rowBytes = (x1 - x0 + 9) / 8;
    m_layerBytes = m_rowBytes * m_padH;
    m_current = 0;
    for (uint8_t*& layer : m_layers) {
        layer = new (std::nothrow) uint8_t[static_cast<size_t>(m_layerBytes)]();
        if (!layer) {
            Free();
            return false;
        }
    }
    return true;
}

void CSolidStrider::Free()
{
    for (uint8_t*& layer : m_layers) {
        delete[] layer;
        layer = nullptr;
    }
}

void CSolidStrider::FillLayer(int layer, const CSolid& solid, long z)
{
    uint8_t* dst = m_layers[layer];
    std::memset(dst, 0, static_cast<size_t>(m_layerBytes));
    if (!solid.Bits() || z < 0 || z >= solid.Depth())
        return;
    // The last byte keeps no cells past the window.
    unsigned const lastMask = (m_padW & 7) ? (1u << (m_padW & 7)) - 1 : 0xFF;
    for (long ly = 0; ly < m_padH; ++ly) {
        long const sy = m_y0 - 1 + ly;
        if (sy < 0 || sy >= solid.Height())
            continue;
        const uint8_t* src = solid.Row(static_cast<int>(sy), static_cast<int>(z));
        uint8_t* row = dst + ly * m_rowBytes;
        // Starts one cell left of the window, so bit lx of a row is cell m_x0 - 1 + lx; Bit relies
        // on this shift.
        for (long i = 0; i < m_rowBytes; ++i)
            row[i] = static_cast<uint8_t>(Window8(src, solid.Width(), m_x0 - 1 + 8 * i));
        row[m_rowBytes - 1] &= static_cast<uint8_t>(lastMask);
    }
}

bool CSolidStrider::Bit(int layer, long x, long y) const
{
    long const lx = x - m_x0 + 1, ly = y - m_y0 + 1;
    if (lx < 0 || ly < 0 || lx >= m_padW || ly >= m_padH || !m_layers[layer])
        return false;
    return m_layers[layer][ly * m_rowBytes + (lx >> 3)] >> (lx & 7) & 1;
}

// One bit for the cell and one for each face neighbour, so a set cell enclosed on all six sides
// gives 127. Up and down follow the order in which Do fills the ring.
int CSolidStrider::Environ(long x, long y) const
{
    int const c = m_current, up = (m_current + 1) % 3, down = (m_current + 2) % 3;
    return (Bit(c, x, y) ? 1 : 0) | (Bit(c, x + 1, y) ? 2 : 0) | (Bit(c, x - 1, y) ? 4 : 0) |
           (Bit(c, x, y + 1) ? 8 : 0) | (Bit(c, x, y - 1) ? 16 : 0) | (Bit(up, x, y) ? 32 : 0) |
           (Bit(down, x, y) ? 64 : 0);
}

// ---------------------------------------------------------------------------
// Operations

namespace {

// Clamps a layer range to the grid; false when nothing is left.
bool ClampLayer(const CSolid& solid, long& x0, long& y0, long& x1, long& y1, long z)
{
    if (!solid.Bits() || z < 0 || z >= solid.Depth())
        return false;
    x0 = std::max(x0, 0L), y0 = std::max(y0, 0L);
    x1 = std::min(x1, static_cast<long>(solid.Width()));
    y1 = std::min(y1, static_cast<long>(solid.Height()));
    return x0 < x1 && y0 < y1;
}

// Visits the cells of [x0, x1) in row y of plane z byte by byte: keep(mask
// of cells in range, byte) gives the byte's new value.
template <class F>
void ForRowBytes(CSolid& solid, long x0, long x1, long y, long z, F&& f)
{
    uint8_t* row = solid.Row(static_cast<int>(y), static_cast<int>(z));
    for (long b = x0 >> 3; b <= (x1 - 1) >> 3; ++b) {
        long const lo = std::max(x0, b * 8) - b * 8, hi = std::min(x1, b * 8 + 8) - b * 8;
        // For x0 = 5 and x1 = 18 the masks are 0xE0, 0xFF and 0x03. The callback's result replaces
        // the whole byte, so it must hand back the bits outside the mask unchanged.
        unsigned const mask = ((1u << hi) - 1) & ~((1u << lo) - 1);
        row[b] = static_cast<uint8_t>(f(b * 8, mask, row[b]));
    }
}

// Re-examines plane p after a change: voxels of cells that stopped being
// boundary cells go, cells that became boundary cells get one from the
// primitive.
void UpdateSurface(CSolid& solid, const CPrim& prim, const CSolidStrider& s, long mode, long x0, long y0, long x1,
                   long y1, long p)
{
    if (p < 0 || p >= solid.Depth())
        return;
    int const cur = s.m_current, up = (cur + 1) % 3, down = (cur + 2) % 3;
    long const W = solid.Width(), H = solid.Height(), D = solid.Depth(), padW = s.PaddedWidth();
    for (long y = y0; y < y1; ++y) {
        const uint8_t* o = s.Row(cur, y);
        const uint8_t* oym = s.Row(cur, y - 1);
        const uint8_t* oyp = s.Row(cur, y + 1);
        const uint8_t* ozp = s.Row(up, y);
        const uint8_t* ozm = s.Row(down, y);
        const uint8_t* n = solid.Row(static_cast<int>(y), static_cast<int>(p));
        const uint8_t* nym = y > 0 ? solid.Row(static_cast<int>(y - 1), static_cast<int>(p)) : nullptr;
        const uint8_t* nyp = y + 1 < H ? solid.Row(static_cast<int>(y + 1), static_cast<int>(p)) : nullptr;
        const uint8_t* nzp = p + 1 < D ? solid.Row(static_cast<int>(y), static_cast<int>(p + 1)) : nullptr;
        const uint8_t* nzm = p > 0 ? solid.Row(static_cast<int>(y), static_cast<int>(p - 1)) : nullptr;
        for (long x = x0; x < x1; x += 8) {
            unsigned const mask = x1 - x >= 8 ? 0xFFu : (1u << (x1 - x)) - 1;
            // The saved layers start one cell left of x0, while the solid's rows start at 0, so
            // the same cell needs a different offset in each.
            long const ox = x - x0 + 1;
            unsigned const oSelf = Window8(o, padW, ox) & mask;
            unsigned const nSelf = Window8(n, W, x) & mask;
            if (!oSelf && !nSelf)
                continue;
            unsigned const before =
                BoundaryBits(oSelf, Window8(o, padW, ox + 1), Window8(o, padW, ox - 1), Window8(oyp, padW, ox),
                             Window8(oym, padW, ox), Window8(ozp, padW, ox), Window8(ozm, padW, ox));
            unsigned const after =
                BoundaryBits(nSelf, Window8(n, W, x + 1), Window8(n, W, x - 1), Window8(nyp, W, x),
                             Window8(nym, W, x), Window8(nzp, W, x), Window8(nzm, W, x));
            // Cells on the boundary both times keep the voxel they have: before 0b0110 and after
            // 0b0011 remove at bit 2, add at bit 0 and leave bit 1.
            unsigned const gone = before & ~after, come = after & ~before;
            for (int i = 0; i < 8; ++i) {
                if (gone >> i & 1)
                    solid.RemoveVox(x + i, y, p);
                if (come >> i & 1) {
                    CVec3 pos, nrm;
                    prim.PosNorm(CVec3(static_cast<float>(x + i), static_cast<float>(y), static_cast<float>(p)), pos,
                                 nrm);
                    // The primitive's normal points out of the primitive; what remains after a cut
                    // lies outside it, so its surface faces the other way, into the hole.
                    if (mode == kSolidSub)
                        nrm = -nrm;
                    solid.AddVox(x + i, y, p, pos, nrm);
                }
            }
        }
    }
}

} // namespace

void AddLayer(CSolid& solid, const CPrim& prim, long x0, long y0, long x1, long y1, long z)
{
    if (!ClampLayer(solid, x0, y0, x1, y1, z))
        return;
    for (long y = y0; y < y1; ++y)
        ForRowBytes(solid, x0, x1, y, z,
                    [&](long bx, unsigned mask, unsigned byte) { return byte | prim.InsideMask(bx, y, z, mask); });
}

namespace {

// Clears the set cells whose lower corner the primitive holds (keepInside
// false) or does not hold (keepInside true); only set cells are asked.
void ClearLayer(CSolid& solid, const CPrim& prim, long x0, long y0, long x1, long y1, long z, bool keepInside)
{
    if (!ClampLayer(solid, x0, y0, x1, y1, z))
        return;
    for (long y = y0; y < y1; ++y)
        ForRowBytes(solid, x0, x1, y, z, [&](long bx, unsigned mask, unsigned byte) {
            unsigned const asked = byte & mask;
            if (!asked)
                return byte;
            unsigned const held = prim.InsideMask(bx, y, z, asked);
            // With cells 0b1111 asked and 0b0011 held, cutting leaves 0b1100 and intersecting
            // 0b0011.
            return byte & ~(keepInside ? asked & ~held : held);
        });
}

} // namespace

void SubLayer(CSolid& solid, const CPrim& prim, long x0, long y0, long x1, long y1, long z)
{
    ClearLayer(solid, prim, x0, y0, x1, y1, z, false);
}

void AndLayer(CSolid& solid, const CPrim& prim, long x0, long y0, long x1, long y1, long z)
{
    ClearLayer(solid, prim, x0, y0, x1, y1, z, true);
}

// Narrows the range to the bounds; the upper end is exclusive and fractions are cut off, so 0 to
// 128 with bounds 5.7 and 15.7 becomes 5 to 15.
void ApplyBounds(long& x0, long& y0, long& z0, long& x1, long& y1, long& z1, const CVec3& minimum,
                 const CVec3& maximum)
{
    long* lo[3] = {&x0, &y0, &z0};
    long* hi[3] = {&x1, &y1, &z1};
    for (int a = 0; a < 3; ++a) {
        double const m = minimum[a], M = maximum[a];
        // NaN has no integer value to convert to, so the axis is made empty, and Do and Add1 then
        // change nothing.
        if (std::isnan(m) || std::isnan(M)) {
            *hi[a] = *lo[a];
            continue;
        }
        // Clamped to the old range before any conversion, so an infinite or
        // huge bound cannot overflow.
        double const b0 = static_cast<double>(*lo[a]), b1 = static_cast<double>(*hi[a]);
        double const nl = std::clamp(std::max(b0, m), b0, b1);
        double const nu = std::clamp(std::min(b1, M), b0, b1);
        *lo[a] = static_cast<long>(nl);
        *hi[a] = static_cast<long>(nu);
    }
}

void Do(CSolid& solid, const CPrim& prim, long mode)
{
    if (!solid.Bits())
        return;
    long x0 = 0, y0 = 0, z0 = 0, x1 = solid.Width(), y1 = solid.Height(), z1 = solid.Depth();
    if (prim.m_bounded)
        ApplyBounds(x0, y0, z0, x1, y1, z1, prim.m_min, prim.m_max);
    if (x0 >= x1 || y0 >= y1 || z0 >= z1)
        return;
    CSolidStrider s;
    if (!s.Init(x0, y0, z0, x1, y1, z1))
        return;
    // The ring starts with the two planes under the range, so plane z0 - 1, current at first, has
    // its lower neighbour.
    s.FillLayer(2, solid, z0 - 2);
    s.FillLayer(0, solid, z0 - 1);
    s.m_current = 0;
    // Runs two turns past the last edit, because the planes touching the range gain or lose
    // boundary cells too: z0 = 5 and z1 = 8 edit planes 5 to 7 and update voxels in 4 to 8.
    for (long z = z0; z < z1 + 2; ++z) {
        // Must come before the edit, which overwrites the old bits of plane z.
        s.FillLayer((s.m_current + 1) % 3, solid, z);
        if (z < z1) {
            if (mode == kSolidAdd)
                AddLayer(solid, prim, x0, y0, x1, y1, z);
            else if (mode == kSolidSub)
                SubLayer(solid, prim, x0, y0, x1, y1, z);
            else if (mode == kSolidAnd)
                AndLayer(solid, prim, x0, y0, x1, y1, z);
        }
        // One plane behind the edit, since a cell's boundary state also depends on the plane above
        // it, which has now been changed.
        UpdateSurface(solid, prim, s, mode, x0, y0, x1, y1, z - 1);
        s.m_current = (s.m_current + 1) % 3;
    }
}

// Sets cells only; no surface voxels are added or removed, and no old bits are kept.
void Add1(CSolid& solid, const CPrim& prim)
{
    if (!solid.Bits())
        return;
    long x0 = 0, y0 = 0, z0 = 0, x1 = solid.Width(), y1 = solid.Height(), z1 = solid.Depth();
    if (prim.m_bounded)
        ApplyBounds(x0, y0, z0, x1, y1, z1, prim.m_min, prim.m_max);
    for (long z = z0; z < z1; ++z)
        AddLayer(solid, prim, x0, y0, x1, y1, z);
}

namespace {

bool UsableShape(const CVec3& centre, float size) { return IsFinite(centre) && std::isfinite(size) && size > 0.0f; }

void Bound(CPrim& prim, const CVec3& centre, float size)
{
    // The margin takes in the cells a cut exposes beside the shape: centre 10 and radius 3 give 5
    // to 15, so cells 5 to 14, and cutting 7 to 13 bares cells 6 and 14.
    float const r = size + kBoundsMargin;
    prim.m_bounded = true;
    prim.m_min = centre - CVec3(r, r, r);
    prim.m_max = centre + CVec3(r, r, r);
}

} // namespace

void DoBox(CSolid& solid, const CVec3& centre, float halfSize, long mode)
{
    if (!UsableShape(centre, halfSize))
        return;
    g_primCentre = centre;
    g_primSize = halfSize;
    CPrimBox box;
    Bound(box, centre, halfSize);
    Do(solid, box, mode);
}

void DoBall(CSolid& solid, const CVec3& centre, float radius, long mode)
{
    if (!UsableShape(centre, radius))
        return;
    // Written only after the check, so a refused ball leaves the shared shape alone; BallFn reads
    // both values on each call.
    g_primCentre = centre;
    g_primSize = radius;
    CPrimFn ball(&BallFn);
    Bound(ball, centre, radius);
    Do(solid, ball, mode);
}
