#include "app/AppMgr.h"

#include "app/Camera.h"
#include "app/Editor.h"
#include "app/MenuMgr.h"
#include "foundation/Trace.h"
#include "gui/Input.h"
#include "mesh/MeshItems.h"
#include "solid/SolidItems.h"

CAppMgr* gAppMgr = nullptr;

CAppMgr::CAppMgr()
{
    SASSERT(!gAppMgr);
    gAppMgr = this;
    gpGUIRectManager = &guiManager;
    gpWindowsGUI = &windowsGUI;
    gpMessageRouter = &router;
    gpToolManager = &toolManager;
    new CEditor;
    CMenuMgr::Get();
    // Loading makes items by chunk id; every item class must be known first.
    RegisterMeshItems();
    RegisterSolidItems();
}

CAppMgr::~CAppMgr()
{
    if (gAppMgr == this)
        gAppMgr = nullptr;
    delete CEditor::Get();
    if (gpToolManager == &toolManager)
        gpToolManager = nullptr;
    if (gpMessageRouter == &router)
        gpMessageRouter = nullptr;
    if (gpWindowsGUI == &windowsGUI)
        gpWindowsGUI = nullptr;
    if (gpGUIRectManager == &guiManager)
        gpGUIRectManager = nullptr;
}

CAppMgr* CAppMgr::Get()
{
    return gAppMgr;
}

void CAppMgr::Init()
{
    gInput.Init();
    guiManager.Init();
    toolManager.Init();
    CEditor::Get()->Init();
    CMenuMgr::Get()->Rebuild();
}

void CAppMgr::Update()
{
    CEditor::Get()->Update();
}

void CAppMgr::Render()
{
    guiManager.Render();
    g_DirtyViewManager.ClearDirtyFlags();
}
