// The JPEG reader over arbitrary bytes: it must refuse or read, never crash
// and never end the process.
#include "render/BitmapFile.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CBitmapFile file;
    if (file.InitJPGMemory(data, size)) {
        volatile unsigned char sink = 0;
        unsigned char const* last = file.GetData() + size_t(file.GetHeight() - 1) * size_t(file.GetStride());
        for (int32_t i = 0; i < file.GetWidth() * 3; ++i)
            sink = sink + last[i];
    }
    return 0;
}
