/*
 * Turns mouse gestures on panel controls into commands and draws those controls from skin cells.
 * The base button carries one flag, pressed, through the start, update and finish of a left drag,
 * and calls the virtual OnClick only when the release point lies inside. Clicks mostly leave as
 * command text, but the check box flips a bool it was given and the named button calls a callback.
 * The tool, layer and colour controls draw state held elsewhere and report the same state in
 * AddShownValues, so a change to what Render reads belongs in both. The global managers may be
 * null, and each control then falls back to a plain default.
 */
#include "gui/ButtonControls.h"

#include "gui/ControlSupport.h"
#include "gui/DockablePanel.h"
#include "gui/GUIRectManager.h"
#include "gui/GUIRenderPrimitives.h"
#include "gui/Services.h"
#include "gui/WindowsGUI.h"
#include "render/FramePasses.h"
#include "scene/EditItem.h"
#include "scene/MessageRouter.h"
#include "scene/Scene.h"

#include <algorithm>
#include <cmath>

namespace {

// Skin cells the buttons draw (column, row of their grid).
const CPoint kPressedCell(1, 7);        // darkens a held button, in its own grid
const CPoint kCheckOffCell(3, 13), kCheckOnCell(4, 13);
const CPoint kPinnedCell(3, 5), kUnpinnedCell(1, 5);
const CPoint kHideCell(1, 3), kDragCell(0, 3);
const CPoint kPanelCell(1, 1);          // of the 32-texel grid
const CPoint kCurrentToolCell(1, 5);    // the frame around the tool a drag runs
const CPoint kInnerFrameCell(1, 2);     // sunken frame, 16-texel grid
const CPoint kSmallIcon(16, 16), kPanelCellSize(32, 32);
// The check box sits three pixels above its row, level with the label text.
constexpr long kCheckLift = 3;
// A named button's label starts past the button's rounded left end.
constexpr float kLabelInsetX = 24.0f, kLabelInsetY = 6.0f;
// The tool frame stands two pixels outside the button.
constexpr long kToolFrameOut = 2;
// Title-bar controls are 16 pixels square.
constexpr long kTitleControl = 16;
// A title-bar drag puts the panel's corner this far above-left of the pointer.
const CPoint kDragGrip(6, 6);
// The layer grid: 8 layers a row, 4 rows, inside a 4-pixel sunken frame.
constexpr long kLayerColumns = 8, kLayerRows = 4, kLayerInset = 4;
// Colours are 0xAARRGGBB: a shown layer is white at alpha 0x66, 102 of 255 or 40 per cent, and a
// hidden one black at 0x88, about 53 per cent.
constexpr D3DCOLOR kLayerShown = 0x66FFFFFF, kLayerHidden = 0x88000000;
constexpr D3DCOLOR kLayerSelectedBar = 0xFFFFFFFF, kLayerUsedBar = 0xF0FFFFFF;
// Colour swatch frames: light when the swatch is the active colour.
constexpr D3DCOLOR kActiveFrameTop = 0xFFFFFFFF, kActiveFrameBottom = 0xFF888888;
constexpr D3DCOLOR kFrameTop = 0xFF000000, kFrameBottom = 0xFF444444;
// ORed into the paint box's colours to force full alpha: 0x00336699 becomes 0xFF336699.
constexpr D3DCOLOR kOpaque = 0xFF000000;
// Each layer swatch leaves a one-pixel gap to its neighbours.
constexpr float kLayerGap = 1.0f;


// Whether a control's parent is missing or hidden (title-bar and check
// controls then draw nothing).
bool ParentHidden(CGUIRect* parent)
{
    if (!parent)
        return true;
    // Only a CSPanel can be asked whether it is hidden; a parent of another type counts as shown.
    auto* panel = dynamic_cast<CSPanel*>(parent);
    return panel && panel->IsHidden();
}

// Without a parent the name is empty, and a command built from it reads "!:Hide:1".
SString ParentName(CGUIRect* parent) { return parent ? parent->name : SString(); }

} // namespace

// ----------------------------------------------------------------------------

bool CSBaseButtonControl::GetMessageGenerator(CSMessageGenerator** out)
{
    *out = this;
    // The button is its own generator, so the drag methods below run on this object, which must
    // outlive any use of the pointer.
    return true;
}

void CSBaseButtonControl::LeftDragStart()
{
    // Set without a point test: the start of a drag counts as inside.
    pressed = true;
    DirtyGui(kPassGui);
    RequestGuiRender("ButtonDragStart");
}

void CSBaseButtonControl::LeftDragUpdate()
{
    // Sliding off the button lifts the overlay and sliding back brings it down again. The value
    // does not decide the click; LeftDragFinish tests the point afresh.
    pressed = PointTest(current);
    DirtyGui(kPassGui);
    RequestGuiRender("ButtonDragUpdate");
}

void CSBaseButtonControl::LeftDragFinish()
{
    // Cleared before OnClick, so a handler finds the button already up, and cleared as well when a
    // release outside cancels the click.
    pressed = false;
    if (PointTest(current))
        OnClick();
    DirtyGui(kPassGui);
    RequestGuiRender("ButtonDragFinish");
}

// ----------------------------------------------------------------------------

CSGUIButtonControl::CSGUIButtonControl(CGUIRect* parent, CPoint const& position, CPoint const& iconCell,
                                       CPoint const& size)
    : CSBaseButtonControl(parent, CRect(position.x, position.y, position.x + size.x, position.y + size.y)),
      iconCell(iconCell), iconSize(size)
{
}

void CSGUIButtonControl::Render()
{
    // Both cells go to the same corner, so the overlay has to come second to darken the icon.
    CVec2 const at = RectCorner(GetRect());
    gGUIRenderManager.RenderIcon(at, iconCell, iconSize);
    if (pressed)
        gGUIRenderManager.RenderIcon(at, kPressedCell, iconSize);
}

// ----------------------------------------------------------------------------

CSCheckButtonControl::CSCheckButtonControl(CGUIRect* parent, CRect const& rect, bool* target)
    : CSGUIButtonControl(parent, rect.TopLeft(), kUnpinnedCell, kSmallIcon), target(target)
{
    // The base constructor made a rectangle of icon size, 16 by 16, at this corner. This puts back
    // the caller's whole rectangle, which may be wider to take in a label.
    this->rect = rect;
}

void CSCheckButtonControl::Render()
{
    if (ParentHidden(parent))
        return;
    CRect const r = GetRect();
    // A null target draws as unchecked, and OnClick leaves it alone.
    bool const on = target && *target;
    // Y grows downwards, so the lift is subtracted: a row with its top at 40 gets its box at 37.
    gGUIRenderManager.RenderIcon(CVec2(float(r.left), float(r.top - kCheckLift)), on ? kCheckOnCell : kCheckOffCell,
                                 kSmallIcon);
}

void CSCheckButtonControl::OnClick()
{
    // Writes straight into the caller's variable and sends no command, so that variable must live
    // as long as the control.
    if (target)
        *target = !*target;
}

// ----------------------------------------------------------------------------

CSNamedButtonControl::CSNamedButtonControl(CGUIRect* parent, CRect const& rect, SString const& label,
                                           SString const& argument, Callback callback)
    : CSGUIButtonControl(parent, rect.TopLeft(), CPoint(0, 0), CPoint(rect.Width(), rect.Height())), label(label),
      argument(argument), callback(callback)
{
}

// Draws a stretched border and text in place of the base's icon, so the (0, 0) cell handed to the
// base constructor is not used here.
void CSNamedButtonControl::Render()
{
    CRect const r = GetRect();
    gGUIRenderManager.RenderBorder(RectCorner(r), RectExtent(r), kPanelCell, kPanelCellSize, flags);
    gGUIRenderManager.RenderTextBox(label, RectCorner(r) + CVec2(kLabelInsetX, kLabelInsetY), RectExtent(r));
}

void CSNamedButtonControl::OnClick()
{
    // The callback takes a non-const reference to the member: if it edits the text, the next click
    // passes the edited text.
    if (callback)
        callback(argument);
}

// ----------------------------------------------------------------------------

CSPanelPinControl::CSPanelPinControl(CGUIRect* parent)
    : CSGUIButtonControl(parent, CPoint(kTitleControl, 0), kUnpinnedCell, kSmallIcon)
{
}

void CSPanelPinControl::Render()
{
    if (ParentHidden(parent))
        return;
    // Chosen again on each draw, so OnClick need only flip the flag and the base then draws the
    // matching cell.
    iconCell = pinned ? kPinnedCell : kUnpinnedCell;
    CSGUIButtonControl::Render();
}

void CSPanelPinControl::OnClick()
{
    // Flipped before the text is built, so the command carries the new state: the first click
    // under a panel named Tools sends "!Tools:Pin:1".
    pinned = !pinned;
    EmitCommand("!" + ParentName(parent) + (pinned ? ":Pin:1" : ":Pin:0"));
}

// ----------------------------------------------------------------------------

CSPanelHideControl::CSPanelHideControl(CGUIRect* parent)
    : CSGUIButtonControl(parent, CPoint(0, 0), kHideCell, kSmallIcon)
{
}

CRect CSPanelHideControl::GetRect()
{
    if (!parent)
        return rect;
    // Follows the parent's right edge whatever its width this frame.
    CRect const p = parent->GetRect();
    // Stored as well as returned, so the field holds the latest answer. A parent from 100 to 300
    // across with its top at 50 gives 284 to 300 across and 50 to 66 down.
    rect = CRect(p.right - kTitleControl, p.top, p.right, p.top + kTitleControl);
    return rect;
}

void CSPanelHideControl::OnClick()
{
    EmitCommand("!" + ParentName(parent) + ":Hide:1");
}

// ----------------------------------------------------------------------------

CSPanelDragControl::CSPanelDragControl(CGUIRect* parent)
    : CSControlPanel("Drag", parent, CRect(0, 0, kTitleControl, kTitleControl))
{
}

void CSPanelDragControl::Render()
{
    gGUIRenderManager.RenderIcon(RectCorner(GetRect()), kDragCell, kSmallIcon);
}

bool CSPanelDragControl::GetMessageGenerator(CSMessageGenerator** out)
{
    *out = this;
    return true;
}

void CSPanelDragControl::LeftDragStart()
{
    if (!gpMessageRouter)
        return;
    // The listener comes first because the actions and points that follow name no receiver.
    gpMessageRouter->SetActiveListener(ParentName(parent));
    gpMessageRouter->StartAction("SetPos");
    // A complete SetPos action places the panel once, under the pointer: a press at (206, 106)
    // sends (200, 100).
    gpMessageRouter->SendCPointToActiveListener(CPoint(start.x - kDragGrip.x, start.y - kDragGrip.y));
    gpMessageRouter->EndAction();
    // Left open on purpose: LeftDragUpdate sends its points inside this action and LeftDragFinish
    // ends it, so a start must be paired with a finish.
    gpMessageRouter->StartAction("Move");
}

void CSPanelDragControl::LeftDragUpdate()
{
    // Sends step rather than a position, as part of the open Move action.
    if (gpMessageRouter)
        gpMessageRouter->SendCPointToActiveListener(step);
}

void CSPanelDragControl::LeftDragFinish()
{
    if (gpMessageRouter)
        gpMessageRouter->EndAction();
}

// ----------------------------------------------------------------------------

CSToolButton::CSToolButton(E_TOOL tool, CGUIRect* parent, CPoint const& position, CPoint const& iconCell,
                           CPoint const& size)
    : CSGUIButtonControl(parent, position, iconCell, size), tool(tool)
{
}

void CSToolButton::Render()
{
    CSGUIButtonControl::Render();
    // Compares with the current tool, not the selected one, since the two can differ.
    if (gpToolManager && gpToolManager->GetCurrentTool() == tool) {
        CRect const r = GetRect();
        // Two pixels out on each side add four to the size: a 24 by 24 button gets a 28 by 28
        // frame.
        gGUIRenderManager.RenderBorder(CVec2(float(r.left - kToolFrameOut), float(r.top - kToolFrameOut)),
                                       CVec2(float(r.Width() + 2 * kToolFrameOut), float(r.Height() + 2 * kToolFrameOut)),
                                       kCurrentToolCell, iconSize, 0);
    }
}

void CSToolButton::AddShownValues(CShownValues& shown)
{
    // The same condition as the frame in Render, as 0 or 1, so a tool change that does not touch
    // this button leaves its value unchanged.
    shown.Add(long(gpToolManager && gpToolManager->GetCurrentTool() == tool));
}

void CSToolButton::OnClick()
{
    // The command names the tool by the id in its description, so a tool without one sends
    // nothing.
    if (CToolDesc const* row = GetToolDesc(tool))
        EmitCommand("!ToolManager:SetTool:" + row->id);
}

SString CSToolButton::GetToolTip()
{
    CToolDesc const* row = GetToolDesc(tool);
    return row ? row->displayName : SString();
}

// ----------------------------------------------------------------------------

long CSLayerButton::OptionFromPos(CPoint const& p)
{
    // In a 168 by 88 button the cells are (168 - 8) / 8 = 20 wide and (88 - 8) / 4 = 20 high. A
    // point 50 right and 30 down from the corner gives column 46 / 20 = 2 and row 26 / 20 = 1, so
    // layer 10.
    CRect const r = GetRect();
    float const cw = (r.Width() - 2 * kLayerInset) / float(kLayerColumns);
    float const ch = (r.Height() - 2 * kLayerInset) / float(kLayerRows);
    // A button no larger than its frame has no cells to divide by and answers layer 0.
    if (!(cw > 0.0f) || !(ch > 0.0f))
        return 0;
    // Clamped as floats first: a point far off the grid must not overflow.
    float const fc = std::clamp((p.x - (r.left + kLayerInset)) / cw, 0.0f, float(kLayerColumns - 1));
    float const fr = std::clamp((p.y - (r.top + kLayerInset)) / ch, 0.0f, float(kLayerRows - 1));
    // The clamps end at 7 and 3, so the result stays within 0 to 31.
    return long(fr) * kLayerColumns + long(fc);
}

void CSLayerButton::OnClick()
{
    // The release point: the window's pointer may lag behind the click.
    long const layer = OptionFromPos(current);
    // The command is the opposite of the present state. Without an editor a layer counts as shown,
    // the same rule LayerMarks draws by.
    bool const shown = !CEditor::Get() || CEditor::Get()->GetLayerVisibility(layer);
    EmitCommand((shown ? "!Editor:HideLayer:" : "!Editor:ShowLayer:") + NumberText(layer));
}

void CSLayerButton::RightDragFinish()
{
    CPoint const p = gpWindowsGUI ? gpWindowsGUI->mousePoint : current;
    CScene* scene = CScene::Get();
    // The point test is needed because OptionFromPos clamps: without it a release far outside
    // would still move the item to a layer at the grid's edge.
    if (!PointTest(p) || !scene || !scene->IsObjSelected())
        return;
    EmitCommand("!?SelectedObject:SetLayer:" + NumberText(OptionFromPos(p)));
    DirtyGui(kPassActiveGui);
}

SString CSLayerButton::GetToolTip()
{
    // Commands count layers from 0 and the tip counts from 1, so the last cell reads 32.
    return NumberText(OptionFromPos(gpWindowsGUI ? gpWindowsGUI->mousePoint : current) + 1);
}

namespace {
// What the layer grid shows of each layer: shown or hidden, holding items,
// holding the selected item.
struct LayerMarks {
    static constexpr long kCount = kLayerColumns * kLayerRows;
    bool shown[kCount] = {};
    bool used[kCount] = {};
    long selected = -1;

    // Takes a snapshot when constructed. Render and AddShownValues each build their own, so both
    // follow one set of rules.
    LayerMarks()
    {
        // The array starts all false, so without gpMisc no layer gets the used bar.
        if (gpMisc)
            gpMisc->FillLayerActive(used);
        CScene* scene = CScene::Get();
        CEditItem* item = scene ? scene->SelectedItem() : nullptr;
        // -1 equals no cell index, so with nothing selected no selection bar is drawn.
        selected = item ? item->GetLayer() : -1;
        for (long i = 0; i < kCount; ++i)
            shown[i] = !CEditor::Get() || CEditor::Get()->GetLayerVisibility(i);
    }
};
} // namespace

void CSLayerButton::AddShownValues(CShownValues& shown)
{
    LayerMarks const marks;
    // Two bits a layer, 1 for shown and 2 for used: a shown layer with items adds 3, a hidden
    // empty one 0.
    for (long i = 0; i < LayerMarks::kCount; ++i)
        shown.Add(long(marks.shown[i]) | long(marks.used[i]) << 1);
    shown.Add(marks.selected);
}

void CSLayerButton::Render()
{
    CRect const r = GetRect();
    // The same inset and cell division as OptionFromPos; changing one alone would shift clicks
    // away from the cells drawn.
    CVec2 const inner(float(r.left + kLayerInset), float(r.top + kLayerInset));
    CVec2 const size(float(r.Width() - 2 * kLayerInset), float(r.Height() - 2 * kLayerInset));
    gGUIRenderManager.RenderInnerBorder(inner, size, kInnerFrameCell, kSmallIcon, 4);
    float const cw = size.x / kLayerColumns, ch = size.y / kLayerRows;

    LayerMarks const marks;
    for (long i = 0; i < LayerMarks::kCount; ++i) {
        // x already includes the gap but y does not, because the selection bar runs the full
        // height of the cell.
        float const x = inner.x + kLayerGap + (i % kLayerColumns) * cw;
        float const y = inner.y + (i / kLayerColumns) * ch;
        D3DCOLOR const fill = marks.shown[i] ? kLayerShown : kLayerHidden;
        gGUIRenderManager.RenderRect(CVec2(x, y + kLayerGap), cw - kLayerGap, ch - kLayerGap, fill, fill);
        // The 1.5 centres the bar on the filled part: with 20-pixel cells the fill is 19 wide, its
        // middle is 9.5 from x, and the bar spans 8.5 to 10.5.
        if (i == marks.selected)
            gGUIRenderManager.RenderRect(CVec2(x + cw / 2 - 1.5f, y), 2, ch, kLayerSelectedBar, kLayerSelectedBar);
        // Drawn across the middle after the upright bar, so a selected layer that is also in use
        // shows a cross.
        if (marks.used[i])
            gGUIRenderManager.RenderRect(CVec2(x, y + ch / 2 - 1), cw - kLayerGap, 2, kLayerUsedBar, kLayerUsedBar);
    }
}

// ----------------------------------------------------------------------------

CSColourButton::CSColourButton(CGUIRect* parent, CPoint const& position, CPoint const& size, long colourId,
                               SString const& toolTip)
    : CSBaseButtonControl(parent, CRect(position.x, position.y, position.x + size.x, position.y + size.y)),
      colourId(colourId), toolTip(toolTip)
{
}

void CSColourButton::Render()
{
    CRect const r = GetRect();
    bool const active = gpPaintBox && gpPaintBox->activeColourType == colourId;
    // A rectangle one pixel larger on each side goes down first; the swatch then covers all but
    // its rim, which remains as the frame.
    gGUIRenderManager.RenderRect(CVec2(float(r.left - 1), float(r.top - 1)), float(r.Width() + 2),
                                 float(r.Height() + 2), active ? kActiveFrameTop : kFrameTop,
                                 active ? kActiveFrameBottom : kFrameBottom);
    // Without a paint box the swatch is opaque black.
    D3DCOLOR const swatch = (gpPaintBox ? gpPaintBox->GetColour(colourId) : 0) | kOpaque;
    gGUIRenderManager.RenderRect(RectCorner(r), float(r.Width()), float(r.Height()), swatch, swatch);
}

void CSColourButton::AddShownValues(CShownValues& shown)
{
    shown.Add(long(gpPaintBox && gpPaintBox->activeColourType == colourId));
    shown.Add(long(gpPaintBox ? gpPaintBox->GetColour(colourId) : 0));
}

void CSColourButton::OnClick()
{
    // Only sends the request: the light frame follows the paint box's activeColourType, not the
    // click.
    EmitCommand("!PaintBox:SetActiveColourType:" + NumberText(colourId));
}

// ----------------------------------------------------------------------------

CSActiveColourButton::CSActiveColourButton(CGUIRect* parent, CPoint const& position, CPoint const& size)
    : CSBaseButtonControl(parent, CRect(position.x, position.y, position.x + size.x, position.y + size.y))
{
}

void CSActiveColourButton::Render()
{
    CRect const r = GetRect();
    CVec2 const at(float(r.left + kLayerInset), float(r.top + kLayerInset));
    CVec2 const size(float(r.Width() - 2 * kLayerInset), float(r.Height() - 2 * kLayerInset));
    gGUIRenderManager.RenderInnerBorder(at, size, kInnerFrameCell, kSmallIcon, 4);
    // The active colour's id is looked up on each draw, so this swatch follows whichever colour is
    // made active.
    D3DCOLOR const colour = (gpPaintBox ? gpPaintBox->GetColour(gpPaintBox->activeColourType) : 0) | kOpaque;
    gGUIRenderManager.RenderRect(at, size.x, size.y, colour, colour);
}

void CSActiveColourButton::AddShownValues(CShownValues& shown)
{
    shown.Add(long(gpPaintBox ? gpPaintBox->GetColour(gpPaintBox->activeColourType) : 0));
}

SString CSActiveColourButton::GetToolTip()
{
    return gpPaintBox ? CImagePaintBox::GetColourName(gpPaintBox->activeColourType) : SString();
}
