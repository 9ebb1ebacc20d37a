#include "gui/EditControls.h"

#include "gui/ControlSupport.h"
#include "gui/GUIRenderPrimitives.h"
#include "gui/ModalMgr.h"
#include "scene/EditItem.h"
#include "scene/MessageRouter.h"
#include "scene/Scene.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

void CSEditTextControl::OnClick()
{
    if (RequiresObject() && !SelectedSceneItem())
        return;
    if (CModalMgr* modal = CModalMgr::Get())
        modal->SetModalText(this);
}

SString CSEditTextControl::GetCurrentText()
{
    CModalMgr* modal = CModalMgr::Get();
    if (modal && modal->textControl == this)
        return modal->text + "|";
    return GetText();
}

void CSEditTextControl::Render()
{
    CRect const r = GetRect();
    gGUIRenderManager.RenderEditTextBox(GetCurrentText(), CVec2(float(r.left), float(r.top)),
                                        CVec2(float(r.Width()), float(r.Height())));
}

// ----------------------------------------------------------------------------

void CSStringEditControl::SetText(SString const& text)
{
    if (target)
        *target = text;
}

// ----------------------------------------------------------------------------

bool CSNumberEditControl::ParseNumber(SString const& text, float* out)
{
    char const* s = text.c_str();
    char* end = nullptr;
    double const v = std::strtod(s, &end);
    // Like a "%f" scan, a leading number counts; "nan", "inf" and values past
    // float range would poison what they set.
    if (end == s || !std::isfinite(v) || std::fabs(v) > 3.4028234e38)
        return false;
    *out = static_cast<float>(v);
    return true;
}

void CSNumberEditControl::SetText(SString const& text)
{
    float v;
    if (target && ParseNumber(text, &v))
        *target = v;
}

SString CSNumberEditControl::GetText()
{
    SString s;
    if (target)
        s.Format("%g", double(*target));
    return s;
}

// ----------------------------------------------------------------------------

void CSObjectNameControl::SetText(SString const& text)
{
    EmitCommand("!?SelectedObject:SetName:" + text);
}

SString CSObjectNameControl::GetText()
{
    CEditItem* item = SelectedSceneItem();
    return item ? item->GetName() : SString();
}

// ----------------------------------------------------------------------------

void CSMaterialNameControl::SetText(SString const& text)
{
    EmitCommand("!?SelectedObject:SetMaterialName:" + text);
}

SString CSMaterialNameControl::GetText()
{
    CEditItem* item = SelectedSceneItem();
    return item ? item->GetProperties().GetMaterialName() : SString();
}
