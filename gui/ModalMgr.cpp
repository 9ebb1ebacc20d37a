/*
 * Holds the GUI's modal state behind one published instance. SetModalText takes a working copy of
 * a control's text, and CheckEndText writes it back when a different control, or none, comes next.
 * Each change marks the GUI dirty and renders at once if the application exists.
 */
#include "gui/ModalMgr.h"

#include "foundation/Trace.h"
#include "gui/EditControls.h"
#include "gui/GUIRectManager.h"
#include "gui/Services.h"
#include "platform/Services.h"
#include "render/FramePasses.h"

namespace {
CModalMgr* gModalMgr = nullptr;
} // namespace

CModalMgr::CModalMgr()
{
    gModalMgr = this;
}

CModalMgr::~CModalMgr()
{
    if (gModalMgr == this)
        gModalMgr = nullptr;
}

CModalMgr* CModalMgr::Get()
{
    return gModalMgr;
}

void CModalMgr::SetModalDialog(SDialog* d, void (*routine)())
{
    dialog = d;
    onDone = routine;
    if (d)
        CX_Trace("Modal dialog: %s", d->name.c_str());
    DirtyGui(kPassAll);
    if (pTheApp)
        pTheApp->RenderImmediate();
}

void CModalMgr::SetModalText(CSEditTextControl* control)
{
    textControl = control;
    text = control ? control->GetText() : SString();
    DirtyGui(kPassGui);
    if (pTheApp)
        pTheApp->RenderImmediate();
}

void CModalMgr::CheckEndText(CSMessageGenerator* next)
{
    if (!textControl || next == textControl)
        return;
    CSEditTextControl* control = textControl;
    // Cleared before SetText, so a nested CheckEndText returns at the guard instead of committing
    // twice.
    textControl = nullptr;
    control->SetText(text);
    DirtyGui(kPassGui);
    if (pTheApp)
        pTheApp->RenderImmediate();
}

bool ModalMgr_TakesText()
{
    return gModalMgr && gModalMgr->textControl;
}
