#include "app/Editor.h"

#include "app/Misc.h"
#include "app/MorvaApp.h"
#include "foundation/Trace.h"

CEditor* gEditor = nullptr;

CEditor::CEditor()
{
    SASSERT(!gEditor);
    gEditor = this;
}

CEditor::~CEditor()
{
    if (gEditor == this)
        gEditor = nullptr;
}

CEditor* CEditor::Get()
{
    return gEditor;
}

bool CEditor::IsPosing() const
{
    return g_options && g_options[OP_POSING_MODE];
}

bool CEditor::IsPosingBonesOnly() const
{
    return g_options && g_options[OP_POSE_BONES_ONLY];
}

bool CEditor::GetLayerVisibility(long layer) const
{
    return layer >= 0 && layer < 32 && ((layerMask >> layer) & 1u);
}

void CEditor::DynamicUpdate()
{
    gRequestDynamic = true;
}
