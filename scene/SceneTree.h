// CSceneTree: the item hierarchy, built from the items' group records. A
// node holds an item ID, the item (null for the root, whose ID is -1) and its
// child nodes, which it owns.
//
// Building by insertion cannot make a cycle: a node joins the tree only under
// a node that is already there, so parent links that loop (from a damaged
// file) end up as root children instead.
#pragma once

#include "foundation/Matrix.h"
#include "foundation/SArray.h"

#include <functional>

class CEditItem;
class SEditItemList;

class CSceneTree {
public:
    // The root: ID -1, no item.
    CSceneTree() = default;
    explicit CSceneTree(CEditItem* item);
    ~CSceneTree();
    CSceneTree(CSceneTree const&) = delete;
    CSceneTree& operator=(CSceneTree const&) = delete;

    // Back to a bare root: ID -1, no item, no children.
    void Reset();

    // Adds the item: existing root children whose parent ID is the item's ID
    // move under it (in order), then the first node (depth-first) with the
    // item's parent ID takes it as its last child; with none it becomes the
    // root's last child. Called on the root.
    void AddItem(CEditItem* item);
    // Offers the node to this subtree: true when a node with the node's
    // parent ID took it.
    bool AddToChildren(CSceneTree* node);
    // Reset, then AddItem for each item in list order. The usual case, IDs
    // unique and no parent loop, is built straight from the parent links in
    // linear time; it gives the same tree.
    void Fill(SEditItemList const& items);

    // Whether item lies strictly below parent. inside says whether the walk
    // has already passed parent's node; call with false on the root.
    bool IsParent(CEditItem const* parent, CEditItem const* item, bool inside) const;
    // The item of the node whose child holds the item; null when that is
    // the root or the item is not in the tree.
    CEditItem* FindParent(CEditItem const* item);
    // The node whose child holds the item, or null.
    CSceneTree* FindSceneTreeParent(CEditItem const* item);
    // The node of the item, or null.
    CSceneTree* FindNode(CEditItem const* item);
    // The outermost poseable node on the path from this node to the item;
    // null when none lies on it. Call with false on the root.
    CSceneTree* FindSkelRoot(CEditItem const* item, bool inSkeleton);
    // Calls fn on this node's item (when it has one), then on each child's
    // subtree, pre-order.
    void RecurseFunc(std::function<void(CEditItem*)> const& fn);
    // world = pose * incoming for every item; the root passes m on unchanged.
    void PropagateMatrices(CMat4 const* m);

    long GetID() const { return m_id; }
    CEditItem* GetItem() const { return m_item; }
    long GetNumChildren() const { return m_children.GetSize(); }
    CSceneTree* GetChild(long i) const { return m_children.IsValidIndex(i) ? m_children[i] : nullptr; }

private:
    long m_id = -1;
    CEditItem* m_item = nullptr;
    SArray<CSceneTree*, CSceneTree*> m_children;
};
