#include "platform/WindowWatch.h"

#include "foundation/Trace.h"

#include <X11/Xlib.h>
#include <X11/Xlibint.h>

#include <ctime>
#include <poll.h>
#include <utility>

namespace {

using WireToEvent = Bool (*)(Display*, XEvent*, xEvent*);

Display* gDisplay = nullptr;
Window gWatched = 0;
WireToEvent gConvertExpose = nullptr;
CRect gExposed(0, 0, 0, 0);
int gErrors = 0;

// Runs as Xlib reads each Expose off the wire, before GLUT sees it (GLUT
// turns it into a display call that cannot say what was uncovered). No
// request may be made here: the display is locked.
Bool NoteExpose(Display* display, XEvent* event, xEvent* wire)
{
    Bool const kept = gConvertExpose(display, event, wire);
    if (kept && event->type == Expose && event->xexpose.window == gWatched) {
        XExposeEvent const& e = event->xexpose;
        CRect const r(e.x, e.y, e.x + e.width, e.y + e.height);
        UnionRect(&gExposed, &gExposed, &r);
    }
    return kept;
}

// Xlib's own handler prints and ends the program: the error is traced and
// the frame drawn whole again instead.
int TraceError(Display* display, XErrorEvent* e)
{
    char text[128] = "";
    XGetErrorText(display, e->error_code, text, int(sizeof text));
    CX_Trace("X error: %s (request %d.%d, value 0x%lx)", text, int(e->request_code), int(e->minor_code),
             e->resourceid);
    ++gErrors;
    return 0;
}

} // namespace

void WatchWindow(Display* display, unsigned long window)
{
    XSetErrorHandler(TraceError);
    gDisplay = display && window ? display : nullptr;
    gWatched = Window(window);
    if (!gDisplay)
        return;
    // Watched before, the display hands back this watch's own converter:
    // chained to, it would call itself. Xlib's, taken the first time, stays.
    WireToEvent const previous = XESetWireToEvent(display, Expose, NoteExpose);
    if (previous != NoteExpose)
        gConvertExpose = previous;
}

bool TakeExposed(CRect* windowRect)
{
    if (IsRectEmpty(&gExposed))
        return false;
    *windowRect = gExposed;
    gExposed = CRect(0, 0, 0, 0);
    return true;
}

int TakeXErrors()
{
    return std::exchange(gErrors, 0);
}

void WaitForEvents(std::chrono::microseconds most)
{
    using namespace std::chrono;
    if (most <= microseconds::zero())
        return;
    timespec wait{};
    wait.tv_sec = time_t(duration_cast<seconds>(most).count());
    wait.tv_nsec = long(duration_cast<nanoseconds>(most % seconds(1)).count());
    if (!gDisplay) {
        nanosleep(&wait, nullptr);
        return;
    }
    // Events Xlib has read already would leave the connection quiet.
    if (XPending(gDisplay) > 0)
        return;
    pollfd connection{ConnectionNumber(gDisplay), POLLIN, 0};
    ppoll(&connection, 1, &wait, nullptr);
}
