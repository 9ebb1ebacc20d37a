/*
 * Answers ray queries against a triangle mesh: the nearest hit with its surface data, or just
 * whether something lies within a distance. Triangles are appended first; Finalize then builds an
 * octree of pointers into their array, unless the mesh is small enough to test one by one.
 * Intersect and Occluded walk the tree through visitors that decide when to stop. Nearest-hit
 * walks stamp the triangles with the ray's id, so a query writes to the mesh, and the stamps
 * depend on how Ray hands out ids.
 */
#include "solid/TraceMesh.h"

#include "foundation/SimpleVertex.h"
#include "scene/TriMesh.h"

#include <algorithm>
#include <cmath>

uint32_t g_tested_intersections = 0;
uint32_t g_intersections_found = 0;

uint32_t Ray::m_next_id = 1;
uint32_t Ray::m_wraps = 0;

// Ids run from 1 and skip 0, which CheckStampWrap uses for an unstamped triangle. After 0xFFFFFFFF
// comes 1 again, and m_wraps goes up by one.
uint32_t Ray::NextId()
{
    uint32_t const id = m_next_id++;
    if (m_next_id == 0) {
        m_next_id = 1;
        ++m_wraps;
    }
    return id;
}

CVec3 Ray::GetPointAt(float t) const
{
    TRACE_FATAL(t >= 0.0f, "t >= 0.0");
    return origin + direction * t;
}

void Hit::ExtractIntersection(Ray const& ray, CVec3* point, CVec3* geometric, CVec3* shading) const
{
    if (point)
        *point = ray.GetPointAt(t);
    if (geometric)
        *geometric = Dot(geometricNormal, ray.direction) > 0.0f ? -geometricNormal : geometricNormal;
    // Turned by its own dot product, not the geometric normal's, and normalised because a blend of
    // unit normals comes out shorter than 1.
    if (shading)
        *shading = Normalised(Dot(shadingNormal, ray.direction) > 0.0f ? -shadingNormal : shadingNormal);
}

namespace {

// A texture coordinate wrapped into [0, 1). A tiny negative value plus 1
// rounds to 1, which is 0 again.
float WrapUnit(float x)
{
    // fmod keeps the sign: -1.25 gives -0.25, then 0.75. Infinity and NaN end as 0.
    float r = std::fmod(x, 1.0f);
    if (r < 0.0f)
        r += 1.0f;
    return r >= 1.0f || !std::isfinite(r) ? 0.0f : r;
}

CVec3 Blend(CVec3 const& a, CVec3 const& b, CVec3 const& c, float u, float v)
{
    // The weights add up to 1: u = 0.25 and v = 0.5 leave 0.25 for corner a.
    return a * (1.0f - u - v) + b * u + c * v;
}

// The mesh's two query modes, over any sequence of triangles.
struct SNearest {
    float t = kNoHit;
    float u = 0.0f, v = 0.0f;
    unsigned char backFace = 0;
    STraceTri const* tri = nullptr;

    void Test(CRay const& ray, STraceTri const* candidate)
    {
        float hu, hv, ht;
        unsigned char back;
        if (ray.IntersectTri(candidate, hu, hv, ht, back) && ht > 0.0f && ht < t) {
            t = ht;
            u = hu;
            v = hv;
            backFace = back;
            tri = candidate;
        }
    }
};

bool HitsAhead(CRay const& ray, STraceTri const* tri, float tMax)
{
    float u, v, t;
    unsigned char back;
    return ray.IntersectTri(tri, u, v, t, back) && t > 0.0f && t < tMax;
}

} // namespace

// ----------------------------------------------------------------------------
struct Mesh::octree_test_visitor {
    CRay ray;
    float tMax;
    bool found = false;

    bool Trace(OctreeNode<STraceTri const*> const* leaf, float tMin, float)
    {
        // Leaves come nearest first: past the segment's end nothing more
        // can count.
        if (tMin >= tMax)
            return true;
        // No stamps here: the first hit ends the walk, and testing a triangle again in another
        // leaf cannot change the answer.
        for (STraceTri const* tri : leaf->m_items)
            if (HitsAhead(ray, tri, tMax))
                return found = true;
        return false;
    }
};

struct Mesh::octree_full_visitor {
    CRay ray;
    uint32_t id;
    SNearest nearest;

    bool Trace(OctreeNode<STraceTri const*> const* leaf, float tMin, float tMax)
    {
        ++g_NUM_CELLS;
        for (STraceTri const* tri : leaf->m_items) {
            // A triangle can be filed in several leaves; one already tested for this ray has its
            // result in nearest. A new query therefore needs a fresh ray id, or it would pass over
            // triangles stamped by the earlier one.
            if (tri->stamp == id)
                continue;
            nearest.Test(ray, tri);
            // The record is the mesh's own copy; the stamp is its mailbox.
            const_cast<STraceTri*>(tri)->stamp = id;
        }
        // A triangle found here may be hit outside this leaf. With a leaf spanning 2 to 4 and a
        // hit at 5, a later leaf could still hold something at 4.5, so the walk goes on until the
        // nearest hit lies within the current leaf.
        return nearest.t >= tMin && nearest.t <= tMax;
    }
};

Mesh::~Mesh() { delete m_octree; }

int32_t Mesh::AppendTriangle(STraceTri const& tri)
{
    // The octree points into the array: it must not move once built.
    TRACE_FATAL(!m_octree, "m_octree == 0");
    m_triangles.push_back(tri);
    return int32_t(m_triangles.size() - 1);
}

AABB3 Mesh::TriangleBox(STraceTri const& tri)
{
    AABB3 box;
    for (SIMPLEVERTEX const* c : tri.corner)
        box.Include(c->position);
    box.Extend(OBJECT_AABB_EXTENSION);
    return box;
}

void Mesh::Finalize()
{
    // Leaving m_octree null is what sends Intersect and Occluded down their one-by-one loops.
    if (m_triangles.size() <= kBruteForceTriangles) {
        TRACE_FATAL(!m_octree, "m_octree == 0");
        m_box.Invalidate();
        for (STraceTri const& tri : m_triangles)
            for (SIMPLEVERTEX const* c : tri.corner)
                m_box.Include(c->position);
        m_box.Extend(OBJECT_AABB_EXTENSION);
        return;
    }
    delete m_octree;
    m_octree = new MathOctree<STraceTri const*>;
    for (STraceTri const& tri : m_triangles)
        m_octree->Insert(&tri, TriangleBox(tri));
    m_octree->Subdivide(kItemsPerNode, kMaxDepth, triangle_voxel_intersector());
    m_box = m_octree->GetRoot()->m_box;
}

void Mesh::CheckStampWrap()
{
    // Once ids start over, an old stamp could match a new ray and hide its triangle, so the stamps
    // are cleared once per wrap.
    if (m_stamp_wraps == Ray::m_wraps)
        return;
    for (STraceTri& tri : m_triangles)
        tri.stamp = 0;
    m_stamp_wraps = Ray::m_wraps;
}

bool Mesh::Intersect(Ray const& ray, Hit* hit)
{
    if (!(ray.type & m_mask))
        return false;
    // Without a hit record any hit at any distance will do; Occluded counts the query itself.
    if (!hit)
        return Occluded(ray, kNoHit);
    ++g_tested_intersections;
    CRay const cray(ray.origin, ray.direction);
    SNearest nearest;
    if (m_octree) {
        CheckStampWrap();
        octree_full_visitor visitor{cray, ray.id, {}};
        m_octree->Trace(ray.origin, ray.direction, visitor);
        nearest = visitor.nearest;
    } else {
        for (STraceTri const& tri : m_triangles)
            nearest.Test(cray, &tri);
    }
    if (!nearest.tri)
        return false;
    ++g_intersections_found;
    FillHit(nearest.tri, nearest.t, nearest.u, nearest.v, nearest.backFace, hit);
    return true;
}

bool Mesh::Occluded(Ray const& ray, float tMax)
{
    if (!(ray.type & m_mask))
        return false;
    ++g_tested_intersections;
    CRay const cray(ray.origin, ray.direction);
    bool found = false;
    if (m_octree) {
        octree_test_visitor visitor{cray, tMax};
        m_octree->Trace(ray.origin, ray.direction, visitor);
        found = visitor.found;
    } else {
        for (STraceTri const& tri : m_triangles)
            if ((found = HitsAhead(cray, &tri, tMax)))
                break;
    }
    if (found)
        ++g_intersections_found;
    return found;
}

void Mesh::FillHit(STraceTri const* tri, float t, float u, float v, unsigned char backFace, Hit* hit)
{
    SIMPLEVERTEX const* const* c = tri->corner;
    hit->object = this;
    hit->t = t;
    hit->triangle = tri;
    hit->backFace = backFace;
    hit->geometricNormal = tri->normal;
    // Left unnormalised; ExtractIntersection does that.
    hit->shadingNormal = Blend(c[0]->normal, c[1]->normal, c[2]->normal, u, v);
    CVec2 const uv = c[0]->uv * (1.0f - u - v) + c[1]->uv * u + c[2]->uv * v;
    if (backFace) {
        hit->geometricNormal = -hit->geometricNormal;
        hit->shadingNormal = -hit->shadingNormal;
    }
    hit->u = WrapUnit(uv.x);
    hit->v = WrapUnit(uv.y);
}

void Mesh::EvaluateSurface(CVec2 const&, CVec3* point, CVec3* normal) const
{
    TRACE_FATAL(point, "point");
    TRACE_FATAL(normal, "geometric_normal");
    TRACE_FATAL(false, "Not implemented yet.");
}

bool Mesh::triangle_voxel_intersector::Intersect(STraceTri const* tri, AABB3 const& box) const
{
    TRACE_FATAL(tri, "tri");
    // The test takes a centre and half sizes: an extent from 2 to 6 becomes 4 and 2.
    return tri_box_overlap(box.GetCenter(), (box.max - box.min) * 0.5f, tri->corner[0]->position,
                           tri->corner[1]->position, tri->corner[2]->position);
}
