// A uniform grid over a box, its cells hashed into buckets that chain the
// items filed there, and the walk through the cells a ray segment crosses,
// from the segment's far end back to its origin.
#pragma once

#include "foundation/Geometry.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <deque>
#include <vector>

// Cells the walks have entered; statistics only.
extern uint32_t g_NUM_CELLS;

// A cell address.
struct SPoint3 {
    int32_t x = 0, y = 0, z = 0;

    bool operator==(SPoint3 const& o) const { return x == o.x && y == o.y && z == o.z; }
    bool operator!=(SPoint3 const& o) const { return !(*this == o); }
};

// One filed item and the next node of its bucket's chain.
template <class T>
struct CHashItem {
    T* item = nullptr;
    CHashItem* next = nullptr;
};

// The smallest cell size for a grid whose coordinates reach `magnitude`:
// a flat or one-point box still gets cells that a step can leave.
float MinCellSize(float magnitude);

template <class T>
class CHashMap {
public:
    // Buckets never exceed this, whatever the divisions.
    static constexpr long kMaxBuckets = 512000;

    CHashMap() = default;
    ~CHashMap() = default;
    CHashMap(CHashMap const&) = delete;
    CHashMap& operator=(CHashMap const&) = delete;

    // n divisions along the box's longest extent; cubic cells. Existing
    // chains stay.
    void SetSize(CBoundingBox const& box, long n)
    {
        m_Bounds = box;
        m_N = int32_t(std::clamp<long>(n, 1, 1024));
        CVec3 const extent = box.IsEmpty() ? CVec3() : box.max - box.min;
        float const longest = std::max(std::max(extent.x, extent.y), extent.z);
        float const magnitude = box.IsEmpty() ? 0.0f
                                              : std::max({std::fabs(box.min.x), std::fabs(box.min.y),
                                                          std::fabs(box.min.z), std::fabs(box.max.x),
                                                          std::fabs(box.max.y), std::fabs(box.max.z)});
        m_CellSize = std::max(longest / float(m_N), MinCellSize(magnitude));
        long const cells = long(m_N) * m_N * m_N;
        m_Buckets.resize(size_t(std::min(cells, kMaxBuckets)), nullptr);
    }

    // The cell holding p, clamped into the grid: points on or past the far
    // faces belong to the last cell, and no conversion sees a huge value.
    SPoint3 GetPointFromVector(CVec3 const& p) const
    {
        return {Axis(p.x, m_Bounds.min.x), Axis(p.y, m_Bounds.min.y), Axis(p.z, m_Bounds.min.z)};
    }

    // A bucket index in range for any cell, inside the grid or not.
    long GetHashValue(SPoint3 const& c) const
    {
        int64_t const n = m_N, buckets = int64_t(m_Buckets.size());
        if (buckets == 0)
            return 0;
        int64_t const h = ((std::abs(int64_t(c.x)) * n + c.y) * n + c.z) % buckets;
        return long(h < 0 ? h + buckets : h);
    }

    CHashItem<T>* GetAt(SPoint3 const& c) const
    {
        return m_Buckets.empty() ? nullptr : m_Buckets[size_t(GetHashValue(c))];
    }

    // Files the item at the head of the cell's chain.
    void AddAt(SPoint3 const& c, T* item)
    {
        if (m_Buckets.empty())
            return;
        CHashItem<T>*& head = m_Buckets[size_t(GetHashValue(c))];
        m_Nodes.push_back(CHashItem<T>{item, head});
        head = &m_Nodes.back();
    }

    // Files the item in every cell the box overlaps.
    void AddAt(CBoundingBox const& box, T* item)
    {
        SPoint3 const lo = GetPointFromVector(box.min), hi = GetPointFromVector(box.max);
        for (int32_t x = lo.x; x <= hi.x; ++x)
            for (int32_t y = lo.y; y <= hi.y; ++y)
                for (int32_t z = lo.z; z <= hi.z; ++z)
                    AddAt(SPoint3{x, y, z}, item);
    }

    // Lays every chain out contiguously, in chain order, so a walk reads
    // its cells' items from consecutive memory.
    void Compact()
    {
        std::deque<CHashItem<T>> packed;
        for (CHashItem<T>*& head : m_Buckets) {
            CHashItem<T>* previous = nullptr;
            for (CHashItem<T>* node = head; node; node = node->next) {
                packed.push_back(CHashItem<T>{node->item, nullptr});
                if (previous)
                    previous->next = &packed.back();
                else
                    head = &packed.back();
                previous = &packed.back();
            }
        }
        m_Nodes.swap(packed);
    }

    // Frees every node; the bucket count stays.
    void ClearAll()
    {
        std::fill(m_Buckets.begin(), m_Buckets.end(), nullptr);
        m_Nodes.clear();
    }

    float GetCellSize() const { return m_CellSize; }
    int32_t GetDivisions() const { return m_N; }
    CBoundingBox const& GetBounds() const { return m_Bounds; }
    size_t GetNodeCount() const { return m_Nodes.size(); }
    // The far corner of the grid: the cells reach past the bounds on their
    // shorter axes.
    CVec3 GetGridMax() const
    {
        float const side = m_CellSize * float(m_N);
        return m_Bounds.min + CVec3(side, side, side);
    }

protected:
    int32_t Axis(float v, float lo) const
    {
        float const f = (v - lo) / m_CellSize;
        if (!(f > 0.0f))  // also NaN
            return 0;
        return f >= float(m_N - 1) ? m_N - 1 : int32_t(f);
    }

    std::vector<CHashItem<T>*> m_Buckets;
    float m_CellSize = 1.0f;
    int32_t m_N = 0;
    CBoundingBox m_Bounds;  // grown by the items before SetSize

private:
    std::deque<CHashItem<T>> m_Nodes;
};

// One walk through the cells along a ray segment, from the far end back to
// the origin, giving the items filed in each cell in chain order. The
// segment is clipped to the grid first, so the walk enters at most the
// cells of one pass through the grid, whatever the ray's length.
template <class T>
class CHashMapRayIter {
public:
    CHashMapRayIter(CHashMap<T> const* map, CRay const& ray, float length)
        : m_Map(map), m_Ray(ray), m_T(length)
    {
        if (!map || map->GetDivisions() < 1 || !std::isfinite(length) || !IsFinite(ray.origin) ||
            !IsFinite(ray.direction) || !Clip(length))
            return;
        m_Cell = map->GetPointFromVector(ray.origin + ray.direction * m_T);
        m_Node = map->GetAt(m_Cell);
        m_Live = true;
    }

    // The next item, or null at the end of the walk. new_cell is set when
    // the walk moved on to another cell to find it.
    T* GetNext(bool* newCell)
    {
        if (m_Node)
            return Take();
        *newCell = true;
        while (m_Live && Step()) {
            m_Node = m_Map->GetAt(m_Cell);
            if (m_Node)
                return Take();
        }
        m_Live = false;
        return nullptr;
    }

    // The cell the walk is in and the ray parameter where it entered it
    // (coming from the far end).
    SPoint3 GetCell() const { return m_Cell; }
    float GetT() const { return m_T; }
    bool IsLive() const { return m_Live; }

    // Moves to the next cell towards the origin; false when the segment
    // leaves the grid or passes its origin.
    bool Step()
    {
        if (!m_Live)
            return false;
        float const s = m_Map->GetCellSize();
        CVec3 const& lo = m_Map->GetBounds().min;
        float const o[3] = {m_Ray.origin.x, m_Ray.origin.y, m_Ray.origin.z};
        float const m[3] = {lo.x, lo.y, lo.z};
        float const d[3] = {m_Ray.direction.x, m_Ray.direction.y, m_Ray.direction.z};
        int32_t* const c[3] = {&m_Cell.x, &m_Cell.y, &m_Cell.z};
        int best = -1;
        float bestT = -VERY_HIGH;
        int step = 0;
        for (int a = 0; a < 3; ++a) {
            if (d[a] == 0.0f)
                continue;
            // The parameter where the ray enters this cell through this
            // axis's face, walking backwards.
            int32_t const face = d[a] > 0.0f ? *c[a] : *c[a] + 1;
            // Divided, not multiplied by a reciprocal, which a tiny
            // component would turn into infinity and then NaN.
            float const t = (float(face) * s + m[a] - o[a]) / d[a];
            if (best < 0 || t > bestT) {
                best = a;
                bestT = t;
                step = d[a] > 0.0f ? -1 : 1;
            }
        }
        if (best < 0 || bestT < 0.0f) {
            m_Live = false;
            return false;
        }
        int32_t const next = *c[best] + step;
        if (next < 0 || next >= m_Map->GetDivisions()) {
            m_Live = false;
            return false;
        }
        *c[best] = next;
        m_T = bestT;
        ++g_NUM_CELLS;
        return true;
    }

private:
    T* Take()
    {
        T* item = m_Node->item;
        m_Node = m_Node->next;
        return item;
    }

    // Narrows [0, length] to the part inside the grid; false when none is.
    bool Clip(float length)
    {
        // Widened a little, so a surface on the bounds' faces is never
        // clipped away by rounding; the cells are clamped anyway.
        float const slack = m_Map->GetCellSize() * 1e-3f;
        CVec3 const& bmin = m_Map->GetBounds().min;
        CVec3 const& bmax = m_Map->GetBounds().max;
        CVec3 const gmax = m_Map->GetGridMax();
        CVec3 const lo = bmin - CVec3(slack, slack, slack);
        CVec3 const hi = CVec3(std::max(gmax.x, bmax.x), std::max(gmax.y, bmax.y), std::max(gmax.z, bmax.z)) +
                         CVec3(slack, slack, slack);
        float const o[3] = {m_Ray.origin.x, m_Ray.origin.y, m_Ray.origin.z};
        float const d[3] = {m_Ray.direction.x, m_Ray.direction.y, m_Ray.direction.z};
        float const l[3] = {lo.x, lo.y, lo.z}, h[3] = {hi.x, hi.y, hi.z};
        float tNear = 0.0f, tFar = length;
        for (int a = 0; a < 3; ++a) {
            if (d[a] == 0.0f) {
                if (o[a] < l[a] || o[a] > h[a])
                    return false;
                continue;
            }
            float t0 = (l[a] - o[a]) / d[a], t1 = (h[a] - o[a]) / d[a];
            if (t0 > t1)
                std::swap(t0, t1);
            tNear = std::max(tNear, t0);
            tFar = std::min(tFar, t1);
        }
        if (!(tNear <= tFar))
            return false;
        m_T = tFar;
        return true;
    }

    CHashMap<T> const* m_Map;
    CHashItem<T>* m_Node = nullptr;
    SPoint3 m_Cell;
    CRay m_Ray;
    float m_T;  // where the walk entered the current cell
    bool m_Live = false;
};
