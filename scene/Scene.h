// CScene: the one scene document. It owns its edit items, in creation and
// load order, and holds the selection.
#pragma once

#include "foundation/Chunk.h"
#include "foundation/SArray.h"
#include "scene/MessageListener.h"

#include <cstdint>

class CEditBase;
class CEditItem;

class CScene : public CChunker, public CSMessageListener {
public:
    enum : uint32_t { kChunkID = 0x76726F4D }; // "Morv" in file order

    // The first scene made becomes the one CScene::Get() returns.
    CScene();
    // Deletes the items.
    ~CScene() override;
    CScene(CScene const&) = delete;
    CScene& operator=(CScene const&) = delete;

    static CScene* Get();

    // -- items ---------------------------------------------------------------
    // Stores a Copy() of the item at the end of the list and selects it; the
    // caller keeps its own. The item must have an ID.
    void AddItem(CEditItem* item);
    // The largest item ID plus one; 1 for an empty scene.
    long GetNewUniqueID() const;
    CEditItem* LookUpEditItem(long id) const;
    // The first item of that name; null for the empty name or none.
    CEditItem* LookupItemFromName(SString const& name) const;
    long GetNumItems() const { return m_items.GetSize(); }
    CEditItem* GetItem(long index) const;

    // -- selection -----------------------------------------------------------
    // The selection becomes exactly the item; null clears it.
    void Select(CEditItem* item);
    CEditItem* SelectedItem() const;
    bool IsEditItemSelected(CEditBase const* item) const;
    // Whether the item lies strictly below a selected item.
    bool IsBelowSelection(CEditItem const* item) const;
    // Walks the items that are selected or below the selection.
    void StartIterating() { m_cursor = 0; }
    CEditItem* GetNext();

    // -- chunk ---------------------------------------------------------------
    uint32_t GetChunkID() const override { return kChunkID; }
    uint32_t GetVersion() const override { return 1; }
    void InternalSaveCore(SFile* file) override;
    void InternalRestoreCore(SFile* file) override;
    void InternalSaveSubChunks(SFile* file) override;
    // A new item for an item chunk, appended to the list; anything else
    // (the thumbnail, a stray curve, foreign chunks) is skipped.
    CChunker* GetSubChunkReader(uint32_t id, uint32_t version) override;

    void ExecuteAction(SString const& action, SString const& args) override;
    SString GetListenerID() const override { return "Scene"; }

private:
    SArray<CEditItem*, CEditItem*> m_selection;
    long m_cursor = 0;
    long m_mergeBaseID = 0;
    SArray<CEditItem*, CEditItem*> m_items;
};

extern CScene* gScene;
