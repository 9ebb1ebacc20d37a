// Opening a web address with the desktop's default handler.
#pragma once

#include "foundation/XCompat.h"

// Hands file (a web address) to the desktop's opener and returns at once;
// the other arguments keep the Windows call's shape and are not used.
// Returns a value above 32 when the opener was started, 0 otherwise; an
// address that cannot be opened is otherwise ignored.
long ShellExecuteA(HWND window, char const* operation, char const* file, char const* parameters,
                   char const* directory, int show);
