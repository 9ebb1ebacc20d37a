/*
 * Draws and measures the GUI's strings through a single font object that lives as long as its
 * CText. Init builds the device objects and Destroy releases them, so the two can alternate
 * without a new font.
 */
#include "gui/Text.h"

#include "foundation/Trace.h"

#include <cmath>

CText g_text;

namespace {
// The GUI font's nominal height; informational only.
constexpr uint32_t kGuiFontHeight = 8;
constexpr uint32_t kGuiFontFlags = 1;
} // namespace

CText::CText() : font(new CSD3DFont("Arial", kGuiFontHeight, kGuiFontFlags)) {}

CText::~CText()
{
    // The device objects are released while the font still exists; after the delete nothing could
    // reach them.
    Destroy();
    delete font;
}

bool CText::Init()
{
    if (!font)
        return false;
    bool const ok = font->InitDeviceObjects(gD3D) == 0;
    font->RestoreDeviceObjects();
    if (!ok)
        CX_Trace("Text: no font; text will not be drawn");
    return ok;
}

void CText::DrawText(float x, float y, uint32_t colour, char const* text, uint32_t flags)
{
    // Floor rounds downwards, also below zero: 10.7 draws at 10 and -0.5 at -1.
    if (font)
        font->DrawText(std::floor(x), std::floor(y), colour, text, flags);
}

tagSIZE CText::GetTextExtent(char const* text) const
{
    tagSIZE size{0, 0};
    if (font)
        font->GetTextExtent(text, &size);
    return size;
}

void CText::InvalidateDeviceObjects()
{
    if (font)
        font->InvalidateDeviceObjects();
}

void CText::RestoreDeviceObjects()
{
    if (font)
        font->RestoreDeviceObjects();
}

void CText::Destroy()
{
    // The font object stays, so that the text can be initialised again.
    if (font) {
        font->InvalidateDeviceObjects();
        font->DeleteDeviceObjects();
    }
}
