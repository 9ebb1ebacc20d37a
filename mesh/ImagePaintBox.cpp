#include "mesh/ImagePaintBox.h"

#include "app/ToolManager.h"
#include "foundation/SFile.h"
#include "foundation/Trace.h"
#include "mesh/ImageSet.h"
#include "render/GLDevice.h"

#include <algorithm>
#include <cstring>

namespace {

bool FileExists(SString const& path)
{
    SFile file;
    if (!file.Open(path, SFile::modeRead))
        return false;
    file.Close();
    return true;
}

} // namespace

CImagePaintBox* gpPaintBox = nullptr;

long CImagePaintBox::GetBrushType()
{
    long const tool = gpToolManager ? gpToolManager->selectedTool : 0;
    switch (tool) {
    case 17:
        return BRUSH_SMOOTH;
    case 6: case 7: case 8: case 11: case 12: case 13: case 14:
        return BRUSH_WIDGIT_MOVE;
    case 15:
        return BRUSH_WIDGIT_ROTATE;
    case 24: case 25: case 27: case 29: case 30: case 31: case 32: case 33:
        return BRUSH_WARP;
    case 28:
        return BRUSH_WARP_PINCH;
    case 26:
        return BRUSH_WARP_SMOOTH;
    default:
        return BRUSH_PAINT;
    }
}

SString CImagePaintBox::GetBrushTypeName()
{
    static char const* const kNames[NUM_BRUSH_TYPES] = {"Paint", "Smooth", "WidgitMove", "WidgitRotate", "Paint",
                                                       "Paint", "Warp",   "WarpPinch",  "WarpSmooth"};
    return kNames[GetBrushType()];
}

CImagePaintBox::CImagePaintBox()
{
    if (!gpPaintBox)
        gpPaintBox = this;
}

CImagePaintBox::~CImagePaintBox()
{
    if (gpPaintBox == this)
        gpPaintBox = nullptr;
}

bool CImagePaintBox::SaveAllImages(SString const& documentPath)
{
    // The stem ends at the extension's dot, never at a dot in a folder name.
    int const dot = documentPath.ReverseFind('.');
    int const sep = std::max(documentPath.ReverseFind('/'), documentPath.ReverseFind('\\'));
    SString const stem = dot > sep ? documentPath.Left(dot) : documentPath;
    bool ok = true;
    long n = 0;
    for (long slot = 0; slot < g_imageset.GetCount(); ++slot) {
        SString const name = g_imageset.GetName(slot);
        if (name.IsEmpty() || name[0] != '?')
            continue;
        SString path;
        do {
            ++n;
            path.Format("%s_i%ld.BMP", stem.c_str(), n);
        } while (FileExists(path));
        // Renaming after a failed write would lose the painting: the slot
        // would name a file that does not hold it.
        if (ISaveTextureToFile(path, g_imageset.GetTexture(slot))) {
            g_imageset.SetName(slot, path);
        } else {
            CX_Trace("Saving painted texture failed: %s", path.c_str());
            ok = false;
        }
    }
    return ok;
}

void CImagePaintBox::RestoreTexture(long index, unsigned char const* pixels, long size)
{
    SGLTexture* texture = g_imageset.GetTexture(index);
    if (!SCHECK(texture != nullptr && pixels != nullptr))
        return;
    // The texture may have been resized or replaced since the stroke.
    long const bytes = static_cast<long>(texture->GetWidth()) * static_cast<long>(texture->GetHeight()) * 4;
    if (!SCHECK(size == bytes))
        return;
    D3DLOCKED_RECT locked{};
    if (texture->LockRect(0, &locked, nullptr, 0) != 0 || !locked.pBits)
        return;
    std::memcpy(locked.pBits, pixels, static_cast<size_t>(size));
    texture->UnlockRect(0);
}
