#include "solid/Delaunay.h"

#include "foundation/Trace.h"

#include <algorithm>
#include <cmath>

namespace {

// The first capacities and the step by which both arrays grow.
constexpr long kInitialCapacity = 32;
constexpr long kGrowStep = 32;

CVec3 Lift(const CVec2& p) { return CVec3(p.x, p.y, p.x * p.x + p.y * p.y); }

bool IsFinite(const CVec2& p) { return std::isfinite(p.x) && std::isfinite(p.y); }

template <class T>
void Regrow(std::unique_ptr<T[]>& array, long used, long capacity)
{
    std::unique_ptr<T[]> grown(new T[capacity]);
    std::copy(array.get(), array.get() + used, grown.get());
    array = std::move(grown);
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

CSDelaunay::CSDelaunay() { AllocateBuffers(kInitialCapacity, kInitialCapacity); }

void CSDelaunay::AllocateBuffers(long vertices, long faces)
{
    m_vertexCapacity = std::max(vertices, 1L);
    m_faceCapacity = std::max(faces, 1L);
    m_vertices.reset(new CVec3[m_vertexCapacity]);
    m_faces.reset(new SFace[m_faceCapacity]);
    m_circles.reset(new CInCircleFilter[m_faceCapacity]);
    // Counts past the new capacities would index outside them.
    m_vertexCount = std::min(m_vertexCount, m_vertexCapacity);
    m_faceCount = std::min(m_faceCount, m_faceCapacity);
}

void CSDelaunay::ExpandVertBuffer()
{
    m_vertexCapacity += kGrowStep;
    Regrow(m_vertices, m_vertexCount, m_vertexCapacity);
}

void CSDelaunay::ExpandTriBuffer()
{
    m_faceCapacity += kGrowStep;
    Regrow(m_faces, m_faceCount, m_faceCapacity);
    Regrow(m_circles, m_faceCount, m_faceCapacity);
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
    if (!SCHECK(a >= 0 && b >= 0 && c >= 0 && a < m_vertexCapacity && b < m_vertexCapacity &&
                c < m_vertexCapacity))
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
    m_circles[m_faceCount].Init(pa.x, pa.y, pb.x, pb.y, pc.x, pc.y);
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

void CSDelaunay::RemoveFace(long i)
{
    const SFace& f = m_faces[i];
    gEdgeStack.AddEdge(f.a, f.b);
    gEdgeStack.AddEdge(f.b, f.c);
    gEdgeStack.AddEdge(f.c, f.a);
    --m_faceCount;
    m_faces[i] = m_faces[m_faceCount];
    m_circles[i] = m_circles[m_faceCount];
}

bool CSDelaunay::AddPoint(const CVec2& p)
{
    if (!IsFinite(p))
        return false;
    if (m_vertexCount >= m_vertexCapacity)
        ExpandVertBuffer();
    gEdgeStack.Clear();
    bool removed = false;
    long i = 0;
    while (i < m_faceCount) {
        if (Sees(i, p)) {
            RemoveFace(i);
            removed = true;
        } else {
            ++i;
        }
    }
    if (!removed)
        return false;
    long n = m_vertexCount;
    m_vertices[n] = Lift(p);
    for (int32_t e = 0; e < gEdgeStack.count; ++e)
        AddTri(gEdgeStack.first[e], gEdgeStack.second[e], n);
    m_vertexCount = n + 1;
    return true;
}
