/*
 * Commands, redraws and selection lookups test for their service on each call, so callers need no
 * check.
 */
#include "gui/ControlSupport.h"

#include "gui/Services.h"
#include "scene/MessageRouter.h"
#include "scene/Scene.h"

void EmitCommand(SString const& command)
{
    if (gpMessageRouter)
        gpMessageRouter->EmitInstantMessage(command);
}

void RequestGuiRender(char const* reason)
{
    if (pTheApp)
        pTheApp->RenderAuto(reason);
}

SString NumberText(long n)
{
    SString s;
    s.Format("%ld", n);
    return s;
}

CEditItem* SelectedSceneItem()
{
    CScene* scene = CScene::Get();
    // IsObjSelected goes first, so SelectedItem is asked only when a selection exists.
    return scene && scene->IsObjSelected() ? scene->SelectedItem() : nullptr;
}
