// The 3D views' parts (render/FrameDamage.h): whether a view shows what
// changed in part of the scene, the pixels that can show it, and which items
// a part's pixels draw again.
#include "app/View.h"

#include "app/Editor.h"
#include "mesh/ImageSet.h"
#include "render/FrameDamage.h"
#include "render/GLDevice.h"
#include "render/LineDraw.h"
#include "scene/EditItem.h"
#include "scene/EditItemRender.h"
#include "scene/Material.h"
#include "scene/Scene.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// A box that is no box of numbers cannot be placed on the screen.
bool Finite(CBoundingBox const& b)
{
    return b.IsEmpty() || (IsFinite(b.min) && IsFinite(b.max));
}

// A point this near the eye's plane, or behind it, may land anywhere.
constexpr float kNearestW = 1.0e-4f;
// Points nearer than this (of the clip depth's -1 to 1) may be drawn at
// the nearest depth there is.
constexpr float kNearestDepth = 0.999f;

// The point in clip space: x, y and z before the divide by w.
CVec4 ClipPoint(CMat4 const& m, CVec3 const& p)
{
    CVec4 c;
    D3DXVec3Transform(&c, &p, &m);
    return c;
}

// How an item draws with a texture: not at all, by its texture
// coordinates (the colour maps), or by its normals (the other maps), where
// any texel may land anywhere on it.
enum class EMapUse { None, ByTexCoords, ByNormals };
EMapUse MapUse(CEditItem* item, SGLTexture const* texture)
{
    CMaterial const* material = item->GetMaterial();
    EMapUse use = EMapUse::None;
    for (long k = 0; material && k < NUM_MATERIAL_MAPS; ++k) {
        if (g_imageset.GetTexture(material->GetMap(k)) != texture)
            continue;
        if (k != MM_BASECOLOUR && k != MM_HIGHLIGHTCOLOUR)
            return EMapUse::ByNormals;
        use = EMapUse::ByTexCoords;
    }
    return use;
}

} // namespace

bool CS3DView::ShowsPart(SViewPart const& part)
{
    if (CSView::ShowsPart(part) || part.boxes > 0)
        return true;
    if (part.overlays && (!drawnCamera || LinesLook3D().fingerprint != drawnOverlays))
        return true;
    // Shown by the backdrop or any visible item that draws with it.
    SGLTexture const* backdrop = backgroundImage != INVALID_IMAGE ? g_imageset.GetTexture(backgroundImage) : nullptr;
    std::vector<CEditItem*> const items = ShownItems();
    for (int i = 0; i < part.textures; ++i) {
        if (backdrop && backdrop == part.texture[i])
            return true;
        for (CEditItem* item : items)
            if (MapUse(item, part.texture[i]) != EMapUse::None)
                return true;
    }
    return false;
}

namespace {
// The box of space an item draws in, where its box is known to hold its
// drawing, added to the box.
bool DrawnSpace(CEditItem* item, CBoundingBox* box)
{
    CBoundingBox drawn;
    if (!item->DrawnSpace(&drawn))
        return false;
    box->ExtendToBox(drawn);
    return true;
}
} // namespace

bool CS3DView::MayShowInPart(CEditItem* item)
{
    if (IsRectEmpty(&partBeingDrawn))
        return true;
    CBoundingBox space;
    CRect pixels;
    if (!DrawnSpace(item, &space) || !BoxPixels(space, &pixels))
        return true;
    return IntersectRect(&pixels, &pixels, &partBeingDrawn);
}

namespace {
// How far past a triangle, in pixels, a pixel may take its colour from it:
// a multisampled pixel covered in part is coloured at its centre, with
// texture coordinates carried past the triangle's edge. Doubled against the
// perspective's bending of that carry.
constexpr float kTexCoordCarry = 2.0f;

// Whether coordinates from lo to hi meet from..to on one axis, the map
// repeating every unit.
bool MeetsRepeated(float lo, float hi, float from, float to)
{
    if (!(hi - lo < 1.0f))
        return true;
    float const shift = std::floor(lo);
    lo -= shift;
    hi -= shift;
    for (float k : {-1.0f, 0.0f, 1.0f})
        if (lo <= to + k && from + k <= hi)
            return true;
    return false;
}
} // namespace

bool CS3DView::ScreenPoint(CMat4 const& m, CVec3 const& p, CVec2* out) const
{
    CVec4 const c = ClipPoint(m, p);
    if (!(c.w > kNearestW) || !gD3D)
        return false;
    // The device's viewport is the client area; rows run down.
    float const W = float(gD3D->GetWindowWidth()), H = float(gD3D->GetWindowHeight());
    *out = CVec2((c.x / c.w + 1.0f) * 0.5f * W, (1.0f - c.y / c.w) * 0.5f * H);
    return std::isfinite(out->x) && std::isfinite(out->y);
}

bool CS3DView::TexturePart(SGLTexture const* texture, CRect const& texels, CBoundingBox* space, CRect* pixels)
{
    // The texture coordinates that can sample the texels: a texel either side
    // is filtered in.
    float const w = float(std::max(texture->GetWidth(), 1u)), h = float(std::max(texture->GetHeight(), 1u));
    CVec2 const from(float(texels.left - 1) / w, float(texels.top - 1) / h);
    CVec2 const to(float(texels.right + 1) / w, float(texels.bottom + 1) / h);
    CMat4 const m = camera.world * camera.view * camera.projection;
    for (CEditItem* item : ShownItems()) {
        EMapUse const use = MapUse(item, texture);
        if (use == EMapUse::None)
            continue;
        CBoundingBox whole;
        if (!DrawnSpace(item, &whole))
            return false;
        // The colour maps are drawn by texture coordinates: only the
        // triangles whose coordinates, carried a little past their edges,
        // reach the texels. The other maps by the normals: all of it.
        bool const mirrored = item->MayDrawMirrored();
        bool bounded = true;
        CRect reached(0, 0, 0, 0);
        auto const visit = [&](CVec3 const* corners, CVec2 const* uv) {
            for (int copy = 0; copy < (mirrored ? 2 : 1) && bounded; ++copy) {
                CVec2 s[3];
                for (int k = 0; k < 3 && bounded; ++k) {
                    CVec3 const p = copy ? CVec3(-corners[k].x, corners[k].y, corners[k].z) : corners[k];
                    bounded = ScreenPoint(m, p, &s[k]);
                }
                if (!bounded)
                    return;
                // Texture coordinates per pixel across the triangle.
                float const ex1 = s[1].x - s[0].x, ey1 = s[1].y - s[0].y, ex2 = s[2].x - s[0].x,
                            ey2 = s[2].y - s[0].y;
                float const det = ex1 * ey2 - ex2 * ey1;
                float carryU = INFINITY, carryV = INFINITY;
                if (std::fabs(det) > VERY_SMALL) {
                    float const du1 = uv[1].x - uv[0].x, du2 = uv[2].x - uv[0].x;
                    float const dv1 = uv[1].y - uv[0].y, dv2 = uv[2].y - uv[0].y;
                    carryU = kTexCoordCarry * std::hypot(du1 * ey2 - du2 * ey1, du2 * ex1 - du1 * ex2) / std::fabs(det);
                    carryV = kTexCoordCarry * std::hypot(dv1 * ey2 - dv2 * ey1, dv2 * ex1 - dv1 * ex2) / std::fabs(det);
                }
                float const uLo = std::min({uv[0].x, uv[1].x, uv[2].x}) - carryU;
                float const uHi = std::max({uv[0].x, uv[1].x, uv[2].x}) + carryU;
                float const vLo = std::min({uv[0].y, uv[1].y, uv[2].y}) - carryV;
                float const vHi = std::max({uv[0].y, uv[1].y, uv[2].y}) + carryV;
                if (!MeetsRepeated(uLo, uHi, from.x, to.x) || !MeetsRepeated(vLo, vHi, from.y, to.y))
                    continue;
                CRect const r = PixelBounds(std::min({s[0].x, s[1].x, s[2].x}), std::min({s[0].y, s[1].y, s[2].y}),
                                            std::max({s[0].x, s[1].x, s[2].x}), std::max({s[0].y, s[1].y, s[2].y}));
                UnionRect(&reached, &reached, &r);
            }
        };
        if (use == EMapUse::ByTexCoords && item->VisitTexturedTriangles(visit) && bounded)
            UnionRect(pixels, pixels, &reached);
        else
            space->ExtendToBox(whole);
    }
    return true;
}

bool CS3DView::PartPixels(SViewPart const& part, SDamageRects* pixels)
{
    if (!CSView::PartPixels(part, pixels))
        return false;
    // Another camera than the one the scene was drawn with moves every pixel.
    if (!drawnCamera || !UpdateCamera() || camera.view != drawnView || camera.projection != drawnProjection)
        return false;
    // Beside the part, where a multisampling rasteriser may reach, the
    // depth left by the last draw keeps the scene off; the backdrop is
    // drawn without depth, and an item at the near plane would meet that
    // depth.
    if (backgroundImage != INVALID_IMAGE || !AllItemsBeyondNearPlane())
        return false;
    // Each box apart: items far from one another leave the scene between
    // them as it was.
    auto const addBox = [&](CBoundingBox const& box) {
        CRect r;
        if (box.IsEmpty())
            return true;
        if (!Finite(box) || !BoxPixels(box, &r))
            return false;
        pixels->Add(r);
        return true;
    };
    for (int i = 0; i < part.boxes; ++i)
        if (!addBox(CBoundingBox(part.lo[i], part.hi[i])))
            return false;
    for (int i = 0; i < part.textures; ++i) {
        CBoundingBox space;
        CRect reached(0, 0, 0, 0);
        if (!TexturePart(part.texture[i], part.texels[i], &space, &reached) || !addBox(space))
            return false;
        pixels->Add(reached);
    }
    // The overlays where they were drawn and where they go; drawn again
    // beside the part, they must cover what they covered.
    SLinesLook const lines = LinesLook3D();
    if (!lines.opaque)
        return false;
    if (lines.fingerprint != drawnOverlays && (!addBox(lines.box) || !addBox(drawnOverlayBox)))
        return false;
    return true;
}

std::vector<CEditItem*> CS3DView::ShownItems()
{
    std::vector<CEditItem*> items;
    CScene* scene = CScene::Get();
    if (!scene)
        return items;
    CEditor const* editor = CEditor::Get();
    for (CEditItem* item : scene->GetItems())
        if (item && (!editor || editor->IsVisible(item)))
            items.push_back(item);
    return items;
}

bool CS3DView::AllItemsBeyondNearPlane()
{
    CMat4 const m = camera.world * camera.view * camera.projection;
    for (CEditItem* item : ShownItems()) {
        if (item->GetBBox()->IsEmpty())
            continue;
        CBoundingBox const box = item->WithMirroredCopy(*item->GetBBox());
        for (int i = 0; i < 8; ++i) {
            CVec4 const c = ClipPoint(m, BoxCorner(box.min, box.max, i));
            if (!(c.w > kNearestW) || !(c.z > -c.w * kNearestDepth))
                return false;
        }
    }
    return true;
}

bool CS3DView::BoxPixels(CBoundingBox const& box, CRect* pixels)
{
    CMat4 const m = camera.world * camera.view * camera.projection;
    float left = INFINITY, top = INFINITY, right = -INFINITY, bottom = -INFINITY;
    for (int i = 0; i < 8; ++i) {
        CVec2 s;
        if (!ScreenPoint(m, BoxCorner(box.min, box.max, i), &s))
            return false;
        left = std::min(left, s.x);
        right = std::max(right, s.x);
        top = std::min(top, s.y);
        bottom = std::max(bottom, s.y);
    }
    *pixels = PixelBounds(left, top, right, bottom);
    return true;
}

void CS3DView::NoteDrawnScene()
{
    drawnCamera = camera.HasMatrices();
    drawnView = camera.view;
    drawnProjection = camera.projection;
    SLinesLook const lines = LinesLook3D();
    drawnOverlays = lines.fingerprint;
    drawnOverlayBox = lines.box;
}

