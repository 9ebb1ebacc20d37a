// The GUI's text drawer: one bitmap font, positions snapped to whole pixels
// so glyph texels map one to one.
#pragma once

#include "gui/SD3DFont.h"

#include <cstdint>

class CText {
public:
    CText();
    ~CText();
    CText(CText const&) = delete;
    CText& operator=(CText const&) = delete;

    // Reads the font and makes its device objects; false when the font file
    // is missing or bad (reported once; text then draws nothing).
    bool Init();
    void DrawText(float x, float y, uint32_t colour, char const* text, uint32_t flags = 0);
    // Pixel size of a string (0 by 0 without a font).
    tagSIZE GetTextExtent(char const* text) const;
    void InvalidateDeviceObjects();
    void RestoreDeviceObjects();
    // Releases the font's texture and buffer; Init may follow.
    void Destroy();

    CSD3DFont* font = nullptr;
};

extern CText g_text;
