// The generic octree of the ray tracing objects: items filed by box, split
// to a depth, the parametric ray walk through its leaves in ray order, and
// the walk over every occupied leaf with its integer cell.
#pragma once

#include "foundation/Geometry.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

// Checks that only a programming fault can fail: report and stop.
#define TRACE_FATAL(cond, text)                                                                  \
    do {                                                                                         \
        if (!(cond)) {                                                                           \
            std::fprintf(stderr, "Fatal: %s (%s %d)\n", text, __FILE__, __LINE__);               \
            std::abort();                                                                        \
        }                                                                                        \
    } while (0)

// A stand-in direction component for an exact 0: the walk needs a finite
// parameter along every axis.
constexpr float kOctreeTinyDirection = 1e-9f;
// The mid-plane parameter of an axis the ray never crosses.
constexpr float kOctreeNeverCrossed = 1e9f;

template <class T>
class OctreeNode {
public:
    OctreeNode() = default;
    explicit OctreeNode(AABB3 const& box) : m_box(box), m_centre(box.GetCenter()) {}
    ~OctreeNode()
    {
        if (!m_leaf)
            for (OctreeNode* c : m_children)
                delete c;
    }
    OctreeNode(OctreeNode const&) = delete;
    OctreeNode& operator=(OctreeNode const&) = delete;

    // Splits while holding more than maxItems; remaining counts the levels
    // still allowed below this one.
    template <class Intersector>
    void Subdivide(size_t maxItems, int remaining, Intersector& intersector)
    {
        TRACE_FATAL(remaining > 0, "remaining_subdiv > 0");
        if (m_items.size() <= maxItems)
            return;
        m_leaf = false;
        for (int c = 0; c < 8; ++c) {
            AABB3 box;
            box.min = CVec3(c & 4 ? m_centre.x : m_box.min.x, c & 2 ? m_centre.y : m_box.min.y,
                            c & 1 ? m_centre.z : m_box.min.z);
            box.max = CVec3(c & 4 ? m_box.max.x : m_centre.x, c & 2 ? m_box.max.y : m_centre.y,
                            c & 1 ? m_box.max.z : m_centre.z);
            m_children[c] = new OctreeNode(box);
        }
        for (T const& item : m_items)
            for (OctreeNode* child : m_children)
                if (intersector.Intersect(item, child->m_box))
                    child->m_items.push_back(item);
        m_items.clear();
        m_items.shrink_to_fit();
        if (remaining > 1)
            for (OctreeNode* child : m_children)
                child->Subdivide(maxItems, remaining - 1, intersector);
    }

    AABB3 m_box;
    CVec3 m_centre;
    bool m_leaf = true;
    OctreeNode* m_children[8] = {};
    std::vector<T> m_items;
};

// ----------------------------------------------------------------------------
template <class T>
class MathOctree {
public:
    using Node = OctreeNode<T>;

    MathOctree() : m_root(new Node) {}
    ~MathOctree() { delete m_root; }
    MathOctree(MathOctree const&) = delete;
    MathOctree& operator=(MathOctree const&) = delete;

    Node const* GetRoot() const { return m_root; }

    // Files the item at the root, growing the root's box to hold its box.
    void Insert(T const& item, AABB3 const& box)
    {
        TRACE_FATAL(m_root, "m_root");
        m_root->m_items.push_back(item);
        m_root->m_box.min = CVec3(std::min(m_root->m_box.min.x, box.min.x), std::min(m_root->m_box.min.y, box.min.y),
                                  std::min(m_root->m_box.min.z, box.min.z));
        m_root->m_box.max = CVec3(std::max(m_root->m_box.max.x, box.max.x), std::max(m_root->m_box.max.y, box.max.y),
                                  std::max(m_root->m_box.max.z, box.max.z));
    }

    // The root's box becomes the cube around its centre with its largest
    // extent as edge.
    void MakeSquare()
    {
        TRACE_FATAL(m_root, "m_root");
        AABB3& box = m_root->m_box;
        CVec3 const c = box.GetCenter();
        CVec3 const e = box.max - box.min;
        float const h = std::max(e.x, std::max(e.y, e.z)) * 0.5f;
        box = AABB3(c - CVec3(h, h, h), c + CVec3(h, h, h));
    }

    template <class Intersector>
    void Subdivide(size_t maxItems, int maxSubdiv, Intersector intersector)
    {
        TRACE_FATAL(m_root, "m_root");
        TRACE_FATAL(maxSubdiv >= 0, "max_subdiv >= 0");
        if (maxSubdiv == 0)
            return;
        m_root->m_centre = m_root->m_box.GetCenter();
        m_root->Subdivide(maxItems, maxSubdiv, intersector);
    }

    // Calls visitor.Trace(leaf, tMin, tMax) for the leaves the ray crosses,
    // nearest first, until one answers true; returns whether one did.
    template <class Visitor>
    bool Trace(CVec3 origin, CVec3 direction, Visitor& visitor) const
    {
        TRACE_FATAL(m_root, "m_root");
        AABB3 const& box = m_root->m_box;
        if (box.IsEmpty())
            return false;
        Walk<Visitor> walk{visitor, 0, 0, {}};
        float o[3] = {origin.x, origin.y, origin.z};
        float d[3] = {direction.x, direction.y, direction.z};
        float const lo[3] = {box.min.x, box.min.y, box.min.z};
        float const hi[3] = {box.max.x, box.max.y, box.max.z};
        float t0[3], t1[3];
        for (int axis = 0; axis < 3; ++axis) {
            unsigned const bit = 4u >> axis;
            if (d[axis] == 0.0f) {
                d[axis] = kOctreeTinyDirection;
                walk.zeroMask |= bit;
            } else if (d[axis] < 0.0f) {
                d[axis] = -d[axis];
                o[axis] = lo[axis] + hi[axis] - o[axis];
                walk.mirror |= bit;
            }
            walk.origin[axis] = o[axis];
            t0[axis] = (lo[axis] - o[axis]) / d[axis];
            t1[axis] = (hi[axis] - o[axis]) / d[axis];
        }
        if (std::max(t0[0], std::max(t0[1], t0[2])) >= std::min(t1[0], std::min(t1[1], t1[2])))
            return false;
        return walk.Node(t0, t1, m_root);
    }

    // Calls visitor.Visit(leaf, x, y, z) for each leaf holding items, its
    // cell counted at the leaf's depth.
    template <class Visitor>
    void VolumeVisit(Visitor& visitor) const
    {
        TRACE_FATAL(m_root, "m_root");
        VisitNode(m_root, 0, 0, 0, visitor);
    }

private:
    template <class Visitor>
    static void VisitNode(Node const* node, int32_t x, int32_t y, int32_t z, Visitor& visitor)
    {
        if (node->m_leaf) {
            if (!node->m_items.empty())
                visitor.Visit(node, x, y, z);
            return;
        }
        for (int c = 0; c < 8; ++c)
            VisitNode(node->m_children[c], 2 * x + (c >> 2), 2 * y + ((c >> 1) & 1), 2 * z + (c & 1), visitor);
    }

    // The entry child of a node from its entry and mid parameters.
    static int FirstNode(float const t0[3], float const tm[3])
    {
        int answer = 0;
        if (t0[0] > t0[1] && t0[0] > t0[2]) {  // enters through a yz face
            if (tm[1] < t0[0])
                answer |= 2;
            if (tm[2] < t0[0])
                answer |= 1;
        } else if (t0[1] > t0[2]) {  // an xz face
            if (tm[0] < t0[1])
                answer |= 4;
            if (tm[2] < t0[1])
                answer |= 1;
        } else {  // an xy face
            if (tm[0] < t0[2])
                answer |= 4;
            if (tm[1] < t0[2])
                answer |= 2;
        }
        return answer;
    }

    // The child after leaving through the nearest of three exit planes.
    static int NextNode(float tx, int nx, float ty, int ny, float tz, int nz)
    {
        if (tx < ty)
            return tx < tz ? nx : nz;
        return ty < tz ? ny : nz;
    }

    template <class Visitor>
    struct Walk {
        Visitor& visitor;
        unsigned mirror;
        unsigned zeroMask;
        float origin[3];

        bool Node(float const t0[3], float const t1[3], OctreeNode<T> const* node)
        {
            if (t1[0] < 0.0f || t1[1] < 0.0f || t1[2] < 0.0f)
                return false;
            if (node->m_leaf)
                return visitor.Trace(node, std::max(t0[0], std::max(t0[1], t0[2])),
                                     std::min(t1[0], std::min(t1[1], t1[2])));
            float const centre[3] = {node->m_centre.x, node->m_centre.y, node->m_centre.z};
            float tm[3];
            for (int axis = 0; axis < 3; ++axis) {
                if (zeroMask & (4u >> axis))
                    tm[axis] = origin[axis] < centre[axis] ? kOctreeNeverCrossed : -kOctreeNeverCrossed;
                else
                    tm[axis] = 0.5f * (t0[axis] + t1[axis]);
            }
            int current = FirstNode(t0, tm);
            while (current < 8) {
                // The child's parameters: the lower or upper half per axis.
                float c0[3], c1[3];
                for (int axis = 0; axis < 3; ++axis) {
                    bool const upper = current & (4 >> axis);
                    c0[axis] = upper ? tm[axis] : t0[axis];
                    c1[axis] = upper ? t1[axis] : tm[axis];
                }
                if (Node(c0, c1, node->m_children[current ^ int(mirror)]))
                    return true;
                switch (current) {
                case 0: current = NextNode(tm[0], 4, tm[1], 2, tm[2], 1); break;
                case 1: current = NextNode(tm[0], 5, tm[1], 3, t1[2], 8); break;
                case 2: current = NextNode(tm[0], 6, t1[1], 8, tm[2], 3); break;
                case 3: current = NextNode(tm[0], 7, t1[1], 8, t1[2], 8); break;
                case 4: current = NextNode(t1[0], 8, tm[1], 6, tm[2], 5); break;
                case 5: current = NextNode(t1[0], 8, tm[1], 7, t1[2], 8); break;
                case 6: current = NextNode(t1[0], 8, t1[1], 8, tm[2], 7); break;
                default: current = 8; break;
                }
            }
            return false;
        }
    };

    Node* m_root;
};
