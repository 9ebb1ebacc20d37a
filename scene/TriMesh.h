// The triangle mesh behind every tessellated primitive and mesh item: it
// fills the device buffers, transforms, answers ray queries, hands its
// triangles to the tracers and writes itself as 3DS mesh objects.
#pragma once

#include "foundation/Geometry.h"
#include "foundation/Matrix.h"
#include "foundation/SString.h"
#include "foundation/Trace.h"
#include "scene/MeshBase.h"

class CApplyMachine;
class CTraceMachine;
class CMaterial;
class CObjProperties;
class SFile;
class SGLTexture;

// How far an item's box is grown past its mesh.
inline constexpr CVec3 OBJECT_AABB_EXTENSION(0.001f, 0.001f, 0.001f);
// The default colours, g_default_cols, are the material's (Material.h).

class CTriMesh : public CMeshBase {
public:
    // A 3DS object holds at most this many vertices and faces (u16 counts).
    static constexpr long k3DSMaxCount = 65535;

    CTriMesh() = default;
    // The arrays and counts are copied; the device buffers are not.
    CTriMesh(const CTriMesh& other);
    CTriMesh& operator=(const CTriMesh& other);
    ~CTriMesh() override = default;

    void Reset() override;
    // Refills the device buffers from the arrays: 1 when done, 0 when there
    // is nothing to draw or the buffers could not be had.
    virtual int RebuildRenderMesh();
    // Positions (and their backups) become (p, 1) * points, w dropped; with
    // normals, normals (and backups) become (n, 1) * normals, unnormalised,
    // so pass a matrix without translation there.
    virtual void Transform(const CMat4* points, const CMat4* normals);
    virtual bool IsSymmetrical() const { return false; }
    virtual CVec2 GetActualDimensions() const { return CVec2(); }
    // Primitives recompute their normals here and weld their seams in
    // Stitch; a plain triangle mesh keeps both as they are.
    virtual void RegularQuadCalcNormals(bool) {}
    virtual void Stitch() {}
    // What RegularQuadCalcNormals does to positions (a primitive closes its
    // ends), for reshaping whose normals are made afresh later anyway.
    virtual void SettleShape() {}
    // passes times Smooth(strength) then Stitch.
    virtual void SmoothPasses(float strength, uint32_t passes);

    // Appends at the count. An append past the capacity traces and is dropped.
    // Inline: builds append every vertex and triangle of a grid this way.
    void AddVert(const SIMPLEVERTEX& vertex)
    {
        if (SCHECK(m_VertexCount < m_VertexCapacity))
            m_Vertices[size_t(m_VertexCount++)] = vertex;
    }
    void AddTri(const CMorvaTri& tri)
    {
        m_bTrisChanged = true;
        if (SCHECK(m_TriangleCount < m_TriangleCapacity))
            m_Tris[size_t(m_TriangleCount++)] = tri;
    }
    // Two triangles: (q0, q1, q2) and (q3, q2, q1).
    void AddQuad(const CMorvaQuad& quad);

    // Copies every position and normal into its backup, or back.
    void BackupMeshData();
    void RestoreMeshData();

    // Rebuilds the device buffers when the mesh has vertices and is dirty.
    void PrepareForRender();
    // Points the device at this mesh's buffers (format 274, stride 32).
    void InitForRender();
    void SetBuffers();
    // Draws what the last rebuild put in the buffers.
    void DrawPrims();

    void ExpandBBox(CBoundingBox* box) const;
    // One one-sided trace triangle per triangle at array[*index] onward;
    // *index advances by the triangle count. The array must have room.
    void AddToTraceTris(STraceTri* array, long* index) const;

    // Grows the machine's bounds by every vertex and writes one triangle
    // per triangle of the mesh into it.
    void AddToApplyMachine(CApplyMachine* machine) const;
    // The same for the trace machine: one trace triangle per triangle,
    // pointing at this mesh's vertices, so the mesh must outlive the machine.
    void AddToTraceMachine(CTraceMachine* machine, bool twoSided) const;
    // The nearest hit in front of the origin over both faces of every
    // triangle, edges included; t in units of the direction's length.
    bool ForwardRayTrace(const CRay& ray, float& t) const;

    // The hit nearest the ray's origin over both faces of every triangle
    // (the ray's whole line, as the ray tests go); ties keep the earlier
    // triangle. Distance is from the origin to the hit point.
    bool RayTracePoint(const CRay& ray, CVec3* point, float* distance) const;
    // The nearest hit on a triangle that faces the ray, with its texture
    // coordinate; a triangle across the u seam is read as if unwrapped.
    bool RayTrace(const CRay& ray, CVec3* point, CVec2* uv) const;
    // The same hit given by its distance from the ray's origin.
    bool RayTrace(const CRay& ray, float& distance, CVec2& uv) const;

    // Reshaping by the item's properties (TriMeshDisplace.cpp).
    //
    // Displacement passes a document may ask for: each pass rereads the
    // whole map, and the count is stored unchecked.
    static constexpr uint32_t kMaxDisplacementPasses = 64;
    // Pushes every vertex along its normal by the brightness of the
    // material's Morva map, mid grey staying put, white going out by half
    // the displacement amount. The stored pass count splits the amount; a
    // non-zero amount on a map of the user's own runs at least one pass.
    // Without normalsAfter, the caller makes the normals afresh itself, so
    // the last pass only settles the shape. True when a pass moved the
    // vertices (so the normals no longer fit them).
    bool ApplyMorvaMapping(const CObjProperties* properties, const CMaterial* material, bool normalsAfter = true);
    // One pass: position += (brightness + offset) * amount * normal, the
    // brightness read bilinearly at the vertex's texture coordinate (edge
    // texels repeat past the map's border). Ends with
    // RegularQuadCalcNormals(false), or SettleShape without normalsAfter.
    // False, moving nothing, without a map of pixels or a finite amount.
    bool ApplyDisplacementMap(float amount, float offset, const SGLTexture* map, bool normalsAfter = true);
    // Up to ten passes of Smooth, each followed by Stitch; the pass count
    // is written back into the properties.
    void ApplySmoothing(CObjProperties* properties);
    // Moves every vertex towards the edge midpoints of its triangles. The
    // normals are used as the accumulators and are left holding the moves.
    void Smooth(float strength);

    // Writes the mesh as 3DS named objects (0x4000 with its triangle object)
    // in the exporters' frame: x = 100x (negated when mirrored), y = 100z,
    // z = 100y + 150. A mesh past 65,535 vertices or faces is written as
    // several objects that share its triangles out. The material is not
    // written. Returns the number of objects written.
    int Export3DSChunk(SFile& file, bool mirror, const SString& name, const CMaterial* material) const;

private:
    bool NearestHit(const CRay& ray, bool facingOnly, CVec3* point, float* distance, CVec2* uv) const;
};

// Puts the texture stages below n and the blend, depth, cull and lighting
// states back the way item drawing expects to find them.
void RestoreRenderStates(long n);
