// CMisc's operations on the scene as a whole and on its selection: loading,
// the clipboard, the tree of parent links and the helpers of the tools,
// panels and paint box.
#include "app/Misc.h"

#include "app/Camera.h"
#include "app/Editor.h"
#include "app/MorvaApp.h"
#include "app/PopupManager.h"
#include "foundation/FilePaths.h"
#include "foundation/Trace.h"
#include "gui/GUIRectManager.h"
#include "mesh/ImagePaintBox.h"
#include "platform/MessageBox.h"
#include "render/FramePasses.h"
#include "scene/EditCurve.h"
#include "scene/EditItem.h"
#include "scene/Material.h"
#include "scene/MessageRouter.h"
#include "scene/PolyLine.h"
#include "scene/Scene.h"
#include "scene/UndoManager.h"

#include <algorithm>
#include <vector>

namespace {
// ".mrv" and ".txt": the endings are four characters.
constexpr int kEndingLength = 4;
// The layers an item can be on.
constexpr int kLayerCount = 32;
// The undo labels of the pastes, as the Edit menu names them.
char const kPasteLabel[] = "Paste", kMirrorPasteLabel[] = "Paste Mirror Clone";
// The undo label of a reparent, a drag in the Groups panel.
char const kSetParentLabel[] = "Set Parent";

CEditItem* Selected()
{
    CScene* scene = CScene::Get();
    return scene ? scene->SelectedItem() : nullptr;
}

// Calls fn on every selected-or-child item.
template <class Fn>
void ForSelected(Fn fn)
{
    CScene* scene = CScene::Get();
    if (!scene)
        return;
    scene->StartIterating();
    while (CEditItem* item = scene->GetNext())
        fn(item);
}
} // namespace

// ---------------------------------------------------------------------------
// Loading

void CMisc::LoadFromFile(SString const& path)
{
    CScene* scene = CScene::Get();
    if (!scene)
        return;
    SString ending = path.Right(kEndingLength);
    ending.MakeLower();
    SString text;
    if (ending == ".mrv") {
        // The document replaces the scene only once it has been read.
        if (scene->OpenChunkerFile(path)) {
            g_filepaths.SetLastPath(CFilePaths::FP_SCENE, path);
            return;
        }
        text = scene->RefusalText(path);
    } else if (ending == ".txt") {
        scene->EmptyScene(false);
        if (gpMessageRouter && gpMessageRouter->RunScript(path))
            return;
        text.Format("Morva could not open \"%.300s\": the script could not be read.", path.c_str());
    } else {
        text.Format("Morva could not open \"%.300s\".\nIt opens scene documents (.mrv) and scripts (.txt).",
                    path.c_str());
    }
    CX_Trace("Misc: nothing loaded from \"%.300s\"", path.c_str());
    SMessageBox(text.c_str(), MB_OK, 0);
}

// ---------------------------------------------------------------------------
// Clipboard

void CMisc::CopySelectionToClipboard()
{
    CScene* scene = CScene::Get();
    if (!scene)
        return;
    std::vector<CEditItem*> roots;
    std::vector<CEditItem*> children;
    for (CEditItem* item : scene->GetItems()) {
        if (item->IsSelected()) {
            CEditItem* copy = item->Copy();
            copy->GetGroup().SetParentID(-1);
            roots.insert(roots.begin(), copy);
        } else if (item->ParentSelected()) {
            children.push_back(item->Copy());
        }
    }
    for (CEditItem* item : roots)
        clipboard.AddTail(item);
    for (CEditItem* item : children)
        clipboard.AddTail(item);
}

void CMisc::EmptyClipboard()
{
    for (CEditItem* item : clipboard)
        delete item;
    clipboard.RemoveAll();
}

void CMisc::PasteClipboard()
{
    Paste(false);
}

void CMisc::MirrorPasteClipboard()
{
    Paste(true);
}

void CMisc::Paste(bool mirror)
{
    CScene* scene = CScene::Get();
    if (!scene)
        return;
    scene->Select(nullptr);
    long const firstPasted = scene->GetNumItems();
    scene->SetMergeTargetFlags();
    CMat4 flip;
    D3DXMatrixScaling(&flip, -1.0f, 1.0f, 1.0f);
    bool first = true;
    for (CEditItem const* item : clipboard) {
        CEditItem* copy = item->Copy();
        if (mirror) {
            copy->Transform(&flip, &flip);
            copy->FlipFaceNormals();
            copy->SetFlag(EF_FLIPPED, !copy->GetFlag(EF_FLIPPED));
            copy->Rebuild();
        }
        // The copies keep the clipboard's IDs until the merge renumbers them
        // with their links.
        scene->AppendItem(copy);
        if (first)
            scene->Select(copy);
        first = false;
    }
    scene->ReIDMergedObjects();
    scene->ClearMergeTargetFlags();
    // With their final IDs: one Undo takes back the whole paste.
    if (gpUndoManager)
        gpUndoManager->SaveItemsAddedSince(firstPasted, mirror ? kMirrorPasteLabel : kPasteLabel);
    FillTree();
    DirtyGui(kPassAll);
    if (pTheApp)
        pTheApp->RenderAuto(mirror ? "mirrorpaste" : "paste");
}

// ---------------------------------------------------------------------------
// Tree and parents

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

void CMisc::SetParentGroup(long id)
{
    if (CEditItem* item = Selected()) {
        long const was = item->GetParentID();
        // A step of its own, or Undo would take the one before it (the
        // creation of the item just moved, say). A refused or unchanged
        // link records nothing.
        if (CScene::Get()->SetParent(item, id) && id != was && gpUndoManager)
            gpUndoManager->SaveParentLink(item->GetItemID(), was, kSetParentLabel);
    }
    FillTree();
    DirtyGui(kPassAll);
}

bool CMisc::IsParentSelected(CEditItem const* item)
{
    CScene* scene = CScene::Get();
    return scene && scene->IsBelowSelection(item);
}

long CMisc::LookUpGroupID(CEditItem const* item) const
{
    CScene* scene = CScene::Get();
    return scene && scene->ContainsItem(item) ? item->GetItemID() : -1;
}

// ---------------------------------------------------------------------------
// Helpers of the tools, panels and paint box

void CMisc::TransformSelected(CMat4* points, CMat4* normals)
{
    CEditItem* item = Selected();
    if (item && item->IsSubObjectSelected())
        item->Transform(points, normals);
    else if (CEditor::Get() && CEditor::Get()->IsPosing()) {
        if (item)
            item->TransformPose(points, normals);
    } else {
        ForSelected([&](CEditItem* each) { each->Transform(points, normals); });
    }
    if (pTheApp)
        pTheApp->RequestBaseRender();
}

void CMisc::SetSelectedHide(bool hide)
{
    ForSelected([&](CEditItem* item) { item->SetFlag(EF_HIDDEN, hide); });
}

void CMisc::SetLayerSelected(long layer)
{
    ForSelected([&](CEditItem* item) { item->SetLayer(layer); });
}

void CMisc::FillLayerActive(bool* flags32) const
{
    std::fill(flags32, flags32 + kLayerCount, false);
    if (CScene* scene = CScene::Get())
        for (CEditItem const* item : scene->GetItems())
            flags32[item->GetLayer() % kLayerCount] = true;
}

void CMisc::ApplyAll()
{
    CScene* scene = CScene::Get();
    if (!scene || !gpPaintBox)
        return;
    for (CEditItem* item : scene->GetItems())
        gpPaintBox->ApplyChild(item);
}

void CMisc::ApplySelected()
{
    if (gpPaintBox)
        ForSelected([](CEditItem* item) { gpPaintBox->ApplyChild(item); });
}

void CMisc::ApplySelectedChildren()
{
    CScene* scene = CScene::Get();
    if (!scene || !gpPaintBox)
        return;
    for (CEditItem* item : scene->GetItems())
        if (item->ParentSelected())
            gpPaintBox->ApplyChild(item);
}

CMaterial* CMisc::LookupMaterialPrim(CEditItem* item)
{
    return item ? item->GetMaterial() : nullptr;
}

void CMisc::RebuildSelectedObject()
{
    if (CEditItem* item = Selected())
        item->Rebuild();
}

void CMisc::InvalidateMeshSelectedObject()
{
    if (CEditItem* item = Selected())
        item->SetRebuild(true);
}

void CMisc::ReloadMaps()
{
    // Nothing shows unless a map file changed: the trace tells it ran.
    if (CEditItem* item = Selected()) {
        CX_Trace("Reload Maps: \"%s\"", item->GetName().c_str());
        item->GetOwnMaterial().ReloadMaps();
        item->Rebuild();
    } else {
        CX_Trace("Reload Maps: nothing selected");
    }
    DirtyGui(kPassAll);
    if (pTheApp)
        pTheApp->RenderAuto("Reload Maps");
}

void CMisc::BeautifyExplicit(BEAUTIFY_MODE mode)
{
    if (CEditItem* item = Selected()) {
        item->OnBeautifyExplicit(mode);
        g_DirtyViewManager.SetDirtyViewFlags();
    }
}

void CMisc::RestoreTexture(unsigned char* pixels, long size)
{
    if (CEditItem* item = Selected())
        item->RestoreTexture(pixels, size);
}

void CMisc::DoActivity(CPoint& point)
{
    if (CEditItem* item = Selected())
        item->DoActivity(point);
    else
        DoPopup(0);
}

CPolyLine* CMisc::Get2DScratchLine()
{
    *scratchLine2D = scratchCurve->GetPolyLine();
    return scratchLine2D;
}
