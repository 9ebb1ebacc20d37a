/*
 * Turns a lathe's profile curves into a surface by choosing a point factory from their number and
 * running the base class's grid build on it. Init stores the settings first, because that build
 * reads them from the members.
 */
#include "scene/MorvaLathe.h"

#include "scene/LatheFactory.h"

long CMorvaLathe::Init(SArray<CPolyLine, CPolyLine&>& curves, unsigned long segments, bool symmetrical, bool flipU,
                       CVec3 const& mirrorNormal, CVec3 const& mirrorCentre)
{
    m_bSymmetrical = symmetrical;
    m_bFlipU = flipU;
    m_Segments = uint32_t(segments);
    m_MirrorNormal = mirrorNormal;
    m_MirrorCentre = mirrorCentre;
    Reset();
    switch (curves.GetSize()) {
    case 0:
        return 0;
    case 1:
        return InitSingleLine(curves[0]);
    case 4:
        return InitEllipse(curves);
    // Two, three, or five and more curves land here; only exactly four take the ellipse factory.
    default:
        return InitMultiLine(curves);
    }
}

long CMorvaLathe::InitSingleLine(CPolyLine& curve)
{
    COneLineLatheFactory factory(&curve);
    return factory.IsUsable() ? InitLoopFromFactory(&factory) : 0;
}

long CMorvaLathe::InitEllipse(SArray<CPolyLine, CPolyLine&>& curves)
{
    CEllipseLatheFactory factory(&curves);
    return factory.IsUsable() ? InitLoopFromFactory(&factory) : 0;
}

long CMorvaLathe::InitMultiLine(SArray<CPolyLine, CPolyLine&>& curves)
{
    CMultiLineLatheFactory factory(&curves);
    return factory.IsUsable() ? InitLoopFromFactory(&factory) : 0;
}
