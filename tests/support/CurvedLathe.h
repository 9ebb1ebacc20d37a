// A lathe of four drawn curves round an upright axis, its profile a bulge,
// built at the default resolution: a real scene for the views to draw.
#pragma once

#include "scene/EditLathe.h"

#include <cmath>

inline CEditLathe* NewCurvedLathe(float x = 0.0f)
{
    constexpr long kPoints = 40;
    constexpr float kPi = 3.14159265f;
    auto* lathe = new CEditLathe;
    for (int i = 0; i < 4; ++i) {
        float const a = 0.5f * kPi * float(i);
        CPolyLine profile;
        for (long k = 0; k < kPoints; ++k) {
            float const t = float(k) / float(kPoints - 1), r = 0.2f + std::sin(t * kPi) * 0.6f;
            profile.AddPoint(CVec3(x + r * std::cos(a), 2.0f * t - 1.0f, r * std::sin(a)));
        }
        CEditCurve curve(profile, CVec3(0, 0, 1));
        lathe->GetCurves().Add(curve);
    }
    lathe->SetRebuild(true);
    lathe->Rebuild();
    return lathe;
}
