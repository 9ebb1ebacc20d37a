/*
 * Paints anti-aliased shapes into an RGBA buffer and writes it out as a BMP. A shape is a distance
 * function; Fill samples it at texel centres and hands the coverage to Blend, where clipping and
 * mixing happen. Stroke and Coverage also end in Blend, so the current cell's clip and offset hold
 * for them all. At and WriteBmp use whole-canvas coordinates instead.
 */
#include "Canvas.h"

#include "render/BitmapFile.h"

#include <algorithm>
#include <cmath>

Rgba WithAlpha(Rgba c, uint8_t a)
{
    c.a = a;
    return c;
}

// t is clamped to 0..1 and the alpha is mixed too: 100 and 200 at 0.25 give 125.
Rgba Mix(Rgba a, Rgba b, float t)
{
    auto lerp = [t](uint8_t p, uint8_t q) { return uint8_t(std::lround(p + (q - p) * std::clamp(t, 0.0f, 1.0f))); };
    return Rgba{lerp(a.r, b.r), lerp(a.g, b.g), lerp(a.b, b.b), lerp(a.a, b.a)};
}

float SdRoundRect(float px, float py, float x0, float y0, float x1, float y1, float radius)
{
    float const cx = (x0 + x1) * 0.5f, cy = (y0 + y1) * 0.5f;
    // The box is shrunk by the radius, and the radius taken off the distance to it, which rounds
    // the corners. For 8..16 with radius 2, the point (16, 12) has q = (2, -2) and gives 2 - 2 =
    // 0, on the edge.
    float const hx = (x1 - x0) * 0.5f - radius, hy = (y1 - y0) * 0.5f - radius;
    float const qx = std::fabs(px - cx) - hx, qy = std::fabs(py - cy) - hy;
    float const outside = std::hypot(std::max(qx, 0.0f), std::max(qy, 0.0f));
    return outside + std::min(std::max(qx, qy), 0.0f) - radius;
}

float SdCircle(float px, float py, float cx, float cy, float r) { return std::hypot(px - cx, py - cy) - r; }

float SdSegment(float px, float py, Vec2f a, Vec2f b)
{
    float const dx = b.x - a.x, dy = b.y - a.y;
    float const len2 = dx * dx + dy * dy;
    // A segment of no length counts as the point a, avoiding a division by zero.
    float t = len2 > 0 ? ((px - a.x) * dx + (py - a.y) * dy) / len2 : 0.0f;
    t = std::clamp(t, 0.0f, 1.0f);
    return std::hypot(px - (a.x + t * dx), py - (a.y + t * dy));
}

float SdPolygon(float px, float py, std::vector<Vec2f> const& pts)
{
    float d = 1e9f;
    bool inside = false;
    // j trails i, starting at the last point, so the outline closes itself. No points leave the
    // large positive distance.
    for (size_t i = 0, j = pts.size() - 1; i < pts.size(); j = i++) {
        d = std::min(d, SdSegment(px, py, pts[j], pts[i]));
        // Each edge crossed by a ray to the right flips inside, whichever way the points run.
        // Level edges fail the first test, so the division is never by zero.
        if ((pts[i].y > py) != (pts[j].y > py) &&
            px < (pts[j].x - pts[i].x) * (py - pts[i].y) / (pts[j].y - pts[i].y) + pts[i].x)
            inside = !inside;
    }
    return inside ? -d : d;
}

Canvas::Canvas(int width, int height) : m_width(width), m_height(height), m_pixels(size_t(width) * height)
{
    ClearCell();
}

void Canvas::SetCell(int x0, int y0, int x1, int y1)
{
    // The clamped corner is also the drawing origin.
    m_cx0 = std::max(0, x0);
    m_cy0 = std::max(0, y0);
    m_cx1 = std::min(m_width, x1);
    m_cy1 = std::min(m_height, y1);
}

void Canvas::ClearCell() { SetCell(0, 0, m_width, m_height); }

void Canvas::Blend(int x, int y, Rgba c, float coverage)
{
    int const ax = x + m_cx0, ay = y + m_cy0;
    if (ax < m_cx0 || ay < m_cy0 || ax >= m_cx1 || ay >= m_cy1)
        return;
    float const sa = c.a / 255.0f * std::clamp(coverage, 0.0f, 1.0f);
    if (sa <= 0.0f)
        return;
    Rgba& d = At(ax, ay);
    float const da = d.a / 255.0f;
    // Source-over with colours not premultiplied, hence the division by oa, which is above 0
    // because sa is. White at half coverage gives 128 over opaque black, but stays 255 with alpha
    // 128 over an empty texel.
    float const oa = sa + da * (1.0f - sa);
    auto channel = [&](uint8_t s, uint8_t t) {
        return uint8_t(std::lround((s * sa + t * da * (1.0f - sa)) / oa));
    };
    d = Rgba{channel(c.r, d.r), channel(c.g, d.g), channel(c.b, d.b), uint8_t(std::lround(oa * 255.0f))};
}

void Canvas::Fill(std::function<float(float, float)> const& sd, std::function<Rgba(float, float)> const& colour)
{
    for (int y = 0; y < m_cy1 - m_cy0; ++y)
        for (int x = 0; x < m_cx1 - m_cx0; ++x) {
            float const px = x + 0.5f, py = y + 0.5f;
            float const cover = 0.5f - sd(px, py);
            if (cover > 0.0f)
                Blend(x, y, colour(px, py), cover);
        }
}

void Canvas::Fill(std::function<float(float, float)> const& sd, Rgba colour)
{
    Fill(sd, [colour](float, float) { return colour; });
}

void Canvas::Stroke(std::function<float(float, float)> const& sd, float width, Rgba colour)
{
    // Folds the distance about the ring's middle. At width 2, sd 0 and -2 give 0, -1 gives -1, and
    // -3 gives 1, outside again.
    Fill([&](float x, float y) { return std::fabs(sd(x, y) + width * 0.5f) - width * 0.5f; }, colour);
}

void Canvas::Coverage(int x, int y, int w, int h, uint8_t const* coverage, int pitch, Rgba colour)
{
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i)
            Blend(x + i, y + j, colour, coverage[size_t(j) * pitch + i] / 255.0f);
}

bool Canvas::WriteBmp(std::string const& path, bool alpha) const
{
    int const stride = BmpRowBytes(m_width);
    std::vector<unsigned char> rows(size_t(stride) * m_height, 0);
    for (int r = 0; r < m_height; ++r) {
        unsigned char* row = &rows[size_t(r) * stride];
        for (int x = 0; x < m_width; ++x) {
            // File row 0 is the picture's bottom row. Padding bytes keep the zero they were given.
            Rgba const& p = At(x, m_height - 1 - r);
            row[3 * x] = alpha ? p.a : p.b;
            row[3 * x + 1] = alpha ? p.a : p.g;
            row[3 * x + 2] = alpha ? p.a : p.r;
        }
    }
    return WriteBMP(path.c_str(), rows.data(), m_width, m_height, stride);
}
