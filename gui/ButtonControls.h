// Clickable controls on panels: icon buttons, the check box, text buttons,
// the panel title-bar controls, tool buttons, the layer grid and the colour
// swatches. A control turns mouse gestures into command strings; it never
// changes application state itself.
#pragma once

#include "gui/MessageGenerator.h"
#include "gui/Panel.h"
#include "gui/Services.h"

// A panel that is a control (no behaviour of its own).
class CSControlPanel : public CSPanel {
public:
    CSControlPanel(SString const& name, CGUIRect* parent, CRect const& rect) : CSPanel(name, parent, rect) {}
    CSControlPanel(SString const& name, CGUIRect* parent) : CSPanel(name, parent) {}
};

// ----------------------------------------------------------------------------
// A button: a left release inside it is a click; releasing outside cancels.
class CSBaseButtonControl : public CSControlPanel, public CSMouseMessageGenerator {
public:
    CSBaseButtonControl(CGUIRect* parent, CRect const& rect) : CSControlPanel("", parent, rect) {}

    bool GetMessageGenerator(CSMessageGenerator** out) override;
    void LeftDragStart() override;
    void LeftDragUpdate() override;
    void LeftDragFinish() override;
    virtual void OnClick() {}
    virtual void OnRightClick() {}

    bool pressed = false;  // the left button is held inside
};

// ----------------------------------------------------------------------------
// An icon from the skin, with the pressed overlay while held.
class CSGUIButtonControl : public CSBaseButtonControl {
public:
    CSGUIButtonControl(CGUIRect* parent, CPoint const& position, CPoint const& iconCell, CPoint const& size);

    void Render() override;

    CPoint iconCell;
    CPoint iconSize;
};

// ----------------------------------------------------------------------------
class CSCheckButtonControl : public CSGUIButtonControl {
public:
    CSCheckButtonControl(CGUIRect* parent, CRect const& rect, bool* target);

    void Render() override;
    void OnClick() override;
    SString GetToolTip() override { return "Click to Toggle Check"; }

    bool* target;  // not owned
};

// ----------------------------------------------------------------------------
// A skinned button with a label; a click calls the callback with the argument.
class CSNamedButtonControl : public CSGUIButtonControl {
public:
    using Callback = void (*)(SString&);
    CSNamedButtonControl(CGUIRect* parent, CRect const& rect, SString const& label, SString const& argument,
                         Callback callback);

    void Render() override;
    void OnClick() override;
    SString GetToolTip() override { return "Button"; }

    SString label;
    SString argument;
    Callback callback;  // may be null
};

// ----------------------------------------------------------------------------
// The title bar's pin: a pinned panel stays shown when all panels are hidden.
class CSPanelPinControl : public CSGUIButtonControl {
public:
    explicit CSPanelPinControl(CGUIRect* parent);

    void Render() override;
    void OnClick() override;
    SString GetToolTip() override { return "Pin: Keep this panel visible"; }

    bool pinned = false;
};

// ----------------------------------------------------------------------------
// The title bar's hide button, at the parent's top-right corner.
class CSPanelHideControl : public CSGUIButtonControl {
public:
    explicit CSPanelHideControl(CGUIRect* parent);

    CRect GetRect() override;
    void OnClick() override;
    SString GetToolTip() override { return "Hide panel"; }
};

// ----------------------------------------------------------------------------
// The title bar's handle: dragging it moves the parent panel.
class CSPanelDragControl : public CSControlPanel, public CSMouseMessageGenerator {
public:
    explicit CSPanelDragControl(CGUIRect* parent);

    void Render() override;
    bool GetMessageGenerator(CSMessageGenerator** out) override;
    void LeftDragStart() override;
    void LeftDragUpdate() override;
    void LeftDragFinish() override;
    SString GetToolTip() override { return "Drag panel"; }
};

// ----------------------------------------------------------------------------
// Chooses one tool; framed while it is the tool the next drag runs.
class CSToolButton : public CSGUIButtonControl {
public:
    CSToolButton(E_TOOL tool, CGUIRect* parent, CPoint const& position, CPoint const& iconCell,
                 CPoint const& size);

    void Render() override;
    void AddShownValues(CShownValues& shown) override;
    void OnClick() override;
    SString GetToolTip() override;

    E_TOOL tool;
};

// ----------------------------------------------------------------------------
// The 32 layers, 8 a row: a left click shows or hides the layer under the
// pointer, a right release moves the selected item onto it.
class CSLayerButton : public CSBaseButtonControl {
public:
    CSLayerButton(CGUIRect* parent, CRect const& rect) : CSBaseButtonControl(parent, rect) {}

    void Render() override;
    void AddShownValues(CShownValues& shown) override;
    void OnClick() override;
    void RightDragFinish() override;
    SString GetToolTip() override;
    // The layer under a window point; points off the grid clamp to its edge.
    long OptionFromPos(CPoint const& p);
};

// ----------------------------------------------------------------------------
// A swatch of one of the paint box's colours; a click makes it the active one.
class CSColourButton : public CSBaseButtonControl {
public:
    CSColourButton(CGUIRect* parent, CPoint const& position, CPoint const& size, long colourId,
                   SString const& toolTip);

    void Render() override;
    void AddShownValues(CShownValues& shown) override;
    void OnClick() override;
    SString GetToolTip() override { return toolTip; }

    long colourId;  // APP_COLOUR_ID
    SString toolTip;
};

// ----------------------------------------------------------------------------
// The paint box's active colour in a sunken frame.
class CSActiveColourButton : public CSBaseButtonControl {
public:
    CSActiveColourButton(CGUIRect* parent, CPoint const& position, CPoint const& size);

    void Render() override;
    void AddShownValues(CShownValues& shown) override;
    SString GetToolTip() override;

    SString text;
};
