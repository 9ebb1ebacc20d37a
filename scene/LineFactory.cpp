#include "scene/LineFactory.h"

#include "foundation/Trace.h"

#include <algorithm>
#include <cmath>

namespace {

// The fixed direction the tube's reference vector is taken across.
constexpr CVec3 kReferenceSeed(0.5f, 0.5f, 0.5f);

// Below this sine of the angle between two directions they count as
// parallel, and a frame built across them would collapse.
constexpr float kParallelSine = 1e-3f;

float Fraction(long i, long n) { return n > 0 ? float(i) / float(n) : 0.0f; }

// Whether the unit-free directions a and b are (nearly) parallel, or one of
// them is zero.
bool Parallel(CVec3 const& a, CVec3 const& b)
{
    return LengthSq(Cross(a, b)) <= Sqr(kParallelSine) * LengthSq(a) * LengthSq(b);
}

// The world axis furthest from lying along d.
CVec3 LeastAlignedAxis(CVec3 const& d)
{
    float const ax = std::fabs(d.x), ay = std::fabs(d.y), az = std::fabs(d.z);
    if (ax <= ay && ax <= az)
        return CVec3(1.0f, 0.0f, 0.0f);
    return ay <= az ? CVec3(0.0f, 1.0f, 0.0f) : CVec3(0.0f, 0.0f, 1.0f);
}

}  // namespace

// Tube

CLineFactory::CLineFactory(CPolyLine* spine, float r1, float r2) : m_spine(spine), m_sampler(spine), m_r1(r1), m_r2(r2)
{
    m_bUsable = SCHECK(spine != nullptr && spine->NumPoints() > 0);
    if (!m_bUsable)
        return;
    long const n = spine->NumPoints();
    m_length = spine->Length();
    m_F = spine->GetPoint(0);
    m_D = Normalised(spine->GetPoint(n - 1) - m_F);
    if (LengthSq(m_D) == 0.0f) {
        // A closed spine: its chord is taken to its furthest point.
        CVec3 far = m_F;
        for (long i = 1; i < n; ++i)
            if (LengthSq(spine->GetPoint(i) - m_F) > LengthSq(far - m_F))
                far = spine->GetPoint(i);
        m_D = Normalised(far - m_F);
        if (LengthSq(m_D) == 0.0f)
            m_D = g_ForwardVector;
    }
    // A spine along the seed direction would leave no reference at all.
    CVec3 const seed = Parallel(kReferenceSeed, m_D) ? LeastAlignedAxis(m_D) : kReferenceSeed;
    m_Q = Normalised(Cross(seed, m_D));
    m_Q2 = Normalised(Cross(m_Q, m_D));
    m_P = m_F;
}

void CLineFactory::StartFactory(CPoint const& dims)
{
    CGridPointFactory::StartFactory(dims);
    m_P = m_F;
}

float CLineFactory::RingRadius(long k, long V) const
{
    float const t = Fraction(k, V);
    float const s = t * m_length;
    float r = (1.0f - t) * m_r1 + t * m_r2;
    if (r > s)
        r = k == 0 ? 0.0f : std::sqrt(std::max(0.0f, r * r - Sqr(r - s)));
    if (s > m_length - r)
        r = k == V ? 0.0f : std::sqrt(std::max(0.0f, r * r - Sqr(s - (m_length - r))));
    return r;
}

void CLineFactory::InternalNextRing(CVec3* centre)
{
    float const r = RingRadius(m_currentRing, m_ySegs);
    CVec3 const p = m_sampler.At(Fraction(m_currentRing, m_ySegs) * m_length);
    CVec3 const d = p - m_P;
    m_P = p;
    m_C = p;
    // Where the local chord runs along the reference, the frame is built
    // across the second reference instead of collapsing the ring.
    CVec3 const& ref = Parallel(d, m_Q) ? m_Q2 : m_Q;
    m_A = Normalised(Cross(d, ref)) * r;
    m_B = Normalised(Cross(m_A, d)) * r;
    *centre = m_C;
}

void CLineFactory::InternalNextPointOnRing(CVec3* pos, CVec2* uv)
{
    double const theta = double(m_pointIndex + m_pointIndex) * M_PI / double(std::max(m_xSegs, 1));
    *pos = m_C + m_A * float(std::cos(theta)) + m_B * float(std::sin(theta));
    *uv = CVec2(Fraction(m_pointIndex, m_xSegs), Fraction(m_currentRing, m_ySegs));
}

// Loft

CLoftFactory::CLoftFactory(SArray<CPolyLine, CPolyLine&>* curves)
{
    bool const enough = SCHECK(curves != nullptr && curves->GetSize() >= 3);
    if (!enough)
        return;
    m_path = &(*curves)[0];
    m_s1 = &(*curves)[1];
    m_s2 = &(*curves)[2];
    m_bUsable = SCHECK(m_path->NumPoints() > 0 && m_s1->NumPoints() > 0 && m_s2->NumPoints() > 0);
    if (!m_bUsable)
        return;
    m_length = m_path->Length();
    m_length1 = m_s1->Length();
    m_length2 = m_s2->Length();
    m_F = m_path->GetPoint(0);
    m_E = m_path->GetPoint(m_path->NumPoints() - 1);
    m_pathSampler.SetLine(m_path);
}

void CLoftFactory::StartFactory(CPoint const& dims)
{
    CGridPointFactory::StartFactory(dims);
    long const cols = std::max<long>(m_xSegs, 0) + 1;
    m_column1.assign(size_t(cols), CVec3());
    m_column2.assign(size_t(cols), CVec3());
    if (!m_bUsable)
        return;
    CCurveSampler s1(m_s1), s2(m_s2);
    for (long i = 0; i < cols; ++i) {
        float const f = Fraction(i, m_xSegs);
        m_column1[size_t(i)] = s1.At(f * m_length1);
        m_column2[size_t(i)] = s2.At(f * m_length2);
    }
}

void CLoftFactory::InternalNextRing(CVec3* centre)
{
    m_t = Fraction(m_currentRing, m_ySegs);
    m_pathPoint = m_pathSampler.At(m_t * m_length);
    m_offset = m_pathPoint - (m_F * (1.0f - m_t) + m_E * m_t);
    *centre = m_pathPoint;
}

void CLoftFactory::InternalNextPointOnRing(CVec3* pos, CVec2* uv)
{
    size_t const i = size_t(std::clamp<long>(m_pointIndex, 0, long(m_column1.size()) - 1));
    CVec3 const a = m_column1.empty() ? CVec3() : m_column1[i];
    CVec3 const b = m_column2.empty() ? CVec3() : m_column2[i];
    *pos = a * (1.0f - m_t) + b * m_t + m_offset;
    *uv = CVec2(Fraction(m_pointIndex, m_xSegs), Fraction(m_currentRing, m_ySegs));
}
