// What the 3D and 2D views share in their drags and wheel: the tool row a
// drag runs, the view's own pan and zoom words, and the zoom text.
#pragma once

#include "foundation/WinGeometry.h"

class CSView;
class CSMessageRouter;
class SString;
struct CToolDesc;

namespace viewdrag {

// The drag's point while one runs, else where the window GUI last saw the
// pointer.
CPoint MousePoint(CSView const& view);

// A drag's start: the current tool becomes the view's, and its row is
// returned when there is one and a router to send through. A row without a
// tool object (which takes the whole drag) that saves the selection saves
// it here, but for a warp, which saves once its target is a mesh.
CToolDesc const* StartRow(CSView& view);
// The row of the tool resolved at the start, with a router to send through.
CToolDesc const* Row(CSView const& view);
CSMessageRouter* Router();

// The view's own word ("Pan", "Zoom", "Orbit") started on its listener,
// and ended (focus kept on the view) when the drag finishes.
void StartViewAction(CSView& view, char const* action);
void EndViewAction(CSView& view);

// Sends "z,x,y" to the active listener: the zoom, within the camera's
// limits (the current zoom when z is none), and the point it keeps still.
void SendZoom(float zoom, float current, CPoint const& at);
// One wheel step: the view's "Zoom" started, sent, ended.
void WheelZoom(CSView& view, float zoom, float current, CPoint const& at);
// The "Zoom" word's arguments; false for a broken or unusable zoom.
bool ParseZoom(SString const& args, float* zoom, CPoint* at);

} // namespace viewdrag
