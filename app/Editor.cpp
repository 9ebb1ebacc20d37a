#include "app/Editor.h"

#include "app/Misc.h"
#include "app/MorvaApp.h"
#include "foundation/Trace.h"
#include "gui/GUIRectManager.h"
#include "render/LineDraw.h"
#include "scene/EditItem.h"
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

bool CEditor::IsVisible(CEditItem const* item) const
{
    return item && !item->GetFlag(EF_HIDDEN) && GetLayerVisibility(item->GetLayer());
}

void CEditor::Update()
{
    g_DebugDraw.ClearDynamic();
    g_LineDraw.Clear();
}

void CEditor::RenderAppLines()
{
    g_LineDraw.RenderSimple();
    g_DebugDraw.RenderLines();
}

void CEditor::SetRenderMode(unsigned char mode)
{
    g_DebugDraw.m_RenderMode = g_DebugDraw.m_RenderMode == mode ? 0 : mode;
    DirtyGui(7);
    if (pTheApp)
        pTheApp->RenderAuto("RenderMode");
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
    else if (action == "RenderMode")
        SetRenderMode(static_cast<unsigned char>(DataToS32(args)));
    else
        SASSERT(false);
}

void CEditor::DynamicUpdate()
{
    gRequestDynamic = true;
}
