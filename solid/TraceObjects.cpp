// The octree of bounded objects and the reference triangle tests.
#include "solid/TraceMesh.h"

#include <algorithm>
#include <cmath>

// ----------------------------------------------------------------------------
struct Octree::octree_test_visitor {
    Ray const& ray;

    // Returning true ends the query at the first object hit, whichever it is, since a yes or no
    // needs no nearest one. No mailbox is used here: an object lying in several leaves may be
    // tested again, which costs time but cannot change the answer.
    bool Trace(OctreeNode<IBoundedObject const*> const* leaf, float, float)
    {
        for (IBoundedObject const* object : leaf->m_items)
            if (const_cast<IBoundedObject*>(object)->Intersect(ray, nullptr))
                return true;
        return false;
    }
};

// Keeps the nearest hit in best across the leaves of one walk. An object can span several leaves,
// so the ray's id is stamped on it after its test and later leaves skip it.
struct Octree::octree_full_visitor {
    Ray const& ray;
    Hit* best;
    bool found = false;

    bool Trace(OctreeNode<IBoundedObject const*> const* leaf, float tMin, float tMax)
    {
        for (IBoundedObject const* item : leaf->m_items) {
            auto* object = const_cast<IBoundedObject*>(item);
            // Ray ids repeat once their counter wraps, so a stamp left from before the wrap could
            // equal the current id and hide the object. It is forgotten first.
            if (object->m_wraps_seen != Ray::m_wraps) {
                object->m_last_ray_id = -1;
                object->m_wraps_seen = Ray::m_wraps;
            }
            if (object->m_last_ray_id == int32_t(ray.id))
                continue;
            // A fresh record for each object, so a miss or a farther hit leaves best untouched.
            Hit hit;
            if (object->Intersect(ray, &hit) && hit.t < best->t) {
                *best = hit;
                found = true;
            }
            object->m_last_ray_id = int32_t(ray.id);
        }
        // A spanning object may be hit beyond this leaf, where a later leaf could still hold
        // something nearer. With a leaf covering t 2 to 4, a hit at 3 ends the walk; one at 5
        // stays in best and the walk goes on.
        return found && best->t >= tMin && best->t <= tMax;
    }
};

// No shader is set: Intersect hands on the Hit records of its objects unchanged.
Octree::Octree(int32_t maxItems, int32_t maxSubdiv, IntersectionMask mask)
    : IBoundedObject(nullptr, mask), m_max_items(maxItems), m_max_subdiv(maxSubdiv)
{
}

Octree::~Octree() { delete m_octree; }

void Octree::Insert(IBoundedObject* object)
{
    TRACE_FATAL(object, "object");
    // A new object counts towards the box and the octree only from the next Finalize.
    m_objects.push_back(object);
}

void Octree::Finalize()
{
    m_object_count = 0;
    for (IBoundedObject* object : m_objects) {
        // Must come before GetAABB and GetObjectCount are read below: a mesh or a nested octree
        // settles its box, and the latter its count, only in its own Finalize.
        object->Finalize();
        m_object_count += object->GetObjectCount();
    }
    // Up to 7 objects stay a plain list that Intersect loops over.
    if (m_objects.size() < 8) {
        TRACE_FATAL(!m_octree, "m_octree == 0");
        m_box.Invalidate();
        for (IBoundedObject* object : m_objects) {
            AABB3 const b = object->GetAABB();
            m_box.Include(b.min);
            m_box.Include(b.max);
        }
        return;
    }
    delete m_octree;
    m_octree = new MathOctree<IBoundedObject const*>;
    for (IBoundedObject* object : m_objects)
        m_octree->Insert(object, object->GetAABB());
    // Negative limits become 0; cast straight to size_t, -1 would turn into a huge item limit.
    m_octree->Subdivide(size_t(std::max(0, m_max_items)), std::max(0, m_max_subdiv), object_voxel_intersector());
    m_box = m_octree->GetRoot()->m_box;
}

bool Octree::Intersect(Ray const& ray, Hit* hit)
{
    // A mask of 2 lets CAMERA rays (2) in and turns LIGHT rays (8) away, as 8 & 2 is 0; a mask of
    // 10 takes both.
    if (!(ray.type & m_mask))
        return false;
    if (!hit) {
        if (m_octree) {
            octree_test_visitor visitor{ray};
            return m_octree->Trace(ray.origin, ray.direction, visitor);
        }
        for (IBoundedObject* object : m_objects)
            if (object->Intersect(ray, nullptr))
                return true;
        return false;
    }
    Hit best;
    best.t = kNoHit;
    bool found = false;
    if (m_octree) {
        octree_full_visitor visitor{ray, &best};
        m_octree->Trace(ray.origin, ray.direction, visitor);
        // Taken from the visitor, not from Trace's result, because the visitor returns false even
        // with a hit in hand when that hit lies outside the current leaf.
        found = visitor.found;
    } else {
        for (IBoundedObject* object : m_objects) {
            Hit candidate;
            if (object->Intersect(ray, &candidate) && candidate.t < best.t) {
                best = candidate;
                found = true;
            }
        }
    }
    // On a miss the caller's record is left as it was.
    if (found)
        *hit = best;
    return found;
}

void Octree::Annotate(ICamera* camera, Framebuffer* frame)
{
    // Goes through the list, not the tree, so an object spanning several leaves is annotated once.
    for (IBoundedObject* object : m_objects)
        object->Annotate(camera, frame);
}

bool Octree::object_voxel_intersector::Intersect(IBoundedObject const* object, AABB3 const& box) const
{
    TRACE_FATAL(object, "object");
    // A box with no thickness on the plane between two cells would overlap neither, so GetAABB
    // must return one with some volume.
    AABB3 const b = object->GetAABB();
    // Boxes that only touch do not overlap.
    return !(b.min.x >= box.max.x || box.min.x >= b.max.x || b.min.y >= box.max.y || box.min.y >= b.max.y ||
             b.min.z >= box.max.z || box.min.z >= b.max.z);
}

// ----------------------------------------------------------------------------
namespace {

// Determinants this small are taken for a ray in the triangle's plane.
constexpr double kReferenceEpsilon = 0.000001;

template <class R>
void Sub(R out[3], R const a[3], R const b[3])
{
    for (int i = 0; i < 3; ++i)
        out[i] = a[i] - b[i];
}

// out must not be a or b: out[0] is written before a[0] and b[0] are last read.
template <class R>
void CrossOf(R out[3], R const a[3], R const b[3])
{
    out[0] = a[1] * b[2] - a[2] * b[1];
    out[1] = a[2] * b[0] - a[0] * b[2];
    out[2] = a[0] * b[1] - a[1] * b[0];
}

template <class R>
R DotOf(R const a[3], R const b[3])
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

// Divides once the determinant is known: the first test and the double one.
// rejects says which determinants mean "parallel".
template <class R, class Rejects>
int DividingTest(R const orig[3], R const dir[3], R const v0[3], R const v1[3], R const v2[3], R* t, R* u, R* v,
                 Rejects rejects)
{
    // Example: origin (0.25, 0.5, -2), direction (0, 0, 1), corners (0, 0, 0), (1, 0, 0), (0, 1,
    // 0). p is (-1, 0, 0), det -1, q (0, -2, -0.5), which gives u 0.25, v 0.5 and t 2.
    R e1[3], e2[3], p[3], s[3], q[3];
    Sub(e1, v1, v0);
    Sub(e2, v2, v0);
    CrossOf(p, dir, e2);
    R const det = DotOf(e1, p);
    if (rejects(det))
        return 0;
    R const inv = R(1) / det;
    Sub(s, orig, v0);
    *u = DotOf(s, p) * inv;
    if (*u < 0 || *u > 1)
        return 0;
    CrossOf(q, s, e1);
    *v = DotOf(dir, q) * inv;
    if (*v < 0 || *u + *v > 1)
        return 0;
    *t = DotOf(e2, q) * inv;
    // The sign of t is not tested: a triangle behind the origin also returns 1, with a negative t.
    return 1;
}

// Where the signed tests take the reciprocal of the determinant.
enum class EDivide { AtEnd, BeforeBounds, AfterCross };

// Bounds checked against the determinant's sign, no division until needed.
int SignedTest(float const orig[3], float const dir[3], float const v0[3], float const v1[3], float const v2[3],
               float* t, float* u, float* v, EDivide when)
{
    float e1[3], e2[3], p[3], s[3], q[3];
    Sub(e1, v1, v0);
    Sub(e2, v2, v0);
    CrossOf(p, dir, e2);
    float const det = DotOf(e1, p);
    // det scales with both edges and the direction, so the limit is not relative: a unit ray
    // square on to a triangle with two perpendicular edges of 0.0005 has |det| 2.5e-7 and is
    // rejected.
    if (std::fabs(det) <= float(kReferenceEpsilon))
        return 0;
    Sub(s, orig, v0);
    float inv = when == EDivide::AtEnd ? 0.0f : 1.0f / det;
    CrossOf(q, s, e1);
    if (when == EDivide::AfterCross)
        inv = 1.0f / det;
    *u = DotOf(s, p);
    *v = DotOf(dir, q);
    // u and v are still multiplied by det here, so a negative det flips every comparison. In the
    // example above det is -1, u -0.25 and v -0.5: neither is above 0 and their sum, -0.75, is not
    // below -1, so it is a hit. A rejected ray leaves these undivided values in the outputs.
    if (det > 0.0f ? (*u < 0.0f || *u > det || *v < 0.0f || *u + *v > det)
                   : (*u > 0.0f || *u < det || *v > 0.0f || *u + *v < det))
        return 0;
    if (when == EDivide::AtEnd)
        inv = 1.0f / det;
    *t = DotOf(e2, q) * inv;
    *u *= inv;
    *v *= inv;
    return 1;
}

} // namespace

int intersect_triangle(float const orig[3], float const dir[3], float const vert0[3], float const vert1[3],
                       float const vert2[3], float* t, float* u, float* v)
{
    return DividingTest(orig, dir, vert0, vert1, vert2, t, u, v, [](float det) { return det == 0.0f; });
}

int intersect_triangle1(float const orig[3], float const dir[3], float const vert0[3], float const vert1[3],
                        float const vert2[3], float* t, float* u, float* v)
{
    return SignedTest(orig, dir, vert0, vert1, vert2, t, u, v, EDivide::AtEnd);
}

int intersect_triangle2(float const orig[3], float const dir[3], float const vert0[3], float const vert1[3],
                        float const vert2[3], float* t, float* u, float* v)
{
    return SignedTest(orig, dir, vert0, vert1, vert2, t, u, v, EDivide::BeforeBounds);
}

int intersect_triangle3(float const orig[3], float const dir[3], float const vert0[3], float const vert1[3],
                        float const vert2[3], float* t, float* u, float* v)
{
    return SignedTest(orig, dir, vert0, vert1, vert2, t, u, v, EDivide::AfterCross);
}

int intersect_triangle(double const orig[3], double const dir[3], double const vert0[3], double const vert1[3],
                       double const vert2[3], double* t, double* u, double* v)
{
    return DividingTest(orig, dir, vert0, vert1, vert2, t, u, v,
                        [](double det) { return std::fabs(det) < kReferenceEpsilon; });
}
