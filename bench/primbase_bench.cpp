// The grid build of a curve primitive: the dimension walk, every ring pulled
// from the factory, faces, closure and normals. The factory here stands in
// for the four-curve lathe: per ring it samples four 500-point meridians by
// length and joins them with quarter-ellipse arcs, the same points per ring.
#include "scene/GridPointFactory.h"
#include "scene/MorvaPrimBase.h"
#include "scene/PolyLine.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace {

constexpr float kPi = 3.14159265358979f;
constexpr int kCurves = 4;

// A vase meridian at angle a about the y axis, n points.
CPolyLine Meridian(float a, long n)
{
    CPolyLine line;
    for (long i = 0; i < n; ++i) {
        float const t = float(i) / float(n - 1);
        // The sine is zero at t = 0 and all but zero at t = 1, so both ends keep a radius of about
        // 0.2 and the vase never narrows to a point.
        float const r = 0.2f + std::sin(t * kPi) * (0.8f + 0.1f * std::sin(t * 9.0f));
        line.AddPoint(CVec3(r * std::cos(a), 2.0f * t, r * std::sin(a)));
    }
    return line;
}

class CFourCurveFactory : public CGridPointFactory {
public:
    // Keeps the pointer without copying, so the array must hold kCurves lines and outlive the
    // factory.
    explicit CFourCurveFactory(CPolyLine const* curves) : m_curves(curves)
    {
        for (int i = 0; i < kCurves; ++i) {
            m_length[i] = curves[i].Length();
            m_maxLength = std::max(m_maxLength, m_length[i]);
        }
    }
    float GetVLength() override { return m_maxLength; }
    void StartFactory(CPoint const& dims) override
    {
        // Each quarter gets the same whole number of segments, at least one: 32 stays 32, 10
        // becomes 4 x 2 = 8, and 3 becomes 4. The base is given the rounded count, so its point
        // indices agree with m_segs.
        long const each = std::max(1L, dims.x / kCurves);
        CGridPointFactory::StartFactory(CPoint(each * kCurves, dims.y));
        m_segs = int(each);
    }

protected:
    void InternalNextRing(CVec3* centre) override
    {
        // The fraction scales each curve's own length, so curves of unequal length are sampled at
        // the same proportion on a given ring.
        float const f = float(m_currentRing) / float(m_ySegs);
        // The sum below accumulates into this member, so it must start from zero on every ring;
        // the point step then measures its arcs from it.
        m_centre = CVec3();
        for (int i = 0; i < kCurves; ++i) {
            m_ringPt[i] = m_curves[i].GetAtLength(f * m_length[i]);
            m_centre += m_ringPt[i];
        }
        m_centre = m_centre * (1.0f / kCurves);
        *centre = m_centre;
    }
    void InternalNextPointOnRing(CVec3* pos, CVec2* uv) override
    {
        // With m_segs = 8, index 10 gives sector 1, step 2 and an angle of 22.5 degrees. Index 32
        // would give sector 4; the clamp makes it sector 3, step 8, at 90 degrees, which lands on
        // curve 0 and closes the ring.
        int const sector = std::min(m_pointIndex / m_segs, kCurves - 1);
        int const step = m_pointIndex - sector * m_segs;
        CVec3 const a = m_ringPt[sector] - m_centre;
        CVec3 const b = m_ringPt[(sector + 1) % kCurves] - m_centre;
        float const theta = float(step) / float(m_segs) * 0.5f * kPi;
        *pos = m_centre + a * std::cos(theta) + b * std::sin(theta);
        *uv = CVec2(float(m_pointIndex) / float(m_xSegs), float(m_currentRing) / float(m_ySegs));
    }

private:
    CPolyLine const* m_curves;
    float m_length[kCurves] = {};
    float m_maxLength = 0.0f;
    CVec3 m_ringPt[kCurves];
    CVec3 m_centre;
    int m_segs = 1;
};

class CBenchPrim : public CMorvaPrimBase {
public:
    long Build(CPolyLine const* curves, uint32_t segments)
    {
        m_Segments = segments;
        Reset();
        CFourCurveFactory factory(curves);
        return InitLoopFromFactory(&factory);
    }
};

void BM_GridBuildFourCurveLathe(benchmark::State& state)
{
    // Built before the timed loop, so making the meridians is not measured.
    CPolyLine curves[kCurves];
    for (int i = 0; i < kCurves; ++i)
        curves[i] = Meridian(float(i) * 0.5f * kPi, 500);
    auto const segments = uint32_t(state.range(0));
    CBenchPrim prim;
    for (auto _ : state) {
        prim.Build(curves, segments);
        benchmark::DoNotOptimize(prim.GetVertices());
    }
    // Read from the last build, as the primitive is reused by every iteration.
    state.counters["U"] = double(prim.GetActualDims().x);
    state.counters["V"] = double(prim.GetActualDims().y);
    state.counters["vertices"] = double(prim.GetVertexCount());
    state.SetLabel("segments; 4 curves of 500 points, stand-in factory");
}
BENCHMARK(BM_GridBuildFourCurveLathe)->Arg(32)->Arg(256)->Unit(benchmark::kMillisecond);

}  // namespace
