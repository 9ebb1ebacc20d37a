#include "scene/Material.h"

#include "foundation/FilePaths.h"
#include "foundation/SArchive.h"
#include "foundation/Trace.h"
#include "render/GLDevice.h"
#include "scene/Services.h"

#include <cmath>

long const g_path_table[NUM_MATERIAL_MAPS] = {4, 1, 2, 3, 5, 5, 3};
CVec4 const g_default_cols[NUM_MATERIAL_COLOURS] = {
    CVec4(1.0f, 1.0f, 1.0f, 1.0f),
    CVec4(0.7f, 0.7f, 0.7f, 1.0f),
};

namespace {

// The image files the texture store reads (g_FileDialogExtMode).
constexpr int kImageMode = 1;
// The filter a Windows panel would show.
char const kImageFilter[] =
    "All Files (*.*) |*.*|JPEG (*.jpg) |*.jpg|BMP (*.bmp) |*.bmp|TGA (*.tga) |*.tga|DDS (*.dds) |*.dds||";

bool ValidSlot(long slot) { return slot >= 0 && slot < NUM_MATERIAL_MAPS; }

} // namespace

CMaterial::CMaterial()
{
    for (long i = 0; i < NUM_MATERIAL_MAPS; ++i) {
        SString const name = GetDefaultMapName(i);
        m_maps[i] = g_imageset.LazyCndLoad(name, name);
    }
    for (int j = 0; j < NUM_MATERIAL_COLOURS; ++j)
        m_colours[j] = g_default_cols[j];
}

SString CMaterial::GetDefaultMapName(long slot)
{
    if (!SCHECK(ValidSlot(slot)))
        return SString();
    return g_filepaths.GetDefaultFilePath(static_cast<CFilePaths::EFilePaths>(g_path_table[slot]));
}

long CMaterial::GetMap(long slot) const
{
    return SCHECK(ValidSlot(slot)) ? m_maps[slot] : INVALID_IMAGE;
}

void CMaterial::SetMap(long slot, long image)
{
    if (SCHECK(ValidSlot(slot)))
        m_maps[slot] = image;
}

CVec4 CMaterial::GetColour(long index) const
{
    if (!SCHECK(index >= 0 && index < NUM_MATERIAL_COLOURS))
        return CVec4(1.0f, 1.0f, 1.0f, 1.0f);
    return m_colours[index];
}

void CMaterial::SetColour(long index, CVec4 const& colour)
{
    if (SCHECK(index >= 0 && index < NUM_MATERIAL_COLOURS))
        m_colours[index] = colour;
}

void CMaterial::LoadImageMap(long slot)
{
    if (!SCHECK(ValidSlot(slot)))
        return;
    auto const kind = static_cast<CFilePaths::EFilePaths>(g_path_table[slot]);
    g_FileDialogExtMode = kImageMode;
    SFileDialog dialog(true, nullptr, g_filepaths.GetLastPath(kind), 0, kImageFilter);
    if (dialog.DoModal() != 1)
        return;
    g_filepaths.SetLastPath(kind, dialog.path);
    long const image = g_imageset.LoadChosen(dialog.path, "map");
    if (image != INVALID_IMAGE)
        m_maps[slot] = image;
}

void CMaterial::ReloadMaps()
{
    for (long i = 0; i < NUM_MATERIAL_MAPS; ++i) {
        SGLTexture* texture = g_imageset.GetTexture(m_maps[i]);
        SString const name = g_imageset.GetName(m_maps[i]);
        // Painted images, marked or not yet, hold more than their files.
        if (!texture || texture->GetLevelCount() == 1 || (!name.IsEmpty() && name[0] == '?'))
            continue;
        // A file that cannot be read now keeps the image read before.
        long const image = g_imageset.TryLoad(name);
        if (image != INVALID_IMAGE)
            m_maps[i] = image;
    }
}

void CMaterial::PrivateSetMaterial(CMaterial const& source, bool all)
{
    long const keep[] = {m_maps[MM_BASECOLOUR], m_maps[MM_MORVA], m_maps[MM_HIGHLIGHTCOLOUR]};
    *this = source;
    if (!all) {
        m_maps[MM_BASECOLOUR] = keep[0];
        m_maps[MM_MORVA] = keep[1];
        m_maps[MM_HIGHLIGHTCOLOUR] = keep[2];
    }
}

void CMaterial::InternalSaveCore(SFile* file)
{
    SArchive ar(file, SArchive::store);
    ar << static_cast<uint16_t>(NUM_MATERIAL_MAPS);
    for (long i = 0; i < NUM_MATERIAL_MAPS; ++i)
        ar << static_cast<uint32_t>(i) << g_imageset.GetName(m_maps[i]);
    ar << static_cast<uint16_t>(NUM_MATERIAL_COLOURS);
    for (int j = 0; j < NUM_MATERIAL_COLOURS; ++j) {
        CVec4 const& c = m_colours[j];
        ar << static_cast<uint32_t>(j) << c.x << c.y << c.z << c.w;
    }
}

void CMaterial::InternalRestoreCore(SFile* file)
{
    SArchive ar(file, SArchive::load);

    uint16_t n = 0;
    ar >> n;
    for (uint16_t i = 0; i < n && !ar.Failed(); ++i) {
        uint32_t index = 0;
        SString name;
        ar >> index >> name;
        if (i >= NUM_MATERIAL_MAPS || ar.Failed())
            continue;
        SASSERT(index == i);
        SString const fallback = GetDefaultMapName(i);
        m_maps[i] = g_imageset.LoadDocumentMap(name, fallback);
    }

    uint16_t m = 0;
    ar >> m;
    SASSERT(m <= NUM_MATERIAL_COLOURS);
    for (uint16_t k = 0; k < m && !ar.Failed(); ++k) {
        uint32_t index = 0;
        float c[4] = {};
        ar >> index >> c[0] >> c[1] >> c[2] >> c[3];
        if (ar.Failed())
            break;
        // Only the two colours have storage; a foreign index or a colour that
        // is not a number is skipped.
        bool const finite = std::isfinite(c[0]) && std::isfinite(c[1]) && std::isfinite(c[2]) &&
                            std::isfinite(c[3]);
        if (index >= NUM_MATERIAL_COLOURS || !finite) {
            CX_Trace("Material: colour %u skipped (%s)", unsigned(index),
                     finite ? "no such colour" : "not a number");
            file->NoteRepair();
            continue;
        }
        // The colour sliders give each component 0 to 1.
        bool clamped = false;
        for (float& v : c) {
            float const kept = v < 0.0f ? 0.0f : v > 1.0f ? 1.0f : v;
            clamped = clamped || kept != v;
            v = kept;
        }
        if (clamped) {
            CX_Trace("Material: colour %u brought into 0..1", unsigned(index));
            file->NoteRepair();
        }
        m_colours[index] = CVec4(c[0], c[1], c[2], c[3]);
    }
}
