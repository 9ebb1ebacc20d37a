// The paint box's command words.
#include "mesh/ImagePaintBox.h"

#include "foundation/FilePaths.h"
#include "foundation/Trace.h"
#include "gui/FileDialog.h"
#include "gui/GUIRectManager.h"
#include "mesh/ImageSet.h"
#include "platform/MessageBox.h"
#include "render/FramePasses.h"
#include "scene/EditItem.h"
#include "scene/Material.h"
#include "scene/MessageData.h"
#include "scene/MessageRouter.h"
#include "scene/Scene.h"
#include "scene/UndoManager.h"

#include <vector>

namespace {

char const kLoadFilter[] =
    "All Files (*.*) |*.*|JPEG (*.jpg) |*.jpg|BMP (*.bmp) |*.bmp|TGA (*.tga) |*.tga|DDS (*.dds) |*.dds||";
char const kSaveFilter[] = "BMP (*.bmp) |*.bmp|All Files (*.*) |*.*||";
constexpr int kLoadPanelTypes = 1;  // JPEG and BMP
constexpr int kSavePanelTypes = 0;  // BMP
// What Undo offers after a map was replaced.
char const kLoadLabel[] = "Load Image";
char const kDeleteLabel[] = "Delete Map";

// The Set...Brush words and the records they set.
struct BrushWord {
    char const* word;
    long brush;
    bool paintColour;  // the colour controls go back to the paint colour
};
BrushWord const kBrushWords[] = {
    {"SetPaintBrush", BRUSH_PAINT, true},          {"SetSmoothBrush", BRUSH_SMOOTH, true},
    {"SetWidgitMoveBrush", BRUSH_WIDGIT_MOVE, false}, {"SetWidgitRotateBrush", BRUSH_WIDGIT_ROTATE, false},
    {"SetWarpBrush", BRUSH_WARP, false},           {"SetWarpPinchBrush", BRUSH_WARP_PINCH, false},
    {"SetWarpSmoothBrush", BRUSH_WARP_SMOOTH, false},
};

long PaintMode(SString const& word)
{
    if (word == "Paint")
        return PAINT_MODE_PAINT;
    if (word == "Smooth")
        return PAINT_MODE_SMOOTH;
    return -1;
}

CVec4 UnpackColour(SString const& args)
{
    return SFloatColour(static_cast<unsigned long>(static_cast<uint32_t>(DataToS32(args)))).ToSVector4();
}

} // namespace

void CImagePaintBox::ExecuteAction(SString const& action, SString const& args)
{
    for (BrushWord const& w : kBrushWords)
        if (action == w.word) {
            SetBrush(w.brush, DataToSVector3(args));
            if (w.paintColour)
                activeColourType = APP_COLOUR_PAINT;
            DirtyGui(kPassActiveGui);
            return;
        }
    long const mode = PaintMode(action);
    if (mode >= 0) {
        activeColourType = APP_COLOUR_PAINT;
        OnStroke(args, mode);
    } else if (action == "START") {
        if (PaintMode(args) >= 0) {
            if (gpGUIRectManager)
                gpGUIRectManager->extraViews = 1;
            firstPoint = true;
            strokeCarry = 0.0f;
            PrepareImage(true);
            strokeMessages = 0;
        } else if (args == "DropperColour") {
            PrepareImage(false);
        }
    } else if (action == "END") {
        OnEnd(args);
    } else if (action == "DropperColour") {
        GetDropperColour(DataToSVector2(args));
        DirtyGui(kPassGui);
    } else if (action == "SetBrushVec3") {
        activeColourType = APP_COLOUR_PAINT;
        SetBrush(GetBrushType(), DataToSVector3(args));
        DirtyGui(kPassActiveGui);
    } else if (action == "SetWarpPinch") {
        float const value = DataToFloat(args);
        brushes[GetBrushType()].w = std::min(brushMax.w, value > 0.0f ? value : 0.0f);
        DirtyGui(kPassActiveGui);
    } else if (action == "SetActiveTexture") {
        long const kind = DataToS32(args);
        // A material has seven slots; the two kinds past them only name maps.
        if (kind < 0 || kind >= long(NUM_MAP_KINDS)) {
            CX_Trace("PaintBox: no map kind %ld", kind);
            return;
        }
        SetActiveTextureType(static_cast<unsigned long>(kind));
        activeColourType = APP_COLOUR_PAINT;
        if (gpGUIRectManager)
            gpGUIRectManager->HintTextureView(static_cast<unsigned long>(kind));
    } else if (action == "SetActiveColourType") {
        long const id = DataToS32(args);
        if (id != activeColourType) {
            activeColourType = id;
            DirtyGui(kPassGui);
        }
    } else if (action == "SetActiveColour") {
        SetActiveColour(UnpackColour(args));
        DirtyGui(kPassActiveGui);
    } else if (action == "SetScratchColour") {
        scratchColour = UnpackColour(args);
    } else if (action == "SetBaseAlpha") {
        SetBaseAlpha(DataToFloat(args));
        DirtyGui(kPassActiveGui);
    } else if (action == "LoadTexture") {
        activeColourType = APP_COLOUR_PAINT;
        LoadTexture(args, kLoadLabel);
    } else if (action == "Fill") {
        activeColourType = APP_COLOUR_PAINT;
        PrepareImage(true);
        if (args == "Paint")
            FloodFillImage();
        else if (args == "Normals")
            FillNormals();
        else if (args == "Curvature")
            FillCurvature();
        PerStrokeAction();
    } else if (action == "Children") {
        activeColourType = APP_COLOUR_PAINT;
        PrepareImage(true);
        if (args == "Add")
            ApplyChildren(true);
        else if (args == "Sub")
            ApplyChildren(false);
        else if (args == "Shadow")
            ShadowChildren();
        else if (args == "Ambient")
            AmbientOcclusion();
        PerStrokeAction();
    } else if (action == "ApplyToParent") {
        ApplyToParent(args);
    } else if (action == "Raytrace") {
        activeColourType = APP_COLOUR_PAINT;
        PrepareImage(true);
        if (args == "Default")
            RayTrace();
        PerStrokeAction();
    } else if (action == "File") {
        if (args == "Save") {
            FileSave();
            DirtyGui(kPassGui);
        } else if (args == "Load") {
            FileLoad();
        }
    } else if (action == "Delete") {
        // The painted map is let go (Undo gives it back): its slot shows the
        // kind's default map.
        long const slot = ActiveSlot();
        if (args == "Map" && slot >= 0)
            LoadTexture(CMaterial::GetDefaultMapName(slot), kDeleteLabel);
    } else {
        NotTaken();
    }
}

void CImagePaintBox::OnStroke(SString const& args, long mode)
{
    ++strokeMessages;
    std::vector<CVec2> points;
    DataToSVector2v(args, points);
    bool painted = false;
    for (CVec2 const& point : points) {
        if (firstPoint) {
            firstPoint = false;
            painted = false;
        } else {
            painted = PaintStroke(lastPoint, point, mode);
        }
        lastPoint = point;
    }
    if (painted)
        PerStrokeAction();
}

void CImagePaintBox::OnEnd(SString const& args)
{
    long const mode = PaintMode(args);
    if (mode < 0)
        return;
    if (gpGUIRectManager) {
        gpGUIRectManager->extraViews = 0;
        gpGUIRectManager->extraViewsRequest = 0;
    }
    // A tap: the click alone lays one spot.
    long rect[4];
    if (strokeMessages <= 2 && !firstPoint && SpotRect(lastPoint, mode, rect) && LockTarget(rect)) {
        PaintSpot(lastPoint, mode);
        UnlockTarget();
        PerStrokeAction();
    }
    // What the stroke changed its spots said as they were laid (texels of
    // the maps they changed); the views held back by the stroke draw them
    // now, and nothing else has changed.
    if (gpGUIRectManager)
        gpGUIRectManager->dragView = nullptr;
}

void CImagePaintBox::LoadTexture(SString const& path, char const* label)
{
    CMaterial* material = nullptr;
    CEditItem* item = PaintableSelection(&material);
    long const slot = ActiveSlot();
    if (!item || slot < 0)
        return;
    // A file that cannot be read leaves the map as it was (the user is
    // told); one that can is a step Undo takes back, painted map and all.
    long const image = g_imageset.LoadChosen(path.c_str(), "map");
    if (image == INVALID_IMAGE)
        return;
    // The same image read again into its slot changes no slot.
    if (image != material->GetMap(slot)) {
        if (gpUndoManager)
            gpUndoManager->SaveMaterialMap(item, slot, label);
        material->SetMap(slot, image);
    }
    item->SetMaterial(*material, true);
    DirtyGui(kPassActiveGui);
    PerStrokeAction();
}

void CImagePaintBox::FileLoad()
{
    g_FileDialogExtMode = kLoadPanelTypes;
    SString const start = GetActiveTexturePath();
    SFileDialog dialog(true, nullptr, start.c_str(), 0, kLoadFilter);
    if (dialog.DoModal() != 1)
        return;
    SString const message = "LoadTexture:" + dialog.GetPathName();
    // The map views route the word to themselves; otherwise it is ours.
    if (gpMessageRouter && gpMessageRouter->GetActiveListener())
        gpMessageRouter->SendMessageToActiveListener(message);
    else
        ExecuteMessage(message);
}

void CImagePaintBox::FileSave()
{
    CMaterial* material = nullptr;
    long const slot = ActiveSlot();
    if (!PaintableSelection(&material) || slot < 0)
        return;
    g_FileDialogExtMode = kSavePanelTypes;
    SString const start = GetActiveTexturePath();
    SFileDialog dialog(false, "bmp", start.c_str(), 0, kSaveFilter);
    if (dialog.DoModal() != 1)
        return;
    SString const path = dialog.GetPathName();
    g_filepaths.SetLastPath(CFilePaths::FP_SKETCH, path);
    long const image = material->GetMap(slot);
    // Renaming after a failed write would point the slot at a file without
    // the painting.
    if (ISaveTextureToFile(path.c_str(), g_imageset.GetTexture(image))) {
        g_imageset.SetName(image, path);
        return;
    }
    // The map keeps its name, and with it what the next document save does.
    SString const text = "Could not save the map to \"" + path + "\". Any file there is unchanged.";
    CX_Trace("%s", text.c_str());
    SMessageBox(text.c_str(), MB_OK, 0);
}

void CImagePaintBox::ApplyToParent(SString const& args)
{
    CScene* scene = CScene::Get();
    CEditItem* child = scene ? scene->SelectedItem() : nullptr;
    long const parentID = child ? child->GetGroup().GetParentID() : -1;
    CEditItem* parent = parentID >= 0 ? scene->LookUpEditItem(parentID) : nullptr;
    if (!parent)
        return;
    scene->Select(parent);
    // The child's shape goes onto its parent as displacement.
    SetActiveTextureType(MAP_KIND_MORVA);
    PrepareImage(true);
    if (args == "Add")
        ApplyItems(child, true);
    else if (args == "Sub")
        ApplyItems(child, false);
    PerStrokeAction();
}
