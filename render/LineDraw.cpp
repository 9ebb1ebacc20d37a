/*
 * Collects coloured lines, points and circles in fixed arrays and draws the lines and points in
 * batches. An append writes behind the last entry and raises a count; rendering draws up to that
 * count, and a clear only sets it back to zero. Rendering does not empty a list, so without a
 * clear the same entries are drawn again. Both collectors map 3D lines through the one world
 * matrix held by g_DebugDraw, which therefore has to be set before an item's lines are appended.
 * The fingerprint functions read the same arrays and describe what has been collected at the
 * moment of the call.
 */
#include "render/LineDraw.h"

#include "foundation/Trace.h"

#include <cmath>
#include <cstring>

NORMALVERTEX CLineDraw::s_Lines[CLineDraw::kMaxLineVerts];
LINEVERTEX CLineDraw::s_Lines2D[CLineDraw::kMax2DVerts];
NORMALVERTEX CLineDraw::s_Points[CLineDraw::kMaxPoints];

LINEVERTEX CDebugDraw::s_Lines[CDebugDraw::kMaxLineVerts];
SDebugCircle CDebugDraw::s_Circles[CDebugDraw::kMaxCircles];

CLineDraw g_LineDraw;
CDebugDraw g_DebugDraw;

namespace {

// The storage is shared by every object of a class, so only one may live.
int sLineDraws = 0;
// Both counters have constant initial values, so they are zero before the constructors of the
// global collectors run, although those are defined further up.
int sDebugDraws = 0;

// The values are listed in the member order of NORMALVERTEX, which has to agree with
// FVF_XYZ_NORMAL_COLOUR in RenderSimple.
NORMALVERTEX MakeNormalVertex(CVec3 const& p, CVec3 const& n, D3DCOLOR colour)
{
    return NORMALVERTEX{p.x, p.y, p.z, n.x, n.y, n.z, colour};
}

// Folds bytes into a fingerprint, eight at a time.
uint64_t Fold(uint64_t h, void const* data, size_t bytes)
{
    auto const* p = static_cast<unsigned char const*>(data);
    auto const mix = [](uint64_t x) {
        x ^= x >> 31;
        x *= 0x9E3779B97F4A7C15ull;
        return x ^ (x >> 29);
    };
    // The length goes in first, so a list that ends in zero bytes differs in its input from a
    // shorter one whose tail is padded with zeros.
    h = mix(h ^ bytes);
    for (; bytes >= 8; bytes -= 8, p += 8) {
        // Copied rather than read through a cast pointer, since vertices need not lie on an
        // eight-byte boundary.
        uint64_t w;
        std::memcpy(&w, p, 8);
        h = mix(h ^ w) * 0xBF58476D1CE4E5B9ull;
    }
    // Zero to seven bytes are left here; the unused part of the word stays zero. An empty list
    // folded into 0 gives 0 again.
    uint64_t tail = 0;
    std::memcpy(&tail, p, bytes);
    return mix(h ^ tail);
}

}  // namespace

// Reads the lists once for the fingerprint and once for the box and alpha. With nothing collected,
// the box and the opaque flag keep their defaults.
SLinesLook LinesLook3D()
{
    SLinesLook look;
    NORMALVERTEX const* lines = g_LineDraw.GetLineVertices();
    NORMALVERTEX const* points = g_LineDraw.GetPoints();
    LINEVERTEX const* debug = g_DebugDraw.GetLineVertices();
    uint32_t const nLines = g_LineDraw.GetLineVertexCount(), nPoints = g_LineDraw.GetPointCount();
    uint32_t const nDebug = g_DebugDraw.GetLineVertexCount();
    uint64_t h = Fold(0, lines, nLines * sizeof(NORMALVERTEX));
    // Each result seeds the next fold, so the fingerprint depends on all three lists and on their
    // order.
    h = Fold(h, points, nPoints * sizeof(NORMALVERTEX));
    look.fingerprint = Fold(h, debug, nDebug * sizeof(LINEVERTEX));
    bool finite = true;
    auto const extend = [&](float x, float y, float z, D3DCOLOR colour) {
        finite = finite && std::isfinite(x) && std::isfinite(y) && std::isfinite(z);
        // The top byte of a D3DCOLOR is its alpha; a single entry below 0xFF clears the flag for
        // the whole frame.
        look.opaque = look.opaque && (colour >> 24) == 0xFF;
        look.box.ExtendToPoint(CVec3(x, y, z));
    };
    for (uint32_t i = 0; i < nLines; ++i)
        extend(lines[i].x, lines[i].y, lines[i].z, lines[i].colour);
    for (uint32_t i = 0; i < nPoints; ++i)
        extend(points[i].x, points[i].y, points[i].z, points[i].colour);
    for (uint32_t i = 0; i < nDebug; ++i)
        extend(debug[i].x, debug[i].y, debug[i].z, debug[i].colour);
    // A line to a point that is no number may land anywhere.
    if (!finite)
        look.box = CBoundingBox(CVec3(NAN, NAN, NAN), CVec3(NAN, NAN, NAN));
    return look;
}

uint64_t LinesFingerprint2D()
{
    return Fold(0, g_LineDraw.Get2DVertices(), g_LineDraw.Get2DVertexCount() * sizeof(LINEVERTEX));
}

// Both collectors call this while appending, so a stored vertex keeps the matrix of that moment
// and a later SetWorldMatrix does not move it.
CVec3 WorldPos(CVec3 const& p)
{
    CMat4 const* world = g_DebugDraw.GetWorldMatrix();
    if (!world)
        return p;
    CVec4 out;
    // The point is transformed with w = 1, so translation applies. The resulting w is dropped
    // without a division, which suits matrices that rotate, scale and move.
    D3DXVec3Transform(&out, &p, world);
    return CVec3(out.x, out.y, out.z);
}

// ---------------------------------------------------------------------------

CLineDraw::CLineDraw()
{
    // Two live collectors would write into the same static arrays, each with its own counts, and
    // overwrite each other's entries.
    SASSERT(sLineDraws == 0);
    ++sLineDraws;
}

CLineDraw::~CLineDraw() { --sLineDraws; }

void CLineDraw::Line(CVec3 const& a, CVec3 const& b, CVec3 const& normalA, CVec3 const& normalB,
                     D3DCOLOR colourA, D3DCOLOR colourB)
{
    // A segment needs two free slots and is dropped whole if they are missing. As the count moves
    // in twos it stays even, and a line list never pairs ends of different segments.
    if (m_LineCount + 2 > kMaxLineVerts)
        return;
    s_Lines[m_LineCount] = MakeNormalVertex(WorldPos(a), normalA, colourA);
    s_Lines[m_LineCount + 1] = MakeNormalVertex(WorldPos(b), normalB, colourB);
    m_LineCount += 2;
}

void CLineDraw::Point(CVec3 const& p, CVec3 const& normal, D3DCOLOR colour)
{
    if (m_PointCount + 1 > kMaxPoints)
        return;
    s_Points[m_PointCount++] = MakeNormalVertex(p, normal, colour);
}

void CLineDraw::Line2D(CVec2 const& a, CVec2 const& b, D3DCOLOR colourA, D3DCOLOR colourB)
{
    if (m_2DCount + 2 > kMax2DVerts)
        return;
    // Map positions skip WorldPos and get z = 0, so they can share the vertex layout of the debug
    // lines.
    s_Lines2D[m_2DCount] = LINEVERTEX{a.x, a.y, 0.0f, colourA};
    s_Lines2D[m_2DCount + 1] = LINEVERTEX{b.x, b.y, 0.0f, colourB};
    m_2DCount += 2;
}

void CLineDraw::Clear()
{
    m_LineCount = 0;
    m_2DCount = 0;
    m_PointCount = 0;
}

void CLineDraw::RenderSimple()
{
    if (!gD3D)
        return;
    gD3D->SetFVF(FVF_XYZ_NORMAL_COLOUR);
    gD3D->SetRenderState(D3DRS_CULLMODE, D3DCULL_CCW);
    // The device draws line lists without depth testing, so a depth-tested
    // second pass would land on the same pixels: one pass is enough.
    if (m_LineCount >= 2)
        gD3D->DrawPrimitiveUP(D3DPT_LINELIST, m_LineCount / 2, s_Lines, sizeof(NORMALVERTEX));
    if (m_PointCount > 0)
        gD3D->DrawPrimitiveUP(D3DPT_POINTLIST, m_PointCount, s_Points, sizeof(NORMALVERTEX));
    gD3D->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    gD3D->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_DISABLE);
    gD3D->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
}

void CLineDraw::Render2DSimple()
{
    if (!gD3D)
        return;
    gD3D->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_DISABLE);
    gD3D->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
    gD3D->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    gD3D->SetFVF(FVF_XYZ_COLOUR);
    if (m_2DCount >= 2)
        gD3D->DrawPrimitiveUP(D3DPT_LINELIST, m_2DCount / 2, s_Lines2D, sizeof(LINEVERTEX));
}

// ---------------------------------------------------------------------------

CDebugDraw::CDebugDraw()
{
    SASSERT(sDebugDraws == 0);
    ++sDebugDraws;
}

CDebugDraw::~CDebugDraw() { --sDebugDraws; }

// Expects world-space ends and does no mapping itself, so each caller maps exactly once.
void CDebugDraw::AppendLine(CVec3 const& a, CVec3 const& b, D3DCOLOR colourA, D3DCOLOR colourB)
{
    if (m_LineCount + 2 > kMaxLineVerts)
        return;
    s_Lines[m_LineCount] = LINEVERTEX{a.x, a.y, a.z, colourA};
    s_Lines[m_LineCount + 1] = LINEVERTEX{b.x, b.y, b.z, colourB};
    m_LineCount += 2;
}

void CDebugDraw::LineDynamic(CVec3 const& a, CVec3 const& b, D3DCOLOR colour)
{
    AppendLine(WorldPos(a), WorldPos(b), colour, colour);
}

void CDebugDraw::LineDynamic(CVec3 const& a, CVec3 const& b, D3DCOLOR colourA, D3DCOLOR colourB)
{
    AppendLine(WorldPos(a), WorldPos(b), colourA, colourB);
}

void CDebugDraw::BBox(CVec3 const& min, CVec3 const& max, D3DCOLOR colour)
{
    // A box is shown whole or not at all.
    if (m_LineCount + 6 > kMaxLineVerts)
        return;
    CVec3 const lo = WorldPos(min);
    // The mapped diagonal; its parts may be negative. Without a matrix, corners (0, 0, 0) and (1,
    // 2, 3) give lines from the origin to (1, 0, 0), (0, 2, 0) and (0, 0, 3).
    CVec3 const d = WorldPos(max) - lo;
    // Already in world space: appended without a second mapping.
    AppendLine(lo, lo + CVec3(d.x, 0, 0), colour, colour);
    AppendLine(lo, lo + CVec3(0, d.y, 0), colour, colour);
    AppendLine(lo, lo + CVec3(0, 0, d.z), colour, colour);
}

void CDebugDraw::Circle(CVec3 const& centre, float const& radius, D3DCOLOR colour)
{
    if (m_CircleCount >= kMaxCircles)
        return;
    // Only the centre is mapped; the radius is stored as given, whatever scale the world matrix
    // has.
    s_Circles[m_CircleCount++] = SDebugCircle{WorldPos(centre), radius, colour};
}

// The world matrix pointer is left as it is; only the lists are emptied.
void CDebugDraw::ClearDynamic()
{
    m_LineCount = 0;
    m_CircleCount = 0;
}

// Sets nothing but the vertex format, so culling and texture stages are those the caller left.
void CDebugDraw::RenderLines()
{
    if (!gD3D)
        return;
    gD3D->SetFVF(FVF_XYZ_COLOUR);
    if (m_LineCount > 0)
        gD3D->DrawPrimitiveUP(D3DPT_LINELIST, m_LineCount / 2, s_Lines, sizeof(LINEVERTEX));
}
