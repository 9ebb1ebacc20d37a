#include "solid/Delaunay.h"

#include "foundation/Trace.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <type_traits>

namespace {

// The first capacities and the step by which both arrays grow.
constexpr long kInitialCapacity = 32;
constexpr long kGrowStep = 32;

CVec3 Lift(const CVec2& p) { return CVec3(p.x, p.y, p.x * p.x + p.y * p.y); }

bool IsFinite(const CVec2& p) { return std::isfinite(p.x) && std::isfinite(p.y); }

// Resizes a malloc'd array of plain records, keeping its first `used`.
template <class T>
void Regrow(T*& array, long capacity)
{
    void* grown = std::realloc(array, sizeof(T) * size_t(capacity));
    if (!grown)
        throw std::bad_alloc();
    array = static_cast<T*>(grown);
}

template <class T>
T* Allocate(long capacity)
{
    void* block = std::malloc(sizeof(T) * size_t(capacity));
    if (!block)
        throw std::bad_alloc();
    return static_cast<T*>(block);
}

} // namespace

CEdgeStack gEdgeStack;

// ---- SFace -----------------------------------------------------------------

float SFace::InitTri(const CVec3& a, const CVec3& b, const CVec3& c)
{
    CVec3 n = Cross(c - a, b - a);
    float length = std::sqrt(Dot(n, n));
    normal = n;
    normal.Normalise();
    offset = Dot(a, normal);
    return length;
}

bool SFace::CanSee(const CVec3& q) const { return Dot(q, normal) > offset; }

// ---- CEdgeStack ------------------------------------------------------------

void CEdgeStack::AddEdge(long a, long b)
{
    for (int32_t i = 0; i < count; ++i) {
        if (first[i] == b && second[i] == a) {
            --count;
            first[i] = first[count];
            second[i] = second[count];
            return;
        }
    }
    if (static_cast<size_t>(count) == first.size()) {
        first.push_back(a);
        second.push_back(b);
    } else {
        first[count] = a;
        second[count] = b;
    }
    ++count;
}

// ---- CSDelaunay ------------------------------------------------------------

static_assert(std::is_trivially_copyable<SFace>::value && std::is_trivially_copyable<CInCircleFilter>::value,
              "face records move with realloc");

CSDelaunay::CSDelaunay() { AllocateBuffers(kInitialCapacity, kInitialCapacity); }

CSDelaunay::~CSDelaunay() { FreeBuffers(); }

void CSDelaunay::FreeBuffers()
{
    std::free(m_vertices);
    std::free(m_faces);
    std::free(m_circles);
    m_vertices = nullptr;
    m_faces = nullptr;
    m_circles = nullptr;
    for (float*& bound : m_box) {
        std::free(bound);
        bound = nullptr;
    }
}

void CSDelaunay::AllocateBuffers(long vertices, long faces)
{
    FreeBuffers();
    m_vertexCapacity = std::max(vertices, 1L);
    m_faceCapacity = std::max(faces, 1L);
    m_vertices = Allocate<CVec3>(m_vertexCapacity);
    m_faces = Allocate<SFace>(m_faceCapacity);
    m_circles = Allocate<CInCircleFilter>(m_faceCapacity);
    for (float*& bound : m_box)
        bound = Allocate<float>(m_faceCapacity);
    // The old contents are gone: counts past them would read garbage.
    m_vertexCount = std::min(m_vertexCount, m_vertexCapacity);
    m_faceCount = std::min(m_faceCount, m_faceCapacity);
}

void CSDelaunay::ExpandVertBuffer()
{
    m_vertexCapacity += kGrowStep;
    Regrow(m_vertices, m_vertexCapacity);
}

void CSDelaunay::ExpandTriBuffer()
{
    m_faceCapacity += kGrowStep;
    Regrow(m_faces, m_faceCapacity);
    Regrow(m_circles, m_faceCapacity);
    for (float*& bound : m_box)
        Regrow(bound, m_faceCapacity);
}

void CSDelaunay::Reset()
{
    m_vertexCount = 0;
    m_faceCount = 0;
}

void CSDelaunay::AddInitialPoint(const CVec2& p)
{
    if (!SCHECK(IsFinite(p)))
        return;
    if (m_vertexCount >= m_vertexCapacity)
        ExpandVertBuffer();
    m_vertices[m_vertexCount++] = Lift(p);
}

void CSDelaunay::AddTri(long a, long b, long c)
{
    // Only points already stored: slots past them hold nothing written.
    if (!SCHECK(a >= 0 && b >= 0 && c >= 0 && a < m_vertexCount && b < m_vertexCount && c < m_vertexCount))
        return;
    if (m_faceCount >= m_faceCapacity)
        ExpandTriBuffer();
    SFace& f = m_faces[m_faceCount];
    f.a = a;
    f.b = b;
    f.c = c;
    const CVec3 &pa = m_vertices[a], &pb = m_vertices[b], &pc = m_vertices[c];
    f.InitTri(pa, pb, pc);
    // Collinear corners make no triangle. Decided exactly: the lifted
    // normal's length also counts tiny and huge faces as degenerate.
    if (Orient2D(pa.x, pa.y, pb.x, pb.y, pc.x, pc.y) == 0)
        return;
    CInCircleFilter& circle = m_circles[m_faceCount];
    circle.Init(pa.x, pa.y, pb.x, pb.y, pc.x, pc.y);
    long const i = m_faceCount;
    circle.Bounds(m_box[0][i], m_box[1][i], m_box[2][i], m_box[3][i]);
    ++m_faceCount;
}

bool CSDelaunay::AddSeedTri(const CVec2& a, const CVec2& b, const CVec2& c)
{
    if (!IsFinite(a) || !IsFinite(b) || !IsFinite(c))
        return false;
    int turn = Orient2D(a.x, a.y, b.x, b.y, c.x, c.y);
    if (turn == 0)
        return false;
    Reset();
    AddInitialPoint(a);
    AddInitialPoint(b);
    AddInitialPoint(c);
    // Counter-clockwise faces see the points inside their circumcircles.
    if (turn > 0)
        AddTri(0, 1, 2);
    else
        AddTri(0, 2, 1);
    return true;
}

void CSDelaunay::PushEdges(const SFace& f)
{
    gEdgeStack.AddEdge(f.a, f.b);
    gEdgeStack.AddEdge(f.b, f.c);
    gEdgeStack.AddEdge(f.c, f.a);
}

void CSDelaunay::RemoveSeen()
{
    // Freed slot i takes the last face; when that face is seen too it is
    // removed from slot i at once, so the faces and the edge order are those
    // of a scan that tests every slot.
    size_t lo = 0, hi = m_seen.size();
    while (lo < hi) {
        long const i = m_seen[lo];
        PushEdges(m_faces[i]);
        long const last = --m_faceCount;
        if (last == i) {
            ++lo;
            continue;
        }
        m_faces[i] = m_faces[last];
        m_circles[i] = m_circles[last];
        for (float* bound : m_box)
            bound[i] = bound[last];
        if (m_seen[hi - 1] == last)
            --hi; // slot i now holds a seen face: remove it next
        else
            ++lo;
    }
}

bool CSDelaunay::AddPoint(const CVec2& p)
{
    if (!IsFinite(p))
        return false;
    if (m_vertexCount >= m_vertexCapacity)
        ExpandVertBuffer();
    gEdgeStack.Clear();
    // Boxes first, over all faces without branches, then the exact test on
    // the few faces whose box holds the point.
    long const faces = m_faceCount;
    m_inBox.resize(size_t(faces) + sizeof(uint64_t));
    unsigned char* in = m_inBox.data();
    float const *minX = m_box[0], *maxX = m_box[1], *minY = m_box[2], *maxY = m_box[3];
    float const x = p.x, y = p.y;
    for (long i = 0; i < faces; ++i)
        in[i] = (x >= minX[i]) & (x <= maxX[i]) & (y >= minY[i]) & (y <= maxY[i]);
    std::fill(in + faces, in + faces + sizeof(uint64_t), 0);
    m_seen.clear();
    for (long i = 0; i < faces; i += sizeof(uint64_t)) {
        uint64_t word;
        std::memcpy(&word, in + i, sizeof word);
        if (word == 0)
            continue;
        for (long k = i; k < i + long(sizeof word) && k < faces; ++k)
            if (in[k] && Sees(k, p))
                m_seen.push_back(k);
    }
    size_t const kept = m_seen.size();
    if (kept == 0)
        return false;
    RemoveSeen();
    long const n = m_vertexCount;
    m_vertices[n] = Lift(p);
    // Stored before the fan, which is made on it.
    m_vertexCount = n + 1;
    for (int32_t e = 0; e < gEdgeStack.count; ++e)
        AddTri(gEdgeStack.first[e], gEdgeStack.second[e], n);
    return true;
}
