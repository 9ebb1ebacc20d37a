// The bitmap font: one texture of the 96 printable ASCII glyphs and their
// texture rectangles, read from "font.bin", drawn as coloured screen-space
// quads batched through one dynamic vertex buffer.
#pragma once

#include "foundation/WinGeometry.h"
#include "render/GLDevice.h"

#include <cstddef>
#include <cstdint>

// Font flag: depth-tested, linearly filtered text.
constexpr uint32_t D3DFONT_FILTERED = 4;

constexpr int kFontGlyphCount = 96;        // codes 32 to 127
constexpr int kFontFirstCode = 32;
constexpr size_t kFontHeaderBytes = 12;    // magic, W, H
constexpr size_t kFontRecordBytes = kFontGlyphCount * 4 * sizeof(float);
constexpr size_t kFontFrameBytes = kFontHeaderBytes + kFontRecordBytes + 4;  // 1552 with the end magic
constexpr uint32_t kFontMaxSide = 4096;    // larger textures are refused
constexpr uint32_t kFontBufferVertices = 300;

class CSD3DFont {
public:
    CSD3DFont(char const* fontName, uint32_t height, uint32_t flags);
    ~CSD3DFont();
    CSD3DFont(CSD3DFont const&) = delete;
    CSD3DFont& operator=(CSD3DFont const&) = delete;

    // Stores the device and reads "font.bin" from the current folder. A bad
    // or missing file leaves no glyphs (nothing draws, extents are 0) and
    // returns non-zero.
    long InitDeviceObjects(SGLDevice* device);
    // Checks and takes a whole font file held in memory; false leaves the
    // font as it was.
    bool LoadFromMemory(unsigned char const* data, size_t size);
    // The vertex buffer and the two state blocks.
    long RestoreDeviceObjects();
    long InvalidateDeviceObjects();
    // Releases the glyph texture.
    void DeleteDeviceObjects();

    // Pixel size of a string; -1 for a null text or out.
    long GetTextExtent(char const* text, tagSIZE* out) const;
    // -1 without a device, else 0. The caller's render and stage states are
    // as they were afterwards.
    long DrawText(float x, float y, uint32_t colour, char const* text, uint32_t flags);

    bool HasGlyphs() const { return texture != nullptr; }
    // The line height in pixels (the space glyph's height).
    float LineHeight() const;

    // The constructor's name is neither kept nor used: the font is the one
    // in "font.bin".
    char fontName[80] = {};
    uint32_t fontHeight;
    uint32_t fontFlags;
    SGLDevice* device = nullptr;
    SGLTexture* texture = nullptr;
    SGLVertexBuffer* vertexBuffer = nullptr;
    uint32_t texWidth = 0;
    uint32_t texHeight = 0;
    float textScale = 1.0f;
    float texCoords[kFontGlyphCount][4] = {};
    // The same states recorded twice: the caller's values are captured into
    // the first before a draw and given back after it; the second is applied
    // for the draw.
    SGLState* savedState = nullptr;
    SGLState* drawState = nullptr;

private:
    // The font's render and stage states, recorded into a block.
    void RecordDrawStates();
};
