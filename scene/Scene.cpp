#include "scene/Scene.h"

#include "foundation/SArchive.h"
#include "foundation/Trace.h"
#include "scene/EditItem.h"
#include "scene/ItemFactory.h"

CScene* gScene = nullptr;

CScene::CScene()
{
    if (SCHECK(gScene == nullptr))
        gScene = this;
}

CScene::~CScene()
{
    m_selection.RemoveAll();
    for (CEditItem* item : m_items)
        delete item;
    m_items.RemoveAll();
    if (gScene == this)
        gScene = nullptr;
}

CScene* CScene::Get()
{
    return gScene;
}

void CScene::AddItem(CEditItem* item)
{
    if (!item)
        return;
    SASSERT(item->GetItemID() != -1);
    CEditItem* copy = item->Copy();
    if (!SCHECK(copy != nullptr))
        return;
    m_items.Add(copy);
    Select(copy);
}

long CScene::GetNewUniqueID() const
{
    long largest = 0;
    for (CEditItem const* item : m_items)
        if (item->GetItemID() > largest)
            largest = item->GetItemID();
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

CEditItem* CScene::GetItem(long index) const
{
    return m_items.IsValidIndex(index) ? m_items[index] : nullptr;
}

void CScene::Select(CEditItem* item)
{
    m_selection.RemoveAll();
    if (item)
        m_selection.Add(item);
}

CEditItem* CScene::SelectedItem() const
{
    return m_selection.IsEmpty() ? nullptr : m_selection[0];
}

bool CScene::IsEditItemSelected(CEditBase const* item) const
{
    for (CEditItem const* selected : m_selection)
        if (selected == item)
            return true;
    return false;
}

bool CScene::IsBelowSelection(CEditItem const* item) const
{
    if (!item)
        return false;
    // Parent links come from files: a cycle must not trap the walk, and no
    // chain is longer than the list.
    long parentID = item->GetParentID();
    for (long steps = 0; parentID != -1 && steps < m_items.GetSize(); ++steps) {
        CEditItem const* parent = LookUpEditItem(parentID);
        if (!parent)
            return false;
        if (IsEditItemSelected(parent))
            return true;
        parentID = parent->GetParentID();
    }
    return false;
}

CEditItem* CScene::GetNext()
{
    while (m_cursor >= 0 && m_cursor < m_items.GetSize()) {
        CEditItem* item = m_items[m_cursor++];
        if (IsEditItemSelected(item) || IsBelowSelection(item))
            return item;
    }
    return nullptr;
}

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
    for (CEditItem* item : m_items)
        item->SaveChunk(file);
}

CChunker* CScene::GetSubChunkReader(uint32_t id, uint32_t)
{
    CEditItem* item = CEditItemFactory::CreateItemFromID(id);
    if (item)
        m_items.Add(item);
    return item;
}

void CScene::ExecuteAction(SString const&, SString const&) {}
