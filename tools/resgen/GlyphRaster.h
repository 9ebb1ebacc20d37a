// FreeType over the DejaVu fonts: renders single characters to coverage
// images for the font file, the icons and the cursors.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct RasterGlyph {
    int width = 0, height = 0;  // of the coverage image
    int left = 0, top = 0;      // from the pen to its top-left, y up
    int advance = 0;            // whole pixels
    std::vector<uint8_t> coverage;
    bool Inked() const;
};

class GlyphRaster {
public:
    // Opens the font file at a pixel size; Ok() says whether it worked.
    GlyphRaster(std::string const& path, int pixelSize);
    ~GlyphRaster();
    GlyphRaster(GlyphRaster const&) = delete;
    GlyphRaster& operator=(GlyphRaster const&) = delete;

    bool Ok() const { return m_face != nullptr; }
    bool HasChar(uint32_t code) const;
    // The character, or the font's missing-glyph box when it has none.
    RasterGlyph Render(uint32_t code) const;
    // Whole pixels above and below the baseline.
    int Ascent() const;
    int Descent() const;

private:
    void* m_library = nullptr;
    void* m_face = nullptr;
};

// The DejaVu font the generator draws with, and the licence that goes with it.
std::string DejaVuPath(char const* file);
std::string DejaVuLicencePath();
