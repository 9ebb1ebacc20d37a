// The 2D views: UV space laid flat, its placement, pan and zoom, and the
// texture-map views that show and paint the selected item's maps.
#include "app/View.h"

#include "app/Misc.h"
#include "app/ToolManager.h"
#include "app/ViewDrag.h"
#include "gui/ControlSupport.h"
#include "gui/GUIRectManager.h"
#include "gui/GUIRenderPrimitives.h"
#include "gui/WindowsGUI.h"
#include "mesh/ImagePaintBox.h"
#include "mesh/ImageSet.h"
#include "render/FrameDamage.h"
#include "render/FramePasses.h"
#include "render/GLDevice.h"
#include "render/LineDraw.h"
#include "scene/EditCurve.h"
#include "scene/EditItem.h"
#include "scene/Material.h"
#include "scene/MessageData.h"
#include "scene/MessageRouter.h"
#include "scene/ObjProperties.h"
#include "scene/Scene.h"

#include <algorithm>
#include <cmath>
#include <vector>

long g_tex_size = 256;

namespace {

// The map kind whose points are the whole texture, not a window of it.
constexpr unsigned long kMorvaMapKind = 4;
// Zoom change per pixel of a zoom drag and per wheel unit.
constexpr float kZoomPerPixel = 0.005f;
constexpr float kWheelZoomStep = 0.25f;
// Tools the 2D views run themselves.
constexpr long kPanTool = 21, kZoomTool = 23;
constexpr long kPaintActivity = 3;
// A long paint move goes to the paint box in pieces this long, well inside
// its seam jump whatever the rounding of the words that carry them; never
// in more than this many (a texture window a thousandth of the map wide
// and a move across a large view), which keeps the word a few pages long.
constexpr float kStrokePiece = CImagePaintBox::kMaxSegment / 2;
constexpr float kMostStrokePieces = 4096.0f;
constexpr unsigned long TF_SENDS_UV = 0x1000;

// The texture window outline and the brush circle.
constexpr D3DCOLOR kWindowColour = 0xFFFF8000, kBrushColour = 0xFF0080FF;
constexpr float kOverlayDepth = 0.25f, kOverlayRhw = 0.25f;
constexpr int kBrushSegments = 31;
constexpr float kTwoPi = 6.2831853f;
// The captions sit left of the centre, above and below it.
constexpr long kCaptionLeft = -30, kCaptionDrop = 8;
constexpr uint32_t kTransformWorld = 256, kTransformView = 2, kTransformProjection = 3;

using viewdrag::Router;

CEditItem* SelectedItem()
{
    return CScene::Get() ? CScene::Get()->SelectedItem() : nullptr;
}

// The item's texture window (umin, vmin, umax, vmax).
CVec4 TextureWindow(CEditItem* item)
{
    CObjProperties& p = item->GetProperties();
    return CVec4(p.GetOPF(OPF_TEXTURE_BASE_U), p.GetOPF(OPF_TEXTURE_BASE_V), p.GetOPF(OPF_TEXTURE_END_U),
                 p.GetOPF(OPF_TEXTURE_END_V));
}

bool MorvaMapActive()
{
    return gpPaintBox && gpPaintBox->activeTexture == kMorvaMapKind;
}

// Screen-space lines drawn over the map, blended and without depth writes.
void DrawScreenLines(SCREENVERTEX const* points, uint32_t segments)
{
    if (!gD3D)
        return;
    gD3D->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    gD3D->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    gD3D->SetRenderState(D3DRS_LIGHTING, 0);
    if (gpGUIRectManager)
        gpGUIRectManager->SetRenderState(D3DRS_ZWRITEENABLE, 0);
    gD3D->SetTexture(0, nullptr);
    gD3D->SetFVF(FVF_SCREEN_COLOUR);
    gD3D->DrawPrimitiveUP(D3DPT_LINESTRIP, segments, points, sizeof(SCREENVERTEX));
    if (gpGUIRectManager)
        gpGUIRectManager->SetRenderState(D3DRS_ZWRITEENABLE, 1);
}

SCREENVERTEX ScreenPoint(float x, float y, D3DCOLOR colour)
{
    return SCREENVERTEX{x, y, kOverlayDepth, kOverlayRhw, colour};
}

} // namespace

// ----------------------------------------------------------------------------
// CS2DView

CS2DView::CS2DView() : CSView("")
{
    viewport = VIEW_FIRST_MAP;
}

float CS2DView::Get2DDimension()
{
    CRect const r = GetActiveRect();
    return static_cast<float>(std::max(0L, std::min(r.Width(), r.Height()))) * zoom;
}

CPoint CS2DView::GetViewCenter()
{
    CRect const r = GetActiveRect();
    return CPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2);
}

CVec2 CS2DView::Get2DCenter()
{
    CPoint const c = GetViewCenter();
    float const d = Get2DDimension();
    return CVec2(static_cast<float>(c.x) - d * centre.x, static_cast<float>(c.y) - d * centre.y);
}

void CS2DView::Get2DPos(CVec2* out, CPoint const& point)
{
    float const d = Get2DDimension();
    // A view without an inside places no texture.
    if (!out || !(d > 0.0f))
        return;
    CPoint const c = GetViewCenter();
    CVec2 uv(static_cast<float>(point.x - c.x) / d + centre.x, static_cast<float>(point.y - c.y) / d + centre.y);
    CEditItem* item = SelectedItem();
    if (!MorvaMapActive() && item) {
        CVec4 const w = TextureWindow(item);
        float const du = w.z - w.x, dv = w.w - w.y;
        uv.x = (uv.x - w.x) * (du > VERY_SMALL ? 1.0f / du : 0.0f);
        uv.y = (uv.y - w.y) * (dv > VERY_SMALL ? 1.0f / dv : 0.0f);
    }
    *out = uv;
}

CVec2 CS2DView::Get2DPos(CPoint const& point)
{
    CVec2 uv = centre;
    Get2DPos(&uv, point);
    return uv;
}

CPoint CS2DView::MousePoint() const
{
    return viewdrag::MousePoint(*this);
}

CVec2 CS2DView::CurPos2D()
{
    CVec2 uv(0, 0);
    Get2DPos(&uv, MousePoint());
    return uv;
}

void CS2DView::SendZoom(float z, CPoint const& at)
{
    viewdrag::SendZoom(z, zoom, at);
}

void CS2DView::ExecuteAction(SString const& action, SString const& args)
{
    if (action == "Pan") {
        DirtyGui(kPassBase);
        Focus();
        CVec2 const c = DataToSVector2(args);
        if (std::isfinite(c.x) && std::isfinite(c.y))
            centre = c;
    } else if (action == "Zoom") {
        DirtyGui(kPassBase);
        Focus();
        float z;
        CPoint at;
        if (!viewdrag::ParseZoom(args, &z, &at))
            return;
        // Placement only: the texture window would distort the fixed point.
        CVec2 const before = RawPos(at);
        zoom = ClampViewZoom(z, zoom);
        CVec2 const after = RawPos(at);
        centre = centre - (after - before);
    } else {
        CSView::ExecuteAction(action, args);
    }
}

CVec2 CS2DView::RawPos(CPoint const& point)
{
    float const d = Get2DDimension();
    if (!(d > 0.0f))
        return centre;
    CPoint const c = GetViewCenter();
    return CVec2(static_cast<float>(point.x - c.x) / d + centre.x, static_cast<float>(point.y - c.y) / d + centre.y);
}

void CS2DView::AnyDragStart()
{
    CToolDesc const* row = viewdrag::StartRow(*this);
    if (!row)
        return;
    if (row->toolObject) {
        row->toolObject->DragStart2D(this);
        return;
    }
    if (tool == kPanTool) {
        last2DPoint = RawPos(current);
        viewdrag::StartViewAction(*this, "Pan");
    } else if (tool == kZoomTool) {
        viewdrag::StartViewAction(*this, "Zoom");
    }
}

void CS2DView::AnyDragUpdate()
{
    CToolDesc const* row = viewdrag::Row(*this);
    if (!row)
        return;
    CSMessageRouter* r = Router();
    if (row->toolObject) {
        row->toolObject->DragUpdate2D(this);
        return;
    }
    if (tool == kPanTool) {
        CVec2 const p = RawPos(current);
        r->SendSVector2ToActiveListener(centre - (p - last2DPoint));
        Focus();
        last2DPoint = RawPos(current);
    } else if (tool == kZoomTool) {
        float const factor = std::max(kMinZoomStep, 1.0f - kZoomPerPixel * step.y);
        SendZoom(factor * zoom, start);
        Focus();
    } else if (row->flags & TF_SENDS_UV) {
        CVec2 uv;
        Get2DPos(&uv, current);
        r->SendSVector2ToActiveListener(uv);
    }
}

void CS2DView::AnyDragFinish()
{
    CToolDesc const* row = viewdrag::Row(*this);
    if (!row)
        return;
    if (row->toolObject) {
        row->toolObject->DragFinish2D(this);
        return;
    }
    if (tool == kPanTool || tool == kZoomTool)
        viewdrag::EndViewAction(*this);
    Router()->LazyEndAction();
    FinishToolRow(*row);
}

void CS2DView::OnMouseWheel(float delta, CPoint const& point)
{
    if (std::isfinite(delta))
        viewdrag::WheelZoom(*this, std::max(kMinZoomStep, 1.0f + kWheelZoomStep * delta) * zoom, zoom, point);
}

// ----------------------------------------------------------------------------
// CSMap2DView

namespace {
struct MapViewRow {
    char const* name;
    unsigned long mapKind;
};
// Views 8 to 14.
const MapViewRow kMapViews[] = {
    {"Base Light", 1}, {"Highlight", 2}, {"Base Colour", 3}, {"Highlight Colour", 6},
    {"Detail Map", 0}, {"Bump Map", 5},  {"Morva Map", 4},
};
} // namespace

void CSMap2DView::Init(int vp)
{
    viewport = vp;
    centre = CVec2(0.5f, 0.5f);
    zoom = 1.0f;
    if (!SCHECK(vp >= VIEW_FIRST_MAP && vp <= VIEW_LAST_MAP))
        return;
    name = kMapViews[vp - VIEW_FIRST_MAP].name;
    mapKind = kMapViews[vp - VIEW_FIRST_MAP].mapKind;
}

bool CSMap2DView::IsActiveTexture()
{
    return gpPaintBox && gpPaintBox->activeTexture == mapKind;
}

void CSMap2DView::AnyDragStart()
{
    CS2DView::AnyDragStart();
    CToolDesc const* row = viewdrag::Row(*this);
    CSMessageRouter* r = Router();
    if (!row || row->toolObject || !(row->flags & TF_PAINT_BOX))
        return;
    // A paint tool the view chose becomes the user's current tool.
    CToolDesc const* chosen = gpToolManager ? GetToolDesc(gpToolManager->selectedTool) : nullptr;
    if (!chosen || chosen->activity != kPaintActivity)
        r->EmitInstantMessage("!ToolManager:SetTool:" + row->id);
    r->SetActiveListener("PaintBox");
    r->EmitInstantMessage("SetActiveTexture:" + NumberText(long(mapKind)));
    r->StartAction(PaintToolAction(tool));
    strokeSent = false;
    AnyDragUpdate();
}

void CSMap2DView::AnyDragUpdate()
{
    CS2DView::AnyDragUpdate();
    CToolDesc const* row = viewdrag::Row(*this);
    if (!row || row->toolObject || !(row->flags & TF_PAINT_BOX))
        return;
    CVec2 uv(0, 0);
    Get2DPos(&uv, current);
    // The map has no seam: the line from the last point is painted whole,
    // however far a quick move jumps, as the same line in small steps is.
    // It goes in pieces the paint box takes for one stroke.
    std::vector<CVec2> points;
    if (strokeSent && (tool == kPaintTool || tool == kSmoothTool)) {
        CVec2 const d = uv - strokeAt;
        float const pieces = std::min(std::ceil(std::sqrt(d.x * d.x + d.y * d.y) / kStrokePiece), kMostStrokePieces);
        for (long i = 1; std::isfinite(pieces) && i < long(pieces); ++i)
            points.push_back(strokeAt + d * (float(i) / pieces));
    }
    points.push_back(uv);
    strokeSent = true;
    strokeAt = uv;
    Router()->SendSVector2vToActiveListener(points);
    Focus();
}

void CSMap2DView::AnyDragFinish()
{
    CToolDesc const* row = viewdrag::Row(*this);
    if (row && !row->toolObject && (row->flags & TF_PAINT_BOX))
        Router()->EndAction();
    CS2DView::AnyDragFinish();
}

void CSMap2DView::RenderViewActive()
{
    float const d = Get2DDimension();
    if (!(d > 0.0f))
        return;
    CVec2 const o = Get2DCenter();
    RenderTexture(o, d);
    RenderBrush(d);
    Setup2DCamera(o, d);
    g_LineDraw.Render2DSimple();
    if (gDrawing2D && gpMisc && gpMisc->scratchCurve)
        gpMisc->scratchCurve->Render2D(o, d, CEditCurve::CURVE_COLOUR);
}

SGLTexture* CSMap2DView::ShownTexture(char const** missing)
{
    // Asked every idle step and twice a draw: the material is read in place,
    // not copied.
    CEditItem* item = SelectedItem();
    CMaterial const* material = item ? item->GetMaterial() : nullptr;
    SGLTexture* texture = nullptr;
    if (!item)
        *missing = "No Object Selected";
    else if (!material)
        *missing = "Null Material";
    else if (!(texture = g_imageset.GetTexture(material->GetMap(long(mapKind)))))
        *missing = "Null Map";
    return texture;
}

void CSMap2DView::RenderTexture(CVec2 const& o, float d)
{
    char const* missing = nullptr;
    SGLTexture* texture = ShownTexture(&missing);
    CPoint const c = GetViewCenter();
    if (!texture) {
        gGUIRenderManager.RenderViewText(missing, CPoint(c.x + kCaptionLeft, c.y + kCaptionDrop));
        gGUIRenderManager.RenderViewText("Texture Unavailable", CPoint(c.x + kCaptionLeft, c.y - kCaptionDrop));
        return;
    }
    if (texture->GetWidth() > 0)
        g_tex_size = long(texture->GetWidth());
    gGUIRenderManager.RenderPlainTextureZ(texture, o, CVec2(d, d), CVec2(0, 0), CVec2(1, 1));
    if (MorvaMapActive())
        return;
    CVec4 const w = TextureWindow(SelectedItem());
    float const x0 = o.x + d * w.x, y0 = o.y + d * w.y, x1 = o.x + d * w.z, y1 = o.y + d * w.w;
    SCREENVERTEX const outline[5] = {ScreenPoint(x0, y0, kWindowColour), ScreenPoint(x1, y0, kWindowColour),
                                     ScreenPoint(x1, y1, kWindowColour), ScreenPoint(x0, y1, kWindowColour),
                                     ScreenPoint(x0, y0, kWindowColour)};
    DrawScreenLines(outline, 4);
}

CPoint CSMap2DView::BrushCentre()
{
    if (gpWindowsGUI && HitTest(gpWindowsGUI->mousePoint))
        return gpWindowsGUI->mousePoint;
    return GetViewCenter();
}

float CSMap2DView::BrushRadius(float d)
{
    float const size = gpPaintBox ? gpPaintBox->brushes[CImagePaintBox::GetBrushType()].y : 0.0f;
    // In texels of the view's own map: another view's map must not change
    // this view's brush.
    char const* missing = nullptr;
    SGLTexture* texture = ShownTexture(&missing);
    long const texels = texture && texture->GetWidth() > 0 ? long(texture->GetWidth()) : g_tex_size;
    return 0.5f * size * d / float(std::max(texels, 1L));
}

bool CSMap2DView::BrushMoved()
{
    return BrushCentre() != brushDrawnAt || BrushRadius(Get2DDimension()) != brushDrawnRadius;
}

namespace {
CRect BrushBox(CPoint const& centre, float radius)
{
    float const x = float(centre.x), y = float(centre.y);
    return PixelBounds(x - radius, y - radius, x + radius, y + radius);
}
} // namespace

CRect CSMap2DView::BrushPixels()
{
    return BrushBox(BrushCentre(), BrushRadius(Get2DDimension()));
}

// ----------------------------------------------------------------------------
// Parts of the map

bool CSMap2DView::SMapLook::operator==(SMapLook const& o) const
{
    return inside == o.inside && origin.x == o.origin.x && origin.y == o.origin.y && size == o.size &&
           texture == o.texture && missing == o.missing && width == o.width && height == o.height &&
           window.x == o.window.x && window.y == o.window.y && window.z == o.window.z && window.w == o.window.w &&
           morva == o.morva && drawing == o.drawing && lines == o.lines;
}

CSMap2DView::SMapLook CSMap2DView::Look()
{
    SMapLook look;
    look.inside = GetActiveRect();
    look.size = Get2DDimension();
    look.origin = Get2DCenter();
    SGLTexture* texture = ShownTexture(&look.missing);
    look.texture = texture;
    if (texture) {
        look.width = texture->GetWidth();
        look.height = texture->GetHeight();
    }
    look.morva = MorvaMapActive();
    if (texture && !look.morva)
        look.window = TextureWindow(SelectedItem());
    look.drawing = gDrawing2D && gpMisc && gpMisc->scratchCurve;
    look.lines = LinesFingerprint2D();
    return look;
}

void CSMap2DView::NoteDrawnScene()
{
    drawnLook = Look();
    drawnLookValid = true;
}

void CSMap2DView::MapCopied(SGLTexture const* map, SGLTexture const* copy)
{
    if (drawnLookValid && drawnLook.texture == map)
        drawnLook.texture = copy;
}

bool CSMap2DView::ShowsPart(SViewPart const& part)
{
    if (CSView::ShowsPart(part))
        return true;
    // The map, its window and its lines are the selected item's: a change to
    // the selection or the overlays that changed them is drawn whole
    // (PartPixels).
    if ((part.boxes > 0 || part.overlays) && (!drawnLookValid || !(Look() == drawnLook)))
        return true;
    char const* missing = nullptr;
    SGLTexture const* shown = ShownTexture(&missing);
    for (int i = 0; shown && i < part.textures; ++i)
        if (part.texture[i] == shown)
            return true;
    return false;
}

bool CSMap2DView::PartPixels(SViewPart const& part, SDamageRects* rects)
{
    if (!CSView::PartPixels(part, rects))
        return false;
    // Placed, windowed or overlaid otherwise than drawn: every pixel moves.
    SMapLook const look = Look();
    if (!drawnLookValid || !(look == drawnLook) || look.drawing)
        return false;
    if (!std::isfinite(look.origin.x) || !std::isfinite(look.origin.y) || !std::isfinite(look.size))
        return false;
    // The outline where it was drawn and where it goes.
    CRect pixels(0, 0, 0, 0);
    CRect const was = BrushBox(brushDrawnAt, brushDrawnRadius), now = BrushPixels();
    UnionRect(&pixels, &pixels, &was);
    UnionRect(&pixels, &pixels, &now);
    // The captions without a map are blended text: drawn again beside the
    // part, they would darken.
    if (!look.texture || look.width == 0 || look.height == 0)
        return false;
    float const perU = look.size / float(look.width), perV = look.size / float(look.height);
    for (int i = 0; i < part.textures; ++i) {
        if (part.texture[i] != look.texture)
            continue;
        // A pixel filters the two texels nearest its sample on each axis,
        // and the map repeats: a texel on an edge reaches across the map.
        CRect const& t = part.texels[i];
        float left = look.origin.x + perU * float(t.left - 1), right = look.origin.x + perU * float(t.right + 1);
        float top = look.origin.y + perV * float(t.top - 1), bottom = look.origin.y + perV * float(t.bottom + 1);
        if (t.left <= 0 || t.right >= long(look.width)) {
            left = look.origin.x;
            right = look.origin.x + look.size;
        }
        if (t.top <= 0 || t.bottom >= long(look.height)) {
            top = look.origin.y;
            bottom = look.origin.y + look.size;
        }
        CRect const r = PixelBounds(left, top, right, bottom);
        UnionRect(&pixels, &pixels, &r);
    }
    rects->Add(pixels);
    return true;
}

void CSMap2DView::RenderBrush(float d)
{
    CPoint const m = BrushCentre();
    float const r = BrushRadius(d);
    brushDrawnAt = m;
    brushDrawnRadius = r;
    SCREENVERTEX circle[kBrushSegments + 1];
    for (int i = 0; i <= kBrushSegments; ++i) {
        float const a = float(i) * kTwoPi / float(kBrushSegments);
        circle[i] = ScreenPoint(float(m.x) + r * std::sin(a), float(m.y) + r * std::cos(a), kBrushColour);
    }
    DrawScreenLines(circle, kBrushSegments);
}

void CSMap2DView::Setup2DCamera(CVec2 const& o, float d)
{
    if (!gD3D)
        return;
    float const w = float(gD3D->GetWindowWidth()), h = float(gD3D->GetWindowHeight());
    if (!(w > 0.0f) || !(h > 0.0f))
        return;
    CMat4 world, projection, shift, view;
    D3DXMatrixIdentity(&world);
    D3DXMatrixOrthoLH(&projection, w / d, h / d, 0.1f, 2.0f);
    projection.m[5] = -projection.m[5];
    D3DXMatrixTranslation(&shift, 2.0f * o.x / w - 1.0f, -2.0f * o.y / h + 1.0f, 0.0f);
    projection = projection * shift;
    CVec3 const eye(0, 0, -1), at(0, 0, 0), up(0, 1, 0);
    D3DXMatrixLookAtLH(&view, &eye, &at, &up);
    gD3D->SetTransform(kTransformWorld, &world);
    gD3D->SetTransform(kTransformProjection, &projection);
    gD3D->SetTransform(kTransformView, &view);
}
