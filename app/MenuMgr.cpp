#include "app/MenuMgr.h"

#include "platform/Services.h"

CMenuMgr* CMenuMgr::Get()
{
    static CMenuMgr manager;
    return &manager;
}

bool CMenuMgr::OnCmdMsg(unsigned, int, void*, void*)
{
    return false;  // no commands yet
}

bool CMenuMgr::OnKeyDown(unsigned)
{
    return false;
}

bool CMenuMgr::OnKeyUp(unsigned)
{
    return false;
}

bool MenuMgr_OnCmdMsg(unsigned id, int code, void* extra, void* handlerInfo)
{
    return CMenuMgr::Get()->OnCmdMsg(id, code, extra, handlerInfo);
}
