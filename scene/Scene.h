// CScene: the one scene document. It owns its edit items, in creation and
// load order, holds the selection, hands out unique item IDs, picks, deletes
// and answers the "Scene" listener and the router's "?" roles. The scene tree
// built from the items' group records gives the hierarchy that selection and
// transforms follow.
#pragma once

#include "foundation/Chunk.h"
#include "foundation/SString.h"
#include "render/BitmapFile.h"
#include "scene/Actions.h"
#include "scene/EditItemList.h"
#include "scene/MessageListener.h"
#include "scene/MessageRouter.h"
#include "scene/SceneTree.h"

#include <cstdint>
#include <memory>
#include <unordered_set>
#include <vector>

class CBoundingBox;
class CEditBase;
class CEditCurve;
class CEditItem;
class CRay;
class CSelectContext;

class CScene : public CChunker, public CSMessageListener {
public:
    enum : uint32_t { kChunkID = 0x76726F4D }; // "Morv" in file order

    // Only hits nearer than this pick an item.
    static constexpr float kPickTolerance = 0.1f;

    // The first scene made becomes the one CScene::Get() returns; a second
    // fails an assertion.
    CScene();
    // Empties the scene quietly.
    ~CScene() override;
    CScene(CScene const&) = delete;
    CScene& operator=(CScene const&) = delete;

    static CScene* Get();
    // Handlers that the tools add (selection words, "TransformMask"),
    // offered every command before the scene's own words.
    static ACTIONS<CScene>& SceneActions();

    // -- items ---------------------------------------------------------------
    // Closes the selected item, stores a Copy() of the item at the end of the
    // list and selects the copy; the caller keeps its own. A copy whose ID
    // is missing or already taken gets a new one, so IDs stay unique.
    void AddItem(CEditItem* item);
    // As AddItem, but the scene takes the item itself: no copy, no rebuild,
    // for items too large to copy (a join's mesh).
    void AddNewItem(std::unique_ptr<CEditItem> item);
    // Takes the item itself (not a copy) to the end of the list, its ID as
    // it is; the caller selects it and gives it a unique ID (now, or through
    // a merge's renumbering).
    void AppendItem(CEditItem* item);
    // One above the largest item ID and the largest parent ID an item names;
    // 1 for an empty scene. An ID a parent link still names is never handed
    // out, or the new item would adopt that link's orphans.
    long GetNewUniqueID() const;
    // Puts item (the scene takes it) in old's place in the list and in the
    // selection, and hands old back, out of the scene but whole, for the
    // caller to delete or keep (an undo state that can put it back). Null,
    // with item still the caller's, when old is not in the scene.
    CEditItem* ExchangeItem(CEditItem* old, CEditItem* item);
    CEditItem* LookUpEditItem(long id) const;
    // The first item of that name; null for the empty name or none.
    CEditItem* LookupItemFromName(SString const& name) const;
    // A new item's name: the kind's stem and the next of its running
    // numbers that no item of the scene is named. A document opened or
    // merged, a paste, an undo and the user's own names bring names the
    // count has not reached.
    static SString NewItemName(char const* stem, long& counter);
    long GetNumItems() const { return m_items.GetCount(); }
    CEditItem* GetItem(long index) const { return m_items.GetAt(index); }
    SEditItemList const& GetItems() const { return m_items; }
    bool ContainsItem(CEditItem const* item) const { return item && m_items.Contains(item); }
    // Extends the box by every item below the selection.
    void AddSelectedChildrenToBoundingBox(CBoundingBox* box);
    // World matrices down the tree from the identity.
    void UpdateMatrices();
    // Makes parentID (-1: none) the item's parent. Refused, with a trace,
    // when that parent does not exist or lies at or below the item, which
    // would make the item its own ancestor.
    bool SetParent(CEditItem* item, long parentID);

    // -- selection -----------------------------------------------------------
    // The selection becomes exactly the item; null clears it. A change is
    // drawn where the items that leave it and join it draw.
    void Select(CEditItem* item);
    CEditItem* SelectedItem() const { return m_selection.GetHead(); }
    SEditItemList const& GetSelection() const { return m_selection; }
    // In the selection, or the active curve of a selected item.
    bool IsEditItemSelected(CEditBase const* item) const;
    // Strictly below the selected item in the tree.
    bool IsBelowSelection(CEditItem const* item) const;
    // Asks the selected item to close; one that agrees is deselected.
    void CloseObject();
    // Selects the shown item that passes nearest the ray (nearer than
    // kPickTolerance; the earlier item on a tie), or nothing.
    void SelectEditItem(CRay const& ray);
    // Selects the first shown item whose box centre the context holds.
    void SelectEditItem(CSelectContext const& context);
    bool IsObjSelected() const { return !m_selection.IsEmpty(); }
    bool IsCurveSelected() const { return GetSelectedEditCurve() != nullptr; }
    CEditCurve* GetSelectedEditCurve() const;
    bool IsMeshSelected() const { return SelectedMesh() != nullptr; }
    CEditItem* SelectedMesh() const;
    // The select tool's selecting state: 1 while its drag runs, else 0.
    int32_t GetSelectMode() const;
    bool IsSelecting() const { return GetSelectMode() != 0; }

    // Walks the items that are selected or below the selection (GetNext) or
    // that the editor shows (GetNextVisible); null at the end.
    void StartIterating() { m_cursor = m_items.GetHeadPosition(); }
    CEditItem* GetNext();
    CEditItem* GetNextVisible();

    // -- roles ---------------------------------------------------------------
    // The listener that plays the role now, or null.
    CSMessageListener* GetMessageListener(SCENE_LISTENER role);
    // Makes the router's "?" targets resolve through the scene that exists
    // when they are used (none: no listener).
    static void ResolveRolesThrough(CSMessageRouter& router);

    // -- deleting ------------------------------------------------------------
    // Every delete clears the undo ring first, so no state keeps a pointer
    // to a deleted item.
    // Deletes the selected item, recording a "Delete" state.
    void DeleteObject();
    // Deletes the selection and everything below it, recording one state
    // that puts them all back.
    void DeleteSelection(SString const& label = "Delete");
    // Deletes every item marked EF_DELETE and clears the selection.
    void DeleteFlagged();
    void DeleteByID(long id);
    // Deletes the inactive items other than the selected one.
    void DeleteInactiveObjects();
    // Deletes everything; unless quiet, also resets the views and redraws.
    void EmptyScene(bool quiet);
    // Asks, then empties the scene.
    void Reset();

    // -- merging -------------------------------------------------------------
    // Marks the items present before a merge and records the next free ID.
    void SetMergeTargetFlags();
    // Gives the merged items consecutive new IDs above every present one,
    // with their parent links inside the merge following them.
    void ReIDMergedObjects();
    void ClearMergeTargetFlags();
    // Gives every item that repeats an earlier item's ID a new one (items
    // present before a merge are left to the merge). A file may repeat IDs,
    // and the hierarchy means nothing until they are unique.
    void MakeIDsUnique();
    long GetMergeBaseID() const { return m_mergeBaseID; }

    // -- tree ----------------------------------------------------------------
    // The tree of the current items, rebuilt first when the list changed.
    CSceneTree* GetSceneTree();
    // Rebuilds the tree from the item list, in list order.
    void FillTree();

    // -- file ----------------------------------------------------------------
    // A document is read whole before the scene changes. Items come back one
    // by one: an item whose chunk is damaged is left out and the read goes
    // on after it, and a document cut short keeps the items before the cut;
    // the user is then told what was lost and why. A file that cannot be
    // opened, is no scene document, or of which nothing could be read
    // leaves the scene as it was and gives false.
    enum class ELoad {
        Append, // the document's items go after the present ones
        Open,   // they replace the present ones
        Merge,  // they join the present ones with new IDs above theirs
    };
    // Asks for a document and saves the scene there; a failed save is
    // reported to the user. Cancel does nothing.
    void SaveChunker();
    // Asks for a document and opens it (open) or merges it into the scene;
    // a document that cannot be read is reported and the scene stays.
    void LoadChunker(bool open);
    // Saves the painted textures beside the document, carries the maps
    // that belong to the document from another folder beside it (asking
    // before one replaces a file there), then writes the document itself
    // through a temporary file: a failed save leaves the old document as it
    // was and gives false. So does a No to that question, which writes
    // nothing and sets SaveDeclined.
    bool SaveChunkerFile(SString const& path);
    bool SaveDeclined() const { return m_saveDeclined; }
    // Adds the document's items after the present ones.
    bool LoadChunkerFile(SString const& path);
    bool OpenChunkerFile(SString const& path);
    bool MergeChunkerFile(SString const& path);
    // The same over a file already open for reading. Values the readers
    // had to repair, and objects lost to damage, do not stop a load: the
    // user is told once, after it, what was repaired and what was lost.
    bool LoadDocument(SFile* file, ELoad how);
    bool LoadDocumentFile(SString const& path, ELoad how);

    // What the last document load found.
    struct SLoadReport {
        bool opened = false;       // the file opened for reading
        bool document = false;     // it starts with a scene root chunk
        int objectsRead = 0;       // items that came back
        int objectsLost = 0;       // item chunks that could not be read
        // More that may have been lost: remains in damaged bytes that may
        // repeat a lost object's or be identical objects'.
        int objectsPerhapsLost = 0;
        long long cutShortAt = -1; // the file's length, when the document goes on past it
        long long damagedAt = -1;  // the first damaged chunk's byte
        long long unknownAt = -1;  // the first chunk of a kind no reader knows
        int repairs = 0;           // values repaired in the items that came back
        // The maps the document names that were found neither where it
        // names them nor beside it: their objects show the default maps.
        std::vector<SString> missingMaps;
        // The maps found but not read, with why: their objects show the
        // default maps too.
        std::vector<SUnreadImage> unreadMaps;

        bool Damaged() const { return objectsLost > 0 || cutShortAt >= 0 || damagedAt >= 0; }
        // Why the document was refused: "it is not a Morva document", "it is
        // cut short at byte N", ...; empty when it was read.
        SString RefusalReason() const;
        // What the user is told after a load that lost or repaired
        // something; empty after a clean one.
        SString LossText() const;
    };
    SLoadReport const& GetLastLoadReport() const { return m_lastLoad; }
    // How many values the last document load repaired (0 after a clean one,
    // or when the load was refused).
    int GetLastLoadRepairs() const { return m_lastLoad.repairs; }
    // The message for a document the scene would not open, naming it and
    // saying why.
    SString RefusalText(SString const& path) const;

    // -- chunk ---------------------------------------------------------------
    uint32_t GetChunkID() const override { return kChunkID; }
    uint32_t GetVersion() const override { return 1; }
    void InternalSaveCore(SFile* file) override;
    void InternalRestoreCore(SFile* file) override;
    void InternalSaveSubChunks(SFile* file) override;
    // A new item for an item chunk, appended to the list; anything else
    // (the thumbnail, a stray curve, foreign chunks) is skipped.
    CChunker* GetSubChunkReader(uint32_t id, uint32_t version) override;
    // The thumbnail is read by nobody on purpose.
    bool SkipsSubChunk(uint32_t id) const override;
    // After a load: unique IDs, the tree, a full redraw and a render.
    void PostRestoreAction() override;

    void ExecuteAction(SString const& action, SString const& args) override;
    SString GetListenerID() const override { return "Scene"; }

private:
    // Takes the item out of the list, the selection and the tree, lets
    // nothing keep pointing at it (undo ring, router bindings), then
    // deletes it.
    void DestroyItem(CEditItem* item);
    // Closes the selected item before another is added.
    void CloseSelected();
    // Deletes the item's selected curve, and the item when that was its
    // last; either is one undo step.
    void DeleteSelectedCurve(CEditItem* item);
    // File > Merge...: asks for a document and merges it, one undo step.
    void MergeChunker();
    // Puts the item at the end of the list (a missing or taken ID gets a
    // new one) and selects it.
    void AppendAndSelect(CEditItem* item);
    // What the item draws changed, or it came or goes: the views redraw
    // where it draws (render/FrameDamage.h), all of them where that cannot
    // be bounded; nothing for an item they do not show.
    void DamageDrawing(CEditItem* item);
    // Rebuilds the tree, asks the panels to follow and asks for a render;
    // what the views show each change says itself.
    void Refresh(char const* reason);
    bool IsShown(CEditItem const* item) const;
    // The thumbnail chunk that heads the root's sub-chunks.
    void SaveThumbnail(SFile* file);
    // The tree, rebuilt first when the list changed since it was built.
    CSceneTree& Tree() const;

    SEditItemList m_selection;
    SEditItemList::POSITION m_cursor = SEditItemList::kEnd;
    long m_mergeBaseID = 0;
    SLoadReport m_lastLoad;
    bool m_saveDeclined = false;
    SEditItemList m_items;

    // Derived from the list: kept up to date on use.
    mutable CSceneTree m_tree;
    mutable bool m_treeDirty = false;
    // The items strictly below the selected one: every item asks once a
    // frame, so the answer is kept until the tree or the selection changes.
    mutable std::unordered_set<CEditItem const*> m_below;
    mutable bool m_belowValid = false;
};

extern CScene* gScene;
