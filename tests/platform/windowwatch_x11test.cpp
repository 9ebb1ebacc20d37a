// The resting program's pause: it lasts its whole length when nothing comes,
// and ends as soon as the display has an event for the program, whether
// Xlib has read it already or it is still on the connection. And what an
// Expose uncovers is taken however often the display was watched.
#include "platform/WindowWatch.h"

#include "support/RectPrint.h"

#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <chrono>
#include <functional>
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

// A window mapped with no window manager is exposed whole; the watch sees
// it as Xlib reads it, whichever watch came before.
TEST(WindowWatch, AnExposeIsTakenOnADisplayWatchedAgain)
{
    struct Case {
        char const* what;
        std::function<void(Display*, Window)> watch;
    } const cases[] = {
        {"watched once", [](Display* d, Window w) { WatchWindow(d, w); }},
        {"watched twice",
         [](Display* d, Window w) {
             WatchWindow(d, w);
             WatchWindow(d, w);
         }},
        {"let go and watched again",
         [](Display* d, Window w) {
             WatchWindow(d, w);
             WatchWindow(nullptr, 0);
             WatchWindow(d, w);
         }},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        Display* display = XOpenDisplay(nullptr);
        ASSERT_NE(display, nullptr) << "no X display";
        Window const window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 64, 48, 0, 0, 0);
        XSelectInput(display, window, ExposureMask);
        c.watch(display, window);
        CRect taken;
        EXPECT_FALSE(TakeExposed(&taken)) << "nothing was uncovered yet";
        XMapWindow(display, window);
        XEvent e;
        Clock::time_point const end = Clock::now() + std::chrono::seconds(10);
        bool exposed = false;
        while (!exposed && Clock::now() < end) {
            XSync(display, False);
            exposed = XCheckTypedWindowEvent(display, window, Expose, &e);
            if (!exposed)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        ASSERT_TRUE(exposed) << "the mapped window was not exposed";
        ASSERT_TRUE(TakeExposed(&taken));
        EXPECT_EQ(taken, CRect(0, 0, 64, 48));
        EXPECT_FALSE(TakeExposed(&taken)) << "taken twice";
        WatchWindow(nullptr, 0);
        XCloseDisplay(display);
    }
}

} // namespace
