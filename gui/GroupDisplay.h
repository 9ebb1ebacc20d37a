// The groups tree: the scene's item hierarchy as an indented, scrollable
// list of names. A press selects, a right press opens or closes a group,
// dragging a name onto another row reparents the selected item, and Shift
// with a drag (or the wheel) scrolls. It only sends commands; the scene
// keeps the tree.
#pragma once

#include "gui/ButtonControls.h"

class CEditItem;
class CSceneTree;

class CSGroupDisplay : public CSControlPanel, public CSMouseMessageGenerator {
public:
    static constexpr long kRowHeight = 14;

    CSGroupDisplay(SString const& name, CGUIRect* parent, CRect const& rect);

    // Always reaches to four pixels above its panel's bottom.
    CRect GetRect() override;
    void Render() override;
    void AddShownValues(CShownValues& shown) override;
    bool GetMessageGenerator(CSMessageGenerator** out) override;
    SString GetToolTip() override { return ""; }

    // The item whose row holds the point; null between rows, past the list
    // and outside the control.
    CEditItem* FindItemAt(CPoint const& point);

    void LeftDragStart() override;
    void LeftDragUpdate() override;
    void LeftDragFinish() override;
    void RightDragStart() override;
    void OnMouseWheel(float amount, CPoint const& point) override;

    // The fade at the list's edges: the alpha byte of a row at that y.
    long AlphaAtY(long y);
    // A scroll offset moved to the nearest whole row.
    static long SnapScroll(long offset);

    // A left drag is moving an item (not scrolling).
    bool itemDragging = false;
    // The item under the pointer during that drag, or null.
    CEditItem* dropTarget = nullptr;
    // Pixels the list has scrolled up.
    long scrollOffset = 0;

private:
    // The rows' top and bottom limits; rows fade over 16 pixels past them.
    long TopLimit();
    long BottomLimit();
    void RenderRows(CSceneTree* root);
    // Calls shown(text, colour, at) for each row drawn, in order.
    template <class Shown>
    void ForEachShownRow(CSceneTree* root, Shown&& shown);
    bool ShiftHeld() const;
};
