// Building a quad mesh from an indexed triangle list: the weld of equal
// positions and the pairing of consecutive triangles into quads.
#include "mesh/EditQMesh.h"

#include "app/Misc.h"
#include "foundation/LargeMemory.h"
#include "foundation/Trace.h"
#include "render/GLDevice.h"

#include <cstring>
#include <limits>
#include <utility>
#include <vector>

namespace {

// The weld sorts by z, then x, then y, as an LSD radix sort of the three
// coordinates' order-preserving integer keys read as one 96-bit number, y
// lowest: eight digits of 12 bits, whose 4096 buckets still fit the cache.
constexpr int kDigitBits = 12;
constexpr uint32_t kDigitMask = (1u << kDigitBits) - 1;
constexpr int kDigits = 96 / kDigitBits;

struct SWeldRecord {
    uint32_t key[3]; // y, x, z: the order the sort's passes take them
    uint32_t vertex;
};

// Unsigned keys in the floats' order; -0 and +0 share one.
uint32_t FloatKey(float f)
{
    if (f == 0.0f)
        f = 0.0f;
    uint32_t u;
    std::memcpy(&u, &f, sizeof u);
    return (u & 0x80000000u) ? ~u : (u | 0x80000000u);
}

float KeyFloat(uint32_t k)
{
    uint32_t const u = (k & 0x80000000u) ? (k & 0x7FFFFFFFu) : ~k;
    float f;
    std::memcpy(&f, &u, sizeof f);
    return f;
}

// NaN is never equal to itself, so its key never welds.
bool IsNaNKey(uint32_t k)
{
    return k > FloatKey(std::numeric_limits<float>::infinity()) ||
           k < FloatKey(-std::numeric_limits<float>::infinity());
}

uint32_t Digit(SWeldRecord const& r, int d)
{
    int const bit = kDigitBits * d;
    int const word = bit / 32, shift = bit % 32;
    uint64_t pair = r.key[word];
    if (word < 2)
        pair |= uint64_t(r.key[word + 1]) << 32;
    return uint32_t(pair >> shift) & kDigitMask;
}

// Sorts a by z, x, y; tmp is scratch of the same size. Returns the sorted
// array (a or tmp).
std::vector<SWeldRecord>* RadixSort(std::vector<SWeldRecord>& a, std::vector<SWeldRecord>& tmp)
{
    size_t const n = a.size();
    std::vector<uint32_t> counts(size_t(kDigits) << kDigitBits, 0);
    for (SWeldRecord const& r : a)
        for (int d = 0; d < kDigits; ++d)
            ++counts[(size_t(d) << kDigitBits) + Digit(r, d)];
    std::vector<SWeldRecord>* src = &a;
    std::vector<SWeldRecord>* dst = &tmp;
    for (int d = 0; d < kDigits; ++d) {
        uint32_t* c = &counts[size_t(d) << kDigitBits];
        // A digit every record shares changes nothing.
        if (c[Digit((*src)[0], d)] == n)
            continue;
        uint32_t offset = 0;
        for (uint32_t b = 0; b <= kDigitMask; ++b)
            offset += std::exchange(c[b], offset);
        SWeldRecord const* from = src->data();
        SWeldRecord* to = dst->data();
        for (size_t i = 0; i < n; ++i)
            to[c[Digit(from[i], d)]++] = from[i];
        std::swap(src, dst);
    }
    return src;
}

bool Degenerate(long a, long b, long c)
{
    return a == b || a == c || b == c;
}

} // namespace

void CEditQMesh::SetupFromBuffers(uint32_t const* indices, PN_UV_VERTEX const* vertices, long nVerts, long nTris)
{
    bool const sculptie = g_options && g_options[OP_SCULPTIE_MODE];
    SetupFromBuffers(indices, vertices, nVerts, nTris, sculptie);
}

void CEditQMesh::SetupFromBuffers(uint32_t const* indices, PN_UV_VERTEX const* vertices, long nVerts, long nTris,
                                  bool sculptieMode)
{
    m_points.RemoveAll();
    m_uvPoints.RemoveAll();
    m_faces.RemoveAll();
    // Without a mesh to build, the emptied one is rebuilt so that nothing of
    // the old one is still drawn.
    if (nVerts <= 0 || nTris <= 0 || !indices || !vertices) {
        Rebuild();
        return;
    }
    if (nVerts > CMeshBase::kMaxVertices || nTris > CMeshBase::kMaxTriangles) {
        CX_Trace("Quad mesh: %ld vertices and %ld triangles are too many; no mesh built", nVerts, nTris);
        Rebuild();
        return;
    }
    long const total = 3 * nTris;
    for (long i = 0; i < total; ++i) {
        if (indices[i] >= static_cast<uint32_t>(nVerts)) {
            CX_Trace("Quad mesh: index %u of %ld vertices; no mesh built", indices[i], nVerts);
            Rebuild();
            return;
        }
    }

    // Weld: equal positions, next to each other once sorted, become one point.
    // The arrays of a large join are tens of megabytes each: each is
    // written once, in memory advised for huge pages.
    std::vector<SWeldRecord> records;
    ReserveLarge(records, size_t(nVerts));
    for (long i = 0; i < nVerts; ++i) {
        PN_UV_VERTEX const& v = vertices[i];
        records.push_back({{FloatKey(v.y), FloatKey(v.x), FloatKey(v.z)}, uint32_t(i)});
    }
    std::vector<SWeldRecord> scratch;
    ReserveLarge(scratch, records.size());
    scratch.resize(records.size());
    std::vector<SWeldRecord> const& sorted = *RadixSort(records, scratch);
    auto const same = [](SWeldRecord const& a, SWeldRecord const& b) {
        for (int k = 0; k < 3; ++k)
            if (a.key[k] != b.key[k] || IsNaNKey(a.key[k]))
                return false;
        return true;
    };
    long nPoints = 0;
    for (size_t i = 0; i < sorted.size(); ++i)
        nPoints += i == 0 || !same(sorted[i], sorted[i - 1]);
    ReserveLarge(m_points, nPoints);
    std::vector<uint32_t> map(static_cast<size_t>(nVerts));
    uint32_t point = 0;
    for (size_t i = 0; i < sorted.size(); ++i) {
        SWeldRecord const& s = sorted[i];
        if (i == 0 || !same(s, sorted[i - 1])) {
            if (i > 0)
                ++point;
            QPoint p{};
            p.base = CVec3(KeyFloat(s.key[1]), KeyFloat(s.key[0]), KeyFloat(s.key[2]));
            p.display = p.base;
            m_points.Add(p);
        }
        map[s.vertex] = point;
    }
    ReserveLarge(m_uvPoints, nVerts);
    for (long i = 0; i < nVerts; ++i) {
        QUVPoint uv{CVec2(vertices[i].u, vertices[i].v), long(map[size_t(i)]), 0};
        m_uvPoints.Add(uv);
    }

    // Faces: consecutive triangles that share an edge pair into a quad.
    ReserveLarge(m_faces, nTris);
    long pos = 0;
    long t = 0;
    while (t < nTris) {
        long const remaining = total - pos;
        long T[6], I[6];
        for (int k = 0; k < 6; ++k) {
            bool const inside = pos + k < total;
            I[k] = inside ? static_cast<long>(indices[pos + k]) : -1;
            T[k] = inside ? long(map[size_t(I[k])]) : -1;
        }
        bool pair = true;
        if (!sculptieMode) {
            if (remaining > 2 && Degenerate(T[0], T[1], T[2])) {
                pos += 3;
                ++t;
                continue;
            }
            if (remaining <= 5 || Degenerate(T[3], T[4], T[5]))
                pair = false;
        } else if (remaining <= 5) {
            pair = false;
        }
        if (pair && T[4] == T[2] && T[5] == T[1]) {
            QFace quad(T[0], T[1], T[3], T[2], I[0], I[1], I[3], I[2]);
            m_faces.Add(quad);
            pos += 6;
            t += 2;
            continue;
        }
        if (pair && T[5] == T[0] && T[3] == T[2]) {
            QFace quad(T[0], T[1], T[2], T[4], I[0], I[1], I[2], I[4]);
            m_faces.Add(quad);
            pos += 6;
            t += 2;
            continue;
        }
        if (!Degenerate(T[0], T[1], T[2])) {
            QFace tri(T[0], T[1], T[2], I[0], I[1], I[2]);
            m_faces.Add(tri);
        }
        pos += 3;
        ++t;
    }
    Rebuild();
}
