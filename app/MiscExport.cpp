// The sculpt-map and render-map exports of the whole scene.
#include "app/Misc.h"

#include "foundation/Trace.h"
#include "gui/FileDialog.h"
#include "mesh/ImagePaintBox.h"
#include "mesh/RenderMap.h"
#include "scene/EditItem.h"
#include "scene/Scene.h"

#include <string>

namespace {

char const kSculptieName[] = "sculptie.bmp";
char const kSculptieFilter[] = "BMP (*.bmp) |All Files (*.*) |*.*||";
char const kSculptieExtension[] = "bmp";
constexpr int kBmpPanel = 0;
// The render map writes no file yet; the prefix only names the frames.
char const kRAnimPrefix[] = "rmap";

// The path without its extension; a '.' in a folder name is not one.
SString Stem(SString const& path)
{
    int const dot = path.ReverseFind('.');
    int const slash = path.ReverseFind('/');
    return dot > slash ? path.Left(dot) : path;
}

// An item name may hold separators; the map must stay in the chosen folder.
SString FileSafeName(SString name)
{
    name.Replace('/', '_');
    name.Replace('\\', '_');
    return name;
}

} // namespace

void CMisc::ExportSculptie()
{
    g_FileDialogExtMode = kBmpPanel;
    SFileDialog dialog(false, kSculptieExtension, kSculptieName, 0, kSculptieFilter);
    if (dialog.DoModal() != 1)
        return;
    if (dialog.GetFileExt().CompareNoCase(kSculptieExtension) != 0) {
        CX_Trace("Sculpt maps are written as BMP only: %s", dialog.GetPathName().c_str());
        return;
    }
    unsigned char const wasSculptie = options[OP_SCULPTIE_MODE];
    options[OP_SCULPTIE_MODE] = 1;
    ExportSculptieBMP(dialog.GetPathName());
    options[OP_SCULPTIE_MODE] = wasSculptie;
}

long CMisc::ExportSculptieBMP(SString const& path)
{
    SString const stem = Stem(path);
    CImagePaintBox::SaveAllImages(path);
    CScene* scene = CScene::Get();
    if (!scene)
        return 0;
    for (long i = 0; i < scene->GetNumItems(); ++i) {
        CEditItem* item = scene->GetItem(i);
        if (item)
            item->ExportSculptie(stem + FileSafeName(item->GetName()) + ".BMP");
    }
    return 0;
}

void CMisc::ExportRMap(SString const& path)
{
    RMapBegin();
    if (CScene* scene = CScene::Get())
        for (long i = 0; i < scene->GetNumItems(); ++i)
            if (CEditItem* item = scene->GetItem(i))
                item->ExportRMap();
    RMapEnd(path);
}

void CMisc::ExportRAnim()
{
    for (int32_t frame = 0; frame < kRAnimFrames; ++frame) {
        CurrentFrame(frame);
        ExportRMap(SString(kRAnimPrefix) + SString(std::to_string(frame).c_str()) + ".BMP");
    }
}
