// Byte previews of the relief images: sums and products, diffuse and
// highlight shading, false colour, sphere-map lighting, the micro walk and a
// region-limited blur.
#include "render/Image.h"

#include "foundation/Trace.h"

#include <algorithm>
#include <cmath>
#include <vector>

// Turns relief data into byte images for viewing: it shades normals, colours a float channel,
// combines byte images, and displaces colours within their regions; a region-limited blur works on
// the float data itself. Light and Spec hand a shading function to ShadeNormals, and Add and Mult
// hand a byte function to Combine, so checks and loops sit in those two helpers. SmoothF runs
// SmoothPass twice, across and then down. MicroWalk and SmoothF build their result in a separate
// image and swap it into out at the end.
CVec3 const kPreviewLight(-0.40824829f, 0.40824829f, 0.81649658f);

namespace {
// Sharpness of the highlight.
constexpr float kSpecPower = 32.0f;
// The largest blur half-width; wider asks cost time for no visible change.
constexpr int kMaxSmoothRadius = 32;
// Pixels a displacement of 1 walks.
constexpr float kWalkPixels = 8.0f;
// The false-colour ramp, lowest first.
unsigned char const kRamp[5][3] = {{0, 0, 255}, {0, 255, 255}, {0, 255, 0}, {255, 255, 0}, {255, 0, 0}};

// Adding 0.5 before the cast rounds to the nearest byte: 0.5 gives 127.5 + 0.5 = 128.
unsigned char ToByte(float v)
{
    return static_cast<unsigned char>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f);
}

void Grey(unsigned char* p, float v)
{
    p[0] = p[1] = p[2] = ToByte(v);
}

// Zero, very short and non-finite vectors become (0, 0, 1), so callers get a usable direction
// without a check of their own.
CVec3 Unit(CVec3 v)
{
    float const len = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    return len > QUITE_SMALL && std::isfinite(len) ? v / len : CVec3(0, 0, 1);
}

// The byte images of a two-input operation: out sized to a, which b matches.
template <class Op>
void Combine(CImageRGB& out, CImageRGB const& a, CImageRGB const& b, Op op)
{
    if (!a.HasPixels() || !SCHECK(a.SameSize(b)))
        return;
    out.Init(a.Size());
    unsigned char const* pa = a.Bits();
    unsigned char const* pb = b.Bits();
    unsigned char* o = out.Bits();
    for (long i = 0, n = a.PixelCount() * 3; i < n; ++i)
        o[i] = op(pa[i], pb[i]);
}

// Shades every normal with f(unit normal) in 0..1.
template <class F>
void ShadeNormals(CImageRGB& out, CImageF const& normals, F f)
{
    // The normals go to f as stored, so they must already have unit length; Grey clamps results
    // beyond 0 to 1.
    if (!normals.HasPixels() || !SCHECK(normals.Channels() == 3))
        return;
    out.Init(normals.Size());
    float const* n = normals.FBuf();
    unsigned char* o = out.Bits();
    for (long i = 0, count = normals.PixelCount(); i < count; ++i, n += 3, o += 3)
        Grey(o, f(CVec3(n[0], n[1], n[2])));
}

// One pass of the region-limited box blur along (dx, dy).
void SmoothPass(CImageF& out, CImageF const& in, CImageF const& radius, CImageF const& regions, int dx, int dy)
{
    out.Init(in.Size());
    int const w = in.Width(), h = in.Height(), ch = in.Channels();
    std::vector<float> sum(static_cast<size_t>(ch));
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            float const r = *radius.Pixel(x, y);
            // Tested before the cast, because NaN and infinity have no int value. A radius below 1
            // gives reach 0 and leaves the pixel unchanged.
            int const reach = std::isfinite(r) ? std::clamp(static_cast<int>(r), 0, kMaxSmoothRadius) : 0;
            float const region = *regions.Pixel(x, y);
            std::fill(sum.begin(), sum.end(), 0.0f);
            int taken = 0;
            for (int k = -reach; k <= reach; ++k) {
                int const sx = x + k * dx, sy = y + k * dy;
                // Other regions are skipped, but the walk continues behind them: with reach 2 and
                // regions 1 1 2 1, the second pixel averages the first, itself and the fourth.
                // Dividing by taken keeps the brightness when samples drop out.
                if (sx < 0 || sy < 0 || sx >= w || sy >= h || *regions.Pixel(sx, sy) != region)
                    continue;
                float const* p = in.Pixel(sx, sy);
                for (int c = 0; c < ch; ++c)
                    sum[size_t(c)] += p[c];
                ++taken;
            }
            float* o = out.Pixel(x, y);
            for (int c = 0; c < ch; ++c)
                o[c] = sum[size_t(c)] / static_cast<float>(taken);
        }
    }
}
} // namespace

// The bytes are widened to unsigned, so 200 + 100 reaches 300 and is cut to 255 where a byte would
// wrap to 44.
void Add(CImageRGB& out, CImageRGB const& a, CImageRGB const& b)
{
    Combine(out, a, b, [](unsigned a_, unsigned b_) { return static_cast<unsigned char>(std::min(a_ + b_, 255u)); });
}

// Treats 255 as 1. Adding 127 rounds the division: 255 leaves the other byte unchanged, and 128
// times 128 gives 64.
void Mult(CImageRGB& out, CImageRGB const& a, CImageRGB const& b)
{
    Combine(out, a, b, [](unsigned a_, unsigned b_) { return static_cast<unsigned char>((a_ * b_ + 127u) / 255u); });
}

// Normals turned away from the light have a negative product and become black. A flat normal under
// kPreviewLight gives 0.816, which is byte 208.
void Light(CImageRGB& out, CImageF const& normals, CVec3 const& light)
{
    CVec3 const l = Unit(light);
    ShadeNormals(out, normals, [&](CVec3 const& n) { return std::max(0.0f, D3DXVec3Dot(&n, &l)); });
}

// Compares the normal with the direction halfway between the light and a viewer at (0, 0, 1). The
// cut at 0 must come before the power, since an even exponent would make a negative product
// positive and light up normals facing away. A product of 0.9 falls to about 0.034, byte 9.
void Spec(CImageRGB& out, CImageF const& normals, CVec3 const& light)
{
    CVec3 const half = Unit(Unit(light) + CVec3(0, 0, 1));
    ShadeNormals(out, normals, [&](CVec3 const& n) {
        return std::pow(std::max(0.0f, D3DXVec3Dot(&n, &half)), kSpecPower);
    });
}

// Stretches the first channel over the ramp, from its smallest to its largest finite value.
// Constant images and non-finite pixels get the lowest colour.
void ColourF(CImageRGB& out, CImageF const& in)
{
    if (!in.HasPixels())
        return;
    int const ch = in.Channels();
    float const* p = in.FBuf();
    long const count = in.PixelCount();
    float lo = 0.0f, hi = 0.0f;
    bool any = false;
    for (long i = 0; i < count; ++i) {
        float const v = p[i * ch];
        if (!std::isfinite(v))
            continue;
        // The first finite value sets both ends, so the range need not include 0.
        lo = any ? std::min(lo, v) : v;
        hi = any ? std::max(hi, v) : v;
        any = true;
    }
    out.Init(in.Size());
    unsigned char* o = out.Bits();
    float const span = hi - lo;
    for (long i = 0; i < count; ++i, o += 3) {
        float const v = p[i * ch];
        float t = std::isfinite(v) && span > 0.0f ? (v - lo) / span * 4.0f : 0.0f;
        // The largest value has t = 4 and must stay in the last interval, or stop + 1 would run
        // past the ramp. In a range of 0 to 10, 3.75 gives t = 1.5, halfway from cyan to green.
        int const stop = std::min(static_cast<int>(t), 3);
        t -= static_cast<float>(stop);
        for (int c = 0; c < 3; ++c)
            o[c] = static_cast<unsigned char>(kRamp[stop][c] + (kRamp[stop + 1][c] - kRamp[stop][c]) * t + 0.5f);
    }
}

void LightMap(CImageRGB& out, CImageF const& normals, CImageRGB const& light)
{
    if (!normals.HasPixels() || !SCHECK(normals.Channels() == 3 && light.HasPixels()))
        return;
    out.Init(normals.Size());
    int const lw = light.Width(), lh = light.Height();
    auto const index = [](float v, int size) {
        // -1 maps to the first index and 1 to the last; 0 maps to 128 for a size of 256. A
        // non-finite component takes the middle.
        float const t = std::isfinite(v) ? std::clamp(v * 0.5f + 0.5f, 0.0f, 1.0f) : 0.5f;
        return static_cast<int>(t * static_cast<float>(size - 1) + 0.5f);
    };
    float const* n = normals.FBuf();
    unsigned char* o = out.Bits();
    for (long i = 0, count = normals.PixelCount(); i < count; ++i, n += 3, o += 3) {
        unsigned char const* l =
            light.Bits() + (static_cast<size_t>(index(n[1], lh)) * lw + static_cast<size_t>(index(n[0], lw))) * 3;
        std::copy(l, l + 3, o);
    }
}

// Moves colours along the normals by the micro value, within their region. It reads shading and
// writes result, so a moved colour is not moved again, and spots nothing lands on keep their
// colour. When several pixels land on one spot, the last in row order wins.
void MicroWalk(CImageRGB& out, CImageRGB const& shading, CImageF const& normals, CImageF const& micro,
               CImageF const& regions)
{
    if (!shading.HasPixels())
        return;
    if (!SCHECK(normals.Channels() == 3 && micro.Channels() == 1 && regions.Channels() == 1))
        return;
    if (!SCHECK(shading.SameSize(normals) && shading.SameSize(micro) && shading.SameSize(regions)))
        return;
    CImageRGB result;
    Copy(result, shading);
    int const w = shading.Width(), h = shading.Height();
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            float const region = *regions.Pixel(x, y);
            if (!(region > 0.0f))
                continue;
            float const d = *micro.Pixel(x, y) * kWalkPixels;
            float const* n = normals.Pixel(x, y);
            float const fx = static_cast<float>(x) + n[0] * d, fy = static_cast<float>(y) + n[1] * d;
            if (!std::isfinite(fx) || !std::isfinite(fy))
                continue;
            // With n[0] = 0.6 and micro 0.5, d is 4, and the pixel at x = 10 reaches 12.4, rounded
            // to 12.
            int const tx = static_cast<int>(std::lround(fx)), ty = static_cast<int>(std::lround(fy));
            if (tx < 0 || ty < 0 || tx >= w || ty >= h || *regions.Pixel(tx, ty) != region)
                continue;
            unsigned char const* from = shading.Bits() + (static_cast<size_t>(y) * w + x) * 3;
            std::copy(from, from + 3, result.Bits() + (static_cast<size_t>(ty) * w + tx) * 3);
        }
    }
    out.Swap(result);
}

// Each pass needs its own target, because SmoothPass reads neighbours of the pixel it writes. The
// final swap lets out be one of the inputs.
void SmoothF(CImageF& out, CImageF const& in, CImageF const& radius, CImageF const& regions)
{
    if (!in.HasPixels() || !SCHECK(radius.Channels() == 1 && regions.Channels() == 1 && out.Channels() == in.Channels()))
        return;
    if (!SCHECK(in.SameSize(radius) && in.SameSize(regions)))
        return;
    CImageF across(in.Channels()), result(in.Channels());
    SmoothPass(across, in, radius, regions, 1, 0);
    SmoothPass(result, across, radius, regions, 0, 1);
    out.Swap(result);
}
