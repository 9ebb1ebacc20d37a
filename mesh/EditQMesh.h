// CEditQMesh: the editable quad mesh that every object becomes when it is
// converted for sculpting and painting: points, UV points and faces of three
// or four corners.
#pragma once

#include "foundation/SArray.h"
#include "foundation/Vec.h"
#include "scene/EditItem.h"

#include <cstdint>

struct PN_UV_VERTEX;

struct QPoint {
    CVec3 base;    // the edited position; the only part that is saved
    CVec3 display; // base after mapping and smoothing; drawn and exported
    CVec3 normal;
    uint32_t flags = 0; // bit 0: selected
    long uvCount = 0;
};

struct QUVPoint {
    CVec2 uv;
    long index = 0; // its point
    uint32_t flags = 0;
};

// A triangle repeats its third corner: p3 == p2, uv3 == uv2.
struct QFace {
    long p0 = 0, p1 = 0, p2 = 0, p3 = 0;
    long uv0 = 0, uv1 = 0, uv2 = 0, uv3 = 0;

    QFace() = default;
    QFace(long a, long b, long c, long ua, long ub, long uc)
        : p0(a), p1(b), p2(c), p3(c), uv0(ua), uv1(ub), uv2(uc), uv3(uc) {}
    QFace(long a, long b, long c, long d, long ua, long ub, long uc, long ud)
        : p0(a), p1(b), p2(c), p3(d), uv0(ua), uv1(ub), uv2(uc), uv3(ud) {}
    int NumCorners() const { return p2 != p3 ? 4 : 3; }
};

class CEditQMesh : public CEditItem {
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
    void PostRestoreAction() override;
    CEditItem* Copy() const override;
    void MakeEqual(CEditItem const* other) override;
    CTriMesh* GetTriMesh() override { return nullptr; }
    bool IsMesh() const override { return true; }
    SString GetClassID() const override { return "EDITQMESH"; }
    void Rebuild() override;
    void PrepareForRender() override {}
    void InitForRender() override {}
    void DrawPrims() override {}
    bool TestRay(CRay const& ray, float* distance, float* along) override;
    void UpdateBoundingBox() override;
    SString GetTypeName() const override { return "QMesh"; }
    SString GetActivity() const override { return "QMesh"; }

    // Replaces the mesh by the triangles: vertices at equal positions are
    // welded into one point, every vertex keeps its own UV point, and
    // consecutive triangles that share an edge become quads; in Sculptie Mode
    // (an option of "Misc") degenerate triangles pair as well. An index at or
    // past nVerts builds no mesh.
    void SetupFromBuffers(uint32_t const* indices, PN_UV_VERTEX const* vertices, long nVerts, long nTris);
    // The same with the Sculptie Mode pairing chosen by the caller.
    void SetupFromBuffers(uint32_t const* indices, PN_UV_VERTEX const* vertices, long nVerts, long nTris,
                          bool sculptieMode);

    SArray<QPoint, QPoint&>& Points() { return m_points; }
    SArray<QUVPoint, QUVPoint&>& UVPoints() { return m_uvPoints; }
    SArray<QFace, QFace&>& Faces() { return m_faces; }
    SArray<QPoint, QPoint&> const& Points() const { return m_points; }
    SArray<QUVPoint, QUVPoint&> const& UVPoints() const { return m_uvPoints; }
    SArray<QFace, QFace&> const& Faces() const { return m_faces; }

private:
    SArray<QPoint, QPoint&> m_points;
    SArray<QUVPoint, QUVPoint&> m_uvPoints;
    SArray<QFace, QFace&> m_faces;
    CVec3 m_anchor;
    CVec3 m_rayOrigin;
    CVec3 m_projected;
    long m_newPoint = 0;
    long m_previousPoint = 0;
    long m_pointSelection = 0;
};
