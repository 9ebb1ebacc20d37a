// Reads the bytes as a solid dump from memory. A refused dump must leave
// the solid as it was; a loaded one goes through every whole-solid pass and
// view, whatever its voxel records hold.
#include "foundation/Matrix.h"
#include "foundation/SFile.h"
#include "render/Image.h"
#include "solid/EditSolid.h"
#include "solid/SolidFilter.h"
#include "solid/SolidRender.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

// Grids stay small so each input runs quickly.
constexpr double kFuzzCellLimit = 8192.0;

bool Same(const CSolid& a, const CSolid& b)
{
    return a.Width() == b.Width() && a.Height() == b.Height() && a.Depth() == b.Depth() &&
           a.Bits() && b.Bits() && std::memcmp(a.Bits(), b.Bits(), size_t(a.TotalBytes())) == 0 &&
           a.Voxels() == b.Voxels();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size)
{
    g_SolidCellLimit = kFuzzCellLimit;
    CSolid before;
    before.Init(8, 4, 4);
    before.Set(3, 1, 2);
    before.AddVox(3, 1, 2, CVec3(3, 1, 2), CVec3(0, 0, 1));
    CSolid s;
    s.CopyFrom(before);

    SFile file;
    if (!file.OpenMemory(data, size))
        return 0;
    if (!s.LoadFile(file)) {
        if (!Same(s, before))
            std::abort();
        return 0;
    }

    uint8_t const pick = size ? data[size - 1] : 0;
    Smooth(s, pick & 3);
    Curvature(s);
    HemiLight(s);
    PaintMul(s);
    Strider(s);
    long const w = s.Width(), h = s.Height(), d = s.Depth();
    March(s, w / 2, h / 2, 0);
    DMarch(s, 0, 0, 0, 1, 1, 1);
    CFilter filter;
    filter.Init(pick & 7);
    filter.MakeBallFilter(filter.Radius(), filter.Offsets());
    s.Sample(w / 2, h / 2, d / 2, filter);
    CImageRGB grey;
    Render(grey, s);
    CImageF height(1);
    RenderHeight(height, s);
    CMat4 view;
    view(3, 2) = -2.0f * static_cast<float>(d + w);
    CImageF normals(3);
    gQuick = (pick & 4) != 0;
    RenderFull(grey, normals, s, view, 0.6f);
    gQuick = false;
    if (pick & 8)
        NeighbourThreshold(s);
    return 0;
}
