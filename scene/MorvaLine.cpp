/*
 * Sweeps a tube along the first curve, with radii measured from the next two, by running the base
 * class's grid build on a line factory.
 */
#include "scene/MorvaLine.h"

#include "scene/LineFactory.h"

namespace {

float HalfSpan(CPolyLine const& c, float defaultRadius)
{
    long const n = c.NumPoints();
    // Only the end points count: ends 0.4 apart give 0.2, however long the stroke between them,
    // and a stroke ending where it began gives 0, not the default.
    return n > 1 ? Length(c.GetPoint(0) - c.GetPoint(n - 1)) * 0.5f : defaultRadius;
}

}  // namespace

void CMorvaLine::GetRadii(float& r1, float& r2, float defaultRadius, CPolyLine const* a, CPolyLine const* b)
{
    r1 = r2 = a ? HalfSpan(*a, defaultRadius) : defaultRadius;
    if (b)
        r2 = HalfSpan(*b, defaultRadius);
}

long CMorvaLine::Init(SArray<CPolyLine, CPolyLine&>& curves, unsigned long segments, bool symmetrical, bool flipU)
{
    m_bSymmetrical = symmetrical;
    m_bFlipU = flipU;
    m_Segments = uint32_t(segments);
    Reset();
    long const n = curves.GetSize();
    if (n == 0)
        return 0;
    float r1 = 0.0f, r2 = 0.0f;
    GetRadii(r1, r2, kDefaultRadius, n >= 2 ? &curves[1] : nullptr, n >= 3 ? &curves[2] : nullptr);
    return InitLine(curves[0], r1, r2);
}

long CMorvaLine::InitLine(CPolyLine& spine, float r1, float r2)
{
    CLineFactory factory(&spine, r1, r2);
    return factory.IsUsable() ? InitLoopFromFactory(&factory) : 0;
}
