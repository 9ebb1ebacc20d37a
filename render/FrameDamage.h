// The frame: what one display step draws, and the one place that decides it.
//
// How a frame works
// - The program keeps one picture of its window: the kept frame. Where the
//   present keeps the back buffer (a copy to the window) the back buffer is
//   that picture; elsewhere it is a framebuffer object the shell owns, shown
//   by drawing it to the back buffer before each present. What a swap leaves
//   behind is never read.
// - A change never draws. It says what it changed: the passes of
//   render/FramePasses.h (DirtyGui), the views' dirty marks, or, when the
//   kept frame as a whole is no longer good, DamageWhole. The next idle step
//   renders once, into the kept frame.
// - In a render a view draws its scene only when it is marked; otherwise a
//   GUI pass puts its kept picture back and lays its controls over it
//   (ViewDraw). A floating panel, chooser or dialog is drawn in the kept
//   frame too: on the render that shows one and the first after it went,
//   the views put back their whole pictures (NoteFloating).
// - Overlays (the menu strip with its open menus, the tooltip) are never
//   drawn into the kept frame. Each present lays them over it; changing one
//   asks for a present (SetOverlay), never for a render or a scene, so an
//   overlay costs its own drawing and nothing else.
// - A present happens only when something new is there to show: a render
//   since the last one, a changed overlay, or the window uncovered.
// - Where the present copies to the window it copies only what changed: the
//   views that drew, and the overlays where they are and where they were.
//   A render counts as drawing everywhere unless it says that only views
//   drew in it (OnlyViewsDraw); a GUI pass, floating content or a whole
//   redraw never says so.
// - The whole window is drawn again only when the kept frame is not good:
//   the first frame, a size change, the window shown again. The present that
//   shows such a frame traces "Window: drawn whole" (MORVA_TRACE_FRAMES).
// - Before the program blocks on a question or a file panel, open menus close
//   and the window is presented with nothing left over it; after the wait it
//   is presented again (BeforeBlocking, AfterBlocking).
#pragma once

#include "foundation/WinGeometry.h"
#include "render/FramePasses.h"

#include <functional>

// The overlays a present lays over the kept frame.
enum class EOverlay { Menus, Tip, Count };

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
    enum class EViewDraw { Nothing, Controls, Scene };
    // A view draws its scene when marked and not held back by a focus view,
    // or when a GUI pass finds no good kept picture to lay its controls over.
    static EViewDraw ViewDraw(bool sceneMarked, bool mayDrawScene, bool pictureGood, unsigned long passes);
    // Whether the views put back their whole pictures in this render, not
    // only the bands under their controls; called once a render with whether
    // floating content shows in it. True asks for a GUI pass as well.
    bool NoteFloating(bool shownNow);
    bool FloatingCovers() const { return m_floatingCovers; }

    // -- renders and presents -------------------------------------------------
    // A render drew into the kept frame; a view drew its scene in one.
    void NoteRender();
    void NoteSceneDrawn() { ++m_scenes; }
    // The window must be shown again with nothing new rendered (uncovered).
    void AskPresent() { m_presentAsked = true; }
    bool HasUnshownRender() const { return m_unshownRenders > 0; }
    bool NeedsPresent() const { return m_unshownRenders > 0 || m_presentAsked; }
    // The frame reached the window; true when it showed a whole redraw.
    bool NotePresented();
    unsigned long Renders() const { return m_renders; }
    unsigned long Scenes() const { return m_scenes; }
    unsigned long Presents() const { return m_presents; }

    // -- what a present shows -------------------------------------------------
    // This render draws only inside the views, each of which says where
    // (NoteDrawn, in client pixels); without it a render draws everywhere.
    void OnlyViewsDraw() { m_renderEverywhere = false; }
    void NoteDrawn(CRect const& clientRect);
    // Where the window changed since the last present, in window pixels (the
    // client area starts `clientTop` rows down): false when it must be shown
    // whole. Open overlays are always in it, as a highlight may have moved.
    bool ChangedPart(long clientTop, CRect* windowRect) const;

    // -- overlays -------------------------------------------------------------
    // Where an overlay lies now in window pixels (the strip's rows on top);
    // an empty rectangle when it is gone. A change asks for a present.
    void SetOverlay(EOverlay overlay, CRect const& rect);
    CRect OverlayRect(EOverlay overlay) const { return m_overlays[int(overlay)]; }

    // -- blocking -------------------------------------------------------------
    // What shows the window with nothing over it; the shell sets it once its
    // window exists. Without one blocking shows nothing.
    void SetShowForBlocking(std::function<void(bool before)> show) { m_showForBlocking = std::move(show); }
    void BeforeBlocking();
    void AfterBlocking();

    // Forgets everything (tests).
    void Reset() { *this = CFrameDamage(); }

private:
    bool m_whole = false;
    bool m_wholeUnshown = false;
    bool m_floatingShown = false, m_floatingCovers = true;
    int m_unshownRenders = 0;
    bool m_presentAsked = false;
    // Since the last present: renders before this one drew everywhere; this
    // one does (until it says otherwise); where views drew (client pixels);
    // where overlays were or went (window pixels).
    bool m_drawnEverywhere = false, m_renderEverywhere = false;
    CRect m_drawn = {}, m_overlaysMoved = {};
    unsigned long m_renders = 0, m_scenes = 0, m_presents = 0;
    CRect m_overlays[int(EOverlay::Count)] = {};
    std::function<void(bool)> m_showForBlocking;
};

// The program's one frame.
extern CFrameDamage gFrame;
