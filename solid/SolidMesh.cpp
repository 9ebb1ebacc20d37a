#include "solid/SolidMesh.h"

#include "foundation/Geometry.h"
#include "foundation/NumberText.h"
#include "foundation/Trace.h"
#include "render/GLDevice.h"
#include "solid/CellFaces.h"
#include "solid/LargeArrays.h"
#include "solid/Solid.h"
#include "solid/Voxelise.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace nsSolid {

namespace {

// Stops a step that is not a finite number above 0 from sizing the planes.
bool UsableStep(float step) { return std::isfinite(step) && step > 0.0f; }

// Passes that even out the corners along the surface: the corners of a
// stair of cells lie unevenly on it, and uneven quads shade in patches.
constexpr int kSettlePasses = 3;

// The meshed cells of one plane as rows of 64-bit words, cell x at bit x mod
// 64 of word 1 + x / 64: a clear word at each end of a row and a clear row
// after the last, so every cell's neighbours read without checks.
class CellWords {
public:
    // Cells at x >= ex, y >= ey or z >= ez read clear, and plane 0 counts as
    // all outside.
    CellWords(long ex, long ey, long ez)
        : m_bytes(static_cast<size_t>((ex + 7) / 8)), m_rowWords((m_bytes + 7) / 8 + 2),
          m_lastMask((ex & 7) ? (1u << (ex & 7)) - 1 : 0xFFu), m_rows(ey), m_planes(ez),
          m_words(m_rowWords * static_cast<size_t>(ey + 1), 0)
    {
    }
    void Load(const CSolid& solid, long z)
    {
        std::fill(m_words.begin(), m_words.end(), 0);
        if (z < 1 || z >= m_planes || !m_bytes)
            return;
        for (long y = 0; y < m_rows; ++y) {
            auto* bytes = reinterpret_cast<uint8_t*>(Row(y) + 1);
            std::memcpy(bytes, solid.Row(static_cast<int>(y), static_cast<int>(z)), m_bytes);
            bytes[m_bytes - 1] &= m_lastMask;
        }
    }
    uint64_t* Row(long y) { return m_words.data() + static_cast<size_t>(y) * m_rowWords; }
    const uint64_t* Row(long y) const { return m_words.data() + static_cast<size_t>(y) * m_rowWords; }
    size_t RowWords() const { return m_rowWords; }

private:
    size_t m_bytes, m_rowWords;
    unsigned m_lastMask;
    long m_rows, m_planes;
    std::vector<uint64_t> m_words;
};

// A solid's voxels grouped by plane (a counting sort: within a plane the
// order does not matter): those of plane k are At(Start(k)) to
// At(Start(k + 1) - 1).
class VoxelsByPlane {
public:
    explicit VoxelsByPlane(const CSolid& solid)
    {
        size_t const cellPlane = static_cast<size_t>(solid.Width()) * static_cast<size_t>(solid.Height());
        size_t const planes = static_cast<size_t>(solid.Depth());
        m_start.assign(planes + 1, 0);
        solid.Voxels().ForAny([&](const CVoxMap::Entry& e) {
            if (e.first / cellPlane < planes)
                ++m_start[e.first / cellPlane + 1];
        });
        for (size_t k = 0; k < planes; ++k)
            m_start[k + 1] += m_start[k];
        AssignLarge(m_entries, m_start[planes], static_cast<const CVoxMap::Entry*>(nullptr));
        std::vector<uint32_t> next(m_start.begin(), m_start.end() - 1);
        solid.Voxels().ForAny([&](const CVoxMap::Entry& e) {
            if (e.first / cellPlane < planes)
                m_entries[next[e.first / cellPlane]++] = &e;
        });
    }
    size_t Planes() const { return m_start.size() - 1; }
    size_t Size() const { return m_entries.size(); }
    uint32_t Start(size_t k) const { return m_start[k]; }
    const CVoxMap::Entry& At(uint32_t i) const { return *m_entries[i]; }

private:
    std::vector<uint32_t> m_start;
    std::vector<const CVoxMap::Entry*> m_entries;
};

} // namespace

int32_t CMesh::AddPointSimple(float x, float y, float z, long slot, int32_t* cache)
{
    if (cache[slot] == -1) {
        cache[slot] = static_cast<int32_t>(m_points.size());
        m_points.push_back(CVec3(x, y, z));
    }
    return cache[slot];
}

void CMesh::CornerOnSurface(long x, long y, long z, CVec3& position, CVec3& normal) const
{
    // The tables cover cells 0 .. width and 0 .. height of a plane.
    if (x < 1 || y < 1 || x > m_building->Width() || y > m_building->Height() || z < 1)
        return;
    CVec3 sum;
    int n = 0;
    for (long k = z - 1; k <= z; ++k) {
        int const t = static_cast<int>(k % 3);
        if (m_voxPlaneOf[t] != k)
            continue;
        const SSurfaceVoxel* const* row =
            m_voxPlanes[t].data() + static_cast<size_t>(y - 1) * static_cast<size_t>(m_tableWidth) + (x - 1);
        for (int j = 0; j < 2; ++j, row += m_tableWidth)
            for (int i = 0; i < 2; ++i)
                if (const SSurfaceVoxel* v = row[i]) {
                    sum += v->position;
                    // Only the plane counts: a normal from a triangle wound
                    // the other way is turned to the others' side.
                    normal += Dot(normal, v->normal) < 0.0f ? -v->normal : v->normal;
                    ++n;
                }
    }
    if (n)
        position = sum / static_cast<float>(n);
}

int32_t CMesh::AddPointSolid(long x, long y, long z, long slot, int32_t* cache)
{
    if (cache[slot] != -1)
        return cache[slot];
    CVec3 position(static_cast<float>(x), static_cast<float>(y), static_cast<float>(z));
    cache[slot] = static_cast<int32_t>(m_points.size());
    if (!g_UseCubes && m_building) {
        CVec3 normal;
        CornerOnSurface(x, y, z, position, normal);
        m_surfaceNormals.push_back(Normalised(normal));
    }
    m_points.push_back(position);
    return cache[slot];
}

void CMesh::SettleOnSurface(int passes)
{
    size_t const n = m_points.size();
    if (m_surfaceNormals.size() != n || !n)
        return;
    // Each face corner k gains the edges to its two neighbours in the face,
    // (k+1) - k and (k-1) - k: the mean over its uses is half the mean of
    // its neighbours' sums less the point itself. Four lanes, so a corner's
    // sum is one load, add and store; the fourth carries 1, so that each
    // sum's fourth counts the edges it took.
    typedef float V4 __attribute__((vector_size(16)));
    std::vector<V4> at, sum;
    ReserveLarge(at, n);
    for (const CVec3& p : m_points)
        at.push_back(V4{p.x, p.y, p.z, 1.0f});
    AssignLarge(sum, n, V4{});
    for (int pass = 0; pass < passes; ++pass) {
        if (pass)
            std::fill(sum.begin(), sum.end(), V4{});
        for (const CFace& f : m_faces) {
            V4 const bd = at[size_t(f.b)] + at[size_t(f.d)], ac = at[size_t(f.a)] + at[size_t(f.c)];
            sum[size_t(f.a)] += bd;
            sum[size_t(f.c)] += bd;
            sum[size_t(f.b)] += ac;
            sum[size_t(f.d)] += ac;
        }
        for (size_t i = 0; i < n; ++i) {
            CVec3 const& nv = m_surfaceNormals[i];
            // A corner of no face, or one no voxel placed, stays where it is.
            if (sum[i][3] == 0.0f || LengthSq(nv) <= 0.0f)
                continue;
            V4 const t = sum[i] / sum[i][3] - at[i];
            float const across = t[0] * nv.x + t[1] * nv.y + t[2] * nv.z;
            at[i] += t - V4{nv.x, nv.y, nv.z, 0.0f} * across;
        }
    }
    for (size_t i = 0; i < n; ++i)
        m_points[i] = CVec3(at[i][0], at[i][1], at[i][2]);
}

void CMesh::AddFace(int32_t a, int32_t b, int32_t c, int32_t d)
{
    SASSERT(a >= 0);
    SASSERT(b >= 0);
    SASSERT(c >= 0);
    SASSERT(d >= 0);
    m_faces.push_back(CFace{a, b, c, d});
}

void CMesh::BuildSolid(const CSolid& solid, float step)
{
    m_points.clear();
    m_faces.clear();
    m_surfaceNormals.clear();
    m_sourceWidth = static_cast<float>(solid.Width());
    m_sourceHeight = static_cast<float>(solid.Height());
    if (!solid.Bits() || !UsableStep(step))
        return;
    // The tables below hold a plane each: a flat grid as large as the cell
    // limit would need gigabytes of them for a few megabytes of bits.
    if (double(solid.Width()) * solid.Height() > SolidPlaneLimit(kSolidCellLimit)) {
        CX_Trace("Solid: a plane of %d x %d cells is too large to mesh", solid.Width(), solid.Height());
        return;
    }
    // Corner planes of W x H; the cells meshed are those below W - 1,
    // H - 1 and D - 1 (the whole grid at step 1).
    double const w = solid.Width() / step + 1, h = solid.Height() / step + 1, d = solid.Depth() / step + 1;
    if (!(w * h < 4e9 && d < 4e9))
        return;
    long const W = static_cast<long>(w), H = static_cast<long>(h), D = static_cast<long>(d);
    long const ex = std::min<long>(solid.Width(), W - 1), ey = std::min<long>(solid.Height(), H - 1);
    long const ez = std::min<long>(solid.Depth(), D - 1);

    CellWords planeWords[2] = {CellWords(ex, ey, ez), CellWords(ex, ey, ez)};
    size_t const rowWords = planeWords[0].RowWords();

    size_t const plane = static_cast<size_t>(W) * static_cast<size_t>(H);
    // Corner indices of corner planes z and z + 1 by slot; an entry below
    // the plane's first point is left from two planes before.
    std::vector<int32_t> caches[2] = {std::vector<int32_t>(plane, -1), std::vector<int32_t>(plane, -1)};
    int32_t firstOf[2] = {0, 0};

    VoxelsByPlane const voxels(solid);
    // Most cells of a closed surface have about two faces and a corner each.
    ReserveLarge(m_points, 2 * voxels.Size() + 64);
    ReserveLarge(m_faces, 2 * voxels.Size() + 64);
    if (!g_UseCubes)
        ReserveLarge(m_surfaceNormals, 2 * voxels.Size() + 64);

    // The voxels of set cells are copied into the plane tables as the walk
    // reaches their plane, so the corners read them close together.
    size_t const width = static_cast<size_t>(solid.Width()), cellPlane = width * static_cast<size_t>(solid.Height());
    m_tableWidth = solid.Width() + 1;
    std::vector<size_t> filled[3];
    for (int t = 0; t < 3; ++t) {
        m_voxPlanes[t].assign(static_cast<size_t>(m_tableWidth) * static_cast<size_t>(solid.Height() + 1), nullptr);
        m_voxPlaneOf[t] = -1;
    }
    auto loadPlane = [&](long k) {
        int const t = static_cast<int>(k % 3);
        for (size_t i : filled[t])
            m_voxPlanes[t][i] = nullptr;
        filled[t].clear();
        m_planeVoxels[t].clear();
        m_voxPlaneOf[t] = k;
        if (k >= static_cast<long>(voxels.Planes()))
            return;
        uint32_t const first = voxels.Start(size_t(k)), last = voxels.Start(size_t(k) + 1);
        m_planeVoxels[t].reserve(last - first);
        for (uint32_t e = first; e < last; ++e) {
            const CVoxMap::Entry& v = voxels.At(e);
            size_t const cell = v.first % cellPlane, x = cell % width, y = cell / width;
            if (!(solid.Row(static_cast<int>(y), static_cast<int>(k))[x >> 3] >> (x & 7) & 1))
                continue;
            m_planeVoxels[t].push_back(SSurfaceVoxel{v.second.position, v.second.normal});
            size_t const slot = y * static_cast<size_t>(m_tableWidth) + x;
            m_voxPlanes[t][slot] = &m_planeVoxels[t].back();
            filled[t].push_back(slot);
        }
    };

    m_building = &solid;
    loadPlane(0);
    loadPlane(1);
    planeWords[0].Load(solid, 0);
    for (long z = 1; z < std::min(D, ez + 1); ++z) {
        loadPlane(z + 1);
        int const here = z & 1, above = (z + 1) & 1;
        firstOf[above] = static_cast<int32_t>(m_points.size());
        CellWords& now = planeWords[here];
        const CellWords& before = planeWords[above];
        now.Load(solid, z);
        auto P = [&](long i, long j, long k) {
            int const which = k == z ? here : above;
            long const slot = j * W + i;
            int32_t* cache = caches[which].data();
            if (cache[slot] < firstOf[which])
                cache[slot] = -1;
            return AddPointSolid(i, j, k, slot, cache);
        };
        for (long y = 1; y < std::min(H - 1, ey); ++y) {
            // The rows beside y by pointer of their own: an index below a
            // word's row would wrap as an unsigned offset.
            const uint64_t* row = now.Row(y);
            const uint64_t* rowYm = now.Row(y - 1);
            const uint64_t* rowYp = now.Row(y + 1);
            const uint64_t* below = before.Row(y);
            for (size_t wd = 1; wd + 1 < rowWords; ++wd) {
                uint64_t const cb = row[wd], pb = below[wd];
                if (!cb && !pb)
                    continue;
                uint64_t const xm = (cb << 1) | (row[wd - 1] >> 63), xp = (cb >> 1) | (row[wd + 1] << 63);
                uint64_t const ym = rowYm[wd], yp = rowYp[wd];
                // Cells at x = 0 are never the inside cell of a face.
                uint64_t const valid = wd == 1 ? ~uint64_t(1) : ~uint64_t(0);
                uint64_t const need = ((cb ^ pb) | (cb & ~(xm & xp & ym & yp))) & valid;
                for (uint64_t bits = need; bits; bits &= bits - 1) {
                    int const i = __builtin_ctzll(bits);
                    long const x = static_cast<long>(wd - 1) * 64 + i;
                    AddCellFaces(*this, P, x, y, z, cb >> i & 1, pb >> i & 1, xm >> i & 1, xp >> i & 1, ym >> i & 1,
                                 yp >> i & 1);
                }
            }
        }
    }
    m_building = nullptr;
    if (!g_UseCubes)
        SettleOnSurface(kSettlePasses);
    m_surfaceNormals = std::vector<CVec3>();
    for (int t = 0; t < 3; ++t) {
        m_voxPlanes[t] = std::vector<const SSurfaceVoxel*>();
        m_planeVoxels[t] = std::vector<SSurfaceVoxel>();
        m_voxPlaneOf[t] = -1;
    }
}

void CMesh::FillBuffers(uint32_t* indices, PN_UV_VERTEX* vertices, long base, const CVec3& offset,
                        float scale) const
{
    float const s = scale * m_outputScale;
    AABB3 box;
    for (size_t i = 0; i < m_points.size(); ++i) {
        CVec3 const p = (m_points[i] + offset) * s;
        vertices[i] = PN_UV_VERTEX{p.x, p.y, p.z, 0, 0, 0, 0, 0};
        box.Include(p);
    }
    // Each point's normal is the area-weighted normal of the triangles
    // around it, as they are written below: whoever reads these buffers
    // shades the surface itself, wherever it lies.
    auto at = [&](int32_t i) { return CVec3(vertices[i].x, vertices[i].y, vertices[i].z); };
    auto add = [&](int32_t i, const CVec3& n) {
        vertices[i].nx += n.x;
        vertices[i].ny += n.y;
        vertices[i].nz += n.z;
    };
    auto const valid = [&](int32_t i) { return i >= 0 && size_t(i) < m_points.size(); };
    for (const CFace& f : m_faces) {
        if (!valid(f.a) || !valid(f.b) || !valid(f.c) || !valid(f.d))
            continue;
        CVec3 const first = Cross(at(f.b) - at(f.c), at(f.a) - at(f.c));
        CVec3 const second = Cross(at(f.d) - at(f.a), at(f.c) - at(f.a));
        add(f.c, first), add(f.b, first), add(f.a, first);
        add(f.a, second), add(f.d, second), add(f.c, second);
    }
    for (size_t i = 0; i < m_points.size(); ++i) {
        PN_UV_VERTEX& v = vertices[i];
        CVec3 n = Normalised(CVec3(v.nx, v.ny, v.nz));
        // A point of no face (or only flat ones) looks out from the origin.
        if (LengthSq(n) <= 0.0f)
            n = Normalised(CVec3(v.x, v.y, v.z));
        v.nx = n.x, v.ny = n.y, v.nz = n.z;
    }
    float const spanX = box.max.x - box.min.x, spanY = box.max.y - box.min.y;
    for (size_t i = 0; i < m_points.size(); ++i) {
        PN_UV_VERTEX& v = vertices[i];
        v.u = spanX > 0.0f ? (v.x - box.min.x) / spanX : 0.0f;
        v.v = spanY > 0.0f ? 1.0f - (v.y - box.min.y) / spanY : 0.0f;
    }
    uint32_t* out = indices;
    uint32_t const b = static_cast<uint32_t>(base);
    for (const CFace& f : m_faces) {
        uint32_t const a = uint32_t(f.a) + b, fb = uint32_t(f.b) + b, c = uint32_t(f.c) + b, d = uint32_t(f.d) + b;
        *out++ = c, *out++ = fb, *out++ = a;
        *out++ = a, *out++ = d, *out++ = c;
    }
}

bool CMesh::Save(const char* path) const
{
    // Positions are divided by the source size: without one there is no file.
    if (!(m_sourceWidth != 0.0f && m_sourceHeight != 0.0f))
        return false;
    std::FILE* f = path ? std::fopen(path, "w") : nullptr;
    if (!f)
        return false;
    auto num = [](float v) { return ToFixedString(static_cast<double>(v), 4); };
    float const w = m_sourceWidth, h = m_sourceHeight, s = m_outputScale;
    bool ok = std::fprintf(f, "m v: %d f: %d\n", static_cast<int>(m_points.size()),
                           static_cast<int>(m_faces.size())) > 0;
    for (const CVec3& p : m_points)
        ok &= std::fprintf(f, "v %s %s %s\n", num(p.x / w * s).c_str(), num(p.y / w * s).c_str(),
                           num(p.z / w * s).c_str()) > 0;
    for (const CVec3& p : m_points)
        ok &= std::fprintf(f, "vt %s %s\n", num(p.x / w).c_str(), num(p.y / h).c_str()) > 0;
    for (const CFace& face : m_faces) {
        int32_t const k[4] = {face.a, face.b, face.c, face.d};
        int equal = -1;
        for (int m = 0; m < 4; ++m)
            if (k[m] == k[(m + 1) & 3])
                equal = equal == -1 ? m : 4;
        if (equal >= 0 && equal < 4) {
            // The three other corners, last first.
            int32_t t[3];
            int n = 0;
            for (int m = 0; m < 4; ++m)
                if (m != equal)
                    t[n++] = k[m] + 1;
            ok &= std::fprintf(f, "f %d/%d %d/%d %d/%d\n", t[2], t[2], t[1], t[1], t[0], t[0]) > 0;
        } else {
            ok &= std::fprintf(f, "f %d/%d %d/%d %d/%d %d/%d\n", k[3] + 1, k[3] + 1, k[2] + 1, k[2] + 1, k[1] + 1,
                               k[1] + 1, k[0] + 1, k[0] + 1) > 0;
        }
    }
    ok &= std::ferror(f) == 0;
    return (std::fclose(f) == 0) && ok;
}

} // namespace nsSolid
