// CSelectContext: a selection shape of the select tool (a screen rectangle
// or a drawn loop) that says which world points it holds. It keeps the
// matrices between world and projection space that its shape is tested in.
// CLoop rasterises a drawn loop into row spans.
#pragma once

#include "foundation/Matrix.h"
#include "foundation/Vec.h"
#include "foundation/WinGeometry.h"
#include "scene/PolyLine.h"

#include <vector>

class CSelectContext {
public:
    CSelectContext() = default;
    virtual ~CSelectContext() = default;

    // Whether the world point lies inside the shape.
    virtual bool Inside(CVec3 const& point) const = 0;
    // Ends the drag: the shape takes its final form.
    virtual void Finalise() = 0;

    void SetMatrix(CMat4 const& toProj, CMat4 const& fromProj)
    {
        m_toProj = toProj;
        m_fromProj = fromProj;
    }

protected:
    CMat4 m_toProj;   // world to projection
    CMat4 m_fromProj; // projection to world
};

// ----------------------------------------------------------------------------
// A screen rectangle between the drag's first and latest points.
class CSelectRect : public CSelectContext {
public:
    bool Inside(CVec3 const& point) const override;
    // The corners become the minimum and maximum in projection space.
    void Finalise() override;
    // The corners in world space, reordered so that lo is the screen
    // minimum in x and y.
    void ComputeOrderedRect(CVec3& lo, CVec3& hi) const;
    // The outline's two other corners in world space, for drawing.
    void GetOtherCorners(CVec3& c1, CVec3& c2) const;

    CVec3 cornerA{0, 0, 0};  // the first drag point
    CVec3 cornerB{0, 0, 0};  // the latest drag point
};

// ----------------------------------------------------------------------------
// The crossings of a loop with each row of a 1024 x 1024 raster.
struct CLoopRow {
    std::vector<long> crossings;
};

class CLoop {
public:
    static constexpr long kRows = 1024;
    // Points are held within this, so the raster's arithmetic never
    // overflows and no row walk runs far outside the raster.
    static constexpr long kCoordLimit = 1L << 24;

    // A point in the last point's row replaces it.
    void AddPoint(CPoint p);
    void Clear() { m_points.clear(); }
    // Builds the rows' crossings from the points.
    void Finish();
    bool InLoop(CPoint const& p) const;
    void Render() {}

    std::vector<CPoint> const& GetPoints() const { return m_points; }
    long GetFirstRow() const { return m_firstRow; }
    long GetEndRow() const { return m_endRow; }
    CLoopRow const* GetRow(long y) const;

private:
    std::vector<CPoint> m_points;
    std::vector<CLoopRow> m_rows;
    long m_firstRow = 0;
    long m_endRow = 0;  // exclusive
    long m_rowCount = 0;
};

// ----------------------------------------------------------------------------
// A loop drawn on screen (a lasso).
class CSelectLoop : public CSelectContext {
public:
    bool Inside(CVec3 const& point) const override;
    void Finalise() override;
    // The point's cell of the 1024 x 1024 raster over the projection square.
    CPoint ToScreen(CVec3 const& p) const;

    CPolyLine polyline;  // the world points as drawn
    CLoop loop;
};
