// The curve-primitive grid: the dimension rule, the build from a point
// factory, closed ends, seams, normals, texture lookups and export.
#include "scene/GridPointFactory.h"
#include "scene/MorvaPrimBase.h"

#include "app/Misc.h"
#include "render/GLDevice.h"
#include "support/TraceRecorder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <vector>

namespace {

constexpr float kPi = 3.14159265358979f;

// Rings of collinear points along x, each exactly ringLength long, stacked
// along y over length: the mean ring length and the length are exact.
class CStripFactory : public CGridPointFactory {
public:
    CStripFactory(float length, float ringLength) : m_length(length), m_ringLength(ringLength) {}
    float GetVLength() override { return m_length; }

protected:
    void InternalNextRing(CVec3* centre) override
    {
        m_y = m_ySegs > 0 ? m_length * float(m_currentRing) / float(m_ySegs) : 0.0f;
        *centre = CVec3(0.5f * m_ringLength, m_y, 0.0f);
    }
    void InternalNextPointOnRing(CVec3* pos, CVec2* uv) override
    {
        *pos = CVec3(m_ringLength * float(m_pointIndex) / float(m_xSegs), m_y, 0.0f);
        *uv = CVec2(float(m_pointIndex) / float(m_xSegs), float(m_currentRing) / float(m_ySegs));
    }

    float m_length, m_ringLength;
    float m_y = 0.0f;
};

// Circular rings about the y axis, rising with the ring index; the radius
// of ring k is radius(k / V). Fixed counts, where given, replace those asked
// for, as the multi-curve lathes settle their own column count.
class CRingFactory : public CGridPointFactory {
public:
    CRingFactory(float length, std::function<float(float)> radius, CPoint fixed = CPoint(0, 0))
        : m_length(length), m_radius(std::move(radius)), m_fixed(fixed)
    {
    }
    float GetVLength() override { return m_length; }
    void StartFactory(CPoint const& dims) override
    {
        CGridPointFactory::StartFactory(
            CPoint(m_fixed.x > 0 ? m_fixed.x : dims.x, m_fixed.y > 0 ? m_fixed.y : dims.y));
    }

protected:
    void InternalNextRing(CVec3* centre) override
    {
        float const t = float(m_currentRing) / float(m_ySegs);
        m_y = t * m_length;
        m_r = m_radius(t);
        *centre = CVec3(0.0f, m_y, 0.0f);
    }
    void InternalNextPointOnRing(CVec3* pos, CVec2* uv) override
    {
        float const a = 2.0f * kPi * float(m_pointIndex) / float(m_xSegs);
        *pos = CVec3(m_r * std::cos(a), m_y, m_r * std::sin(a));
        *uv = CVec2(float(m_pointIndex) / float(m_xSegs), float(m_currentRing) / float(m_ySegs));
    }

    float m_length;
    std::function<float(float)> m_radius;
    CPoint m_fixed;
    float m_y = 0.0f, m_r = 0.0f;
};

class CTestPrim : public CMorvaPrimBase {
public:
    long Build(CGridPointFactory& factory, uint32_t segments, bool symmetrical = false, bool flipU = false)
    {
        m_Segments = segments;
        m_bSymmetrical = symmetrical;
        m_bFlipU = flipU;
        Reset();
        return InitLoopFromFactory(&factory);
    }
    SIMPLEVERTEX& Vert(long r, long c) { return GetVertices()[GridIndex(r, c)]; }
};

// A grid whose rings do not close on themselves.
class COpenTestPrim : public CTestPrim {
public:
    bool WrapU() const override { return false; }
};

float Cylinder(float) { return 1.0f; }
float Cone(float t) { return 1.0f - t; }

// Sets the option bytes for one test and puts the old pointer back.
class OptionBytes {
public:
    OptionBytes() : m_saved(g_options) { g_options = m_bytes; }
    ~OptionBytes() { g_options = m_saved; }
    void Set(OP_OPTIONS n, bool on) { m_bytes[n] = on ? 1 : 0; }

private:
    unsigned char m_bytes[OP_NUM_OPTIONS] = {};
    unsigned char* m_saved;
};

void ExpectNear(CVec3 const& a, CVec3 const& b, float eps = 1e-5f)
{
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

}  // namespace

TEST(GridPointFactory, WalksRingsThenPointsAndCountsThem)
{
    CStripFactory f(1.0f, 1.0f);
    f.StartFactory(CPoint(3, 2));
    CVec3 centre, pos;
    CVec2 uv;
    std::vector<CVec2> uvs;
    long rings = 0;
    while (f.StartNextRing(&centre)) {
        ++rings;
        while (f.GetNextPointOnRing(&pos, &uv))
            uvs.push_back(uv);
        EXPECT_FALSE(f.GetNextPointOnRing(&pos, &uv));
    }
    EXPECT_EQ(rings, 3);
    EXPECT_EQ(f.GetRingCount(), 3);
    EXPECT_EQ(f.GetPointCount(), 12);
    ASSERT_EQ(uvs.size(), 12u);
    // The point index during the call is the point being made.
    EXPECT_EQ(uvs[1], CVec2(1.0f / 3.0f, 0.0f));
    EXPECT_EQ(uvs[11], CVec2(1.0f, 1.0f));
    // A restart rewinds.
    f.StartFactory(CPoint(3, 2));
    EXPECT_EQ(f.GetRingCount(), 0);
    EXPECT_TRUE(f.StartNextRing(&centre));
}

TEST(GridPointFactory, DimensionRule)
{
    struct Case {
        float length, ringLength;
        long segments;
        long U, V;
        bool asserts;
    };
    Case const cases[] = {
        {4.0f, 1.0f, 32, 16, 64, false},     // four times as long as its ring
        {1.0f, 1.0f, 32, 32, 32, false},     // square proportions
        {1.0f, 1.0f, 256, 256, 256, true},   // 256 x 256 cells pass 65,535
        {1.0f, 1.0f, 300, 256, 256, true},   // past 256 counts as 256
        {1e4f, 1.0f, 32, 4, 248, false},     // thin: V capped at n(n-1)/4, U at N/V
        {1.0f, 100.0f, 32, 320, 3, false},   // flat: V at least 3
        {1.0f, 1000.0f, 32, 341, 3, false},  // U at most N/V
        // No girth or no length: the smallest grid, never a division by zero.
        {5.0f, 0.0f, 32, 4, 3, false},
        {0.0f, 1.0f, 32, 4, 3, false},
        {0.0f, 0.0f, 256, 4, 3, false},
        {std::numeric_limits<float>::quiet_NaN(), 1.0f, 32, 4, 3, false},
        // Below 4 segments the rule works with 4.
        {1.0f, 1.0f, 0, 4, 3, false},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(::testing::Message() << "L " << c.length << " M " << c.ringLength << " n " << c.segments);
        CStripFactory f(c.length, c.ringLength);
        TraceRecorder traces;
        CPoint const dims = f.ComputeIsoMeshDimensions(c.segments);
        EXPECT_EQ(dims.x, c.U);
        EXPECT_EQ(dims.y, c.V);
        EXPECT_EQ(traces.Asserts() > 0, c.asserts);
    }
}

TEST(PrimBase, BuildFillsTheGridFromTheFactory)
{
    CRingFactory f(4.0f * 2.0f * kPi, Cylinder);
    CTestPrim prim;
    long const V = prim.Build(f, 32);
    CPoint const dims = prim.GetActualDims();
    long const U = dims.x;
    EXPECT_EQ(V, dims.y);
    // A tube four times as long as it is round.
    EXPECT_NEAR(float(U), 16.0f, 1.0f);
    EXPECT_NEAR(float(V), 64.0f, 1.0f);
    EXPECT_EQ(prim.GetActualDimensions(), CVec2(float(U), float(V)));
    EXPECT_EQ(prim.GetVertexCount(), (U + 1) * (V + 1));
    EXPECT_EQ(prim.GetTriangleCount(), 2 * U * V);
    ASSERT_EQ(prim.GetCentreAxis().NumPoints(), V + 1);
    EXPECT_FLOAT_EQ(prim.GetCentreAxis().GetPoint(V).y, 8.0f * kPi);

    // Rows are U + 1 long; each cell is (A, B, A+1) and (B+1, A+1, B).
    CMorvaTri const* tris = prim.GetTris();
    auto const u1 = uint32_t(U + 1);
    EXPECT_EQ(tris[0], CMorvaTri(0, u1, 1));
    EXPECT_EQ(tris[1], CMorvaTri(u1 + 1, 1, u1));
    long const last = 2 * U * V - 1;
    uint32_t const a = uint32_t((V - 1) * (U + 1) + U - 1), b = a + u1;
    EXPECT_EQ(tris[last], CMorvaTri(b + 1, a + 1, b));

    // The seam: the last column has exactly the first column's position,
    // but keeps u = 1.
    for (long r = 0; r <= V; ++r) {
        EXPECT_EQ(prim.Vert(r, U).position, prim.Vert(r, 0).position);
        EXPECT_EQ(prim.Vert(r, 0).uv.x, 0.0f);
        EXPECT_EQ(prim.Vert(r, U).uv.x, 1.0f);
    }
    EXPECT_FALSE(prim.IsStartClosed());
    EXPECT_FALSE(prim.IsEndClosed());
    // The mean ring length here is the circle's perimeter (short of 2 pi by
    // the chords).
    EXPECT_NEAR(prim.GetClosureThreshold(), 0.1f * 2.0f * kPi, 0.01f);

    // Reset empties the grid.
    prim.Reset();
    EXPECT_EQ(prim.GetActualDims().x, 0);
    EXPECT_EQ(prim.GetCentreAxis().NumPoints(), 0);
    EXPECT_EQ(prim.GetVertexCount(), 0);
}

TEST(PrimBase, GridTakesTheCountsTheFactorySettles)
{
    CRingFactory f(3.0f, Cylinder, CPoint(6, 0));
    CTestPrim prim;
    prim.Build(f, 32);
    EXPECT_EQ(prim.GetActualDims().x, 6);
    EXPECT_EQ(prim.GetVertexCount(), 7 * (prim.GetActualDims().y + 1));
    EXPECT_EQ(prim.GetTriangleCount(), 12 * prim.GetActualDims().y);
}

TEST(PrimBase, DegenerateShapesBuildTheSmallestGrid)
{
    // A straight profile: every ring has radius 0.
    CRingFactory line(2.0f, [](float) { return 0.0f; });
    CTestPrim prim;
    TraceRecorder traces;
    EXPECT_EQ(prim.Build(line, 32), 3);
    EXPECT_EQ(prim.GetActualDims().x, 4);
    EXPECT_EQ(prim.GetVertexCount(), 5 * 4);
    EXPECT_EQ(traces.Asserts(), 0);
    for (long i = 0; i < prim.GetVertexCount(); ++i)
        EXPECT_TRUE(IsFinite(prim.GetVertices()[i].normal));

    // A point-sized shape builds too, reporting its zero length.
    CRingFactory point(0.0f, [](float) { return 0.0f; });
    EXPECT_EQ(prim.Build(point, 32), 3);
    EXPECT_GT(traces.Asserts(), 0);
    EXPECT_EQ(prim.GetTriangleCount(), 2 * 4 * 3);
}

TEST(PrimBase, ZeroSegmentsIsReported)
{
    CRingFactory f(1.0f, Cylinder);
    CTestPrim prim;
    TraceRecorder traces;
    prim.Build(f, 0);
    EXPECT_GT(traces.Count("scene/MorvaPrimBase.cpp"), 0);
    EXPECT_GE(prim.GetActualDims().x, 4);
}

TEST(PrimBase, NormalsOfAWrappedGrid)
{
    CRingFactory f(2.0f * kPi, Cylinder, CPoint(16, 8));
    CTestPrim prim;
    prim.Build(f, 16);
    long const U = prim.GetActualDims().x, V = prim.GetActualDims().y;
    for (long r = 0; r <= V; ++r) {
        for (long c = 0; c <= U; ++c) {
            SIMPLEVERTEX const& v = prim.Vert(r, c);
            CVec3 const radial = Normalised(CVec3(v.position.x, 0.0f, v.position.z));
            EXPECT_NEAR(Dot(v.normal, radial), 1.0f, 1e-4f) << r << ", " << c;
        }
        EXPECT_EQ(prim.Vert(r, U).normal, prim.Vert(r, 0).normal);
    }
    EXPECT_EQ(prim.Vert(0, 3).normal, prim.Vert(1, 3).normal);
    EXPECT_EQ(prim.Vert(V, 3).normal, prim.Vert(V - 1, 3).normal);
}

TEST(PrimBase, SmallEndRingsClose)
{
    CRingFactory f(3.0f, Cone);
    CTestPrim prim;
    prim.Build(f, 16);
    long const U = prim.GetActualDims().x, V = prim.GetActualDims().y;
    EXPECT_FALSE(prim.IsStartClosed());
    ASSERT_TRUE(prim.IsEndClosed());
    ASSERT_GE(U, 4);
    // The tip shares one position and one normal, pointing along the axis.
    for (long c = 0; c <= U; ++c) {
        ExpectNear(prim.Vert(V, c).position, CVec3(0.0f, 3.0f, 0.0f));
        ExpectNear(prim.Vert(V, c).normal, CVec3(0.0f, 1.0f, 0.0f), 1e-4f);
    }

    // An end ring under a tenth of the mean ring length in every axis
    // closes; a larger one does not.
    CRingFactory cylinder(3.0f, Cylinder, CPoint(16, 8));
    prim.Build(cylinder, 16);
    float const threshold = prim.GetClosureThreshold();
    CRingFactory small(3.0f, [&](float t) { return t > 0.99f ? 0.3f * threshold : 1.0f; }, CPoint(16, 8));
    prim.Build(small, 16);
    EXPECT_TRUE(prim.IsEndClosed());
    CRingFactory large(3.0f, [&](float t) { return t > 0.99f ? 0.6f * threshold : 1.0f; }, CPoint(16, 8));
    prim.Build(large, 16);
    EXPECT_FALSE(prim.IsEndClosed());

    // Capped ends close whatever their size.
    gCapEnds = 1;
    prim.Build(cylinder, 16);
    gCapEnds = 0;
    EXPECT_TRUE(prim.IsStartClosed());
    EXPECT_TRUE(prim.IsEndClosed());
    for (long c = 0; c <= U; ++c)
        ExpectNear(prim.Vert(0, c).position, g_ZeroVector);
}

TEST(PrimBase, TextureUAcrossTheRing)
{
    struct Case {
        bool symmetrical, flip;
        float at0, atQuarter, atHalf, atEnd;
    };
    Case const cases[] = {
        {false, false, 0.0f, 0.25f, 0.5f, 1.0f},
        {false, true, 1.0f, 0.75f, 0.5f, 0.0f},
        {true, false, 0.0f, 0.5f, 1.0f, 0.0f},
        {true, true, 0.0f, 0.5f, 1.0f, 0.0f},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(::testing::Message() << "symmetrical " << c.symmetrical << " flip " << c.flip);
        CRingFactory f(2.0f * kPi, Cylinder, CPoint(16, 8));
        CTestPrim prim;
        prim.Build(f, 16, c.symmetrical, c.flip);
        long const U = prim.GetActualDims().x;
        ASSERT_EQ(U % 4, 0);
        EXPECT_FLOAT_EQ(prim.Vert(1, 0).uv.x, c.at0);
        EXPECT_FLOAT_EQ(prim.Vert(1, U / 4).uv.x, c.atQuarter);
        EXPECT_FLOAT_EQ(prim.Vert(1, U / 2).uv.x, c.atHalf);
        EXPECT_FLOAT_EQ(prim.Vert(1, U).uv.x, c.atEnd);
        EXPECT_FLOAT_EQ(prim.Vert(1, 0).uv.y, 1.0f / float(prim.GetActualDims().y));
    }
}

TEST(PrimBase, StitchMeetsTheSeamHalfway)
{
    CRingFactory f(2.0f * kPi, Cylinder);
    CTestPrim prim;
    prim.Build(f, 16);
    long const U = prim.GetActualDims().x;
    prim.Vert(2, 0).position = CVec3(1.0f, 0.0f, 0.0f);
    prim.Vert(2, U).position = CVec3(3.0f, 2.0f, 0.0f);
    prim.Stitch();
    EXPECT_EQ(prim.Vert(2, 0).position, CVec3(2.0f, 1.0f, 0.0f));
    EXPECT_EQ(prim.Vert(2, U).position, CVec3(2.0f, 1.0f, 0.0f));

    // An open grid keeps its two edges apart.
    COpenTestPrim open;
    CStripFactory strip(1.0f, 1.0f);
    open.Build(strip, 8);
    CVec3 const first = open.Vert(1, 0).position;
    open.Stitch();
    EXPECT_EQ(open.Vert(1, 0).position, first);
}

TEST(PrimBase, LookupsFindTheGridVertexOfATextureCoordinate)
{
    CRingFactory f(2.0f * kPi, Cone);
    CTestPrim prim;
    CVec3 pos(9, 9, 9), normal(9, 9, 9);
    EXPECT_FALSE(prim.LookupFromUV(CVec2(0.5f, 0.5f), &pos, &normal));
    EXPECT_FALSE(prim.LookupFromUVMorva(CVec2(0.5f, 0.5f), &pos, &normal, false));
    EXPECT_EQ(pos, CVec3(9, 9, 9));

    prim.Build(f, 16);
    prim.BackupMeshData();
    long const U = prim.GetActualDims().x, V = prim.GetActualDims().y;
    // Every vertex is found at its own texture coordinate, by both lookups.
    for (long r = 0; r <= V; r += 3) {
        for (long c = 0; c <= U; ++c) {
            SIMPLEVERTEX const& v = prim.Vert(r, c);
            ASSERT_TRUE(prim.LookupFromUV(v.uv, &pos, &normal));
            ExpectNear(pos, v.position);
            ExpectNear(normal, v.normal);
            ASSERT_TRUE(prim.LookupFromUVMorva(v.uv, &pos, &normal, false));
            ExpectNear(pos, v.position);
        }
    }
    // Halfway between four vertices is their mean.
    CVec2 const mid((1.5f) / float(U), (2.5f) / float(V));
    CVec3 const expect = (prim.Vert(2, 1).position + prim.Vert(2, 2).position + prim.Vert(3, 1).position +
                          prim.Vert(3, 2).position) * 0.25f;
    ASSERT_TRUE(prim.LookupFromUVMorva(mid, &pos, nullptr, false));
    ExpectNear(pos, expect);

    // The backup grid and the current one are read separately.
    prim.Vert(2, 2).position += CVec3(0.0f, 1.0f, 0.0f);
    prim.LookupFromUV(CVec2(2.0f / float(U), 2.0f / float(V)), &pos, nullptr);
    ExpectNear(pos, prim.Vert(2, 2).backupPosition);
    prim.LookupFromUVMorva(CVec2(2.0f / float(U), 2.0f / float(V)), &pos, nullptr, false);
    ExpectNear(pos, prim.Vert(2, 2).position);

    // A coordinate that is not a number finds nothing.
    float const nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_FALSE(prim.LookupFromUV(CVec2(nan, 0.5f), &pos, &normal));
}

TEST(PrimBase, SymmetricalLookupsReadTheFoldedHalves)
{
    CRingFactory f(2.0f * kPi, Cylinder, CPoint(16, 8));
    CTestPrim prim;
    prim.Build(f, 16, true);
    prim.BackupMeshData();
    long const U = prim.GetActualDims().x;
    CVec3 pos;
    // u = 1 is the fold, halfway round; the mirror side reads from the end.
    prim.LookupFromUV(CVec2(1.0f, 0.5f), &pos, nullptr);
    EXPECT_NEAR(pos.x, prim.Vert(4, U / 2).position.x, 1e-5f);
    prim.LookupFromUVMorva(CVec2(0.5f, 0.5f), &pos, nullptr, false);
    EXPECT_NEAR(pos.z, prim.Vert(4, U / 4).position.z, 1e-5f);
    prim.LookupFromUVMorva(CVec2(0.5f, 0.5f), &pos, nullptr, true);
    EXPECT_NEAR(pos.z, prim.Vert(4, 3 * U / 4).position.z, 1e-5f);
}

TEST(PrimBase, OpenGridLookupsStayOnTheirSide)
{
    COpenTestPrim prim;
    CStripFactory strip(1.0f, 1.0f);
    prim.Build(strip, 8);
    prim.BackupMeshData();
    long const U = prim.GetActualDims().x;
    CVec3 pos;
    // Just short of the far edge lies just short of x = 1, not back at 0.
    float const u = (float(U) - 0.5f) / float(U);
    prim.LookupFromUVMorva(CVec2(u, 0.5f), &pos, nullptr, false);
    EXPECT_NEAR(pos.x, u, 1e-5f);
    prim.LookupFromUV(CVec2(u, 0.5f), &pos, nullptr);
    EXPECT_NEAR(pos.x, u, 1e-5f);
    prim.LookupFromUV(CVec2(1.0f, 1.0f), &pos, nullptr);
    ExpectNear(pos, CVec3(1.0f, 1.0f, 0.0f));
}

TEST(PrimBase, ExportDropsTrianglesCollapsedInClosedEnds)
{
    struct Case {
        bool capBoth, sculptie;
        int drops;  // in units of U - 1
    };
    Case const cases[] = {{false, false, 1}, {false, true, 0}, {true, false, 2}, {true, true, 0}};
    for (Case const& c : cases) {
        SCOPED_TRACE(::testing::Message() << "capped " << c.capBoth << " sculptie " << c.sculptie);
        OptionBytes options;
        options.Set(OP_SCULPTIE_MODE, c.sculptie);
        CRingFactory f(3.0f, Cone);
        CTestPrim prim;
        gCapEnds = c.capBoth ? 1 : 0;
        prim.Build(f, 16);
        gCapEnds = 0;
        ASSERT_TRUE(prim.IsEndClosed());
        long const U = prim.GetActualDims().x, V = prim.GetActualDims().y;
        long const vc = prim.GetVertexCount();
        long const n = prim.NumExportTris();
        EXPECT_EQ(n, 2 * U * V - c.drops * (U - 1));

        std::vector<uint32_t> indices(size_t(3 * n), 0xFFFFFFFFu);
        std::vector<PN_UV_VERTEX> vertices(static_cast<size_t>(vc));
        prim.FillBuffers(indices.data(), vertices.data(), 100, false);
        for (uint32_t i : indices) {
            EXPECT_GE(i, 100u);
            EXPECT_LT(i, uint32_t(100 + vc));
        }
        // The count does not change once the closed corners are welded.
        EXPECT_EQ(prim.NumExportTris(), n);
        if (!c.sculptie) {
            // No exported index lies in the closed end but its last vertex.
            for (uint32_t i : indices) {
                long const k = long(i) - 100;
                EXPECT_TRUE(k < vc - U || k == vc - 1) << k;
            }
        }
    }
    EXPECT_EQ(gCapEnds, 0);
}

TEST(PrimBase, MirroredExportReflectsAndTurnsTriangles)
{
    OptionBytes options;
    CRingFactory f(3.0f, Cylinder);
    CTestPrim prim;
    prim.Build(f, 16);
    long const n = prim.NumExportTris();
    long const vc = prim.GetVertexCount();
    std::vector<uint32_t> plain(size_t(3 * n)), mirrored(size_t(3 * n));
    std::vector<PN_UV_VERTEX> pv(static_cast<size_t>(vc)), mv(static_cast<size_t>(vc));
    prim.FillBuffers(plain.data(), pv.data(), 0, false);
    prim.FillBuffers(mirrored.data(), mv.data(), 0, true);
    for (long t = 0; t < n; ++t) {
        EXPECT_EQ(mirrored[size_t(3 * t)], plain[size_t(3 * t + 1)]);
        EXPECT_EQ(mirrored[size_t(3 * t + 1)], plain[size_t(3 * t)]);
        EXPECT_EQ(mirrored[size_t(3 * t + 2)], plain[size_t(3 * t + 2)]);
    }
    for (long i = 0; i < vc; ++i) {
        EXPECT_EQ(mv[size_t(i)].x, -pv[size_t(i)].x);
        EXPECT_EQ(mv[size_t(i)].y, pv[size_t(i)].y);
        EXPECT_EQ(mv[size_t(i)].nx, -pv[size_t(i)].nx);
        EXPECT_EQ(mv[size_t(i)].u, pv[size_t(i)].u);
    }
}

TEST(PrimBase, CopyKeepsGridAndClosure)
{
    CRingFactory f(3.0f, Cone);
    CTestPrim prim;
    prim.Build(f, 16, true);
    CTestPrim copy;
    static_cast<CMorvaPrimBase&>(copy) = prim;
    EXPECT_EQ(copy.GetActualDims().x, prim.GetActualDims().x);
    EXPECT_EQ(copy.GetActualDims().y, prim.GetActualDims().y);
    EXPECT_EQ(copy.GetCentreAxis().NumPoints(), prim.GetCentreAxis().NumPoints());
    EXPECT_EQ(copy.GetVertexCount(), prim.GetVertexCount());
    EXPECT_TRUE(copy.IsEndClosed());
    EXPECT_TRUE(copy.IsSymmetrical());
    OptionBytes options;
    EXPECT_EQ(copy.NumExportTris(), prim.NumExportTris());
}
