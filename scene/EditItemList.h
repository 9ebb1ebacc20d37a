// SEditItemList: an ordered list of edit-item pointers. It never owns the
// items: destroying or emptying it leaves them alone.
//
// Positions are indices, so a position kept across a removal stays safe to
// use (it may skip or repeat an item, never reach freed memory). kEnd is the
// position past the last item and the answer of Find for an absent item.
#pragma once

#include <algorithm>
#include <vector>

class CEditItem;

class SEditItemList {
public:
    using POSITION = long;
    static constexpr POSITION kEnd = -1;

    long GetCount() const { return static_cast<long>(m_items.size()); }
    bool IsEmpty() const { return m_items.empty(); }

    // Null for an empty list.
    CEditItem* GetHead() const { return m_items.empty() ? nullptr : m_items.front(); }
    CEditItem* GetTail() const { return m_items.empty() ? nullptr : m_items.back(); }
    // Null outside the list.
    CEditItem* GetAt(long index) const
    {
        return index >= 0 && index < GetCount() ? m_items[static_cast<size_t>(index)] : nullptr;
    }

    POSITION GetHeadPosition() const { return m_items.empty() ? kEnd : 0; }
    // The item at pos, and pos moves to the next one (kEnd after the last).
    // A position outside the list gives null and becomes kEnd.
    CEditItem* GetNext(POSITION& pos) const
    {
        CEditItem* item = GetAt(pos);
        pos = item && pos + 1 < GetCount() ? pos + 1 : kEnd;
        return item;
    }
    // Linear search; kEnd when absent.
    POSITION Find(CEditItem const* item) const
    {
        auto it = std::find(m_items.begin(), m_items.end(), item);
        return it == m_items.end() ? kEnd : static_cast<POSITION>(it - m_items.begin());
    }
    bool Contains(CEditItem const* item) const { return Find(item) != kEnd; }

    void AddTail(CEditItem* item) { m_items.push_back(item); }
    // Null for an empty list.
    CEditItem* RemoveHead()
    {
        if (m_items.empty())
            return nullptr;
        CEditItem* item = m_items.front();
        m_items.erase(m_items.begin());
        return item;
    }
    void RemoveAt(POSITION pos)
    {
        if (pos >= 0 && pos < GetCount())
            m_items.erase(m_items.begin() + pos);
    }
    // Removes the first entry of the item; false when it is absent.
    bool Remove(CEditItem const* item)
    {
        POSITION pos = Find(item);
        RemoveAt(pos);
        return pos != kEnd;
    }
    // Puts item in place of the entry at pos.
    void SetAt(POSITION pos, CEditItem* item)
    {
        if (pos >= 0 && pos < GetCount())
            m_items[static_cast<size_t>(pos)] = item;
    }
    void RemoveAll() { m_items.clear(); }

    std::vector<CEditItem*>::const_iterator begin() const { return m_items.begin(); }
    std::vector<CEditItem*>::const_iterator end() const { return m_items.end(); }

private:
    std::vector<CEditItem*> m_items;
};
