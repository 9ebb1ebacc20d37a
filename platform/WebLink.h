// Opening a web address with the desktop's default handler.
#pragma once

#include "foundation/XCompat.h"

// Hands file (a web address) to the desktop's opener and returns at once;
// the other arguments keep the Windows call's shape and are not used.
// Returns a value above 32 when the opener was started, 0 otherwise.
long ShellExecuteA(HWND window, char const* operation, char const* file, char const* parameters,
                   char const* directory, int show);

// The opener runs beside the program, which never waits for it (it may
// wait for the browser it starts): it tells how it ended here. Each page no
// opener could show (none on PATH, or one that ended in failure: no browser
// at all) is told to the user in a message naming its address. The shell
// calls it once a display step; it returns how many openers ended, or could
// not start, since the last call.
int TellEndedWebLinks();
