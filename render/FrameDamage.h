// The frame: what one display step draws and shows, its rules in one place,
// each with where it is decided.
//
// How a frame works
// - The program keeps one picture of its window: the kept frame. Where the
//   present keeps the back buffer (a copy to the window) the back buffer is
//   that picture; elsewhere it is a framebuffer object the shell owns, shown
//   by drawing it to the back buffer before each present, where the context
//   offers one (else see below). What a swap leaves behind is never read.
// - A change never draws. It says what it changed: the passes of
//   render/FramePasses.h (DirtyGui), the views' dirty marks, or, when the
//   kept frame as a whole is no longer good, DamageWhole. The next idle step
//   renders once, into the kept frame.
// - In a render a view draws its scene only when it is marked; otherwise a
//   GUI pass puts its kept picture back and lays its controls over it
//   (ViewDraw). A view keeps that picture as it draws its scene, except on
//   a drag's steps: the copy would wait for the scene before the controls,
//   two passes of the rasteriser a step. A view with no good picture draws
//   its scene again only where its controls were and go (DrawUnderControls
//   in app/View.cpp), or whole where that cannot be bounded. A render takes
//   each view's steps for every view before the next (its scene, part or
//   picture; its picture kept; its controls), so the copies wait for the
//   rasteriser once a render (gui/GUIRectManager.cpp, Render). A floating
//   panel, chooser or dialog is drawn in the kept frame too: on the render
//   that shows one and the first after it went, the views put back their
//   whole pictures (NoteFloating).
// - Overlays (the menu strip with its open menus, the tooltip) are never
//   drawn into the kept frame. Each present lays them over it. A change to
//   one, its place or only what it shows (a highlight that moved), is one
//   call that asks for a present (SetOverlay), never for a render or a
//   scene, so an overlay costs its own drawing and nothing else.
// - A present happens only when something new is there to show: a render
//   since the last one that drew something, a changed overlay, or the window
//   uncovered. Uncovered pixels (another window over them went, with or
//   without a window manager) are put back from the kept frame (Exposed).
//   A render in which only views may draw and none did (a key-up that
//   changed nothing) joins the frame already shown.
// - Where the present copies to the window it copies only what changed: the
//   views that drew, the panels' parts, the overlays where they are and
//   where they were, and the strip, which every present draws anew
//   (ChangedPart). A render counts as drawing everywhere unless it says
//   that it drew only where it noted (OnlyViewsDraw); a GUI pass, floating
//   content or a whole redraw never says so.
// - A docked panel whose shown values changed (its own digest: a selection,
//   a new item's row, the tool) is drawn again whole with no GUI pass: the
//   render clears its rectangle and draws the docked panels inside it. So
//   is one holding a control whose picture changes on its own (a map's
//   thumbnail as the map is painted); whole, since multisampled the
//   renderer colours the pixels beside a part's left and bottom edges,
//   which the panel's own edges have nothing of (gui/GUIRectManager.cpp,
//   PanelParts). A floating panel that changed asks for the GUI pass, and
//   so does a panel that changed on a drag's steps, which draw its view
//   alone; thumbnails wait for the drag's end.
// - A view's controls are compared one by one with what they showed when
//   laid: with no GUI pass, those that changed (the activity a selection
//   names) are laid again over the view's picture put back under them, or,
//   with no good picture there (the view a drag ended in), over its scene
//   drawn again under them (app/View.cpp, ControlsPartReady,
//   ControlsNeedScene, LayChangedControls).
// - Where no frame is kept (swapped, with no framebuffer object to keep it
//   in), every swap leaves the back buffer undefined and the next render
//   draws whole: a present with nothing rendered since the last asks for
//   that render first (RenderBeforePresent).
// - A change to part of what the views show says where and marks no view
//   for it: boxes of world space its drawing lies in before and after
//   (DamageSpace; boxes apart stay apart, so a view redraws no scene between
//   them), the 3D overlays that may have changed with nothing else
//   (DamageOverlays), a texture's changed texels (DamageTexels), or a view's
//   own pixels (DamageViewPixels). Each view keeps what it has not drawn yet
//   (ViewPart); a focus view that holds one back asks for another render.
//   An item that comes or goes, joins or leaves the selection is such a
//   change where its box holds its drawing (the scene's DamageDrawing, in
//   scene/Scene.cpp: appended, selected, deselected, deleted; the undo
//   states that put items back or take them say so through it); an item
//   being made marks no view until the scene takes it (scene/EditMultiLine.cpp,
//   Rebuild). The select tool's state and picks, a stroke's curve going and
//   a selection's map are overlays and looks the views compare with what
//   they drew (app/ToolSelect.cpp, scene/EditCurve.cpp; app/View2D.cpp,
//   ShowsPart).
//   The render decides: a view that shows the part, may draw and is marked
//   for nothing else clears exactly the rectangles of the part's pixels,
//   with its own overlays where they were and are, and draws its scene
//   there alone; the kept frame holds the rest. Under a GUI pass, or where
//   the part meets its controls, it does so over its kept picture put back
//   in the bands that hold the controls, and the rectangles are copied into
//   the picture before its controls are laid again (PartControls). Only the
//   part's pixels, and the bands put back, count as drawn, and, with no GUI
//   pass, only they are presented.
// - When a part is not enough, each rule where it is decided:
//   - The change is no part: a paint stroke that changed more than one map,
//     or the Morva or warp map (the shape follows it), marks the views, and
//     so does the bump map's refresh (mesh/ImagePaintBox.cpp,
//     PerStrokeAction); so does a warp on a posed mesh, on one whose shape
//     fails to build or changes its point count, or that moves a point to
//     no number (mesh/QMeshRebuild.cpp, RebuildMoved); so does an item whose
//     box does not hold its drawing (not a curve or mesh item, posed, a box
//     that is no number: CEditItem::DrawnSpace) coming, going or changing
//     the selection. A mirrored item's part holds its copy's box too
//     (CEditItem::WithMirroredCopy).
//   - The part holds more than it can: a box of space that is no number, or
//     texels of more than kTextures textures (render/FrameDamage.cpp).
//   - The view is marked (ViewDraw, in render/FrameDamage.cpp). Floating
//     content asks for a GUI pass; a GUI pass that finds the picture stale
//     where it would put it back draws the scene under the controls, as
//     with no picture (app/View.cpp, RestorePicture).
//   - A focus view holds the view's scene back: the view still draws a
//     part in the same render (MayDrawPart), unless a script plays; a part
//     that is not enough waits, and another render is asked for
//     (app/View.cpp, MayDrawScene; CMorvaApp::RenderImmediate).
//   - The view cannot bound it in pixels (PartPixels). A 3D view
//     (app/View3D.cpp): a camera other than the one it drew with, the
//     Camera view's too when the items it follows move; a backdrop shown
//     (drawn without depth); an item near or behind the near plane; a
//     texture drawn by an item whose box does not hold its drawing; overlays
//     that blend, or that moved with a box that is no number; a box partly
//     behind the eye. Maps drawn by the normals, and triangles that cannot
//     be placed, take the item's whole box, with its mirrored copy. A map
//     view (app/View2D.cpp): placed, windowed, mapped or overlaid otherwise
//     than drawn (the selection changed its map), a curve being drawn over
//     it, or no map (its captions blend); texels on an edge reach across
//     the map.
//   - The part's pixels, drawn alone, meet a visible control's rectangle
//     grown by a pixel (multisampled, a control colours the column along its
//     right edge), or the clear colour is not opaque (app/View.cpp,
//     PartMeetsControls, PartInside).
//   - The part would cost nearly what the whole scene costs (app/View.cpp,
//     CoversMost: a share for each rectangle's scene passes and one for its
//     pixels, measured by bench/viewparts_bench.cpp; past 0.8 of the whole,
//     about 94% of the view in one rectangle or half of it in eight, the
//     whole scene is drawn and keeps a fresh picture).
//   Each but the wait and the stale picture draws the whole view; a part
//   outside the view's inside draws nothing.
// - The whole window is drawn again only when the kept frame is not good:
//   the first frame, a size change, the window shown again, a request of
//   the present that failed. The present that shows such a frame traces
//   "Window: drawn whole" (MORVA_TRACE_FRAMES).
// - A size change reaches the driver before anything is drawn at it: where
//   the present copies, the driver reads the window's size only when told,
//   and a copy at a size it has not taken would land low or past its buffer.
//   Until it holds the window's size, a present swaps instead. Where the
//   present swaps, the driver takes the size at its first draw after a
//   swap: nothing draws into the back buffer between a swap and the next
//   present, a test's trash included, so that draw is the present's own,
//   made once the shell heard of the size (platform/FramePresent.cpp).
// - Before the program blocks on a question or a file panel, open menus close
//   and the tip goes, and the window is presented if it does not show all
//   the frame holds (an overlay gone, a render not shown yet); a kept frame
//   that is not good (nothing drawn yet, as behind the start-up document's
//   message, or a whole redraw pending) is drawn whole first, so the window
//   never shows what it held before behind a question. After the wait it is
//   presented again, all of it, by the present of the step that asked:
//   AfterBlocking asks for a present and counts the window as exposed whole,
//   and that step's render (the change the answer made) comes before its
//   present, so the step pays one present (BeforeBlocking, AfterBlocking;
//   the shell draws and shows, platform/GLUTShell.cpp).
#pragma once

#include "foundation/Vec.h"
#include "foundation/WinGeometry.h"
#include "render/FramePasses.h"

#include <functional>

class SGLTexture;

// The overlays a present lays over the kept frame.
enum class EOverlay { Menus, Tip, Count };

// Where the window changed: a few rectangles, apart from one another; one
// that overlaps another joins it, and past kMost the two whose join adds
// least are joined.
struct SDamageRects {
    static constexpr int kMost = 8;
    int count = 0;
    CRect rect[kMost];

    void Add(CRect const& r);
    CRect Bounds() const;
};

// What changed in part of what a view shows since it last drew.
struct SViewPart {
    static constexpr int kTextures = 4;
    // Items far apart (a new one and the selection before it) keep a box
    // each: one box round both would redraw the scene between them.
    static constexpr int kBoxes = 4;
    // More than it can hold: the whole view.
    bool unbounded = false;
    // Boxes of world space, lo to hi; one that meets another joins it, and
    // past kBoxes the two whose join grows least are joined.
    int boxes = 0;
    CVec3 lo[kBoxes], hi[kBoxes];
    // The views' overlays may have changed with nothing else (the select
    // tool's state, a stroke's curve gone): each compares them with what it
    // drew.
    bool overlays = false;
    // Texels (left, top, right, bottom) of a few textures.
    int textures = 0;
    SGLTexture const* texture[kTextures] = {};
    CRect texels[kTextures] = {};
    // The view's own pixels, in client pixels.
    CRect pixels = CRect(0, 0, 0, 0);

    bool Any() const { return unbounded || boxes > 0 || overlays || textures > 0 || !IsRectEmpty(&pixels); }
};

class CFrameDamage {
public:
    // -- the whole window ----------------------------------------------------
    // The kept frame is not good: the next render draws every view's scene,
    // the GUI and the panels.
    void DamageWhole();
    // Whether a whole redraw waits for the render to apply it; asking clears
    // it and counts the render as whole until it is shown.
    bool TakeWhole();
    bool WholePending() const { return m_whole; }

    // -- what a view draws in a render ---------------------------------------
    enum class EViewDraw { Nothing, Controls, Part, PartControls, Scene };
    // A view draws its scene when marked and not held back by a focus view.
    // A part it shows it draws alone; with a GUI pass it draws it under its
    // controls (PartControls), and with no part it lays only its controls
    // (Controls): over its kept picture put back, or where none is good over
    // its scene drawn again where they were and go, or over the whole scene
    // where that cannot be bounded (app/View.cpp). Held back, it still draws
    // a part where it may (a drag's other views follow the drag's parts in
    // its own render, not a frame later).
    static EViewDraw ViewDraw(bool sceneMarked, bool mayDrawScene, bool mayDrawPart, unsigned long passes,
                              bool partShown);

    // -- parts of what the views show ----------------------------------------
    // Views are numbered below kViews; every view gets the space and texels.
    static constexpr int kViews = 16;
    void DamageSpace(CVec3 const& lo, CVec3 const& hi);
    // The 3D overlays may have changed: each view compares them with what
    // it drew, and draws where they were and are.
    void DamageOverlays();
    void DamageTexels(SGLTexture const* texture, CRect const& texels);
    void DamageViewPixels(int view, CRect const& clientRect);
    // What the view has not drawn yet; taking it forgets it.
    SViewPart const& ViewPart(int view) const;
    void TakeViewPart(int view);
    // Whether the views put back their whole pictures in this render, not
    // only the bands under their controls; called once a render with whether
    // floating content shows in it. True asks for a GUI pass as well.
    bool NoteFloating(bool shownNow);
    bool FloatingCovers() const { return m_floatingCovers; }

    // -- renders and presents -------------------------------------------------
    // A render drew into the kept frame; a view drew its scene in one.
    void NoteRender();
    void NoteSceneDrawn() { ++m_scenes; }
    void NotePartDrawn() { ++m_parts; }
    // A render since the last present drew something.
    bool HasUnshownRender() const;
    bool NeedsPresent() const { return HasUnshownRender() || m_presentAsked; }
    // Whether the frame must be rendered before the present it needs, where
    // the present keeps no frame between swaps.
    bool RenderBeforePresent(bool frameKept) const { return !frameKept && NeedsPresent() && !HasUnshownRender(); }
    // The frame reached the window; true when it showed a whole redraw.
    bool NotePresented();
    unsigned long Renders() const { return m_renders; }
    unsigned long Scenes() const { return m_scenes; }
    unsigned long Parts() const { return m_parts; }
    unsigned long Presents() const { return m_presents; }

    // -- what a present shows -------------------------------------------------
    // This render draws only inside the views and the panels' parts, each of
    // which says where (NoteDrawn, in client pixels); without it a render
    // draws everywhere.
    void OnlyViewsDraw() { m_renderEverywhere = false; }
    void NoteDrawn(CRect const& clientRect);
    // Where the window changed since the last present, in window pixels (the
    // client area starts `clientTop` rows down, below the strip): false when
    // it must be shown whole. The strip and open overlays are always in it,
    // as a highlight may have moved.
    bool ChangedPart(long windowWidth, long clientTop, SDamageRects* windowRects) const;

    // -- overlays -------------------------------------------------------------
    // Where an overlay lies now in window pixels (the strip's rows on top);
    // an empty rectangle when it is gone. Every call is a change: it asks for
    // a present, where the overlay was included.
    void SetOverlay(EOverlay overlay, CRect const& rect);
    CRect OverlayRect(EOverlay overlay) const { return m_overlays[int(overlay)]; }

    // The window system lost these window pixels (a window over them went):
    // the next present puts them back from the kept frame.
    void Exposed(CRect const& windowRect);

    // -- blocking -------------------------------------------------------------
    // What shows the window with nothing over it before a wait; the shell
    // sets it once its window exists. Without one blocking shows nothing.
    void SetShowForBlocking(std::function<void()> show) { m_showForBlocking = std::move(show); }
    void BeforeBlocking();
    // The next present shows the window whole; the step goes on to render.
    void AfterBlocking();

    // Forgets everything (tests).
    void Reset() { *this = CFrameDamage(); }

private:
    bool m_whole = false;
    bool m_wholeUnshown = false;
    bool m_floatingShown = false, m_floatingCovers = true;
    bool m_presentAsked = false;
    // Since the last present: renders before this one drew everywhere; this
    // one does (until it says otherwise); a wait may have left anything over
    // the window; where views drew (client pixels); where overlays were or
    // went (window pixels).
    bool m_drawnEverywhere = false, m_renderEverywhere = false, m_waited = false;
    SDamageRects m_drawn;
    // CRect's own constructor leaves its edges unset.
    CRect m_overlaysMoved = CRect(0, 0, 0, 0);
    SDamageRects m_exposed;
    unsigned long m_renders = 0, m_scenes = 0, m_parts = 0, m_presents = 0;
    SViewPart m_viewParts[kViews];
    CRect m_overlays[int(EOverlay::Count)] = {CRect(0, 0, 0, 0), CRect(0, 0, 0, 0)};
    static_assert(int(EOverlay::Count) == 2, "every overlay starts gone");
    std::function<void()> m_showForBlocking;
};

// The program's one frame.
extern CFrameDamage gFrame;
