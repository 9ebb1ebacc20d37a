// The whole-grid passes of CMorvaPrimBase: normals, and smoothing over the
// grid's own triangles. Both run over the positions copied into one array
// per coordinate, several columns at a time. The normals are exactly the
// bits the per-vertex form gives: every lane does the same float operations
// in the same order.
#include "scene/MorvaPrimBase.h"

#include "scene/Float4.h"

#include <algorithm>
#include <vector>

namespace {

constexpr long kLanes = 4;

// One coordinate array per axis, all of one length.
struct SAxes {
    float* x;
    float* y;
    float* z;

    template <class T>
    LANE_INLINE Vec3Lanes<T> Load(long i) const
    {
        return {LoadLane<T>(x + i), LoadLane<T>(y + i), LoadLane<T>(z + i)};
    }
    template <class T>
    LANE_INLINE void Store(long i, Vec3Lanes<T> const& v) const
    {
        StoreLane(x + i, v.x);
        StoreLane(y + i, v.y);
        StoreLane(z + i, v.z);
    }
};

// The unit normal of the triangle (a, b, c) turning at b.
template <class T>
LANE_INLINE Vec3Lanes<T> TriNormal(Vec3Lanes<T> const& a, Vec3Lanes<T> const& b, Vec3Lanes<T> const& c)
{
    return NormalisedLanes(CrossLanes(c - b, a - b));
}

// The normal at the grid point whose eight neighbours start at these
// indices: both diagonal splits of the quad of the four direct neighbours
// and of the quad of the four diagonal ones, summed, turned and normalised.
template <class T>
LANE_INLINE Vec3Lanes<T> GridNormal(SAxes const& p, long n, long s, long w, long e, long nw, long ne, long sw,
                                    long se)
{
    Vec3Lanes<T> const N = p.Load<T>(n), S = p.Load<T>(s), W = p.Load<T>(w), E = p.Load<T>(e);
    Vec3Lanes<T> const NW = p.Load<T>(nw), NE = p.Load<T>(ne), SW = p.Load<T>(sw), SE = p.Load<T>(se);
    Vec3Lanes<T> const sum = TriNormal(W, N, E) + TriNormal(E, S, W) + TriNormal(N, E, S) + TriNormal(S, W, N) +
                             TriNormal(SW, NW, NE) + TriNormal(SW, NE, SE) + TriNormal(NW, SE, SW) +
                             TriNormal(NW, NE, SE);
    return NormalisedLanes(-sum);
}

// The normals of columns first..last of the row starting at index at (none
// on the seam), kWidth columns at a time and then one at a time, into n.
template <class T, long kWidth>
LANE_INLINE void NormalSpan(SAxes const& p, SAxes const& n, long at, long row, long first, long last)
{
    long c = first;
    for (; c + kWidth - 1 <= last; c += kWidth) {
        long const i = at + c;
        n.Store(i, GridNormal<T>(p, i - row, i + row, i - 1, i + 1, i - row - 1, i - row + 1, i + row - 1, i + row + 1));
    }
    for (; c <= last; ++c) {
        long const i = at + c;
        n.Store(i, GridNormal<float>(p, i - row, i + row, i - 1, i + 1, i - row - 1, i - row + 1, i + row - 1,
                                     i + row + 1));
    }
}

// How much each neighbour of a grid point weighs in its smoothing move, and
// how many triangles the point has. Each triangle (p, q1, q2) moves p by
// s ((p + q1) / 2 + (p + q2) / 2 - 2p) = s ((q1 + q2) / 2 - p); summed over
// a point's triangles that is s (sum of weight times neighbour - count p),
// where a neighbour weighs half a triangle's worth for each triangle it
// shares with the point. Inside the grid every neighbour weighs 1 and the
// count is 6.
struct SSmoothWeights {
    float left, up, upRight, right, downLeft, down, count;

    SSmoothWeights(bool hasUp, bool hasDown, bool hasLeft, bool hasRight)
    {
        // The point's cells: up-left holds one of its triangles, up-right
        // two, down-left two, down-right one.
        float const ul = hasUp && hasLeft ? 1.0f : 0.0f, ur = hasUp && hasRight ? 1.0f : 0.0f;
        float const dl = hasDown && hasLeft ? 1.0f : 0.0f, dr = hasDown && hasRight ? 1.0f : 0.0f;
        left = 0.5f * (ul + dl);
        up = 0.5f * (ul + ur);
        upRight = ur;
        right = 0.5f * (ur + dr);
        downLeft = dl;
        down = 0.5f * (dl + dr);
        count = ul + 2.0f * ur + 2.0f * dl + dr;
    }
};

// The smoothing move of the point at index i of a grid of rows `row` long.
template <class T>
Vec3Lanes<T> SmoothMove(SAxes const& p, long i, long row, float strength, SSmoothWeights const& w)
{
    Vec3Lanes<T> sum{Splat<T>(0.0f), Splat<T>(0.0f), Splat<T>(0.0f)};
    auto add = [&](float weight, long at) {
        if (weight != 0.0f)
            sum = sum + p.Load<T>(at) * weight;
    };
    add(w.left, i - 1);
    add(w.up, i - row);
    add(w.upRight, i - row + 1);
    add(w.right, i + 1);
    add(w.downLeft, i + row - 1);
    add(w.down, i + row);
    return (sum - p.Load<T>(i) * w.count) * strength;
}

// The same inside the grid, where every weight is 1 and the count 6.
template <class T>
Vec3Lanes<T> SmoothMoveInside(SAxes const& p, long i, long row, float strength)
{
    Vec3Lanes<T> const sum = p.Load<T>(i - 1) + p.Load<T>(i - row) + p.Load<T>(i - row + 1) + p.Load<T>(i + 1) +
                             p.Load<T>(i + row - 1) + p.Load<T>(i + row);
    return (sum - p.Load<T>(i) * 6.0f) * strength;
}

// Runs fn(c, lanes) over columns first..last, four at a time while four fit.
template <class Fn>
void ForColumns(long first, long last, Fn&& fn)
{
    long c = first;
    for (; c + kLanes - 1 <= last; c += kLanes)
        fn(c, true);
    for (; c <= last; ++c)
        fn(c, false);
}

} // namespace

// ---------------------------------------------------------------------------
// CMorvaPrimBase

float* CMorvaPrimBase::GridLanes(size_t floats)
{
    static thread_local std::vector<float> s_lanes;
    if (s_lanes.size() < floats)
        s_lanes.resize(floats);
    return s_lanes.data();
}

void CMorvaPrimBase::CollapseClosedEnds(bool normalsToo)
{
    long const U = m_Dims.x, V = m_Dims.y;
    // A closed end collapses to its box centre with one shared normal. The
    // seam column of a wrapped ring repeats column 0 and is left out of the
    // sum, or the normal would lean towards the seam.
    long const distinct = WrapU() ? U : U + 1;
    auto collapse = [&](long r) {
        CVec3 lo(VERY_HIGH, VERY_HIGH, VERY_HIGH), hi(VERY_LOW, VERY_LOW, VERY_LOW);
        for (long c = 0; c <= U; ++c) {
            CVec3 const& p = m_Vertices[size_t(GridIndex(r, c))].position;
            for (int k = 0; k < 3; ++k) {
                lo[k] = std::min(lo[k], p[k]);
                hi[k] = std::max(hi[k], p[k]);
            }
        }
        CVec3 const centre = (lo + hi) * 0.5f;
        CVec3 sum;
        if (normalsToo) {
            for (long c = 0; c < distinct; ++c)
                sum += m_Vertices[size_t(GridIndex(r, c))].normal;
            D3DXVec3Normalize(&sum, &sum);
        }
        for (long c = 0; c <= U; ++c) {
            SIMPLEVERTEX& v = m_Vertices[size_t(GridIndex(r, c))];
            if (normalsToo)
                v.normal = sum;
            v.position = centre;
        }
    };
    if (m_bStartClosed)
        collapse(0);
    if (m_bEndClosed)
        collapse(V);
}

void CMorvaPrimBase::RegularQuadCalcNormals(bool)
{
    SetDirty();
    if (!HasGrid())
        return;
    long const U = m_Dims.x, V = m_Dims.y, row = U + 1;
    long const count = (V + 1) * row;
    // Positions in, normals out.
    float* lanes = GridLanes(6 * size_t(count));
    SAxes const p{lanes, lanes + count, lanes + 2 * count};
    SAxes const n{lanes + 3 * count, lanes + 4 * count, lanes + 5 * count};
    for (long i = 0; i < count; ++i) {
        CVec3 const& q = m_Vertices[size_t(i)].position;
        p.x[i] = q.x;
        p.y[i] = q.y;
        p.z[i] = q.z;
    }

    for (long r = 1; r < V; ++r) {
        long const at = r * row, up = at - row, down = at + row;
        // Column U - 1 stands west of column 0, since column U only repeats
        // column 0.
        n.Store(at, GridNormal<float>(p, up, down, at + U - 1, at + 1, up + U - 1, up + 1, down + U - 1, down + 1));
        NormalSpan<Float4, kLanes>(p, n, at, row, 1, U - 1);
        for (long c = 0; c < U; ++c)
            m_Vertices[size_t(at + c)].normal = CVec3(n.x[at + c], n.y[at + c], n.z[at + c]);
        m_Vertices[size_t(at + U)].normal = m_Vertices[size_t(at)].normal;
    }

    for (long c = 0; c <= U; ++c) {
        m_Vertices[size_t(GridIndex(0, c))].normal = m_Vertices[size_t(GridIndex(1, c))].normal;
        m_Vertices[size_t(GridIndex(V, c))].normal = m_Vertices[size_t(GridIndex(V - 1, c))].normal;
    }
    CollapseClosedEnds(true);
}

void CMorvaPrimBase::SettleShape()
{
    if (HasGrid())
        CollapseClosedEnds(false);
}

bool CMorvaPrimBase::HasGridFaces() const
{
    long const U = m_Dims.x, V = m_Dims.y, row = U + 1;
    if (!HasGrid() || GetTriangleCount() != GetNumTrisRequired(m_Dims))
        return false;
    CMorvaTri const* t = m_Tris.data();
    for (long r = 0; r < V; ++r) {
        for (long c = 0; c < U; ++c, t += 2) {
            auto const a = uint32_t(r * row + c), b = uint32_t((r + 1) * row + c);
            if (t[0].a != a || t[0].b != b || t[0].c != a + 1 || t[1].a != b + 1 || t[1].b != a + 1 || t[1].c != b)
                return false;
        }
    }
    return true;
}

void CMorvaPrimBase::SmoothPasses(float strength, uint32_t passes)
{
    // Another triangulation goes the general way.
    if (!HasGridFaces()) {
        CTriMesh::SmoothPasses(strength, passes);
        return;
    }
    SetDirty();
    long const U = m_Dims.x, V = m_Dims.y, row = U + 1;
    long const count = (V + 1) * row;
    // Two copies of the positions (each pass reads one and writes the
    // other) and the last pass's moves.
    float* lanes = GridLanes(9 * size_t(count));
    SAxes grids[2] = {{lanes, lanes + count, lanes + 2 * count},
                      {lanes + 3 * count, lanes + 4 * count, lanes + 5 * count}};
    SAxes const moves{lanes + 6 * count, lanes + 7 * count, lanes + 8 * count};
    for (long i = 0; i < count; ++i) {
        CVec3 const& q = m_Vertices[size_t(i)].position;
        grids[0].x[i] = q.x;
        grids[0].y[i] = q.y;
        grids[0].z[i] = q.z;
    }

    for (uint32_t pass = 0; pass < passes; ++pass) {
        SAxes const& from = grids[pass & 1];
        SAxes const& to = grids[(pass + 1) & 1];
        bool const last = pass + 1 == passes;
        for (long r = 0; r <= V; ++r) {
            bool const up = r > 0, down = r < V;
            long const at = r * row;
            auto one = [&](long c) {
                long const i = at + c;
                Vec3Lanes<float> const m = SmoothMove<float>(from, i, row, strength, SSmoothWeights(up, down, c > 0, c < U));
                to.Store(i, from.Load<float>(i) + m);
                if (last)
                    moves.Store(i, m);
            };
            one(0);
            ForColumns(1, U - 1, [&](long c, bool four) {
                if (!four || !up || !down) {
                    for (long k = 0; k < (four ? kLanes : 1); ++k)
                        one(c + k);
                    return;
                }
                long const i = at + c;
                Vec3Lanes<Float4> const m = SmoothMoveInside<Float4>(from, i, row, strength);
                to.Store(i, from.Load<Float4>(i) + m);
                if (last)
                    moves.Store(i, m);
            });
            one(U);
            // As Stitch: the seam's two columns meet at their mean.
            if (WrapU()) {
                Vec3Lanes<float> const mean = (to.Load<float>(at) + to.Load<float>(at + U)) * 0.5f;
                to.Store(at, mean);
                to.Store(at + U, mean);
            }
        }
    }

    // The normals hold the last pass's moves, as the general smoothing
    // leaves them.
    SAxes const& result = grids[passes & 1];
    for (long i = 0; i < count; ++i) {
        SIMPLEVERTEX& v = m_Vertices[size_t(i)];
        v.position = CVec3(result.x[i], result.y[i], result.z[i]);
        if (passes > 0)
            v.normal = CVec3(moves.x[i], moves.y[i], moves.z[i]);
    }
}
