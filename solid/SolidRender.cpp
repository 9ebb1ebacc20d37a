#include "solid/SolidRender.h"

#include "foundation/Matrix.h"
#include "foundation/Trace.h"
#include "render/Image.h"

#include <algorithm>
#include <cmath>
#include <vector>

bool gQuick = false;

namespace {

// March looks this far up; DMarch takes at most this many steps.
constexpr int kMarchReach = 63;
constexpr int kDMarchSteps = 16;

// RenderFull's empty pixels: grey, facing the eye, infinitely far.
constexpr unsigned char kBackground = 64;
constexpr float kFarDepth = 1e32f;
// Voxels turned further than this from the eye are not drawn.
constexpr float kFacingLimit = -0.25f;
// Splats cover about half a cell each side, but never more than this.
constexpr int kMaxSplatRadius = 4;

// What RenderFull keeps per pixel before it writes the images.
struct SSplatPixel {
    float depth = kFarDepth;
    CVec3 colour;
    CVec3 normal = CVec3(0.0f, 0.0f, -1.0f);
};

unsigned char ToByte(float c)
{
    float const v = c * 255.0f;
    if (!(v > 0.0f))
        return 0;
    return v >= 255.0f ? 255 : static_cast<unsigned char>(v);
}

// Fills a pixel missed between two drawn ones (left and right, or above
// and below) with the nearer of them.
void FillGaps(std::vector<SSplatPixel>& px)
{
    std::vector<SSplatPixel> const drawn = px;
    auto at = [&](int x, int y) -> const SSplatPixel& { return drawn[static_cast<size_t>(y) * RENDER_SIZE + x]; };
    for (int y = 1; y + 1 < RENDER_SIZE; ++y)
        for (int x = 1; x + 1 < RENDER_SIZE; ++x) {
            if (at(x, y).depth < kFarDepth)
                continue;
            const SSplatPixel* pairs[2][2] = {{&at(x - 1, y), &at(x + 1, y)}, {&at(x, y - 1), &at(x, y + 1)}};
            for (auto& pair : pairs)
                if (pair[0]->depth < kFarDepth && pair[1]->depth < kFarDepth) {
                    px[static_cast<size_t>(y) * RENDER_SIZE + x] = pair[0]->depth <= pair[1]->depth ? *pair[0] : *pair[1];
                    break;
                }
        }
}

// Sizes the image to one pixel a grid row (depth wide, height high) and
// calls f(y, z, the row's first set cell) for each.
template <class F>
void ForEachRow(CImage& image, const CSolid& solid, F&& f)
{
    if (!solid.Bits())
        return;
    image.Init(CPoint(solid.Depth(), solid.Height()));
    if (!image.HasPixels())
        return;
    for (long y = 0; y < solid.Height(); ++y)
        for (long z = 0; z < solid.Depth(); ++z)
            f(y, z, ScanRow(solid.Row(y, z), solid.Width()));
}

} // namespace

int March(const CSolid& solid, long x, long y, long z)
{
    for (int d = 1; d <= kMarchReach; ++d)
        if (solid.Inside(x, y, z + d))
            return d;
    return -1;
}

int DMarch(const CSolid& solid, long x, long y, long z, long dx, long dy, long dz)
{
    for (int i = 0; i < kDMarchSteps; ++i) {
        x += dx, y += dy, z += dz;
        if (solid.Inside(x, y, z))
            return i;
    }
    return -1;
}

long ScanRow(const uint8_t* row, long width)
{
    if (!row)
        return width;
    long const bytes = (width + 7) / 8;
    for (long b = 0; b < bytes; ++b)
        if (row[b]) {
            long const x = b * 8 + __builtin_ctz(row[b]);
            return x < width ? x : width;
        }
    return width;
}

void Render(CImageRGB& image, const CSolid& solid)
{
    long const w = solid.Width();
    ForEachRow(image, solid, [&](long y, long z, long first) {
        // An empty row (first = width) is as far as a row can be: white,
        // not 256 wrapped round to black.
        long const grey = std::min(255L, first * 256 / w);
        unsigned char* p = image.Bits() + (static_cast<size_t>(y) * image.Width() + z) * 3;
        p[0] = p[1] = p[2] = static_cast<unsigned char>(grey);
    });
}

void RenderHeight(CImageF& image, const CSolid& solid)
{
    if (!SCHECK(image.Channels() == 1))
        return;
    long const w = solid.Width();
    ForEachRow(image, solid, [&](long y, long z, long first) {
        *image.Pixel(static_cast<int>(z), static_cast<int>(y)) = static_cast<float>(w - first);
    });
}

void RenderFull(CImageRGB& colour, CImageF& normals, const CSolid& solid, const CMat4& view, float fov)
{
    if (!SCHECK(normals.Channels() == 3))
        return;
    float const lens = std::tan(fov);
    if (!(std::isfinite(lens) && lens > 0.0f)) {
        CX_Trace("Solid: a view angle of %g cannot be drawn", static_cast<double>(fov));
        return;
    }
    std::vector<SSplatPixel> px(static_cast<size_t>(RENDER_SIZE) * RENDER_SIZE);
    float const half = RENDER_SIZE / 2.0f;
    CVec3 const centre(solid.Width() * 0.5f, solid.Height() * 0.5f, solid.Depth() * 0.5f);
    solid.Voxels().ForAny([&](const CVoxMap::Entry& e) {
        const CVox& v = e.second;
        CVec3 const p = view.Transform(v.position - centre);
        CVec3 const n = -view.TransformNorm(v.normal);
        float const depth = -p.z;
        if (!(depth > 0.0f) || !(n.z < kFacingLimit))
            return;
        float const focal = half / lens / depth;
        float const sx = half + p.x * focal, sy = half + p.y * focal;
        if (!(sx >= 0.0f && sy >= 0.0f && sx < RENDER_SIZE && sy < RENDER_SIZE))
            return;
        int const cx = static_cast<int>(sx), cy = static_cast<int>(sy);
        int const r = gQuick ? 0 : static_cast<int>(std::min(static_cast<float>(kMaxSplatRadius), focal * 0.5f));
        for (int y = std::max(0, cy - r); y <= std::min(RENDER_SIZE - 1, cy + r); ++y)
            for (int x = std::max(0, cx - r); x <= std::min(RENDER_SIZE - 1, cx + r); ++x) {
                SSplatPixel& q = px[static_cast<size_t>(y) * RENDER_SIZE + x];
                if (depth < q.depth)
                    q = {depth, v.colour, n};
            }
    });
    FillGaps(px);

    colour.Init(CPoint(RENDER_SIZE, RENDER_SIZE));
    normals.Init(CPoint(RENDER_SIZE, RENDER_SIZE));
    if (!colour.HasPixels() || !normals.HasPixels())
        return;
    unsigned char* c = colour.Bits();
    float* n = normals.FBuf();
    for (const SSplatPixel& q : px) {
        bool const drawn = q.depth < kFarDepth;
        c[0] = drawn ? ToByte(q.colour.x) : kBackground;
        c[1] = drawn ? ToByte(q.colour.y) : kBackground;
        c[2] = drawn ? ToByte(q.colour.z) : kBackground;
        n[0] = q.normal.x, n[1] = q.normal.y, n[2] = q.normal.z;
        c += 3, n += 3;
    }
}
