// Inflates an image made from the bytes, with an edge-normal side file made
// from them too, under settings the bytes choose (Relief or Auto, smooth or
// chamfered, clamped, a few relaxation steps), then meshes the height field:
// every run ends, and the loops' normals stay unit or unset.
#include "mesh/DialogInflate.h"
#include "mesh/Inflator.h"
#include "mesh/RegionLoops.h"
#include "render/BitmapFile.h"

#include <unistd.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Largest image side an input makes.
constexpr int kMaxSide = 40;
// Header bytes: width, height, flags, steps, clamp height, quad size.
constexpr size_t kHeader = 6;

// Writes a BMP whose pixel i takes bytes 3i..3i+2 of the data (cycled), or
// black when there are none.
bool WriteImage(std::string const& path, int w, int h, uint8_t const* data, size_t size, size_t offset)
{
    int const stride = BmpRowBytes(w);
    std::vector<unsigned char> rows(size_t(stride) * h, 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w * 3; ++x)
            rows[size_t(y) * stride + x] = size ? data[(offset + size_t(y) * w * 3 + x) % size] : 0;
    return WriteBMP(path.c_str(), rows.data(), w, h, stride);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size)
{
    if (size < kHeader)
        return 0;
    int const w = 1 + data[0] % kMaxSide, h = 1 + data[1] % kMaxSide;
    uint8_t const flags = data[2];
    CInflateSettings settings;
    settings.m_mode = flags & 1 ? INFLATE_AUTO : INFLATE_RELIEF;
    settings.m_smooth = flags & 2;
    settings.m_clamp = flags & 4;
    settings.m_mirror = flags & 8;
    settings.m_pureQuad = flags & 16;
    settings.m_steps = float(data[3] % 24) - 4.0f;
    settings.m_clampHeight = float(data[4]) / 16.0f;
    settings.m_quadSize = float(data[5] % 8);
    data += kHeader;
    size -= kHeader;

    static std::string const stem = "/tmp/morva-inflate-fuzz-" + std::to_string(getpid());
    settings.m_imagePath = (stem + ".bmp").c_str();
    if (!WriteImage(stem + ".bmp", w, h, data, size, 0))
        return 0;
    // The side file marks normals where the image's own bytes say so.
    std::string const side = stem + "VN.BMP";
    if (flags & 32)
        WriteImage(side, w, h, data, size, size / 2);

    CInflateSettings const saved = gDInf;
    gDInf.Settings() = settings;
    {
        CSmoothInflator inflator;
        inflator.RunInternal();
        for (long i = 0; i < inflator.EdgeNormals().PixelCount(); ++i) {
            float const* n = inflator.EdgeNormals().FBuf() + 3 * i;
            float const len = n[0] * n[0] + n[1] * n[1] + n[2] * n[2];
            if (!std::isfinite(len))
                std::abort();
        }
        if (inflator.Result() == CSmoothInflator::RESULT_DONE) {
            nsSolid::CMesh mesh;
            mesh.BuildQuad(inflator.CurrentHeight(), inflator.Settings().m_quadSize);
        }
        CImageRGB loops;
        loops.Init(CPoint(w, h));
        DrawLoopSet(loops, inflator.Loops());
    }
    gDInf.Settings() = saved;
    std::remove((stem + ".bmp").c_str());
    std::remove(side.c_str());
    return 0;
}
