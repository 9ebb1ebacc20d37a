// CMorvaLoft: the surface of a loft item along its path (curve 0), its
// section blending from curve 1 into curve 2. The grid's rings stay open,
// so the loft has its own faces and normals, and its faces turn towards the
// view its curves were drawn in, whichever way the strokes ran.
#pragma once

#include "foundation/SArray.h"
#include "scene/MorvaPrimBase.h"
#include "scene/PolyLine.h"

class CMorvaLoft : public CMorvaPrimBase {
public:
    CMorvaLoft() = default;

    // Builds the loft from the path and two sections. Returns V, or 0 when
    // nothing was built: no curves, or fewer than three or one without
    // points (both reported).
    long Init(SArray<CPolyLine, CPolyLine&>& curves, unsigned long segments, bool symmetrical, bool flipU);

    // The direction the loft is seen along, into the scene: the next build
    // winds its faces towards the viewer. Zero keeps the grid's own winding.
    void SetViewDirection(CVec3 const& dir) { m_viewDir = dir; }
    // Whether the last build turned the grid's own winding over.
    bool IsTurned() const { return m_turned; }

    bool WrapU() const override { return false; }
    long GetNumTrisRequired(CPoint const& dims) const override;
    // One quad per grid cell, wound so that most of the surface faces
    // against the view direction.
    void AddFaces(CPoint const& dims) override;
    // Normals of an open grid: interior vertices from their four
    // neighbours, the border copied inwards; the ends never collapse.
    void RegularQuadCalcNormals(bool) override;
    // The loft's normals leave its positions as they are.
    void SettleShape() override {}

private:
    long InitLoft(SArray<CPolyLine, CPolyLine&>& curves);

    CVec3 m_viewDir;
    bool m_turned = false;
};
