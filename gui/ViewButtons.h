// A 3D view's navigation buttons: orbit and zoom by dragging, centre on the
// selection by pressing. Each sits at an offset from its view's corner and
// talks to the view's listener "?View:" + its name.
#pragma once

#include "gui/ButtonControls.h"

class CS3DView;

class CSViewNavigationButton : public CSGUIButtonControl {
public:
    CSViewNavigationButton(CS3DView* view, CPoint const& position, CPoint const& iconCell, CPoint const& size);

    // The view's active rect offset by the button's own rect.
    CRect GetRect() override;

    CS3DView* view;

protected:
    // Binds the view's listener; false without a view or a router.
    bool TalkToView();
    void RedrawOnlyTheView();
};

// ----------------------------------------------------------------------------
class CSOrbitButton : public CSViewNavigationButton {
public:
    using CSViewNavigationButton::CSViewNavigationButton;

    void LeftDragStart() override;
    void LeftDragUpdate() override;
    void LeftDragFinish() override;
    SString GetToolTip() override { return "Orbit Control"; }
};

// ----------------------------------------------------------------------------
class CSZoomButton : public CSViewNavigationButton {
public:
    using CSViewNavigationButton::CSViewNavigationButton;

    void LeftDragStart() override;
    void LeftDragUpdate() override;
    void LeftDragFinish() override;
    SString GetToolTip() override { return "Zoom Control"; }

    // One drag step's factor: grows while the pointer moves down or left,
    // shrinks while it moves up or right, and never reaches zero.
    static float ZoomStep(CPoint const& delta);
};

// ----------------------------------------------------------------------------
class CSCenterButton : public CSViewNavigationButton {
public:
    using CSViewNavigationButton::CSViewNavigationButton;

    // On the press: the view pans to the selected item's centre (with
    // nothing selected, the centre of all that the views show; with nothing
    // there, the origin), zooms out until it is all in view and zooms in on
    // one that would show as a speck.
    void LeftDragStart() override;
    void LeftDragUpdate() override {}
    void LeftDragFinish() override {}
    SString GetToolTip() override { return "Center on Selected Object"; }
};
