/*
 * Brings the application's managers up and down in a fixed order. The constructor publishes the
 * global pointers before it creates the scene, editor and other singletons, then registers the
 * item classes; Init later connects input, tools, listeners and menus. Each frame calls Update,
 * then Render. The destructor clears the menu first and unpublishes the pointers last.
 */
#include "app/AppMgr.h"

#include "app/Camera.h"
#include "app/Editor.h"
#include "app/MenuMgr.h"
#include "foundation/Trace.h"
#include "gui/Input.h"
#include "gui/ModalMgr.h"
#include "mesh/MeshItems.h"
#include "render/Effects.h"
#include "render/GLDevice.h"
#include "scene/EditBone.h"
#include "scene/EditSketch.h"
#include "scene/MultiLineItems.h"
#include "scene/Scene.h"
#include "solid/SolidItems.h"

CAppMgr* gAppMgr = nullptr;

CAppMgr::CAppMgr()
{
    SASSERT(!gAppMgr);
    gAppMgr = this;
    gpGUIRectManager = &guiManager;
    gpWindowsGUI = &windowsGUI;
    gpMessageRouter = &router;
    CScene::ResolveRolesThrough(router);
    gpToolManager = &toolManager;
    gpUndoManager = &undoManager;
    // The results are not stored here: later code, the destructor included, reaches these objects
    // through their classes' Get().
    new CEffects;
    new CScene;
    new CEditor;
    new CModalMgr;
    CMenuMgr::Get();
    // Loading makes items by chunk id; every item class must be known first.
    RegisterMultiLineItems();
    RegisterBoneItems();
    RegisterSketchItem();
    RegisterMeshItems();
    RegisterSolidItems();
}

CAppMgr::~CAppMgr()
{
    if (gAppMgr == this)
        gAppMgr = nullptr;
    // The menu's items run on the objects this manager and the application
    // own, which go now.
    CMenuMgr::Get()->Clear();
    delete CModalMgr::Get();
    delete CScene::Get();
    delete CEditor::Get();
    delete CEffects::Get();
    // Reset only after the deletes above, so those destructors still find the managers. The
    // comparison leaves a pointer alone if it has since been set to another object.
    if (gpUndoManager == &undoManager)
        gpUndoManager = nullptr;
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
    undoManager.Register();
    paintBox.Register();
    CScene::Get()->Register();
    CEditor::Get()->Init();
    CEffects::Get()->Load();
    BuildMenu();
}

void CAppMgr::Update()
{
    CEditor::Get()->Update();
}

void CAppMgr::Render()
{
    // A negative result means failure, and EndScene may only follow a BeginScene that succeeded.
    if (gD3D->BeginScene() >= 0) {
        guiManager.Render();
        gD3D->EndScene();
    }
    g_DirtyViewManager.ClearDirtyFlags();
}

void CAppMgr::OnLostDevice()
{
    CEffects::Get()->OnLostDevice();
}

void CAppMgr::OnResetDevice()
{
    CEffects::Get()->OnResetDevice();
}
