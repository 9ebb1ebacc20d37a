#include "scene/MorvaLoft.h"

#include "scene/LineFactory.h"

namespace {

// The unit normal of the triangle (a, b, c) turning at b; zero when it is
// degenerate.
CVec3 Norm(CVec3 const& a, CVec3 const& b, CVec3 const& c) { return Normalised(Cross(c - b, a - b)); }

}  // namespace

long CMorvaLoft::Init(SArray<CPolyLine, CPolyLine&>& curves, unsigned long segments, bool symmetrical, bool flipU)
{
    m_bSymmetrical = symmetrical;
    m_bFlipU = flipU;
    m_Segments = uint32_t(segments);
    Reset();
    if (curves.GetSize() == 0)
        return 0;
    return InitLoft(curves);
}

long CMorvaLoft::InitLoft(SArray<CPolyLine, CPolyLine&>& curves)
{
    CLoftFactory factory(&curves);
    return factory.IsUsable() ? InitLoopFromFactory(&factory) : 0;
}

long CMorvaLoft::GetNumTrisRequired(CPoint const& dims) const { return 2 * dims.x * dims.y; }

void CMorvaLoft::AddFaces(CPoint const& dims)
{
    long const row = dims.x + 1;
    auto P = [&](uint32_t i) -> CVec3 const& { return m_Vertices[size_t(i)].position; };
    // The grid's own winding (ring to ring, then along the ring) follows the
    // directions the strokes were drawn in; its area-weighted normal tells
    // which way the surface as a whole faces.
    CVec3 facing;
    for (long r = 0; r < dims.y; ++r) {
        for (long c = 0; c < dims.x; ++c) {
            auto const a = uint32_t(r * row + c);
            auto const b = uint32_t((r + 1) * row + c);
            facing += Cross(P(b) - P(a), P(a + 1) - P(a)) + Cross(P(a + 1) - P(b + 1), P(b) - P(b + 1));
        }
    }
    m_turned = Dot(facing, m_viewDir) > 0.0f;
    for (long r = 0; r < dims.y; ++r) {
        for (long c = 0; c < dims.x; ++c) {
            auto const a = uint32_t(r * row + c);
            auto const b = uint32_t((r + 1) * row + c);
            // Turned over on the same diagonal, so the shape stays.
            AddQuad(m_turned ? CMorvaQuad(a, a + 1, b, b + 1) : CMorvaQuad(a, b, a + 1, b + 1));
        }
    }
}

void CMorvaLoft::RegularQuadCalcNormals(bool)
{
    // Displacement and smoothing call this after reshaping the grid, so the
    // render buffers must follow.
    SetDirty();
    if (!HasGrid())
        return;
    long const U = m_Dims.x, V = m_Dims.y;
    auto vert = [&](long r, long c) -> SIMPLEVERTEX& { return m_Vertices[size_t(GridIndex(r, c))]; };
    auto P = [&](long r, long c) -> CVec3 const& { return vert(r, c).position; };

    for (long r = 1; r < V; ++r) {
        for (long c = 1; c < U; ++c) {
            CVec3 const& C = P(r, c);
            CVec3 const& N = P(r - 1, c);
            CVec3 const& S = P(r + 1, c);
            CVec3 const& W = P(r, c - 1);
            CVec3 const& E = P(r, c + 1);
            CVec3 const sum = Norm(C, N, E) + Norm(C, E, S) + Norm(C, S, W) + Norm(C, W, N);
            vert(r, c).normal = Normalised(m_turned ? sum : -sum);
        }
    }
    for (long c = 0; c < U; ++c) {
        vert(0, c).normal = vert(1, c).normal;
        vert(V, c).normal = vert(V - 1, c).normal;
    }
    for (long r = 0; r < V; ++r) {
        vert(r, 0).normal = vert(r, 1).normal;
        vert(r, U).normal = vert(r, U - 1).normal;
    }
    vert(V, 0).normal = vert(V - 1, 1).normal;
    vert(V, U).normal = vert(V - 1, U - 1).normal;
}
