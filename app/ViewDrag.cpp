#include "app/ViewDrag.h"

#include "app/ToolManager.h"
#include "app/View.h"
#include "foundation/Trace.h"
#include "gui/WindowsGUI.h"
#include "scene/MessageData.h"
#include "scene/MessageRouter.h"

#include <cmath>

namespace viewdrag {

CPoint MousePoint(CSView const& view)
{
    if (view.dragging || !gpWindowsGUI)
        return view.current;
    return gpWindowsGUI->mousePoint;
}

CSMessageRouter* Router()
{
    return gpMessageRouter;
}

CToolDesc const* Row(CSView const& view)
{
    CToolDesc const* row = GetToolDesc(view.tool);
    return row && Router() ? row : nullptr;
}

CToolDesc const* StartRow(CSView& view)
{
    view.tool = gpToolManager ? gpToolManager->GetCurrentTool() : 0;
    CToolDesc const* row = Row(view);
    // Which tool a drag ran, where the keys and buttons held chose it.
    if (row)
        CX_Trace("Drag: %s", row->displayName.c_str());
    if (!row || row->toolObject)
        return row;
    // A warp records on the mesh it strokes, once any conversion is done.
    if ((row->flags & TF_SAVES_SELECTION) && !(row->flags & TF_WARP))
        SaveSelectionForUndo(row);
    return row;
}

void StartViewAction(CSView& view, char const* action)
{
    Router()->SetActiveListener(view.ViewListener());
    Router()->StartAction(action);
}

void EndViewAction(CSView& view)
{
    Router()->LazyEndAction();
    view.Focus();
}

void SendZoom(float zoom, float current, CPoint const& at)
{
    SString text;
    text.Format("%.3g,%ld,%ld", double(ClampViewZoom(zoom, current)), at.x, at.y);
    Router()->SendCStringToActiveListener(text);
}

void WheelZoom(CSView& view, float zoom, float current, CPoint const& at)
{
    if (!Router())
        return;
    StartViewAction(view, "Zoom");
    SendZoom(zoom, current, at);
    Router()->EndAction();
}

bool ParseZoom(SString const& args, float* zoom, CPoint* at)
{
    int const comma = args.Find(',');
    if (!SCHECK(comma >= 0))
        return false;
    float const z = DataToFloat(args.Left(comma));
    // A zoom of zero or less, or not a number, has no view to show.
    if (!std::isfinite(z) || z <= 0.0f)
        return false;
    *zoom = z;
    *at = DataToCPoint(args.Mid(comma + 1));
    return true;
}

} // namespace viewdrag
