// What every control does often: send a command, ask for a redraw, write a
// number into a command, find the selected item, place a rectangle.
#pragma once

#include "foundation/SString.h"
#include "foundation/Vec.h"
#include "foundation/WinGeometry.h"

class CEditItem;

// Through the application's router; dropped when there is none.
void EmitCommand(SString const& command);
// An automatic redraw for the reason given; nothing without the application.
void RequestGuiRender(char const* reason);
// The decimal text of n.
SString NumberText(long n);
// The selected scene item, or null.
CEditItem* SelectedSceneItem();

inline CVec2 RectCorner(CRect const& r) { return CVec2(float(r.left), float(r.top)); }
inline CVec2 RectExtent(CRect const& r) { return CVec2(float(r.Width()), float(r.Height())); }
