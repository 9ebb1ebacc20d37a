// The paint box's state, the paint target and the command words.
#include "mesh/ImagePaintBox.h"

#include "app/Camera.h"
#include "app/MorvaApp.h"
#include "app/Playback.h"
#include "app/ToolManager.h"
#include "app/View.h"
#include "foundation/SFile.h"
#include "foundation/Trace.h"
#include "gui/GUIRectManager.h"
#include "gui/GUIRenderPrimitives.h"
#include "mesh/ImageSet.h"
#include "render/FrameDamage.h"
#include "render/FramePasses.h"
#include "render/GLDevice.h"
#include "scene/EditItem.h"
#include "scene/Material.h"
#include "scene/MessageRouter.h"
#include "scene/ObjProperties.h"
#include "scene/Scene.h"
#include "scene/UndoManager.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Lock flag of the paint target: the texels are read as well as written.
constexpr uint32_t kLockReadWrite = 0x800;
// Spots lie this fraction of the brush size apart.
constexpr float kSpacingPerSize = 0.02f;
// Outside script playback the throttle starts above any script speed.
constexpr float kThrottleStart = 1000.0f;
// The GUI palette colour the background colour slot shows.
constexpr int kBackgroundPalette = 1;
char const kUndoLabel[] = "Image Action";
char const kNoTexturePath[] = "none.BMP";
char const kUnsavedTexturePath[] = "dnew.bmp";

float stroke_counter = 0.0f;

bool FileExists(SString const& path)
{
    SFile file;
    if (!file.Open(path, SFile::modeRead))
        return false;
    file.Close();
    return true;
}

// A texture-window edge in texels; the properties are finite in range, but
// the cast must not see anything else.
long WindowTexel(float uv, long size)
{
    float const v = uv * float(size);
    if (!std::isfinite(v))
        return 0;
    return long(std::clamp(v, -1.0e9f, 1.0e9f));
}

} // namespace

CImagePaintBox* gpPaintBox = nullptr;
float g_last_good_hue = 0.0f;
float g_last_good_saturation = 1.0f;

CEditItem* PaintableSelection(CMaterial** material)
{
    CScene* scene = CScene::Get();
    CEditItem* item = scene && scene->IsObjSelected() ? scene->SelectedItem() : nullptr;
    CMaterial* m = item ? item->GetMaterial() : nullptr;
    if (material)
        *material = m;
    return m ? item : nullptr;
}

CImagePaintBox::CImagePaintBox()
{
    if (!gpPaintBox)
        gpPaintBox = this;
}

CImagePaintBox::~CImagePaintBox()
{
    if (gpPaintBox == this)
        gpPaintBox = nullptr;
}

// ---------------------------------------------------------------------------
// Map kinds and colours

long CImagePaintBox::ActiveSlot() const
{
    return activeTexture < NUM_MATERIAL_MAPS ? long(activeTexture) : -1;
}

void CImagePaintBox::SetActiveTextureType(unsigned long type)
{
    if (type == activeTexture)
        return;
    activeTexture = type;
    DirtyGui(kPassGui);
}

SString CImagePaintBox::GetTextureName(unsigned long kind)
{
    static char const* const names[NUM_MAP_KINDS] = {"Detail Map", "Base Light",       "Highlight",
                                                     "Base Colour", "Morva Map",        "Bump Map",
                                                     "Highlight Colour", "Shadow Map", "Warp Map"};
    return kind < NUM_MAP_KINDS ? SString(names[kind]) : SString("Null");
}

SString CImagePaintBox::GetActiveTexturePath() const
{
    CMaterial* material = nullptr;
    if (!PaintableSelection(&material) || ActiveSlot() < 0)
        return kNoTexturePath;
    SString const name = g_imageset.GetName(material->GetMap(ActiveSlot()));
    return !name.IsEmpty() && name[0] == '?' ? SString(kUnsavedTexturePath) : name;
}

uint32_t CImagePaintBox::GetColour(APP_COLOUR_ID id) const
{
    CMaterial* material = nullptr;
    PaintableSelection(&material);
    switch (id) {
    case 0:
    case 1: return material ? uint32_t(material->GetColour(id).ToDWORD()) : 0;
    case 2: return uint32_t(gGUIRenderManager.palette[kBackgroundPalette]);
    case APP_COLOUR_PAINT: return uint32_t(paintColour.ToDWORD());
    default: return 0xFF000000u;
    }
}

void CImagePaintBox::SetActiveColour(CVec4 const& colour)
{
    CMaterial* material = nullptr;
    CEditItem* item = PaintableSelection(&material);
    switch (activeColourType) {
    case 0:
    case 1:
        if (item) {
            material->SetColour(activeColourType, colour);
            item->SetMaterial(*material, false);
        }
        break;
    case 2: gGUIRenderManager.palette[kBackgroundPalette] = D3DCOLOR(colour.ToDWORD()); break;
    case APP_COLOUR_PAINT: paintColour = colour; break;
    default: break;
    }
}

float CImagePaintBox::GetBaseAlpha() const
{
    CMaterial* material = nullptr;
    if (!PaintableSelection(&material))
        return 0.0f;
    return std::clamp(material->GetColour(0).w, 0.0f, 1.0f);
}

void CImagePaintBox::SetBaseAlpha(float alpha)
{
    CMaterial* material = nullptr;
    CEditItem* item = PaintableSelection(&material);
    if (!item)
        return;
    // The alpha slider sends what a drag past its bar gives; the colour
    // holds 0 to 1, as a document reads it back.
    CVec4 colour = material->GetColour(0);
    colour.w = alpha > 0.0f ? std::min(alpha, 1.0f) : 0.0f;
    material->SetColour(0, colour);
    item->SetMaterial(*material, false);
}

SString CImagePaintBox::GetColourName(APP_COLOUR_ID id)
{
    static char const* const names[NUM_APP_COLOURS] = {"Base", "Highlight", "Background", "Paint"};
    return id >= 0 && id < NUM_APP_COLOURS ? SString(names[id]) : SString();
}

// ---------------------------------------------------------------------------
// The paint target

void CImagePaintBox::PrepareImage(bool paintable)
{
    CMaterial* material = nullptr;
    CEditItem* item = PaintableSelection(&material);
    long const slot = ActiveSlot();
    // Shadow and warp maps have no slot: nothing is painted.
    target = nullptr;
    if (!item || slot < 0)
        return;
    long image = material->GetMap(slot);
    SGLTexture* texture = g_imageset.GetTexture(image);
    if (!texture)
        return;
    if (paintable) {
        if (texture->GetLevelCount() > 1) {
            // A map loaded from a file is painted as a single-level copy.
            long const clone = g_imageset.Clone(image);
            if (clone == INVALID_IMAGE) {
                CX_Trace("The map %s cannot be copied for painting", g_imageset.GetName(image).c_str());
                return;
            }
            SGLTexture const* const source = texture;
            image = clone;
            texture = g_imageset.GetTexture(clone);
            material->SetMap(slot, clone);
            // The copy shows what the map showed: the views draw maps by
            // slot as they draw, and the pictures they keep stand. The
            // shape follows the Morva map's name as well as its texels.
            if (slot == MM_MORVA)
                item->SetMaterial(*material, true);
            else if (material != &item->GetOwnMaterial())
                item->GetOwnMaterial() = *material;
            for (int i = 0; gpGUIRectManager && i < VIEW_COUNT; ++i) {
                CSView* view = gpGUIRectManager->views[i];
                if (CSMap2DView* map = view ? view->Get2DMapView() : nullptr)
                    map->MapCopied(source, texture);
            }
        } else {
            g_imageset.MarkChanged(image);
        }
    }
    target = texture;
    width = long(texture->GetWidth());
    height = long(texture->GetHeight());
    texelCount = width * height;
    paintRect[0] = paintRect[1] = 0;
    paintRect[2] = width;
    paintRect[3] = height;
    uvOffset = CVec2(0, 0);
    uvScale = CVec2(1, 1);
    if (activeTexture != MAP_KIND_MORVA) {
        CObjProperties const& p = item->GetProperties();
        float const base[2] = {p.GetOPF(OPF_TEXTURE_BASE_U), p.GetOPF(OPF_TEXTURE_BASE_V)};
        float const end[2] = {p.GetOPF(OPF_TEXTURE_END_U), p.GetOPF(OPF_TEXTURE_END_V)};
        uvOffset = CVec2(base[0], base[1]);
        uvScale = CVec2(end[0] - base[0], end[1] - base[1]);
        long const size[2] = {width, height};
        float const scale[2] = {uvScale.x, uvScale.y};
        for (int k = 0; k < 2; ++k) {
            long first, far;
            if (scale[k] > 0.0f) {
                first = WindowTexel(base[k], size[k]);
                far = WindowTexel(base[k] + scale[k], size[k]);
            } else {
                first = WindowTexel(scale[k] + base[k], size[k]);
                far = WindowTexel(base[k], size[k]);
            }
            paintRect[k] = std::max(0L, first);
            paintRect[k + 2] = std::min(far + 1, size[k]);
        }
    }
    strokeSpacing = kSpacingPerSize * brushes[GetBrushType()].y / float(std::max(width, 1L));
    SaveCurrentTexForUndo();
}

bool CImagePaintBox::LockTarget(long const* rect)
{
    if (!target)
        return false;
    D3DLOCKED_RECT locked{};
    tagRECT r{};
    if (rect) {
        r.left = rect[0];
        r.top = rect[1];
        r.right = rect[2];
        r.bottom = rect[3];
    }
    if (!SCHECK(target->LockRect(0, &locked, rect ? &r : nullptr, kLockReadWrite) == 0 && locked.pBits))
        return false;
    pitch = locked.Pitch;
    bits = static_cast<unsigned char*>(locked.pBits);
    ++lockCount;
    CRect const changed = rect ? CRect(rect[0], rect[1], rect[2], rect[3])
                               : CRect(0, 0, long(target->GetWidth()), long(target->GetHeight()));
    if (!IsRectEmpty(&changed)) {
        changedMixed = changedMixed || (changedTarget && changedTarget != target);
        changedTarget = target;
        UnionRect(&changedTexels, &changedTexels, &changed);
        // Whatever writes them, the texels now differ from the map's file:
        // the next save must write it.
        g_imageset.MarkChanged(g_imageset.SlotOf(target));
    }
    return true;
}

void CImagePaintBox::UnlockTarget()
{
    if (!SCHECK(target != nullptr))
        return;
    --lockCount;
    target->UnlockRect(0);
}

void CImagePaintBox::SaveCurrentTexForUndo()
{
    CMaterial* material = nullptr;
    long const nothing[4] = {0, 0, 0, 0};  // read only: nothing to upload
    if (!PaintableSelection(&material) || ActiveSlot() < 0 || !LockTarget(nothing))
        return;
    if (gpUndoManager)
        gpUndoManager->SaveTextureForModify(material->GetMap(ActiveSlot()), bits, height * pitch, kUndoLabel);
    UnlockTarget();
}

void CImagePaintBox::RestoreTexture(long index, unsigned char const* pixels, long size)
{
    SGLTexture* texture = g_imageset.GetTexture(index);
    if (texture && pixels) {
        g_imageset.FreeBump(index);
        long const bytes = long(texture->GetWidth()) * long(texture->GetHeight()) * 4;
        // The texture may have been resized or replaced since the stroke.
        D3DLOCKED_RECT locked{};
        if (SCHECK(size == bytes) && texture->LockRect(0, &locked, nullptr, kLockReadWrite) == 0 && locked.pBits) {
            std::memcpy(locked.pBits, pixels, size_t(size));
            texture->UnlockRect(0);
            // A save since the stroke wrote the undone pixels to a file.
            g_imageset.MarkChanged(index);
        }
        if (gpPaintBox) {
            gpPaintBox->target = texture;
            gpPaintBox->width = long(texture->GetWidth());
            gpPaintBox->height = long(texture->GetHeight());
            gpPaintBox->texelCount = gpPaintBox->width * gpPaintBox->height;
        }
    }
    if (CEditItem* item = PaintableSelection())
        item->Rebuild();
}

bool CImagePaintBox::HoldsTexture(long index, unsigned char const* pixels, long size)
{
    SGLTexture const* texture = g_imageset.GetTexture(index);
    if (!texture || !pixels || !texture->GetPixels())
        return true;
    long const bytes = long(texture->GetWidth()) * long(texture->GetHeight()) * 4;
    return size != bytes || std::memcmp(texture->GetPixels(), pixels, size_t(size)) == 0;
}

bool CImagePaintBox::GetBits(std::unique_ptr<unsigned char[]>& out, long& w, long& h)
{
    long const nothing[4] = {0, 0, 0, 0};  // read only: nothing to upload
    if (!LockTarget(nothing))
        return false;
    w = long(target->GetWidth());
    h = long(target->GetHeight());
    size_t const rowBytes = size_t(w) * 4;
    out.reset(new unsigned char[rowBytes * size_t(h)]);
    for (long y = 0; y < h; ++y)
        std::memcpy(out.get() + rowBytes * size_t(y), bits + size_t(pitch) * size_t(y), rowBytes);
    UnlockTarget();
    return true;
}

bool CImagePaintBox::SetBits(unsigned char const* in, long w, long h)
{
    if (!in || !target || w != long(target->GetWidth()) || h != long(target->GetHeight()) || !LockTarget())
        return false;
    bool const fits = pitch == 4 * w;
    if (fits)
        std::memcpy(bits, in, size_t(pitch) * size_t(h));
    UnlockTarget();
    if (!fits)
        return false;
    DirtyGui(kPassAll);
    PerStrokeAction();
    return true;
}

void CImagePaintBox::PerStrokeAction()
{
    // Texels alone changed: the views draw where they show them. A map the
    // shape is made from changes more than its own pixels; the bump map is
    // drawn by no view but its texels (no bump texture is made from it).
    bool const texelsOnly =
        changedTarget && !changedMixed && activeTexture != MAP_KIND_MORVA && activeTexture != MAP_KIND_WARP;
    if (texelsOnly)
        gFrame.DamageTexels(changedTarget, changedTexels);
    else
        DirtyGui(kPassActive);
    changedTarget = nullptr;
    changedTexels = CRect(0, 0, 0, 0);
    changedMixed = false;
    if (!gPlayingScript)
        stroke_counter = kThrottleStart;
    stroke_counter += 1.0f / std::max(gPlayback.speed, VERY_SMALL);
    if (!(stroke_counter > float(g_ScriptSpeed) + 1.0f))
        return;
    stroke_counter = 0.0f;
    CMaterial* material = nullptr;
    CEditItem* item = PaintableSelection(&material);
    if (item && (activeTexture == MAP_KIND_MORVA || activeTexture == MAP_KIND_WARP))
        item->Rebuild();
    if (item && activeTexture == MAP_KIND_BUMP) {
        g_imageset.FreeBump(material->GetMap(MM_BUMP));
        g_DirtyViewManager.SetDirtyViewFlags();
    }
    // Drawn with the frame: every word that came before it shows at once.
    if (gpGUIRectManager && gpGUIRectManager->dragView && pTheApp)
        pTheApp->RenderAuto("Paint");
}

// ---------------------------------------------------------------------------
// Saving

bool CImagePaintBox::SaveAllImages(SString const& documentPath)
{
    // The stem ends at the extension's dot, never at a dot in a folder name.
    int const dot = documentPath.ReverseFind('.');
    int const sep = std::max(documentPath.ReverseFind('/'), documentPath.ReverseFind('\\'));
    SString const stem = dot > sep ? documentPath.Left(dot) : documentPath;
    bool ok = true;
    long n = 0;
    for (long slot = 0; slot < g_imageset.GetCount(); ++slot) {
        SString const name = g_imageset.GetName(slot);
        if (name.IsEmpty() || name[0] != '?')
            continue;
        SString path;
        do {
            ++n;
            path.Format("%s_i%ld.BMP", stem.c_str(), n);
        } while (FileExists(path));
        // Renaming after a failed write would lose the painting: the slot
        // would name a file that does not hold it.
        if (ISaveTextureToFile(path, g_imageset.GetTexture(slot))) {
            g_imageset.Rename(slot, path);
        } else {
            CX_Trace("Saving painted texture failed: %s", path.c_str());
            ok = false;
        }
    }
    return ok;
}

// ----------------------------------------------------------------------------
// Brushes by tool.

namespace {
// The tools with their own brush record; every other tool paints.
struct ToolBrush {
    long tool;
    long brush;
};
const ToolBrush kToolBrushes[] = {
    {17, BRUSH_SMOOTH},      {6, BRUSH_WIDGIT_MOVE},  {7, BRUSH_WIDGIT_MOVE},  {8, BRUSH_WIDGIT_MOVE},
    {11, BRUSH_WIDGIT_MOVE}, {12, BRUSH_WIDGIT_MOVE}, {13, BRUSH_WIDGIT_MOVE}, {14, BRUSH_WIDGIT_MOVE},
    {15, BRUSH_WIDGIT_ROTATE}, {24, BRUSH_WARP},      {25, BRUSH_WARP},        {27, BRUSH_WARP},
    {29, BRUSH_WARP},        {30, BRUSH_WARP},        {31, BRUSH_WARP},        {32, BRUSH_WARP},
    {33, BRUSH_WARP},        {28, BRUSH_WARP_PINCH},  {26, BRUSH_WARP_SMOOTH},
};
char const* const kBrushNames[NUM_BRUSH_TYPES] = {"Paint", "Smooth", "WidgitMove", "WidgitRotate", "Paint",
                                                  "Paint", "Warp",   "WarpPinch",  "WarpSmooth"};
} // namespace

long CImagePaintBox::GetBrushType()
{
    // The tool the user chose: its brush shows in the brush panel whatever
    // is selected.
    long tool = gpToolManager ? gpToolManager->selectedTool : 0;
    for (auto const& row : kToolBrushes)
        if (row.tool == tool)
            return row.brush;
    return BRUSH_PAINT;
}

SString CImagePaintBox::GetBrushTypeName()
{
    return kBrushNames[GetBrushType()];
}

void CImagePaintBox::SetBrush(long type, CVec3 const& v)
{
    if (type < 0 || type >= NUM_BRUSH_TYPES)
        return;
    // NaN fails max and lands on the lower limit.
    auto clampTo = [](float value, float lo, float hi) { return std::min(hi, value > lo ? value : lo); };
    CVec4& b = brushes[type];
    b.x = clampTo(v.x, 0.0f, brushMax.x);
    b.y = clampTo(v.y, 1.0f, brushMax.y);
    b.z = clampTo(v.z, 0.0f, brushMax.z);
}
