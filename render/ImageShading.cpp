// Region numbering, span clamping, region-limited erosion and the normals
// of height images.
#include "render/Image.h"

#include "foundation/Trace.h"

#include <algorithm>
#include <cmath>

namespace {
// Spans outside every region are held to this length.
constexpr float kOutsideSpanLimit = 32.0f;
constexpr int kSpanChannels = 8;

// Writes into a fresh image when out is also the input, so no pixel is read
// after it was overwritten.
template <class Body>
void IntoFresh(CImageF& out, CImageF const& in, Body body)
{
    if (&out != &in) {
        body(out);
        return;
    }
    // Scratch takes over only the channel count of out, so each body begins with Init or Copy
    // before it touches a pixel. The swap then hands the result to out, and the old pixels leave
    // with scratch.
    CImageF scratch(out.Channels());
    body(scratch);
    out.Swap(scratch);
}

// Scales n to length one in place. A vector too short to divide by, or one whose length is
// infinite or not a number, becomes (0, 0, 1), so callers may pass in sums that have cancelled
// out.
void MakeUnit(float* n)
{
    float len = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    if (len > QUITE_SMALL && std::isfinite(len)) {
        n[0] /= len;
        n[1] /= len;
        n[2] /= len;
    } else {
        n[0] = n[1] = 0.0f;
        n[2] = 1.0f;
    }
}
} // namespace

// Packs the three bytes of a pixel into one region number: 1, 2, 3 give 65536 + 512 + 3 = 66051.
// The largest result, 16777215, is below 2^24, so a float holds each number exactly and regions
// can be compared with ==. Only three zero bytes give 0, which ClampRegionSpans takes as outside.
void MakeRegions(CImageF& out, CImageRGB const& in)
{
    if (!in.HasPixels() || !SCHECK(out.Channels() == 1))
        return;
    out.Init(in.Size());
    unsigned char const* p = in.Bits();
    float* o = out.FBuf();
    for (long i = 0, n = in.PixelCount(); i < n; ++i, p += 3)
        o[i] = static_cast<float>(long(p[0]) * 65536 + long(p[1]) * 256 + long(p[2]));
}

// Works in place and changes only pixels whose region is 0: there a span of 50 becomes 32, while
// one of 10 stays.
void ClampRegionSpans(CImageF& spans, CImageF const& regions)
{
    if (!spans.HasPixels() || !SCHECK(spans.Channels() == kSpanChannels && regions.Channels() == 1))
        return;
    if (!SCHECK(spans.SameSize(regions)))
        return;
    float const* r = regions.FBuf();
    float* s = spans.FBuf();
    for (long i = 0, n = spans.PixelCount(); i < n; ++i, s += kSpanChannels)
        if (r[i] == 0.0f)
            for (int c = 0; c < kSpanChannels; ++c)
                s[c] = std::min(s[c], kOutsideSpanLimit);
}

// Replaces a pixel by the mean of its 3x3 block, channel by channel, but only where all nine
// pixels share one region, so values do not bleed across a region's edge.
void ErodeF(CImageF& out, CImageF const& in, CImageF const& regions)
{
    if (!in.HasPixels() || !SCHECK(regions.Channels() == 1 && out.Channels() == in.Channels()))
        return;
    if (!SCHECK(in.SameSize(regions)))
        return;
    IntoFresh(out, in, [&](CImageF& o) {
        // The loops below skip the outermost rows and columns and the pixels next to another
        // region; these keep the input values copied here. An image under three pixels wide or
        // high comes out as a plain copy.
        Copy(o, in);
        int const w = in.Width(), h = in.Height(), ch = in.Channels();
        for (int y = 1; y + 1 < h; ++y) {
            for (int x = 1; x + 1 < w; ++x) {
                float const region = *regions.Pixel(x, y);
                bool inside = true;
                for (int dy = -1; dy <= 1 && inside; ++dy)
                    for (int dx = -1; dx <= 1 && inside; ++dx)
                        inside = *regions.Pixel(x + dx, y + dy) == region;
                if (!inside)
                    continue;
                float* target = o.Pixel(x, y);
                for (int c = 0; c < ch; ++c) {
                    // Summed from in, not from o, so neighbours that were already averaged do not
                    // feed into this pixel.
                    float sum = 0.0f;
                    for (int dy = -1; dy <= 1; ++dy)
                        for (int dx = -1; dx <= 1; ++dx)
                            sum += in.Pixel(x + dx, y + dy)[c];
                    target[c] = sum / 9.0f;
                }
            }
        }
    });
}

// The input must have one channel and the output three, so they cannot be the same image and no
// scratch copy is needed.
void Height2Norm(CImageF& out, CImageF const& height)
{
    if (!height.HasPixels() || !SCHECK(height.Channels() == 1 && out.Channels() == 3))
        return;
    out.Init(height.Size());
    int const w = height.Width(), h = height.Height();
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            // Neighbours are clamped at the edge, and the divisor is the distance really spanned.
            // Heights 1, 2, 5 in a row give the middle pixel (5 - 1) / 2 = 2 and the left one (2 -
            // 1) / 1 = 1.
            int x0 = std::max(x - 1, 0), x1 = std::min(x + 1, w - 1);
            int y0 = std::max(y - 1, 0), y1 = std::min(y + 1, h - 1);
            // A one-pixel-wide image has no slope across it.
            float dx = x1 > x0 ? (*height.Pixel(x1, y) - *height.Pixel(x0, y)) / float(x1 - x0) : 0.0f;
            float dy = y1 > y0 ? (*height.Pixel(x, y1) - *height.Pixel(x, y0)) / float(y1 - y0) : 0.0f;
            float* n = out.Pixel(x, y);
            // The normal leans away from the rise: a slope of 2 along x gives (-2, 0, 1) before
            // scaling.
            n[0] = -dx;
            n[1] = -dy;
            n[2] = 1.0f;
            MakeUnit(n);
        }
    }
}

void SoftenNorm(CImageF& out, CImageF const& normals)
{
    if (!normals.HasPixels() || !SCHECK(normals.Channels() == 3 && out.Channels() == 3))
        return;
    IntoFresh(out, normals, [&](CImageF& o) {
        o.Init(normals.Size());
        int const w = normals.Width(), h = normals.Height();
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                float sum[3] = {0.0f, 0.0f, 0.0f};
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx) {
                        int nx = x + dx, ny = y + dy;
                        if (nx < 0 || ny < 0 || nx >= w || ny >= h)
                            continue;
                        float const* n = normals.Pixel(nx, ny);
                        sum[0] += n[0];
                        sum[1] += n[1];
                        sum[2] += n[2];
                    }
                // The sum is not divided by the number of neighbours found, which is smaller at
                // the borders, because scaling to unit length cancels that factor.
                MakeUnit(sum);
                std::copy(sum, sum + 3, o.Pixel(x, y));
            }
        }
    });
}

// Tilts a normal against the slope of the displacement, measured along two directions at right
// angles to it. Border pixels keep their normal, since the taps reach up to one pixel away.
void MicroTiltNorm(CImageF& out, CImageF const& normals, CImageF const& displacement)
{
    if (!normals.HasPixels() || !SCHECK(normals.Channels() == 3 && out.Channels() == 3))
        return;
    if (!SCHECK(displacement.Channels() == 1 && displacement.SameSize(normals)))
        return;
    IntoFresh(out, normals, [&](CImageF& o) {
        Copy(o, normals);
        int const w = normals.Width(), h = normals.Height();
        for (int y = 1; y < h - 1; ++y) {
            for (int x = 1; x < w - 1; ++x) {
                float const* n = normals.Pixel(x, y);
                // A tangent frame (u, v) of the normal: u across the normal
                // in the x-z plane, v completing the frame.
                float u[3] = {n[2], 0.0f, -n[0]};
                MakeUnit(u);
                // For a normal along y, u had no length and MakeUnit has filled in (0, 0, 1). The
                // x axis replaces it, so the u taps step along the image's rows.
                if (std::fabs(n[0]) < QUITE_SMALL && std::fabs(n[2]) < QUITE_SMALL) {
                    u[0] = 1.0f;
                    u[2] = 0.0f;
                }
                // The cross product of n and u. For n = (0, 0, 1), u is (1, 0, 0) and v is (0, 1,
                // 0), the image's own axes.
                float const v[3] = {n[1] * u[2] - n[2] * u[1], n[2] * u[0] - n[0] * u[2], n[0] * u[1] - n[1] * u[0]};
                float d[4];
                displacement.TapF(&d[0], float(x) + u[0], float(y) + u[1]);
                displacement.TapF(&d[1], float(x) - u[0], float(y) - u[1]);
                displacement.TapF(&d[2], float(x) + v[0], float(y) + v[1]);
                displacement.TapF(&d[3], float(x) - v[0], float(y) - v[1]);
                // The taps of a pair lie on either side of the pixel, hence the half. With n = (0,
                // 0, 1), taps of 3 and 1 along u and equal ones along v give su = 1, sv = 0 and a
                // normal of (-1, 0, 1) before scaling.
                float const su = (d[0] - d[1]) * 0.5f, sv = (d[2] - d[3]) * 0.5f;
                float* t = o.Pixel(x, y);
                for (int c = 0; c < 3; ++c)
                    t[c] = n[c] - su * u[c] - sv * v[c];
                MakeUnit(t);
            }
        }
    });
}
