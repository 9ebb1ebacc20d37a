/*
 * Loads the GUI skin atlas, reads its palette and alpha out of image data, and turns positions,
 * atlas cells and colours into screen-space triangle strips. LoadGuiResources fills the global
 * manager through UpdateFromFile; after that, cell-based draws scale texels to UVs with
 * invSkinWidth, build vertices on the stack and submit them at once. Until a skin is loaded,
 * skinned draws return without drawing and palette lookups give 0. Flat rectangles need only the
 * device, and text goes straight to g_text. The draws share the device's render state and put back
 * only part of it, so a new primitive must set the states it depends on.
 */
#include "gui/GUIRenderPrimitives.h"

#include "foundation/FilePaths.h"
#include "foundation/Trace.h"
#include "gui/GUIRectManager.h"
#include "gui/Services.h"
#include "gui/Text.h"
#include "platform/MessageBox.h"
#include "render/BitmapFile.h"

#include <cstring>

// Holds no texture and an all-zero palette until LoadGuiResources runs.
GUIRenderManager gGUIRenderManager;

namespace {

// Screen-space primitives sit mid-depth with the rhw the device expects.
constexpr float kGuiZ = 0.5f, kGuiRhw = 0.5f;
// Device codes the primitives set.
constexpr uint32_t kFormatTex = FVF_SCREEN_UV;                  // 260
// A format and its vertex struct must change together, because the draws pass sizeof the struct as
// the stride: 260 goes with the 24-byte TEXTURE_VERT, 324 with the 28-byte TEXTURE_VERT_C1.
constexpr uint32_t kFormatColourTex = FVF_SCREEN_COLOUR_UV;     // 324
constexpr uint32_t kLockReadWrite = 2048;
constexpr uint32_t kTopModulate = 4, kArgTexture = 2, kArgDiffuse = 0;
constexpr uint32_t kTssColorArg1 = 2, kTssColorArg2 = 3, kTssAlphaArg1 = 5, kTssAlphaArg2 = 6;
constexpr uint32_t kSampMag = 5, kSampMin = 6, kSampMip = 7, kFilterPoint = 1, kFilterLinear = 2;
constexpr uint32_t kRsZFunc = 23, kCmpLessEqual = 4;
// Sixteen vertices (row × 4 + column) as one strip for all nine cells.
uint16_t const kBorderIndices[28] = {0, 4, 1, 5, 2, 6, 3, 7, 7, 4, 4, 8, 5, 9, 6, 10,
                                     7, 11, 11, 8, 8, 12, 9, 13, 10, 14, 11, 15};
// The same grid with the centre cell skipped.
uint16_t const kInnerBorderIndices[30] = {0, 4, 1, 5, 2, 6, 3, 7, 7, 4, 4, 8, 5, 9, 9,
                                          6, 6, 10, 7, 11, 11, 8, 8, 12, 9, 13, 10, 14, 11, 15};
// Text-box outline offsets: four diagonal copies around the text.
constexpr float kTextBoxInsetX = 5.0f, kTextBoxInsetY = -1.0f;
// The GUI skin atlas, beside the program in its resources.
char const kSkinFile[] = "GUI.BMP";

// Z-writes go through the GUI manager so that a forced value wins; without
// a manager nothing is forced.
void SetGuiRenderState(SGLDevice* d, uint32_t state, uint32_t value)
{
    if (gpGUIRectManager)
        gpGUIRectManager->SetRenderState(state, value);
    else
        d->SetRenderState(state, value);
}

// Colour and alpha both become texture times diffuse. The textured draws here use a vertex format
// without a colour, for which Direct3D supplies opaque white, so the texture comes through
// unchanged.
void SetModulateStage(SGLDevice* d)
{
    d->SetTextureStageState(0, D3DTSS_COLOROP, kTopModulate);
    d->SetTextureStageState(0, kTssColorArg1, kArgTexture);
    d->SetTextureStageState(0, kTssColorArg2, kArgDiffuse);
    d->SetTextureStageState(0, D3DTSS_ALPHAOP, kTopModulate);
    d->SetTextureStageState(0, kTssAlphaArg1, kArgTexture);
    d->SetTextureStageState(0, kTssAlphaArg2, kArgDiffuse);
}

// States for skin draws: the atlas alpha decides coverage, and with depth testing off the draw
// order alone decides what is on top. Z-writes are not set here; callers do that through
// SetGuiRenderState.
void SetBlendedQuadStates(SGLDevice* d)
{
    SetModulateStage(d);
    d->SetSamplerState(0, kSampMin, kFilterLinear);
    d->SetSamplerState(0, kSampMag, kFilterLinear);
    d->SetSamplerState(0, kSampMip, kFilterLinear);
    d->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    d->SetRenderState(D3DRS_ALPHABLENDENABLE, 1);
    d->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    d->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    d->SetRenderState(D3DRS_ZENABLE, 0);
    d->SetRenderState(D3DRS_ALPHATESTENABLE, 0);
}

// Turns texturing off at stage 0 and depth testing back on. Blending and Z-writes stay as the draw
// left them.
void EndTexturedDraw(SGLDevice* d)
{
    d->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_DISABLE);
    d->SetRenderState(D3DRS_ZENABLE, 1);
}

// Corners go top-left, bottom-left, top-right, bottom-right, so a strip of two triangles covers
// the rectangle. With pos (10, 20) and size (32, 16) they are (10, 20), (10, 36), (42, 20) and
// (42, 36).
void FillQuad(TEXTURE_VERT v[4], CVec2 const& pos, CVec2 const& size, CVec2 const& uv, CVec2 const& duv, float z,
              float rhw)
{
    v[0] = {pos.x, pos.y, z, rhw, uv.x, uv.y};
    v[1] = {pos.x, pos.y + size.y, z, rhw, uv.x, uv.y + duv.y};
    v[2] = {pos.x + size.x, pos.y, z, rhw, uv.x + duv.x, uv.y};
    v[3] = {pos.x + size.x, pos.y + size.y, z, rhw, uv.x + duv.x, uv.y + duv.y};
}

// Four vertices of a flat rectangle: top-left, bottom-left, top-right,
// bottom-right, each with its own colour.
void FlatQuad(SGLDevice* d, CVec2 const& pos, float w, float h, D3DCOLOR tl, D3DCOLOR bl, D3DCOLOR tr, D3DCOLOR br)
{
    TEXTURE_VERT_C1 const v[4] = {
        {pos.x, pos.y, kGuiZ, kGuiRhw, tl, 0, 0},
        {pos.x, pos.y + h, kGuiZ, kGuiRhw, bl, 0, 1},
        {pos.x + w, pos.y, kGuiZ, kGuiRhw, tr, 1, 0},
        {pos.x + w, pos.y + h, kGuiZ, kGuiRhw, br, 1, 1},
    };
    // With the stage disabled, the vertex colours are drawn as they are and a texture still bound
    // from an earlier draw has no effect. Blending is left to the caller, which has to choose it
    // before calling.
    d->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_DISABLE);
    d->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    d->SetRenderState(D3DRS_ZENABLE, 0);
    d->SetRenderState(D3DRS_ALPHATESTENABLE, 0);
    d->SetFVF(kFormatColourTex);
    d->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, v, sizeof(TEXTURE_VERT_C1));
}

} // namespace

bool LoadGuiResources()
{
    // Each failed load appends its quoted name with a leading space, so the list reads correctly
    // after the colon in the message. The font is tried even when the skin failed, so one message
    // can name both.
    SString missing;
    SImageReadFailure skinFailure;
    if (!gGUIRenderManager.UpdateFromFile(kSkinFile, "GUI_Alpha.BMP", &skinFailure))
        missing += SString(" \"") + kSkinFile + "\"";
    if (!g_text.Init())
        missing += " \"font.bin\"";
    if (missing.IsEmpty())
        return true;
    SString message;
    message.Format("Morva could not read its interface files:%s. Panels and text will not be drawn until they "
                   "are restored.",
                   missing.c_str());
    // The extra sentence appears only when the image reader gave a reason. UpdateFromFile writes
    // nothing to why when it rejects an image for its shape; that detail goes to the trace alone.
    if (skinFailure.reason != SImageReadFailure::NONE)
        message += (" " + UnreadImageText("The image", kSkinFile, skinFailure)).c_str();
    // The text is passed as an argument and not as the format, so a percent sign in it is printed
    // literally.
    CX_Trace("%s", message.c_str());
    SMessageBox(message, MB_OK, 0);
    return false;
}

GUIRenderManager::~GUIRenderManager() { Release(); }

// Returns the manager to its unloaded state. Clearing the pointer makes a second call harmless,
// which matters because both UpdateFromFile and the destructor call this.
void GUIRenderManager::Release()
{
    if (skin)
        skin->Release();
    skin = nullptr;
    skinWidth = skinHeight = 0;
    invSkinWidth = 0.0f;
    lockBits = nullptr;
    lockPitch = 0;
    std::memset(palette, 0, sizeof(palette));
}

bool GUIRenderManager::UpdateFromFile(SString const& skinPath, SString const& alphaPath, SImageReadFailure* why)
{
    // The old skin goes first, so a failed reload leaves no skin at all and not the previous one.
    Release();
    ChangeToWorkingRoot();
    SGLTexture* atlas = LoadTextureFile(skinPath, true, why);
    if (!atlas) {
        CX_Trace("GUI skin: cannot read \"%s\"", skinPath.c_str());
        return false;
    }
    uint32_t const w = atlas->GetWidth(), h = atlas->GetHeight();
    // Icons divide both axes by the width, and the palette fills the top row.
    if (w != h || w < kGuiPaletteSize) {
        CX_Trace("GUI skin: \"%s\" is %u x %u, not a square of at least %d texels", skinPath.c_str(), unsigned(w),
                 unsigned(h), kGuiPaletteSize);
        atlas->Release();
        return false;
    }
    // The members are set only once the image has passed its checks, so the failure paths above
    // leave the manager in its released state.
    skin = atlas;
    skinWidth = w;
    skinHeight = h;
    invSkinWidth = 1.0f / float(w);
    // An atlas that cannot be locked is still kept and counts as loaded: skinned draws work, but
    // the palette stays zero and no alpha is merged.
    if (!LockTarget())
        return true;

    unsigned char* bits = static_cast<unsigned char*>(lockBits);
    // Texel i of the top row becomes colour i. Red is the first byte in memory, so bytes 12 34 56
    // (hex) give 0xFF123456; alpha is forced to opaque whatever the image holds. The width check
    // above keeps all 24 reads inside the row.
    for (int i = 0; i < kGuiPaletteSize; ++i) {
        unsigned char const* t = bits + 4 * i;
        palette[i] = uint32_t(t[0]) << 16 | uint32_t(t[1]) << 8 | t[2] | 0xFF000000u;
    }

    // From here on, failures are only traced: the skin is usable without its alpha image, so the
    // function still returns true and LoadGuiResources reports nothing for it.
    SGLTexture* alpha = nullptr;
    if (SCreateTextureFromFileExA(gD3D, alphaPath, 0, 0, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_SCRATCH, 0, 0, 0, nullptr,
                                  nullptr, &alpha) != 0 ||
        !alpha) {
        CX_Trace("GUI skin: cannot read the alpha image \"%s\"; the skin stays opaque", alphaPath.c_str());
    } else if (alpha->GetWidth() != w || alpha->GetHeight() != h) {
        CX_Trace("GUI skin: the alpha image \"%s\" is %u x %u, the skin %u x %u; the skin stays opaque",
                 alphaPath.c_str(), unsigned(alpha->GetWidth()), unsigned(alpha->GetHeight()), unsigned(w),
                 unsigned(h));
    } else {
        D3DLOCKED_RECT a{};
        if (alpha->LockRect(0, &a, nullptr, 0) == 0 && a.pBits) {
            auto const* src = static_cast<unsigned char const*>(a.pBits);
            // Copies byte 0 of each alpha-image texel into byte 3 of the atlas texel. The two
            // surfaces may have different pitches, so each row offset uses its own. With both
            // pitches at 1024, texel (2, 1) is read from byte 1032 and written to byte 1035.
            for (uint32_t y = 0; y < h; ++y)
                for (uint32_t x = 0; x < w; ++x)
                    bits[size_t(y) * lockPitch + 4 * x + 3] = src[size_t(y) * uint32_t(a.Pitch) + 4 * x];
            alpha->UnlockRect(0);
        }
    }
    // Reached on the success and mismatch paths alike; the alpha image is needed only during the
    // merge.
    if (alpha)
        alpha->Release();
    UnlockTarget();
    return true;
}

// GUI_COLS is a plain int, so the range is checked at run time; an index outside 0 to 23 gives 0,
// which is fully transparent black.
D3DCOLOR GUIRenderManager::GetColour(GUI_COLS i) const
{
    if (!SCHECK(i >= 0 && i < kGuiPaletteSize))
        return 0;
    // The swap happens on lookup, so the stored palette never changes. gEditor is tested because
    // colours can be asked for while there is no editor.
    if (i == GUI_COL_VIEW_BACK && gEditor && gEditor->IsPosing())
        return palette[GUI_COL_VIEW_BACK_POSING];
    return palette[i];
}

// On success lockBits and lockPitch describe the atlas until UnlockTarget; on failure neither is
// touched, so callers must test the result before using them. Each successful lock needs one
// UnlockTarget.
bool GUIRenderManager::LockTarget()
{
    D3DLOCKED_RECT locked{};
    if (!SCHECK(skin && skin->LockRect(0, &locked, nullptr, kLockReadWrite) == 0 && locked.pBits))
        return false;
    lockPitch = uint32_t(locked.Pitch);
    lockBits = locked.pBits;
    return true;
}

void GUIRenderManager::UnlockTarget()
{
    if (!SCHECK(skin))
        return;
    skin->UnlockRect(0);
    // Only the pointer is cleared; lockPitch keeps its last value and means nothing without
    // lockBits.
    lockBits = nullptr;
}

// A missing skin was reported when it failed to load: the primitives then
// draw nothing rather than report every frame.
void GUIRenderManager::RenderPlainTex(CVec2 const& pos, CVec2 const& size, CVec2 const& uvOrigin,
                                      CVec2 const& uvSize)
{
    SGLDevice* d = gD3D;
    if (!skin || !d)
        return;
    d->SetTexture(0, skin);
    SetGuiRenderState(d, D3DRS_ZWRITEENABLE, 0);
    TEXTURE_VERT v[4];
    // The position is used as given, without the half-pixel shift that the border grids apply.
    FillQuad(v, pos, size, uvOrigin, uvSize, kGuiZ, kGuiRhw);
    SetBlendedQuadStates(d);
    d->SetFVF(kFormatTex);
    d->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, v, sizeof(TEXTURE_VERT));
    EndTexturedDraw(d);
}

void GUIRenderManager::RenderIcon(CVec2 const& pos, CPoint const& cell, CPoint const& cellSize)
{
    RenderIcon(pos, CVec2(float(cellSize.x), float(cellSize.y)), cell, cellSize);
}

void GUIRenderManager::IconUV(CPoint const& cell, CPoint const& cellSize, CVec2* uvOrigin, CVec2* uvSize) const
{
    // Sampled a quarter texel outside the cell; icons keep a clear margin.
    float const sx = float(cellSize.x), sy = float(cellSize.y);
    *uvOrigin = CVec2((sx * cell.x - 0.25f) * invSkinWidth, (sy * cell.y - 0.25f) * invSkinWidth);
    *uvSize = CVec2((sx - 0.5f) * invSkinWidth, (sy - 0.5f) * invSkinWidth);
}

// The UVs depend only on the cell, so drawSize stretches or shrinks the icon without changing
// which texels are used.
void GUIRenderManager::RenderIcon(CVec2 const& pos, CVec2 const& drawSize, CPoint const& cell,
                                  CPoint const& cellSize)
{
    CVec2 uv, duv;
    IconUV(cell, cellSize, &uv, &duv);
    RenderPlainTex(pos, drawSize, uv, duv);
}

namespace {

// The 4 x 4 grid of a nine-slice draw: screen lines xs/ys, UV lines us/vs.
void FillGrid(TEXTURE_VERT v[16], float const xs[4], float const ys[4], float const us[4], float const vs[4])
{
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            v[r * 4 + c] = {xs[c], ys[r], kGuiZ, kGuiRhw, us[c], vs[r]};
}

// One indexed strip over a 4 x 4 grid of skin vertices.
void DrawSkinGrid(SGLDevice* d, SGLTexture* skin, TEXTURE_VERT const v[16], uint16_t const* indices,
                  uint32_t triangles)
{
    d->SetTexture(0, skin);
    SetGuiRenderState(d, D3DRS_ZWRITEENABLE, 0);
    SetBlendedQuadStates(d);
    d->SetFVF(kFormatTex);
    // The triangle count must be the index count minus two, and every index must be below 16, the
    // number of vertices passed.
    d->DrawIndexedPrimitiveUP(D3DPT_TRIANGLESTRIP, 0, 16, triangles, indices, D3DFMT_INDEX16, v,
                              sizeof(TEXTURE_VERT));
    EndTexturedDraw(d);
}

// Gives the four lines that bound three equal parts: origin 30 and extent 90 give 30, 60, 90 and
// 120.
void ThirdsOf(float origin, float extent, float out[4])
{
    out[0] = origin;
    out[1] = origin + extent / 3.0f;
    out[2] = origin + 2.0f * extent / 3.0f;
    out[3] = origin + extent;
}

} // namespace

void GUIRenderManager::BorderVertices(CVec2 const& pos, CVec2 const& size, CPoint const& cell,
                                      CPoint const& cellSize, unsigned long flags, TEXTURE_VERT out[16]) const
{
    float const sx = float(cellSize.x), sy = float(cellSize.y);
    float u0 = cell.x * sx * invSkinWidth, v0 = cell.y * sy * invSkinWidth;
    float uw = sx * invSkinWidth, vh = sy * invSkinWidth;
    // Trims narrow only the sampled part of the cell; the screen lines below do not move. For a
    // 48-texel cell at column 0, trimming the left samples texels 16 to 48, and trimming left and
    // right samples 16 to 32. What remains is again split into thirds, so a trimmed border still
    // fills all nine cells.
    float const t = uw / 3.0f;  // a third of the cell's width, on both axes
    if (flags & kBorderTrimLeft) {
        u0 += t;
        uw -= t;
    }
    if (flags & kBorderTrimRight)
        uw -= t;
    if (flags & kBorderTrimTop) {
        v0 += t;
        vh -= t;
    }
    if (flags & kBorderTrimBottom)
        vh -= t;

    // Corners keep a third of the cell's pixel size; edges and centre stretch.
    float const x0 = pos.x - 0.5f, y0 = pos.y - 0.5f;
    // The half-pixel shift lines texels up with pixels under Direct3D 9 rasterisation, where pixel
    // centres lie on whole coordinates. With pos.x 10, size.x 100 and a 48-pixel cell, the lines
    // are 9.5, 25.5, 93.5 and 109.5. A size below two thirds of the cell makes the two inner lines
    // cross.
    float const xs[4] = {x0, x0 + sx / 3.0f, x0 + size.x - sx / 3.0f, x0 + size.x};
    float const ys[4] = {y0, y0 + sy / 3.0f, y0 + size.y - sy / 3.0f, y0 + size.y};
    float us[4], vs[4];
    ThirdsOf(u0, uw, us);
    ThirdsOf(v0, vh, vs);
    FillGrid(out, xs, ys, us, vs);
}

void GUIRenderManager::InnerBorderVertices(CVec2 const& pos, CVec2 const& size, CPoint const& cell,
                                           CPoint const& cellSize, long inset, TEXTURE_VERT out[16]) const
{
    float const sx = float(cellSize.x), sy = float(cellSize.y);
    float const grow = float(inset);
    float const x0 = pos.x - 0.5f - grow, y0 = pos.y - 0.5f - grow;
    // The size grows by twice the inset because the origin has already moved out by one. With
    // pos.x 10, size.x 100, inset 2 and a 48-pixel cell, the vertical lines are 7.5, 19.5, 99.5
    // and 111.5. A negative inset shrinks the frame.
    float const w = size.x + 2.0f * grow, h = size.y + 2.0f * grow;
    // Quarter-size corners over the same thirds of the cell.
    float const xs[4] = {x0, x0 + sx / 4.0f, x0 + w - sx / 4.0f, x0 + w};
    float const ys[4] = {y0, y0 + sy / 4.0f, y0 + h - sy / 4.0f, y0 + h};
    float us[4], vs[4];
    ThirdsOf(cell.x * sx * invSkinWidth, sx * invSkinWidth, us);
    ThirdsOf(cell.y * sy * invSkinWidth, sy * invSkinWidth, vs);
    FillGrid(out, xs, ys, us, vs);
}

void GUIRenderManager::RenderBorder(CVec2 const& pos, CVec2 const& size, CPoint const& cell, CPoint const& cellSize,
                                    unsigned long flags)
{
    SGLDevice* d = gD3D;
    if (!skin || !d)
        return;
    TEXTURE_VERT v[16];
    BorderVertices(pos, size, cell, cellSize, flags, v);
    // 28 indices make 26 triangles: 18 cover the nine cells, and 8 have no area. Those come from
    // the repeated indices 7, 7, 4, 4 and 11, 11, 8, 8, which carry the strip from the end of one
    // row to the start of the next.
    DrawSkinGrid(d, skin, v, kBorderIndices, 26);
}

void GUIRenderManager::RenderInnerBorder(CVec2 const& pos, CVec2 const& size, CPoint const& cell,
                                         CPoint const& cellSize, long inset)
{
    SGLDevice* d = gD3D;
    if (!skin || !d)
        return;
    TEXTURE_VERT v[16];
    InnerBorderVertices(pos, size, cell, cellSize, inset, v);
    // 30 indices make 28 triangles: 16 cover the eight outer cells and 12 have no area. The extra
    // jump 9, 9, 6, 6 crosses the middle row without filling the cell between vertices 5, 6, 9 and
    // 10.
    DrawSkinGrid(d, skin, v, kInnerBorderIndices, 28);
}

void GUIRenderManager::RenderPlainTextureZ(SGLTexture* texture, CVec2 const& pos, CVec2 const& size,
                                           CVec2 const& uvOrigin, CVec2 const& uvSize)
{
    SGLDevice* d = gD3D;
    // A null texture is a caller's error and is checked, whereas a missing skin makes the skinned
    // draws return quietly.
    if (!SCHECK(texture) || !d)
        return;
    d->SetTexture(0, texture);
    d->SetRenderState(D3DRS_ZWRITEENABLE, 0);
    TEXTURE_VERT v[4];
    FillQuad(v, pos, size, uvOrigin, uvSize, kGuiZ, kGuiRhw);
    SetModulateStage(d);
    d->SetSamplerState(0, kSampMin, kFilterLinear);
    // Magnified texels keep hard edges, while a reduced image is still smoothed by the linear
    // minification filter.
    d->SetSamplerState(0, kSampMag, kFilterPoint);
    // Ends the texture cascade after stage 0, so a stage 1 set up by other drawing cannot alter
    // the image.
    d->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
    d->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    d->SetRenderState(D3DRS_ALPHABLENDENABLE, 0);
    d->SetRenderState(D3DRS_ZENABLE, 0);
    d->SetRenderState(D3DRS_ALPHATESTENABLE, 0);
    d->SetFVF(kFormatTex);
    d->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, v, sizeof(TEXTURE_VERT));
    // RenderPlainTexturenZ sets no filters of its own, so without this it would inherit point
    // sampling from here.
    d->SetSamplerState(0, kSampMag, kFilterLinear);
    d->SetRenderState(D3DRS_ZWRITEENABLE, 1);
    EndTexturedDraw(d);
}

void GUIRenderManager::RenderPlainTexturenZ(SGLTexture* texture, CVec2 const& pos, CVec2 const& size,
                                            CVec2 const& uvOrigin, CVec2 const& uvSize)
{
    SGLDevice* d = gD3D;
    if (!SCHECK(texture) || !d)
        return;
    d->SetTexture(0, texture);
    TEXTURE_VERT v[4];
    // At the far plane: shows only where something nearer was drawn.
    FillQuad(v, pos, size, uvOrigin, uvSize, 1.0f, 1.0f);
    SetModulateStage(d);
    d->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    d->SetRenderState(D3DRS_ALPHABLENDENABLE, 0);
    d->SetRenderState(D3DRS_ALPHATESTENABLE, 0);
    d->SetRenderState(D3DRS_ZENABLE, 1);
    // The quad's depth is 1.0, so where the buffer holds 0.7 the test 1.0 > 0.7 passes and the
    // image shows; where it still holds 1.0 the test fails and the pixel is left alone.
    d->SetRenderState(kRsZFunc, D3DCMP_GREATER);
    // Writing depth here would replace the nearer values with 1.0, and later draws would no longer
    // be hidden by what had been drawn there.
    d->SetRenderState(D3DRS_ZWRITEENABLE, 0);
    d->SetFVF(kFormatTex);
    d->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, v, sizeof(TEXTURE_VERT));
    // Left at greater-than, the reversed test would make later depth-tested draws reject what is
    // nearest.
    d->SetRenderState(kRsZFunc, kCmpLessEqual);
    EndTexturedDraw(d);
}

void GUIRenderManager::RenderRect(CVec2 const& pos, float w, float h, D3DCOLOR topColour, D3DCOLOR bottomColour)
{
    SGLDevice* d = gD3D;
    if (!d)
        return;
    // Has to come before FlatQuad, which draws at once and does not touch blending. The colours'
    // alpha then makes the rectangle translucent.
    d->SetRenderState(D3DRS_ALPHABLENDENABLE, 1);
    FlatQuad(d, pos, w, h, topColour, bottomColour, topColour, bottomColour);
    d->SetRenderState(D3DRS_ALPHABLENDENABLE, 0);
    d->SetRenderState(D3DRS_ZWRITEENABLE, 1);
}

void GUIRenderManager::RenderRectH(CVec2 const& pos, float w, float h, D3DCOLOR leftColour, D3DCOLOR rightColour)
{
    SGLDevice* d = gD3D;
    if (!d)
        return;
    // Sharing a colour between the two left corners and between the two right ones makes the
    // gradient run across. No blend state is set here, so the current one applies.
    FlatQuad(d, pos, w, h, leftColour, leftColour, rightColour, rightColour);
    SetGuiRenderState(d, D3DRS_ZWRITEENABLE, 1);
}

void GUIRenderManager::RenderSquare(CVec2 const& pos, float size, D3DCOLOR colour)
{
    SGLDevice* d = gD3D;
    if (!d)
        return;
    // With blending off, the alpha in colour has no effect and the square is solid.
    d->SetRenderState(D3DRS_ALPHABLENDENABLE, 0);
    FlatQuad(d, pos, size, size, colour, colour, colour, colour);
    d->SetRenderState(D3DRS_ZWRITEENABLE, 1);
}

void GUIRenderManager::RenderPlainText(char const* text, D3DCOLOR colour, CVec2 const& pos)
{
    g_text.DrawText(pos.x, pos.y, colour, text);
}

void GUIRenderManager::RenderViewText(char const* text, CPoint const& p)
{
    // The shadow goes first, one pixel right and down, so that the label drawn next covers it
    // where they overlap.
    g_text.DrawText(float(p.x + 1), float(p.y + 1), GetColour(GUI_COL_VIEW_TEXT_SHADOW), text);
    g_text.DrawText(float(p.x), float(p.y), GetColour(GUI_COL_VIEW_TEXT), text);
}

void GUIRenderManager::RenderEditTextBox(char const* text, CVec2 const& pos, CVec2 const& size)
{
    // Using one colour for top and bottom turns the gradient rectangle into a flat fill. The size
    // shapes only this box; it is not passed on to the text draw.
    D3DCOLOR const fill = GetColour(GUI_COL_EDIT_FILL);
    RenderRect(pos, size.x, size.y, fill, fill);
    g_text.DrawText(pos.x + 2.0f, pos.y, GetColour(GUI_COL_EDIT_TEXT), text);
}

void GUIRenderManager::RenderTextBox(char const* text, CVec2 const& pos, CVec2 const&)
{
    // The size is ignored: the text is placed from pos alone. With pos (100, 50) the text lands at
    // (105, 49), and its outline copies at x 104 and 106, y 48 and 50.
    float const x = pos.x + kTextBoxInsetX, y = pos.y + kTextBoxInsetY;
    D3DCOLOR const lower = GetColour(GUI_COL_BOX_LOWER_OUTLINE), upper = GetColour(GUI_COL_BOX_UPPER_OUTLINE);
    // The two copies below the text take one colour and the two above it another, which gives the
    // outline a lit and a shaded side. The text itself must come last to stay on top of all four.
    g_text.DrawText(x + 1, y + 1, lower, text);
    g_text.DrawText(x - 1, y + 1, lower, text);
    g_text.DrawText(x - 1, y - 1, upper, text);
    g_text.DrawText(x + 1, y - 1, upper, text);
    g_text.DrawText(x, y, GetColour(GUI_COL_BOX_TEXT), text);
}

void GUIRenderManager::RenderTextBox(char const* text, D3DCOLOR textColour, D3DCOLOR outlineColour, CVec2 const& pos,
                                     CVec2 const&)
{
    // Same placement and drawing order as the palette version, but the caller supplies both
    // colours and the outline is uniform.
    float const x = pos.x + kTextBoxInsetX, y = pos.y + kTextBoxInsetY;
    g_text.DrawText(x + 1, y + 1, outlineColour, text);
    g_text.DrawText(x - 1, y + 1, outlineColour, text);
    g_text.DrawText(x - 1, y - 1, outlineColour, text);
    g_text.DrawText(x + 1, y - 1, outlineColour, text);
    g_text.DrawText(x, y, textColour, text);
}
