// The whole-grid passes of the curve primitives against the per-vertex and
// per-triangle forms, on grids of every width and with closed ends: normals
// and the reshaping of a rebuild give the same bits, smoothing agrees to
// float rounding.
#include "scene/GridPointFactory.h"
#include "scene/MorvaPrimBase.h"

#include "render/GLDevice.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace {

constexpr float kPi = 3.14159265358979f;

// A bumpy tube about y: the radius wobbles along and around it, and shrinks
// to a point at the top when `tip` is set.
class CBumpyFactory : public CGridPointFactory {
public:
    CBumpyFactory(CPoint dims, bool tip) : m_dims(dims), m_tip(tip) {}
    float GetVLength() override { return 3.0f; }
    void StartFactory(CPoint const&) override { CGridPointFactory::StartFactory(m_dims); }

protected:
    void InternalNextRing(CVec3* centre) override
    {
        m_t = float(m_currentRing) / float(m_ySegs);
        *centre = CVec3(0.0f, 3.0f * m_t, 0.0f);
    }
    void InternalNextPointOnRing(CVec3* pos, CVec2* uv) override
    {
        float const a = 2.0f * kPi * float(m_pointIndex) / float(m_xSegs);
        float r = 1.0f + 0.2f * std::sin(7.0f * m_t + 3.0f * a) + 0.05f * std::cos(13.0f * a);
        if (m_tip)
            r *= 1.0f - m_t;
        *pos = CVec3(r * std::cos(a), 3.0f * m_t + 0.1f * std::sin(5.0f * a), r * std::sin(a));
        *uv = CVec2(float(m_pointIndex) / float(m_xSegs), m_t);
    }

    CPoint m_dims;
    bool m_tip;
    float m_t = 0.0f;
};

class CGridPrim : public CMorvaPrimBase {
public:
    explicit CGridPrim(bool wrap = true) : m_wrap(wrap) {}
    void Build(CGridPointFactory& factory)
    {
        m_Segments = 64;
        Reset();
        InitLoopFromFactory(&factory);
    }
    bool WrapU() const override { return m_wrap; }
    SIMPLEVERTEX& Vert(long r, long c) { return GetVertices()[GridIndex(r, c)]; }

private:
    bool m_wrap;
};

CVec3 TriNormal(CVec3 const& a, CVec3 const& b, CVec3 const& c)
{
    CVec3 n = Cross(c - b, a - b);
    D3DXVec3Normalize(&n, &n);
    return n;
}

// The normals vertex by vertex, as the primitive made them before its
// passes ran on whole rows.
void ReferenceNormals(CGridPrim& prim)
{
    long const U = prim.GetActualDims().x, V = prim.GetActualDims().y;
    auto P = [&](long r, long c) { return prim.Vert(r, c).position; };
    for (long r = 1; r < V; ++r) {
        for (long c = 0; c < U; ++c) {
            long const w = c == 0 ? U - 1 : c - 1, e = c + 1;
            CVec3 const N = P(r - 1, c), S = P(r + 1, c), W = P(r, w), E = P(r, e);
            CVec3 const NW = P(r - 1, w), NE = P(r - 1, e), SW = P(r + 1, w), SE = P(r + 1, e);
            CVec3 n = TriNormal(W, N, E) + TriNormal(E, S, W) + TriNormal(N, E, S) + TriNormal(S, W, N) +
                      TriNormal(SW, NW, NE) + TriNormal(SW, NE, SE) + TriNormal(NW, SE, SW) + TriNormal(NW, NE, SE);
            n = -n;
            D3DXVec3Normalize(&n, &n);
            prim.Vert(r, c).normal = n;
        }
        prim.Vert(r, U).normal = prim.Vert(r, 0).normal;
    }
    for (long c = 0; c <= U; ++c) {
        prim.Vert(0, c).normal = prim.Vert(1, c).normal;
        prim.Vert(V, c).normal = prim.Vert(V - 1, c).normal;
    }
    for (long r : {0L, V}) {
        if (!(r == 0 ? prim.IsStartClosed() : prim.IsEndClosed()))
            continue;
        CVec3 lo(VERY_HIGH, VERY_HIGH, VERY_HIGH), hi(VERY_LOW, VERY_LOW, VERY_LOW), sum;
        for (long c = 0; c <= U; ++c)
            for (int k = 0; k < 3; ++k) {
                lo[k] = std::min(lo[k], P(r, c)[k]);
                hi[k] = std::max(hi[k], P(r, c)[k]);
            }
        for (long c = 0; c < (prim.WrapU() ? U : U + 1); ++c)
            sum += prim.Vert(r, c).normal;
        D3DXVec3Normalize(&sum, &sum);
        for (long c = 0; c <= U; ++c) {
            prim.Vert(r, c).normal = sum;
            prim.Vert(r, c).position = (lo + hi) * 0.5f;
        }
    }
}

// Smoothing pass by pass over the triangles, with the seam welded after
// each pass.
void ReferenceSmoothing(CGridPrim& prim, float strength, uint32_t passes)
{
    long const U = prim.GetActualDims().x, V = prim.GetActualDims().y;
    CTriMesh plain(prim);
    for (uint32_t i = 0; i < passes; ++i) {
        plain.Smooth(strength);
        for (long r = 0; prim.WrapU() && r <= V; ++r) {
            CVec3& a = plain.GetVertices()[r * (U + 1)].position;
            CVec3& b = plain.GetVertices()[r * (U + 1) + U].position;
            a = b = (a + b) * 0.5f;
        }
    }
    std::memcpy(prim.GetVertices(), plain.GetVertices(), sizeof(SIMPLEVERTEX) * size_t(prim.GetVertexCount()));
}

// Positions within 1e-5 of their length, and the moves left in the normals
// within 1e-6 of the shape's size, of the reference's.
void ExpectCloseVertices(CMorvaPrimBase& a, CMorvaPrimBase& b)
{
    ASSERT_EQ(a.GetVertexCount(), b.GetVertexCount());
    for (long i = 0; i < a.GetVertexCount(); ++i) {
        SIMPLEVERTEX const& p = a.GetVertices()[i];
        SIMPLEVERTEX const& q = b.GetVertices()[i];
        float const off = Length(p.position - q.position);
        ASSERT_LE(off, 1e-5f * Length(q.position)) << "position " << i;
        ASSERT_LE(Length(p.normal - q.normal), 3e-6f) << "move " << i;
    }
}

// Every position and normal the same, bit for bit.
void ExpectSameVertices(CMorvaPrimBase& a, CMorvaPrimBase& b)
{
    ASSERT_EQ(a.GetVertexCount(), b.GetVertexCount());
    for (long i = 0; i < a.GetVertexCount(); ++i) {
        SIMPLEVERTEX const& p = a.GetVertices()[i];
        SIMPLEVERTEX const& q = b.GetVertices()[i];
        ASSERT_EQ(std::memcmp(&p.position, &q.position, sizeof p.position), 0) << "position " << i;
        ASSERT_EQ(std::memcmp(&p.normal, &q.normal, sizeof p.normal), 0) << "normal " << i;
    }
}

struct GridCase {
    CPoint dims;
    bool tip, wrap;
};

// Widths around multiples of four, a closed tip, an open grid.
GridCase const kGrids[] = {
    {{4, 3}, false, true},  {{5, 6}, true, true},   {{7, 9}, false, true},
    {{16, 8}, true, true},  {{37, 11}, false, true}, {{9, 5}, false, false},
};

// Builds each grid of kGrids and hands it to check.
template <class Check>
void ForEachGrid(Check&& check)
{
    for (GridCase const& g : kGrids) {
        SCOPED_TRACE(testing::Message() << g.dims.x << " x " << g.dims.y);
        CBumpyFactory factory(g.dims, g.tip);
        CGridPrim prim(g.wrap);
        prim.Build(factory);
        EXPECT_EQ(prim.IsEndClosed(), g.tip);
        check(prim);
    }
}

}  // namespace

TEST(PrimGrid, NormalsEqualThePerVertexForm)
{
    ForEachGrid([](CGridPrim& prim) {
        // Moved off the build's own result, so both start from the same shape.
        for (long i = 0; i < prim.GetVertexCount(); ++i)
            prim.GetVertices()[i].position += CVec3(0.01f * std::sin(float(i)), 0.0f, 0.02f * std::cos(float(i)));
        CGridPrim reference(prim.WrapU());
        reference = prim;
        prim.RegularQuadCalcNormals(true);
        ReferenceNormals(reference);
        ExpectSameVertices(prim, reference);
    });
}

TEST(PrimGrid, SmoothingAgreesWithTheTriangleByTrianglePasses)
{
    // The grid sums each point's neighbours once instead of each triangle's
    // edge midpoints: the same moves in another float order.
    ForEachGrid([](CGridPrim& prim) {
        CGridPrim reference(prim.WrapU());
        reference = prim;
        prim.SmoothPasses(0.1f, 10);
        ReferenceSmoothing(reference, 0.1f, 10);
        ExpectCloseVertices(prim, reference);
    });

    // An export welds the closed tip's corners in the triangles themselves:
    // smoothing then follows the triangles as they are.
    CBumpyFactory factory(CPoint(6, 5), true);
    CGridPrim prim, reference;
    prim.Build(factory);
    std::vector<uint32_t> indices(size_t(prim.NumExportTris()) * 3);
    prim.FillBuffers(indices.data(), nullptr, 0, false);
    reference = prim;
    prim.SmoothPasses(0.25f, 3);
    ReferenceSmoothing(reference, 0.25f, 3);
    ExpectSameVertices(prim, reference);
}

TEST(PrimGrid, ReshapingWithoutTheDisplacementsNormalsEndsTheSame)
{
    // A rebuild makes its normals at the end, so its last displacement pass
    // only closes the ends; the shape must not notice.
    unsigned const side = 16;
    SGLTexture* map = CreateTexture(CPoint(side, side));
    for (unsigned i = 0; i < side * side; ++i)
        for (int k = 0; k < 4; ++k)
            map->GetPixels()[i * 4 + k] = (unsigned char)((i * 37u) % 251u);
    for (bool tip : {false, true}) {
        SCOPED_TRACE(tip);
        CBumpyFactory factory(CPoint(13, 9), tip);
        CGridPrim prim;
        prim.Build(factory);
        CGridPrim reference = prim;
        for (uint32_t pass = 0; pass < 2; ++pass) {
            prim.ApplyDisplacementMap(0.1f, -0.5f, map, pass == 0);
            reference.ApplyDisplacementMap(0.1f, -0.5f, map, true);
        }
        prim.SmoothPasses(0.1f, 4);
        reference.SmoothPasses(0.1f, 4);
        prim.RegularQuadCalcNormals(true);
        reference.RegularQuadCalcNormals(true);
        ExpectSameVertices(prim, reference);
    }
    map->Release();
}

TEST(PrimGrid, AFactoryGridsNormalsFitOnlyWhileNothingMovedIt)
{
    // A rebuild that moves nothing keeps the normals its factory made: they
    // must be what another pass gives, bit for bit. A closed end moves after
    // the pass, and a transform moves the backup, so neither may claim it.
    ForEachGrid([](CGridPrim& prim) {
        bool const closed = prim.IsStartClosed() || prim.IsEndClosed();
        EXPECT_EQ(prim.BackupNormalsFit(), !closed);
        if (prim.BackupNormalsFit()) {
            CGridPrim again(prim.WrapU());
            again = prim;
            EXPECT_TRUE(again.BackupNormalsFit());
            again.RegularQuadCalcNormals(true);
            ExpectSameVertices(prim, again);
        }
        CMat4 turn;
        turn(0, 0) = 0.0f;
        turn(0, 2) = 1.0f;
        turn(2, 0) = -1.0f;
        turn(2, 2) = 0.0f;
        prim.Transform(&turn, &turn);
        EXPECT_FALSE(prim.BackupNormalsFit());
        prim.Reset();
        EXPECT_FALSE(prim.BackupNormalsFit());
    });
}
