// CUndoManager: the last 24 undoable changes as self-contained states in a
// ring, and the "UndoManager" listener through which panels and tools ask
// for the selected item or the selection to be recorded before a change.
// Undo restores the newest state and drops it; there is no redo.
#pragma once

#include "foundation/SString.h"
#include "scene/Material.h"
#include "scene/MessageListener.h"

#include <optional>
#include <utility>
#include <vector>

class CEditItem;

class CUndoState {
public:
    CUndoState() = default;
    CUndoState(CUndoState const&) = delete;
    CUndoState& operator=(CUndoState const&) = delete;
    virtual ~CUndoState() = default;

    virtual void RestoreState() = 0;
    // Whether the state refers to the item.
    virtual bool SamePointer(void const* item) const;
    // Whether restoring it now would change nothing: what it keeps equals
    // what is there. False in the base: states that add or take away items
    // always change something.
    virtual bool ChangesNothing();

    SString const& GetLabel() const { return m_label; }
    void SetLabel(SString const& label) { m_label = label; }

private:
    SString m_label;
};

// The item as it was: restoring makes the item equal to the kept copy again.
class CUndoEditItemModify : public CUndoState {
public:
    ~CUndoEditItemModify() override;
    // Remembers the item and keeps a copy of it.
    void SaveState(CEditItem* item);
    void RestoreState() override;
    bool SamePointer(void const* item) const override { return item && item == m_item; }
    // The item saves what the copy saves, or is no longer in the scene.
    bool ChangesNothing() override;

    CEditItem* GetItem() const { return m_item; }
    CEditItem const* GetCopy() const { return m_copy; }

protected:
    CEditItem* m_item = nullptr;
    CEditItem* m_copy = nullptr; // owned
};

// A deleted item: restoring puts a copy of it back into the scene.
class CUndoEditItemDelete : public CUndoEditItemModify {
public:
    // Keeps only the copy: the item itself is deleted right after.
    void SaveState(CEditItem* item);
    void RestoreState() override;
    bool ChangesNothing() override { return false; }
};

// Created items: restoring deletes the items with those IDs, all at once.
// A command that adds several (a paste, a merged document, an explode) is
// one step.
class CUndoEditItemCreate : public CUndoState {
public:
    void SaveState(long id) { m_ids.assign(1, id); }
    void SaveState(std::vector<long> ids) { m_ids = std::move(ids); }
    void RestoreState() override;

private:
    std::vector<long> m_ids;
};

// Deleted items, several at once (a selection and what lies below it):
// restoring puts copies of them back, with their IDs and parent links, and
// selects the first.
class CUndoEditItemsDelete : public CUndoState {
public:
    ~CUndoEditItemsDelete() override;
    // Keeps copies: the items themselves are deleted right after.
    void SaveState(std::vector<CEditItem*> const& items);
    void RestoreState() override;

private:
    std::vector<CEditItem*> m_copies; // owned
};

// An item replaced in place by another made from it (a conversion):
// restoring puts the very item back where its replacement stands. The
// state owns the item meanwhile, so the older states that point at it are
// good again once it is back.
class CUndoEditItemReplace : public CUndoState {
public:
    ~CUndoEditItemReplace() override;
    // Takes old, already out of the scene; made stands in its place.
    void SaveState(CEditItem* old, CEditItem* made);
    void RestoreState() override;
    bool SamePointer(void const* item) const override { return item && (item == m_old || item == m_made); }

private:
    CEditItem* m_old = nullptr; // owned
    CEditItem* m_made = nullptr;
};

// An item's parent link as it was before a reparent: restoring names that
// parent again, one that no item holds now included. Kept by ID: an item
// converted meanwhile keeps its ID, and a delete clears the ring.
class CUndoParentLink : public CUndoState {
public:
    void SaveState(long itemID, long parentID)
    {
        m_itemID = itemID;
        m_parentID = parentID;
    }
    void RestoreState() override;
    // The item has that parent already, or is gone.
    bool ChangesNothing() override;

private:
    long m_itemID = -1;
    long m_parentID = -1;
};

// Pixels of a painted texture: restoring hands them back to the paint box.
class CUndoTextureModify : public CUndoState {
public:
    ~CUndoTextureModify() override;
    // Copies size bytes (none for a null buffer or a size below 1).
    void SaveState(long index, unsigned char const* pixels, long size);
    void RestoreState() override;
    // The texture holds the kept pixels.
    bool ChangesNothing() override;

private:
    long m_index = -1;
    long m_size = 0;
    unsigned char* m_pixels = nullptr; // owned
};

// One map slot of an item's material as it was before a command put
// another image there. The store never gives a slot back, and a save only
// renames it, so the index still names the very image, painted or not.
class CUndoMaterialMap : public CUndoState {
public:
    // Keeps the item's own material and the image its material (its own,
    // or the one it links to) shows in that map slot.
    void SaveState(CEditItem* item, long map);
    void RestoreState() override;
    bool SamePointer(void const* item) const override { return item && item == m_item; }

private:
    CEditItem* m_item = nullptr;
    long m_map = -1;
    long m_image = -1;
    std::optional<CMaterial> m_own;
};

// The selection and the items below it, in list order.
class CUndoSelectionModify : public CUndoState {
public:
    ~CUndoSelectionModify() override;
    // One modify state per item of the scene's iteration.
    void SaveState();
    void RestoreState() override;
    // Not one of its items would change.
    bool ChangesNothing() override;
    long GetCount() const { return m_count; }

private:
    CUndoEditItemModify** m_states = nullptr; // owned, with what they point to
    long m_count = 0;
};

class CUndoManager : public CSMessageListener {
public:
    enum { kRingSize = 24 };

    CUndoManager() = default;
    ~CUndoManager() override;
    CUndoManager(CUndoManager const&) = delete;
    CUndoManager& operator=(CUndoManager const&) = delete;

    // "SaveEditItem" and "SaveSelection", each with a label; other words
    // do nothing.
    void ExecuteAction(SString const& action, SString const& args) override;
    SString GetListenerID() const override { return "UndoManager"; }

    // Takes the state (null does nothing); once the ring is full the oldest
    // state goes.
    void PushUndoState(CUndoState* state, SString const& label);
    // Restores the newest state and drops it; nothing when there is none.
    void PopUndoState();

    void SaveEditItemForModify(CEditItem* item, SString const& label);
    // Nothing when nothing is selected.
    void SaveSelectedEditItemForModify(SString const& label);
    void SaveEditItemForDelete(CEditItem* item, SString const& label);
    // Keeps copies of the items, which are deleted right after; nothing for
    // none.
    void SaveItemsForDelete(std::vector<CEditItem*> const& items, SString const& label);
    // Undone by deleting the item of that ID.
    void SaveEditItemForCreate(long id, SString const& label = "Create");
    // Undone by deleting the scene's items from list index first on: those a
    // command has just appended. Records nothing when it appended none.
    void SaveItemsAddedSince(long first, SString const& label);
    // Takes old, which made has replaced in the scene; undone by putting old
    // back. Without a manager to hold it, the caller deletes old.
    void SaveItemForReplace(CEditItem* old, CEditItem* made, SString const& label);
    // Undone by giving the item of that ID the parent it had, parentID.
    void SaveParentLink(long itemID, long parentID, SString const& label);
    // Nothing when nothing is selected.
    void SaveSelectionForModify(SString const& label);
    // Records nothing: deletes clear the ring.
    void SaveSelectionForDelete(SString const& label);
    void SaveTextureForModify(long index, unsigned char const* pixels, long size, SString const& label);
    // Before a command puts another image into the item's material's map
    // slot: undone by giving the slot its image back.
    void SaveMaterialMap(CEditItem* item, long map, SString const& label);

    // "Undo " and the newest label, or "Undo not Available".
    SString GetLastActionString() const;

    // Both drop every state; the count and top stay as they were, so undo
    // does nothing until the next push.
    void ClearUndoBuffer();
    void RemoveFromUndoBuffer(CEditItem* item);
    void RenderUndoBuffer() {}

    long GetCount() const { return m_count; }
    long GetTop() const { return m_top; }
    // Whether undo would restore anything.
    bool CanUndo() const { return m_ring[m_top] != nullptr; }

    // Every push gets the next serial; this is the newest one given.
    long GetPushSerial() const { return m_pushes; }
    // A press, click, key or command that changed nothing leaves no step:
    // where it ends, the states pushed after the serial it began at are
    // dropped, unrestored and newest first, while restoring them would
    // change nothing. The first that would change something stays, and so
    // does everything below it. Returns how many were dropped.
    int WithdrawUnchangedSince(long serial);

private:
    // Out of the ring without being restored; the caller deletes it.
    CUndoState* TakeNewest();

    CUndoState* m_ring[kRingSize] = {};
    long m_serials[kRingSize] = {};
    long m_count = 0;
    long m_top = 0;
    long m_pushes = 0;
};

// The application manager's undo manager; null before it exists.
extern CUndoManager* gpUndoManager;

// A gesture (a press to its release, a key, a menu command) leaves only the
// steps that change something. Its start: the newest push serial, 0 without
// a manager.
long UndoGestureStart();
// Its end: the steps pushed since start that changed nothing go
// (CUndoManager::WithdrawUnchangedSince).
void UndoGestureEnd(long start);
