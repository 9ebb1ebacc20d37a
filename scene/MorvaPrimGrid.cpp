// The whole-grid passes of CMorvaPrimBase: normals, and smoothing over the
// grid's own triangles. Both run over the positions copied into one array
// per coordinate, four columns at a time, and give exactly the bits the
// per-vertex and per-triangle forms give: every lane does the same float
// operations in the same order.
#include "scene/MorvaPrimBase.h"

#include "scene/Float4.h"

#include <algorithm>

namespace {

constexpr long kLanes = 4;

// One coordinate array per axis, all of one length.
struct SAxes {
    float* x;
    float* y;
    float* z;

    template <class T>
    Vec3Lanes<T> Load(long i) const
    {
        return {LoadLane<T>(x + i), LoadLane<T>(y + i), LoadLane<T>(z + i)};
    }
    template <class T>
    void Store(long i, Vec3Lanes<T> const& v) const
    {
        StoreLane(x + i, v.x);
        StoreLane(y + i, v.y);
        StoreLane(z + i, v.z);
    }
};

// The unit normal of the triangle (a, b, c) turning at b.
template <class T>
Vec3Lanes<T> TriNormal(Vec3Lanes<T> const& a, Vec3Lanes<T> const& b, Vec3Lanes<T> const& c)
{
    return NormalisedLanes(CrossLanes(c - b, a - b));
}

// The normal at the grid point whose eight neighbours start at these
// indices: both diagonal splits of the quad of the four direct neighbours
// and of the quad of the four diagonal ones, summed, turned and normalised.
template <class T>
Vec3Lanes<T> GridNormal(SAxes const& p, long n, long s, long w, long e, long nw, long ne, long sw, long se)
{
    Vec3Lanes<T> const N = p.Load<T>(n), S = p.Load<T>(s), W = p.Load<T>(w), E = p.Load<T>(e);
    Vec3Lanes<T> const NW = p.Load<T>(nw), NE = p.Load<T>(ne), SW = p.Load<T>(sw), SE = p.Load<T>(se);
    Vec3Lanes<T> const sum = TriNormal(W, N, E) + TriNormal(E, S, W) + TriNormal(N, E, S) + TriNormal(S, W, N) +
                             TriNormal(SW, NW, NE) + TriNormal(SW, NE, SE) + TriNormal(NW, SE, SW) +
                             TriNormal(NW, NE, SE);
    return NormalisedLanes(-sum);
}

// Edge midpoints of one grid row: of the edge to the right of each point,
// the edge down, and the diagonal from the right neighbour down to the
// point below.
struct SMidRow {
    SAxes h, v, d;
};

// The move smoothing gives the point in column c of a row from the edge
// midpoints of its triangles (this row's and the row above's), summed in the
// order of the triangles in the mesh; cells off the grid give nothing.
template <class T>
Vec3Lanes<T> SmoothMove(Vec3Lanes<T> const& p, SMidRow const& above, SMidRow const& here, long c, float strength,
                        bool up, bool down, bool left, bool right)
{
    Vec3Lanes<T> const twice = p * 2.0f;
    auto term = [&](Vec3Lanes<T> const& m1, Vec3Lanes<T> const& m2) { return (m1 + m2 - twice) * strength; };
    Vec3Lanes<T> acc{Splat<T>(0.0f), Splat<T>(0.0f), Splat<T>(0.0f)};
    if (up && left)
        acc = acc + term(here.h.Load<T>(c - 1), above.v.Load<T>(c));
    if (up && right) {
        acc = acc + term(above.v.Load<T>(c), above.d.Load<T>(c));
        acc = acc + term(above.d.Load<T>(c), here.h.Load<T>(c));
    }
    if (down && left) {
        acc = acc + term(here.d.Load<T>(c - 1), here.h.Load<T>(c - 1));
        acc = acc + term(here.v.Load<T>(c), here.d.Load<T>(c - 1));
    }
    if (down && right)
        acc = acc + term(here.h.Load<T>(c), here.v.Load<T>(c));
    return acc;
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
    if (m_lanes.size() < floats)
        m_lanes.resize(floats);
    return m_lanes.data();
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
    float* lanes = GridLanes(3 * size_t(count));
    SAxes const p{lanes, lanes + count, lanes + 2 * count};
    for (long i = 0; i < count; ++i) {
        CVec3 const& q = m_Vertices[size_t(i)].position;
        p.x[i] = q.x;
        p.y[i] = q.y;
        p.z[i] = q.z;
    }

    auto put = [&](long i, CVec3 const& n) { m_Vertices[size_t(i)].normal = n; };
    for (long r = 1; r < V; ++r) {
        long const at = r * row, up = at - row, down = at + row;
        // Column U - 1 stands west of column 0, since column U only repeats
        // column 0.
        Vec3Lanes<float> const first =
            GridNormal<float>(p, up, down, at + U - 1, at + 1, up + U - 1, up + 1, down + U - 1, down + 1);
        put(at, CVec3(first.x, first.y, first.z));
        ForColumns(1, U - 1, [&](long c, bool four) {
            long const i = at + c;
            if (four) {
                Vec3Lanes<Float4> const n =
                    GridNormal<Float4>(p, i - row, i + row, i - 1, i + 1, i - row - 1, i - row + 1, i + row - 1,
                                       i + row + 1);
                for (long k = 0; k < kLanes; ++k)
                    put(i + k, CVec3(n.x[k], n.y[k], n.z[k]));
            } else {
                Vec3Lanes<float> const n =
                    GridNormal<float>(p, i - row, i + row, i - 1, i + 1, i - row - 1, i - row + 1, i + row - 1,
                                      i + row + 1);
                put(i, CVec3(n.x, n.y, n.z));
            }
        });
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
    // The positions, then two rows of midpoints (this row's and the row
    // above's) in turn, so a pass streams over the grid once.
    float* lanes = GridLanes(3 * size_t(count) + 18 * size_t(row));
    SAxes const p{lanes, lanes + count, lanes + 2 * count};
    float* mid = lanes + 3 * count;
    auto midAxes = [&](int k) { return SAxes{mid + k * row, mid + (k + 1) * row, mid + (k + 2) * row}; };
    SMidRow const rows[2] = {{midAxes(0), midAxes(3), midAxes(6)}, {midAxes(9), midAxes(12), midAxes(15)}};
    for (long i = 0; i < count; ++i) {
        CVec3 const& q = m_Vertices[size_t(i)].position;
        p.x[i] = q.x;
        p.y[i] = q.y;
        p.z[i] = q.z;
    }

    // The midpoints of row r, from positions of this pass not yet moved.
    auto midpoints = [&](long r, SMidRow const& out) {
        long const at = r * row;
        auto half = [&](SAxes const& to, long c, long a, long b, bool four) {
            if (four)
                to.Store(c, (p.Load<Float4>(a) + p.Load<Float4>(b)) * 0.5f);
            else
                to.Store(c, (p.Load<float>(a) + p.Load<float>(b)) * 0.5f);
        };
        ForColumns(0, U - 1, [&](long c, bool four) { half(out.h, c, at + c, at + c + 1, four); });
        if (r == V)
            return;
        ForColumns(0, U, [&](long c, bool four) { half(out.v, c, at + c, at + c + row, four); });
        ForColumns(0, U - 1, [&](long c, bool four) { half(out.d, c, at + c + 1, at + c + row, four); });
    };

    for (uint32_t pass = 0; pass < passes; ++pass) {
        bool const last = pass + 1 == passes;
        for (long r = 0; r <= V; ++r) {
            SMidRow const& here = rows[r & 1];
            SMidRow const& above = rows[(r + 1) & 1];
            midpoints(r, here);
            bool const up = r > 0, down = r < V;
            long const at = r * row;
            auto one = [&](long c) {
                Vec3Lanes<float> const q = p.Load<float>(at + c);
                Vec3Lanes<float> const m = SmoothMove(q, above, here, c, strength, up, down, c > 0, c < U);
                p.Store(at + c, q + m);
                if (last)
                    m_Vertices[size_t(at + c)].normal = CVec3(m.x, m.y, m.z);
            };
            one(0);
            ForColumns(1, U - 1, [&](long c, bool four) {
                if (!four) {
                    one(c);
                    return;
                }
                Vec3Lanes<Float4> const q = p.Load<Float4>(at + c);
                Vec3Lanes<Float4> const m = SmoothMove(q, above, here, c, strength, up, down, true, true);
                p.Store(at + c, q + m);
                if (last)
                    for (long k = 0; k < kLanes; ++k)
                        m_Vertices[size_t(at + c + k)].normal = CVec3(m.x[k], m.y[k], m.z[k]);
            });
            one(U);
            // As Stitch: the seam's two columns meet at their mean. Nothing
            // later in the pass reads this row's positions.
            if (WrapU()) {
                Vec3Lanes<float> const mean = (p.Load<float>(at) + p.Load<float>(at + U)) * 0.5f;
                p.Store(at, mean);
                p.Store(at + U, mean);
            }
        }
    }

    for (long i = 0; i < count; ++i)
        m_Vertices[size_t(i)].position = CVec3(p.x[i], p.y[i], p.z[i]);
}
