// CGridPointFactory: the ring-by-ring point source of the curve primitives.
// A factory knows the geometry (a lathe, a tube, a loft); the primitive base
// pulls ring centres and ring points from it and owns the grid. A factory is
// made on the stack for one build and dropped after it.
#pragma once

#include "foundation/Vec.h"
#include "foundation/WinGeometry.h"

#include <cstdint>

class CGridPointFactory {
public:
    CGridPointFactory() = default;
    virtual ~CGridPointFactory() = default;
    CGridPointFactory(CGridPointFactory const&) = delete;
    CGridPointFactory& operator=(CGridPointFactory const&) = delete;

    // Sets the segment counts (dims.x around a ring, dims.y along the
    // primitive) and rewinds the walk. A factory that needs other counts
    // adjusts them and then calls this one; the grid takes the counts the
    // factory ends up with.
    virtual void StartFactory(CPoint const& dims);
    // The primitive's length along its rings.
    virtual float GetVLength() = 0;

    // Starts the next ring and hands out its centre; false once ring ySegs
    // has been handed out.
    bool StartNextRing(CVec3* centre);
    // The next point of the current ring with its texture coordinate; false
    // once point xSegs has been handed out.
    bool GetNextPointOnRing(CVec3* pos, CVec2* uv);

    // The grid size (x = U around, y = V along) for a requested resolution:
    // U * V is close to n * n (n the resolution, at most 256) and U : V
    // follows the mean ring length against the length along the primitive.
    // Walks the factory once at 32 x 32, so run it before the build.
    CPoint ComputeIsoMeshDimensions(long segments);

    long GetXSegs() const { return m_xSegs; }
    long GetYSegs() const { return m_ySegs; }
    CPoint GetDims() const { return CPoint(m_xSegs, m_ySegs); }
    long GetPointCount() const { return m_pointCount; }
    long GetRingCount() const { return m_ringCount; }

protected:
    // Makes the point of index m_pointIndex on ring m_currentRing.
    virtual void InternalNextPointOnRing(CVec3* pos, CVec2* uv) = 0;
    // Moves to ring m_currentRing and hands out its centre.
    virtual void InternalNextRing(CVec3* centre) = 0;

    int32_t m_xSegs = 32;
    int32_t m_ySegs = 32;
    int32_t m_pointIndex = 0;
    int32_t m_ringIndex = 0;
    int32_t m_currentRing = 0;
    int32_t m_pointCount = 0;
    int32_t m_ringCount = 0;
};
