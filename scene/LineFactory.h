// The point factories of the line (a round tube swept along a curve) and
// the loft (a surface along a path curve whose section blends from one
// curve into another).
#pragma once

#include "foundation/SArray.h"
#include "scene/CurveSampler.h"
#include "scene/GridPointFactory.h"
#include "scene/PolyLine.h"

#include <vector>

// A tube along the spine, its radius tapering linearly from r1 to r2 and
// rounded to a point within one radius of each end. Each ring's frame comes
// from the chord to the previous ring and one reference vector fixed for
// the build.
class CLineFactory : public CGridPointFactory {
public:
    // A spine without points is reported; IsUsable is then false.
    CLineFactory(CPolyLine* spine, float r1, float r2);

    void StartFactory(CPoint const& dims) override;
    float GetVLength() override { return m_length; }
    bool IsUsable() const { return m_bUsable; }

    // The radius of ring k of V after the taper and both end caps.
    float RingRadius(long k, long V) const;
    CVec3 GetReference() const { return m_Q; }

protected:
    void InternalNextPointOnRing(CVec3* pos, CVec2* uv) override;
    void InternalNextRing(CVec3* centre) override;

private:
    CPolyLine* m_spine;
    CCurveSampler m_sampler;
    bool m_bUsable = false;
    float m_length = 0.0f;
    float m_r1 = 0.0f, m_r2 = 0.0f;
    CVec3 m_F;
    // Unit chord direction of the whole spine.
    CVec3 m_D;
    // The reference the ring frames are built from, and the one taken where
    // the local chord runs along it (at right angles to it and to m_D).
    CVec3 m_Q, m_Q2;
    CVec3 m_P;
    CVec3 m_C, m_A, m_B;
};

// A loft: ring k stands at the path's point at k / V of its length; its
// points blend the first section into the second by k / V and are carried
// by how far the path strays from its chord there. The rings stay open.
class CLoftFactory : public CGridPointFactory {
public:
    // Needs the path and two sections (curves 0, 1 and 2), each with at
    // least one point; anything less is reported and IsUsable is false.
    explicit CLoftFactory(SArray<CPolyLine, CPolyLine&>* curves);

    // The base start; besides, samples both sections once per column, since
    // every ring reads them at the same lengths.
    void StartFactory(CPoint const& dims) override;
    float GetVLength() override { return m_length; }
    bool IsUsable() const { return m_bUsable; }

protected:
    void InternalNextPointOnRing(CVec3* pos, CVec2* uv) override;
    void InternalNextRing(CVec3* centre) override;

private:
    CPolyLine* m_path = nullptr;
    CPolyLine* m_s1 = nullptr;
    CPolyLine* m_s2 = nullptr;
    bool m_bUsable = false;
    float m_length = 0.0f, m_length1 = 0.0f, m_length2 = 0.0f;
    CVec3 m_F, m_E;
    CCurveSampler m_pathSampler;
    std::vector<CVec3> m_column1, m_column2;
    float m_t = 0.0f;
    CVec3 m_pathPoint;
    CVec3 m_offset;
};
