#include "gui/GroupDisplay.h"

#include "foundation/NumberText.h"
#include "gui/ControlSupport.h"
#include "gui/GUIRectManager.h"
#include "gui/GUIRenderPrimitives.h"
#include "gui/Services.h"
#include "gui/WindowsGUI.h"
#include "render/FramePasses.h"
#include "scene/EditItem.h"
#include "scene/SceneTree.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

const CPoint kFrameCell(1, 2), kFrameCellSize(16, 16);
constexpr long kFrameFlags = 4;
// The control stops this far above its panel's bottom edge.
constexpr long kPanelBottomGap = 4;
// Rows stop 12 pixels above the control's bottom and fade over 16 pixels
// on either side of the limits.
constexpr long kBottomMargin = 12, kFade = 16;
// A row's text is its parent's indent plus this.
char const* const kIndentStep = "  ";
// Row colours (the alpha byte comes from the fade).
constexpr D3DCOLOR kShownColour = 0x6090A0, kHiddenColour = 0x606060;
constexpr D3DCOLOR kSelectedColour = 0xC08000, kDropColour = 0xFFFFFF, kUnderSelectedColour = 0x804000;
constexpr D3DCOLOR kDraggedName = 0xFFC08000, kBlack = 0xFF000000;
// Dragging above or below the list scrolls it this much per move; a
// Shift-drag may pull the list down at most this far past its top.
constexpr long kAutoScroll = 2, kMinScroll = -2;

// Calls row(node, depth, underSelected) for each node that holds an item,
// in drawing order (depth first, children in order), not entering closed
// items. Stops when row answers false. Iterative, so a deep chain of
// groups from a file cannot exhaust the stack.
template <class Row>
void ForEachRow(CSceneTree* root, CEditItem const* selected, Row&& row)
{
    struct Frame {
        CSceneTree* node;
        long next;
        bool under;  // the node is the selected item or lies below it
    };
    if (!root)
        return;
    std::vector<Frame> stack;
    stack.push_back({root, 0, root->GetItem() && root->GetItem() == selected});
    if (root->GetItem() && !row(root, size_t(0), false))
        return;
    while (!stack.empty()) {
        Frame& top = stack.back();
        if (top.next >= top.node->GetNumChildren()) {
            stack.pop_back();
            continue;
        }
        CSceneTree* child = top.node->GetChild(top.next++);
        bool const under = top.under;
        CEditItem* item = child ? child->GetItem() : nullptr;
        if (!child)
            continue;
        if (item && !row(child, stack.size(), under))
            return;
        // A leaf needs no frame, and its item need not be read for a closed
        // flag: most rows are leaves, and the lookups walk thousands of them.
        if (child->GetNumChildren() > 0 && (!item || !item->GetFlag(EF_CLOSED_GROUP)))
            stack.push_back({child, 0, under || (item && item == selected)});
    }
}

CSceneTree* SceneTreeRoot() { return gpMisc ? gpMisc->GetSceneTreeRoot() : nullptr; }

SString Indent(size_t depth)
{
    SString s;
    for (size_t i = 0; i < depth; ++i)
        s += kIndentStep;
    return s;
}

} // namespace

CSGroupDisplay::CSGroupDisplay(SString const& name, CGUIRect* parent, CRect const& rect)
    : CSControlPanel(name, parent, rect)
{
}

CRect CSGroupDisplay::GetRect()
{
    if (!parent)
        return rect;
    CRect const p = parent->GetRect();
    return CRect(p.left + rect.left, p.top + rect.top, p.left + rect.right, p.bottom - kPanelBottomGap);
}

bool CSGroupDisplay::GetMessageGenerator(CSMessageGenerator** out)
{
    *out = this;
    return true;
}

long CSGroupDisplay::TopLimit() { return GetRect().top; }

long CSGroupDisplay::BottomLimit()
{
    CRect const r = GetRect();
    return r.top + r.Height() - kBottomMargin;
}

long CSGroupDisplay::AlphaAtY(long y)
{
    long const a = std::clamp((y - (TopLimit() - kFade)) * 255 / kFade, 0L, 255L);
    long const b = 255 - std::clamp((y - BottomLimit()) * 255 / kFade, 0L, 255L);
    return std::min(a, b);
}

long CSGroupDisplay::SnapScroll(long offset) { return (offset + kRowHeight / 2) / kRowHeight * kRowHeight; }

bool CSGroupDisplay::ShiftHeld() const { return gpWindowsGUI && gpWindowsGUI->IsShiftDown(); }

CEditItem* CSGroupDisplay::FindItemAt(CPoint const& point)
{
    if (!PointTest(point))
        return nullptr;
    long const y = point.y + scrollOffset;
    long pen = GetRect().top;
    CEditItem* found = nullptr;
    ForEachRow(SceneTreeRoot(), nullptr, [&](CSceneTree* node, size_t, bool) {
        // Rows only go down: once past the point, nothing later holds it.
        if (pen >= y)
            return false;
        if (y < pen + kRowHeight) {
            found = node->GetItem();
            return false;
        }
        pen += kRowHeight;
        return true;
    });
    return found;
}

// ----------------------------------------------------------------------------

void CSGroupDisplay::Render()
{
    CRect const r = GetRect();
    gGUIRenderManager.RenderInnerBorder(RectCorner(r), RectExtent(r), kFrameCell, kFrameCellSize, kFrameFlags);
    gGUIRenderManager.RenderRect(RectCorner(r), float(r.Width()), float(r.Height()), kBlack, kBlack);
    RenderRows(SceneTreeRoot());
    CEditItem* selected = SelectedSceneItem();
    if (itemDragging && selected) {
        CPoint const p = gpWindowsGUI ? gpWindowsGUI->mousePoint : current;
        gGUIRenderManager.RenderPlainText(selected->GetName(), kDraggedName, CVec2(float(p.x), float(p.y)));
    }
}

template <class Shown>
void CSGroupDisplay::ForEachShownRow(CSceneTree* root, Shown&& shown)
{
    CRect const r = GetRect();
    long const top = TopLimit(), bottom = BottomLimit();
    CEditItem* selected = SelectedSceneItem();
    CEditor* editor = CEditor::Get();
    long pen = r.top - scrollOffset;
    ForEachRow(root, selected, [&](CSceneTree* node, size_t depth, bool underSelected) {
        if (pen >= bottom + kFade)
            return false;
        CEditItem* item = node->GetItem();
        if (pen > top - kFade) {
            D3DCOLOR colour = !editor || editor->IsVisible(item) ? kShownColour : kHiddenColour;
            bool draw = true;
            if (item == selected) {
                colour = kSelectedColour;
                draw = !itemDragging;  // it follows the pointer instead
            } else if (itemDragging && item == dropTarget) {
                colour = kDropColour;
            } else if (underSelected) {
                colour = kUnderSelectedColour;
            }
            if (draw) {
                SString text = Indent(depth);
                if (node->GetNumChildren() > 0)
                    text += item->GetFlag(EF_CLOSED_GROUP) ? "+" : "-";
                text += item->GetName();
                D3DCOLOR const alpha = D3DCOLOR(AlphaAtY(pen)) << 24;
                shown(text, alpha | colour, CVec2(float(r.left), float(pen)));
            }
        }
        pen += kRowHeight;
        return true;
    });
}

void CSGroupDisplay::RenderRows(CSceneTree* root)
{
    ForEachShownRow(root, [](SString const& text, D3DCOLOR colour, CVec2 const& at) {
        gGUIRenderManager.RenderPlainText(text, colour, at);
    });
}

void CSGroupDisplay::AddShownValues(CShownValues& shown)
{
    // The rows as they are drawn: a new item, one gone, a selection moved
    // or a name changed shows in the panel's part with no GUI pass.
    ForEachShownRow(SceneTreeRoot(), [&](SString const& text, D3DCOLOR colour, CVec2 const& at) {
        shown.Add(text);
        shown.Add(long(colour));
        shown.Add(double(at.y));
    });
    shown.Add(long(itemDragging));
}

// ----------------------------------------------------------------------------

void CSGroupDisplay::LeftDragStart()
{
    if (ShiftHeld())
        return;
    dropTarget = nullptr;
    CEditItem* item = FindItemAt(start);
    EmitCommand(item ? "!Scene:SelectItem:" + ToString(item->GetItemID()) : SString("!Scene:Select:None"));
}

void CSGroupDisplay::LeftDragUpdate()
{
    if (ShiftHeld()) {
        scrollOffset -= step.y;
        if (step.y != 0) {
            DirtyGui(kPassGui);
            RequestGuiRender("Group_l_drag");
        }
    } else {
        itemDragging = true;
        dropTarget = FindItemAt(current);
        CRect const r = GetRect();
        if (current.y < r.top)
            scrollOffset -= kAutoScroll;
        else if (current.y >= r.bottom)
            scrollOffset += kAutoScroll;
        DirtyGui(kPassGui);
        RequestGuiRender("Group_l_update");
    }
    scrollOffset = std::max(scrollOffset, kMinScroll);
}

void CSGroupDisplay::LeftDragFinish()
{
    if (itemDragging) {
        itemDragging = false;
        CEditItem* selected = SelectedSceneItem();
        CSceneTree* root = SceneTreeRoot();
        // An item cannot go below itself: onto itself or into its own
        // subtree nothing is sent.
        bool const intoItself =
            selected && dropTarget &&
            (dropTarget == selected || (root && root->IsParent(selected, dropTarget, false)));
        if (!ShiftHeld() && selected && !intoItself)
            EmitCommand("!Misc:SetParent:" + ToString(dropTarget ? dropTarget->GetItemID() : -1L));
        DirtyGui(kPassGui);
        RequestGuiRender("Group_l_end");
    }
    scrollOffset = SnapScroll(scrollOffset);
}

void CSGroupDisplay::RightDragStart()
{
    dropTarget = nullptr;
    CEditItem* item = FindItemAt(start);
    if (!item)
        return;
    EmitCommand("!Scene:SelectItem:" + ToString(item->GetItemID()));
    EmitCommand("!?SelectedObject:ClosedGroup:" + Bool2CString(!item->GetFlag(EF_CLOSED_GROUP)));
}

void CSGroupDisplay::OnMouseWheel(float amount, CPoint const&)
{
    scrollOffset -= long(std::trunc(amount * float(kRowHeight)));
    DirtyGui(kPassGui);
    RequestGuiRender("Group_wheel");
    scrollOffset = SnapScroll(scrollOffset);
}
