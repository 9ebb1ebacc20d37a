#include "mesh/ImagePaintBox.h"

#include "app/ToolManager.h"
#include "foundation/SFile.h"
#include "foundation/Trace.h"
#include "mesh/ImageSet.h"
#include "render/GLDevice.h"
#include "scene/EditItem.h"
#include "scene/Material.h"
#include "scene/Scene.h"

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

uint32_t CImagePaintBox::GetColour(APP_COLOUR_ID id) const
{
    return id >= 0 && id < NUM_APP_COLOURS ? colours[id] : 0;
}

SString CImagePaintBox::GetColourName(APP_COLOUR_ID id)
{
    static char const* const names[NUM_APP_COLOURS] = {"Base", "Highlight", "Background", "Paint"};
    return id >= 0 && id < NUM_APP_COLOURS ? SString(names[id]) : SString();
}

SString CImagePaintBox::GetTextureName() const
{
    static char const* const names[] = {"Detail", "Base Light", "Highlight", "Base Colour", "Morva", "Bump",
                                        "Highlight Colour"};
    return activeTexture < sizeof(names) / sizeof(names[0]) ? SString(names[activeTexture]) : SString("Paint");
}

SString CImagePaintBox::GetActiveTexturePath() const
{
    CScene* scene = CScene::Get();
    CEditItem* item = scene && scene->IsObjSelected() ? scene->SelectedItem() : nullptr;
    CMaterial* material = item ? item->GetMaterial() : nullptr;
    return material ? g_imageset.GetName(material->GetMap(long(activeTexture))) : SString();
}

// ----------------------------------------------------------------------------
// Brushes by tool.

namespace {
// The tools with their own brush record; every other tool paints.
struct ToolBrush {
    long tool;
    long brush;
};
const ToolBrush kToolBrushes[] = {
    {17, BRUSH_SMOOTH},      {6, BRUSH_WIDGIT_MOVE},  {7, BRUSH_WIDGIT_MOVE},  {8, BRUSH_WIDGIT_MOVE},
    {11, BRUSH_WIDGIT_MOVE}, {12, BRUSH_WIDGIT_MOVE}, {13, BRUSH_WIDGIT_MOVE}, {14, BRUSH_WIDGIT_MOVE},
    {15, BRUSH_WIDGIT_ROTATE}, {24, BRUSH_WARP},      {25, BRUSH_WARP},        {27, BRUSH_WARP},
    {29, BRUSH_WARP},        {30, BRUSH_WARP},        {31, BRUSH_WARP},        {32, BRUSH_WARP},
    {33, BRUSH_WARP},        {28, BRUSH_WARP_PINCH},  {26, BRUSH_WARP_SMOOTH},
};
char const* const kBrushNames[NUM_BRUSH_TYPES] = {"Paint", "Smooth", "WidgitMove", "WidgitRotate", "Paint",
                                                  "Paint", "Warp",   "WarpPinch",  "WarpSmooth"};
} // namespace

long CImagePaintBox::GetBrushType()
{
    long tool = gpToolManager ? gpToolManager->GetCurrentTool() : 0;
    for (auto const& row : kToolBrushes)
        if (row.tool == tool)
            return row.brush;
    return BRUSH_PAINT;
}

SString CImagePaintBox::GetBrushTypeName()
{
    return kBrushNames[GetBrushType()];
}
