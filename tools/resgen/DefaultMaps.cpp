#include "DefaultMaps.h"

#include "render/BitmapFile.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace {

uint8_t Byte(float v)
{
    return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
}

MapTexel Grey(float v)
{
    uint8_t const b = Byte(v);
    return {b, b, b};
}

// The unit normal a light-lookup texel stands for: its dot with the view's
// right is 1 - 2s and with its up 1 - 2t, at the texel centre (s, t). Texels
// outside the disc take the rim normal, so filtering at the edge stays smooth.
void TexelNormal(int x, int y, float n[3])
{
    float const s = (x + 0.5f) / kDefaultMapSize;
    float const t = (y + 0.5f) / kDefaultMapSize;
    float a = 1.0f - 2.0f * s;
    float b = 1.0f - 2.0f * t;
    float const r2 = a * a + b * b;
    if (r2 > 1.0f) {
        float const r = std::sqrt(r2);
        a /= r;
        b /= r;
    }
    n[0] = a;
    n[1] = b;
    n[2] = std::sqrt(std::max(0.0f, 1.0f - a * a - b * b));
}

void Normalised(float const in[3], float out[3])
{
    float const len = std::sqrt(in[0] * in[0] + in[1] * in[1] + in[2] * in[2]);
    for (int i = 0; i < 3; ++i)
        out[i] = in[i] / len;
}

float Dot(float const a[3], float const b[3]) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

MapTexel BaseLight(int x, int y)
{
    float n[3], l[3];
    TexelNormal(x, y, n);
    Normalised(kMapLightDir, l);
    return Grey(kMapAmbient + (1.0f - kMapAmbient) * std::max(0.0f, Dot(n, l)));
}

MapTexel Highlight(int x, int y)
{
    float n[3], l[3], h[3];
    TexelNormal(x, y, n);
    Normalised(kMapLightDir, l);
    float const half[3] = {l[0], l[1], l[2] + 1.0f};  // light plus the view direction
    Normalised(half, h);
    return Grey(std::pow(std::max(0.0f, Dot(n, h)), kMapSpecularPower));
}

// Value noise that tiles over the map: a lattice of `cells` cells across,
// wrapped, smoothly interpolated. Gives 0 to 1.
float TiledNoise(float x, float y, int cells, uint32_t seed)
{
    auto lattice = [&](int i, int j) {
        i = ((i % cells) + cells) % cells;
        j = ((j % cells) + cells) % cells;
        uint32_t h = static_cast<uint32_t>(i) * 73856093u ^ static_cast<uint32_t>(j) * 19349663u ^ seed;
        h ^= h >> 13;
        h *= 0x5bd1e995u;
        h ^= h >> 15;
        return (h & 0xffff) / 65535.0f;
    };
    float const fx = x * cells / kDefaultMapSize, fy = y * cells / kDefaultMapSize;
    int const i = static_cast<int>(std::floor(fx)), j = static_cast<int>(std::floor(fy));
    float u = fx - i, v = fy - j;
    u = u * u * (3 - 2 * u);
    v = v * v * (3 - 2 * v);
    float const top = lattice(i, j) + u * (lattice(i + 1, j) - lattice(i, j));
    float const bottom = lattice(i, j + 1) + u * (lattice(i + 1, j + 1) - lattice(i, j + 1));
    return top + v * (bottom - top);
}

// Sum of octaves, 0 to 1.
float TiledFractal(float x, float y, int cells, int octaves, uint32_t seed)
{
    float sum = 0, weight = 0, amp = 1;
    for (int o = 0; o < octaves; ++o) {
        sum += amp * TiledNoise(x, y, cells << o, seed + static_cast<uint32_t>(o) * 101u);
        weight += amp;
        amp *= 0.5f;
    }
    return sum / weight;
}

// A light, neutral grain: it multiplies base colours without tinting them.
MapTexel Detail(int x, int y)
{
    float const n = TiledFractal(x + 0.5f, y + 0.5f, 8, 5, 17u);
    return Grey(0.78f + 0.16f * n);
}

// Warm paper: a fine tooth and a few long soft fibres along the rows.
MapTexel Sketch(int x, int y)
{
    float const tooth = TiledFractal(x + 0.5f, y + 0.5f, 32, 3, 91u);
    float const fibre = TiledNoise(x + 0.5f, (y + 0.5f) * 8.0f, 4, 7u);
    float const v = 0.9f + 0.06f * tooth - 0.03f * fibre;
    return {Byte(v + 0.02f), Byte(v), Byte(v - 0.05f)};
}

struct MapDef {
    char const* name;
    MapTexel (*texel)(int x, int y);
};

MapDef const kMaps[] = {
    {"maps_white.BMP", [](int, int) { return MapTexel{255, 255, 255}; }},
    {"maps_defaultmorva.BMP", [](int, int) { return MapTexel{128, 128, 128}; }},
    {"maps_default.BMP", Detail},
    {"baselights_default.BMP", BaseLight},
    {"highlights_default.BMP", Highlight},
    {"maps_sketch.bmp", Sketch},
};

} // namespace

MapTexel DefaultMapTexel(std::string const& name, int x, int y)
{
    for (auto const& m : kMaps)
        if (name == m.name)
            return m.texel(x, y);
    return {0, 0, 0};
}

bool WriteDefaultMaps(std::string const& folder)
{
    int const size = kDefaultMapSize;
    int const stride = BmpRowBytes(size);
    std::vector<unsigned char> pixels(static_cast<size_t>(stride) * size);
    bool ok = true;
    for (auto const& m : kMaps) {
        // BMP rows run bottom-up: file row r is picture row size - 1 - r.
        for (int r = 0; r < size; ++r) {
            unsigned char* row = &pixels[static_cast<size_t>(r) * stride];
            for (int x = 0; x < size; ++x) {
                MapTexel const t = m.texel(x, size - 1 - r);
                row[3 * x] = t.b;
                row[3 * x + 1] = t.g;
                row[3 * x + 2] = t.r;
            }
        }
        std::string const path = folder + "/" + m.name;
        if (!WriteBMP(path.c_str(), pixels.data(), size, size, stride)) {
            std::fprintf(stderr, "morva_resgen: cannot write %s\n", path.c_str());
            ok = false;
        }
    }
    return ok;
}
