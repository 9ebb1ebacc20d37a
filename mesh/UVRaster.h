// Scan conversion in UV space: the triangle rasteriser behind the quad
// mesh's UV-point sweep (the bakes' texel walk), and the sculpt-map and
// super-sculptie samples.
#pragma once

#include "foundation/Vec.h"
#include "foundation/WinGeometry.h"
#include "scene/EditItem.h"

#include <initializer_list>

// ---------------------------------------------------------------------------
// A surface sample in UV space: uv, position and normal, summed and scaled
// as one. The rasteriser interpolates it (Color), the super-sculptie splat
// averages it (USP) and so does the render map (RMP, in mapped space).
struct SUVSample {
    CVec2 uv;
    CVec3 position;
    CVec3 normal;

    SUVSample() = default;
    SUVSample(CVec2 const& uv_, CVec3 const& position_, CVec3 const& normal_)
        : uv(uv_), position(position_), normal(normal_) {}
    SUVSample operator+(SUVSample const& o) const
    {
        return SUVSample(uv + o.uv, position + o.position, normal + o.normal);
    }
    SUVSample operator-(SUVSample const& o) const
    {
        return SUVSample(uv - o.uv, position - o.position, normal - o.normal);
    }
    SUVSample operator*(float f) const { return SUVSample(uv * f, position * f, normal * f); }
    SUVSample operator/(float f) const { return *this * (1.0f / f); }
    bool IsFinite() const;
};

using Color = SUVSample;
using USP = SUVSample;

// ---------------------------------------------------------------------------
// Its first end has the smaller y; on equal y the second argument comes first.
struct Edge {
    Color color1, color2;
    int x1, y1, x2, y2;

    Edge(Color const& c1, int x1_, int y1_, Color const& c2, int x2_, int y2_);
};

// ---------------------------------------------------------------------------
// Its first end has the smaller x; on equal x the second argument comes first.
struct Span {
    Color color1, color2;
    int x1, x2;

    Span(Color const& c1, int x1_, Color const& c2, int x2_);
};

// ---------------------------------------------------------------------------
// Draws triangles into a width x height target, calling back once per
// covered texel. Spans are half-open in x and triangles in y, so faces that
// share an edge cover each texel once. Everything is clipped to the target.
class Rasterizer {
public:
    Rasterizer(CPoint const& size, UV_POINT_CALLBACK callback) : m_size(size), m_callback(callback) {}

    // Corners in pixels; they are truncated to integers. A corner that is
    // not finite or lies far beyond any target draws nothing.
    void DrawTriangle(Color const& c1, float x1, float y1, Color const& c2, float x2, float y2, Color const& c3,
                      float x3, float y3);
    // Rows of e2, between e2 and the long edge e1.
    void DrawSpansBetweenEdges(Edge const& e1, Edge const& e2);
    void DrawSpan(Span const& span, int y);
    void SetPixel(int x, int y, Color const& colour);

    // Corners beyond this many pixels are refused: ints and float steps
    // lose exactness past it.
    static constexpr float kMaxCoordinate = 16777216.0f;

private:
    CPoint m_size;
    UV_POINT_CALLBACK m_callback;
};

// ---------------------------------------------------------------------------
// A sample of the sculpt-map splat: uv in pixels, position scaled to 0..255.
struct UVP {
    CVec2 uv;
    CVec3 position;

    UVP() = default;
    UVP(CVec2 const& uv_, CVec3 const& position_) : uv(uv_), position(position_) {}
    UVP operator+(UVP const& o) const { return UVP(uv + o.uv, position + o.position); }
    UVP operator/(float f) const { return UVP(uv * (1.0f / f), position * (1.0f / f)); }
    bool IsFinite() const;
};

// Truncates toward zero like a cast, but a value past the range of long
// (which a cast leaves undefined) saturates; callers clamp to their target.
inline long SafeTrunc(float v)
{
    constexpr float kLimit = 1.0e9f;
    return long(v < -kLimit ? -kLimit : (v > kLimit ? kLimit : v));
}

// How deep a splat must halve a face before its cells are below half a
// texel of a target whose larger side is dim; faces larger than the target
// stop there too, so their cells only cover it coarser.
int SplatDepthFor(long dim);

// ---------------------------------------------------------------------------
// Halves faces until a cell lies in one target pixel, is below half a
// pixel, or the depth runs out; each such cell goes to leaf with the pixel
// of its first corner and the mean of its corners. pixelOf(sample) gives a
// sample's pixel as a CPoint.
template <class Sample, class PixelOf, class Leaf>
class CSplatter {
public:
    CSplatter(PixelOf pixelOf, Leaf leaf, int depth) : m_pixelOf(pixelOf), m_leaf(leaf), m_depth(depth) {}

    void Quad(Sample const& a, Sample const& b, Sample const& c, Sample const& d, float size)
    {
        if (a.IsFinite() && b.IsFinite() && c.IsFinite() && d.IsFinite())
            Quad(a, b, c, d, size, m_depth);
    }
    void Tri(Sample const& a, Sample const& b, Sample const& c, float size)
    {
        if (a.IsFinite() && b.IsFinite() && c.IsFinite())
            Tri(a, b, c, size, m_depth);
    }

private:
    void Quad(Sample const& a, Sample const& b, Sample const& c, Sample const& d, float size, int depth)
    {
        CPoint const pa = m_pixelOf(a);
        if (size < 0.5f || depth <= 0 || (pa == m_pixelOf(b) && pa == m_pixelOf(c) && pa == m_pixelOf(d))) {
            m_leaf(pa, (a + b + c + d) / 4.0f);
            return;
        }
        Sample const m = (a + b + c + d) / 4.0f;
        Sample const ab = (a + b) / 2.0f, bc = (b + c) / 2.0f, cd = (c + d) / 2.0f, da = (d + a) / 2.0f;
        float const half = size / 2.0f;
        Quad(a, ab, m, da, half, depth - 1);
        Quad(b, bc, m, ab, half, depth - 1);
        Quad(c, cd, m, bc, half, depth - 1);
        Quad(d, da, m, cd, half, depth - 1);
    }
    void Tri(Sample const& a, Sample const& b, Sample const& c, float size, int depth)
    {
        CPoint const pa = m_pixelOf(a);
        if (size < 0.5f || depth <= 0 || (pa == m_pixelOf(b) && pa == m_pixelOf(c))) {
            m_leaf(pa, (a + b + c) / 3.0f);
            return;
        }
        Sample const ab = (a + b) / 2.0f, bc = (b + c) / 2.0f, ca = (c + a) / 2.0f;
        float const half = size / 2.0f;
        Tri(a, ab, ca, half, depth - 1);
        Tri(b, bc, ab, half, depth - 1);
        Tri(c, ca, bc, half, depth - 1);
        Tri(ab, bc, ca, half, depth - 1);
    }

    PixelOf m_pixelOf;
    Leaf m_leaf;
    int m_depth;
};

template <class Sample, class PixelOf, class Leaf>
CSplatter<Sample, PixelOf, Leaf> MakeSplatter(PixelOf pixelOf, Leaf leaf, int depth)
{
    return CSplatter<Sample, PixelOf, Leaf>(pixelOf, leaf, depth);
}

// The larger side of the box around the samples' uvs.
template <class Sample>
float UVBoxSize(std::initializer_list<Sample> samples)
{
    float lo[2] = {samples.begin()->uv.x, samples.begin()->uv.y};
    float hi[2] = {lo[0], lo[1]};
    for (Sample const& s : samples) {
        lo[0] = s.uv.x < lo[0] ? s.uv.x : lo[0];
        lo[1] = s.uv.y < lo[1] ? s.uv.y : lo[1];
        hi[0] = s.uv.x > hi[0] ? s.uv.x : hi[0];
        hi[1] = s.uv.y > hi[1] ? s.uv.y : hi[1];
    }
    float const w = hi[0] - lo[0], h = hi[1] - lo[1];
    return w > h ? w : h;
}

// ---------------------------------------------------------------------------
// The surface sampled over UV space for the raytracer: per cell the mean
// position and normal of the mesh there.
class CSuperSculptie {
public:
    CSuperSculptie() = default;
    virtual ~CSuperSculptie();
    CSuperSculptie(CSuperSculptie const&) = delete;
    CSuperSculptie& operator=(CSuperSculptie const&) = delete;

    void Init();
    // Fills width x height cells from the item's temporary quad mesh; an
    // item that yields no mesh (or a size outside 1..kMaxSide) leaves the
    // buffer empty.
    void Init(CPoint const& size, CEditItem* item);
    void Free();
    USP* Cell(long x, long y) { return data + x + y * width; }

    static constexpr long kMaxSide = 4096; // 4096² cells of 32 bytes: 512 MB

    long width = 0;
    long height = 0;
    USP* data = nullptr;
};

extern CSuperSculptie g_SuperSculptie;
