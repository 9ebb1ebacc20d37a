// CMorvaPrimBase: the grid behind every curve primitive (lathe, line, loft).
// V + 1 rings along the primitive, each of U + 1 vertices; the vertex of
// ring r, column c has index r * (U + 1) + c, and on wrapped primitives
// column U repeats column 0. A point factory supplies the geometry; this
// class chooses the grid size, fills the render mesh from the factory,
// stitches the triangles, closes collapsed ends, computes the normals and
// answers texture-coordinate lookups and export requests.
#pragma once

#include "foundation/WinGeometry.h"
#include "scene/PolyLine.h"
#include "scene/TriMesh.h"

#include <cstdint>

class CGridPointFactory;
struct PN_UV_VERTEX;

// Set by the lathe item around its build: both ends of the grid close.
extern unsigned char gCapEnds;

class CMorvaPrimBase : public CTriMesh {
public:
    CMorvaPrimBase() = default;
    CMorvaPrimBase(CMorvaPrimBase const& other);
    CMorvaPrimBase& operator=(CMorvaPrimBase const& other);
    ~CMorvaPrimBase() override = default;

    // Empties the centre axis and the grid (0 x 0), then the mesh.
    void Reset() override;
    bool IsSymmetrical() const override { return m_bSymmetrical; }
    // (U, V) as floats, for the mesh slot; GetActualDims gives them whole.
    CVec2 GetActualDimensions() const override { return CVec2(float(m_Dims.x), float(m_Dims.y)); }
    // Normals of a grid that wraps around its rings; both ends are made to
    // share one position and normal when they are closed. The argument is
    // not used.
    void RegularQuadCalcNormals(bool) override;
    // Closes the ends as RegularQuadCalcNormals does, leaving the normals.
    void SettleShape() override;
    // Moves the backups too, so the backup normals no longer come from a
    // normal pass over the backup positions.
    void Transform(const CMat4* points, const CMat4* normals) override;
    // Whether the backup holds a grid straight from its factory: normals
    // that a normal pass over the backup positions gives again, bit for bit
    // (no closed end moved after the pass). A rebuild that moves nothing
    // need not make them again.
    bool BackupNormalsFit() const { return m_backupNormalsFit; }
    // Puts the seam's two columns at their mean position.
    void Stitch() override;
    // Over the grid's own triangles, the passes run on the whole grid at
    // once, with the same results as Smooth and Stitch pass by pass.
    void SmoothPasses(float strength, uint32_t passes) override;

    // Whether strokes are fitted freely rather than to the primitive's axis.
    virtual bool AlwaysFreeLines() const { return true; }
    // Whether the rings close on themselves (column U on column 0).
    virtual bool WrapU() const { return true; }
    virtual long GetNumVertsRequired(CPoint const& dims) const;
    virtual long GetNumTrisRequired(CPoint const& dims) const;
    // Two triangles per grid cell.
    virtual void AddFaces(CPoint const& dims);
    // The plane a symmetrical export mirrors across.
    virtual CVec3 GetMirrorVector() const { return CVec3(1.0f, 0.0f, 0.0f); }
    virtual CVec3 GetMirrorCenter() const { return g_ZeroVector; }

    // The whole grid build from a fresh factory; returns V.
    long InitLoopFromFactory(CGridPointFactory* factory);
    // Closes an end when its ring is smaller than the closure threshold in
    // every axis (both ends under gCapEnds).
    void CalcEndClosure();
    // Mirrors u under flip-U, then folds it 0 -> 1 -> 0 when symmetrical.
    void ScaleUVs();

    // Position and normal at a texture coordinate, read from the backup
    // (unmapped) grid. False, outputs untouched, when there is no grid.
    bool LookupFromUV(CVec2 const& uv, CVec3* pos, CVec3* normal) const;
    // The same from the current grid, for painting; mirror picks the second
    // half of a symmetrical texture.
    bool LookupFromUVMorva(CVec2 const& uv, CVec3* pos, CVec3* normal, bool mirror) const;

    // Triangles export writes: those with two or more corners in a closed
    // end are left out, unless the sculpt-map option is on.
    long NumExportTris() const;
    // Writes NumExportTris() index triples (base added; first two swapped
    // when mirrored), then every vertex, reflected when mirrored. Corners in
    // a closed end are renumbered to the end's first or last vertex in the
    // mesh as well.
    void FillBuffers(uint32_t* indices, PN_UV_VERTEX* vertices, long base, bool mirror);

    // The requested resolution; 0 reports an assertion.
    unsigned long GetSegsAroundPrim() const;
    CPoint GetActualDims() const { return m_Dims; }
    CPolyLine& GetCentreAxis() { return m_CentreAxis; }
    CPolyLine const& GetCentreAxis() const { return m_CentreAxis; }
    bool IsFlipU() const { return m_bFlipU; }
    bool IsStartClosed() const { return m_bStartClosed; }
    bool IsEndClosed() const { return m_bEndClosed; }
    float GetClosureThreshold() const { return m_ClosureThreshold; }

protected:
    // Whether the arrays hold the whole grid of m_Dims, so every grid index
    // is safe to read.
    bool HasGrid() const;
    long GridIndex(long r, long c) const { return r * (m_Dims.x + 1) + c; }
    // The bilinear blend at column fu, row fv (in grid steps) of the backup
    // or the current grid; false for a coordinate that is not a number.
    bool SampleGrid(double fu, double fv, bool backup, CVec3* pos, CVec3* normal) const;
    // Whether the triangles are the two per cell AddFaces makes, in its order.
    bool HasGridFaces() const;
    // Moves each closed end onto its box centre; with normalsToo, its
    // normals become their normalised sum.
    void CollapseClosedEnds(bool normalsToo);
    // Scratch of at least this many floats for the whole-grid passes, one
    // for every primitive: a document of many primitives keeps no copy of
    // each grid, and the scratch pages stay warm from one build to the next.
    static float* GridLanes(size_t floats);

    // One point per ring: the ring centres in ring order.
    CPolyLine m_CentreAxis;
    bool m_bFlipU = false;
    // x = U segments around, y = V segments along.
    CPoint m_Dims{0, 0};
    bool m_bStartClosed = false;
    bool m_bEndClosed = false;
    // A tenth of the mean ring length.
    float m_ClosureThreshold = 0.0f;
    bool m_bSymmetrical = false;
    // The resolution the item asks for, 4 to 256.
    uint32_t m_Segments = 0;
    bool m_backupNormalsFit = false;
};
