// The resting program's pause: it lasts its whole length when nothing comes,
// and ends as soon as the display has an event for the program, whether
// Xlib has read it already or it is still on the connection.
#include "platform/WindowWatch.h"

#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <chrono>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::microseconds;

// Long enough that a pause kept whole cannot pass for one cut short.
constexpr microseconds kLongPause = std::chrono::seconds(20);

struct Watched {
    Display* display = XOpenDisplay(nullptr);
    Window window = 0;

    Watched()
    {
        if (!display)
            return;
        window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 64, 64, 0, 0, 0);
        XSelectInput(display, window, PropertyChangeMask);
        XSync(display, False);
        WatchWindow(display, window);
    }
    ~Watched()
    {
        WatchWindow(nullptr, 0);
        if (display)
            XCloseDisplay(display);
    }
};

// A property change on the window, made through a connection: the watched
// one gets a PropertyNotify for it.
void Touch(Display* through, Window window)
{
    Atom const name = XInternAtom(through, "MORVA_TOUCH", False);
    unsigned char const value = 1;
    XChangeProperty(through, window, name, XA_INTEGER, 8, PropModeReplace, &value, 1);
    XFlush(through);
}

double SecondsWaited(microseconds most)
{
    Clock::time_point const start = Clock::now();
    WaitForEvents(most);
    return std::chrono::duration<double>(Clock::now() - start).count();
}

TEST(WindowWatch, ARestingPauseEndsWhenAnEventComesAndLastsWhenNoneDoes)
{
    Watched w;
    ASSERT_NE(w.display, nullptr) << "no X display";

    // Nothing for the program: the pause is kept, or an idle program spins.
    EXPECT_GE(SecondsWaited(microseconds(30000)), 0.030);

    // An event Xlib has already read off the connection into its queue.
    Touch(w.display, w.window);
    XSync(w.display, False);
    ASSERT_GT(XEventsQueued(w.display, QueuedAlready), 0);
    EXPECT_LT(SecondsWaited(kLongPause), 5.0) << "an event already queued waited out the pause";
    XEvent e;
    while (XPending(w.display))
        XNextEvent(w.display, &e);

    // An event that comes from another client while the program rests.
    Display* other = XOpenDisplay(nullptr);
    ASSERT_NE(other, nullptr);
    std::thread sender([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        Touch(other, w.window);
    });
    double const waited = SecondsWaited(kLongPause);
    sender.join();
    XCloseDisplay(other);
    EXPECT_LT(waited, 5.0) << "an event sent during the pause waited it out";
    EXPECT_GT(XPending(w.display), 0);
}

} // namespace
