#include "platform/SyncRequest.h"

#include "foundation/Trace.h"

#include <GL/glx.h>
#include <X11/Xatom.h>

#include <cstdlib>

namespace {

bool Asked()
{
    static bool const asked = std::getenv("MORVA_TRACE_SYNC") != nullptr;
    return asked;
}

long gRequest = 0, gAnswered = 0;

// The number the test set last, if it is readable and new.
bool ReadRequest(Display* display, Window window, long* number)
{
    static Atom const property = XInternAtom(display, "MORVA_SYNC", False);
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    bool read = false;
    if (XGetWindowProperty(display, window, property, 0, 1, False, XA_CARDINAL, &type, &format, &count, &after,
                           &data) == Success &&
        data && type == XA_CARDINAL && format == 32 && count == 1) {
        *number = *reinterpret_cast<long*>(data);
        read = *number != gRequest;
    }
    if (data)
        XFree(data);
    return read;
}

void Answer()
{
    gAnswered = gRequest;
    CX_Trace("Window: synced %ld", gRequest);
}

} // namespace

void AnswerSyncRequest(bool resting)
{
    if (!Asked())
        return;
    Display* const display = glXGetCurrentDisplay();
    GLXDrawable const window = glXGetCurrentDrawable();
    if (!display || !window)
        return;
    long number = 0;
    // Events sent before the number was set reach the queue before the
    // reply that carries it: with the queue empty, they are all handled.
    if (ReadRequest(display, window, &number) && XEventsQueued(display, QueuedAlready) == 0)
        gRequest = number;
    if (resting && gRequest != gAnswered) {
        // The shown frame reaches the server before the test reads it back.
        XSync(display, False);
        Answer();
    }
}

void AnswerSyncRequestWhileHeld()
{
    if (!Asked())
        return;
    Display* const display = glXGetCurrentDisplay();
    GLXDrawable const window = glXGetCurrentDrawable();
    long number = 0;
    if (display && window && ReadRequest(display, window, &number)) {
        gRequest = number;
        Answer();
    }
}
