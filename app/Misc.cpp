#include "app/Misc.h"

#include "app/Camera.h"
#include "app/MorvaApp.h"
#include "foundation/FilePaths.h"
#include "foundation/Trace.h"
#include "gui/GUIRectManager.h"
#include "gui/GUIRenderPrimitives.h"
#include "mesh/EditQMesh.h"
#include "render/GLDevice.h"
#include "scene/EditCurve.h"
#include "scene/EditItem.h"
#include "scene/EditLathe.h"
#include "scene/EditLine.h"
#include "scene/EditLoft.h"
#include "scene/MessageData.h"
#include "scene/MessageRouter.h"
#include "scene/Scene.h"
#include "scene/UndoManager.h"
#include "scene/Walk.h"

#include <memory>

CMisc* gpMisc = nullptr;
unsigned char* g_options = nullptr;

CMisc::CMisc() : scratchCurve(new CEditCurve)
{
    gpMisc = this;
    if (!gBody)
        gBody = new Body;
    g_options = options;
}

CMisc::~CMisc()
{
    delete scratchCurve;
    DeleteInterpRules(interpRules);
    if (gpMisc == this) {
        delete gBody;
        gBody = nullptr;
        gpMisc = nullptr;
        g_options = nullptr;
    }
}

void CMisc::ExecuteAction(SString const& action, SString const& args)
{
    if (action == "SetParent") {
        CScene* scene = CScene::Get();
        CEditItem* item = scene ? scene->SelectedItem() : nullptr;
        if (item && scene->SetParent(item, DataToS32(args)))
            DirtyGui(7);
    } else if (action == "Create") {
        Create(args);
    } else if (action == "Script") {
        if (args == "Playback" && gpMessageRouter)
            gpMessageRouter->PlayScript();
        else if (args == "Record" && gpMessageRouter)
            gpMessageRouter->ChooseScriptFile();
        else if (args == "Stop" && gpMessageRouter)
            gpMessageRouter->StopRecording();
    }
}

void CMisc::Create(SString const& kind)
{
    CScene* scene = CScene::Get();
    if (!scene)
        return;
    std::unique_ptr<CEditItem> item;
    if (kind == "QMesh") {
        item.reset(new CEditQMesh);
    } else {
        // A click without a drag draws no curve.
        if (!scratchCurve || scratchCurve->GetPolyLine().NumPoints() < 2)
            return;
        CEditMultiLineBase* curveItem = nullptr;
        if (kind == "Lathe") {
            auto* lathe = new CEditLathe;
            lathe->SetFlag(EF_FLIPPED, true);
            CObjProperties& properties = lathe->GetProperties();
            properties.SetRenderFlags(properties.GetRenderFlags() | TMF_CAP_ENDS);
            curveItem = lathe;
        } else if (kind == "Loft") {
            curveItem = new CEditLoft;
        } else if (kind == "Line") {
            curveItem = new CEditLine;
        } else {
            SASSERT(false); // an item kind this program cannot make
            return;
        }
        item.reset(curveItem);
        curveItem->AddNewCurve(*scratchCurve);
    }
    long const id = scene->GetNewUniqueID();
    item->GetGroup().SetItemID(id);
    if (gpUndoManager)
        gpUndoManager->SaveEditItemForCreate(id);
    scene->AddItem(item.get());
    FillTree();
}

void CMisc::Initialise()
{
    CX_Trace("CMisc::Initialise");
    Register();
    gD3D->SetRenderState(137, 1);  // lighting
    RecordWorkingRoot();
    LoadGuiResources();
    g_DirtyViewManager.SetDirtyViewFlags();
    g_DirtyViewManager.SetDirtyLineFlags();
}

void CMisc::OnOption(OP_OPTIONS n)
{
    OnOption(n, !options[n]);
}

void CMisc::OnOption(OP_OPTIONS n, bool value)
{
    options[n] = value;
    DirtyGui(7);
    if (pTheApp)
        pTheApp->RenderAuto("OnOption");
}

void CMisc::FillLayerActive(bool* flags32) const
{
    for (int i = 0; i < 32; ++i)
        flags32[i] = false;
    CScene* scene = CScene::Get();
    if (!scene)
        return;
    for (long i = 0; i < scene->GetNumItems(); ++i)
        if (CEditItem const* item = scene->GetItem(i))
            flags32[item->GetLayer() & 31] = true;
}

void CMisc::SetLayerSelected(long layer)
{
    CScene* scene = CScene::Get();
    if (!scene)
        return;
    scene->StartIterating();
    while (CEditItem* item = scene->GetNext())
        item->SetLayer(layer);
}

void CMisc::SetSelectedHide(bool hide)
{
    CScene* scene = CScene::Get();
    if (!scene)
        return;
    scene->StartIterating();
    while (CEditItem* item = scene->GetNext())
        item->SetFlag(EF_HIDDEN, hide);
}

void CMisc::RunProgress(void (*fn)(), char const*)
{
    if (SCHECK(fn != nullptr))
        fn();
}

void CMisc::RebuildSelectedObject()
{
    CScene* scene = CScene::Get();
    if (CEditItem* item = scene ? scene->SelectedItem() : nullptr)
        item->Rebuild();
}

void CMisc::InvalidateMeshSelectedObject()
{
    CScene* scene = CScene::Get();
    if (CEditItem* item = scene ? scene->SelectedItem() : nullptr)
        item->SetRebuild(true);
}

CSceneTree* CMisc::GetSceneTreeRoot()
{
    CScene* scene = CScene::Get();
    return scene ? scene->GetSceneTree() : nullptr;
}

void CMisc::FillTree()
{
    if (CScene* scene = CScene::Get())
        scene->FillTree();
}

bool CMisc::IsParentSelected(CEditItem const* item)
{
    CScene* scene = CScene::Get();
    return scene && scene->IsBelowSelection(item);
}
