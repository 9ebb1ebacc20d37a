// CMorvaLoft: the surface of a loft item along its path (curve 0), its
// section blending from curve 1 into curve 2. The grid's rings stay open,
// so the loft has its own faces and normals.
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

    bool WrapU() const override { return false; }
    long GetNumTrisRequired(CPoint const& dims) const override;
    // One quad per grid cell.
    void AddFaces(CPoint const& dims) override;
    // Normals of an open grid: interior vertices from their four
    // neighbours, the border copied inwards; the ends never collapse.
    void RegularQuadCalcNormals(bool) override;
    // The loft's normals leave its positions as they are.
    void SettleShape() override {}

private:
    long InitLoft(SArray<CPolyLine, CPolyLine&>& curves);
};
