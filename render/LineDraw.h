// Overlay collectors: code anywhere appends line segments while a frame is
// prepared, and the editor draws each list in one batch after the scene.
//
// The lists are fixed arrays in static storage, so collecting never
// allocates; an append that would overflow a list is dropped and the list
// keeps what it had. There is exactly one collector of each kind.
#pragma once

#include "foundation/Geometry.h"
#include "foundation/Matrix.h"
#include "foundation/Vec.h"
#include "render/GLDevice.h"

#include <cstdint>

// World-space line vertex with a colour (format 66, 16 bytes).
struct LINEVERTEX {
    float x, y, z;
    D3DCOLOR colour;
};
static_assert(sizeof(LINEVERTEX) == 16, "format 66 is 16 bytes");

// A recorded overlay circle (world-space centre).
struct SDebugCircle {
    CVec3 centre;
    float radius;
    D3DCOLOR colour;
};

// Maps a point given in the current item's space into world space through
// g_DebugDraw's world matrix; unchanged when no matrix is set.
CVec3 WorldPos(CVec3 const& p);

class CLineDraw {
public:
    static constexpr uint32_t kMaxLineVerts = 128000;
    static constexpr uint32_t kMax2DVerts = 128000;
    static constexpr uint32_t kMaxPoints = 128000;

    CLineDraw();
    ~CLineDraw();
    CLineDraw(CLineDraw const&) = delete;
    CLineDraw& operator=(CLineDraw const&) = delete;

    // Positions go through WorldPos; normals are stored as given.
    void Line(CVec3 const& a, CVec3 const& b, CVec3 const& normalA, CVec3 const& normalB, D3DCOLOR colourA,
              D3DCOLOR colourB);
    // Stored as given: points are never mapped.
    void Point(CVec3 const& p, CVec3 const& normal, D3DCOLOR colour);
    void Line2D(CVec2 const& a, CVec2 const& b, D3DCOLOR colourA, D3DCOLOR colourB);
    void Clear();

    // Draws the 3D lines on top of everything; leaves culling at 1 and
    // texturing off.
    void RenderSimple();
    // Draws the 2D lines (texture-map views) untextured.
    void Render2DSimple();

    uint32_t GetLineVertexCount() const { return m_LineCount; }
    uint32_t Get2DVertexCount() const { return m_2DCount; }
    uint32_t GetPointCount() const { return m_PointCount; }
    NORMALVERTEX const* GetLineVertices() const { return s_Lines; }
    LINEVERTEX const* Get2DVertices() const { return s_Lines2D; }
    NORMALVERTEX const* GetPoints() const { return s_Points; }

private:
    // Static members: the arrays never live on a stack, whatever holds the
    // counts.
    static NORMALVERTEX s_Lines[kMaxLineVerts];
    static LINEVERTEX s_Lines2D[kMax2DVerts];
    static NORMALVERTEX s_Points[kMaxPoints];

    uint32_t m_LineCount = 0;
    uint32_t m_2DCount = 0;
    uint32_t m_PointCount = 0;
};

class CDebugDraw {
public:
    static constexpr uint32_t kMaxLineVerts = 64000;
    static constexpr uint32_t kMaxCircles = 4000;

    CDebugDraw();
    ~CDebugDraw();
    CDebugDraw(CDebugDraw const&) = delete;
    CDebugDraw& operator=(CDebugDraw const&) = delete;

    // End points go through WorldPos.
    void LineDynamic(CVec3 const& a, CVec3 const& b, D3DCOLOR colour);
    void LineDynamic(CVec3 const& a, CVec3 const& b, D3DCOLOR colourA, D3DCOLOR colourB);
    // Three lines from the mapped minimum corner along x, y and z, showing
    // the box's size; the corners are mapped once.
    void BBox(CVec3 const& min, CVec3 const& max, D3DCOLOR colour);
    // Records a circle (centre through WorldPos); circles are kept, not drawn.
    void Circle(CVec3 const& centre, float const& radius, D3DCOLOR colour);
    void ClearDynamic();

    void RenderLines();

    uint32_t GetLineVertexCount() const { return m_LineCount; }
    LINEVERTEX const* GetLineVertices() const { return s_Lines; }
    uint32_t GetCircleCount() const { return m_CircleCount; }
    SDebugCircle const* GetCircles() const { return s_Circles; }

    // The matrix WorldPos maps through: the editor points it at each item's
    // world matrix while preparing that item; null means world space.
    CMat4 const* GetWorldMatrix() const { return m_pWorldMatrix; }
    void SetWorldMatrix(CMat4 const* world) { m_pWorldMatrix = world; }

    // The view axes circles would be drawn in.
    CVec3 m_ViewRight;
    CVec3 m_ViewUp;
    // Curve rendering draws curvature circles only when this is set.
    bool m_bShowCurvature = false;
    unsigned char m_Flag1 = 1;
    unsigned char m_Flag2 = 0;
    // Toggled by the editor's render-mode command.
    unsigned char m_RenderMode = 5;

private:
    void AppendLine(CVec3 const& a, CVec3 const& b, D3DCOLOR colourA, D3DCOLOR colourB);

    static LINEVERTEX s_Lines[kMaxLineVerts];
    static SDebugCircle s_Circles[kMaxCircles];

    uint32_t m_LineCount = 0;
    uint32_t m_CircleCount = 0;
    CMat4 const* m_pWorldMatrix = nullptr;
};

extern CLineDraw g_LineDraw;
extern CDebugDraw g_DebugDraw;

// What the 3D views' overlays (the line drawer's lines and points and the
// debug lines) draw in a frame, told apart from another frame's: a
// fingerprint of the lists, and the box of world space they lie in.
struct SLinesLook {
    uint64_t fingerprint = 0;
    CBoundingBox box;
    // Every line and point of full alpha: drawn twice, it looks the same.
    bool opaque = true;
};
SLinesLook LinesLook3D();
// The fingerprint of the map views' 2D lines.
uint64_t LinesFingerprint2D();
