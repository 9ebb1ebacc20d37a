/*
 * Draws the GUI's drop-down text menus and turns a chosen row into a command. A menu either reads
 * its rows from a CMenuOption table or passes no table, sets its own row count and works out
 * labels and commands from the row index. A click goes through OnClickOption, which wants an open
 * menu and a valid row, and on to OnChooseOption, which sends the command. The menus change no
 * model state themselves: labels and current rows are read from the view manager, tool manager,
 * paint box, editor or selected item when asked for.
 */
#include "gui/TextMenuControls.h"

#include "foundation/NumberText.h"
#include "foundation/Trace.h"
#include "gui/ControlSupport.h"
#include "gui/GUIRectManager.h"
#include "gui/GUIRenderPrimitives.h"
#include "gui/Services.h"
#include "gui/Text.h"
#include "render/FramePasses.h"
#include "scene/EditItem.h"
#include "scene/MessageRouter.h"
#include "scene/Scene.h"

#include <algorithm>

namespace {

// The chooser's frame: a border 2 pixels wide around a 4-pixel margin.
constexpr long kChooserExtraW = 6, kChooserExtraH = 8;
// How far the border and the background reach left of and above the first row. The border starts 2
// pixels further out on both axes, and that difference is the visible frame.
constexpr long kBorderOutX = 6, kBorderOutY = 8, kBackOutX = 4, kBackOutY = 6;
// The activity menu's chooser opens this far above the button.
constexpr long kUpwardGap = 12;
// Activity menus are 6 pixels a character plus the button's ends.
constexpr long kCharWidth = 6, kActivityMenuEnds = 20;
// Activity 3 (paint) is the only one a 2D view offers.
constexpr long kPaintActivity = 3;
// View-type and colour-type buttons.
const CPoint kTypeButtonSize(80, 18);
constexpr long kNumColourTypes = 4;
// The tool menu: 3 mouse buttons by 4 modifier states.
constexpr long kToolOptions = 12, kModifierStates = 4;
// Tool rows draw a 16-pixel icon from the 24-texel grid, the name after it
// and the button and keys further right.
const CPoint kToolIconCellSize(24, 24);
const CVec2 kSmallIconSize(16, 16);
constexpr float kToolNameX = 18, kToolNameY = 3, kToolKeysX = 112;
// The layer menus.
constexpr long kLayerCount = 32;
const CPoint kShowHideSize(40, 16);
// The object options: the render-flag bits, their row names and short marks.
constexpr long kObjectOptionCount = 5;
// Bit positions, not masks, in step with the two arrays below: option 3 is bit 4, the mask 16. Bit
// 3 has no row, so an option index must go through this table before it is used as a bit.
long const kObjectOptionBits[kObjectOptionCount] = {0, 1, 2, 4, 5};
char const* const kObjectOptionNames[kObjectOptionCount] = {"Fog: ", "Glow: ", "Double Sided: ", "Skinned: ",
                                                            "Cap Ends: "};
char const* const kObjectOptionMarks[kObjectOptionCount] = {"F ", "G ", "DS ", "SK ", "CE "};

// Without an editor every layer counts as shown, so the hide menu then offers all its rows and the
// show menu none.
bool LayerShown(long layer)
{
    return !CEditor::Get() || CEditor::Get()->GetLayerVisibility(layer);
}

} // namespace

// ----------------------------------------------------------------------------

CSTextMenuControl::CSTextMenuControl(CGUIRect* parent, CPoint const& pos, CPoint const& size, CMenuOption* options,
                                     long count, SString const& baseText)
    : CSMultiButtonControl(parent, pos, size, CPoint(1, std::max(count, 0L)), CPoint(160, 18), std::max(count, 0L)),
      options(options), optionCount(options ? std::max(count, 0L) : 0), baseText(baseText)
{
}

// The test of options matters even with a good index: menus without a table raise optionCount
// after construction, so index 0 would pass the range test and read through a null pointer.
CMenuOption const* CSTextMenuControl::Row(long index) const
{
    return options && index >= 0 && index < optionCount ? &options[index] : nullptr;
}

// Measured from the button's top-left corner. The border reaches 8 pixels above the first row, so
// an unclamped menu's frame begins exactly at the button's bottom edge.
CPoint CSTextMenuControl::GetChooserOffset()
{
    return CPoint(10, GetRect().Height() + 8);
}

// Clamps with the size of the whole grid plus the frame allowance, not of one row: ten rows of 160
// by 18 count as 166 by 188.
CPoint CSTextMenuControl::ClampedChooser(CPoint origin)
{
    CPoint const grid = GetOptionsDimension(), option = GetOptionSize();
    return ClampChooserOrigin(origin, CSize(grid.x * option.x + kChooserExtraW, grid.y * option.y + kChooserExtraH));
}

CPoint CSTextMenuControl::GetOptionChooserOrigin()
{
    CRect const r = GetRect();
    CPoint const offset = GetChooserOffset();
    return ClampedChooser(CPoint(r.left + offset.x, r.top + offset.y));
}

SString CSTextMenuControl::GetOptionText(long index)
{
    CMenuOption const* row = Row(index);
    return row ? row->label : SString();
}

// A row with an empty command is a heading or a separator: it can be shown but not chosen.
bool CSTextMenuControl::GetOptionValid(long index)
{
    CMenuOption const* row = Row(index);
    return row && !row->command.IsEmpty();
}

void CSTextMenuControl::OnClickOption(long index)
{
    if (open && GetOptionValid(index))
        OnChooseOption(index);
}

// A row marked MENU_SAVE_SELECTION needs a selected item; without one neither the undo record nor
// the row's command is sent.
void CSTextMenuControl::OnChooseOption(long index)
{
    CMenuOption const* row = Row(index);
    if (!row)
        return;
    if (row->kind & MENU_SAVE_SELECTION) {
        if (!SelectedSceneItem())
            return;
        // Sent ahead of the row's command so that the selection is recorded before it changes. The
        // label becomes the argument: a row labelled Flip sends !UndoManager:SaveSelection:Flip.
        EmitCommand("!UndoManager:SaveSelection:" + GetOptionText(index));
    }
    EmitCommand(row->command);
}

D3DCOLOR CSTextMenuControl::GetMenuBackgroundColour() { return gGUIRenderManager.GetColour(GUI_COL_MENU_BACK); }
D3DCOLOR CSTextMenuControl::GetMenuBorderColour() { return gGUIRenderManager.GetColour(GUI_COL_MENU_BORDER); }
D3DCOLOR CSTextMenuControl::GetMenuButtonTextColour()
{
    return gGUIRenderManager.GetColour(GUI_COL_MENU_BUTTON_TEXT);
}
D3DCOLOR CSTextMenuControl::GetMenuButtonTextShadowColour()
{
    return gGUIRenderManager.GetColour(GUI_COL_TEXT_SHADOW);
}
D3DCOLOR CSTextMenuControl::GetMenuOptionTextColour() { return gGUIRenderManager.GetColour(GUI_COL_MENU_TEXT); }
D3DCOLOR CSTextMenuControl::GetMenuActiveOptionColour() { return gGUIRenderManager.GetColour(GUI_COL_MENU_ACTIVE); }
D3DCOLOR CSTextMenuControl::GetMenuInvalidOptionColour()
{
    return gGUIRenderManager.GetColour(GUI_COL_MENU_INVALID);
}

// The option index is ignored: the closed button shows the base text, which need not be the label
// of a row.
void CSTextMenuControl::RenderBaseOption(long)
{
    CRect const r = GetRect();
    gGUIRenderManager.RenderTextBox(GetBaseText(), GetMenuButtonTextColour(), GetMenuButtonTextShadowColour(),
                                    CVec2(float(r.left), float(r.top)), CVec2(float(r.Width()), float(r.Height())));
}

void CSTextMenuControl::AddShownValues(CShownValues& shown)
{
    // The button's text can change without a click on this menu, as when another item is selected,
    // so it is counted along with the base class's values.
    shown.Add(GetBaseText());
    CSMultiButtonControl::AddShownValues(shown);
}

void CSTextMenuControl::RenderFloater()
{
    if (!open)
        return;
    CPoint const o = GetOptionChooserOrigin(), grid = GetOptionsDimension(), option = GetOptionSize();
    float const w = float(grid.x * option.x), h = float(grid.y * option.y);
    D3DCOLOR const border = GetMenuBorderColour(), back = GetMenuBackgroundColour();
    // The border goes first and the smaller background over it. For a grid of w by h at the
    // origin, the border spans x from -6 to w + 2 and y from -8 to h + 8, the background x from -4
    // to w and y from -6 to h + 6, which leaves 2 pixels of border on all four sides. The rows
    // must come last or the background would cover them.
    gGUIRenderManager.RenderRect(CVec2(float(o.x - kBorderOutX), float(o.y - kBorderOutY)), w + 2 * kBackOutX,
                                 h + 2 * kBorderOutY, border, border);
    gGUIRenderManager.RenderRect(CVec2(float(o.x - kBackOutX), float(o.y - kBackOutY)), w + kBackOutX,
                                 h + 2 * kBackOutY, back, back);
    CSMultiButtonControl::RenderFloater();
}

void CSTextMenuControl::RenderOpenOption(long index, CPoint const& at)
{
    SString const label = GetOptionText(index);
    if (label.IsEmpty())
        return;
    CPoint const option = GetOptionSize();
    // A label starting with a dash is drawn as a line and its text is not shown.
    if (label[0] == '-') {
        D3DCOLOR const border = GetMenuBorderColour();
        // The line starts and ends with the frame of a one-column menu: for a 160-pixel row it is
        // 168 wide from 6 pixels left. In a row 18 high it covers the pixels 5 and 6 below the
        // top.
        gGUIRenderManager.RenderRect(CVec2(float(at.x - kBorderOutX), float(at.y + option.y / 2 - 4)),
                                     float(option.x + 2 * kBackOutX), 2, border, border);
        return;
    }
    // Validity is tested before hovering, so a row that can't be chosen doesn't light up under the
    // mouse.
    D3DCOLOR const colour = !GetOptionValid(index) ? GetMenuInvalidOptionColour()
                            : index == hovered     ? GetMenuActiveOptionColour()
                                                   : GetMenuOptionTextColour();
    g_text.DrawText(float(at.x), float(at.y), colour, label);
}

// ----------------------------------------------------------------------------

CSViewMenuControl::CSViewMenuControl(CSView* owner, CPoint const& pos, CPoint const& size, CMenuOption* options,
                                     long count, SString const& title)
    : CSTextMenuControl(owner, pos, size, options, count, title), owner(owner)
{
}

// The name belongs to the view's current viewport number, so it follows the view when that number
// changes; the title given at construction is only the fallback.
SString CSViewMenuControl::GetBaseText()
{
    if (owner && gpGUIRectManager)
        return gpGUIRectManager->GetViewName(owner->viewport);
    return baseText;
}

// Adds one condition to the base rule: a MENU_3D_ONLY row also needs an owner that is a 3D view,
// and is invalid without an owner.
bool CSViewMenuControl::GetOptionValid(long index)
{
    CMenuOption const* row = Row(index);
    if (!row || row->command.IsEmpty())
        return false;
    return !(row->kind & MENU_3D_ONLY) || (owner && owner->Is3DView());
}

void CSViewMenuControl::OnChooseOption(long index)
{
    CMenuOption const* row = Row(index);
    if (!row || !gpMessageRouter)
        return;
    if (row->kind & MENU_PAINT_LISTENER) {
        // The paint box is made the listener before SetActiveTexture goes out, because that
        // message names no listener of its own. A map view sends its own kind, so mapKind 2 gives
        // SetActiveTexture:2; other views leave the texture as it is.
        gpMessageRouter->SetActiveListener("PaintBox");
        if (CSMap2DView* map = owner ? owner->Get2DMapView() : nullptr)
            gpMessageRouter->EmitInstantMessage("SetActiveTexture:" + NumberText(long(map->mapKind)));
    }
    // Tested after the paint listener, so a row carrying both flags ends with the view as the
    // active listener.
    if ((row->kind & MENU_VIEW_LISTENER) && owner) {
        gpMessageRouter->SetActiveListener("?View:" + owner->name);
        // The router traces only commands that name their listener.
        CX_Trace("View menu: %s to ?View:%s", row->command.c_str(), owner->name.c_str());
    }
    // The base class sends the row's command last, once the listener it may depend on is in place.
    CSTextMenuControl::OnChooseOption(index);
}

D3DCOLOR CSViewMenuControl::GetMenuButtonTextColour() { return gGUIRenderManager.GetColour(GUI_COL_VIEW_TEXT); }
D3DCOLOR CSViewMenuControl::GetMenuButtonTextShadowColour()
{
    return gGUIRenderManager.GetColour(GUI_COL_VIEW_TEXT_SHADOW);
}

// ----------------------------------------------------------------------------

CSViewActivityMenuControl::CSViewActivityMenuControl(CSView* owner, long activity, CPoint const& pos,
                                                     CPoint const& size, CMenuOption* options, long count,
                                                     SString const& title)
    : CSViewMenuControl(owner, pos, size, options, count, title), activity(activity)
{
}

SString CSViewActivityMenuControl::GetBaseText()
{
    return CToolManager::GetActivityName(activity);
}

// The stored rect holds offsets, not a position: right counts from the view's right edge, top and
// bottom from its bottom edge, and left is unused. The width follows the text, so the button grows
// leftwards. With the view's right edge at 800, an offset of -10 and a five-letter name, the width
// is 50 and the button spans 740 to 790.
CRect CSViewActivityMenuControl::GetRect()
{
    if (!owner)
        return rect;
    CRect const v = owner->GetRect();
    long const right = v.right + rect.right;
    long const width = kCharWidth * GetBaseText().GetLength() + kActivityMenuEnds;
    return CRect(right - width, v.bottom + rect.top, right, v.bottom + rect.bottom);
}

bool CSViewActivityMenuControl::IsHidden()
{
    if (CSPanel::IsHidden())
        return true;
    // A 2D view, or no owner, counts as being in the paint activity whatever the tool manager
    // says. A view can thus hold several of these buttons at one place and show just the one whose
    // activity is current.
    long current = kPaintActivity;
    if (owner && owner->Is3DView())
        current = gpToolManager ? gpToolManager->GetCoreActivity() : 0;
    return activity != current;
}

// The origin is the top of the rows, so their full height is taken off as well as the gap: five
// rows of 18 start 102 pixels above the button. The frame reaches 8 pixels below the rows, which
// leaves 4 clear.
CPoint CSViewActivityMenuControl::GetOptionChooserOrigin()
{
    CRect const r = GetRect();
    CPoint const grid = GetOptionsDimension(), option = GetOptionSize();
    return ClampedChooser(CPoint(r.left, r.top - grid.y * option.y - kUpwardGap));
}

// ----------------------------------------------------------------------------

CSMultiViewTypeButton::CSMultiViewTypeButton(CSView* owner, CPoint const& pos, SString const& baseText, long first,
                                             long last)
    : CSTextMenuControl(owner, pos, kTypeButtonSize, nullptr, 0, baseText), owner(owner), first(first),
      last(std::max(first, last))
{
    // Uses the member, which the constructor raised to at least first, not the parameter of the
    // same name. The range includes both ends: 4 to 7 gives four rows, and a last below first
    // still gives one. The base class was built with a count of 0, so both counts are set here.
    optionCount = this->last - first + 1;
    numOptions = optionCount;
}

CRect CSMultiViewTypeButton::GetRect()
{
    if (!parent)
        return rect;
    // Placed from the parent's top-right corner.
    CRect const p = parent->GetRect();
    return CRect(p.right + rect.left, p.top + rect.top, p.right + rect.right, p.top + rect.bottom);
}

// Rows count from first, so viewport 6 in a menu starting at 4 is row 2.
long CSMultiViewTypeButton::GetBaseOption()
{
    return owner ? owner->viewport - first : 0;
}

SString CSMultiViewTypeButton::GetOptionText(long index)
{
    if (index < 0 || index >= optionCount || !gpGUIRectManager)
        return SString();
    return gpGUIRectManager->GetViewName(first + index);
}

// Sends the owner's viewport and then the chosen one: from viewport 4, row 2 of a menu starting at
// 4 sends SwitchViews:4,6.
void CSMultiViewTypeButton::OnChooseOption(long index)
{
    if (owner && index >= 0 && index < optionCount)
        EmitCommand("!GUIManager:SwitchViews:" + NumberText(owner->viewport) + "," + NumberText(first + index));
}

D3DCOLOR CSMultiViewTypeButton::GetMenuButtonTextColour() { return gGUIRenderManager.GetColour(GUI_COL_VIEW_TEXT); }
D3DCOLOR CSMultiViewTypeButton::GetMenuButtonTextShadowColour()
{
    return gGUIRenderManager.GetColour(GUI_COL_VIEW_TEXT_SHADOW);
}

// ----------------------------------------------------------------------------

CSMultiColourTypeButton::CSMultiColourTypeButton(CGUIRect* parent, CPoint const& pos)
    : CSTextMenuControl(parent, pos, kTypeButtonSize, nullptr, 0, "Null")
{
    optionCount = numOptions = kNumColourTypes;
}

SString CSMultiColourTypeButton::GetBaseText()
{
    return gpPaintBox ? CImagePaintBox::GetColourName(gpPaintBox->activeColourType) : baseText;
}

long CSMultiColourTypeButton::GetBaseOption()
{
    return gpPaintBox ? gpPaintBox->activeColourType : 0;
}

SString CSMultiColourTypeButton::GetOptionText(long index)
{
    return CImagePaintBox::GetColourName(index);
}

// The row index is itself the colour type, which is why GetBaseOption can return the active type
// as a row.
void CSMultiColourTypeButton::OnChooseOption(long index)
{
    EmitCommand("!PaintBox:SetActiveColourType:" + NumberText(index));
}

// ----------------------------------------------------------------------------

CSToolTextMenuControl::CSToolTextMenuControl(CGUIRect* parent, CPoint const& pos, CPoint const& size)
    : CSTextMenuControl(parent, pos, size, nullptr, 0, "")
{
    optionCount = numOptions = kToolOptions;
}

// Rows run in blocks of four, one block per mouse button, with the modifier changing fastest. Row
// 6 has button 6 / 4 = 1 and modifier 6 % 4 = 2: the Shift tool of the current tool's
// middle-button tool. A bad index or a missing description gives the current tool. The result may
// itself have no description, so callers check for null.
E_TOOL CSToolTextMenuControl::ToolFromOption(long index)
{
    E_TOOL tool = gpToolManager ? gpToolManager->GetCurrentTool() : 0;
    CToolDesc const* row = GetToolDesc(tool);
    if (!row || index < 0 || index >= kToolOptions)
        return tool;
    E_TOOL const byButton[3] = {row->self, row->middleTool, row->rightTool};
    CToolDesc const* base = GetToolDesc(byButton[index / kModifierStates]);
    if (!base)
        return tool;
    E_TOOL const byModifier[kModifierStates] = {base->self, base->ctrlTool, base->shiftTool, base->ctrlShiftTool};
    return byModifier[index % kModifierStates];
}

SString CSToolTextMenuControl::GetBaseText()
{
    CToolDesc const* row = GetToolDesc(gpToolManager ? gpToolManager->GetCurrentTool() : 0);
    return row ? row->displayName : SString();
}

SString CSToolTextMenuControl::GetOptionText(long index)
{
    CToolDesc const* row = GetToolDesc(ToolFromOption(index));
    return row ? row->displayName : SString();
}

void CSToolTextMenuControl::OnChooseOption(long index)
{
    // The tool is worked out from the current one at the moment of choice, so the same row can
    // select different tools at different times.
    if (CToolDesc const* row = GetToolDesc(ToolFromOption(index)))
        EmitCommand("!ToolManager:SetTool:" + row->id);
}

void CSToolTextMenuControl::RenderBaseOption(long)
{
    CRect const r = GetRect();
    if (CToolDesc const* row = GetToolDesc(gpToolManager ? gpToolManager->GetCurrentTool() : 0))
        gGUIRenderManager.RenderIcon(CVec2(float(r.left + 1), float(r.top - 3)), kSmallIconSize, row->iconCell,
                                     kToolIconCellSize);
    // The text box starts 16 pixels in, to clear the icon drawn before it.
    gGUIRenderManager.RenderTextBox(GetBaseText(), GetMenuButtonTextColour(), GetMenuButtonTextShadowColour(),
                                    CVec2(float(r.left + kSmallIconSize.x), float(r.top)),
                                    CVec2(float(r.Width()), float(r.Height())));
}

void CSToolTextMenuControl::RenderOpenOption(long index, CPoint const& at)
{
    CToolDesc const* row = GetToolDesc(ToolFromOption(index));
    if (!row)
        return;
    static char const* const buttons[3] = {"L", "M", "R"};
    static char const* const modifiers[kModifierStates] = {"", "+Ctrl", "+Shift", "+Ctrl+Shift"};
    // These rows have no invalid colour; a row whose tool has no description is left blank
    // instead.
    D3DCOLOR const colour = index == hovered ? GetMenuActiveOptionColour() : GetMenuOptionTextColour();
    gGUIRenderManager.RenderIcon(CVec2(float(at.x - 1), float(at.y + 1)), kSmallIconSize, row->iconCell,
                                 kToolIconCellSize);
    float const x = at.x + kToolNameX, y = at.y + kToolNameY;
    g_text.DrawText(x, y, colour, row->displayName);
    // Splits the index the same way as ToolFromOption, and the two must stay in step or the keys
    // would name another tool. Row 0 reads L and row 6 M+Shift.
    SString const keys = SString(buttons[index / kModifierStates]) + modifiers[index % kModifierStates];
    g_text.DrawText(x + kToolKeysX, y, colour, keys);
}

// ----------------------------------------------------------------------------

CSMultiLayerButton::CSMultiLayerButton(CGUIRect* parent, CPoint const& pos, CPoint const& size)
    : CSTextMenuControl(parent, pos, size, nullptr, 0, "")
{
    optionCount = numOptions = kLayerCount;
    // Replaces the single column of wide rows set by the base constructor. The 8 by 4 cells must
    // multiply to the 32 layers; at 24 by 16 pixels each the grid is 192 by 64.
    gridDimension = CPoint(8, 4);
    optionSize = CPoint(24, 16);
}

long CSMultiLayerButton::GetBaseOption()
{
    CEditItem* item = SelectedSceneItem();
    return item ? item->GetLayer() : 0;
}

// Labels count from 1 but layers from 0: the cell labelled 1 sends layer 0, and 32 sends 31.
SString CSMultiLayerButton::GetOptionText(long index)
{
    return NumberText(index + 1);
}

void CSMultiLayerButton::OnChooseOption(long index)
{
    if (SelectedSceneItem())
        EmitCommand("!?SelectedObject:SetLayer:" + NumberText(index));
}

CSMultiShowLayerButton::CSMultiShowLayerButton(CGUIRect* parent, CPoint const& pos)
    : CSMultiLayerButton(parent, pos, kShowHideSize)
{
}

// Only hidden layers can be chosen here, and only shown ones in the hide menu, so a layer is valid
// in exactly one of the two.
bool CSMultiShowLayerButton::GetOptionValid(long index)
{
    return !LayerShown(index);
}

// Acts on the editor's layer and so needs no selected item, unlike the base class's choice.
void CSMultiShowLayerButton::OnChooseOption(long index)
{
    EmitCommand("!Editor:ShowLayer:" + NumberText(index));
}

CSMultiHideLayerButton::CSMultiHideLayerButton(CGUIRect* parent, CPoint const& pos)
    : CSMultiLayerButton(parent, pos, kShowHideSize)
{
}

bool CSMultiHideLayerButton::GetOptionValid(long index)
{
    return LayerShown(index);
}

void CSMultiHideLayerButton::OnChooseOption(long index)
{
    EmitCommand("!Editor:HideLayer:" + NumberText(index));
}

// ----------------------------------------------------------------------------

CSObjectOptionsMenu::CSObjectOptionsMenu(CGUIRect* parent, CPoint const& pos, CPoint const& size)
    : CSTextMenuControl(parent, pos, size, nullptr, 0, "")
{
    optionCount = numOptions = kObjectOptionCount;
}

namespace {
// Checks nothing itself: the item must not be null and the option must be 0 to 4, which callers
// ensure first.
bool RenderBitSet(CEditItem* item, long option)
{
    return (item->GetProperties().GetRenderFlags() >> kObjectOptionBits[option]) & 1u;
}
} // namespace

// Lists the marks of the set flags in table order: flags 5, bits 0 and 2, give "Options: F DS ".
// With nothing selected the button is blank.
SString CSObjectOptionsMenu::GetBaseText()
{
    CEditItem* item = SelectedSceneItem();
    if (!item)
        return SString();
    SString text = "Options: ";
    for (long i = 0; i < kObjectOptionCount; ++i)
        if (RenderBitSet(item, i))
            text += kObjectOptionMarks[i];
    return text;
}

SString CSObjectOptionsMenu::GetOptionText(long index)
{
    CEditItem* item = SelectedSceneItem();
    if (!item || index < 0 || index >= kObjectOptionCount)
        return SString();
    // The state is part of the label, so a row reads "Fog: On" or "Fog: .." and changes with the
    // flag.
    return SString(kObjectOptionNames[index]) + (RenderBitSet(item, index) ? "On" : "..");
}

bool CSObjectOptionsMenu::GetOptionValid(long index)
{
    return SelectedSceneItem() && index >= 0 && index < kObjectOptionCount;
}

void CSObjectOptionsMenu::OnChooseOption(long index)
{
    CEditItem* item = SelectedSceneItem();
    if (!item || index < 0 || index >= kObjectOptionCount)
        return;
    // Recorded first, as every edit of the selection is: Undo must take back
    // this toggle, not pop an older state.
    SString name(kObjectOptionNames[index]);
    // Removing the colon leaves a trailing space, which TrimRight takes off below: "Glow: "
    // becomes "Glow". The colon also separates the parts of a command, so it is kept out of the
    // argument.
    name.Remove(':');
    EmitCommand("!UndoManager:SaveSelection:" + name.TrimRight());
    // Sends the bit's position and the opposite of its present state, read from the item now, so
    // choosing the same row twice restores the flag.
    EmitCommand("!?SelectedObject:SetTMF:" + NumberText(kObjectOptionBits[index]) + "," +
         Bool2CString(!RenderBitSet(item, index)));
    DirtyGui(kPassAll);
}
