// CCurveSampler: a curve read by arc length at lengths that do not go down,
// as the primitive factories read their curves ring by ring and point by
// point. It gives exactly the points CPolyLine::GetAtLength gives, in one
// pass over the curve instead of one walk from its start per sample.
#pragma once

#include "scene/PolyLine.h"

class CCurveSampler {
public:
    CCurveSampler() = default;
    explicit CCurveSampler(CPolyLine const* line) { SetLine(line); }

    void SetLine(CPolyLine const* line)
    {
        m_line = line;
        Rewind();
    }
    void Rewind()
    {
        m_seg = 0;
        m_acc = 0.0f;
        m_len = 0.0f;
        m_haveSeg = false;
        m_last = VERY_LOW;
    }

    // The point at arc length L; a shorter L than the last one starts again
    // from the curve's start. A curve of one point is that point everywhere
    // (the polyline's own sampler would give the origin); an empty or absent
    // curve gives the origin.
    CVec3 At(float L)
    {
        if (!m_line)
            return CVec3();
        long const n = m_line->NumPoints();
        if (n < 2)
            return n == 1 ? m_line->GetPoint(0) : CVec3();
        if (L < m_last)
            Rewind();
        m_last = L;
        CVec3 const* p = m_line->GetPoints().GetData();
        while (m_seg + 1 < n) {
            if (!m_haveSeg) {
                m_len = ::Length(p[m_seg + 1] - p[m_seg]);
                m_acc += m_len;
                m_haveSeg = true;
            }
            if (m_acc >= L) {
                if (m_len < VERY_SMALL)
                    return p[m_seg];
                float const t = (m_acc - L) / m_len;
                return p[m_seg + 1] * (1.0f - t) + p[m_seg] * t;
            }
            ++m_seg;
            m_haveSeg = false;
        }
        return p[n - 1];
    }

private:
    CPolyLine const* m_line = nullptr;
    // The segment the walk stands on and the length up to its end.
    long m_seg = 0;
    float m_acc = 0.0f;
    float m_len = 0.0f;
    bool m_haveSeg = false;
    float m_last = VERY_LOW;
};
