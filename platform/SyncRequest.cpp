#include "platform/SyncRequest.h"

#include "foundation/Trace.h"

#include <GL/glx.h>
#include <X11/Xatom.h>

#include <cstdlib>

void AnswerSyncRequest(bool resting)
{
    static bool const asked = std::getenv("MORVA_TRACE_SYNC") != nullptr;
    if (!asked)
        return;
    Display* const display = glXGetCurrentDisplay();
    GLXDrawable const window = glXGetCurrentDrawable();
    if (!display || !window)
        return;
    static Atom const property = XInternAtom(display, "MORVA_SYNC", False);
    static long request = 0, answered = 0;

    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display, window, property, 0, 1, False, XA_CARDINAL, &type, &format, &count, &after,
                           &data) == Success &&
        data && type == XA_CARDINAL && format == 32 && count == 1) {
        long const number = *reinterpret_cast<long*>(data);
        // Events sent before the number was set reach the queue before the
        // reply that carries it: with the queue empty, they are all handled.
        if (number != request && XEventsQueued(display, QueuedAlready) == 0)
            request = number;
    }
    if (data)
        XFree(data);
    if (resting && request != answered) {
        // The shown frame reaches the server before the test reads it back.
        XSync(display, False);
        answered = request;
        CX_Trace("Window: synced %ld", request);
    }
}
