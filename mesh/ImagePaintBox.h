// The paint box: the "PaintBox" listener that paints the selected item's
// texture maps in UV space, and the brush records every soft tool shares.
#pragma once

#include "foundation/SString.h"
#include "foundation/Vec.h"
#include "foundation/WinGeometry.h"
#include "mesh/Brush.h"
#include "scene/MessageListener.h"

#include <cstdint>
#include <memory>

class CMachineBase;
class CEditItem;
class CMaterial;
class SGLTexture;

// The brush records, by brush type.
enum : long {
    BRUSH_PAINT = 0,
    BRUSH_SMOOTH = 1,
    BRUSH_WIDGIT_MOVE = 2,
    BRUSH_WIDGIT_ROTATE = 3,
    BRUSH_WARP = 6,
    BRUSH_WARP_PINCH = 7,
    BRUSH_WARP_SMOOTH = 8,
    NUM_BRUSH_TYPES = 9
};

// A spot paints with brush record 0 or smooths with record 1.
enum E_PAINT_MODE : long { PAINT_MODE_PAINT = 0, PAINT_MODE_SMOOTH = 1 };

// The map kinds; 0 to 6 are the material's map slots.
enum : unsigned long {
    MAP_KIND_MORVA = 4,
    MAP_KIND_BUMP = 5,
    MAP_KIND_SHADOW = 7,
    MAP_KIND_WARP = 8,
    NUM_MAP_KINDS = 9
};

// The paint box's colour slots: 0 base, 1 highlight (the selected item's
// material colours), 2 background, 3 paint colour.
using APP_COLOUR_ID = long;
constexpr APP_COLOUR_ID NUM_APP_COLOURS = 4;
constexpr APP_COLOUR_ID APP_COLOUR_PAINT = 3;

class CImagePaintBox : public CSMessageListener {
public:
    // The first paint box made becomes gpPaintBox.
    CImagePaintBox();
    ~CImagePaintBox() override;
    CImagePaintBox(CImagePaintBox const&) = delete;
    CImagePaintBox& operator=(CImagePaintBox const&) = delete;

    void ExecuteAction(SString const& action, SString const& args) override;
    SString GetListenerID() const override { return "PaintBox"; }

    // -- brushes ---------------------------------------------------------------
    // Per brush type: x strength, y size in texels, z softness, w pinch. The
    // widget brushes read x as the falloff run, a fraction of the curve's
    // points.
    CVec4 brushes[NUM_BRUSH_TYPES] = {
        {1, 8, 0.5f, 0},     {1, 8, 0.5f, 0},    {1, 8, 0.5f, 0},     {0.2f, 8, 0.5f, 0}, {1, 8, 0.5f, 0},
        {1, 8, 0.5f, 0},     {0.15f, 8, 0.5f, 0}, {0.15f, 8, 0.5f, 0.25f}, {1, 8, 0.5f, 0},
    };
    // Upper limits of x, y, z and w when a brush is set.
    CVec4 brushMax{1, 64, 1, 1};
    // The brush record of the current tool, and its name ("Paint" for the
    // records no tool chooses).
    static long GetBrushType();
    static SString GetBrushTypeName();
    // Clamps x, y, z into the record; w stays.
    void SetBrush(long type, CVec3 const& v);

    // -- map kind and colours --------------------------------------------------
    // Makes that map kind the one being painted; a redraw when it changed.
    void SetActiveTextureType(unsigned long type);
    unsigned long activeTexture = 3;  // the map kind painted: base colour
    // The material slot of the active kind, or -1 for the kinds without one.
    long ActiveSlot() const;
    // The name of a map kind ("Null" outside the table); of the active one.
    static SString GetTextureName(unsigned long kind);
    SString GetTextureName() const { return GetTextureName(activeTexture); }
    // The file of the active map in the selected item's material:
    // "none.BMP" without one, "dnew.bmp" while it is unsaved paint.
    SString GetActiveTexturePath() const;

    // Packed ARGB of a colour slot; 0xFF000000 for an id outside 0..3.
    uint32_t GetColour(APP_COLOUR_ID id) const;
    // Sets the colour the colour type names.
    void SetActiveColour(CVec4 const& colour);
    float GetBaseAlpha() const;
    void SetBaseAlpha(float alpha);
    // "Base", "Highlight", "Background", "Paint"; empty outside 0..3.
    static SString GetColourName(APP_COLOUR_ID id);
    // The colour slot the colour buttons and sliders edit.
    APP_COLOUR_ID activeColourType = APP_COLOUR_PAINT;
    CVec4 paintColour{1, 0, 0, 0};  // red, green, blue, alpha in 0..1
    CVec4 scratchColour;

    // -- the paint target ------------------------------------------------------
    // Takes the active map of the selected item as the target; paintable
    // makes a loaded map a single-level copy first. Sets the paint window and
    // spacing and saves the texels for undo.
    void PrepareImage(bool paintable);
    // Locks the whole target; rect (left, top, right, bottom; null for all)
    // names the texels that will change, which alone are uploaded.
    bool LockTarget(long const* rect = nullptr);
    void UnlockTarget();
    void SaveCurrentTexForUndo();
    // Writes size bytes of saved texels back into store slot index (the undo
    // of a stroke); sizes that do not match are refused. The selected item
    // is rebuilt in every case.
    static void RestoreTexture(long index, unsigned char const* pixels, long size);
    // Whether RestoreTexture of these would leave the slot's texels as they
    // are: they hold those bytes already, or it would refuse them.
    static bool HoldsTexture(long index, unsigned char const* pixels, long size);
    // After each stroke, fill or bake: redraws, and rebuilds the item whose
    // shape the map drives.
    void PerStrokeAction();
    // The whole target, 4 bytes a texel from the top row, into a new array
    // the caller owns; false, handing out nothing, without a target that
    // locks. Nothing calls it.
    bool GetBits(std::unique_ptr<unsigned char[]>& out, long& w, long& h);
    // Texels of the target's own size written over it whole, then redrawn as
    // after a stroke; false, changing nothing, for any other size. Nothing
    // calls it.
    bool SetBits(unsigned char const* in, long w, long h);

    // -- strokes and fills (PaintStroke.cpp) -----------------------------------
    // The longest UV segment a stroke paints: a longer one between a 3D
    // view's samples jumps across a seam. A view that has no seam sends a
    // long move in shorter pieces.
    static constexpr float kMaxSegment = 0.1f;
    // Spots along a to b every spacing; true when it painted (or could not
    // lock), false when the segment was skipped.
    bool PaintStroke(CVec2 const& a, CVec2 const& b, long mode);
    // One spot; the caller holds the lock.
    void PaintSpot(CVec2 const& uv, long mode);
    void GetDropperColour(CVec2 const& uv);
    void FloodFillImage();
    void FillNormals();
    void FillCurvature();

    // -- bakes (PaintBake.cpp) -------------------------------------------------
    // Rays from the selected item's surface along its normals, against the
    // items below it, written into the locked target. The item's "Morva
    // Displacement" is the rays' length; a bake without a positive one, or
    // without a target that locks, changes nothing.
    // How far the child items lie outward (add) or inward: where a ray hits,
    // the grey level rises (add) or falls, never the other way.
    void ApplyChildren(bool add);
    // The same against the child (the selection is briefly the child's, for
    // the collection) and the items below it, for its parent, the selected
    // item.
    void ApplyItems(CEditItem* child, bool add);
    // Four jittered rays a texel: white where they all miss, darker the
    // nearer they hit. Both words run the same rays.
    void ShadowChildren();
    void AmbientOcclusion();
    // Hands an item's triangles to the bake in progress.
    void ApplyChild(CEditItem* item);
    // The texel steps of the apply and shadow passes.
    void DoUVPoint(CPoint const& texel, CVec3 const& position, CVec3 const& normal);
    void ShadowPoint(CPoint const& texel, CVec3 const& position, CVec3 const& normal);

    CEditItem* bakeItem = nullptr;  // the item whose map the last bake wrote
    bool addFlag = true;
    // The machine that items are handed to: a bake's apply machine, or the
    // ray tracer's while it gathers the scene. Only while they run.
    CMachineBase* applyMachine = nullptr;

    // -- ray tracing -------------------------------------------------------------
    // The "Raytrace" word: with the target locked, the ray tracer's
    // depth-of-field settings go into its dialog.
    void RayTrace();
    void RunRayTraceMachine();
    // Redraws with the target unlocked, then locks it again: its pixels,
    // or null when it would not lock.
    unsigned char* RefreshImage();

    // Writes every unsaved (painted) texture of the store beside the document
    // as "<document stem>_i<n>.BMP", n counting up past the files that
    // exist, and names the slot after its file. A slot whose file could not
    // be written keeps its name and its pixels. False when any write failed.
    static bool SaveAllImages(SString const& documentPath);

    // Stroke state.
    bool firstPoint = true;
    CVec2 lastPoint;
    float strokeCarry = 0.0f;       // UV distance still to go to the next spot
    float strokeSpacing = 0.001f;   // UV distance between spots
    long strokeMessages = 0;        // since START; a tap has at most two

    // The locked target.
    SGLTexture* target = nullptr;  // not owned
    long lockCount = 0;
    long pitch = 0;
    unsigned char* bits = nullptr;
    long width = 0, height = 0, texelCount = 0;
    long paintRect[4] = {0, 0, 0, 0};  // left, top, right, bottom (exclusive)
    CVec2 uvOffset{0, 0};
    CVec2 uvScale{1, 1};
    CBrushFalloff spotFalloff;  // the current brush's curve, for its spots
    // The texels locked for change since the last PerStrokeAction, and the
    // texture they belong to (mixed: more than one).
    SGLTexture* changedTarget = nullptr;
    CRect changedTexels = CRect(0, 0, 0, 0);
    bool changedMixed = false;

private:
    void OnStroke(SString const& args, long mode);
    void OnEnd(SString const& args);
    // The file into the active map slot of the selected item, as a step of
    // Undo named label.
    void LoadTexture(SString const& path, char const* label);
    void FileLoad();
    void FileSave();
    void ApplyToParent(SString const& args);
    // The frame every bake shares: lock, machine, collection, pass, unlock.
    // child null collects the items below the bake item; else the child and
    // the items below it.
    void RunBake(CEditItem* child, void (CImagePaintBox::*pass)());
    void RunApplyMachine();
    void RunShadowMachine();
    // The texels a spot of that brush at uv can touch, as a rect; false when
    // none.
    bool SpotRect(CVec2 const& uv, long mode, long* rect) const;
    CVec2 WindowUV(CVec2 const& uv) const;
};

// The application's paint box; null before one is made.
extern CImagePaintBox* gpPaintBox;

// Paint spots use the processor's vector unit where it has one; false
// forces the plain loop, which gives the same bytes (tests compare them).
inline bool gPaintSpotVector = true;

// The apply pass's texel callback: gpPaintBox->DoUVPoint.
void DoUVPoint(CPoint const& texel, CVec3 const& position, CVec3 const& normal);

// The selected item when it has a material, else null.
CEditItem* PaintableSelection(CMaterial** material = nullptr);

// The hue and saturation of the last colour that had them, for the colour
// fields when the colour is grey (no hue) or black or white (no saturation).
extern float g_last_good_hue;
extern float g_last_good_saturation;
