#include "app/ToolTransform.h"

#include "app/Misc.h"
#include "foundation/Trace.h"
#include "scene/EditItem.h"
#include "scene/EditMultiLine.h"
#include "scene/SceneTree.h"
#include "scene/MessageData.h"

int32_t gTMask = 7;

CToolMove* ToolMove()
{
    static CToolMove tool;
    return &tool;
}

CToolRotate* ToolRotate()
{
    static CToolRotate tool;
    return &tool;
}

CToolScale* ToolScale()
{
    static CToolScale tool;
    return &tool;
}

CVec3 DataToMaskedMoveVector(SString const& args)
{
    CVec3 v = DataToSVector3(args);
    for (int axis = 0; axis < 3; ++axis)
        if (!(gTMask & (1 << axis)))
            v[axis] = 0.0f;
    return v;
}

void GetMoveTransform(CVec3 v, CMat4* out)
{
    if (SCHECK(out))
        D3DXMatrixTranslation(out, v.x, v.y, v.z);
}

void GetRotateTransform(CVec3 const& c, CVec3 const& axis, float angle, CMat4* out)
{
    if (!SCHECK(out))
        return;
    CMat4 to, rotate, back;
    D3DXMatrixTranslation(&to, -c.x, -c.y, -c.z);
    D3DXMatrixRotationAxis(&rotate, &axis, angle);
    D3DXMatrixTranslation(&back, c.x, c.y, c.z);
    *out = to * rotate * back;
}

void RebuildSkinned(CEditItem* item)
{
    if (item && (item->GetProperties().GetRenderFlags() & TMF_SKINNED))
        item->Rebuild();
}

void UpdateSkinAll()
{
    if (CSceneTree* root = gpMisc ? gpMisc->GetSceneTreeRoot() : nullptr)
        root->RecurseFunc(RebuildSkinned);
}
