#include "solid/SolidMesh.h"

#include "foundation/Geometry.h"
#include "foundation/Trace.h"
#include "render/GLDevice.h"
#include "solid/Solid.h"
#include "solid/Voxelise.h"

#include <cmath>
#include <cstdio>
#include <memory>

namespace nsSolid {

namespace {

// Stops a step that is not a finite number above 0 from sizing the planes.
bool UsableStep(float step) { return std::isfinite(step) && step > 0.0f; }

} // namespace

int32_t CMesh::AddPointSimple(float x, float y, float z, long slot, int32_t* cache)
{
    if (cache[slot] == -1) {
        cache[slot] = static_cast<int32_t>(m_points.size());
        m_points.push_back(CVec3(x, y, z));
    }
    return cache[slot];
}

int32_t CMesh::AddPointSolid(long x, long y, long z, long slot, int32_t* cache)
{
    if (cache[slot] != -1)
        return cache[slot];
    CVec3 position(static_cast<float>(x), static_cast<float>(y), static_cast<float>(z));
    if (!g_UseCubes && m_building) {
        CVec3 sum;
        int n = 0;
        for (long dz = z - 1; dz <= z; ++dz)
            for (long dy = y - 1; dy <= y; ++dy)
                for (long dx = x - 1; dx <= x; ++dx)
                    if (m_building->Inside(dx, dy, dz))
                        if (const CVox* v = m_building->GetVox(dx, dy, dz)) {
                            sum += v->position;
                            ++n;
                        }
        if (n)
            position = sum / static_cast<float>(n);
    }
    cache[slot] = static_cast<int32_t>(m_points.size());
    m_points.push_back(position);
    return cache[slot];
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
    m_sourceWidth = static_cast<float>(solid.Width());
    m_sourceHeight = static_cast<float>(solid.Height());
    if (!solid.Bits() || !UsableStep(step))
        return;
    long const W = static_cast<long>(solid.Width() / step + 1);
    long const H = static_cast<long>(solid.Height() / step + 1);
    long const D = static_cast<long>(solid.Depth() / step + 1);
    size_t const plane = static_cast<size_t>(W) * static_cast<size_t>(H);
    std::unique_ptr<uint8_t[]> flags[2] = {std::make_unique<uint8_t[]>(plane), std::make_unique<uint8_t[]>(plane)};
    std::unique_ptr<int32_t[]> caches[2] = {std::make_unique<int32_t[]>(plane), std::make_unique<int32_t[]>(plane)};
    std::fill(caches[0].get(), caches[0].get() + plane, -1);
    std::fill(caches[1].get(), caches[1].get() + plane, -1);
    m_building = &solid;
    for (long z = 1; z < D; ++z) {
        uint8_t* cur = flags[z & 1].get();
        const uint8_t* prev = flags[(z - 1) & 1].get();
        // The cell grid is read a row of bytes at a time.
        for (long y = 0; y < H; ++y) {
            uint8_t* out = cur + y * W;
            if (z >= solid.Depth() || y >= solid.Height()) {
                std::fill(out, out + W, 0);
                continue;
            }
            const uint8_t* row = solid.Row(static_cast<int>(y), static_cast<int>(z));
            long const inGrid = std::min(W, static_cast<long>(solid.Width()));
            for (long x = 0; x < inGrid; ++x)
                out[x] = row[x >> 3] >> (x & 7) & 1;
            std::fill(out + inGrid, out + W, 0);
        }
        int32_t* lo = caches[z & 1].get();
        int32_t* hi = caches[(z + 1) & 1].get();
        std::fill(hi, hi + plane, -1);
        auto P = [&](long i, long j, long k) {
            int32_t* cache = k == z ? lo : hi;
            return AddPointSolid(i, j, k, j * W + i, cache);
        };
        for (long y = 1; y < H - 1; ++y) {
            const uint8_t* c = cur + y * W;
            const uint8_t* p = prev + y * W;
            for (long x = 1; x < W - 1; ++x) {
                bool const in = c[x];
                if (!in && !p[x])
                    continue;
                if (p[x] && !in)
                    AddFace(P(x, y + 1, z), P(x + 1, y + 1, z), P(x + 1, y, z), P(x, y, z));
                else if (!p[x] && in)
                    AddFace(P(x, y, z), P(x + 1, y, z), P(x + 1, y + 1, z), P(x, y + 1, z));
                if (!in)
                    continue;
                if (!c[x - 1])
                    AddFace(P(x, y, z), P(x, y + 1, z), P(x, y + 1, z + 1), P(x, y, z + 1));
                if (!c[x + 1])
                    AddFace(P(x + 1, y + 1, z), P(x + 1, y, z), P(x + 1, y, z + 1), P(x + 1, y + 1, z + 1));
                if (!c[x - W])
                    AddFace(P(x, y, z + 1), P(x + 1, y, z + 1), P(x + 1, y, z), P(x, y, z));
                if (!c[x + W])
                    AddFace(P(x + 1, y + 1, z + 1), P(x, y + 1, z + 1), P(x, y + 1, z), P(x + 1, y + 1, z));
            }
        }
    }
    m_building = nullptr;
}

void CMesh::FillBuffers(uint32_t* indices, PN_UV_VERTEX* vertices, long base, const CVec3& offset,
                        float scale) const
{
    float const s = scale * m_outputScale;
    AABB3 box;
    for (size_t i = 0; i < m_points.size(); ++i) {
        CVec3 const p = (m_points[i] + offset) * s;
        CVec3 const n = Normalised(p);
        vertices[i] = PN_UV_VERTEX{p.x, p.y, p.z, n.x, n.y, n.z, 0, 0};
        box.Include(p);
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
    std::FILE* f = path ? std::fopen(path, "w") : nullptr;
    if (!f)
        return false;
    float const w = m_sourceWidth != 0.0f ? m_sourceWidth : 1.0f;
    float const h = m_sourceHeight != 0.0f ? m_sourceHeight : 1.0f;
    std::fprintf(f, "m v: %d f: %d\n", static_cast<int>(m_points.size()), static_cast<int>(m_faces.size()));
    for (const CVec3& p : m_points)
        std::fprintf(f, "v %.4f %.4f %.4f\n", p.x / w * m_outputScale, p.y / w * m_outputScale,
                     p.z / w * m_outputScale);
    for (const CVec3& p : m_points)
        std::fprintf(f, "vt %.4f %.4f\n", p.x / w, p.y / h);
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
            std::fprintf(f, "f %d/%d %d/%d %d/%d\n", t[2], t[2], t[1], t[1], t[0], t[0]);
        } else {
            std::fprintf(f, "f %d/%d %d/%d %d/%d %d/%d\n", k[3] + 1, k[3] + 1, k[2] + 1, k[2] + 1, k[1] + 1,
                         k[1] + 1, k[0] + 1, k[0] + 1);
        }
    }
    return std::fclose(f) == 0;
}

} // namespace nsSolid
