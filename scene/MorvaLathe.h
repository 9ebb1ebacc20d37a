// CMorvaLathe: the surface of revolution of a lathe item, built from its
// profile curves by the lathe point factories.
#pragma once

#include "foundation/SArray.h"
#include "scene/MorvaPrimBase.h"
#include "scene/PolyLine.h"

class CMorvaLathe : public CMorvaPrimBase {
public:
    CMorvaLathe() = default;

    // Builds the grid from the curves: none builds nothing, one is turned
    // about its chord, four are joined as meridians, any other number by
    // blended arcs. Returns V, or 0 when nothing was built (no curves, or a
    // curve without points, which is reported).
    long Init(SArray<CPolyLine, CPolyLine&>& curves, unsigned long segments, bool symmetrical, bool flipU,
              CVec3 const& mirrorNormal, CVec3 const& mirrorCentre);

    // Fitting new strokes follows the lathe's axis.
    bool AlwaysFreeLines() const override { return false; }
    CVec3 GetMirrorVector() const override { return m_MirrorNormal; }
    CVec3 GetMirrorCenter() const override { return m_MirrorCentre; }

private:
    long InitSingleLine(CPolyLine& curve);
    long InitEllipse(SArray<CPolyLine, CPolyLine&>& curves);
    long InitMultiLine(SArray<CPolyLine, CPolyLine&>& curves);

    CVec3 m_MirrorNormal{1.0f, 0.0f, 0.0f};
    CVec3 m_MirrorCentre;
};
