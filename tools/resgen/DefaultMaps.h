// The default texture maps the file-path table names, drawn from formulas.
#pragma once

#include <cstdint>
#include <string>

constexpr int kDefaultMapSize = 256;

struct MapTexel {
    uint8_t r, g, b;
};

// The light the lit-sphere maps are drawn with, as (right, up, towards the
// viewer), and their ambient and specular terms.
constexpr float kMapLightDir[3] = {-0.35f, 0.55f, 0.76f};
constexpr float kMapAmbient = 0.3f;
constexpr float kMapSpecularPower = 40.0f;

// Texel (x, y) of a named default map, y counted from the top row, the way
// the texture holds it. Unknown names give black.
MapTexel DefaultMapTexel(std::string const& name, int x, int y);

// Writes every default map into folder as a 24-bit BMP; false when one
// could not be written.
bool WriteDefaultMaps(std::string const& folder);
