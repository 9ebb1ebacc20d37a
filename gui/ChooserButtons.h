// Buttons with a pop-up chooser grid: pressing and moving opens the grid,
// releasing over an option chooses it, releasing on the button clicks it.
// The GUI manager draws the open grid after every panel and asks it first.
#pragma once

#include "foundation/Vec.h"
#include "gui/ButtonControls.h"

class CSView;

class CSMultiButtonControl : public CSBaseButtonControl {
public:
    CSMultiButtonControl(CGUIRect* parent, CPoint const& position, CPoint const& size, CPoint const& gridDimension,
                         CPoint const& optionSize, long numOptions);

    virtual CPoint GetOptionSize() { return optionSize; }
    virtual CPoint GetChooserOffset();
    virtual CPoint GetOptionsDimension() { return gridDimension; }
    virtual long GetNumOptions() { return numOptions; }
    virtual bool InstantPopup() { return false; }
    // The grid's top-left, kept inside the window.
    virtual CPoint GetOptionChooserOrigin();
    virtual void RenderOpenOption(long index, CPoint const& at) = 0;
    virtual long GetBaseOption() = 0;
    virtual void RenderBaseOption(long index) = 0;
    virtual void OnClickOption(long index) = 0;
    virtual void OnClickButton() { OnClickOption(0); }
    using CSBaseButtonControl::GetToolTip;
    virtual SString GetToolTip(long) { return ""; }

    // The option under a window point, whether or not the grid is open.
    bool GetOptionAt(CPoint const& point, long* index);

    void Render() override { RenderBaseOption(GetBaseOption()); }
    void AddShownValues(CShownValues& shown) override;
    void RenderFloater() override;
    bool FindToolTip(CPoint const& pt, SString* out) override;
    void LeftDragStart() override;
    void LeftDragUpdate() override;
    void LeftDragFinish() override;
    void OnClick() override;
    SString GetToolTip() override { return "Multi Button"; }

    CPoint gridDimension;
    long numOptions;
    bool open = false;
    CPoint optionSize;
    long hovered = -1;
};

// Clamps a chooser of the given size into the window: past the right or
// bottom edge it moves back, and it never starts at a negative coordinate.
CPoint ClampChooserOrigin(CPoint origin, CSize const& size);

// ----------------------------------------------------------------------------
// A chooser drawn from skin icons, with an overlay marking it as one.
class CSMultiGUIButtonControl : public CSMultiButtonControl {
public:
    CSMultiGUIButtonControl(CGUIRect* parent, CPoint const& position, CPoint const& size, CPoint const& overlayCell,
                            CPoint const& gridDimension, CPoint const& optionSize, long numOptions);

    CPoint GetChooserOffset() override { return CPoint(0, 0); }
    SString GetToolTip() override { return "Multi GUIButton"; }

    CPoint iconSize;
    CPoint overlayCell;
};

// ----------------------------------------------------------------------------
// A set of tools in one button: it shows the set's current tool.
class CSMultiToolButton : public CSMultiGUIButtonControl {
public:
    CSMultiToolButton(E_TOOL const* tools, long count, CGUIRect* parent, CPoint const& position, CPoint const& size);
    ~CSMultiToolButton() override;

    bool InstantPopup() override { return true; }
    long GetBaseOption() override;
    void AddShownValues(CShownValues& shown) override;
    void RenderBaseOption(long index) override;
    void RenderOpenOption(long index, CPoint const& at) override;
    void OnClickOption(long index) override;
    SString GetToolTip() override;
    SString GetToolTip(long index) override;

    E_TOOL* tools;  // owned copy
    long count;

private:
    // The frame of tool index (current or selected), if any, around r.
    void RenderToolFrame(long index, CVec2 const& at, CVec2 const& size, bool selectedToo);
};

// ----------------------------------------------------------------------------
// The view layouts; option 0 toggles between one view and the last
// multi-view layout.
class CSMultiViewLayoutButton : public CSMultiGUIButtonControl {
public:
    CSMultiViewLayoutButton(CSView* view, CPoint const& position);

    long GetBaseOption() override;
    void RenderBaseOption(long index) override;
    void RenderOpenOption(long index, CPoint const& at) override;
    void OnClickOption(long index) override;
    SString GetToolTip() override { return "View Layout"; }

    CSView* view;
    // The last multi-view layout chosen, for the whole run (0: none yet).
    static long s_lastMultiLayout;
};

// ----------------------------------------------------------------------------
// The texture store's images for one map kind of the selected item's
// material; the right button loads a file into the paint box.
class CSMultiImageMapButton : public CSMultiButtonControl {
public:
    CSMultiImageMapButton(CGUIRect* parent, CPoint const& position, CPoint const& size, CPoint const& optionSize,
                          unsigned long mapKind);

    CPoint GetChooserOffset() override { return CPoint(8, 32); }
    CPoint GetOptionsDimension() override;
    // The grid's side for a number of images: trunc(sqrt(max(images, 8))) + 1.
    static long GridSide(long images);
    long GetNumOptions() override;
    long GetBaseOption() override;
    void RenderBaseOption(long index) override;
    // Its swatch marks a map saved to a file and the paint box's map; the
    // map's texels change it too, and it is drawn alone as they do.
    void AddShownValues(CShownValues& shown) override;
    bool AloneBounds(CRect* bounds) override;
    void RenderOpenOption(long index, CPoint const& at) override;
    void OnClickOption(long index) override;
    void OnClickButton() override;
    void RightDragFinish() override;
    SString GetToolTip() override { return "Multi Image Map Button"; }

    unsigned long mapKind;
};
