// Builds relief, pillow and terraced meshes from a height image read from the
// bytes (any floats: NaN, infinity, huge) at any quad size: every build ends.
#include "mesh/DialogInflate.h"
#include "render/Image.h"
#include "solid/SolidMesh.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace {

// Largest image side an input makes.
constexpr int kMaxSide = 64;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size)
{
    if (size < 7)
        return 0;
    int const w = 1 + data[0] % kMaxSide, h = 1 + data[1] % kMaxSide;
    uint8_t const flags = data[2];
    float cell;
    std::memcpy(&cell, data + 3, sizeof cell);
    data += 7;
    size -= 7;

    CImageFN<1> img;
    img.Init(CPoint(w, h));
    float* px = img.FBuf();
    size_t const n = static_cast<size_t>(w) * static_cast<size_t>(h);
    for (size_t i = 0; i < n && (i + 1) * sizeof(float) <= size; ++i)
        std::memcpy(px + i, data + i * sizeof(float), sizeof(float));

    float const savedQuadSize = gDInf.m_quadSize;
    bool const savedMirror = gDInf.m_mirror, savedPureQuad = gDInf.m_pureQuad;
    gDInf.m_mirror = flags & 1;
    gDInf.m_pureQuad = flags & 2;
    gDInf.m_quadSize = cell;
    nsSolid::CMesh m;
    if (m.BuildQuad(img, cell)) {
        if (flags & 4)
            m.Smooth();
        CImageRGB out;
        out.Init(CPoint(w, h));
        m.Render(out);
    }
    if (flags & 8)
        m.BuildOct(img, cell);
    gDInf.m_quadSize = savedQuadSize;
    gDInf.m_mirror = savedMirror;
    gDInf.m_pureQuad = savedPureQuad;
    return 0;
}
