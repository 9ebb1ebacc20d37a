#include "scene/GridPointFactory.h"

#include "foundation/Trace.h"

#include <algorithm>
#include <cmath>

namespace {

// The resolution the rule works with: fewer than 4 segments would leave
// rings of under 4 segments, or none; more than 256 grows past what one
// primitive should hold.
constexpr long kMinSegments = 4;
constexpr long kMaxSegments = 256;
// The smallest grid the rule gives: 4 around, 3 along.
constexpr long kMinU = 4;
constexpr long kMinV = 3;
// Largest U * V whose grid still fits 16-bit indices.
constexpr long kMaxCells = 65535;

// x truncated toward zero, for 0 <= x; anything past hi (or not a number)
// gives hi, so the conversion is always defined.
long TruncAtMost(double x, long hi)
{
    if (!(x < double(hi)))
        return hi;
    return x > 0.0 ? long(x) : 0;
}

}  // namespace

void CGridPointFactory::StartFactory(CPoint const& dims)
{
    m_xSegs = int32_t(dims.x);
    m_ySegs = int32_t(dims.y);
    m_ringIndex = 0;
    m_pointIndex = 0;
    m_ringCount = 0;
    m_pointCount = 0;
}

bool CGridPointFactory::StartNextRing(CVec3* centre)
{
    if (m_ringIndex > m_ySegs)
        return false;
    ++m_ringCount;
    m_pointIndex = 0;
    m_currentRing = m_ringIndex;
    InternalNextRing(centre);
    ++m_ringIndex;
    return true;
}

bool CGridPointFactory::GetNextPointOnRing(CVec3* pos, CVec2* uv)
{
    if (m_pointIndex > m_xSegs)
        return false;
    ++m_pointCount;
    InternalNextPointOnRing(pos, uv);
    ++m_pointIndex;
    return true;
}

CPoint CGridPointFactory::ComputeIsoMeshDimensions(long segments)
{
    double const L = GetVLength();

    // The mean ring length, from one walk at 32 x 32.
    StartFactory(CPoint(32, 32));
    double sum = 0.0;
    long rings = 0;
    CVec3 centre, pos, prev;
    CVec2 uv;
    while (StartNextRing(&centre)) {
        ++rings;
        bool first = true;
        while (GetNextPointOnRing(&pos, &uv)) {
            if (!first)
                sum += double(Length(pos - prev));
            prev = pos;
            first = false;
        }
    }
    double const M = sum / (rings > 0 ? double(rings) : 1.0);

    long const n = std::clamp(segments, kMinSegments, kMaxSegments);
    long const N = n * n;

    // A shape with no length or no girth (a straight lathe profile, a curve
    // of one point) has no proportions to follow.
    if (!(L > double(VERY_SMALL)) || !(M > double(VERY_SMALL)) || !std::isfinite(L) || !std::isfinite(M))
        return CPoint(kMinU, kMinV);

    long V = TruncAtMost(std::sqrt(L * double(N) / M), n * (n - 1) / 4);
    if (V <= 2)
        V = kMinV;
    long U = TruncAtMost(std::sqrt(M * double(N) / L), N);
    if (U <= 3)
        U = kMinU;
    U = std::min(U, N / V);

    SASSERT(U * V <= kMaxCells);
    return CPoint(U, V);
}
