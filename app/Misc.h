// "Misc": the holder of the application's run-time state and its commands.
#pragma once

#include "foundation/Vec.h"
#include "foundation/WinGeometry.h"
#include "mesh/WidgitVert.h"
#include "scene/Animation.h"
#include "scene/MessageListener.h"
#include "scene/Thumbnail.h"

#include <cstdint>
#include <vector>

class CEditCurve;
class CEditItem;
class CSceneTree;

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

class CMisc : public CSMessageListener {
public:
    CMisc();
    ~CMisc() override;
    CMisc(CMisc const&) = delete;
    CMisc& operator=(CMisc const&) = delete;

    // "!Misc:" commands: "SetParent" with an item ID (-1: none) reparents
    // the selected item; "Create" with an item kind. "START" and "END"
    // (script markers) and unknown words do nothing.
    void ExecuteAction(SString const& action, SString const& args) override;
    // A new selected item of the kind ("Lathe", "Line", "Loft" from the
    // scratch curve, "QMesh" empty). A curve item needs a stroke of two
    // points or more; an unknown kind makes nothing.
    void Create(SString const& kind);
    SString GetListenerID() const override { return "Misc"; }

    // Start-up on the first frame, before the application manager's Init:
    // registers "Misc", sets the default render states, records the start-up
    // folder as the working root and marks every view dirty.
    void Initialise();
    // The idle step's dynamic request: rebuilds the selected item.
    void RebuildSelectedObject();
    // The selected item's mesh is out of date with its curves: its next
    // rebuild rebuilds the primitive.
    void InvalidateMeshSelectedObject();

    // The selected items and the items below them go on the layer.
    void SetLayerSelected(long layer);
    // 32 flags, true where at least one scene item lies on that layer.
    void FillLayerActive(bool* flags32) const;
    // The selected items and the items below them are hidden or shown.
    void SetSelectedHide(bool hide);
    // Runs fn to its end on this thread; there is no progress dialog.
    void RunProgress(void (*fn)(), char const* text);

    // The item hierarchy: the scene keeps it, rebuilt from the group
    // records whenever the items change; FillTree rebuilds it now. Null
    // without a scene.
    CSceneTree* GetSceneTreeRoot();
    void FillTree();
    // Whether the item lies strictly below the selected item.
    bool IsParentSelected(CEditItem const* item);

    // Toggles or sets an option, then redraws everything.
    void OnOption(OP_OPTIONS n);
    void OnOption(OP_OPTIONS n, bool value);

    // -- UV-space exports (MiscExport.cpp) ------------------------------------
    // Asks for a BMP name and writes a sculpt map per scene item, in
    // Sculptie Mode for the time of the export.
    void ExportSculptie();
    // Saves the painted textures beside path's stem, then writes
    // stem + item name + ".BMP" for every item. Returns 0.
    long ExportSculptieBMP(SString const& path);
    // Splats every item into the render map.
    void ExportRMap(SString const& path);
    // The render map of each of the first kRAnimFrames frames.
    void ExportRAnim();
    static constexpr int32_t kRAnimFrames = 59;

    // Set by "SetTransformCentre" and "SetRotationAxis"; the transform tools
    // read them.
    CVec3 transformCentre;
    CVec3 rotationAxis;
    // On between "Widgit:Prepare" and "Widgit:CleanUp".
    bool widgitPreparing = false;
    CPoint widgitGrab{0, 0};    // x: the grabbed curve point
    CPoint widgitParams{0, 0};  // set by "SetWidgitParams"
    // One record per point of the selected quad mesh while its widget is
    // prepared: the soft selection's weights.
    std::vector<CWidgitVert>& GetWidgitVerts() { return widgitVerts; }
    std::vector<CWidgitVert> widgitVerts;
    // Key frames. The frame line is divided into the rules; Advance plays
    // the current frame's rule on the clock.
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

    // Animation state, in frames.
    int32_t currentFrame = 0;
    int32_t markedFrame = 0;
    int32_t lastFrame = 0;
    int32_t frameTotal = 0;
    float animationClock = 0.0f;
    InterpRules interpRules;  // owned

    // The curve the drawing tools record each stroke into (the
    // "?ScratchCurve" role); owned. Before a widget drag it also keeps the
    // selected curve as it was.
    CEditCurve* scratchCurve = nullptr;

    // The picture saved at the head of every scene document.
    CThumbnail* thumbnail = &g_thumbnail;

    // There is no preference store: these are the defaults at every start.
    unsigned char options[OP_NUM_OPTIONS] = {1, 0, 1, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0};
};

extern CMisc* gpMisc;
// The option bytes of gpMisc, by OP_OPTIONS number.
extern unsigned char* g_options;
