/*
 * Opens a font through FreeType at one pixel size and turns character codes into tightly packed
 * coverage images. The constructor sets m_face only once library, face and size have all
 * succeeded, and the other methods answer a null m_face with empty or zero results.
 */
#include "GlyphRaster.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cmath>
#include <cstdlib>

namespace {
// Debian's fonts-dejavu-core; MORVA_DEJAVU_DIR overrides it.
constexpr char kDejaVuDir[] = "/usr/share/fonts/truetype/dejavu";
constexpr char kDejaVuLicence[] = "/usr/share/doc/fonts-dejavu-core/copyright";

FT_Face Face(void* f) { return static_cast<FT_Face>(f); }
} // namespace

bool RasterGlyph::Inked() const
{
    for (uint8_t c : coverage)
        if (c > 0)
            return true;
    return false;
}

std::string DejaVuPath(char const* file)
{
    // A variable set to an empty string counts as unset.
    char const* dir = std::getenv("MORVA_DEJAVU_DIR");
    return std::string(dir && *dir ? dir : kDejaVuDir) + "/" + file;
}

std::string DejaVuLicencePath() { return kDejaVuLicence; }

GlyphRaster::GlyphRaster(std::string const& path, int pixelSize)
{
    FT_Library lib = nullptr;
    if (FT_Init_FreeType(&lib) != 0)
        return;
    // Stored before the face is opened, so the destructor frees the library even when a later step
    // fails.
    m_library = lib;
    FT_Face face = nullptr;
    if (FT_New_Face(lib, path.c_str(), 0, &face) != 0)
        return;
    if (FT_Set_Pixel_Sizes(face, 0, FT_UInt(pixelSize)) != 0) {
        FT_Done_Face(face);
        return;
    }
    m_face = face;
}

GlyphRaster::~GlyphRaster()
{
    // The face goes first: FT_Done_FreeType destroys the library's remaining faces, so m_face
    // would dangle.
    if (m_face)
        FT_Done_Face(Face(m_face));
    if (m_library)
        FT_Done_FreeType(static_cast<FT_Library>(m_library));
}

bool GlyphRaster::HasChar(uint32_t code) const { return m_face && FT_Get_Char_Index(Face(m_face), code) != 0; }

RasterGlyph GlyphRaster::Render(uint32_t code) const
{
    RasterGlyph g;
    if (!m_face)
        return g;
    FT_Face face = Face(m_face);
    FT_UInt const index = FT_Get_Char_Index(face, code);
    if (FT_Load_Glyph(face, index, FT_LOAD_RENDER | FT_LOAD_TARGET_LIGHT) != 0)
        return g;
    FT_GlyphSlot slot = face->glyph;
    FT_Bitmap const& bm = slot->bitmap;
    g.width = int(bm.width);
    g.height = int(bm.rows);
    g.left = slot->bitmap_left;
    g.top = slot->bitmap_top;
    // The advance is in 64ths of a pixel: 384 is 6 pixels.
    g.advance = int(std::lround(slot->advance.x / 64.0));
    g.coverage.resize(size_t(g.width) * g.height);
    for (int y = 0; y < g.height; ++y)
        for (int x = 0; x < g.width; ++x)
            g.coverage[size_t(y) * g.width + x] = bm.buffer[y * bm.pitch + x];
    return g;
}

int GlyphRaster::Ascent() const { return m_face ? int(std::ceil(Face(m_face)->size->metrics.ascender / 64.0)) : 0; }

int GlyphRaster::Descent() const
{
    // The descender is negative below the baseline: -151 gives 2.36, rounded up to 3.
    return m_face ? int(std::ceil(-Face(m_face)->size->metrics.descender / 64.0)) : 0;
}
