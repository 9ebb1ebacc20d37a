#include "platform/WindowWatch.h"

#include "foundation/Trace.h"

#include <X11/Xlib.h>
#include <X11/Xlibint.h>
#include <X11/extensions/XI2.h>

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
// The input extension's major opcode on the watched display; -1 without it.
int gInputOpcode = -1;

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

timespec Timespec(std::chrono::microseconds d)
{
    using namespace std::chrono;
    timespec t{};
    t.tv_sec = time_t(duration_cast<seconds>(d).count());
    t.tv_nsec = long(duration_cast<nanoseconds>(d % seconds(1)).count());
    return t;
}

// Whether the event is the pointer moving: a core motion event, or the
// input extension's, which GLUT asks for where the server offers it.
bool IsPointerMove(XEvent const* e)
{
    return e->type == MotionNotify ||
           (e->type == GenericEvent && e->xcookie.extension == gInputOpcode && e->xcookie.evtype == XI_Motion);
}

// Whether every event Xlib holds is the pointer moving.
bool OnlyPointerMoves(Display* display)
{
    bool moves = true;
    XEvent unused;
    // The predicate sees each queued event and takes none.
    XCheckIfEvent(
        display, &unused,
        [](Display*, XEvent* e, XPointer arg) -> Bool {
            if (!IsPointerMove(e))
                *reinterpret_cast<bool*>(arg) = false;
            return False;
        },
        reinterpret_cast<XPointer>(&moves));
    return moves;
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
    int event = 0, error = 0;
    if (!XQueryExtension(display, "XInputExtension", &gInputOpcode, &event, &error))
        gInputOpcode = -1;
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

namespace {

void SleepFor(std::chrono::microseconds time)
{
    timespec const wait = Timespec(time);
    nanosleep(&wait, nullptr);
}

// Whether the connection had something to read before the time ran out.
bool ConnectionWakes(std::chrono::microseconds most)
{
    timespec const wait = Timespec(most);
    pollfd connection{ConnectionNumber(gDisplay), POLLIN, 0};
    return ppoll(&connection, 1, &wait, nullptr) > 0;
}

} // namespace

void GatherMoves(std::chrono::steady_clock::time_point until)
{
    using namespace std::chrono;
    for (;;) {
        microseconds const left = duration_cast<microseconds>(until - steady_clock::now());
        if (left <= microseconds::zero())
            return;
        if (!gDisplay)
            return SleepFor(left);
        if (XPending(gDisplay) > 0 && !OnlyPointerMoves(gDisplay))
            return;
        // Woken by each move that comes, at the mouse's rate at most.
        if (!ConnectionWakes(left))
            return;
    }
}

void WaitForEvents(std::chrono::microseconds most, bool movesEndIt)
{
    using namespace std::chrono;
    if (most <= microseconds::zero())
        return;
    if (!gDisplay)
        return SleepFor(most);
    steady_clock::time_point const end = steady_clock::now() + most;
    for (;;) {
        // Events Xlib has read already would leave the connection quiet.
        bool const queued = XPending(gDisplay) > 0;
        if (queued && (movesEndIt || !OnlyPointerMoves(gDisplay)))
            return;
        microseconds const left = duration_cast<microseconds>(end - steady_clock::now());
        if (left <= microseconds::zero())
            return;
        // Behind moves already queued the connection would wake the wait at
        // every move: the pause is slept out, as a paced frame is.
        if (queued)
            return SleepFor(left);
        if (!ConnectionWakes(left))
            return;
    }
}
