#include "gui/ModalMgr.h"

#include "gui/GUIRectManager.h"
#include "gui/Services.h"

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
    DirtyGui(7);
    if (pTheApp)
        pTheApp->RenderImmediate();
}
