// What the X server says of the program's window that the GLUT shell is not
// told: where another window uncovered it, and the errors of the program's
// own requests (its driver's among them), which would otherwise end it.
#pragma once

#include "foundation/WinGeometry.h"

#include <chrono>

typedef struct _XDisplay Display;

// Starts watching the window (an X Window) on its display; with no display
// or window, waits no longer on a display (one about to close).
void WatchWindow(Display* display, unsigned long window);

// The window pixels uncovered since the last call, as one rectangle; false
// when none were.
bool TakeExposed(CRect* windowRect);

// How many of the program's requests failed since the last call; each is
// traced as it comes.
int TakeXErrors();

// Waits until the display has an event for the program, or at most `most`.
// A resting program paces its frames with it, so input that comes while it
// rests is taken at once rather than at the end of the pause. The pointer
// moving ends the pause only when `movesEndIt` (a button is held: a drag
// follows the hand); otherwise the moves, and what comes behind them, wait
// for it to end, so hovering costs one step a pause however many moves a
// second the pointer sends, as a paced frame did.
void WaitForEvents(std::chrono::microseconds most, bool movesEndIt);

// Waits until `until` while nothing but pointer moves comes: a drag's moves
// gather for the step that starts then, so the frame it shows holds the
// latest of them rather than those that came before its render. Any other
// input ends the wait at once.
void GatherMoves(std::chrono::steady_clock::time_point until);
