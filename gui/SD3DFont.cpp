/*
 * Draws text as textured triangles cut from one sheet of glyphs. InitDeviceObjects takes the
 * device and reads font.bin, and LoadFromMemory checks the bytes and publishes the texture through
 * gFontTexture. RestoreDeviceObjects then creates the vertex buffer and two state blocks, which
 * DrawText needs along with the texture. InvalidateDeviceObjects releases what
 * RestoreDeviceObjects made and DeleteDeviceObjects releases the texture, so the buffer and blocks
 * can be rebuilt without reading the font again.
 */
#include "gui/SD3DFont.h"

#include "foundation/Trace.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>

namespace {

constexpr char kMagic[4] = {'S', 'F', 'N', 'T'};
constexpr char kEndMagic[4] = {'T', 'N', 'F', 'S'};
constexpr uint32_t kFontVertexUsage = 520;  // write-only, dynamic
constexpr uint32_t kLockDiscard = 0x2000;
// Glyphs sit in front of everything the GUI draws, at the device's rhw.
constexpr float kGlyphZ = 0.9f, kGlyphRhw = 1.0f;
// A batch is flushed once it holds this many vertices or more.
constexpr uint32_t kFlushVertices = 295;
constexpr uint32_t kTopModulate = 4, kSampMag = 5, kSampMin = 6, kFilterLinear = 2;
constexpr uint32_t kRsAlphaRef = 8, kCmpGreaterEqual = 7;
// The other states of the font's blocks, with the values they take.
constexpr uint32_t kRsFillMode = 8, kFillSolid = 3, kRsFog = 28, kRsStencil = 52, kRsClipping = 136,
                   kRsVertexBlend = 151, kRsClipPlanes = 152;
constexpr uint32_t kTssColorArg1 = 2, kTssColorArg2 = 3, kTssAlphaArg1 = 5, kTssAlphaArg2 = 6;
constexpr uint32_t kArgTexture = 2, kArgDiffuse = 0;

// The field order is what FVF_SCREEN_COLOUR_UV describes: screen position, colour, then texture
// coordinates. The device reads by offset, so order and size are fixed.
struct GlyphVertex {
    float x, y, z, rhw;
    uint32_t colour;
    float u, v;
};
static_assert(sizeof(GlyphVertex) == 28, "font vertices are format 324");

// Assembles little-endian bytes one at a time, so neither the host's byte order nor the pointer's
// alignment matters: 00 01 00 00 gives 256.
uint32_t ReadU32(unsigned char const* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

float ReadF32(unsigned char const* p)
{
    uint32_t const bits = ReadU32(p);
    float f;
    std::memcpy(&f, &bits, 4);
    return f;
}

} // namespace

CSD3DFont::CSD3DFont(char const*, uint32_t height, uint32_t flags) : fontHeight(height), fontFlags(flags) {}

CSD3DFont::~CSD3DFont()
{
    InvalidateDeviceObjects();
    DeleteDeviceObjects();
}

// Checks the whole input into locals before touching a member, so a refused font leaves the
// current one in use.
bool CSD3DFont::LoadFromMemory(unsigned char const* data, size_t size)
{
    if (!data || size < kFontFrameBytes || std::memcmp(data, kMagic, 4) != 0) {
        CX_Trace("Font: not a font file (%zu bytes, no \"SFNT\")", size);
        return false;
    }
    uint32_t const w = ReadU32(data + 4), h = ReadU32(data + 8);
    if (w < 1 || w > kFontMaxSide || h < 1 || h > kFontMaxSide) {
        CX_Trace("Font: texture size %u x %u is out of range", unsigned(w), unsigned(h));
        return false;
    }
    size_t const texelBytes = size_t(w) * h * 4;
    // An exact match keeps the texel copy and the end marker inside data. A 256 x 256 sheet needs
    // 262144 texel bytes plus the frame.
    if (size != kFontFrameBytes + texelBytes) {
        CX_Trace("Font: %zu bytes, but a %u x %u font is %zu", size, unsigned(w), unsigned(h),
                 kFontFrameBytes + texelBytes);
        return false;
    }
    unsigned char const* texels = data + kFontHeaderBytes + kFontRecordBytes;
    if (std::memcmp(texels + texelBytes, kEndMagic, 4) != 0) {
        CX_Trace("Font: no \"TNFS\" at the end");
        return false;
    }
    float coords[kFontGlyphCount][4];
    for (int g = 0; g < kFontGlyphCount; ++g)
        for (int k = 0; k < 4; ++k) {
            float const f = ReadF32(data + kFontHeaderBytes + (size_t(g) * 4 + k) * 4);
            // isfinite is needed because a NaN is neither below 0 nor above 1 and would pass the
            // range test.
            if (!std::isfinite(f) || f < 0.0f || f > 1.0f) {
                CX_Trace("Font: glyph %d has a coordinate outside 0 to 1", g + kFontFirstCode);
                return false;
            }
            coords[g][k] = f;
        }
    SGLTexture* glyphs = CreateTexture(CPoint(long(w), long(h)));
    if (!glyphs) {
        CX_Trace("Font: no %u x %u texture", unsigned(w), unsigned(h));
        return false;
    }
    glyphs->SetSingleLevel(true);
    std::memcpy(glyphs->GetPixels(), texels, texelBytes);
    glyphs->UnlockRect(0);

    // Has to come before the assignments: it releases whatever texture holds and zeroes the size.
    DeleteDeviceObjects();
    texture = glyphs;
    gFontTexture = glyphs;
    texWidth = w;
    texHeight = h;
    std::memcpy(texCoords, coords, sizeof(coords));
    return true;
}

long CSD3DFont::InitDeviceObjects(SGLDevice* d)
{
    // Stored before the file is read, so RestoreDeviceObjects can run even when the font fails to
    // load.
    device = d;
    textScale = 1.0f;
    std::FILE* f = std::fopen("./font.bin", "rb");
    if (!f) {
        CX_Trace("Font: cannot open font.bin");
        return -1;
    }
    // The largest font the reader takes; a longer file is refused unread.
    constexpr long kMaxFileBytes = long(kFontFrameBytes + size_t(kFontMaxSide) * kFontMaxSide * 4);
    long size = -1;
    if (std::fseek(f, 0, SEEK_END) == 0)
        size = std::ftell(f);
    std::unique_ptr<unsigned char[]> bytes;
    // A failed seek or tell leaves size at -1 and stops here; an empty file gets through and is
    // refused by LoadFromMemory as shorter than the frame.
    bool ok = size >= 0 && size <= kMaxFileBytes && std::fseek(f, 0, SEEK_SET) == 0;
    if (ok) {
        bytes.reset(new unsigned char[size_t(size) + 1]);
        ok = std::fread(bytes.get(), 1, size_t(size), f) == size_t(size);
    }
    std::fclose(f);
    if (!ok) {
        CX_Trace("Font: cannot read font.bin");
        return -1;
    }
    return LoadFromMemory(bytes.get(), size_t(size)) ? 0 : -1;
}

long CSD3DFont::RestoreDeviceObjects()
{
    if (!device)
        return -1;
    InvalidateDeviceObjects();
    long const made = device->CreateVertexBuffer(kFontBufferVertices * sizeof(GlyphVertex), kFontVertexUsage,
                                                 FVF_SCREEN_COLOUR_UV, D3DPOOL_DEFAULT, &vertexBuffer, nullptr);
    if (made != 0)
        return made;
    // Both blocks record the same states. drawState keeps these values, while Capture later
    // refills savedState with whatever the device holds for that same list.
    for (SGLState** block : {&savedState, &drawState}) {
        device->BeginStateBlock();
        RecordDrawStates();
        device->EndStateBlock(block);
    }
    return 0;
}

// Runs between BeginStateBlock and EndStateBlock, where the calls are recorded instead of applied.
// A state that DrawText is to put back must be in this list; the texture, vertex format and stream
// it sets are not, and stay set afterwards.
void CSD3DFont::RecordDrawStates()
{
    device->SetRenderState(D3DRS_ZENABLE, (fontFlags & D3DFONT_FILTERED) ? 1 : 0);
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, 1);
    device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    device->SetRenderState(D3DRS_ALPHATESTENABLE, 1);
    // Tested after the texture's alpha is multiplied by the text colour's: a result of 7 is
    // dropped, 8 is blended.
    device->SetRenderState(D3DRS_ALPHAREF, kRsAlphaRef);
    device->SetRenderState(D3DRS_ALPHAFUNC, kCmpGreaterEqual);
    device->SetRenderState(kRsFillMode, kFillSolid);
    // DrawText must therefore emit its triangles clockwise on screen.
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_CCW);
    device->SetRenderState(kRsStencil, 0);
    device->SetRenderState(kRsClipping, 1);
    device->SetRenderState(kRsVertexBlend, 0);
    device->SetRenderState(kRsClipPlanes, 0);
    device->SetRenderState(kRsFog, 0);
    device->SetTextureStageState(0, D3DTSS_COLOROP, kTopModulate);
    device->SetTextureStageState(0, kTssColorArg1, kArgTexture);
    device->SetTextureStageState(0, kTssColorArg2, kArgDiffuse);
    device->SetTextureStageState(0, D3DTSS_ALPHAOP, kTopModulate);
    device->SetTextureStageState(0, kTssAlphaArg1, kArgTexture);
    device->SetTextureStageState(0, kTssAlphaArg2, kArgDiffuse);
    device->SetTextureStageState(0, D3DTSS_TEXCOORDINDEX, 0);
    device->SetTextureStageState(0, D3DTSS_TEXTURETRANSFORMFLAGS, 0);
    device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
    device->SetTextureStageState(1, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
}

// Direct3D 9 refuses to reset a device while default-pool buffers or state blocks remain, so call
// this before a reset and RestoreDeviceObjects after it.
long CSD3DFont::InvalidateDeviceObjects()
{
    if (vertexBuffer)
        vertexBuffer->Release();
    vertexBuffer = nullptr;
    for (SGLState** block : {&savedState, &drawState}) {
        if (*block)
            (*block)->Release();
        *block = nullptr;
    }
    return 0;
}

void CSD3DFont::DeleteDeviceObjects()
{
    if (texture) {
        // Another font may have published its own texture since, and that one must stay.
        if (gFontTexture == texture)
            gFontTexture = nullptr;
        texture->Release();
    }
    texture = nullptr;
    texWidth = texHeight = 0;
}

// The first glyph's height in texels stands for every line: coordinates 0 to 0.125 on a 256-high
// sheet give 32.
float CSD3DFont::LineHeight() const
{
    return (texCoords[0][3] - texCoords[0][1]) * float(texHeight);
}

// The width is that of the widest line, and the height is one line plus one per newline, so an
// empty string is still one line high. Fractions are cut off: 41.7 becomes 41.
long CSD3DFont::GetTextExtent(char const* text, tagSIZE* out) const
{
    if (!text || !out)
        return -1;
    out->cx = out->cy = 0;
    if (!texture)
        return 0;
    float const line = LineHeight();
    float height = line, width = 0.0f, widest = 0.0f;
    // Unsigned, so that codes above 127 compare and index as positive numbers.
    for (auto const* p = reinterpret_cast<unsigned char const*>(text); *p; ++p) {
        if (*p == '\n') {
            height += line;
            width = 0.0f;
            continue;
        }
        if (*p < kFontFirstCode || *p >= kFontFirstCode + kFontGlyphCount)
            continue;
        float const* r = texCoords[*p - kFontFirstCode];
        width += (r[2] - r[0]) * float(texWidth);
        if (width > widest)
            widest = width;
    }
    out->cx = long(widest);
    out->cy = long(height);
    return 0;
}

long CSD3DFont::DrawText(float x, float y, uint32_t colour, char const* text, uint32_t flags)
{
    if (!device)
        return -1;
    if (!text || !texture || !vertexBuffer || !savedState || !drawState)
        return 0;

    // Capture has to precede Apply, or the caller's states would be lost.
    savedState->Capture();
    drawState->Apply();
    // The device's text draw samples the published glyph texture.
    gFontTexture = texture;
    device->SetTexture(0, texture);
    device->SetFVF(FVF_SCREEN_COLOUR_UV);
    device->SetPixelShader(nullptr);
    device->SetStreamSource(0, vertexBuffer, 0, sizeof(GlyphVertex));
    if (flags & D3DFONT_FILTERED) {
        device->SetSamplerState(0, kSampMin, kFilterLinear);
        device->SetSamplerState(0, kSampMag, kFilterLinear);
    }

    void* locked = nullptr;
    if (vertexBuffer->Lock(0, 0, &locked, kLockDiscard) != 0 || !locked) {
        savedState->Apply();
        return 0;
    }
    auto* v = static_cast<GlyphVertex*>(locked);
    uint32_t triangles = 0;
    float const startX = x;
    float const lineHeight = LineHeight();
    float const fw = float(texWidth), fh = float(texHeight);
    for (auto const* p = reinterpret_cast<unsigned char const*>(text); *p; ++p) {
        if (*p == '\n') {
            x = startX;
            y += lineHeight;
            continue;
        }
        if (*p < kFontFirstCode || *p >= kFontFirstCode + kFontGlyphCount)
            continue;
        float const* r = texCoords[*p - kFontFirstCode];
        float const w = (r[2] - r[0]) * fw / textScale;
        float const h = (r[3] - r[1]) * fh / textScale;
        // A space advances x without using vertices.
        if (*p != ' ') {
            *v++ = {x, y + h, kGlyphZ, kGlyphRhw, colour, r[0], r[3]};
            *v++ = {x, y, kGlyphZ, kGlyphRhw, colour, r[0], r[1]};
            *v++ = {x + w, y + h, kGlyphZ, kGlyphRhw, colour, r[2], r[3]};
            *v++ = {x + w, y, kGlyphZ, kGlyphRhw, colour, r[2], r[1]};
            *v++ = {x + w, y + h, kGlyphZ, kGlyphRhw, colour, r[2], r[3]};
            *v++ = {x, y, kGlyphZ, kGlyphRhw, colour, r[0], r[1]};
            triangles += 2;
            // Each glyph adds six vertices: 49 make 294 and go on, 50 make 300 and flush, so the
            // buffer must hold at least 300.
            if (triangles * 3 >= kFlushVertices) {
                vertexBuffer->Unlock();
                device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, triangles);
                triangles = 0;
                // A buffer that will not lock again ends the text here.
                if (vertexBuffer->Lock(0, 0, &locked, kLockDiscard) != 0 || !locked) {
                    savedState->Apply();
                    return 0;
                }
                // A discard lock may return different memory, so writing restarts at its address.
                v = static_cast<GlyphVertex*>(locked);
            }
        }
        x += w;
    }
    vertexBuffer->Unlock();
    // Nothing is left when the text was empty, blank or ended right on a flush, and a draw of zero
    // primitives is invalid.
    if (triangles > 0)
        device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, triangles);
    savedState->Apply();
    return 0;
}
