#include "solid/SolidMesh.h"

#include "foundation/Geometry.h"
#include "foundation/NumberText.h"
#include "foundation/Trace.h"
#include "render/GLDevice.h"
#include "solid/CellFaces.h"
#include "solid/LargeArrays.h"
#include "solid/Solid.h"
#include "solid/Voxelise.h"

#include <cmath>
#include <cstdio>
#include <utility>
#include <memory>
#include <vector>

namespace nsSolid {

namespace {

// Stops a step that is not a finite number above 0 from sizing the planes.
bool UsableStep(float step) { return std::isfinite(step) && step > 0.0f; }

// Passes that even out the corners along the surface: the corners of a
// stair of cells lie unevenly on it, and uneven quads shade in patches.
constexpr int kSettlePasses = 3;

} // namespace

int32_t CMesh::AddPointSimple(float x, float y, float z, long slot, int32_t* cache)
{
    if (cache[slot] == -1) {
        cache[slot] = static_cast<int32_t>(m_points.size());
        m_points.push_back(CVec3(x, y, z));
    }
    return cache[slot];
}

const CVox* CMesh::BuildingVox(long x, long y, long z) const
{
    if (x < 0 || y < 0 || x >= m_building->Width() || y >= m_building->Height())
        return nullptr;
    // The plane tables hold only the voxels of set cells.
    const int t = static_cast<int>(z >= 0 ? z % 3 : 0);
    if (m_voxPlaneOf[t] == z)
        return m_voxPlanes[t][static_cast<size_t>(y) * m_building->Width() + static_cast<size_t>(x)];
    return m_building->Inside(x, y, z) ? m_building->GetVox(x, y, z) : nullptr;
}

int32_t CMesh::AddPointSolid(long x, long y, long z, long slot, int32_t* cache)
{
    if (cache[slot] != -1)
        return cache[slot];
    CVec3 position(static_cast<float>(x), static_cast<float>(y), static_cast<float>(z));
    CVec3 normal;
    if (!g_UseCubes && m_building) {
        CVec3 sum;
        int n = 0;
        for (long dz = z - 1; dz <= z; ++dz)
            for (long dy = y - 1; dy <= y; ++dy)
                for (long dx = x - 1; dx <= x; ++dx)
                    if (const CVox* v = BuildingVox(dx, dy, dz)) {
                        sum += v->position;
                        // Only the plane counts: a normal from a triangle
                        // wound the other way is turned to the others' side.
                        normal += Dot(normal, v->normal) < 0.0f ? -v->normal : v->normal;
                        ++n;
                    }
        if (n)
            position = sum / static_cast<float>(n);
    }
    cache[slot] = static_cast<int32_t>(m_points.size());
    m_points.push_back(position);
    m_surfaceNormals.push_back(Normalised(normal));
    return cache[slot];
}

void CMesh::SettleOnSurface(int passes)
{
    if (m_surfaceNormals.size() != m_points.size())
        return;
    std::vector<CVec3> sum(m_points.size());
    std::vector<int> count(m_points.size());
    for (int pass = 0; pass < passes; ++pass) {
        std::fill(sum.begin(), sum.end(), CVec3());
        std::fill(count.begin(), count.end(), 0);
        for (const CFace& f : m_faces) {
            int32_t const k[4] = {f.a, f.b, f.c, f.d};
            for (int i = 0; i < 4; ++i) {
                int32_t const a = k[i], b = k[(i + 1) & 3];
                CVec3 const edge = m_points[size_t(b)] - m_points[size_t(a)];
                sum[size_t(a)] += edge;
                sum[size_t(b)] -= edge;
                ++count[size_t(a)];
                ++count[size_t(b)];
            }
        }
        for (size_t i = 0; i < m_points.size(); ++i) {
            CVec3 const n = m_surfaceNormals[i];
            // A corner no voxel placed stays on its lattice point.
            if (!count[i] || LengthSq(n) <= 0.0f)
                continue;
            CVec3 const t = sum[i] / float(count[i]);
            m_points[i] += t - n * Dot(t, n);
        }
    }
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
    long const nb = (ex + 7) / 8;
    unsigned const lastMask = (ex & 7) ? (1u << (ex & 7)) - 1 : 0xFFu;
    // Byte b of the cells of row y, plane z; cells outside what is meshed
    // read clear, and plane 0 counts as all outside.
    auto cells = [&](long y, long z, long b) -> unsigned {
        if (b < 0 || b >= nb || y < 0 || y >= ey || z < 1 || z >= ez)
            return 0;
        unsigned const v = solid.Row(static_cast<int>(y), static_cast<int>(z))[b];
        return b == nb - 1 ? v & lastMask : v;
    };

    size_t const plane = static_cast<size_t>(W) * static_cast<size_t>(H);
    std::vector<int32_t> caches[2] = {std::vector<int32_t>(plane, -1), std::vector<int32_t>(plane, -1)};
    // The slots each corner cache filled, so only those are reset.
    std::vector<int32_t> touched[2];

    // The voxels grouped by plane (a counting sort: within a plane the
    // tables need no order), then laid into the plane tables as the walk
    // reaches them.
    size_t const cellPlane = static_cast<size_t>(solid.Width()) * static_cast<size_t>(solid.Height());
    size_t const planes = static_cast<size_t>(solid.Depth());
    std::vector<uint32_t> planeStart(planes + 1, 0);
    solid.Voxels().ForAny([&](const CVoxMap::Entry& e) {
        if (e.first / cellPlane < planes)
            ++planeStart[e.first / cellPlane + 1];
    });
    for (size_t k = 0; k < planes; ++k)
        planeStart[k + 1] += planeStart[k];
    std::vector<std::pair<uint32_t, const CVox*>> byPlane(planeStart[planes]);
    {
        std::vector<uint32_t> at(planeStart.begin(), planeStart.end() - 1);
        solid.Voxels().ForAny([&](const CVoxMap::Entry& e) {
            size_t const k = e.first / cellPlane;
            if (k < planes)
                byPlane[at[k]++] = {static_cast<uint32_t>(e.first % cellPlane), &e.second};
        });
    }
    // Most cells of a closed surface have about two faces and a corner each.
    ReserveLarge(m_points, 2 * byPlane.size() + 64);
    ReserveLarge(m_faces, 2 * byPlane.size() + 64);
    std::vector<size_t> filled[3];
    for (int t = 0; t < 3; ++t) {
        m_voxPlanes[t].assign(cellPlane, nullptr);
        m_voxPlaneOf[t] = -1;
    }
    auto loadPlane = [&](long k) {
        int const t = static_cast<int>(k % 3);
        for (size_t i : filled[t])
            m_voxPlanes[t][i] = nullptr;
        filled[t].clear();
        m_voxPlaneOf[t] = k;
        if (k >= static_cast<long>(planes))
            return;
        size_t const w = static_cast<size_t>(solid.Width());
        for (uint32_t e = planeStart[static_cast<size_t>(k)]; e < planeStart[static_cast<size_t>(k) + 1]; ++e) {
            size_t const i = byPlane[e].first;
            if (!solid.Inside(static_cast<long>(i % w), static_cast<long>(i / w), k))
                continue;
            m_voxPlanes[t][i] = byPlane[e].second;
            filled[t].push_back(i);
        }
    };
    m_building = &solid;
    loadPlane(0);
    loadPlane(1);
    for (long z = 1; z < D; ++z) {
        loadPlane(z + 1);
        int const here = z & 1, above = (z + 1) & 1;
        for (int32_t slot : touched[above])
            caches[above][static_cast<size_t>(slot)] = -1;
        touched[above].clear();
        auto P = [&](long i, long j, long k) {
            int const which = k == z ? here : above;
            long const slot = j * W + i;
            size_t const before = m_points.size();
            int32_t const index = AddPointSolid(i, j, k, slot, caches[which].data());
            if (m_points.size() != before)
                touched[which].push_back(static_cast<int32_t>(slot));
            return index;
        };
        for (long y = 1; y < std::min(H - 1, ey + 1); ++y) {
            for (long b = 0; b < nb; ++b) {
                unsigned const cb = cells(y, z, b), pb = cells(y, z - 1, b);
                if (!cb && !pb)
                    continue;
                unsigned const xm = ((cb << 1) | (cells(y, z, b - 1) >> 7)) & 0xFF;
                unsigned const xp = ((cb >> 1) | (cells(y, z, b + 1) << 7)) & 0xFF;
                unsigned const ym = cells(y - 1, z, b), yp = cells(y + 1, z, b);
                // Cells at x = 0 are never the inside cell of a face.
                unsigned const valid = b == 0 ? 0xFEu : 0xFFu;
                unsigned const need = ((cb ^ pb) | (cb & ~(xm & xp & ym & yp))) & valid;
                for (unsigned bits = need; bits; bits &= bits - 1) {
                    int const i = __builtin_ctz(bits);
                    long const x = b * 8 + i;
                    bool const in = cb >> i & 1, below = pb >> i & 1;
                    AddCellFaces(*this, P, x, y, z, in, below, xm >> i & 1, xp >> i & 1, ym >> i & 1, yp >> i & 1);
                }
            }
        }
    }
    m_building = nullptr;
    if (!g_UseCubes)
        SettleOnSurface(kSettlePasses);
    m_surfaceNormals = std::vector<CVec3>();
    for (int t = 0; t < 3; ++t) {
        m_voxPlanes[t] = std::vector<const CVox*>();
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
