/*
 * Ties text fields to the modal manager and to the values they edit. A click hands the field to
 * the manager; while it is the manager's current field, drawing shows the typing buffer, otherwise
 * GetText. SetText writes a bound variable or sends a command, and GetText reads the source again
 * on each call.
 */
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
    // Only the field being typed into matches, so the others keep showing their own text.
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

void CSEditTextControl::AddShownValues(CShownValues& shown)
{
    // Adds the stored text, not the typing buffer or its caret.
    shown.Add(GetText());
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
    // A "%f" scan: a leading number counts, the rest of the text does not.
    // "nan", "inf" and values past float range would poison what they set.
    float v = 0.0f;
    // "12.5 cm" gives 12.5; "abc" or empty text matches nothing, and *out stays untouched.
    if (std::sscanf(text.c_str(), "%f", &v) != 1 || !std::isfinite(v))
        return false;
    *out = v;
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
    // %g keeps six significant digits: 1234567 shows as 1.23457e+06.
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
    // Looked up per call, so the field follows the selection and is empty without one.
    CEditItem* item = SelectedSceneItem();
    return item ? item->GetName() : SString();
}

// ----------------------------------------------------------------------------

void CSMaterialNameControl::SetText(SString const& text)
{
    // Sent as a command, so without a router the name stays unchanged.
    EmitCommand("!?SelectedObject:SetMaterialName:" + text);
}

SString CSMaterialNameControl::GetText()
{
    CEditItem* item = SelectedSceneItem();
    return item ? item->GetProperties().GetMaterialName() : SString();
}
