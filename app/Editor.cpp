#include "app/Editor.h"

#include "app/Misc.h"
#include "app/MorvaApp.h"
#include "foundation/Trace.h"
#include "gui/GUIRectManager.h"
#include "scene/MessageData.h"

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
    return IsPosing() && g_options[OP_POSE_BONES_ONLY];
}

namespace {
unsigned LayerBit(long layer)
{
    return 1u << (static_cast<unsigned long>(layer) & 31u);
}
} // namespace

bool CEditor::GetLayerVisibility(long layer) const
{
    return (layerMask & LayerBit(layer)) != 0;
}

void CEditor::SetLayerVisibility(long layer, bool visible)
{
    if (visible)
        layerMask |= LayerBit(layer);
    else
        layerMask &= ~LayerBit(layer);
    DirtyGui(7);
}

void CEditor::Init()
{
    Register();
}

void CEditor::ExecuteAction(SString const& action, SString const& args)
{
    if (action == "ShowLayer")
        SetLayerVisibility(DataToS32(args), true);
    else if (action == "HideLayer")
        SetLayerVisibility(DataToS32(args), false);
    else
        SASSERT(false);
}

void CEditor::DynamicUpdate()
{
    gRequestDynamic = true;
}
