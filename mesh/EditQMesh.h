// CEditQMesh: the editable quad mesh that every object becomes when it is
// converted for sculpting and painting: points, UV points and faces of three
// or four corners. The user edits base positions; the rebuild derives the
// display positions (Morva map, smoothing), the normals and the render
// triangles from them.
#pragma once

#include "foundation/SArray.h"
#include "foundation/Vec.h"
#include "mesh/Brush.h"
#include "mesh/EditMesh.h"

#include <cstdint>
#include <vector>

class CPolyLine;
struct CWidgitVert;
struct PN_UV_VERTEX;

enum : uint32_t {
    QPF_SELECTED = 1, // also the deletion mark of FastDeletePoints
    QPF_MASKED = 4,   // left out of picking and inversion while option 10 is on
};

enum : uint32_t {
    QUVF_FROM_POINT = 1, // made for a point that had no texture coordinate
    QUVF_DELETE = 2,     // deletion mark of FastDeletePoints
};

// Counts and indices in the records are 32 bits, as the document stores
// them: a face takes half the memory and a mesh about a third less, which
// a large import and every copy of the mesh feel.
struct QPoint {
    CVec3 base;    // the edited position; the only part that is saved
    CVec3 display; // base after mapping and smoothing; drawn and exported
    CVec3 normal;
    uint32_t flags = 0;
    int32_t uvCount = 0; // UV points that refer to the point, set by the rebuild
};

struct QUVPoint {
    CVec2 uv;
    int32_t index = 0; // its point
    uint32_t flags = 0;

    QUVPoint() = default;
    QUVPoint(CVec2 const& at, long point, uint32_t bits) : uv(at), index(static_cast<int32_t>(point)), flags(bits) {}
};

// A triangle repeats its third corner: p3 == p2, uv3 == uv2.
struct QFace {
    int32_t p0 = 0, p1 = 0, p2 = 0, p3 = 0;
    int32_t uv0 = 0, uv1 = 0, uv2 = 0, uv3 = 0;

    QFace() = default;
    QFace(long a, long b, long c, long ua, long ub, long uc) : QFace(a, b, c, c, ua, ub, uc, uc) {}
    QFace(long a, long b, long c, long d, long ua, long ub, long uc, long ud)
        : p0(int32_t(a)), p1(int32_t(b)), p2(int32_t(c)), p3(int32_t(d)), uv0(int32_t(ua)), uv1(int32_t(ub)),
          uv2(int32_t(uc)), uv3(int32_t(ud))
    {
    }
    int NumCorners() const { return p2 != p3 ? 4 : 3; }
};

// What an OBJ read left out of the file.
struct ObjReadReport {
    // Faces naming a point the file does not hold (number 0, or past the
    // "v" lines read).
    long facesLeftOut = 0;
    // Faces with fewer than three different points: no area to make.
    long flatFaces = 0;
    // Corners of faces read whose texture coordinate the file does not
    // hold; they take their point's.
    long uvCornersLeftOut = 0;
    // Line ("l") and point ("p") elements: no surface to make.
    long lineElements = 0;
    long pointElements = 0;
    // Lines that are no OBJ statement.
    long linesLeftOut = 0;
    // "v" and "vt" lines refused for a number no float holds (not a number,
    // infinite, beyond the float range, or with other characters after it
    // in its word), the faces naming their points and the corners naming
    // their texture coordinates; of those lines, the "v" ones.
    long badNumberLines = 0;
    long badPointLines = 0;
    long facesOnRefusedPoints = 0;
    long uvCornersRefused = 0;
    // The file held more records than a mesh may have; the rest was not read.
    bool cut = false;
    bool Whole() const
    {
        return facesLeftOut == 0 && flatFaces == 0 && uvCornersLeftOut == 0 && lineElements == 0 &&
               pointElements == 0 && linesLeftOut == 0 && badNumberLines == 0 && facesOnRefusedPoints == 0 &&
               uvCornersRefused == 0 && !cut;
    }
};

// Where the ray from origin through target meets the plane through anchor
// across anchor - origin: how a point picked off every surface lands at the
// anchor's depth. The target itself when the ray runs along that plane or
// starts at the anchor.
CVec3 ProjectOntoAnchorPlane(CVec3 const& origin, CVec3 const& target, CVec3 const& anchor);

class CEditQMesh : public CEditMesh {
public:
    enum : uint32_t { kChunkID = 0xED170008 };

    // Named "QMesh" and the count of QMesh items made so far.
    CEditQMesh();
    ~CEditQMesh() override;

    uint32_t GetChunkID() const override { return kChunkID; }
    uint32_t GetVersion() const override { return 1; }
    // The flags word, then points, an (empty) edge list, faces and UV points.
    void InternalSaveCore(SFile* file) override;
    // Faces whose corners name no stored point or UV point are dropped.
    void InternalRestoreCore(SFile* file) override;
    // The stored free mesh is skipped unread: the rebuild after loading
    // makes the same triangles from the points.
    CChunker* GetSubChunkReader(uint32_t id, uint32_t version) override;
    bool SkipsSubChunk(uint32_t id) const override { return id == CFreeMeshChunker::kChunkID; }
    void PostRestoreAction() override;
    CEditItem* Copy() const override;
    void MakeEqual(CEditItem const* other) override;
    bool IsMesh() const override { return true; }
    SString GetClassID() const override { return "EDITQMESH"; }
    SString GetTypeName() const override { return "QMesh"; }
    SString GetActivity() const override { return "QMesh"; }
    void DoActivity(CPoint&) override {}
    // Ends a point selection first (false); then the item closes.
    bool CloseObject() override;
    // With points being selected, deletes them and rebuilds. True when the
    // mesh has no point left.
    bool DeleteSelectedSubObject() override;

    // -- records -------------------------------------------------------------
    // A new point at position, facing -z; returns its index.
    long AddPoint(CVec3 const& position);
    // One UV point per point, at (0, 0); every face's UV corners become its
    // point corners.
    void AddGenericUVPoints();
    // The first UV point from index first on that refers to point, or a new
    // one at (0, 0) marked QUVF_FROM_POINT.
    long AddUVPointFromPoint(long point, long first);
    // Appends the quad with its smallest index first, in the same cyclic
    // order; its UV corners are left for AddGenericUVPoints.
    void AddOrderedQuad(long a, long b, long c, long d);
    // Appends a copy of other's points, UV points and faces. No rebuild.
    void AttachMesh(CEditQMesh const& other);
    void Empty();
    // Drops the points marked QPF_SELECTED and the UV points marked
    // QUVF_DELETE or left without their point, then every face that lost a
    // point, renumbering what stays.
    void FastDeletePoints();
    // Drops the points and UV points no face uses; the rest end unselected.
    void DeleteFloatingPoints();
    // Drops point index, its UV points and its faces, one at a time; the
    // indices above each removal close up. Nothing calls it: deletions go
    // through FastDeletePoints.
    void RemovePoint(long index);

    // -- OBJ text (QMeshOBJ.cpp) ----------------------------------------------
    // Replaces the mesh by the file's points, UV points and faces, then
    // rebuilds. A face naming a point not read before it comes in not at
    // all; a triangle stays a triangle.
    void InitFromFile(SStdioFile& file) override;
    // The same, telling what of the file was left out.
    ObjReadReport ImportOBJ(SStdioFile& file);
    // The same into the arrays only, without the rebuild.
    ObjReadReport ReadOBJ(SStdioFile& file);
    // One "o" block of the mesh's own points; an empty mesh writes nothing.
    void _ExportOBJ(SStdioFile& file, long& vertexCounter, long& uvCounter, long& normalCounter, bool mirrored,
                    SString const& name, CMaterial const* material) override;

    // -- rebuild (QMeshRebuild.cpp) -------------------------------------------
    // Display positions from the base positions, mapped and smoothed; then
    // normals, the render triangles and the bounding box.
    void Rebuild() override;
    // A rebuild after points moved that says where the drawing changed
    // (render/FrameDamage.h) instead of marking every view, where it can.
    void RebuildMoved();
    bool VisitTexturedTriangles(TexturedTriangleVisitor const& visit) const override;
    // Displaces by the material's Morva map when the item asks for it.
    void ApplyMorvaMapping();
    // display += ((map sample + offset) * amount / UV points of the point)
    // * normal, summed over each point's UV points.
    void ApplyDisplacementMap(float amount, float offset);
    // "Smooth Intensity" in passes of at most 0.2 (five at most), then normals.
    void ApplySmoothing();
    // Moves every point towards the centres of its faces.
    void Smooth(float amount);
    // The same, passes times.
    void SmoothPasses(float amount, long passes);
    // Area-weighted point normals from the display positions; a point of no
    // face (or of only degenerate faces) keeps the normal it had.
    void CalcNormals();
    // One render vertex per UV point, one triangle per triangle and two per
    // quad.
    void CreateMorvaPrim() override;
    // Around the points' display positions.
    void UpdateBoundingBox() override;
    void FlipFaceNormals() override;
    // Every selected point moves to the mean centre of its faces.
    void SmoothPoints();
    // Selects exactly the points on edges that only one face uses.
    void SelectBoundaryPoints();
    // Spreads the skin influences over the faces, six rounds.
    void SmoothSkin() override;
    // A cross at the box centre while selected, then the mesh.
    void PrepareForRender() override;

    // -- warp brushes (QMeshWarp.cpp) -----------------------------------------
    // The brush radius in world units, shared by every mesh and kept until
    // the program ends; the size cursor, drawn around its start.
    static float msWarpRadius;
    static bool msDrawWarpCursor;
    static CVec3 msWarpStart;

    // The warp words and "SetRayOrigin"; every word then goes on to the
    // multi-line item's words.
    void ExecuteAction(SString const& action, SString const& args) override;
    // One warp word at the picked point: dabs 0.2 R apart along the stroke,
    // then one rebuild and an immediate render. Returns the dabs laid, -1
    // for a word that is no warp; nothing happens unless R is a positive
    // number.
    long Warp(SString const& action, CVec3 const& point);
    // Starts a stroke seen from origin (the camera point).
    void SetRayOrigin(CVec3 const& origin);
    // The surface under the picked point, seen from the ray origin; off the
    // surface, the point on the anchor's plane.
    CVec3 GetSurfacePoint(CVec3 const& point);
    // The dabs, with the brush record (x strength, y size, z softness,
    // w pinch). A null direction means the points' own normals.
    void WarpEffect(CVec3 const& pos, CVec3 const* dir, float sign, CVec4 const& brush);
    void WarpNoise(CVec3 const& pos, CVec3 const* dir, CVec4 const& brush);
    void WarpFlatten(CVec3 const& pos, CVec3 const* dir, CVec4 const& brush);
    void WarpFlattenLocal(CVec3 const& pos, CVec3 const* dir, CVec4 const& brush);
    void WarpPinch(CVec3 const& pos, CVec3 const* dir, CVec4 const& brush);
    void WarpSmooth(CVec3 const& pos, CVec3 const* dir, CVec4 const& brush);
    // The size cursor: three circles of radius R around its start.
    static void DisplayWarpCursor();

    CVec3 const& GetRayOrigin() const { return m_rayOrigin; }
    CVec3 const& GetAnchor() const { return m_anchor; }
    void SetAnchor(CVec3 const& anchor) { m_anchor = anchor; }

    // -- point editing (QMeshEdit.cpp) ----------------------------------------
    // The nearest hit of the ray on the items below the selection (this
    // mesh left out); out stays when nothing is hit.
    bool IntersectChildren(CRay const& ray, CVec3* out);
    // Each selected point moves along its normal onto the items below, when
    // the ray from one unit out hits one.
    void JumpPointsToSurface();
    // The point nearest the ray from the ray origin through p: not facing
    // away (unless "Fast Edit") nor masked (option 10). -1 for none.
    long GetPointFrom3D(CVec3 const& p);
    // The point nearest where the ray meets this mesh, else nearest the ray.
    long FindPointNearRay(CRay const& ray);
    void ClearPointSelection();
    // While points are being selected: each point's selection turns over,
    // masked points ending unselected.
    void InvertSelection();
    // Without a point selection: every eligible point selected.
    void CreateTempPointSelection();
    void SelectUniquePoint(long index);
    // The only selected point while points are being selected; else -1.
    long GetUniquePoint() const;
    long GetSelectedVert() const { return GetUniquePoint(); }
    using CEditMultiLine::SelectEditItem;
    // Ends a point selection.
    void SelectEditItem(CRay const& ray) override;
    bool IsSubObjectSelected() override;
    // Distance from the ray to the nearest point (+0.05) and its depth.
    bool TestRay(CRay const& ray, float* distance, float* along) override;
    // With points selected only they move; otherwise the whole mesh.
    void Transform(CMat4* points, CMat4* normals) override;
    // Every point (only the selected ones in widget mode 2) moves by its
    // widget weight towards its transformed position.
    void WidgitTransform(CMat4 const& m);
    // Weights by distance from the centre point under the brush falloff.
    // A centre that names no point leaves the records as they are.
    void SetupWidgitWeights(long centre, std::vector<CWidgitVert>& verts);
    // Lays the last n points along the curve, seen from the ray origin and
    // projected onto the items below: the two ends on the curve's ends, the
    // others evened out between their neighbours. The curve's points are
    // projected in place.
    void MapEdgesToCurve(long n, CPolyLine& curve);
    // Replaces the mesh by the blocky meta merge of the triangles of the
    // selection and the items below it.
    void MetaMergeChildren();

    // -- whole-mesh operations (QMeshCommands.cpp) ----------------------------
    // Removes the faces left of x = 0 (those mostly left, and those with
    // no corner right of it).
    void DeleteMirror();
    // Makes the mesh symmetric about x = 0 from its right half (its left
    // half when nothing lies right of the plane): cut along the plane, the
    // other half dropped and a mirrored copy sharing the plane's points
    // added, so the plane leaves no open edge.
    void Mirror();
    void Extrude();
    void Explode();
    void UVFrontBack();
    void AttachChildren();
    void Subdivide();
    void RemovePinPoints() {}

    // -- building from triangles ---------------------------------------------
    // Replaces the mesh by the triangles: vertices at equal positions are
    // welded into one point, every vertex keeps its own UV point, and
    // consecutive triangles that share an edge become quads; in Sculptie Mode
    // (an option of "Misc") degenerate triangles pair as well. An index at or
    // past nVerts builds no mesh.
    void SetupFromBuffers(uint32_t const* indices, PN_UV_VERTEX const* vertices, long nVerts, long nTris);
    // The same with the Sculptie Mode pairing chosen by the caller.
    void SetupFromBuffers(uint32_t const* indices, PN_UV_VERTEX const* vertices, long nVerts, long nTris,
                          bool sculptieMode);

    // -- UV-space exports (QMeshSculptie.cpp) ---------------------------------
    // A 128 x 128 BMP whose texels hold the scaled display positions;
    // false when it could not be written (a mesh without points writes
    // none).
    bool ExportSculptie(SString const& path) override;
    // Splats the faces into the render map, through the world matrix.
    void ExportRMap() override;
    // Calls back once per texel its UV faces cover, during this call.
    void BeginIterateUVPoints(CPoint& size, UV_POINT_CALLBACK callback) override;
    bool IterateUVPoints(CPoint&, CVec3&, CVec3&) override { return false; }
    // The bakes walk the mesh's own UV faces (above); a lookup by texture
    // coordinate finds nothing.
    bool LookupFromUV(CVec2 const&, CVec3*, CVec3*) override { return false; }
    // Fills g_SuperSculptie, already sized, from the display positions.
    void SuperSculptie();

    SArray<QPoint, QPoint&>& Points() { return m_points; }
    SArray<QUVPoint, QUVPoint&>& UVPoints() { return m_uvPoints; }
    SArray<QFace, QFace&>& Faces() { return m_faces; }
    SArray<QPoint, QPoint&> const& Points() const { return m_points; }
    SArray<QUVPoint, QUVPoint&> const& UVPoints() const { return m_uvPoints; }
    SArray<QFace, QFace&> const& Faces() const { return m_faces; }
    long GetPointSelection() const { return m_pointSelection; }
    void SetPointSelection(long mode) { m_pointSelection = mode; }

protected:
    // The points, faces and UV points, then the free mesh the rebuild made
    // of them, which the chunk also holds.
    ESavedMatch CompareOwnSaved(CEditItem const& other) const override;

private:
    // Whether every face corner names a point and a UV point, and every UV
    // point a point; the rebuild reads the arrays unchecked after it.
    bool IndicesValid() const;
    // The rebuild's work without marking views; false when the mesh could
    // not be built and draws nothing.
    bool RebuildShape();
    // The other item's points, faces and properties, with no rebuild.
    void TakeEqual(CEditItem const* other);
    // Whether every UV point names a point.
    bool UVPointsValid() const;
    // Whether a face corner lies right of the plane x = onPlane.
    bool ReachesRightOfPlane(float onPlane) const;
    // Points within onPlane of x = 0 move onto it; every face crossing it
    // is cut there, keeping its right part; its left part goes.
    void CutAtMirrorPlane(float onPlane);
    // Per point: how many faces use it and the sum of their centres, from
    // the given position (base or display). Scratch until the next call.
    CTempBufHelper::Record const* SumFaceCentres(CVec3 QPoint::*position) const;

    SArray<QPoint, QPoint&> m_points;
    SArray<QUVPoint, QUVPoint&> m_uvPoints;
    SArray<QFace, QFace&> m_faces;
    CVec3 m_anchor;
    CVec3 m_rayOrigin;
    CVec3 m_projected;
    long m_newPoint = 0;
    long m_previousPoint = 0;
    long m_pointSelection = 0;
    // The normals match the display positions, so a later step need not
    // compute them again.
    bool m_normalsCurrent = false;
};
