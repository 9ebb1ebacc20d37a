// SArray: a growable array of values; SMap: an ordered map whose keys keep
// their first value.
#pragma once

#include "foundation/SString.h"
#include "foundation/Trace.h"

#include <map>
#include <vector>

// ARG is the type elements are passed in: T& (or T const&) for records,
// T for pointers and numbers. An array of pointers owns nothing.
template <class T, class ARG = T const&>
class SArray {
public:
    SArray() = default;
    SArray(SArray const&) = default;
    SArray(SArray&&) noexcept = default;
    SArray& operator=(SArray const&) = default;
    SArray& operator=(SArray&&) noexcept = default;
    virtual ~SArray() = default;

    long GetSize() const { return static_cast<long>(m_data.size()); }
    long GetCount() const { return GetSize(); }
    long GetUpperBound() const { return GetSize() - 1; }
    bool IsEmpty() const { return m_data.empty(); }
    bool IsValidIndex(long i) const { return i >= 0 && i < GetSize(); }

    // Element access. An index out of range traces and gives a default
    // element that lives outside the array, never memory past its end.
    T& ElementAt(long i)
    {
        if (!SCHECK(IsValidIndex(i)))
            return Dummy();
        return m_data[static_cast<size_t>(i)];
    }
    T const& ElementAt(long i) const { return const_cast<SArray*>(this)->ElementAt(i); }
    T const& GetAt(long i) const { return ElementAt(i); }
    T& operator[](long i) { return ElementAt(i); }
    T const& operator[](long i) const { return ElementAt(i); }
    void SetAt(long i, ARG x)
    {
        if (SCHECK(IsValidIndex(i)))
            m_data[static_cast<size_t>(i)] = x;
    }

    T* GetData() { return m_data.data(); }
    T const* GetData() const { return m_data.data(); }

    long Add(ARG x)
    {
        m_data.push_back(x);
        return GetSize() - 1;
    }

    // Grows the array to i + 1 elements when needed, then assigns at i.
    T* SetAtGrow(long i, ARG x)
    {
        if (!SCHECK(i >= 0))
            return nullptr;
        if (i >= GetSize())
            m_data.resize(static_cast<size_t>(i) + 1);
        m_data[static_cast<size_t>(i)] = x;
        return &m_data[static_cast<size_t>(i)];
    }

    void InsertAt(long i, ARG x, long count = 1)
    {
        if (!SCHECK(i >= 0 && i <= GetSize() && count >= 0))
            return;
        m_data.insert(m_data.begin() + i, static_cast<size_t>(count), x);
    }

    // Erases count elements from i on; a range past the end changes nothing.
    void RemoveAt(long i, long count = 1)
    {
        if (!SCHECK(i >= 0 && count >= 0 && i + count <= GetSize()))
            return;
        m_data.erase(m_data.begin() + i, m_data.begin() + i + count);
    }

    void RemoveAll() { m_data.clear(); }
    void SetSize(long n)
    {
        if (SCHECK(n >= 0))
            m_data.resize(static_cast<size_t>(n));
    }
    // Room for n elements without moving them; the size stays.
    void Reserve(long n)
    {
        if (SCHECK(n >= 0))
            m_data.reserve(static_cast<size_t>(n));
    }

    void Copy(SArray const& src)
    {
        if (&src == this)
            return;
        m_data.resize(src.m_data.size());
        for (size_t i = 0; i < m_data.size(); ++i)
            m_data[i] = src.m_data[i];
    }
    long Append(SArray const& src)
    {
        long first = GetSize();
        m_data.insert(m_data.end(), src.m_data.begin(), src.m_data.end());
        return first;
    }

    typename std::vector<T>::iterator begin() { return m_data.begin(); }
    typename std::vector<T>::iterator end() { return m_data.end(); }
    typename std::vector<T>::const_iterator begin() const { return m_data.begin(); }
    typename std::vector<T>::const_iterator end() const { return m_data.end(); }
    std::vector<T>& Vector() { return m_data; }
    std::vector<T> const& Vector() const { return m_data; }

private:
    static T& Dummy()
    {
        static T dummy{};
        dummy = T{};
        return dummy;
    }

    std::vector<T> m_data;
};

// Keys are ordered by their own operator<, byte-wise for SString.
template <class KEY, class ARG_KEY, class VALUE, class ARG_VALUE>
class SMap {
public:
    bool Lookup(ARG_KEY key, VALUE& value) const
    {
        auto it = m_map.find(KEY(key));
        if (it == m_map.end())
            return false;
        value = it->second;
        return true;
    }

    // Inserts only when the key is absent: a key keeps its first value.
    void SetAt(ARG_KEY key, ARG_VALUE value) { m_map.emplace(KEY(key), value); }

    bool RemoveKey(ARG_KEY key) { return m_map.erase(KEY(key)) > 0; }
    void RemoveAll() { m_map.clear(); }
    long GetCount() const { return static_cast<long>(m_map.size()); }
    bool IsEmpty() const { return m_map.empty(); }

    typename std::map<KEY, VALUE>::iterator begin() { return m_map.begin(); }
    typename std::map<KEY, VALUE>::iterator end() { return m_map.end(); }
    typename std::map<KEY, VALUE>::const_iterator begin() const { return m_map.begin(); }
    typename std::map<KEY, VALUE>::const_iterator end() const { return m_map.end(); }
    std::map<KEY, VALUE>& Map() { return m_map; }

private:
    std::map<KEY, VALUE> m_map;
};
