#include "platform/WebLink.h"

#include "foundation/Trace.h"
#include "platform/ChildProcess.h"

namespace {

// The freedesktop opener, found on PATH.
char const kOpener[] = "xdg-open";
// Windows' convention: results above 32 mean success.
constexpr long kStarted = 42;

} // namespace

long ShellExecuteA(HWND, char const*, char const* file, char const*, char const*, int)
{
    if (!file || !*file)
        return 0;
    // The opener would take a leading '-' for one of its options.
    if (file[0] == '-') {
        CX_Trace("ShellExecuteA: not an address: \"%s\"", file);
        return 0;
    }
    CX_Trace("Web link: %s", file);
    // The address is one argument, never read by a shell.
    return StartChildProcess({kOpener, file}) ? kStarted : 0;
}
