#include "solid/Voxelise.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

unsigned char g_UseCubes = 0;
CVec3 gONorm;
CVec3 gOA;

namespace {

// Pieces below half a cell stop splitting.
constexpr float kLeafSize = 0.5f;
// A piece thinner than this fraction of its size squared is a needle: it is
// cut across its longest edge, so its work grows with its length and not
// with the square of it.
constexpr float kNeedleRatio = 0.05f;
// The fill starts on the second shell, one cell inside the grid's face.
constexpr long kSeedShell = 1;
// A triangle whose corner normals all lie within this cosine of its own
// normal is part of a smoothly shaded surface; beyond it is a crease.
constexpr float kSmoothCornerCos = 0.766f; // 40 degrees
// How far the voxels rise from the flat triangle towards the tangent planes
// of its corners: one half puts them on a sphere through the corners (to
// second order), so a ball keeps its roundness between its vertices.
constexpr float kTangentLift = 0.5f;

// The triangle being rasterised as the surface it shades: its corners and
// their normals (turned to its own side), while `on`.
struct ShadedTriangle {
    CVec3 p[3], n[3];
    bool on = false;
};
ShadedTriangle gShaded;

// Where a point of the triangle's plane lies on the shaded surface, and
// the surface normal there. The weights are those of the nearest point of
// the triangle.
void OnShadedSurface(const CVec3& q, CVec3* position, CVec3* normal)
{
    const ShadedTriangle& t = gShaded;
    CVec3 const e0 = t.p[1] - t.p[0], e1 = t.p[2] - t.p[0], w = q - t.p[0];
    float const d00 = Dot(e0, e0), d01 = Dot(e0, e1), d11 = Dot(e1, e1), d20 = Dot(w, e0), d21 = Dot(w, e1);
    float const den = d00 * d11 - d01 * d01;
    if (!(den > 0.0f))
        return;
    float const u = (d11 * d20 - d01 * d21) / den, v = (d00 * d21 - d01 * d20) / den;
    float b[3] = {std::max(0.0f, 1.0f - u - v), std::max(0.0f, u), std::max(0.0f, v)};
    float const sum = b[0] + b[1] + b[2];
    if (!(sum > 0.0f))
        return;
    CVec3 flat, lift, n;
    for (int i = 0; i < 3; ++i) {
        b[i] /= sum;
        flat += t.p[i] * b[i];
    }
    for (int i = 0; i < 3; ++i) {
        lift += t.n[i] * (b[i] * Dot(t.p[i] - flat, t.n[i]));
        n += t.n[i] * b[i];
    }
    if (!IsFinite(lift) || LengthSq(n) <= 0.0f)
        return;
    *position = q + lift * kTangentLift;
    *normal = Normalised(n);
}

long Cell(float f) { return static_cast<long>(f); }

bool SameCell(const CVec3& a, const CVec3& b)
{
    return Cell(a.x) == Cell(b.x) && Cell(a.y) == Cell(b.y) && Cell(a.z) == Cell(b.z);
}

float Extent(const CVec3& a, const CVec3& b, const CVec3& c)
{
    float const dx = std::max(a.x, std::max(b.x, c.x)) - std::min(a.x, std::min(b.x, c.x));
    float const dy = std::max(a.y, std::max(b.y, c.y)) - std::min(a.y, std::min(b.y, c.y));
    float const dz = std::max(a.z, std::max(b.z, c.z)) - std::min(a.z, std::min(b.z, c.z));
    return std::max(dx, std::max(dy, dz));
}

// Whether the piece's box misses the grid (then none of its cells count).
bool MissesGrid(const CSolid& s, const CVec3& a, const CVec3& b, const CVec3& c)
{
    for (int i = 0; i < 3; ++i) {
        float const lo = std::min(a[i], std::min(b[i], c[i]));
        float const hi = std::max(a[i], std::max(b[i], c[i]));
        float const n = static_cast<float>(i == 0 ? s.Width() : i == 1 ? s.Height() : s.Depth());
        // Truncation toward zero puts (-1, 0) in cell 0.
        if (hi <= -1.0f || lo >= n)
            return true;
    }
    return false;
}

// ---------------------------------------------------------------------------
// Bit runs of one row

bool Bit(const uint8_t* row, long x) { return row[x >> 3] >> (x & 7) & 1; }

// The first cell in [from, to) whose bit is `value`, or to.
long NextWith(const uint8_t* row, long from, long to, bool value)
{
    unsigned const flip = value ? 0u : 0xFFu;
    long x = from;
    while (x < to) {
        unsigned const byte = ((row[x >> 3] ^ flip) & 0xFFu) >> (x & 7);
        if (byte)
            return std::min(x + static_cast<long>(__builtin_ctz(byte)), to);
        x = (x | 7) + 1;
    }
    return to;
}

long NextSet(const uint8_t* row, long from, long to) { return NextWith(row, from, to, true); }
long NextClear(const uint8_t* row, long from, long to) { return NextWith(row, from, to, false); }

// The first cell of the set run that ends at x (x set), going down to lo.
long RunStart(const uint8_t* row, long x, long lo)
{
    while (x > lo && Bit(row, x - 1)) {
        if ((x & 7) == 0 && x - 8 >= lo && row[(x >> 3) - 1] == 0xFF)
            x -= 8;
        else
            --x;
    }
    return x;
}

void ClearRange(uint8_t* row, long a, long b)
{
    while (a < b && (a & 7)) {
        row[a >> 3] &= static_cast<uint8_t>(~(1u << (a & 7)));
        ++a;
    }
    if (b - a >= 8) {
        std::memset(row + (a >> 3), 0, static_cast<size_t>((b - a) >> 3));
        a += (b - a) & ~7L;
    }
    for (; a < b; ++a)
        row[a >> 3] &= static_cast<uint8_t>(~(1u << (a & 7)));
}

struct Run {
    int32_t y, z, x0, x1; // cells [x0, x1) of row y, plane z, already cleared
};

// Clears every set run of row (y, z) that overlaps [x0, x1) and queues it.
void SpreadInto(CSolid& s, std::vector<Run>& stack, long y, long z, long x0, long x1)
{
    if (y < 0 || z < 0 || y >= s.Height() || z >= s.Depth())
        return;
    uint8_t* row = s.Row(static_cast<int>(y), static_cast<int>(z));
    long const w = s.Width();
    x0 = std::max(x0, 0L);
    x1 = std::min(x1, w);
    long x = NextSet(row, x0, x1);
    while (x < x1) {
        long const a = RunStart(row, x, 0);
        long const b = NextClear(row, x, w);
        ClearRange(row, a, b);
        stack.push_back(Run{static_cast<int32_t>(y), static_cast<int32_t>(z), static_cast<int32_t>(a),
                            static_cast<int32_t>(b)});
        x = NextSet(row, b, x1);
    }
}

} // namespace

// ---------------------------------------------------------------------------
// Rasterising

void DoTri(CSolid& solid, const CVec3& a, const CVec3& b, const CVec3& c)
{
    if (!solid.Bits() || !IsFinite(a) || !IsFinite(b) || !IsFinite(c) || MissesGrid(solid, a, b, c))
        return;
    gONorm = Normalised(Cross(b - a, c - a));
    gOA = a;
    DoTri(solid, a, b, c, Extent(a, b, c));
}

void DoTri(CSolid& solid, const CVec3& a, const CVec3& b, const CVec3& c, const CVec3& na, const CVec3& nb,
           const CVec3& nc)
{
    if (!solid.Bits() || !IsFinite(a) || !IsFinite(b) || !IsFinite(c) || MissesGrid(solid, a, b, c))
        return;
    CVec3 const face = Normalised(Cross(b - a, c - a));
    CVec3 const corners[3] = {a, b, c}, normals[3] = {na, nb, nc};
    bool smooth = LengthSq(face) > 0.0f;
    for (int i = 0; i < 3 && smooth; ++i) {
        CVec3 n = IsFinite(normals[i]) ? Normalised(normals[i]) : CVec3();
        // Items shade either side; the normals are taken on the side the
        // triangle winds to.
        if (Dot(n, face) < 0.0f)
            n = -n;
        smooth = Dot(n, face) >= kSmoothCornerCos;
        gShaded.p[i] = corners[i];
        gShaded.n[i] = n;
    }
    gShaded.on = smooth;
    DoTri(solid, a, b, c);
    gShaded.on = false;
}

void DoTri(CSolid& solid, const CVec3& a, const CVec3& b, const CVec3& c, float size)
{
    if (!(size < kLeafSize) && !(SameCell(a, b) && SameCell(a, c))) {
        if (!(size < 1e9f) || MissesGrid(solid, a, b, c))
            return;
        CVec3 const ab = (a + b) * 0.5f, bc = (b + c) * 0.5f, ca = (c + a) * 0.5f;
        float const area2 = Length(Cross(b - a, c - a));
        if (area2 < kNeedleRatio * size * size) {
            // Cut the longest edge only.
            float const lab = LengthSq(b - a), lbc = LengthSq(c - b), lca = LengthSq(a - c);
            if (lab >= lbc && lab >= lca) {
                DoTri(solid, a, ab, c, Extent(a, ab, c));
                DoTri(solid, ab, b, c, Extent(ab, b, c));
            } else if (lbc >= lca) {
                DoTri(solid, a, b, bc, Extent(a, b, bc));
                DoTri(solid, a, bc, c, Extent(a, bc, c));
            } else {
                DoTri(solid, a, b, ca, Extent(a, b, ca));
                DoTri(solid, ca, b, c, Extent(ca, b, c));
            }
            return;
        }
        float const half = size * 0.5f;
        DoTri(solid, a, ab, ca, half);
        DoTri(solid, b, bc, ab, half);
        DoTri(solid, c, ca, bc, half);
        DoTri(solid, ab, bc, ca, half);
        return;
    }
    // The first piece of surface to reach a cell owns its voxel.
    if (solid.Inside(a))
        return;
    if (!(std::fabs(a.x) < 2e9f && std::fabs(a.y) < 2e9f && std::fabs(a.z) < 2e9f))
        return;
    DoPoint(solid, Cell(a.x), Cell(a.y), Cell(a.z), (a + b + c) / 3.0f);
}

void DoPoint(CSolid& solid, long x, long y, long z, const CVec3& centre)
{
    solid.Set(x, y, z);
    CVec3 const c(x + 0.5f, y + 0.5f, z + 0.5f);
    if (g_UseCubes) {
        solid.AddVox(x, y, z, c, gONorm);
        return;
    }
    float const d = Dot(gOA - c, gONorm);
    CVec3 position = (c + gONorm * d + centre) * 0.5f, normal = gONorm;
    if (gShaded.on)
        OnShadedSurface(position, &position, &normal);
    solid.AddVox(x, y, z, position, normal);
}

// ---------------------------------------------------------------------------
// Filling

void AntiFloodFill(CSolid& s)
{
    if (!s.Bits())
        return;
    long const W = s.Width(), H = s.Height(), D = s.Depth();
    // Everything set but the outer two shells; the second shell seeds the fill.
    std::memset(s.Bits(), 0xFF, static_cast<size_t>(s.TotalBytes()));
    std::vector<Run> stack;
    for (long z = 0; z < D; ++z)
        for (long y = 0; y < H; ++y) {
            uint8_t* row = s.Row(static_cast<int>(y), static_cast<int>(z));
            bool const outerRow = z == 0 || y == 0 || z == D - 1 || y == H - 1;
            bool const seedRow = !outerRow && (z == kSeedShell || y == kSeedShell || z == D - 1 - kSeedShell ||
                                               y == H - 1 - kSeedShell);
            if (outerRow || seedRow) {
                std::memset(row, 0, static_cast<size_t>(s.RowBytes()));
                if (seedRow && W > 2)
                    stack.push_back(Run{int32_t(y), int32_t(z), 1, int32_t(W - 1)});
                continue;
            }
            ClearRange(row, 0, std::min(W, 2L));
            ClearRange(row, std::max(W - 2, 0L), W);
            if (W > 2) {
                stack.push_back(Run{int32_t(y), int32_t(z), 1, 2});
                stack.push_back(Run{int32_t(y), int32_t(z), int32_t(W - 2), int32_t(W - 1)});
            }
        }
    // The surface is the wall the fill cannot cross.
    s.Voxels().ForAny([&](const CVoxMap::Entry& e) {
        long x, y, z;
        s.UnpackLID(e.first, x, y, z);
        s.Clear(x, y, z);
    });
    while (!stack.empty()) {
        Run const r = stack.back();
        stack.pop_back();
        // A seed may have set cells beside it in its own row.
        SpreadInto(s, stack, r.y, r.z, r.x0 - 1, r.x0);
        SpreadInto(s, stack, r.y, r.z, r.x1, r.x1 + 1);
        SpreadInto(s, stack, r.y + 1, r.z, r.x0, r.x1);
        SpreadInto(s, stack, r.y - 1, r.z, r.x0, r.x1);
        SpreadInto(s, stack, r.y, r.z + 1, r.x0, r.x1);
        SpreadInto(s, stack, r.y, r.z - 1, r.x0, r.x1);
    }
    s.Voxels().ForAny([&](const CVoxMap::Entry& e) {
        long x, y, z;
        s.UnpackLID(e.first, x, y, z);
        s.Set(x, y, z);
    });
    std::vector<uint32_t> buried;
    s.Voxels().ForAny([&](const CVoxMap::Entry& e) {
        long x, y, z;
        s.UnpackLID(e.first, x, y, z);
        if (s.Environ(x, y, z) == 127)
            buried.push_back(e.first);
    });
    for (uint32_t id : buried)
        s.Voxels().Erase(id);
}
