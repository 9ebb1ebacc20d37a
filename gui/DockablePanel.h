// CSDockablePanel: a tool window with a title bar that snaps to a window
// edge when dragged past it and stacks along that edge. It is a listener
// named after itself, so its title bar, the GUI manager and scripts move,
// pin and hide it with the same words.
#pragma once

#include "gui/Panel.h"
#include "scene/MessageListener.h"

class CSPanelPinControl;

class CSDockablePanel : public CSPanel, public CSMessageListener {
public:
    CSDockablePanel(SString const& name, CGUIRect* parent);

    // Docked panels draw only in a GUI pass; floating ones always.
    void Render() override;
    // The dynamic rect, unless the panel sits inside a parent.
    CRect GetRect() override;
    // Pinned panels stay visible when the GUI manager hides all.
    bool IsHidden() override;
    SString GetToolTip() override { return ""; }

    // "Move", "SetPos", "Pin", "Hide" and their "START"/"END".
    void ExecuteAction(SString const& action, SString const& data) override;
    SString GetListenerID() const override { return name; }
    // Each panel docks by its allowed sides.
    virtual void RunDockBehaviour() = 0;

    // The side (1 left, 4 top, 2 right, 8 bottom, tested in that order) the
    // rect has been dragged past, or floating.
    void TryDocking(unsigned long allowed);
    // Places the panel in the free area and shrinks it; stackY and lastSide
    // hold the left and right edges' next y and last panel.
    void UpdateDynamicRect(CRect* free, long* stackY, CSDockablePanel** lastSide);
    // The panel reaches the window's bottom.
    void Stretch();
    bool IsPinned() const;

    CRect dynamicRect{0, 0, 0, 0};
    CSPanelPinControl* pinControl = nullptr;  // owned by the children

private:
    // Keeps enough of the title bar inside the window to grab it again.
    void KeepReachable();
};

// The position of slot i in the tool panel's six-column grid.
CPoint ToolPosFromVal(long i);
