// The context popup of the edit items and curves.
#pragma once

// There is no context menu on this platform: the popup reports that and
// shows nothing.
void DoPopup(int menu);
