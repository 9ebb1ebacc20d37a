// Text menus: a button showing a text that opens a list of text options;
// releasing over a valid option sends its command. The views' menus, the
// view-type, colour-type, tool, layer and object-options menus.
#pragma once

#include "gui/ChooserButtons.h"
#include "render/GLDevice.h"

class CSView;

// Menu row kinds.
enum : unsigned long {
    MENU_SAVE_SELECTION = 1,  // save the selection for undo first; needs one
    MENU_3D_ONLY = 2,         // valid only in a 3D view
    MENU_VIEW_LISTENER = 4,   // the owning view becomes the active listener first
    MENU_PAINT_LISTENER = 8,  // the paint box becomes the active listener first
};

struct CMenuOption {
    unsigned long kind;
    SString label;    // "-..." draws a separator
    SString command;  // empty: the row is invalid
};

class CSTextMenuControl : public CSMultiButtonControl {
public:
    CSTextMenuControl(CGUIRect* parent, CPoint const& pos, CPoint const& size, CMenuOption* options, long count,
                      SString const& baseText);

    CPoint GetOptionSize() override { return CPoint(160, 18); }
    CPoint GetOptionsDimension() override { return CPoint(1, GetNumOptions()); }
    long GetNumOptions() override { return optionCount; }
    CPoint GetChooserOffset() override;
    bool InstantPopup() override { return true; }
    CPoint GetOptionChooserOrigin() override;
    void RenderOpenOption(long index, CPoint const& at) override;
    long GetBaseOption() override { return 0; }
    void RenderBaseOption(long index) override;
    void AddShownValues(CShownValues& shown) override;
    void OnClickOption(long index) override;
    void OnClickButton() override {}
    void RenderFloater() override;
    SString GetToolTip() override { return "Activity Menu"; }
    using CSMultiButtonControl::GetToolTip;

    virtual SString GetBaseText() { return baseText; }
    virtual SString GetOptionText(long index);
    virtual bool GetOptionValid(long index);
    virtual void OnChooseOption(long index);
    virtual D3DCOLOR GetMenuBackgroundColour();
    virtual D3DCOLOR GetMenuBorderColour();
    virtual D3DCOLOR GetMenuButtonTextColour();
    virtual D3DCOLOR GetMenuButtonTextShadowColour();
    virtual D3DCOLOR GetMenuOptionTextColour();
    virtual D3DCOLOR GetMenuActiveOptionColour();
    virtual D3DCOLOR GetMenuInvalidOptionColour();

    // The chooser's size with its frame, clamped into the window from origin.
    CPoint ClampedChooser(CPoint origin);
    // Row i, or null outside the rows.
    CMenuOption const* Row(long index) const;

    CMenuOption* options;  // not owned
    long optionCount;
    SString baseText;
};

// ----------------------------------------------------------------------------
// A view's own menu: its rows may address the view or the paint box.
class CSViewMenuControl : public CSTextMenuControl {
public:
    CSViewMenuControl(CSView* owner, CPoint const& pos, CPoint const& size, CMenuOption* options, long count,
                      SString const& title);

    SString GetBaseText() override;
    bool GetOptionValid(long index) override;
    void OnChooseOption(long index) override;
    D3DCOLOR GetMenuButtonTextColour() override;
    D3DCOLOR GetMenuButtonTextShadowColour() override;

    CSView* owner;
};

// ----------------------------------------------------------------------------
// One activity's menu at the view's bottom right, shown while the activity
// is current, opening upward.
class CSViewActivityMenuControl : public CSViewMenuControl {
public:
    CSViewActivityMenuControl(CSView* owner, long activity, CPoint const& pos, CPoint const& size,
                              CMenuOption* options, long count, SString const& title);

    SString GetBaseText() override;
    CRect GetRect() override;
    bool IsHidden() override;
    CPoint GetOptionChooserOrigin() override;

    long activity;
};

// ----------------------------------------------------------------------------
// Which view this view shows, among views first to last.
class CSMultiViewTypeButton : public CSTextMenuControl {
public:
    CSMultiViewTypeButton(CSView* owner, CPoint const& pos, SString const& baseText, long first, long last);

    CRect GetRect() override;
    long GetBaseOption() override;
    SString GetOptionText(long index) override;
    bool GetOptionValid(long) override { return true; }
    void OnChooseOption(long index) override;
    D3DCOLOR GetMenuButtonTextColour() override;
    D3DCOLOR GetMenuButtonTextShadowColour() override;
    SString GetToolTip() override { return "Viewport Type"; }

    CSView* owner;
    long first, last;
};

// ----------------------------------------------------------------------------
class CSMultiColourTypeButton : public CSTextMenuControl {
public:
    CSMultiColourTypeButton(CGUIRect* parent, CPoint const& pos);

    SString GetBaseText() override;
    long GetBaseOption() override;
    SString GetOptionText(long index) override;
    bool GetOptionValid(long) override { return true; }
    void OnChooseOption(long index) override;
    SString GetToolTip() override { return "Colour Type"; }
};

// ----------------------------------------------------------------------------
// The current tool's twelve variants: three mouse buttons by four modifier
// states.
class CSToolTextMenuControl : public CSTextMenuControl {
public:
    CSToolTextMenuControl(CGUIRect* parent, CPoint const& pos, CPoint const& size);

    CPoint GetOptionSize() override { return CPoint(200, 18); }
    SString GetBaseText() override;
    SString GetOptionText(long index) override;
    bool GetOptionValid(long) override { return true; }
    void OnChooseOption(long index) override;
    void RenderBaseOption(long index) override;
    void RenderOpenOption(long index, CPoint const& at) override;
    SString GetToolTip() override { return "Tool Menu"; }

    // The tool row option i stands for, from the current tool.
    static E_TOOL ToolFromOption(long index);
};

// ----------------------------------------------------------------------------
// The 32 layers, 8 a row.
class CSMultiLayerButton : public CSTextMenuControl {
public:
    CSMultiLayerButton(CGUIRect* parent, CPoint const& pos, CPoint const& size);

    CPoint GetOptionSize() override { return CPoint(24, 16); }
    CPoint GetOptionsDimension() override { return CPoint(8, 4); }
    long GetBaseOption() override;
    SString GetBaseText() override { return GetOptionText(GetBaseOption()); }
    SString GetOptionText(long index) override;
    bool GetOptionValid(long) override { return true; }
    void OnChooseOption(long index) override;
    SString GetToolTip() override { return "Layer"; }
};

class CSMultiShowLayerButton : public CSMultiLayerButton {
public:
    CSMultiShowLayerButton(CGUIRect* parent, CPoint const& pos);

    SString GetBaseText() override { return "Show"; }
    bool GetOptionValid(long index) override;
    void OnChooseOption(long index) override;
};

class CSMultiHideLayerButton : public CSMultiLayerButton {
public:
    CSMultiHideLayerButton(CGUIRect* parent, CPoint const& pos);

    SString GetBaseText() override { return "Hide"; }
    bool GetOptionValid(long index) override;
    void OnChooseOption(long index) override;
};

// ----------------------------------------------------------------------------
// The selected item's render options (fog, glow, double sided, skinned,
// capped ends), each toggled by its row.
class CSObjectOptionsMenu : public CSTextMenuControl {
public:
    CSObjectOptionsMenu(CGUIRect* parent, CPoint const& pos, CPoint const& size);

    SString GetBaseText() override;
    SString GetOptionText(long index) override;
    bool GetOptionValid(long index) override;
    void OnChooseOption(long index) override;
    SString GetToolTip() override { return "Object Render Options"; }
};
