// The UV-space triangle rasteriser and the super-sculptie buffer.
#include "mesh/UVRaster.h"

#include "mesh/EditQMesh.h"

#include <algorithm>
#include <cmath>
#include <memory>

// Triangles are broken into y-sorted edges, then rows, then x-sorted spans, and each texel inside
// the target reaches the callback with its interpolated position and normal. The super-sculptie
// buffer is separate: it owns one cell array, which is released before each refill and set up
// before the mesh's own SuperSculptie runs.
CSuperSculptie g_SuperSculptie;

namespace {

bool FiniteUV(CVec2 const& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y);
}

bool UsableCoordinate(float v)
{
    // The bound also keeps the later conversions to int defined.
    return std::isfinite(v) && std::fabs(v) < Rasterizer::kMaxCoordinate;
}

} // namespace

bool UVP::IsFinite() const
{
    // The leading :: picks the free function; the bare name would find this member instead.
    return FiniteUV(uv) && ::IsFinite(position);
}

bool SUVSample::IsFinite() const
{
    return FiniteUV(uv) && ::IsFinite(position) && ::IsFinite(normal);
}

int SplatDepthFor(long dim)
{
    // Halvings from the target's whole side to below half a texel.
    int depth = 0;
    // For 512 the loop counts the sizes 512 down to 0.5, which is eleven, and eleven halvings
    // bring 512 to 0.25. A dim below 1 is treated as 1 and gives 2.
    for (double size = double(std::max(dim, 1L)); size >= 0.5; size *= 0.5)
        ++depth;
    return depth;
}

// ---------------------------------------------------------------------------

Edge::Edge(Color const& c1, int x1_, int y1_, Color const& c2, int x2_, int y2_)
{
    // The colour moves with its end, so interpolation from the first end holds whichever way the
    // edge was passed in.
    if (y1_ < y2_) {
        color1 = c1, x1 = x1_, y1 = y1_;
        color2 = c2, x2 = x2_, y2 = y2_;
    } else {
        color1 = c2, x1 = x2_, y1 = y2_;
        color2 = c1, x2 = x1_, y2 = y1_;
    }
}

Span::Span(Color const& c1, int x1_, Color const& c2, int x2_)
{
    if (x1_ < x2_) {
        color1 = c1, x1 = x1_;
        color2 = c2, x2 = x2_;
    } else {
        color1 = c2, x1 = x2_;
        color2 = c1, x2 = x1_;
    }
}

// ---------------------------------------------------------------------------

void Rasterizer::SetPixel(int x, int y, Color const& colour)
{
    if (m_callback)
        m_callback(CPoint(x, y), colour.position, colour.normal);
}

void Rasterizer::DrawTriangle(Color const& c1, float x1, float y1, Color const& c2, float x2, float y2,
                              Color const& c3, float x3, float y3)
{
    for (float v : {x1, y1, x2, y2, x3, y3})
        if (!UsableCoordinate(v))
            return;
    Edge const edges[3] = {Edge(c1, int(x1), int(y1), c2, int(x2), int(y2)),
                           Edge(c2, int(x2), int(y2), c3, int(x3), int(y3)),
                           Edge(c3, int(x3), int(y3), c1, int(x1), int(y1))};
    // The edge with the most rows spans the other two. With corner rows 0, 10 and 4, edge 0 is the
    // long one, and the others supply rows 4 to 9 and 0 to 3. If all corners share a row, edge 0
    // stays chosen and both calls below return without drawing.
    int longEdge = 0;
    int maxLength = 0;
    for (int i = 0; i < 3; ++i) {
        int const length = edges[i].y2 - edges[i].y1;
        if (length > maxLength) {
            maxLength = length;
            longEdge = i;
        }
    }
    DrawSpansBetweenEdges(edges[longEdge], edges[(longEdge + 1) % 3]);
    DrawSpansBetweenEdges(edges[longEdge], edges[(longEdge + 2) % 3]);
}

void Rasterizer::DrawSpansBetweenEdges(Edge const& e1, Edge const& e2)
{
    double const e1ydiff = double(e1.y2) - e1.y1;
    double const e2ydiff = double(e2.y2) - e2.y1;
    // A flat edge has no rows, and its height would be a zero divisor below.
    if (e1ydiff == 0.0 || e2ydiff == 0.0)
        return;
    double const e1xdiff = double(e1.x2) - e1.x1;
    double const e2xdiff = double(e2.x2) - e2.x1;
    Color const e1colordiff = e1.color2 - e1.color1;
    Color const e2colordiff = e2.color2 - e2.color1;
    // Only the rows inside the target are walked; the factors come from
    // the row itself so the clipped rows match the unclipped ones.
    int const yFirst = std::max(e2.y1, 0);
    int const yEnd = std::min(e2.y2, int(m_size.y));
    for (int y = yFirst; y < yEnd; ++y) {
        double const f1 = (double(y) - e1.y1) / e1ydiff;
        double const f2 = (double(y) - e2.y1) / e2ydiff;
        // The x offset is truncated from the edge's upper end, so two faces sharing an edge get
        // the same x on each row. From (10, 0) to (5, 4), row 1 gives 10 + int(-1.25) = 9.
        Span const span(e1.color1 + e1colordiff * float(f1), e1.x1 + int(e1xdiff * f1),
                        e2.color1 + e2colordiff * float(f2), e2.x1 + int(e2xdiff * f2));
        DrawSpan(span, y);
    }
}

void Rasterizer::DrawSpan(Span const& span, int y)
{
    int const xdiff = span.x2 - span.x1;
    if (xdiff == 0 || y < 0 || y >= m_size.y)
        return;
    Color const colordiff = span.color2 - span.color1;
    float const step = 1.0f / float(xdiff);
    // Clipping moves only the loop's start; the factor still counts from span.x1. For a span from
    // -4 to 4, pixel 0 gets 4/8 = 0.5.
    int const xFirst = std::max(span.x1, 0);
    int const xEnd = std::min(span.x2, int(m_size.x));
    for (int x = xFirst; x < xEnd; ++x)
        SetPixel(x, y, span.color1 + colordiff * (float(x - span.x1) * step));
}

// ---------------------------------------------------------------------------

CSuperSculptie::~CSuperSculptie()
{
    Free();
}

void CSuperSculptie::Init()
{
    // Only forgets the array without deleting it, so a filled buffer has to go through Free.
    width = 0;
    height = 0;
    data = nullptr;
}

void CSuperSculptie::Free()
{
    // Deleting null does nothing and Init resets the pointer, so Free may be called repeatedly, as
    // the destructor may do after an earlier call.
    delete[] data;
    Init();
}

void CSuperSculptie::Init(CPoint const& size, CEditItem* item)
{
    // Freeing before the checks means a refused size or item leaves an empty buffer, not the
    // previous contents.
    Free();
    if (!item || size.x < 1 || size.y < 1 || size.x > kMaxSide || size.y > kMaxSide)
        return;
    // The temporary mesh is owned here and destroyed on every return; a null or differently typed
    // result fails the cast below.
    std::unique_ptr<CEditItem> converted(item->ConvertToMesh());
    auto* mesh = dynamic_cast<CEditQMesh*>(converted.get());
    if (!mesh)
        return;
    // The size and cells are set before the mesh call, which receives no arguments.
    width = size.x;
    height = size.y;
    data = new USP[size_t(width) * size_t(height)]();
    mesh->SuperSculptie();
}
