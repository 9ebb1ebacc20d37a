// "Misc": the holder of the application's run-time state and its commands.
#pragma once

#include "foundation/Matrix.h"
#include "foundation/Vec.h"
#include "foundation/WinGeometry.h"
#include "mesh/WidgitVert.h"
#include "scene/Animation.h"
#include "scene/EditItemList.h"
#include "scene/MessageListener.h"
#include "scene/Thumbnail.h"

#include <cstdint>
#include <vector>

class CCmdUI;
class CDialogInflate;
class CEditCurve;
class CEditItem;
class CMaterial;
class CPolyLine;
class CSceneTree;
enum BEAUTIFY_MODE : int32_t;

// The option bytes, by number.
enum OP_OPTIONS {
    OP_SMOOTH_LINES = 0,
    OP_FAST_EDIT = 1,
    OP_SHOW_EDIT_CURVES = 2,
    OP_SHOW_CENTRE_LINES = 3,
    OP_EXPERT_GUI = 4,
    OP_IGNORE_MASKED = 10,
    OP_POSING_MODE = 11,
    OP_POSE_BONES_ONLY = 12,
    OP_HIDE_BONES = 13,
    OP_SCULPTIE_MODE = 14,
    OP_UNIFORM_SCULPTIES = 15,
    OP_MIRROR_WARP_PAINTING = 16,
    OP_NUM_OPTIONS = 17
};

// The creation mode; only the activity text reads it.
enum MD_MODES { MD_CREATE_LINE = 0, MD_CREATE_LATHE = 1, MD_CREATE_LOFT = 2 };

// The property items of the object menu, by command id.
enum : unsigned {
    ID_PROPERTY_HIDE = 32911,
    ID_PROPERTY_FOG = 32957,
    ID_PROPERTY_GLOW = 32956,
    ID_PROPERTY_DOUBLE_SIDED = 32958,
    ID_PROPERTY_SKINNED = 33013,
    ID_PROPERTY_CAP_ENDS = 32959,
    ID_PROPERTY_LOCAL_MIRROR = 33014,
    ID_PROPERTY_SYMMETRICAL = 33015,
};

// What a progress dialog would run: its function and the function's data.
// There is no progress dialog; nothing calls RunProcessProc or
// UpdateMiscProgress.
struct SProgressRecord {
    void (*proc)(void* data) = nullptr;
    void* data = nullptr;
};
// The record being run (not owned) and its progress, 0 to 95.
extern SProgressRecord* g_progressRecord;
extern long g_miscProgress;
// Keeps the record, starts the progress at 0 and runs its function.
void RunProcessProc(SProgressRecord* record);
// One tick of the progress: 5 further, round to 0 at 100, while a record is
// kept.
void UpdateMiscProgress();

// A key of the system registry, where the document type and the thumbnail
// handler would be registered. There is no registry here: the key is not
// kept and nothing is touched.
class CVORegistry {
public:
    explicit CVORegistry(SString const&) {}
    SString const& GetName() const { return name; }

private:
    SString name;
};

class CMisc : public CSMessageListener {
public:
    CMisc();
    // Empties the clipboard and drops the GUI text.
    ~CMisc() override;
    CMisc(CMisc const&) = delete;
    CMisc& operator=(CMisc const&) = delete;

    // The "!Misc:" words: "Create", "SetRotationAxis", "SetTransformCentre",
    // "SetWidgitParams", "SetParent", "Widgit", "Script", "Edit", "Mesh",
    // "Solid", "Warp", "WarpStart", "WarpSize", "Geom", "SetFrame", "Merge",
    // "Image". "START", "END" (script markers) and unknown words do nothing.
    void ExecuteAction(SString const& action, SString const& args) override;
    SString GetListenerID() const override { return "Misc"; }
    // A new selected item of the kind, made from the scratch curve ("Lathe",
    // "Loft", "Line", "Bone", "Sketch": a stroke of two points or more) or
    // empty ("QMesh"); an unknown kind makes nothing.
    void Create(SString const& kind);

    // Start-up on the first frame, before the application manager's Init:
    // registers "Misc", turns lighting on, makes the start-up folder the
    // working and program root, marks every view dirty, loads the GUI skin
    // and font, and clears the back buffer in GUI colour 0. The registry
    // keys of the document type and its thumbnail handler are named too.
    void Initialise();

    // -- options and properties ---------------------------------------------
    // Toggles or sets an option, then redraws everything. Posing Mode also
    // closes a sub-object selection and re-skins the scene. A number outside
    // the table changes nothing.
    void OnOption(OP_OPTIONS n);
    void OnOption(OP_OPTIONS n, bool value);
    // A menu item's check mark from option n, or from its opposite.
    void OnUpdateOption(CCmdUI* ui, OP_OPTIONS n, bool invert) const;
    // The creation mode: the selected object closes first.
    void OnMode(MD_MODES m);
    void OnUpdateMode(CCmdUI* ui, MD_MODES m) const;
    // The object menu's property items: enabled with a selection; checked
    // from the selected item's flags; toggled through "?SelectedObject".
    bool PropertyEnabled(unsigned id) const;
    bool PropertyChecked(unsigned id) const;
    void ToggleProperty(unsigned id);
    // The selected item's activity, else the creation mode's.
    SString GetActivity() const;
    // Runs fn to its end on this thread; there is no progress dialog.
    void RunProgress(void (*fn)(), char const* text);
    // True when the file opens for reading.
    static bool FileExists(SString const& path);

    // -- OBJ import (MiscImport.cpp) -------------------------------------------
    // Asks for an OBJ file in the working root and imports it; the views
    // redraw whatever the answer.
    void ImportObjDlg();
    // A new, selected quad mesh with a fresh ID from the file, one undo step
    // of that label. False, adding nothing, when the file does not open or
    // holds no point.
    bool ImportObj(SString const& path, SString const& label = "Import");

    // -- scene exports (MiscExport.cpp) ----------------------------------------
    // Asks for a file name and writes the scene as OBJ (with its MTL) or as
    // 3DS, by the name's extension in any case; any other type writes
    // nothing. The user is told when a file could not be written.
    void Export();
    // The painted textures are saved first, so that the MTL can name them.
    // 1 when the OBJ is in place; 0 when it could not be written, and then
    // nothing half-written is left. An MTL that cannot be opened leaves the
    // OBJ without material lines.
    long ExportOBJ(SString const& path);
    // 1 when the 3DS file is in place; 0 otherwise, leaving no part of it.
    long Export3DS(SString const& path);
    // DirectX files are not written: 0.
    long ExportX(SString const& path);

    // -- UV-space exports (MiscExport.cpp) ------------------------------------
    // Asks for a BMP name and writes a sculpt map per scene item, in
    // Sculptie Mode for the time of the export.
    void ExportSculptie();
    // Saves the painted textures beside path's stem, then writes
    // stem + item name + ".BMP" for every item. Returns 1 when every map
    // was written, else 0, with the files not written in unwritten.
    long ExportSculptieBMP(SString const& path, std::vector<SString>* unwritten = nullptr);
    // Splats every item into the render map.
    void ExportRMap(SString const& path);
    // The render map of each of the first kRAnimFrames frames.
    void ExportRAnim();
    static constexpr int32_t kRAnimFrames = 59;

    // -- scene and selection (MiscScene.cpp) ---------------------------------
    // Empties the scene, then opens a ".mrv" document or plays a ".txt"
    // script (the ending in any case; the path is used as given). A file
    // that cannot be opened leaves the scene empty and tells the user.
    void LoadFromFile(SString const& path);

    // The clipboard holds copies: the selected roots first (unparented, in
    // reverse scene order), then their children in scene order.
    void CopySelectionToClipboard();
    void EmptyClipboard();
    CEditItem* GetClipboardBase() const { return clipboard.GetHead(); }
    // Copies of the clipboard at the end of the scene with fresh IDs and
    // their links kept; the first is selected. The mirror paste mirrors each
    // in x and turns its faces over.
    void PasteClipboard();
    void MirrorPasteClipboard();

    // The item hierarchy: the scene keeps it, rebuilt from the group
    // records whenever the items change; FillTree rebuilds it now. Null
    // without a scene.
    CSceneTree* GetSceneTreeRoot();
    void FillTree();
    // The selected item's parent becomes the item with that ID (-1: none;
    // an ID at or below the item links nothing); then the tree is rebuilt.
    void SetParentGroup(long id);
    // Whether the item lies strictly below the selected item.
    bool IsParentSelected(CEditItem const* item);
    // The item's ID when it is in the scene, else -1.
    long LookUpGroupID(CEditItem const* item) const;

    // A sub-object selection moves alone; in Posing Mode the selected item
    // is posed; otherwise every selected-or-child item is transformed.
    void TransformSelected(CMat4* points, CMat4* normals);
    // The selected items and the items below them are hidden or shown, or
    // go on the layer.
    void SetSelectedHide(bool hide);
    void SetLayerSelected(long layer);
    // 32 flags, true where at least one scene item lies on that layer.
    void FillLayerActive(bool* flags32) const;
    // The paint box's apply over every item, the selected-or-child items,
    // or the items whose parent is selected.
    void ApplyAll();
    void ApplySelected();
    void ApplySelectedChildren();
    // The material an item draws with (its own, or the one its material
    // link names).
    CMaterial* LookupMaterialPrim(CEditItem* item);
    // The idle step's dynamic request: rebuilds the selected item.
    void RebuildSelectedObject();
    // The selected item's mesh is out of date with its curves: its next
    // rebuild rebuilds the primitive.
    void InvalidateMeshSelectedObject();
    // The selected item's material reloads its maps; then a redraw.
    void ReloadMaps();
    void BeautifyExplicit(BEAUTIFY_MODE mode);
    void RestoreTexture(unsigned char* pixels, long size);
    // The selected item's activity at the point, else the context popup.
    void DoActivity(CPoint& point);
    // The scratch curve's points as the 2D scratch line.
    CPolyLine* Get2DScratchLine();

    // -- conversions, joins and merges (MiscMesh.cpp) ------------------------
    // The selected item becomes its quad mesh or its voxel solid.
    void ConvertSelToMesh();
    void ConvertSelToSolid();
    // The new item (taken; null does nothing) replaces the selected one in
    // place with its name, flags, ID and parent, and is selected. Undo,
    // under the label, puts the old item back.
    void ConvertSelTo(CEditItem* item, SString const& label = "Convert");
    // A new quad mesh of the triangles of every selected-or-child item, with
    // the selected item's properties, added and selected; the items stay.
    void SelJoin();
    // Every visible item voxelised into one quad mesh. The merge cannot be
    // undone, so the user is asked first; No changes nothing. Only when a
    // mesh results are the items that went into it deleted and the undo
    // ring cleared; otherwise nothing changes and the user is told.
    void MergeAll();
    // The selected object, converted without asking when it is no mesh,
    // mirrored across x = 0. The conversion and the mirror are undone one
    // at a time.
    void Mirror();
    // Asks before converting an object that is no mesh; then lays out the
    // selected mesh's texture front and back, undone as one step.
    void SelUVFrontBack();
    void SelExplode();
    void DeleteMirror();
    // A selected solid merged into (intersected with) or subtracted from its
    // parent solid; anything else does nothing.
    void SelToParent(bool add);
    // The start of a warp drag seen from eye: the selected mesh becomes the
    // active listener and starts its stroke. An object that is no mesh is
    // offered the conversion first; on No nothing is bound. True when a
    // mesh is bound.
    bool PrepareWarpTarget(CVec3 const& eye);

    // -- key frames (MiscAnim.cpp) -------------------------------------------
    // The frame line is divided into the rules; Advance plays the current
    // frame's rule on the clock.
    CInterpRule* GetInterpRule(int32_t frame) const;
    // True, with the rule's name, when a rule starts or ends at frame.
    bool IsInterpKey(int32_t frame, SString& name) const;
    // Moves to the frame, shows it and redraws the GUI.
    void CurrentFrame(int32_t frame);
    // One playback tick of dt seconds.
    void Advance(float dt);
    // Poses the scene at the frame: by the walk within a walk rule, else
    // from the bones' keys.
    void DisplayFrame(int32_t frame);
    // Every poseable item's key at the current frame becomes its key at
    // the marked frame; then the frame is shown again.
    void CloneMarked();
    // Rebuilds the rules and binds the walk skeleton to the scene's bones.
    void RebuildIK();

    // The Inflate Image dialog, built with this object.
    CDialogInflate* inflateDialog = nullptr;
    // The picture saved at the head of every scene document.
    CThumbnail* thumbnail = &g_thumbnail;
    // The edit clipboard; it owns its items.
    SEditItemList clipboard;
    // The curve the drawing tools record each stroke into (the
    // "?ScratchCurve" role); owned, hidden until a stroke. Before a widget
    // drag it also keeps the selected curve as it was.
    CEditCurve* scratchCurve = nullptr;
    // Filled by Get2DScratchLine; owned.
    CPolyLine* scratchLine2D = nullptr;
    // Set by "SetTransformCentre" and "SetRotationAxis"; the transform tools
    // read them.
    CVec3 transformCentre;
    CVec3 rotationAxis;

    // Animation state, in frames.
    int32_t currentFrame = 0;
    int32_t markedFrame = 0;
    int32_t lastFrame = 0;
    int32_t frameTotal = 0;
    float animationClock = 0.0f;
    InterpRules interpRules;  // owned

    MD_MODES mode = MD_CREATE_LATHE;
    // There is no preference store: these are the defaults at every start.
    unsigned char options[OP_NUM_OPTIONS] = {1, 0, 1, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0};

    // On between "Widgit:Prepare" and "Widgit:CleanUp".
    bool widgitPreparing = false;
    CPoint widgitParams{0, 0};  // set by "SetWidgitParams"
    CPoint widgitGrab{0, 0};    // x: the grabbed curve point
    // One record per point of the selected quad mesh while its widget is
    // prepared: the soft selection's weights.
    std::vector<CWidgitVert>& GetWidgitVerts() { return widgitVerts; }
    std::vector<CWidgitVert> widgitVerts;

private:
    // The "Mesh" words.
    void MeshAction(SString const& word);
    // Copies of the clipboard into the scene, mirrored or not.
    void Paste(bool mirror);
};

extern CMisc* gpMisc;
// MergeAll on gpMisc, for the menu's plain handler.
void MiscMergeAll();
// ImportObj on gpMisc, for callers that hold only a path; false without it.
bool SImportObj(SString const& path, SString const& label = "Import");
// The option bytes of gpMisc, by OP_OPTIONS number.
extern unsigned char* g_options;
