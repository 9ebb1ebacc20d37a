#include "gui/DockablePanel.h"

#include "gui/ButtonControls.h"
#include "gui/GUIRectManager.h"
#include "gui/Services.h"
#include "render/FramePasses.h"
#include "scene/MessageData.h"

#include <algorithm>

namespace {
// How much of the title bar stays inside the window when a panel is
// dragged off it, so it can always be grabbed back.
constexpr long kReachableMargin = 24;
// Half the 16-pixel title bar may go above the window, so a panel can still
// be dragged past the top edge.
constexpr long kTitleBarAbove = 8;
// The tool grid: six buttons a row, 25 by 26 pixels apart, from (4, 20).
constexpr long kToolColumns = 6;
constexpr long kToolStepX = 25, kToolStepY = 26;
constexpr long kToolOriginX = 4, kToolOriginY = 20;

bool IsPanelWord(SString const& word)
{
    return word == "Move" || word == "SetPos" || word == "Pin" || word == "Hide";
}
} // namespace

CSDockablePanel::CSDockablePanel(SString const& name, CGUIRect* parent) : CSPanel(name, parent)
{
    // The title bar: the handle at the top-left, hide at the top-right, the pin beside the handle.
    AddChild(new CSPanelDragControl(this));
    AddChild(new CSPanelHideControl(this));
    pinControl = new CSPanelPinControl(this);
    AddChild(pinControl);
}

void CSDockablePanel::Render()
{
    CSPanel::Render();
}

CRect CSDockablePanel::GetRect()
{
    return parent ? CSPanel::GetRect() : dynamicRect;
}

bool CSDockablePanel::IsPinned() const
{
    return pinControl && pinControl->pinned;
}

bool CSDockablePanel::IsHidden()
{
    if (flags & PANEL_HIDDEN)
        return true;
    if (IsPinned())
        return false;
    return gpGUIRectManager && gpGUIRectManager->hideAll;
}

void CSDockablePanel::ExecuteAction(SString const& action, SString const& data)
{
    if (action == "Move") {
        DirtyGui(kPassActiveGui);
        CPoint d = DataToCPoint(data);
        rect.OffsetRect(d.x, d.y);
        KeepReachable();
        RunDockBehaviour();
    } else if (action == "SetPos") {
        DirtyGui(kPassGui);
        CPoint p = DataToCPoint(data);
        rect.OffsetRect(p.x - rect.left, p.y - rect.top);
        KeepReachable();
    } else if (action == "Pin") {
        DirtyGui(kPassGui);
        if (pinControl)
            pinControl->pinned = DataToBool(data);
        DirtyGui(kPassActiveGui);
    } else if (action == "Hide") {
        SetHidden(DataToBool(data));
        DirtyGui(kPassActiveGui);
    } else if (action == "END") {
        if (IsPanelWord(data))
            DirtyGui(kPassActiveGui);
    } else if (action == "START") {
    } else {
        CX_Trace("%s: unknown panel word \"%s\" ignored", name.c_str(), action.c_str());
        NotTaken();
    }
}

void CSDockablePanel::KeepReachable()
{
    CSize window = WindowSize();
    long w = rect.Width();
    // A panel may hang past any edge (that is how it docks), but never so
    // far that its title bar is out of reach.
    long minLeft = kReachableMargin - w;
    long maxLeft = std::max(minLeft, window.cx - kReachableMargin);
    long maxTop = std::max(0L, window.cy - kReachableMargin);
    long left = std::clamp(rect.left, minLeft, maxLeft);
    long top = std::clamp(rect.top, -kTitleBarAbove, maxTop);
    rect.OffsetRect(left - rect.left, top - rect.top);
}

void CSDockablePanel::TryDocking(unsigned long allowed)
{
    CSize window = WindowSize();
    unsigned long side = 0;
    if ((allowed & PANEL_DOCK_LEFT) && rect.left < 0)
        side = PANEL_DOCK_LEFT;
    else if ((allowed & PANEL_DOCK_TOP) && rect.top < 0)
        side = PANEL_DOCK_TOP;
    else if ((allowed & PANEL_DOCK_RIGHT) && rect.right > window.cx)
        side = PANEL_DOCK_RIGHT;
    else if ((allowed & PANEL_DOCK_BOTTOM) && rect.bottom > window.cy)
        side = PANEL_DOCK_BOTTOM;
    flags = (flags & ~static_cast<unsigned long>(PANEL_DOCK_MASK)) | side;
}

void CSDockablePanel::UpdateDynamicRect(CRect* free, long* stackY, CSDockablePanel** lastSide)
{
    if (IsHidden())
        return;
    dynamicRect = rect;
    long w = rect.Width(), h = rect.Height();
    switch (flags & PANEL_DOCK_MASK) {
    case 0:
        return;
    case PANEL_DOCK_LEFT:
        lastSide[0] = this;
        free->left = std::max(free->left, w);
        dynamicRect = CRect(CPoint(0, stackY[0]), CSize(w, h));
        stackY[0] += h;
        return;
    case PANEL_DOCK_RIGHT: {
        lastSide[1] = this;
        long x = std::min(free->right, WindowSize().cx - w);
        free->right = x;
        dynamicRect = CRect(CPoint(x, stackY[1]), CSize(w, h));
        stackY[1] += h;
        return;
    }
    case PANEL_DOCK_TOP:
        dynamicRect = CRect(free->left, free->top, free->right, free->top + h);
        free->top += h;
        return;
    case PANEL_DOCK_BOTTOM:
        dynamicRect = CRect(free->left, free->bottom - h, free->right, free->bottom);
        free->bottom -= h;
        return;
    default:
        SASSERT(false);
        return;
    }
}

void CSDockablePanel::Stretch()
{
    // A stack taller than the window keeps its last panel's own height.
    dynamicRect.bottom = std::max(dynamicRect.bottom, static_cast<long>(WindowSize().cy));
}

CPoint ToolPosFromVal(long i)
{
    return CPoint((i % kToolColumns) * kToolStepX + kToolOriginX, (i / kToolColumns) * kToolStepY + kToolOriginY);
}
