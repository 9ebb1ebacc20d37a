// The floating tooltip, drawn by the program as the last thing in a frame.
#pragma once

#include "foundation/SString.h"
#include "foundation/WinGeometry.h"

// Shows text for the client-area point (x, y), y measured downwards.
void TipAt(long x, long y, char const* text);
// Takes the tip away; what it covered is drawn again.
void TipHide();

// Where a tip of a text of that size goes for the point: its top 19 pixels
// below the point, starting at the point, or ending at it past the middle
// of the area; moved inside the client area as far as it fits.
CRect TipRect(long x, long y, int textWidth, int textHeight, int clientWidth, int clientHeight);

// The tip shown now; empty text when none.
SString const& TipText();
CRect TipShownRect();

// Draws the tip, over an orthographic projection of the client area.
void DrawToolTip();
