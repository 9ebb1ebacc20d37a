// The bitmap font reader over arbitrary bytes: it must refuse or read, never
// crash; a font it takes must measure and lay out any text.
#include "gui/SD3DFont.h"

#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CSD3DFont font("Arial", 8, 1);
    if (!font.LoadFromMemory(data, size))
        return 0;
    // The bytes themselves as text, line feeds and high bytes included.
    std::string const text(reinterpret_cast<char const*>(data), size < 400 ? size : 400);
    tagSIZE extent{};
    font.GetTextExtent(text.c_str(), &extent);
    SGLDevice device;
    font.device = &device;
    font.RestoreDeviceObjects();
    font.DrawText(0.0f, 0.0f, 0xFFFFFFFF, text.c_str(), 0);
    return 0;
}
