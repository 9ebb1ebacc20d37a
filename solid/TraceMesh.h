// The ray tracer's scene objects: traceable objects, the triangle mesh that
// answers ray queries through an octree of its triangles, the octree of
// bounded objects, and the reference triangle tests.
#pragma once

#include "foundation/Geometry.h"
#include "solid/MathOctree.h"

#include <cstdint>
#include <vector>

class ICamera;
class Framebuffer;
class ISurfaceShader;

// Statistics only: mesh queries, their hits, and leaves a full query visited.
extern uint32_t g_tested_intersections;
extern uint32_t g_intersections_found;
extern uint32_t g_NUM_CELLS;

// The "no hit yet" distance.
constexpr float kNoHit = 3.4028235e38f;

class Ray {
public:
    enum Type : uint32_t { CAMERA = 2, LIGHT = 8 };

    Ray(CVec3 const& o, CVec3 const& d, Type type_ = CAMERA) : origin(o), direction(d), type(type_), id(NextId()) {}
    Ray(Ray const& other) : origin(other.origin), direction(other.direction), type(other.type), id(NextId()) {}
    Ray& operator=(Ray const&) = delete;

    // origin + t x direction; t must not be negative.
    CVec3 GetPointAt(float t) const;

    CVec3 origin;
    CVec3 direction;  // not normalised
    Type type;
    uint32_t id;

    // The id the next ray takes. Ids start at 1: 0 is every fresh triangle's
    // stamp. Each wrap of the counter bumps m_wraps, so the stamps of older
    // rays are cleared before they could be taken for current.
    static uint32_t m_next_id;
    static uint32_t m_wraps;

private:
    static uint32_t NextId();
};

class IObject;

struct Hit {
    IObject* object = nullptr;
    float t = 0.0f;
    CVec3 geometricNormal;
    CVec3 shadingNormal;
    float u = 0.0f;  // texture coordinates, in [0, 1)
    float v = 0.0f;
    // The triangle hit and whether its back face was, for meshes.
    STraceTri const* triangle = nullptr;
    unsigned char backFace = 0;

    // Each output that is not null: the point at t; the normals turned to
    // face against the ray, the shading one unit.
    void ExtractIntersection(Ray const& ray, CVec3* point, CVec3* geometric, CVec3* shading) const;
};

// ----------------------------------------------------------------------------
class IObject {
public:
    // Bits of Ray::Type.
    using IntersectionMask = uint32_t;

    IObject(ISurfaceShader* shader, IntersectionMask mask) : m_shader(shader), m_mask(mask) {}
    virtual ~IObject() = default;
    IObject(IObject const&) = delete;
    IObject& operator=(IObject const&) = delete;

    virtual void Finalize() {}
    virtual int32_t GetObjectCount() const { return 1; }
    // A null hit asks only whether anything is hit.
    virtual bool Intersect(Ray const& ray, Hit* hit) = 0;
    virtual void Annotate(ICamera*, Framebuffer*) {}

    int32_t m_last_ray_id = -1;  // the object octree's mailbox
    ISurfaceShader* m_shader;    // not owned
    IntersectionMask m_mask;
    uint32_t m_wraps_seen = 0;   // Ray::m_wraps when the mailbox was last valid
};

class IBoundedObject : public IObject {
public:
    using IObject::IObject;
    virtual AABB3 GetAABB() const = 0;
};

// ----------------------------------------------------------------------------
class Mesh : public IBoundedObject {
public:
    // Above this many triangles a query walks the octree.
    static constexpr size_t kBruteForceTriangles = 7;
    static constexpr size_t kItemsPerNode = 8;
    static constexpr int kMaxDepth = 6;

    Mesh(ISurfaceShader* shader, IntersectionMask mask) : IBoundedObject(shader, mask) {}
    ~Mesh() override;

    // Copies the record; returns its index. Only before Finalize.
    int32_t AppendTriangle(STraceTri const& tri);
    // Builds the octree (from 8 triangles) and the box.
    void Finalize() override;
    bool Intersect(Ray const& ray, Hit* hit) override;
    // Whether a triangle lies at 0 < t < tMax along the ray: a shadow ray
    // towards a point is blocked only before it.
    bool Occluded(Ray const& ray, float tMax);
    AABB3 GetAABB() const override { return m_box; }
    float ComputeSurfaceArea() const { return 0.0f; }
    void EvaluateSurface(CVec2 const&, CVec3* point, CVec3* normal) const;

    std::vector<STraceTri> const& GetTriangles() const { return m_triangles; }
    MathOctree<STraceTri const*> const* GetOctree() const { return m_octree; }

    struct triangle_voxel_intersector {
        bool Intersect(STraceTri const* tri, AABB3 const& box) const;
    };

protected:
    // The corners' box, grown so flat triangles have a volume.
    static AABB3 TriangleBox(STraceTri const& tri);

    std::vector<STraceTri> m_triangles;
    MathOctree<STraceTri const*>* m_octree = nullptr;  // owned
    AABB3 m_box;

private:
    struct octree_test_visitor;
    struct octree_full_visitor;

    // Fills the record from a kept hit.
    void FillHit(STraceTri const* tri, float t, float u, float v, unsigned char backFace, Hit* hit);
    // Clears the stamps after the ray ids wrapped.
    void CheckStampWrap();

    uint32_t m_stamp_wraps = 0;  // Ray::m_wraps the stamps belong to
};

// ----------------------------------------------------------------------------
// An octree of bounded objects (not owned).
class Octree : public IBoundedObject {
public:
    Octree(int32_t maxItems, int32_t maxSubdiv, IntersectionMask mask);
    ~Octree() override;

    // A null object is a programming fault.
    void Insert(IBoundedObject* object);
    void Finalize() override;
    int32_t GetObjectCount() const override { return m_object_count; }
    bool Intersect(Ray const& ray, Hit* hit) override;
    void Annotate(ICamera* camera, Framebuffer* frame) override;
    AABB3 GetAABB() const override { return m_box; }

    struct object_voxel_intersector {
        bool Intersect(IBoundedObject const* object, AABB3 const& box) const;
    };

private:
    struct octree_test_visitor;
    struct octree_full_visitor;

    std::vector<IBoundedObject*> m_objects;
    int32_t m_object_count = 0;
    int32_t m_max_items;
    int32_t m_max_subdiv;
    MathOctree<IBoundedObject const*>* m_octree = nullptr;  // owned
    AABB3 m_box;
};

// ----------------------------------------------------------------------------
// The reference ray-triangle tests: origin, direction, three corners -> t,
// u, v. The first rejects only a determinant of exactly 0, the next three
// |det| <= 1e-6 (dividing at different points), the double one |det| < 1e-6.
int intersect_triangle(float const orig[3], float const dir[3], float const vert0[3], float const vert1[3],
                       float const vert2[3], float* t, float* u, float* v);
int intersect_triangle1(float const orig[3], float const dir[3], float const vert0[3], float const vert1[3],
                        float const vert2[3], float* t, float* u, float* v);
int intersect_triangle2(float const orig[3], float const dir[3], float const vert0[3], float const vert1[3],
                        float const vert2[3], float* t, float* u, float* v);
int intersect_triangle3(float const orig[3], float const dir[3], float const vert0[3], float const vert1[3],
                        float const vert2[3], float* t, float* u, float* v);
int intersect_triangle(double const orig[3], double const dir[3], double const vert0[3], double const vert1[3],
                       double const vert2[3], double* t, double* u, double* v);
