/*
 * Computes the ring centres and surface points of a lathe from one or more profile curves. The
 * constructors measure the curves once: lengths, axis and, for several curves, their angles and
 * order about that axis. Each ring then samples the profiles at the ring's share of their length,
 * and the point calls combine those samples with sines and cosines. The point calls rely on state
 * left by the ring call, and with several curves also on the sector and step left by the previous
 * point, so points have to be pulled in sequence after their ring is started.
 */
#include "scene/LatheFactory.h"

#include "foundation/Trace.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kTwoPi = 6.283185307179586;

// A ring radius this small against the size of the profile is rounding
// left over from projecting a point of a straight profile onto its own
// chord: the ring is a point.
constexpr float kStraightTolerance = 1e-5f;

// A sector's share of the columns that comes within rounding of a whole
// count gets it: four curves drawn a quarter turn apart share evenly.
constexpr double kShareTolerance = 1e-3;

// Gives 0 when there are no segments, so texture coordinates stay finite.
float Fraction(long i, long n) { return n > 0 ? float(i) / float(n) : 0.0f; }

}  // namespace

// One curve

COneLineLatheFactory::COneLineLatheFactory(CPolyLine* curve) : m_curve(curve), m_sampler(curve)
{
    m_bUsable = SCHECK(curve != nullptr && curve->NumPoints() > 0);
    if (!m_bUsable)
        return;
    m_length = curve->Length();
    m_origin = curve->GetPoint(0);
    m_axis = Normalised(curve->GetPoint(curve->NumPoints() - 1) - m_origin);
}

void COneLineLatheFactory::InternalNextRing(CVec3* centre)
{
    // Ring 8 of 32 on a profile of length 10 is sampled at length 2.5.
    CVec3 const p = m_sampler.At(float(m_currentRing) * m_length / float(std::max(m_ySegs, 1)));
    if (LengthSq(m_axis) > 0.0f) {
        // The centre is the foot of the perpendicular from the profile point to the axis, which
        // leaves the radius vector square to the axis.
        m_C = m_origin + m_axis * Dot(p - m_origin, m_axis);
        m_R = p - m_C;
    } else {
        // The ends meet: there is no axis to turn about, and each ring
        // stays at its profile point.
        m_C = p;
        m_R = CVec3();
    }
    // Rounding error grows with the size of the coordinates as well as with the profile, so both
    // count: a profile of length 10 lying about 95 from the world origin gives 200, and radii up
    // to 0.002 become zero.
    float const scale = m_length + Length(m_origin) + Length(p);
    if (LengthSq(m_R) <= Sqr(kStraightTolerance * scale))
        m_R = CVec3();
    // The axis has unit length and is square to the radius, so this vector is as long as the
    // radius and the ring is a true circle.
    m_S = Cross(m_R, m_axis);
    *centre = m_C;
}

void COneLineLatheFactory::InternalNextPointOnRing(CVec3* pos, CVec2* uv)
{
    // The table depends on the column count alone, so its size tells whether it is still valid. It
    // has one entry more than there are columns: 4 columns give 0, 90, 180, 270 and 360 degrees,
    // the last closing the ring.
    if (m_turn.size() != size_t(m_xSegs) + 1) {
        m_turn.resize(size_t(m_xSegs) + 1);
        for (int32_t i = 0; i <= m_xSegs; ++i) {
            double const theta = 2.0 * double(i) * M_PI / double(std::max(m_xSegs, 1));
            m_turn[size_t(i)] = CVec2(float(std::cos(theta)), float(std::sin(theta)));
        }
    }
    CVec2 const turn = m_turn[size_t(std::clamp(m_pointIndex, 0, m_xSegs))];
    *pos = m_C + m_R * turn.x + m_S * turn.y;
    *uv = CVec2(Fraction(m_pointIndex, m_xSegs), Fraction(m_currentRing, m_ySegs));
}

// Four curves

CEllipseLatheFactory::CEllipseLatheFactory(CPolyLineArray* curves) : m_curves(curves)
{
    m_n = curves ? curves->GetSize() : 0;
    m_bUsable = SCHECK(m_n > 0);
    size_t const n = size_t(m_n);
    m_length.assign(n, 0.0f);
    m_angle.assign(n, 0.0f);
    m_segs.assign(n, 1);
    m_start.assign(n, CVec3());
    m_dir.assign(n, CVec3());
    m_order.assign(n, 0);
    m_ringPt.assign(n, CVec3());
    m_samplers.resize(n);
    m_turns.resize(n);
    if (!m_bUsable)
        return;

    CVec3 dirSum;
    for (long i = 0; i < m_n; ++i) {
        CPolyLine& c = (*curves)[i];
        m_samplers[size_t(i)].SetLine(&c);
        m_length[size_t(i)] = c.Length();
        m_maxLength = std::max(m_maxLength, m_length[size_t(i)]);
        SASSERT(c.NumPoints() >= 2);
        if (c.NumPoints() == 0) {
            m_bUsable = false;
            continue;
        }
        m_start[size_t(i)] = c.GetPoint(0);
        m_dir[size_t(i)] = Normalised(c.GetPoint(c.NumPoints() - 1) - c.GetPoint(0));
        dirSum += m_dir[size_t(i)];
    }
    // Each curve adds a unit direction, so long curves weigh no more than short ones, and curves
    // drawn in opposite directions cancel out.
    m_axisDir = Normalised(dirSum);

    // A frame about the axis through the curves' mid points: curve 0's mid
    // point lies at angle 0.
    std::vector<CVec3> mid(n);
    CVec3 O;
    for (long i = 0; i < m_n; ++i) {
        mid[size_t(i)] = (*curves)[i].NumPoints() == 1 ? (*curves)[i].GetPoint(0)
                                                       : (*curves)[i].GetAtLength(m_length[size_t(i)] * 0.5f);
        O += mid[size_t(i)];
    }
    O = O / float(m_n);
    CVec3 const d = mid[0] - O;
    // Removing the part along the axis leaves the direction square to it, from which the angles
    // are measured.
    CVec3 const X = Normalised(d - m_axisDir * Dot(d, m_axisDir));
    // The operand order sets the sense in which angles grow. The side vectors in
    // CMultiLineLatheFactory use the same order, so a positive turn there leads towards the next
    // curve.
    CVec3 const Y = Cross(X, m_axisDir);

    float const twoPi = float(kTwoPi);
    m_angle[0] = 0.0f;
    for (long i = 1; i < m_n; ++i) {
        CVec3 const p = mid[size_t(i)] - O;
        float a = std::atan2(Dot(p, Y), Dot(p, X));
        // atan2 gives -pi to pi; a quarter turn back, -1.571, becomes 4.712. An angle of exactly 0
        // becomes a full turn, so curve 0 alone has angle 0 and sorts first.
        if (!(a > 0.0f))
            a += twoPi;
        m_angle[size_t(i)] = a;
    }

    // By angle; equal angles keep their curve order.
    for (long i = 0; i < m_n; ++i)
        m_order[size_t(i)] = uint32_t(i);
    for (long pass = 0; pass < m_n; ++pass)
        for (long k = 0; k + 1 < m_n; ++k)
            if (m_angle[m_order[size_t(k)]] > m_angle[m_order[size_t(k + 1)]])
                std::swap(m_order[size_t(k)], m_order[size_t(k + 1)]);
}

void CEllipseLatheFactory::StartFactory(CPoint const& dims)
{
    auto share = [&](double angle) {
        // With 32 columns a quarter turn comes to 8.001 and gets 8; without the tolerance, 7.9999
        // would be cut to 7. With 3 columns, four quarter turns get 0.751 each, are raised to 1,
        // and the total of 4 exceeds the request.
        double const cols = angle * double(dims.x) / kTwoPi + kShareTolerance;
        uint32_t const segs = cols >= 1.0 ? uint32_t(std::min(cols, double(dims.x))) : 0u;
        return std::max(segs, 1u);
    };
    long total = 0;
    for (long k = 0; k < m_n; ++k) {
        uint32_t const a = m_order[size_t(k)];
        // The last sector ends at the first curve one full turn on, which keeps its angle
        // positive.
        double const next = k + 1 < m_n ? double(m_angle[m_order[size_t(k + 1)]])
                                        : double(m_angle[m_order[0]]) + kTwoPi;
        m_segs[a] = share(next - double(m_angle[a]));
        total += long(m_segs[a]);
    }
    // The base must get the sum and not dims.x, because the point walk counts through the sectors'
    // own shares.
    CGridPointFactory::StartFactory(CPoint(total, dims.y));
}

void CEllipseLatheFactory::InternalNextRing(CVec3* centre)
{
    m_centre = CVec3();
    // Each curve is sampled at the same fraction of its own length, so halfway up the grid is
    // halfway along every curve, however their lengths differ.
    for (long k = 0; k < m_n; ++k) {
        uint32_t const i = m_order[size_t(k)];
        float const L = float(m_currentRing) * m_length[i] / float(std::max(m_ySegs, 1));
        m_ringPt[i] = m_samplers[i].At(L);
        m_centre += m_ringPt[i];
    }
    if (m_n > 0)
        m_centre = m_centre / float(m_n);
    // The next point call has to find step 0, since that is where it loads the sector's vectors
    // from this ring's samples.
    m_sector = 0;
    m_step = 0;
    *centre = m_centre;
}

void CEllipseLatheFactory::AdvanceStep()
{
    ++m_step;
    if (m_step >= m_segs[m_sectorCurve]) {
        m_step = 0;
        ++m_sector;
        if (m_sector >= uint32_t(m_n))
            m_sector = uint32_t(m_n - 1);
        SASSERT(m_sector < uint32_t(m_n));
    }
}

void CEllipseLatheFactory::InternalNextPointOnRing(CVec3* pos, CVec2* uv)
{
    *uv = CVec2(Fraction(m_pointIndex, m_xSegs), Fraction(m_currentRing, m_ySegs));
    // With no curves this also keeps the modulo below from dividing by zero.
    if (!SCHECK(m_sector < uint32_t(m_n))) {
        *pos = m_centre;
        return;
    }
    if (m_step == 0) {
        m_sectorCurve = m_order[m_sector];
        // The modulo pairs the last curve by angle with the first.
        uint32_t const j = m_order[(m_sector + 1) % uint32_t(m_n)];
        m_A = m_ringPt[m_sectorCurve] - m_centre;
        m_B = m_ringPt[j] - m_centre;
    }
    std::vector<CVec2>& turns = m_turns[m_sectorCurve];
    uint32_t const segs = m_segs[m_sectorCurve];
    if (turns.size() != segs) {
        turns.resize(segs);
        for (uint32_t step = 0; step < segs; ++step) {
            // Four steps give 0, 22.5, 45 and 67.5 degrees. The 90 degree point is left out
            // because it belongs to the next curve, whose sector makes it at step 0.
            double const theta = double(step) / double(segs) * M_PI * 0.5;
            turns[step] = CVec2(float(std::cos(theta)), float(std::sin(theta)));
        }
    }
    CVec2 const turn = m_step < segs ? turns[m_step] : CVec2(1.0f, 0.0f);
    *pos = m_centre + m_A * turn.x + m_B * turn.y;
    AdvanceStep();
}

// Two, three, five or more curves

void CMultiLineLatheFactory::InternalNextPointOnRing(CVec3* pos, CVec2* uv)
{
    *uv = CVec2(Fraction(m_pointIndex, m_xSegs), Fraction(m_currentRing, m_ySegs));
    if (!SCHECK(m_sector < uint32_t(m_n))) {
        *pos = m_centre;
        return;
    }
    if (m_step == 0) {
        m_sectorCurve = m_order[m_sector];
        uint32_t const j = m_order[(m_sector + 1) % uint32_t(m_n)];
        m_a0 = m_angle[m_sectorCurve];
        m_a1 = m_angle[j];
        // Three curves at 0, 2.094 and 4.189 give the last sector an end of 6.283 instead of 0, so
        // that it turns forward.
        if (m_sector == uint32_t(m_n - 1))
            m_a1 += float(kTwoPi);
        CVec3 const a = m_ringPt[m_sectorCurve] - m_centre;
        CVec3 const b = m_ringPt[j] - m_centre;
        m_r0 = Length(a);
        m_r1 = Length(b);
        m_aF = Normalised(a);
        m_aX = Cross(m_aF, m_axisDir);
        m_bF = Normalised(b);
        m_bX = Cross(m_bF, m_axisDir);
    }
    float const t = float(m_step) / float(m_segs[m_sectorCurve]);
    float const r = (1.0f - t) * m_r0 + t * m_r1;
    // In a 120 degree sector at a quarter of the way, the first arc has turned 30 degrees forward
    // from its curve and the second stands 90 degrees back from its own. Radii 1 and 2 blend to
    // 1.25 there.
    float const alpha = (m_a1 - m_a0) * t;
    float const beta = (m_a0 - m_a1) * (1.0f - t);
    CVec3 const pA = m_centre + (m_aF * std::cos(alpha) + m_aX * std::sin(alpha)) * r;
    CVec3 const pB = m_centre + (m_bF * std::cos(beta) + m_bX * std::sin(beta)) * r;
    *pos = pA * (1.0f - t) + pB * t;
    AdvanceStep();
}
