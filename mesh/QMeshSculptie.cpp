// The quad mesh in UV space: the sculpt-map writer, the texel sweep of its
// UV layout, the super-sculptie fill and the render-map splat.
#include "mesh/EditQMesh.h"

#include "app/Misc.h"
#include "gui/GUIRectManager.h"
#include "mesh/RenderMap.h"
#include "mesh/UVRaster.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

constexpr long gdim = 128;           // sculpt maps are always 128 x 128
constexpr float kChannelTop = 255.0f; // positions scale into one byte
// A flat axis has no extent to scale: it sits in the middle of the range.
constexpr float kChannelMiddle = kChannelTop / 2.0f;

// Both ends are tested before the cast because converting an out-of-range float to unsigned char
// is undefined. The cast drops the fraction, so 254.9 becomes 254.
unsigned char ChannelByte(float v)
{
    // NaN fails both tests and lands on 0.
    return v >= kChannelTop ? 255 : (v > 0.0f ? static_cast<unsigned char>(v) : 0);
}

long ClampPixel(long v, long dim)
{
    // dim must be at least 1, since std::clamp has no defined result when its upper bound lies
    // below its lower one.
    return std::clamp(v, 0L, dim - 1);
}

// Sculpt-map texel: blue = y, green = 255 - x, red = z (bytes in BMP order).
void PutSculptTexel(unsigned char* bits, long x, long y, CVec3 const& q)
{
    // Rows are gdim texels of four bytes: x = 2, y = 1 starts at byte (128 + 2) * 4 = 520. The
    // fourth byte is left as the caller's buffer has it.
    unsigned char* texel = bits + (ClampPixel(y, gdim) * gdim + ClampPixel(x, gdim)) * 4;
    texel[0] = ChannelByte(q.y);
    texel[1] = ChannelByte(kChannelTop - q.x);
    texel[2] = ChannelByte(q.z);
}

// Maps display positions into 0..255 on each axis around the mesh's box.
class CSculptScale {
public:
    CSculptScale(SArray<QPoint, QPoint&> const& points, bool perAxis)
    {
        // The inverted infinite box marks an axis that met no finite point: hi stays below lo, and
        // the extent and centre then fall back to 0.
        double lo[3] = {HUGE_VAL, HUGE_VAL, HUGE_VAL}, hi[3] = {-HUGE_VAL, -HUGE_VAL, -HUGE_VAL};
        for (long i = 0; i < points.GetCount(); ++i) {
            CVec3 const& p = points[i].display;
            if (!IsFinite(p))
                continue;
            for (int k = 0; k < 3; ++k) {
                lo[k] = std::min(lo[k], double(p[k]));
                hi[k] = std::max(hi[k], double(p[k]));
            }
        }
        double extent[3];
        double longest = 0.0;
        for (int k = 0; k < 3; ++k) {
            extent[k] = hi[k] >= lo[k] ? hi[k] - lo[k] : 0.0;
            m_centre[k] = hi[k] >= lo[k] ? (lo[k] + hi[k]) / 2.0 : 0.0;
            longest = std::max(longest, extent[k]);
        }
        for (int k = 0; k < 3; ++k) {
            // A shared size keeps the mesh's proportions and centres the shorter axes. With x over
            // 0..4 and y over 0..2 the shared scale is 255 / 4 = 63.75, so y runs from 63.75 to
            // 191.25; per axis it would fill 0..255.
            double const size = perAxis ? extent[k] : longest;
            // A scale of 0 avoids the division by zero and tells operator() to return the middle
            // value.
            m_scale[k] = size > 0.0 ? kChannelTop / size : 0.0;
            m_half[k] = size / 2.0;
        }
    }

    CVec3 operator()(CVec3 const& p) const
    {
        CVec3 q;
        for (int k = 0; k < 3; ++k)
            q[k] = m_scale[k] > 0.0 ? float((double(p[k]) - m_centre[k] + m_half[k]) * m_scale[k]) : kChannelMiddle;
        return q;
    }

private:
    double m_centre[3];
    double m_scale[3];
    double m_half[3];
};

CPoint PixelOfUV(CVec2 const& uv)
{
    // The uv must already be in pixels; the corner lambdas multiply by the map size before a
    // sample gets here.
    return CPoint(SafeTrunc(uv.x), SafeTrunc(uv.y));
}

// Quads go as (c3, c2, c1, c0) and triangles as (c2, c1, c0); corner(uv
// index) makes a face corner's sample.
template <class Splatter, class Corner>
void SplatFaces(SArray<QFace, QFace&> const& faces, Splatter& splat, Corner corner)
{
    for (long f = 0; f < faces.GetCount(); ++f) {
        QFace const& face = faces[f];
        auto const c0 = corner(face.uv0), c1 = corner(face.uv1), c2 = corner(face.uv2);
        if (face.NumCorners() == 4) {
            auto const c3 = corner(face.uv3);
            splat.Quad(c3, c2, c1, c0, UVBoxSize({c3, c2, c1, c0}));
        } else {
            splat.Tri(c2, c1, c0, UVBoxSize({c2, c1, c0}));
        }
    }
}

} // namespace

bool CEditQMesh::ExportSculptie(SString const& path)
{
    // IndicesValid has to pass before the loops below use u.index and the faces' uv indices
    // unchecked. True is returned here without saving, so it does not prove that a file was
    // written.
    if (m_points.GetCount() == 0 || !IndicesValid())
        return true;
    bool const perAxis = g_options && g_options[OP_UNIFORM_SCULPTIES];
    CSculptScale const scale(m_points, perAxis);
    std::vector<unsigned char> bits(size_t(gdim * gdim * 4), 0);

    // Vertices go in first and faces are splatted over them, so a texel reached by both keeps the
    // face's value. Texels reached by neither stay zero.
    for (long i = 0; i < m_uvPoints.GetCount(); ++i) {
        QUVPoint const& u = m_uvPoints[i];
        CVec3 const& p = m_points[u.index].display;
        // A NaN coordinate would pass through std::clamp unchanged, so it has to be dropped here.
        if (!std::isfinite(u.uv.x) || !std::isfinite(u.uv.y) || !IsFinite(p))
            continue;
        // Adding 0.5 rounds to the nearest column. Clamping while still in float keeps huge
        // coordinates in range: u = 1 gives 128.5 and ends at 127, the last column.
        long const x = SafeTrunc(std::clamp(float(gdim) * u.uv.x + 0.5f, 0.0f, float(gdim - 1)));
        long const y = SafeTrunc(std::clamp(float(gdim) * u.uv.y + 0.5f, 0.0f, float(gdim - 1)));
        PutSculptTexel(bits.data(), x, y, scale(p));
    }

    auto leaf = [&bits](CPoint const& pixel, UVP const& mean) {
        // The mean is already in channel units because corner applies the scale; scaling again
        // here would distort it.
        PutSculptTexel(bits.data(), pixel.x, pixel.y, mean.position);
    };
    auto splat = MakeSplatter<UVP>([](UVP const& s) { return PixelOfUV(s.uv); }, leaf, SplatDepthFor(gdim));
    auto corner = [&](long uv) {
        QUVPoint const& u = m_uvPoints[uv];
        return UVP(u.uv * float(gdim), scale(m_points[u.index].display));
    };
    SplatFaces(m_faces, splat, corner);
    return GSaveTextureToFile(path, bits.data(), CPoint(gdim, gdim));
}

void CEditQMesh::BeginIterateUVPoints(CPoint& size, UV_POINT_CALLBACK callback)
{
    if (!IndicesValid() || size.x < 1 || size.y < 1)
        return;
    Rasterizer raster(size, callback);
    float const w = float(size.x), h = float(size.y);
    auto draw = [&](long a, long b, long c) {
        QUVPoint const* u[3] = {&m_uvPoints[a], &m_uvPoints[b], &m_uvPoints[c]};
        Color colour[3];
        for (int k = 0; k < 3; ++k) {
            QPoint const& p = m_points[u[k]->index];
            // The sweep carries the base position, whereas the sculpt-map writers take the display
            // position.
            colour[k] = Color(u[k]->uv, p.base, p.normal);
        }
        raster.DrawTriangle(colour[0], w * u[0]->uv.x, h * u[0]->uv.y, colour[1], w * u[1]->uv.x, h * u[1]->uv.y,
                            colour[2], w * u[2]->uv.x, h * u[2]->uv.y);
    };
    for (long f = 0; f < m_faces.GetCount(); ++f) {
        QFace const& face = m_faces[f];
        // A quad is cut along the uv0-uv2 diagonal, and both halves keep the same winding: 1, 2, 0
        // and 3, 0, 2.
        draw(face.uv1, face.uv2, face.uv0);
        if (face.NumCorners() == 4)
            draw(face.uv3, face.uv0, face.uv2);
    }
}

void CEditQMesh::SuperSculptie()
{
    CSuperSculptie& target = g_SuperSculptie;
    if (!target.data || !IndicesValid())
        return;
    auto leaf = [](CPoint const& pixel, USP const& mean) {
        CSuperSculptie& map = g_SuperSculptie;
        *map.Cell(ClampPixel(pixel.x, map.width), ClampPixel(pixel.y, map.height)) = mean;
    };
    auto splat = MakeSplatter<USP>([](USP const& s) { return PixelOfUV(s.uv); }, leaf,
                                   SplatDepthFor(std::max(target.width, target.height)));
    CVec2 const dims(float(target.width), float(target.height));
    auto corner = [&](long uv) {
        QUVPoint const& u = m_uvPoints[uv];
        QPoint const& p = m_points[u.index];
        // Position and normal go in as plain mesh values, with no scaling into bytes; only the uv
        // is converted to pixels.
        return USP(CVec2(u.uv.x * dims.x, u.uv.y * dims.y), p.display, p.normal);
    };
    SplatFaces(m_faces, splat, corner);
}

void CEditQMesh::ExportRMap()
{
    if (m_points.GetCount() == 0 || !IndicesValid())
        return;
    CMat4 const& matrix = GetWorldMatrix();
    auto corner = [&](long uv) {
        QUVPoint const& u = m_uvPoints[uv];
        QPoint const& p = m_points[u.index];
        CVec3 n;
        // TransformNormal ignores the matrix's translation, which must not shift a direction.
        D3DXVec3TransformNormal(&n, &p.normal, &matrix);
        CVec4 q;
        D3DXVec3Transform(&q, &p.display, &matrix);
        // q.w is dropped without a divide, which suits an affine matrix, where it stays 1.
        CVec3 const position = RM_Pos(CVec3(q.x, q.y, q.z));
        return RMP(u.uv, position, RM_Norm(n));
    };
    // Corners go in the same reversed order as in SplatFaces, but the uv is passed on unscaled.
    for (long f = 0; f < m_faces.GetCount(); ++f) {
        QFace const& face = m_faces[f];
        RMP const c0 = corner(face.uv0), c1 = corner(face.uv1), c2 = corner(face.uv2);
        if (face.NumCorners() == 4)
            RM_DoQuad(corner(face.uv3), c2, c1, c0);
        else
            RM_DoTri(c2, c1, c0);
    }
}
