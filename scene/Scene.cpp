#include "scene/Scene.h"

#include "foundation/Geometry.h"
#include "foundation/SArchive.h"
#include "foundation/Trace.h"
#include "render/FrameDamage.h"
#include "render/FramePasses.h"
#include "scene/EditCurve.h"
#include "scene/EditItem.h"
#include "scene/ItemFactory.h"
#include "scene/MessageData.h"
#include "scene/Services.h"
#include "scene/Thumbnail.h"
#include "scene/UndoManager.h"

#include <algorithm>
#include <vector>

CScene* gScene = nullptr;

namespace {

// Closes AddItem tries before it gives up on an item that stays open: a
// selected sub-object, then the item itself, with room to spare.
constexpr int kMaxCloseSteps = 4;
// The render map writes no file yet; the name only marks the export.
char const kRenderMapPath[] = "rmap.BMP";
// The undo labels of every delete and of a merged document, as the menus
// name them.
char const kDeleteLabel[] = "Delete";
char const kMergeLabel[] = "Merge";

void ClearUndo()
{
    if (gpUndoManager)
        gpUndoManager->ClearUndoBuffer();
}

void AskRender(char const* reason)
{
    if (pTheApp)
        pTheApp->RenderAuto(reason);
}

} // namespace

CScene::CScene()
{
    if (SCHECK(gScene == nullptr))
        gScene = this;
}

CScene::~CScene()
{
    EmptyScene(true);
    if (gScene == this)
        gScene = nullptr;
}

CScene* CScene::Get()
{
    return gScene;
}

ACTIONS<CScene>& CScene::SceneActions()
{
    static ACTIONS<CScene> s_actions;
    return s_actions;
}

// ---------------------------------------------------------------------------
// Items and IDs

void CScene::CloseSelected()
{
    // An open item may take a few closes (its selected curve first, then
    // itself), each of which can end a tool's work; bounded, in case an
    // item never closes.
    for (int tries = 0; SelectedItem() && tries < kMaxCloseSteps; ++tries)
        CloseObject();
}

void CScene::AppendAndSelect(CEditItem* item)
{
    long const id = item->GetItemID();
    if (id == -1 || LookUpEditItem(id)) {
        long const fresh = GetNewUniqueID();
        CX_Trace("CScene::AddItem: ID %ld is not free, the item gets %ld", id, fresh);
        item->GetGroup().SetItemID(fresh);
    }
    m_items.AddTail(item);
    // Selecting it marks where it draws.
    Select(item);
}

void CScene::AddItem(CEditItem* item)
{
    CloseSelected();
    if (item) {
        SASSERT(item->GetItemID() != -1);
        CEditItem* copy = item->Copy();
        if (SCHECK(copy != nullptr))
            AppendAndSelect(copy);
    }
    Refresh("AddItem");
}

void CScene::AddNewItem(std::unique_ptr<CEditItem> item)
{
    CloseSelected();
    if (SCHECK(item != nullptr) && SCHECK(!m_items.Contains(item.get())))
        AppendAndSelect(item.release());
    Refresh("AddItem");
}

void CScene::AppendItem(CEditItem* item)
{
    if (!SCHECK(item != nullptr) || !SCHECK(!m_items.Contains(item)))
        return;
    m_items.AddTail(item);
    m_treeDirty = true;
    DamageDrawing(item);
}

CEditItem* CScene::ExchangeItem(CEditItem* old, CEditItem* item)
{
    if (!SCHECK(item != nullptr) || !SCHECK(!m_items.Contains(item)))
        return nullptr;
    SEditItemList::POSITION const pos = m_items.Find(old);
    if (!SCHECK(pos != SEditItemList::kEnd))
        return nullptr;
    m_items.SetAt(pos, item);
    SEditItemList::POSITION const chosen = m_selection.Find(old);
    if (chosen != SEditItemList::kEnd)
        m_selection.SetAt(chosen, item);
    m_belowValid = false;
    m_tree.Reset();
    m_treeDirty = true;
    // Commands bound to the old item must not reach it while it is out.
    CSMessageRouter::ForgetListener(old);
    return old;
}

long CScene::GetNewUniqueID() const
{
    // Above the parents the items name as well: a deleted parent's children
    // keep its ID (so undoing the delete puts them back below it, and a
    // document stores the link as it stands), and a new item that took
    // that ID would adopt them.
    long largest = 0;
    for (CEditItem const* item : m_items)
        largest = std::max({largest, item->GetItemID(), item->GetParentID()});
    return largest + 1;
}

CEditItem* CScene::LookUpEditItem(long id) const
{
    for (CEditItem* item : m_items)
        if (item->GetItemID() == id)
            return item;
    return nullptr;
}

CEditItem* CScene::LookupItemFromName(SString const& name) const
{
    if (name.IsEmpty())
        return nullptr;
    for (CEditItem* item : m_items)
        if (item->GetName() == name)
            return item;
    return nullptr;
}

SString CScene::NewItemName(char const* stem, long& counter)
{
    CScene const* scene = Get();
    SString name;
    do
        name.Format("%s%ld", stem, ++counter);
    while (scene && scene->LookupItemFromName(name));
    return name;
}

void CScene::AddSelectedChildrenToBoundingBox(CBoundingBox* box)
{
    if (!SCHECK(box != nullptr))
        return;
    for (CEditItem* item : m_items)
        if (IsBelowSelection(item))
            box->ExtendToBox(*item->GetBBox());
}

void CScene::UpdateMatrices()
{
    GetSceneTree()->PropagateMatrices(nullptr);
}

bool CScene::SetParent(CEditItem* item, long parentID)
{
    if (!SCHECK(ContainsItem(item)))
        return false;
    if (parentID != -1) {
        CEditItem* parent = LookUpEditItem(parentID);
        if (!parent) {
            CX_Trace("CScene::SetParent: no item has ID %ld", parentID);
            return false;
        }
        if (parent == item || GetSceneTree()->IsParent(item, parent, false)) {
            CX_Trace("CScene::SetParent: item %ld cannot go below itself", item->GetItemID());
            return false;
        }
    }
    item->GetGroup().SetParentID(parentID);
    FillTree();
    return true;
}

// ---------------------------------------------------------------------------
// Selection

void CScene::DamageDrawing(CEditItem* item)
{
    if (!item || !IsShown(item))
        return;
    CBoundingBox box;
    if (!item->DrawnSpace(&box))
        g_DirtyViewManager.SetDirtyViewFlags();
    else if (!box.IsEmpty())
        gFrame.DamageSpace(box.min, box.max);
}

void CScene::Select(CEditItem* item)
{
    bool const same = item ? m_selection.GetCount() == 1 && m_selection.GetHead() == item : m_selection.IsEmpty();
    if (!same) {
        // The selected items draw in their own pass, after the rest, and
        // show their curves, which their boxes hold.
        for (CEditItem* was : m_selection)
            DamageDrawing(was);
        DamageDrawing(item);
        // For whoever reads the trace: a click in a view names no command.
        if (item)
            CX_Trace("Selection: item %ld", item->GetItemID());
        else
            CX_Trace("Selection: none");
    }
    m_belowValid = false;
    m_selection.RemoveAll();
    if (item)
        m_selection.AddTail(item);
}

bool CScene::IsEditItemSelected(CEditBase const* item) const
{
    if (!item)
        return false;
    for (CEditItem* selected : m_selection) {
        if (selected == item)
            return true;
        CEditCurve* curve = selected->GetActiveEditCurve();
        if (curve && static_cast<CEditBase const*>(curve) == item)
            return true;
    }
    return false;
}

bool CScene::IsBelowSelection(CEditItem const* item) const
{
    CEditItem* selected = SelectedItem();
    if (!selected || !item)
        return false;
    CSceneTree& tree = Tree();
    if (!m_belowValid) {
        m_below.clear();
        if (CSceneTree* node = tree.FindNode(selected))
            node->RecurseFunc([&](CEditItem* below) {
                if (below != selected)
                    m_below.insert(below);
            });
        m_belowValid = true;
    }
    return m_below.count(item) != 0;
}

void CScene::CloseObject()
{
    CEditItem* item = SelectedItem();
    if (!item)
        return;
    if (!item->CloseObject()) {
        // It stays open, to finish a sub-object first.
        DirtyGui(kPassActive);
        if (pTheApp)
            pTheApp->RequestBaseRender();
        return;
    }
    Select(nullptr);
    if (gpToolManager)
        gpToolManager->selectedTool = gpToolManager->defaultTool;
}

bool CScene::IsShown(CEditItem const* item) const
{
    CEditor const* editor = CEditor::Get();
    return editor ? editor->IsVisible(item) : !item->GetFlag(EF_HIDDEN);
}

void CScene::SelectEditItem(CRay const& ray)
{
    CEditor const* editor = CEditor::Get();
    bool const posing = editor && editor->IsPosing();
    bool const bonesOnly = editor && editor->IsPosingBonesOnly();
    float best = kPickTolerance;
    CEditItem* chosen = nullptr;
    for (CEditItem* item : m_items) {
        if (bonesOnly && !item->Poseable())
            continue;
        if (!IsShown(item))
            continue;
        CRay local = ray;
        if (posing) {
            CMat4 inverse;
            // A collapsed item cannot be hit.
            if (!D3DXMatrixInverse(&inverse, nullptr, &item->GetWorldMatrix()))
                continue;
            local.origin = TransformCoord(ray.origin, inverse);
            local.direction = TransformDirection(ray.direction, inverse);
        }
        float distance = VERY_HIGH;
        float along = 0.0f;
        // Strictly nearer: on a tie the earlier item keeps the pick.
        if (item->TestRay(local, &distance, &along) && distance < best) {
            best = distance;
            chosen = item;
        }
    }
    Select(chosen);
}

void CScene::SelectEditItem(CSelectContext const& context)
{
    CEditor const* editor = CEditor::Get();
    bool const bonesOnly = editor && editor->IsPosingBonesOnly();
    CEditItem* chosen = nullptr;
    for (CEditItem* item : m_items) {
        if (bonesOnly && !item->Poseable())
            continue;
        if (!IsShown(item))
            continue;
        if (context.Inside(item->GetBBox()->Center())) {
            chosen = item;
            break;
        }
    }
    Select(chosen);
}

CEditCurve* CScene::GetSelectedEditCurve() const
{
    CEditItem* item = SelectedItem();
    return item ? item->GetActiveEditCurve() : nullptr;
}

int32_t CScene::GetSelectMode() const
{
    CToolSelect const* tool = BuiltToolSelect();
    return tool ? tool->selecting : 0;
}

CEditItem* CScene::SelectedMesh() const
{
    CEditItem* item = SelectedItem();
    return item && item->IsMesh() ? item : nullptr;
}

CEditItem* CScene::GetNext()
{
    if (m_selection.IsEmpty()) {
        m_cursor = SEditItemList::kEnd;
        return nullptr;
    }
    while (m_cursor != SEditItemList::kEnd) {
        CEditItem* item = m_items.GetNext(m_cursor);
        if (item && (IsEditItemSelected(item) || IsBelowSelection(item)))
            return item;
    }
    return nullptr;
}

CEditItem* CScene::GetNextVisible()
{
    while (m_cursor != SEditItemList::kEnd) {
        CEditItem* item = m_items.GetNext(m_cursor);
        if (item && IsShown(item))
            return item;
    }
    return nullptr;
}

// ---------------------------------------------------------------------------
// Roles

CSMessageListener* CScene::GetMessageListener(SCENE_LISTENER role)
{
    CEditItem* item = SelectedItem();
    switch (role) {
    case SL_SELECTED_OBJECT:
        return item;
    case SL_SELECTED_CURVE:
        return item ? item->GetSelectedCurveMessageListener() : nullptr;
    case SL_SELECTED_ITEM:
        if (!item)
            return nullptr;
        if (CSMessageListener* curve = item->GetSelectedCurveMessageListener())
            return curve;
        return item;
    case SL_SCRATCH_CURVE:
        return gpMisc ? gpMisc->scratchCurve : nullptr;
    default:
        SASSERT(!"no listener plays this role");
        return nullptr;
    }
}

void CScene::ResolveRolesThrough(CSMessageRouter& router)
{
    router.SetRoleLookup([](SCENE_LISTENER role) -> CSMessageListener* {
        CScene* scene = CScene::Get();
        return scene ? scene->GetMessageListener(role) : nullptr;
    });
}

// ---------------------------------------------------------------------------
// Deleting

void CScene::DestroyItem(CEditItem* item)
{
    m_selection.Remove(item);
    m_belowValid = false;
    SEditItemList::POSITION const pos = m_items.Find(item);
    if (pos != SEditItemList::kEnd) {
        m_items.RemoveAt(pos);
        // An iteration in progress goes on with the item after it.
        if (m_cursor != SEditItemList::kEnd && m_cursor > pos)
            --m_cursor;
    }
    // The tree holds the item's pointer until it is rebuilt.
    m_tree.Reset();
    m_treeDirty = true;
    // A command bound to the item (a role resolved to it, an instant
    // command in progress) must not reach it once it is gone.
    CSMessageRouter::ForgetListener(item);
    delete item;
}

void CScene::MergeChunker()
{
    // The document's items go after the present ones, which keep their
    // IDs: one Undo takes back the whole merge.
    long const first = GetNumItems();
    LoadChunker(false);
    if (gpUndoManager)
        gpUndoManager->SaveItemsAddedSince(first, kMergeLabel);
}

void CScene::Refresh(char const* reason)
{
    // The Groups list shows the tree: it draws again as a part of its panel
    // where its rows changed (CSGroupDisplay::AddShownValues).
    FillTree();
    AskRender(reason);
}

void CScene::DeleteObject()
{
    while (CEditItem* item = SelectedItem()) {
        ClearUndo();
        if (gpUndoManager)
            gpUndoManager->SaveEditItemForDelete(item, kDeleteLabel);
        DamageDrawing(item);
        DestroyItem(item);
    }
    Refresh("OnDeleteObject");
}

void CScene::DeleteSelection(SString const& label)
{
    std::vector<CEditItem*> doomed;
    for (CEditItem* item : m_items)
        if (IsEditItemSelected(item) || IsBelowSelection(item))
            doomed.push_back(item);
    // As every delete, after the ring is cleared: the step that puts them
    // back is then the only one in it. Nothing to delete keeps the ring.
    if (!doomed.empty()) {
        ClearUndo();
        if (gpUndoManager)
            gpUndoManager->SaveItemsForDelete(doomed, label);
    }
    for (CEditItem* item : doomed) {
        DamageDrawing(item);
        DestroyItem(item);
    }
    Select(nullptr);
    Refresh("del");
}

void CScene::DeleteSelectedCurve(CEditItem* item)
{
    // The item as it was: Undo gives the curve back, or the whole item when
    // its last curve takes it.
    std::unique_ptr<CEditItem> const whole(item->Copy());
    if (gpUndoManager)
        gpUndoManager->SaveEditItemForModify(item, kDeleteLabel);
    if (!item->DeleteSelectedCurve())
        return;
    ClearUndo();
    if (gpUndoManager && whole)
        gpUndoManager->SaveEditItemForDelete(whole.get(), kDeleteLabel);
    DamageDrawing(item);
    DestroyItem(item);
}

void CScene::DeleteFlagged()
{
    std::vector<CEditItem*> doomed;
    for (CEditItem* item : m_items)
        if (item->GetFlag(EF_DELETE))
            doomed.push_back(item);
    for (CEditItem* item : doomed) {
        ClearUndo();
        DamageDrawing(item);
        DestroyItem(item);
    }
    Select(nullptr);
    Refresh("del");
}

void CScene::DeleteByID(long id)
{
    for (CEditItem* item : m_items)
        if (item->GetItemID() == id)
            item->SetFlag(EF_DELETE, true);
    DeleteFlagged();
}

void CScene::DeleteInactiveObjects()
{
    CEditItem* selected = SelectedItem();
    std::vector<CEditItem*> doomed;
    for (CEditItem* item : m_items)
        if (item != selected && item->IsInactive())
            doomed.push_back(item);
    for (CEditItem* item : doomed) {
        ClearUndo();
        DestroyItem(item);
        g_DirtyViewManager.SetDirtyViewFlags();
    }
    if (!doomed.empty())
        FillTree();
}

void CScene::EmptyScene(bool quiet)
{
    Select(nullptr);
    ClearUndo();
    while (CEditItem* item = m_items.GetTail())
        DestroyItem(item);
    m_cursor = SEditItemList::kEnd;
    if (quiet)
        return;
    g_DirtyViewManager.SetDirtyViewFlags();
    if (CEditor* editor = CEditor::Get())
        editor->InitViews();
    DirtyGui(kPassAll);
    FillTree();
}

void CScene::Reset()
{
    if (SMessageBox("Clear current model and start with an empty scene?", MB_YESNO, 0) == IDYES)
        EmptyScene(false);
}

// ---------------------------------------------------------------------------
// Merging

void CScene::SetMergeTargetFlags()
{
    for (CEditItem* item : m_items) {
        item->SetFlag(EF_MERGE_PRESENT, true);
        item->SetFlag(EF_MERGE_REPARENTED, false);
    }
    m_mergeBaseID = GetNewUniqueID();
}

void CScene::ReIDMergedObjects()
{
    // Above every present ID, even when the base was not recorded.
    long next = m_mergeBaseID;
    for (CEditItem const* item : m_items)
        if (item->GetFlag(EF_MERGE_PRESENT))
            next = std::max(next, item->GetItemID() + 1);
    std::vector<CEditItem*> merged;
    for (CEditItem* item : m_items)
        if (!item->GetFlag(EF_MERGE_PRESENT))
            merged.push_back(item);
    for (CEditItem* item : merged) {
        long const old = item->GetItemID();
        item->GetGroup().SetItemID(next);
        // -1 names no item: the top-level items keep their place (and an
        // item without an ID would otherwise become its own parent).
        for (CEditItem* other : merged) {
            if (old == -1)
                break;
            if (!other->GetFlag(EF_MERGE_REPARENTED) && other->GetParentID() == old) {
                other->GetGroup().SetParentID(next);
                other->SetFlag(EF_MERGE_REPARENTED, true);
            }
        }
        ++next;
    }
    // A parent the merged file does not hold would now name whichever item
    // happens to carry that ID; such items go to the top as they were.
    for (CEditItem* item : merged)
        if (!item->GetFlag(EF_MERGE_REPARENTED) && item->GetParentID() != -1)
            item->GetGroup().SetParentID(-1);
    m_mergeBaseID = next;
    m_treeDirty = true;
}

void CScene::MakeIDsUnique()
{
    std::unordered_set<long> taken;
    long next = GetNewUniqueID();
    for (CEditItem* item : m_items) {
        if (item->GetFlag(EF_MERGE_PRESENT))
            continue;
        if (item->GetItemID() == -1 || !taken.insert(item->GetItemID()).second) {
            CX_Trace("CScene: item ID %ld repeats, it becomes %ld", item->GetItemID(), next);
            item->GetGroup().SetItemID(next);
            taken.insert(next++);
        }
    }
    m_treeDirty = true;
}

void CScene::ClearMergeTargetFlags()
{
    for (CEditItem* item : m_items)
        item->SetFlag(EF_MERGE_PRESENT | EF_MERGE_REPARENTED, false);
}

// ---------------------------------------------------------------------------
// Tree

CSceneTree& CScene::Tree() const
{
    if (m_treeDirty) {
        m_belowValid = false;
        m_tree.Fill(m_items);
        m_treeDirty = false;
    }
    return m_tree;
}

CSceneTree* CScene::GetSceneTree()
{
    return &Tree();
}

void CScene::FillTree()
{
    m_treeDirty = true;
    Tree();
}

// ---------------------------------------------------------------------------
// Chunk

void CScene::InternalSaveCore(SFile* file)
{
    SArchive ar(file, SArchive::store);
    ar << SString("Morva3D2.0") << SString() << STime(0) << SString() << uint32_t(0);
}

void CScene::InternalRestoreCore(SFile* file)
{
    // Read and discarded: nothing in them changes how the items load.
    SArchive ar(file, SArchive::load);
    SString tag, text1, text2;
    STime time;
    uint32_t word = 0;
    ar >> tag >> text1 >> time >> text2 >> word;
}

void CScene::InternalSaveSubChunks(SFile* file)
{
    SaveThumbnail(file);
    for (CEditItem* item : m_items)
        item->SaveChunk(file);
}

CChunker* CScene::GetSubChunkReader(uint32_t id, uint32_t)
{
    CEditItem* item = CEditItemFactory::CreateItemFromID(id);
    if (item) {
        m_items.AddTail(item);
        m_treeDirty = true;
    }
    return item;
}

bool CScene::SkipsSubChunk(uint32_t id) const
{
    return id == CThumbnail::kChunkID;
}

void CScene::PostRestoreAction()
{
    MakeIDsUnique();
    g_DirtyViewManager.SetDirtyViewFlags();
    DirtyGui(kPassAll);
    Refresh("restore");
}

// ---------------------------------------------------------------------------
// Commands

void CScene::ExecuteAction(SString const& action, SString const& args)
{
    if (SceneActions().Try(this, action, args))
        return;
    if (action == "Delete") {
        if (args == "Selected") {
            if (CEditItem* item = SelectedItem()) {
                if (item->GetActiveEditCurve()) {
                    DamageDrawing(item);
                    DeleteSelectedCurve(item);
                } else if (item->IsSubObjectSelected()) {
                    if (gpUndoManager)
                        gpUndoManager->SaveEditItemForModify(item, kDeleteLabel);
                    // Where it drew before the part went.
                    DamageDrawing(item);
                    item->DeleteSelectedSubObject();
                    DamageDrawing(item);
                } else if (SMessageBox("Delete Selected Model?", MB_YESNO, 0) == IDYES) {
                    DeleteSelection(kDeleteLabel);
                }
            }
        }
        Refresh("del");
    } else if (action == "SelectItem") {
        Select(LookUpEditItem(DataToS32(args)));
        AskRender("SelectItem");
    } else if (action == "Close") {
        if (args == "Object")
            CloseObject();
    } else if (action == "File") {
        // The exports live with the file code.
        if (args == "Clear")
            Reset();
        else if (args == "Save")
            SaveChunker();
        else if (args == "Open")
            LoadChunker(true);
        else if (args == "Merge")
            MergeChunker();
        else if (gpMisc && args == "Export")
            gpMisc->Export();
        else if (gpMisc && args == "ExportSculptie")
            gpMisc->ExportSculptie();
        else if (gpMisc && args == "ExportRMap")
            gpMisc->ExportRMap(kRenderMapPath);
        else if (gpMisc && args == "ExportRAnim")
            gpMisc->ExportRAnim();
    } else if (action == "Anim") {
        if (!gpMisc)
            return;
        if (args == "MarkFrame")
            gpMisc->markedFrame = gpMisc->currentFrame;
        else if (args == "RebuildIK")
            gpMisc->RebuildIK();
        else if (args == "CloneMarked")
            gpMisc->CloneMarked();
    } else if (action != "START" && action != "END") {
        SASSERT(!"unknown Scene word");
        NotTaken();
    }
}
