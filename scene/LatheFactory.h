// The point factories of the lathe primitive. One profile is turned about
// the chord through its own ends; four profiles are four meridians joined
// ring by ring with quarter-ellipse arcs; any other number are joined with
// arcs that turn through the real angle between neighbours while the radius
// blends from one to the next.
#pragma once

#include "foundation/SArray.h"
#include "scene/CurveSampler.h"
#include "scene/GridPointFactory.h"
#include "scene/PolyLine.h"

#include <cstdint>
#include <vector>

using CPolyLineArray = SArray<CPolyLine, CPolyLine&>;

// One profile revolved about the line joining its first and last points;
// rings follow the profile's arc length.
class COneLineLatheFactory : public CGridPointFactory {
public:
    // A curve without points is reported; IsUsable is then false.
    explicit COneLineLatheFactory(CPolyLine* curve);

    float GetVLength() override { return m_length; }
    // Whether there is a curve with at least one point to build from.
    bool IsUsable() const { return m_bUsable; }

protected:
    void InternalNextPointOnRing(CVec3* pos, CVec2* uv) override;
    void InternalNextRing(CVec3* centre) override;

private:
    CPolyLine* m_curve;
    CCurveSampler m_sampler;
    bool m_bUsable = false;
    float m_length = 0.0f;
    CVec3 m_origin;
    // Unit first-to-last direction; zero when the ends meet.
    CVec3 m_axis;
    // The current ring: centre, radius vector and the side vector a quarter
    // turn on.
    CVec3 m_C, m_R, m_S;
    // cos and sin of each column's angle, the same on every ring.
    std::vector<CVec2> m_turn;
};

// Four profiles as meridians, each sector a quarter ellipse from one curve's
// ring point to the next one's. The sectors share the columns by angle, so
// the grid's U is the sum of the sectors' whole shares.
class CEllipseLatheFactory : public CGridPointFactory {
public:
    // Curves with fewer than two points are reported and still used; one
    // without points makes the factory unusable.
    explicit CEllipseLatheFactory(CPolyLineArray* curves);

    // Gives each sector its share of dims.x, at least 1, and starts with
    // their sum as the column count.
    void StartFactory(CPoint const& dims) override;
    // The longest curve.
    float GetVLength() override { return m_maxLength; }
    bool IsUsable() const { return m_bUsable; }

    long NumCurves() const { return m_n; }
    // Angle of curve i about the common axis, in (0, 2 pi] (0 for curve 0).
    float GetAngle(long i) const { return m_angle[size_t(i)]; }
    // Columns of the sector that starts at curve i.
    uint32_t GetSectorSegs(long i) const { return m_segs[size_t(i)]; }
    // Curve index of the k-th curve by angle.
    uint32_t GetOrder(long k) const { return m_order[size_t(k)]; }
    CVec3 GetAxis() const { return m_axisDir; }

protected:
    void InternalNextPointOnRing(CVec3* pos, CVec2* uv) override;
    void InternalNextRing(CVec3* centre) override;

    // Moves to the next point of the current sector, and on to the next
    // sector after its last; the last sector holds for the closing point.
    void AdvanceStep();

    CPolyLineArray* m_curves;
    long m_n = 0;
    bool m_bUsable = false;
    std::vector<float> m_length;
    std::vector<float> m_angle;
    std::vector<uint32_t> m_segs;
    std::vector<CVec3> m_start;
    std::vector<CVec3> m_dir;
    std::vector<uint32_t> m_order;
    std::vector<CVec3> m_ringPt;
    std::vector<CCurveSampler> m_samplers;
    float m_maxLength = 0.0f;
    CVec3 m_axisDir;
    CVec3 m_centre;
    uint32_t m_sector = 0;
    uint32_t m_step = 0;
    // Sector vectors of the quarter ellipse and the sector's curve.
    CVec3 m_A, m_B;
    uint32_t m_sectorCurve = 0;
    // Per curve, cos and sin of each step's angle across its sector, the
    // same on every ring.
    std::vector<std::vector<CVec2>> m_turns;
};

// Two, three, five or more profiles: each sector turns from its first
// curve forward and from its second backward through the sector's angle,
// radius blended linearly, the two arcs cross-faded.
class CMultiLineLatheFactory : public CEllipseLatheFactory {
public:
    explicit CMultiLineLatheFactory(CPolyLineArray* curves) : CEllipseLatheFactory(curves) {}

protected:
    void InternalNextPointOnRing(CVec3* pos, CVec2* uv) override;

private:
    float m_a0 = 0.0f, m_a1 = 0.0f, m_r0 = 0.0f, m_r1 = 0.0f;
    CVec3 m_aF, m_aX, m_bF, m_bX;
};
