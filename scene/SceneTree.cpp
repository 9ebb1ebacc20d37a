/*
 * Arranges a flat list of items into a tree by parent ID, then searches that tree and carries
 * matrices down it. Fill discards the old nodes and either links new ones directly or falls back
 * to AddItem, which uses AddToChildren to find a parent. Walks down the tree, apart from the one
 * in Reset, push children last to first, so nodes come off the stack in pre-order. Deleting a node
 * leaves its item alone, and node pointers returned by the searches are dead after Reset or Fill.
 */
#include "scene/SceneTree.h"

#include "foundation/Trace.h"
#include "scene/EditItem.h"
#include "scene/EditItemList.h"

#include <unordered_map>
#include <utility>
#include <vector>

// Parent chains come from files and can be as long as the item list, so every
// walk keeps its own stack instead of recursing.

CSceneTree::CSceneTree(CEditItem* item) : m_id(item ? item->GetItemID() : -1), m_item(item) {}

CSceneTree::~CSceneTree()
{
    Reset();
}

void CSceneTree::Reset()
{
    std::vector<CSceneTree*> doomed;
    for (CSceneTree* child : m_children)
        doomed.push_back(child);
    m_children.RemoveAll();
    while (!doomed.empty()) {
        CSceneTree* node = doomed.back();
        doomed.pop_back();
        for (CSceneTree* child : node->m_children)
            doomed.push_back(child);
        // Emptying the node before deleting it means the Reset in its destructor finds no
        // children, so destructors do not nest however deep the tree is.
        node->m_children.RemoveAll();
        delete node;
    }
    if (!m_item)
        m_id = -1;
}

void CSceneTree::AddItem(CEditItem* item)
{
    if (!SCHECK(item != nullptr))
        return;
    auto* node = new CSceneTree(item);
    // Adoption comes before the search for a parent, while the new node is still outside the tree.
    // With item 1 under parent 2 already at the root, adding item 2 with parent 1 moves 1 beneath
    // 2. The search for ID 1 then finds nothing reachable, and 2 becomes a root child instead of
    // closing a loop.
    SArray<CSceneTree*, CSceneTree*> kept;
    for (CSceneTree* child : m_children) {
        if (child->m_item && child->m_item->GetParentID() == node->m_id)
            node->m_children.Add(child);
        else
            kept.Add(child);
    }
    m_children.Copy(kept);
    if (!AddToChildren(node))
        m_children.Add(node);
}

bool CSceneTree::AddToChildren(CSceneTree* node)
{
    if (!node || !node->m_item)
        return false;
    long const parentID = node->m_item->GetParentID();
    if (parentID == -1)
        return false;
    std::vector<CSceneTree*> stack{this};
    while (!stack.empty()) {
        CSceneTree* at = stack.back();
        stack.pop_back();
        // The item test keeps the root from matching by its ID. When several nodes share the ID,
        // the first in pre-order takes the child.
        if (at->m_item && at->m_id == parentID) {
            at->m_children.Add(node);
            return true;
        }
        for (long i = at->m_children.GetSize() - 1; i >= 0; --i)
            stack.push_back(at->m_children[i]);
    }
    return false;
}

void CSceneTree::Fill(SEditItemList const& items)
{
    Reset();
    std::unordered_map<long, CEditItem*> byID;
    byID.reserve(static_cast<size_t>(items.GetCount()));
    bool simple = true;
    for (CEditItem* item : items)
        simple = byID.emplace(item->GetItemID(), item).second && simple;
    // Walk each parent chain once: 1 on the current walk, 2 known to end.
    std::unordered_map<CEditItem const*, int> state;
    for (CEditItem* start : items) {
        if (!simple)
            break;
        std::vector<CEditItem*> walk;
        CEditItem* at = start;
        // A walk stops at a chain's end, at an item already marked 2, or at one marked 1, which
        // this same walk has passed. For links 3 to 2 to 1, starting at 1 marks it 2, and a later
        // start at 2 stops as soon as it reaches 1. No item is walked twice, which keeps the check
        // linear.
        while (at && state[at] == 0) {
            state[at] = 1;
            walk.push_back(at);
            auto parent = at->GetParentID() == -1 ? byID.end() : byID.find(at->GetParentID());
            at = parent == byID.end() ? nullptr : parent->second;
        }
        if (at && state[at] == 1)
            simple = false; // a loop
        for (CEditItem* done : walk)
            state[done] = 2;
    }
    // No nodes have been made yet, so insertion starts from the empty root that Reset left.
    if (!simple) {
        for (CEditItem* item : items)
            AddItem(item);
        return;
    }
    // Children in list order under their parents, which is where insertion
    // puts them too.
    std::unordered_map<CEditItem const*, CSceneTree*> nodes;
    nodes.reserve(static_cast<size_t>(items.GetCount()));
    // All nodes exist before any is linked, so an item listed ahead of its parent still finds its
    // holder. Unique IDs also guarantee one node per item here.
    for (CEditItem* item : items)
        nodes[item] = new CSceneTree(item);
    for (CEditItem* item : items) {
        auto parent = item->GetParentID() == -1 ? byID.end() : byID.find(item->GetParentID());
        CSceneTree* holder = parent == byID.end() ? this : nodes[parent->second];
        holder->m_children.Add(nodes[item]);
    }
}

bool CSceneTree::IsParent(CEditItem const* parent, CEditItem const* item, bool inside) const
{
    if (!parent || !item)
        return false;
    // The flag travels with each stack entry, so passing parent on one branch does not affect its
    // siblings.
    std::vector<std::pair<CSceneTree const*, bool>> stack{{this, inside}};
    while (!stack.empty()) {
        auto [at, in] = stack.back();
        stack.pop_back();
        // Tested before parent is, so an item does not count as lying below itself when inside is
        // false.
        if (at->m_item == item)
            return in;
        bool const childIn = in || at->m_item == parent;
        for (long i = at->m_children.GetSize() - 1; i >= 0; --i)
            stack.emplace_back(at->m_children[i], childIn);
    }
    return false;
}

CSceneTree* CSceneTree::FindSceneTreeParent(CEditItem const* item)
{
    if (!item)
        return nullptr;
    std::vector<CSceneTree*> stack{this};
    while (!stack.empty()) {
        CSceneTree* at = stack.back();
        stack.pop_back();
        // Only children are compared, so asking a node for the parent of its own item gives null.
        for (CSceneTree* child : at->m_children)
            if (child->m_item == item)
                return at;
        for (long i = at->m_children.GetSize() - 1; i >= 0; --i)
            stack.push_back(at->m_children[i]);
    }
    return nullptr;
}

CEditItem* CSceneTree::FindParent(CEditItem const* item)
{
    CSceneTree* node = FindSceneTreeParent(item);
    return node ? node->m_item : nullptr;
}

CSceneTree* CSceneTree::FindNode(CEditItem const* item)
{
    // The root's item is null, so a null argument would otherwise match the root.
    if (!item)
        return nullptr;
    std::vector<CSceneTree*> stack{this};
    while (!stack.empty()) {
        CSceneTree* at = stack.back();
        stack.pop_back();
        if (at->m_item == item)
            return at;
        for (long i = at->m_children.GetSize() - 1; i >= 0; --i)
            stack.push_back(at->m_children[i]);
    }
    return nullptr;
}

CSceneTree* CSceneTree::FindSkelRoot(CEditItem const* item, bool inSkeleton)
{
    if (!item)
        return nullptr;
    // The path from this node down to the item's node, depth-first.
    struct Step {
        CSceneTree* node;
        long depth;
    };
    std::vector<CSceneTree*> path;
    std::vector<Step> stack{{this, 0}};
    while (!stack.empty()) {
        Step step = stack.back();
        stack.pop_back();
        // Cuts the path back to the ancestors of this step. After root, A, B, a sibling of A comes
        // off with depth 1, the path shrinks to the root alone, and the sibling is appended.
        path.resize(static_cast<size_t>(step.depth));
        path.push_back(step.node);
        if (step.node->m_item == item) {
            // With inSkeleton true the item's own node is returned, without any poseable test.
            if (inSkeleton)
                return step.node;
            for (CSceneTree* node : path)
                if (node->m_item && node->m_item->Poseable())
                    return node;
            return nullptr;
        }
        for (long i = step.node->m_children.GetSize() - 1; i >= 0; --i)
            stack.push_back({step.node->m_children[i], step.depth + 1});
    }
    return nullptr;
}

void CSceneTree::RecurseFunc(std::function<void(CEditItem*)> const& fn)
{
    if (!fn)
        return;
    std::vector<CSceneTree*> stack{this};
    while (!stack.empty()) {
        CSceneTree* at = stack.back();
        stack.pop_back();
        // fn runs before this node's children are stacked. It must not delete nodes, because raw
        // pointers to later ones are already waiting.
        if (at->m_item)
            fn(at->m_item);
        for (long i = at->m_children.GetSize() - 1; i >= 0; --i)
            stack.push_back(at->m_children[i]);
    }
}

void CSceneTree::PropagateMatrices(CMat4 const* m)
{
    CMat4 identity;
    D3DXMatrixIdentity(&identity);
    std::vector<std::pair<CSceneTree*, CMat4>> stack{{this, m ? *m : identity}};
    while (!stack.empty()) {
        // Copied out, since pop_back destroys the entry. Each entry holds its parent's result, so
        // siblings start from the same matrix.
        auto [at, incoming] = stack.back();
        stack.pop_back();
        CMat4 passed = incoming;
        if (at->m_item) {
            // The pose is the left factor, so it applies first and the parent's matrix after it.
            // On a node below the root, m has to be the world matrix of that node's parent for the
            // results to be world matrices.
            D3DXMatrixMultiply(&passed, &at->m_item->GetPoseMatrix(), &incoming);
            at->m_item->SetWorldMatrix(passed);
        }
        for (long i = at->m_children.GetSize() - 1; i >= 0; --i)
            stack.emplace_back(at->m_children[i], passed);
    }
}
