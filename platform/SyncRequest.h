// A test driving the window asks when everything it sent has been handled:
// it sets the window's MORVA_SYNC property to a new number, and the window
// traces "Window: synced <number>" once every event sent before that is
// handled and the frame that shows them rests. Only with MORVA_TRACE_SYNC
// set; otherwise nothing is read or traced.
#pragma once

// Called once a frame, after the frame is shown; `resting` says the window
// has nothing left to draw.
void AnswerSyncRequest(bool resting);

// Called while a question holds the window: nothing more can be handled
// until it is answered, so a new request is answered at once.
void AnswerSyncRequestWhileHeld();
