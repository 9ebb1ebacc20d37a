// A lathe fine enough to sculpt and join: a wavy stroke about 2 units high,
// turned at a resolution that keeps a few hundred faces.
#pragma once

#include "app/Misc.h"
#include "scene/EditItem.h"
#include "scene/MessageRouter.h"
#include "scene/PolyLine.h"
#include "scene/Scene.h"

#include <cmath>

// The new lathe, selected, its stroke moved along x by shift.
inline CEditItem* MakeVaseLathe(CMisc& misc, float shift = 0.0f)
{
    CPolyLine& line = misc.scratchCurve->GetPolyLine();
    line.Clear();
    for (int i = 0; i < 20; ++i) {
        float const t = float(i) / 19.0f;
        line.AddPoint(CVec3(shift + 0.4f + 0.2f * std::sin(t * 6.0f), 2.0f * t - 1.0f, 0.0f));
    }
    gpMessageRouter->EmitInstantMessage("!Misc:Create:Lathe");
    CEditItem* lathe = CScene::Get()->SelectedItem();
    lathe->GetProperties().PrivateSetMorvaResolution(0.3f);
    lathe->SetRebuild(true);
    lathe->Rebuild();
    return lathe;
}
