// CMorvaLine: the round tube of a line item, swept along its first curve;
// the second curve's span sets the diameter and a third's the diameter at
// the end.
#pragma once

#include "foundation/SArray.h"
#include "scene/MorvaPrimBase.h"
#include "scene/PolyLine.h"

class CMorvaLine : public CMorvaPrimBase {
public:
    // The tube's radius when no curve gives one.
    static constexpr float kDefaultRadius = 0.1f;

    CMorvaLine() = default;

    // Builds the tube along curves[0]. Returns V, or 0 when nothing was
    // built (no curves, or a spine without points, which is reported).
    long Init(SArray<CPolyLine, CPolyLine&>& curves, unsigned long segments, bool symmetrical, bool flipU);

    // Start and end radius: half the span (first to last point) of a, at
    // both ends, then half that of b at the end. A curve that is absent
    // leaves the radius as it was; one of fewer than two points gives the
    // default.
    static void GetRadii(float& r1, float& r2, float defaultRadius, CPolyLine const* a, CPolyLine const* b);

private:
    long InitLine(CPolyLine& spine, float r1, float r2);
};
