// The views: GUI rectangles that the GUI manager lays out from fractions of
// its view area, mouse generators that turn presses into drags, and
// listeners reached as "?View:" and their name.
#pragma once

#include "app/Camera.h"
#include "foundation/Geometry.h"
#include "foundation/Vec.h"
#include "gui/GUIRect.h"
#include "gui/MessageGenerator.h"
#include "render/FrameDamage.h"
#include "scene/MessageListener.h"

#include <vector>

struct CToolDesc;
class CEditItem;
class CSMap2DView;
class SGLTexture;
struct CMenuOption;

// Screenshot scale (renders per pixel side, 1 by default) and the switch of
// the second, alpha render; the views' render reads both.
extern int gRender4x;
extern bool gRenderAlphaChannel;

// The rows of the views' corner menus: the "View" menu and one menu per
// activity (File, Object, Curve, Paint).
extern CMenuOption MO_ViewMenu[6];
extern CMenuOption MO_FileMenu[15];
extern CMenuOption MO_ObjectMenu[7];
extern CMenuOption MO_CurveMenu[15];
extern CMenuOption MO_PaintMenu[8];

// The paint tools' numbers in the tool table.
constexpr long kPaintTool = 16, kSmoothTool = 17, kDropperTool = 18;

// A view's zoom within the camera's limits; not a number, zero or less
// gives the fallback.
float ClampViewZoom(float z, float fallback);
// The paint box word a paint-tool drag sends ("Paint", "Smooth",
// "DropperColour").
char const* PaintToolAction(long tool);

// The client pixels a drawing that lies within the given bounds (client
// pixels, fractions and all) may touch: lines' widths and multisampled edges
// reach a little past them.
CRect PixelBounds(float left, float top, float right, float bottom);

class CSView : public CGUIRect, public CSMouseMessageGenerator, public CSMessageListener {
public:
    // The smallest factor one zoom step may apply: a fast drag or a large
    // wheel step must not zero or flip the zoom.
    static constexpr float kMinZoomStep = 0.1f;

    // Adds the corner controls: layouts, the "View" menu, the view-kind
    // buttons and the four activity menus. The view is "View" until its
    // kind names it; rectName is the rectangle's name until then.
    explicit CSView(SString const& rectName);

    // The view's three steps in a render, each taken for every view before
    // the next: its scene, its part or its picture put back (true when its
    // controls are then laid); the picture kept for later GUI passes; the
    // controls laid. Render takes the three for this view alone.
    void Render() override;
    bool DrawPicture();
    void KeepPicture();
    void LayControls();
    // With no GUI pass: the controls that show something else than when
    // they were laid (the activity a selection changes), laid again over
    // the kept picture put back under them. Whether the view can, decided
    // before any view draws: false asks for a GUI pass.
    bool ControlsPartReady();
    void LayChangedControls();
    // Whether controls that show something new have no good picture under
    // them to put back: the view draws its scene again under them.
    bool ControlsNeedScene();
    // The view's fractions of the GUI manager's free area.
    CRect GetRect() override;
    // Inside the border only.
    bool PointTest(CPoint const& pt) override;
    bool CanBeHit() override { return true; }
    bool GetMessageGenerator(CSMessageGenerator** out) override;
    bool OverPanel(CPoint const& pt) override;
    // A press starts a drag, and the view is the GUI manager's drag view
    // until the drag finishes: the paint box renders each stroke at once
    // while there is one.
    bool On_MouseDown(EMouseButton button, CPoint const& pt) override;
    bool On_MouseUp(CPoint const& pt) override;
    int GetViewType() override { return viewport; }

    virtual void SetupClipPlanes() {}
    virtual void PrepareForRender() = 0;
    virtual void RenderViewBase() = 0;
    virtual void RenderViewActive() = 0;
    virtual bool IsPersp() { return false; }
    virtual bool IsActiveTexture() { return false; }
    virtual bool Is3DView() { return false; }
    virtual void Init(int viewport) = 0;
    virtual CSMap2DView* Get2DMapView() { return nullptr; }
    // "Reset:View" starts the view afresh.
    void ExecuteAction(SString const& action, SString const& args) override;
    SString GetListenerID() const override { return ""; }

    void SetDimension(CVec4 const& rect) { dimension = rect; }
    // GetRect less its one-pixel border.
    CRect GetActiveRect();
    // Whether the view has an inside to draw in and pick from.
    bool HasArea();
    // Border, scissor, clears and clip planes, then the view's preparation.
    void PrepareForBaseActiveRender(bool clearTarget, bool clearDepth);
    void PrepareScreen(bool clearTarget, bool clearDepth);
    // Clears the inside of the border (flags 1 target, 2 depth).
    void ClearRect(bool target, bool depth, float z);
    void CleanUpScreen();
    // The one-pixel border, in palette colour 0.
    void RenderBorder();
    // Stencil masking of the inside, which no pass uses yet: drawing passes
    // where the stencil holds 1; the clear sets the stencil (and the target
    // and depth when asked) over the inside; the clean-up clears it to 0 and
    // lets every pixel pass again.
    void PrepareStencil();
    void ClearRectStencil(bool target, bool depth, float z, uint8_t stencil);
    void CleanUpStencil();
    // The four counters, labelled, in the middle of the inside's top rows.
    void RenderDebugCounters();
    // Whether this view may draw its scene in the current render: with a
    // focus view, only that one (and the views a paint stroke adds).
    bool MayDrawScene();
    // Whether the view may draw what changed in part of it in this render:
    // also when a focus view holds back its scene.
    bool MayDrawPart();
    // Whether the view's scene must be drawn again (its dirty-view bits),
    // and the mark that says so.
    bool IsSceneDirty() const;
    void MarkSceneDirty();
    // The scene passes: border, scissor, clears, base and active passes; the
    // picture is then kept for GUI passes. False for Fast Edit's active pass
    // alone, which clears nothing and keeps no picture.
    bool DrawScene(unsigned passes);
    // Puts back the kept picture of the view as its scene passes left it,
    // where the controls lie, adding the rectangles put back to restored;
    // false when there is none for the view's place.
    bool RestorePicture(SDamageRects* restored);
    // A part of what the views show (render/FrameDamage.h): whether this
    // view shows any of it, and the client pixels that can show it with the
    // view's own overlays where they were and are, added to the rectangles;
    // false when those cannot be bounded, and the view draws whole.
    virtual bool ShowsPart(SViewPart const& part);
    virtual bool PartPixels(SViewPart const& part, SDamageRects* pixels);
    // Whether the view has a part it shows still to draw.
    bool PartPending();
    // Whether the part's pixels cannot be drawn alone for the controls
    // beside them.
    bool PartMeetsControls(CRect const& pixels);
    // The scene passes inside the rectangles only, over the kept frame,
    // which holds the rest; no control meets them, or they are laid again
    // over a picture put back, into which the rectangles are then copied
    // (keep).
    void DrawScenePart(SDamageRects const& pixels, bool keep);
    // "?View:" and the view's name.
    SString ViewListener() const { return "?View:" + name; }
    // Makes this view the only one that redraws until the next full render.
    void Focus();
    // A tool row's drag is over: its command, its follow-up tool, no listener.
    void FinishToolRow(CToolDesc const& row);

    CVec4 dimension{0, 0, 1, 1};
    unsigned renderFrameCount = 0, baseCount = 0, activeCount = 0, guiCount = 0;
    // Parts drawn alone (DrawScenePart), which the three before count too.
    unsigned partCount = 0;
    // Whether the device's screen copy holds the view's picture, at that
    // place.
    bool pictureKept = false;
    CRect pictureRect{0, 0, 0, 0};
    // Where parts drew since the picture was kept: it is stale there.
    CRect pictureStale{0, 0, 0, 0};
    // Where the controls were laid last, each a pixel wider, in the inside.
    SDamageRects controlsLaid;
    // Each control as it was laid last: where (a pixel wider, in the view's
    // rectangle), what it showed, whether it showed.
    struct SControlShown {
        CRect rect = CRect(0, 0, 0, 0);
        uint64_t digest = 0;
        bool shown = false;
        bool operator==(SControlShown const& o) const
        {
            return rect == o.rect && digest == o.digest && shown == o.shown;
        }
    };
    std::vector<SControlShown> controlsShown;
    // What KeepPicture copies into the picture: all of it, or the parts
    // drawn into it.
    bool keepWhole = false;
    SDamageRects keepRects;
    long tool = 0;  // the tool resolved at drag start
    uint32_t clearedWord = 0;
    int viewport = 0;

protected:
    // Notes what the scene was drawn with, for a later part to be drawn
    // over it.
    virtual void NoteDrawnScene() {}
    // Whether a part's scene is kept inside its pixels by the depth (all of
    // it drawn with the depth test, the rest opaque), not by a scissor box.
    virtual bool PartClippedByDepth() { return false; }
    // The pixels of the part the scene passes draw now; empty when whole.
    CRect partBeingDrawn = CRect(0, 0, 0, 0);

private:
    // The pending part's pixels inside the view, added to the rectangles;
    // false when they cannot be bounded.
    bool PartInside(SDamageRects* rects);
    // Whether the rectangles would cost so nearly the whole scene that it
    // is drawn instead.
    bool CoversMost(SDamageRects const& rects);
    // Whether a GUI pass lays the view's controls (in Expert GUI only over
    // the view under the pointer).
    bool LaysControls();
    // Where the controls were laid last and go now, each a pixel wider.
    void AddControlRects(SDamageRects* rects);
    // The controls laid now: where and what (controlsLaid, controlsShown).
    void NoteControlsLaid();
    SControlShown ControlNow(long child);
    std::vector<SControlShown> ControlsNow();
    // Where controls show something else than they were laid with, and the
    // controls that meet those places, whole, with each control as it is now
    // when asked; false when the view has not laid them since its controls
    // came.
    bool ChangedControls(SDamageRects* rects, std::vector<SControlShown>* shownNow = nullptr);
    // With no kept picture to put back under the controls, the scene drawn
    // again where they were and go, with any part pending, and the view then
    // kept whole; false when that cannot be bounded.
    bool DrawUnderControls();
};

// ----------------------------------------------------------------------------
// The offset of the backdrop from the origin for a view; size grows for the
// perspective view.
CVec3 GetZOffset(int viewport, float& size, CVec3 const& a, CVec3 const& b);

class CS3DView : public CSView {
public:
    // Adds the centre, orbit and zoom buttons.
    CS3DView();

    void PrepareForRender() override;
    void RenderViewBase() override;
    void RenderViewActive() override;
    void SetupClipPlanes() override;
    bool Is3DView() override { return true; }
    int GetGUIRectType() override { return 3; }
    void Init(int) override {}
    // "Pan", "Orbit", "Zoom" and "Background"; the rest to the view base.
    void ExecuteAction(SString const& action, SString const& args) override;

    // Whether an orbit is undone when it ends.
    virtual bool ShouldResetOrbit() { return true; }
    void AnyDragStart() override;
    void AnyDragUpdate() override;
    void AnyDragFinish() override;
    void OnMouseWheel(float delta, CPoint const& point) override;
    void OnIdle() override;
    void OnKeyDown(unsigned key, CPoint const& point) override;
    void OnKeyUp(unsigned key, CPoint const& point) override;

    bool ShowsPart(SViewPart const& part) override;
    bool PartPixels(SViewPart const& part, SDamageRects* pixels) override;

    // The 3D point under the mouse (the drag's current point during a drag).
    bool GetPos3D(CVec3* out);
    bool GetPos3D(CVec3* out, CPoint const& point);
    // The 3D point under the mouse less lastPoint, which becomes the point.
    CVec3 Get3DOffset();
    void Update3DPoint();
    // From the eye towards the look-at point, unit length.
    CVec3 GetFreeDir();
    // Texture coordinates of the selected item under the mouse, sampled
    // about every 6 pixels since the last call (one sample when single).
    void Get2DPos(std::vector<CVec2>& list, bool single);
    // The camera's matrices for the view's place now, so a press picks
    // what the last frame showed even before that frame was drawn.
    virtual bool UpdateCamera();
    void RenderBackdrop(bool active);
    void ClipOff();
    void ClipOn();

    CCamera camera;
    CVec3 lastPoint{0, 0, 0};
    CVec2 orbitStart{0, 0};  // (pitch, yaw) when an orbit began
    bool keyOrbiting = false;
    long backgroundImage = -1;
    CPoint dragStartPoint{0, 0};
    // How far, in pixels along either axis, a curve drag has drawn from its
    // press point.
    long strokeReach = 0;

protected:
    CPoint MousePoint() const;
    // The ray from the eye through the point's 3D position.
    bool RayTo(CPoint const& point, CRay* ray);
    void SendZoom(float zoom, CPoint const& at);
    void WidgitStart();
    // The selected curve's point nearest the current ray, or -1.
    long CurvePointUnderMouse();
    void NoteDrawnScene() override;
    bool PartClippedByDepth() override { return true; }

private:
    // Where the visible items draw with the texels, with no backdrop
    // shown: a box of space and pixels; false when it cannot be bounded.
    bool TexturePart(SGLTexture const* texture, CRect const& texels, CBoundingBox* space, CRect* pixels);
    // Where a point lands in client pixels through the matrix; false behind
    // the eye.
    bool ScreenPoint(CMat4 const& m, CVec3 const& p, CVec2* out) const;
    // While a part is drawn, whether the item may draw in its pixels.
    bool MayShowInPart(CEditItem* item);
    // The items the scene shows; none without a scene.
    std::vector<CEditItem*> ShownItems();
    // Whether every shown item lies well past the near plane.
    bool AllItemsBeyondNearPlane();
    // The client pixels a box of space can land on; false when some of it
    // lies behind the eye.
    bool BoxPixels(CBoundingBox const& box, CRect* pixels);

    // The camera and overlays the scene was last drawn with.
    bool drawnCamera = false;
    CMat4 drawnView, drawnProjection;
    uint64_t drawnOverlays = 0;
    CBoundingBox drawnOverlayBox;
};

class CSPerspective3DView : public CS3DView {
public:
    CSPerspective3DView();
    bool IsPersp() override { return true; }
    bool ShouldResetOrbit() override { return false; }
    void Init(int viewport) override;
};

// Looks through the scene's items named "CAMERA", "LOOKAT" and "FOV".
class CSCamera3DView : public CS3DView {
public:
    CSCamera3DView();
    bool IsPersp() override { return true; }
    void Init(int viewport) override;
    void PrepareForRender() override;
    bool UpdateCamera() override;
};

class CSOrthogonal3DView : public CS3DView {
public:
    CSOrthogonal3DView();
    void Init(int viewport) override;
};

// ----------------------------------------------------------------------------
// UV space laid flat in a view: a centre and a zoom place the unit texture
// square.
class CS2DView : public CSView {
public:
    CS2DView();

    void PrepareForRender() override {}
    SString GetListenerID() const override { return ""; }
    // "Pan" and "Zoom"; the rest to the view base.
    void ExecuteAction(SString const& action, SString const& args) override;
    void AnyDragStart() override;
    void AnyDragUpdate() override;
    void AnyDragFinish() override;
    void OnMouseWheel(float delta, CPoint const& point) override;

    // The size on screen of the unit texture square.
    float Get2DDimension();
    CPoint GetViewCenter();
    // Where texture coordinate (0, 0) lies.
    CVec2 Get2DCenter();
    // The texture coordinate under a point, relative to the selected item's
    // texture window unless the paint box works on the Morva map.
    void Get2DPos(CVec2* out, CPoint const& point);
    CVec2 Get2DPos(CPoint const& point);
    CVec2 CurPos2D();

    CVec2 centre{0.5f, 0.5f};
    float zoom = 1.0f;
    CVec2 last2DPoint{0, 0};

protected:
    CPoint MousePoint() const;
    // The texture coordinate under a point by the placement alone.
    CVec2 RawPos(CPoint const& point);
    void SendZoom(float zoom, CPoint const& at);
};

// A texture map of the selected item, flat in UV space.
class CSMap2DView : public CS2DView {
public:
    CSMap2DView() = default;

    void SetupClipPlanes() override {}
    void RenderViewBase() override {}
    // The map, its texture window, the brush, then the 2D overlay lines and
    // the scratch curve of a 2D drawing.
    void RenderViewActive() override;
    bool IsActiveTexture() override;
    int GetGUIRectType() override { return 2; }
    CSMap2DView* Get2DMapView() override { return this; }
    void Init(int viewport) override;
    void AnyDragStart() override;
    void AnyDragUpdate() override;
    void AnyDragFinish() override;

    unsigned long mapKind = 7;

    // Whether the brush outline would now be drawn elsewhere or in another
    // size than the view last drew it: it follows the pointer.
    bool BrushMoved();
    // The client pixels the outline covers now.
    CRect BrushPixels();

    bool ShowsPart(SViewPart const& part) override;
    bool PartPixels(SViewPart const& part, SDamageRects* pixels) override;
    // A copy of the map it drew, with the same texels, took the map's place:
    // the picture it keeps shows the copy as it is.
    void MapCopied(SGLTexture const* map, SGLTexture const* copy);

protected:
    void NoteDrawnScene() override;

private:
    // The last point a paint drag sent; none before the drag's first.
    bool strokeSent = false;
    CVec2 strokeAt{0, 0};

    // What the map's pixels are drawn from: the placement, the map, the
    // texture window and the 2D overlay.
    struct SMapLook {
        CRect inside = CRect(0, 0, 0, 0);
        CVec2 origin{0, 0};
        float size = 0.0f;
        SGLTexture const* texture = nullptr;
        char const* missing = nullptr;  // why there is no map
        uint32_t width = 0, height = 0;
        CVec4 window{0, 0, 0, 0};
        bool morva = false, drawing = false;
        uint64_t lines = 0;
        bool operator==(SMapLook const& o) const;
    };
    SMapLook Look();
    bool drawnLookValid = false;
    SMapLook drawnLook;

    CPoint BrushCentre();
    float BrushRadius(float size);
    CPoint brushDrawnAt{0, 0};
    float brushDrawnRadius = 0.0f;
    // The selected item's map of this kind, or null and why not.
    SGLTexture* ShownTexture(char const** missing);
    void RenderTexture(CVec2 const& origin, float size);
    void RenderBrush(float size);
    void Setup2DCamera(CVec2 const& origin, float size);
};

// The width of the last map a map view drew; the brush outline's scale.
extern long g_tex_size;
