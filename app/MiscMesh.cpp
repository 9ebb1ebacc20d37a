// CMisc's operations that turn items into quad meshes and solids: conversion
// in place, joining, merging every visible item, the whole-mesh commands of
// the selected mesh, the solids' Booleans with their parent, and the start
// of a warp drag.
#include "app/Misc.h"

#include "app/Camera.h"
#include "foundation/LargeMemory.h"
#include "foundation/Trace.h"
#include "gui/GUIRectManager.h"
#include "mesh/EditQMesh.h"
#include "platform/MessageBox.h"
#include "render/FramePasses.h"
#include "render/GLDevice.h"
#include "scene/EditItem.h"
#include "scene/MessageRouter.h"
#include "scene/Scene.h"
#include "scene/UndoManager.h"
#include "solid/EditSolid.h"

#include <list>
#include <memory>
#include <utility>
#include <vector>

namespace {

char const kConvertCommand[] = "!Misc:Mesh:Convert";
char const kSaveMirrorCommand[] = "!UndoManager:SaveEditItem:Mirror";
char const kSaveUVFrontBackCommand[] = "!UndoManager:SaveEditItem:UVFrontBack";
char const kUVFrontBackQuestion[] =
    "UV Front/Back requires Morva objects to be turned into Meshes\nConvert this object now?";
char const kWarpQuestion[] = "Warp tools require Morva objects to be turned into Meshes\nConvert this object now?";
char const kEmptyMergeAll[] = "The visible objects make no solid to merge.\nNothing was changed.";
char const kMergeAllQuestion[] =
    "Merge all visible objects into one mesh?\nThe objects are replaced and their paint is lost. This cannot be undone.";
// The undo labels of the conversions, as their menu items name them.
char const kConvertToMeshLabel[] = "Convert to Mesh";
char const kConvertToSolidLabel[] = "Convert to Solid";
// The undo labels of the commands that add meshes, as the Model menu names them.
char const kJoinLabel[] = "Join";
char const kExplodeLabel[] = "Explode";
// The undo labels of the commands that change one item in place.
char const kDeleteMirrorLabel[] = "Delete Mirror";
char const kAddToParentLabel[] = "Add to Parent";
char const kSubFromParentLabel[] = "Subtract from Parent";

CEditItem* Selected()
{
    CScene* scene = CScene::Get();
    return scene ? scene->SelectedItem() : nullptr;
}

CEditQMesh* SelectedQMesh()
{
    return dynamic_cast<CEditQMesh*>(Selected());
}

void Emit(char const* command)
{
    if (gpMessageRouter)
        gpMessageRouter->EmitInstantMessage(command);
}

// Whether the item gives triangles to a solid or a join; bones, sketches and
// curves do not.
bool HasExportTriangles(CEditItem& item)
{
    return item.NumExportVerts() >= 3 && item.NumExportTris() >= 1;
}

} // namespace

// ---------------------------------------------------------------------------
// Conversion

void CMisc::ConvertSelToMesh()
{
    if (CEditItem* item = Selected())
        ConvertSelTo(item->ConvertToMesh(), kConvertToMeshLabel);
}

void CMisc::ConvertSelToSolid()
{
    if (CEditItem* item = Selected())
        ConvertSelTo(item->ConvertToSolid(), kConvertToSolidLabel);
}

void CMisc::ConvertSelTo(CEditItem* made, SString const& label)
{
    std::unique_ptr<CEditItem> item(made);
    CScene* scene = CScene::Get();
    CEditItem* old = Selected();
    if (!scene || !old || !item)
        return;
    item->SetName(old->GetName());
    DirtyGui(kPassAll);
    item->CloneIdentity(old);
    CEditItem* replacement = item.get();
    // The scene moves the selection to the new item and hands the old one
    // back whole: the undo ring keeps it, so the states that point at it
    // stay good, and undo puts it back in its place.
    std::unique_ptr<CEditItem> replaced(scene->ExchangeItem(old, replacement));
    if (!replaced)
        return;
    item.release();
    if (gpUndoManager)
        gpUndoManager->SaveItemForReplace(replaced.release(), replacement, label);
    g_DirtyViewManager.SetDirtyViewFlags();
    scene->Select(replacement);
    FillTree();
}

// ---------------------------------------------------------------------------
// Joining and merging

void CMisc::SelJoin()
{
    CScene* scene = CScene::Get();
    CEditItem* selected = Selected();
    if (!scene || !selected)
        return;
    std::list<CEditItem*> items;
    MakeMeshList(items, nullptr);

    auto mesh = std::make_unique<CEditQMesh>();
    mesh->GetGroup().SetItemID(scene->GetNewUniqueID());
    // The mesh keeps its own Morva map: the others are laid out for their
    // own surfaces.
    long const morva = mesh->GetOwnMaterial().GetMap(MM_MORVA);
    mesh->PasteProperties(selected);
    mesh->GetOwnMaterial().SetMap(MM_MORVA, morva);

    size_t totalTris = 0, totalVerts = 0;
    for (CEditItem* item : items) {
        if (!HasExportTriangles(*item))
            continue;
        totalTris += static_cast<size_t>(item->NumExportTris());
        totalVerts += static_cast<size_t>(item->NumExportVerts());
    }
    std::vector<uint32_t> indices;
    std::vector<PN_UV_VERTEX> vertices;
    ReserveLarge(indices, totalTris * 3);
    ReserveLarge(vertices, totalVerts);
    for (CEditItem* item : items)
        AppendExportBuffers(*item, indices, vertices);

    // The setup rebuilds the mesh; the scene takes it as it is, since a copy
    // of a million faces would cost as much again.
    mesh->SetupFromBuffers(indices.data(), vertices.data(), static_cast<long>(vertices.size()),
                           static_cast<long>(indices.size() / 3));
    long const first = scene->GetNumItems();
    scene->AddNewItem(std::move(mesh));
    if (gpUndoManager)
        gpUndoManager->SaveItemsAddedSince(first, kJoinLabel);
}

void CMisc::MergeAll()
{
    CScene* scene = CScene::Get();
    if (!scene)
        return;
    std::list<CEditItem*> visible;
    bool replaces = false;
    scene->StartIterating();
    while (CEditItem* item = scene->GetNextVisible()) {
        visible.push_back(item);
        replaces = replaces || HasExportTriangles(*item);
    }
    // Only a merge that would delete objects asks; one of nothing but
    // curves and bones says so below.
    if (replaces && SMessageBox(kMergeAllQuestion, MB_YESNO, 0) != IDYES)
        return;

    CEditSolid solid;
    solid.SolidFromItems(visible);
    std::unique_ptr<CEditItem> mesh(solid.ConvertToMesh());
    if (!mesh) {
        // Nothing is deleted before a mesh exists to take the items' place.
        CX_Trace("Misc: Merge All made no mesh from %zu visible items", visible.size());
        SMessageBox(kEmptyMergeAll, MB_OK, 0);
        return;
    }
    for (CEditItem* item : visible)
        if (HasExportTriangles(*item))
            item->SetFlag(EF_DELETE, true);
    scene->DeleteFlagged();
    mesh->GetGroup().SetItemID(scene->GetNewUniqueID());
    scene->AddItem(mesh.get());
    // The merged items are gone: no state may bring them back.
    if (gpUndoManager)
        gpUndoManager->ClearUndoBuffer();
}

void MiscMergeAll()
{
    if (gpMisc)
        gpMisc->MergeAll();
}

// ---------------------------------------------------------------------------
// The selected mesh's whole-mesh commands

void CMisc::Mirror()
{
    CEditItem* item = Selected();
    if (!item)
        return;
    if (!item->IsMesh())
        Emit(kConvertCommand);
    // Recorded on the mesh, after its conversion: each undo then takes back
    // one step the user can see.
    if (CEditQMesh* mesh = SelectedQMesh()) {
        Emit(kSaveMirrorCommand);
        mesh->Mirror();
    }
}

void CMisc::SelUVFrontBack()
{
    CEditItem* item = Selected();
    if (!item)
        return;
    if (!item->IsMesh() && SMessageBox(kUVFrontBackQuestion, MB_YESNO, 0) == IDYES)
        Emit(kConvertCommand);
    if (CEditQMesh* mesh = SelectedQMesh()) {
        Emit(kSaveUVFrontBackCommand);
        mesh->UVFrontBack();
    }
}

void CMisc::SelExplode()
{
    CScene* scene = CScene::Get();
    CEditQMesh* mesh = SelectedQMesh();
    if (!scene || !mesh)
        return;
    // The pieces go after the mesh, which stays: one Undo takes them all.
    long const first = scene->GetNumItems();
    mesh->Explode();
    if (gpUndoManager)
        gpUndoManager->SaveItemsAddedSince(first, kExplodeLabel);
}

void CMisc::DeleteMirror()
{
    CEditQMesh* mesh = SelectedQMesh();
    if (!mesh)
        return;
    if (gpUndoManager)
        gpUndoManager->SaveEditItemForModify(mesh, kDeleteMirrorLabel);
    mesh->DeleteMirror();
}

// ---------------------------------------------------------------------------
// Solids

void CMisc::SelToParent(bool add)
{
    CScene* scene = CScene::Get();
    auto* child = dynamic_cast<CEditSolid*>(Selected());
    if (!scene || !child || child->GetTypeName() != "Solid" || child->GetParentID() == -1)
        return;
    auto* parent = dynamic_cast<CEditSolid*>(scene->LookUpEditItem(child->GetParentID()));
    // A document may name an item its own parent: a solid combined with
    // itself would only lose its voxels.
    if (!parent || parent == child || parent->GetTypeName() != "Solid")
        return;
    // The parent as it was: Undo gives its voxels back.
    if (gpUndoManager)
        gpUndoManager->SaveEditItemForModify(parent, add ? kAddToParentLabel : kSubFromParentLabel);
    parent->BooleanOp(child, add);
    DirtyGui(kPassAll);
}

// ---------------------------------------------------------------------------
// Warp drags

bool CMisc::PrepareWarpTarget(CVec3 const& eye)
{
    CScene* scene = CScene::Get();
    if (!scene || !gpMessageRouter)
        return false;
    if (!scene->IsMeshSelected()) {
        if (!scene->IsObjSelected() || SMessageBox(kWarpQuestion, MB_YESNO, 0) != IDYES)
            return false;
        Emit(kConvertCommand);
        if (!scene->IsMeshSelected())
            return false;
    }
    // The converted mesh is a new listener: the stroke is bound to it here,
    // as for a mesh that was selected from the start.
    gpMessageRouter->SetActiveListener("?SelectedObject");
    gpMessageRouter->StartAction("SetRayOrigin");
    gpMessageRouter->SendSVector3ToActiveListener(eye);
    gpMessageRouter->EndAction();
    return true;
}
