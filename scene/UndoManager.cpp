#include "scene/UndoManager.h"

#include "foundation/Trace.h"
#include "render/FramePasses.h"
#include "scene/EditItem.h"
#include "scene/Scene.h"
#include "scene/Services.h"

#include <algorithm>
#include <cstring>

CUndoManager* gpUndoManager = nullptr;

bool CUndoState::SamePointer(void const*) const
{
    return false;
}

bool CUndoState::ChangesNothing()
{
    return false;
}

// ---------------------------------------------------------------------------

CUndoEditItemModify::~CUndoEditItemModify()
{
    delete m_copy;
}

void CUndoEditItemModify::SaveState(CEditItem* item)
{
    if (!SCHECK(item != nullptr))
        return;
    delete m_copy;
    m_item = item;
    m_copy = item->Copy();
}

void CUndoEditItemModify::RestoreState()
{
    // The ring is cleared before any item is deleted, so the item should
    // still be in the scene; a state that outlived it must not touch it.
    CScene* scene = CScene::Get();
    if (!m_copy || !SCHECK(scene && scene->ContainsItem(m_item)))
        return;
    m_item->MakeEqual(m_copy);
    m_item->Rebuild();
    g_DirtyViewManager.SetDirtyViewFlags();
    DirtyGui(kPassActive);
}

bool CUndoEditItemModify::ChangesNothing()
{
    // RestoreState leaves an item that left the scene alone.
    CScene* scene = CScene::Get();
    return !m_copy || !scene || !scene->ContainsItem(m_item) || m_item->SavesSameAs(*m_copy);
}

void CUndoEditItemDelete::SaveState(CEditItem* item)
{
    CUndoEditItemModify::SaveState(item);
    m_item = nullptr;
}

void CUndoEditItemDelete::RestoreState()
{
    if (CScene* scene = CScene::Get(); scene && m_copy)
        scene->AddItem(m_copy);
}

void CUndoEditItemCreate::RestoreState()
{
    CScene* scene = CScene::Get();
    if (!scene)
        return;
    for (CEditItem* item : scene->GetItems())
        if (std::find(m_ids.begin(), m_ids.end(), item->GetItemID()) != m_ids.end())
            item->SetFlag(EF_DELETE, true);
    scene->DeleteFlagged();
}

CUndoEditItemsDelete::~CUndoEditItemsDelete()
{
    for (CEditItem* copy : m_copies)
        delete copy;
}

void CUndoEditItemsDelete::SaveState(std::vector<CEditItem*> const& items)
{
    for (CEditItem* copy : m_copies)
        delete copy;
    m_copies.clear();
    for (CEditItem* item : items)
        if (SCHECK(item != nullptr))
            m_copies.push_back(item->Copy());
}

void CUndoEditItemsDelete::RestoreState()
{
    CScene* scene = CScene::Get();
    if (!scene || m_copies.empty())
        return;
    // The scene stores copies of these, with their own IDs (a fresh one
    // for an ID taken meanwhile), and selects each as it comes.
    CEditItem* first = nullptr;
    for (CEditItem* copy : m_copies) {
        scene->AddItem(copy);
        if (!first)
            first = scene->SelectedItem();
    }
    scene->Select(first);
    scene->FillTree();
}

CUndoEditItemReplace::~CUndoEditItemReplace()
{
    delete m_old;
}

void CUndoEditItemReplace::SaveState(CEditItem* old, CEditItem* made)
{
    delete m_old;
    m_old = old;
    m_made = made;
}

void CUndoEditItemReplace::RestoreState()
{
    CScene* scene = CScene::Get();
    if (!m_old || !SCHECK(scene && scene->ContainsItem(m_made)))
        return;
    CEditItem* const made = scene->ExchangeItem(m_made, m_old);
    if (!made)
        return;
    CEditItem* const back = m_old;
    m_old = nullptr;
    // No state left in the ring points at the replacement: the states
    // pushed after it were undone first, so it can go without the clear a
    // delete makes.
    delete made;
    scene->Select(back);
    scene->FillTree();
    g_DirtyViewManager.SetDirtyViewFlags();
    DirtyGui(kPassAll);
}

void CUndoParentLink::RestoreState()
{
    CScene* scene = CScene::Get();
    CEditItem* item = scene ? scene->LookUpEditItem(m_itemID) : nullptr;
    if (!item)
        return;
    // Straight into the record: the scene's checked reparent refuses a
    // parent no item holds, and an orphan's link is kept as it was.
    item->GetGroup().SetParentID(m_parentID);
    scene->FillTree();
    g_DirtyViewManager.SetDirtyViewFlags();
    DirtyGui(kPassAll);
}

bool CUndoParentLink::ChangesNothing()
{
    CScene* scene = CScene::Get();
    CEditItem* item = scene ? scene->LookUpEditItem(m_itemID) : nullptr;
    return !item || item->GetParentID() == m_parentID;
}

CUndoTextureModify::~CUndoTextureModify()
{
    delete[] m_pixels;
}

void CUndoTextureModify::SaveState(long index, unsigned char const* pixels, long size)
{
    delete[] m_pixels;
    m_pixels = nullptr;
    m_index = index;
    m_size = pixels && size > 0 ? size : 0;
    if (m_size > 0) {
        m_pixels = new unsigned char[static_cast<size_t>(m_size)];
        std::memcpy(m_pixels, pixels, static_cast<size_t>(m_size));
    }
}

void CUndoTextureModify::RestoreState()
{
    CImagePaintBox::RestoreTexture(m_index, m_pixels, m_size);
    // Whatever shows the map, selected or not.
    g_DirtyViewManager.SetDirtyViewFlags();
}

bool CUndoTextureModify::ChangesNothing()
{
    return CImagePaintBox::HoldsTexture(m_index, m_pixels, m_size);
}

void CUndoMaterialMap::SaveState(CEditItem* item, long map)
{
    if (!SCHECK(item != nullptr))
        return;
    m_item = item;
    m_map = map;
    m_image = item->GetMaterial()->GetMap(map);
    m_own.emplace(item->GetOwnMaterial());
}

void CUndoMaterialMap::RestoreState()
{
    CScene* scene = CScene::Get();
    if (!m_own || !SCHECK(scene && scene->ContainsItem(m_item)))
        return;
    // The material it links to first, then its own, whole: a command that
    // changed a linked material copied that into the item's own.
    m_item->GetMaterial()->SetMap(m_map, m_image);
    m_item->SetMaterial(*m_own, true);
    g_DirtyViewManager.SetDirtyViewFlags();
    DirtyGui(kPassAll);
}

CUndoSelectionModify::~CUndoSelectionModify()
{
    for (long i = 0; i < m_count; ++i)
        delete m_states[i];
    delete[] m_states;
}

void CUndoSelectionModify::SaveState()
{
    CScene* scene = CScene::Get();
    if (!scene)
        return;
    SEditItemList items;
    scene->StartIterating();
    while (CEditItem* item = scene->GetNext())
        items.AddTail(item);
    for (long i = 0; i < m_count; ++i)
        delete m_states[i];
    delete[] m_states;
    m_count = items.GetCount();
    m_states = new CUndoEditItemModify*[static_cast<size_t>(m_count)];
    for (long i = 0; i < m_count; ++i) {
        m_states[i] = new CUndoEditItemModify;
        m_states[i]->SaveState(items.GetAt(i));
    }
}

void CUndoSelectionModify::RestoreState()
{
    for (long i = 0; i < m_count; ++i)
        m_states[i]->RestoreState();
}

bool CUndoSelectionModify::ChangesNothing()
{
    for (long i = 0; i < m_count; ++i)
        if (!m_states[i]->ChangesNothing())
            return false;
    return true;
}

// ---------------------------------------------------------------------------

CUndoManager::~CUndoManager()
{
    ClearUndoBuffer();
}

void CUndoManager::ExecuteAction(SString const& action, SString const& args)
{
    if (action == "SaveEditItem")
        SaveSelectedEditItemForModify(args);
    else if (action == "SaveSelection")
        SaveSelectionForModify(args);
    else if (action != "START" && action != "END")
        NotTaken();
}

void CUndoManager::PushUndoState(CUndoState* state, SString const& label)
{
    if (!state)
        return;
    m_top = (m_top + 1) % kRingSize;
    m_count = std::min(m_count + 1, static_cast<long>(kRingSize));
    delete m_ring[m_top];
    m_ring[m_top] = state;
    m_serials[m_top] = ++m_pushes;
    state->SetLabel(label);
}

CUndoState* CUndoManager::TakeNewest()
{
    CUndoState* state = m_ring[m_top];
    if (!state)
        return nullptr;
    m_ring[m_top] = nullptr;
    m_count = m_count > 0 ? m_count - 1 : 0;
    m_top = (m_top + kRingSize - 1) % kRingSize;
    return state;
}

void CUndoManager::PopUndoState()
{
    // Out of the ring before it runs: restoring may delete items, which
    // clears the ring, and must not free the state that is running.
    CUndoState* state = TakeNewest();
    if (!state)
        return;
    // Each state says what it changes in the views: a deleted or created
    // item where it draws, a modified one all of them.
    state->RestoreState();
    delete state;
}

int CUndoManager::WithdrawUnchangedSince(long serial)
{
    int dropped = 0;
    while (m_ring[m_top] && m_serials[m_top] > serial && m_ring[m_top]->ChangesNothing()) {
        CX_Trace("Undo: \"%s\" changed nothing; no step kept", m_ring[m_top]->GetLabel().c_str());
        delete TakeNewest();
        ++dropped;
    }
    return dropped;
}

long UndoGestureStart()
{
    return gpUndoManager ? gpUndoManager->GetPushSerial() : 0;
}

void UndoGestureEnd(long start)
{
    if (gpUndoManager)
        gpUndoManager->WithdrawUnchangedSince(start);
}

void CUndoManager::SaveEditItemForModify(CEditItem* item, SString const& label)
{
    if (!SCHECK(item != nullptr))
        return;
    auto* state = new CUndoEditItemModify;
    state->SaveState(item);
    PushUndoState(state, label);
}

void CUndoManager::SaveSelectedEditItemForModify(SString const& label)
{
    CScene* scene = CScene::Get();
    if (CEditItem* item = scene ? scene->SelectedItem() : nullptr)
        SaveEditItemForModify(item, label);
}

void CUndoManager::SaveEditItemForDelete(CEditItem* item, SString const& label)
{
    if (!SCHECK(item != nullptr))
        return;
    auto* state = new CUndoEditItemDelete;
    state->SaveState(item);
    PushUndoState(state, label);
}

void CUndoManager::SaveEditItemForCreate(long id, SString const& label)
{
    auto* state = new CUndoEditItemCreate;
    state->SaveState(id);
    PushUndoState(state, label);
}

void CUndoManager::SaveItemsAddedSince(long first, SString const& label)
{
    CScene* scene = CScene::Get();
    if (!scene)
        return;
    std::vector<long> ids;
    for (long i = std::max(first, 0L); i < scene->GetNumItems(); ++i)
        ids.push_back(scene->GetItem(i)->GetItemID());
    if (ids.empty())
        return;
    auto* state = new CUndoEditItemCreate;
    state->SaveState(std::move(ids));
    PushUndoState(state, label);
}

void CUndoManager::SaveItemsForDelete(std::vector<CEditItem*> const& items, SString const& label)
{
    if (items.empty())
        return;
    auto* state = new CUndoEditItemsDelete;
    state->SaveState(items);
    PushUndoState(state, label);
}

void CUndoManager::SaveItemForReplace(CEditItem* old, CEditItem* made, SString const& label)
{
    if (!SCHECK(old != nullptr && made != nullptr)) {
        delete old;
        return;
    }
    auto* state = new CUndoEditItemReplace;
    state->SaveState(old, made);
    PushUndoState(state, label);
}

void CUndoManager::SaveParentLink(long itemID, long parentID, SString const& label)
{
    auto* state = new CUndoParentLink;
    state->SaveState(itemID, parentID);
    PushUndoState(state, label);
}

void CUndoManager::SaveSelectionForModify(SString const& label)
{
    CScene* scene = CScene::Get();
    if (!scene || !scene->SelectedItem())
        return;
    auto* state = new CUndoSelectionModify;
    state->SaveState();
    PushUndoState(state, label);
}

void CUndoManager::SaveSelectionForDelete(SString const&) {}

void CUndoManager::SaveTextureForModify(long index, unsigned char const* pixels, long size, SString const& label)
{
    auto* state = new CUndoTextureModify;
    state->SaveState(index, pixels, size);
    PushUndoState(state, label);
}

void CUndoManager::SaveMaterialMap(CEditItem* item, long map, SString const& label)
{
    if (!SCHECK(item != nullptr && item->GetMaterial() != nullptr))
        return;
    auto* state = new CUndoMaterialMap;
    state->SaveState(item, map);
    PushUndoState(state, label);
}

SString CUndoManager::GetLastActionString() const
{
    if (m_count == 0 || !m_ring[m_top])
        return "Undo not Available";
    return SString("Undo ") + m_ring[m_top]->GetLabel();
}

void CUndoManager::ClearUndoBuffer()
{
    for (CUndoState*& state : m_ring) {
        // Emptied first: a state's destructor may reach back here.
        CUndoState* doomed = state;
        state = nullptr;
        delete doomed;
    }
}

void CUndoManager::RemoveFromUndoBuffer(CEditItem*)
{
    // The whole ring goes, whatever the item: a selection state holds
    // several items, and deletes are rare enough not to pick states apart.
    ClearUndoBuffer();
}
