// The render map's images and its subdividing splat.
#include "mesh/RenderMap.h"

#include "mesh/UVRaster.h"

#include <algorithm>
#include <cmath>

// Each quad is split into two triangles, these are halved into cells of about a pixel, and each
// cell's mean passes a depth test into both images. RMapBegin has to come first, since RM_Pos
// centres on gRM_Dim, which starts at zero. Samples must already be mapped by RM_Pos and RM_Norm
// when they reach RM_DoQuad or RM_DoTri.
CPoint gRM_Dim(0, 0);
CImageF gRM_Z(1);
CImageF gRM_Norm(3);
AABB3 gRM_Bounds;

namespace {

// Pixels per world unit of the view along x.
constexpr float kRM_Scale = 100.0f;
// Depth is compressed so the usual scenes stay within a byte's range.
constexpr float kRM_DepthScale = kRM_Scale / 256.0f;

// The leaf: the mean depth and the normalised mean normal into the
// first corner's pixel.
void PlotCell(CPoint const& pixel, RMP const& mean)
{
    CVec3 n = mean.normal;
    float const length = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
    // Opposed corner normals can cancel out; a zero mean stays zero instead of being divided into
    // NaN.
    if (length > 0.0f)
        n = n / length;
    RM_Plot(pixel.x, pixel.y, mean.position.z, n);
}

CPoint PixelOf(RMP const& s)
{
    return CPoint(SafeTrunc(s.position.x), SafeTrunc(s.position.y));
}

} // namespace

void RMapBegin()
{
    if (gRM_Dim.x != kRM_Side || gRM_Dim.y != kRM_Side) {
        gRM_Dim = CPoint(kRM_Side, kRM_Side);
        gRM_Z.Init(gRM_Dim);
        gRM_Norm.Init(gRM_Dim);
    }
    gRM_Bounds.Invalidate();
    std::fill(gRM_Z.FBuf(), gRM_Z.FBuf() + gRM_Z.PixelCount(), kRM_EmptyDepth);
    float* n = gRM_Norm.FBuf();
    for (long i = 0; i < gRM_Norm.PixelCount(); ++i, n += 3) {
        n[0] = 0.5f;
        n[1] = 0.5f;
        n[2] = -1.0f;
    }
}

void RMapEnd(SString const&) {}

CVec3 RM_Pos(CVec3 const& p)
{
    // With a side of 512, the world point (256, 1, -1) lands at pixel (156, 356) with depth 100.
    CVec3 const q(float(gRM_Dim.x) / 2.0f + kRM_Scale * p.z, float(gRM_Dim.y) / 2.0f + kRM_Scale * p.y,
                  kRM_DepthScale * p.x);
    gRM_Bounds.Include(q);
    return q;
}

CVec3 RM_Norm(CVec3 const& n)
{
    // Swaps x and z as RM_Pos does, but negates the depth component: (1, 0, 0) becomes (0, 0, -1).
    return CVec3(n.z, n.y, -n.x);
}

void RM_DoQuad(RMP const& a, RMP const& b, RMP const& c, RMP const& d)
{
    RM_DoTri(a, b, c);
    RM_DoTri(a, c, d);
}

void RM_DoTri(RMP const& a, RMP const& b, RMP const& c)
{
    if (!gRM_Z.HasPixels())
        return;
    // The splatter halves this extent along with the face, so it is measured in pixels; depth
    // plays no part.
    float const xs = std::max({a.position.x, b.position.x, c.position.x}) -
                     std::min({a.position.x, b.position.x, c.position.x});
    float const ys = std::max({a.position.y, b.position.y, c.position.y}) -
                     std::min({a.position.y, b.position.y, c.position.y});
    MakeSplatter<RMP>(PixelOf, PlotCell, SplatDepthFor(std::max(gRM_Dim.x, gRM_Dim.y)))
        .Tri(a, b, c, std::max(xs, ys));
}

void RM_Plot(long x, long y, float depth, CVec3 const& n)
{
    if (!gRM_Z.HasPixels())
        return;
    x = std::clamp(x, 0L, long(gRM_Z.Width()) - 1);
    y = std::clamp(y, 0L, long(gRM_Z.Height()) - 1);
    float* z = gRM_Z.Pixel(int(x), int(y));
    // On equal depth the earlier sample stays, and a NaN depth fails the comparison and is dropped
    // too.
    if (!(depth > *z))
        return;
    *z = depth;
    float* out = gRM_Norm.Pixel(int(x), int(y));
    out[0] = -n.x;
    out[1] = -n.y;
    out[2] = depth;
}
