// The paint box's strokes, spots and fills on the locked target (4 bytes a
// texel: red, green, blue, alpha; row 0 at v = 0).
#include "mesh/ImagePaintBox.h"

#include "foundation/Trace.h"
#include "mesh/Brush.h"
#include "mesh/EditQMesh.h"
#include "render/GLDevice.h"
#include "scene/EditItem.h"
#include "scene/MorvaPrimBase.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace {

// Longest UV segment a stroke paints; longer ones jump across a seam.
constexpr float kMaxSegment = 0.1f;
// A spot moves each byte this fraction of the brush weight per pass.
constexpr float kSpotRate = 0.25f;
// Half the curvature window, in UV.
constexpr float kCurvatureReach = 0.02f;

float Wrap01(float v)
{
    float f = v - std::floor(v);
    return f < 1.0f ? f : 0.0f;  // -1e-9 wraps to just below 1, then rounds to 1
}

long Trunc(float v)
{
    return std::isfinite(v) ? long(std::clamp(v, -1.0e9f, 1.0e9f)) : 0;
}

unsigned char UnitByte(float v)
{
    return ClampToByte((v * 0.5f + 0.5f) * 255.0f);
}

// The FillNormals sweep of a quad mesh writes through these.
CImagePaintBox* s_normalTarget = nullptr;

void WriteNormalTexel(CPoint const& texel, CVec3 const&, CVec3 const& n)
{
    CImagePaintBox& box = *s_normalTarget;
    unsigned char* t = box.bits + texel.y * box.pitch + texel.x * 4;
    t[0] = UnitByte(n.z);
    t[1] = UnitByte(n.y);
    t[2] = UnitByte(n.x);
    t[3] = 255;
}

} // namespace

CVec2 CImagePaintBox::WindowUV(CVec2 const& uv) const
{
    return CVec2(Wrap01(uv.x * uvScale.x + uvOffset.x), Wrap01(uv.y * uvScale.y + uvOffset.y));
}

bool CImagePaintBox::SpotRect(CVec2 const& uv, long mode, long* rect) const
{
    if (!target || mode < 0 || mode > PAINT_MODE_SMOOTH || !std::isfinite(uv.x) || !std::isfinite(uv.y))
        return false;
    CVec2 const w = WindowUV(uv);
    long const r = long(brushes[mode].y / 2.0f + 2.0f);
    long const cx = Trunc(w.x * float(width)), cy = Trunc(w.y * float(height));
    rect[0] = std::max(cx - r, paintRect[0]);
    rect[1] = std::max(cy - r, paintRect[1]);
    rect[2] = std::min(cx + r, paintRect[2]);
    rect[3] = std::min(cy + r, paintRect[3]);
    return rect[0] < rect[2] && rect[1] < rect[3];
}

bool CImagePaintBox::PaintStroke(CVec2 const& a, CVec2 const& b, long mode)
{
    CVec2 const d = b - a;
    float length = std::sqrt(d.x * d.x + d.y * d.y);
    if (!(length <= kMaxSegment))
        return false;
    if (strokeCarry >= length) {
        strokeCarry -= length;
        return false;
    }
    float const spacing = strokeSpacing > 0.0f ? strokeSpacing : kMaxSegment;
    CVec2 const dir = d * (1.0f / length);
    CVec2 p = a;
    if (strokeCarry > 0.0f) {
        p += dir * strokeCarry;
        length -= strokeCarry;
    }
    long const n = long(length / spacing);
    // The carry is what is left to travel to the next spot.
    strokeCarry = spacing - (length - float(n) * spacing);

    long rect[4] = {width, height, 0, 0};
    for (long i = 0; i <= n; ++i) {
        long spot[4];
        if (SpotRect(p + dir * (float(i) * spacing), mode, spot)) {
            rect[0] = std::min(rect[0], spot[0]);
            rect[1] = std::min(rect[1], spot[1]);
            rect[2] = std::max(rect[2], spot[2]);
            rect[3] = std::max(rect[3], spot[3]);
        }
    }
    if (!LockTarget(rect))
        return true;
    for (long i = 0; i <= n; ++i)
        PaintSpot(p + dir * (float(i) * spacing), mode);
    UnlockTarget();
    return true;
}

void CImagePaintBox::PaintSpot(CVec2 const& uv, long mode)
{
    long rect[4];
    if (!bits || !SpotRect(uv, mode, rect))
        return;
    CVec2 const w = WindowUV(uv);
    CVec4 const& brush = brushes[mode];
    float const radius = brush.y / 2.0f;
    long const r = long(radius + 2.0f);
    long const jitter = r / 4 + 2;
    float const cx = w.x * float(width), cy = w.y * float(height);
    unsigned long const colour = paintColour.ToDWORD();
    unsigned char const rgb[3] = {static_cast<unsigned char>(colour >> 16), static_cast<unsigned char>(colour >> 8),
                                  static_cast<unsigned char>(colour)};
    for (long y = rect[1]; y < rect[3]; ++y) {
        unsigned char* row = bits + y * pitch;
        for (long x = rect[0]; x < rect[2]; ++x) {
            float const dx = float(x) - cx, dy = float(y) - cy;
            float const dist = std::sqrt(dx * dx + dy * dy) / radius;
            if (!(dist < 1.0f))
                continue;
            unsigned char* texel = row + x * 4;
            float const weight = BrushIntensity(brush.x, brush.z, dist);
            if (mode == PAINT_MODE_PAINT) {
                float const dither = float(BrushRandom() % 1000000u) * 0.000001f;
                float const fraction = std::fabs(weight * kSpotRate);
                for (int c = 2; c >= 0; --c)  // blue, green, red
                    SmoothAdd(texel[c], rgb[c], fraction, dither);
                continue;
            }
            float const dither = float(BrushRandom() % 100u) * float(BrushRandom() % 100u) * 0.0001f;
            SmoothTexel(bits, pitch, x, y, paintRect, jitter, weight * kSpotRate, dither);
        }
    }
}

void CImagePaintBox::GetDropperColour(CVec2 const& uv)
{
    if (!target || width < 1 || height < 1)
        return;
    long const nothing[4] = {0, 0, 0, 0};
    if (!LockTarget(nothing))
        return;
    long const x = std::clamp(Trunc((uv.x * uvScale.x + uvOffset.x) * float(width)), 0L, width - 1);
    long const y = std::clamp(Trunc((uv.y * uvScale.y + uvOffset.y) * float(height)), 0L, height - 1);
    unsigned char const* t = bits + y * pitch + x * 4;
    paintColour = CVec4(t[0] / 255.0f, t[1] / 255.0f, t[2] / 255.0f, t[3] / 255.0f);
    UnlockTarget();
}

void CImagePaintBox::FloodFillImage()
{
    if (!LockTarget(paintRect))
        return;
    unsigned long const colour = paintColour.ToDWORD();
    unsigned char const rgb[3] = {static_cast<unsigned char>(colour >> 16), static_cast<unsigned char>(colour >> 8),
                                  static_cast<unsigned char>(colour)};
    for (long y = paintRect[1]; y < paintRect[3]; ++y) {
        unsigned char* t = bits + y * pitch + paintRect[0] * 4;
        for (long x = paintRect[0]; x < paintRect[2]; ++x, t += 4) {
            t[0] = rgb[0];
            t[1] = rgb[1];
            t[2] = rgb[2];
        }
    }
    UnlockTarget();
}

void CImagePaintBox::FillNormals()
{
    CEditItem* item = PaintableSelection();
    auto* mesh = dynamic_cast<CEditQMesh*>(item);
    CMorvaPrimBase* prim = item && !mesh ? item->GetMorvaPrim() : nullptr;
    if ((!mesh && !prim) || !LockTarget())
        return;
    s_normalTarget = this;
    if (mesh) {
        // A quad mesh has no UV lookup: its faces' sweep visits the texels
        // they cover, and the others keep their colour.
        CPoint size(width, height);
        mesh->BeginIterateUVPoints(size, WriteNormalTexel);
    } else {
        for (long y = 0; y < height; ++y)
            for (long x = 0; x < width; ++x) {
                CVec3 position, n;
                CVec2 const uv(float(x) / float(width), float(y) / float(height));
                if (prim->LookupFromUVMorva(uv, &position, &n, false))
                    WriteNormalTexel(CPoint(x, y), position, n);
            }
    }
    s_normalTarget = nullptr;
    UnlockTarget();
}

void CImagePaintBox::FillCurvature()
{
    CEditItem* item = PaintableSelection();
    if (!item || !target)
        return;
    if (dynamic_cast<CEditQMesh*>(item)) {
        CX_Trace("PaintBox: curvature needs a UV lookup, which a quad mesh does not have");
        return;
    }
    CMorvaPrimBase* prim = item->GetMorvaPrim();
    if (!prim || !LockTarget())
        return;
    for (long y = 0; y < height; ++y)
        for (long x = 0; x < width; ++x) {
            float const u = float(x) / float(width), v = float(y) / float(height);
            CVec2 const start(std::max(0.0f, u - kCurvatureReach), std::max(0.0f, v - kCurvatureReach));
            CVec2 const size(std::min(1.0f, u + kCurvatureReach) - start.x,
                             std::min(1.0f, v + kCurvatureReach) - start.y);
            CVec3 centre, normal, unused;
            if (!prim->LookupFromUVMorva(start + size * 0.5f, &centre, &normal, false))
                continue;
            CVec3 sum;
            float spread = 0.0f;
            for (int r = 0; r < 3; ++r)
                for (int c = 0; c < 3; ++c) {
                    if (r == 1 && c == 1)
                        continue;
                    CVec3 p;
                    prim->LookupFromUVMorva(start + CVec2(float(c) * size.x / 2, float(r) * size.y / 2), &p,
                                            &unused, false);
                    sum += p;
                    CVec3 const d = p - centre;
                    spread += std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
                }
            // A flat or collapsed window has no spread: no curvature.
            float curvature = 0.0f;
            if (spread > 0.0f) {
                CVec3 const k = (centre - sum * 0.125f) * (8.0f / spread);
                curvature = k.x * normal.x + k.y * normal.y + k.z * normal.z;
            }
            unsigned char const g = UnitByte(curvature);
            unsigned char* t = bits + y * pitch + x * 4;
            t[0] = t[1] = t[2] = g;
            t[3] = 255;
        }
    UnlockTarget();
}
