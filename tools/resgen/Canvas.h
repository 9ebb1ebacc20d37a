// An RGBA picture the generator paints with anti-aliased shapes: every shape
// is a signed distance (negative inside), its coverage at a texel centre is
// 0.5 - distance, clamped, and it is laid over what is there.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct Rgba {
    uint8_t r = 0, g = 0, b = 0, a = 0;
};

constexpr Rgba RgbaOf(uint8_t r, uint8_t g, uint8_t b, uint8_t a = 255) { return Rgba{r, g, b, a}; }
Rgba WithAlpha(Rgba c, uint8_t a);
Rgba Mix(Rgba a, Rgba b, float t);

struct Vec2f {
    float x, y;
};

// Signed distances, negative inside.
float SdRoundRect(float px, float py, float x0, float y0, float x1, float y1, float radius);
float SdCircle(float px, float py, float cx, float cy, float r);
float SdSegment(float px, float py, Vec2f a, Vec2f b);
float SdPolygon(float px, float py, std::vector<Vec2f> const& points);

class Canvas {
public:
    Canvas(int width, int height);

    int Width() const { return m_width; }
    int Height() const { return m_height; }
    Rgba& At(int x, int y) { return m_pixels[size_t(y) * m_width + x]; }
    Rgba const& At(int x, int y) const { return m_pixels[size_t(y) * m_width + x]; }

    // Drawing is clipped to this rectangle (x0, y0 inclusive, x1, y1
    // exclusive) and offset by its corner: a painter draws in cell coordinates.
    void SetCell(int x0, int y0, int x1, int y1);
    void ClearCell();

    // Lays c over the texel at coverage 0 to 1 (cell coordinates).
    void Blend(int x, int y, Rgba c, float coverage);
    // Fills where sd < 0, anti-aliased; colour may vary with the point.
    void Fill(std::function<float(float, float)> const& sd, std::function<Rgba(float, float)> const& colour);
    void Fill(std::function<float(float, float)> const& sd, Rgba colour);
    // A ring of the given width along the shape's edge, inside it.
    void Stroke(std::function<float(float, float)> const& sd, float width, Rgba colour);
    // Lays an 8-bit coverage image with its top-left at (x, y).
    void Coverage(int x, int y, int w, int h, uint8_t const* coverage, int pitch, Rgba colour);

    // A 24-bit bottom-up BMP of the colour (alpha false) or of the alpha as
    // grey (alpha true).
    bool WriteBmp(std::string const& path, bool alpha) const;

private:
    int m_width, m_height;
    std::vector<Rgba> m_pixels;
    int m_cx0 = 0, m_cy0 = 0, m_cx1 = 0, m_cy1 = 0;
};
