// The resting program's pause: it lasts its whole length when nothing comes,
// and ends as soon as the display has an event for the program, whether
// Xlib has read it already or it is still on the connection; the pointer
// moving with no button held keeps it. And what an Expose uncovers is taken
// however often the display was watched.
#include "platform/WindowWatch.h"

#include "support/RectPrint.h"

#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>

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

// The pointer moving over the window, with the buttons the state holds;
// sent with no event mask, it goes to the window's own client.
void Move(Display* through, Window window, unsigned state)
{
    XEvent e{};
    e.xmotion.type = MotionNotify;
    e.xmotion.window = window;
    e.xmotion.state = state;
    e.xmotion.same_screen = True;
    XSendEvent(through, window, False, 0, &e);
    XFlush(through);
}

void Drain(Display* display)
{
    XEvent e;
    while (XPending(display))
        XNextEvent(display, &e);
}

double SecondsWaited(microseconds most, bool movesEndIt = false)
{
    Clock::time_point const start = Clock::now();
    WaitForEvents(most, movesEndIt);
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
    Drain(w.display);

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

// The real pointer moved across the window: the watched client takes each
// move as the input extension's motion event, as GLUT asks for them.
void Warp(Display* through, Window window, int x)
{
    XWarpPointer(through, None, window, 0, 0, 0, 0, x, 10);
    XFlush(through);
}

// The input extension's motion events on the window, for its own client.
bool SelectExtensionMoves(Display* display, Window window)
{
    int opcode = 0, event = 0, error = 0, major = 2, minor = 0;
    if (!XQueryExtension(display, "XInputExtension", &opcode, &event, &error) ||
        XIQueryVersion(display, &major, &minor) != Success)
        return false;
    unsigned char bits[XIMaskLen(XI_LASTEVENT)] = {};
    XISetMask(bits, XI_Motion);
    XIEventMask mask{XIAllMasterDevices, int(sizeof bits), bits};
    XISelectEvents(display, window, &mask, 1);
    XMapWindow(display, window);
    XSync(display, False);
    return true;
}

// Twenty moves 5 ms apart from another client, by the real pointer (the
// input extension's events) or sent as core events with the buttons the
// state holds; then, when asked, other input.
std::thread SendMoves(Display* other, Window window, bool extension, unsigned state, bool touchAfter = false)
{
    return std::thread([=] {
        for (int i = 0; i < 20; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            if (extension)
                Warp(other, window, 10 + i % 40);
            else
                Move(other, window, state);
        }
        if (touchAfter)
            Touch(other, window);
    });
}

// Moves are taken when the pause ends unless a button is held, however fast
// they come, whether they come as core motion events or the input
// extension's.
TEST(WindowWatch, MovesWaitOutThePauseUnlessAButtonIsHeld)
{
    Watched w;
    ASSERT_NE(w.display, nullptr) << "no X display";
    ASSERT_TRUE(SelectExtensionMoves(w.display, w.window)) << "the display offers no input extension 2";
    Display* other = XOpenDisplay(nullptr);
    ASSERT_NE(other, nullptr);
    microseconds const pause(300000);

    struct Case {
        char const* what;
        bool extension;   // moved by the real pointer, else sent as core events
        bool buttonHeld;  // the program's own knowledge: moves end the pause
    } const cases[] = {
        {"hovering, core events", false, false},
        {"hovering, the extension's events", true, false},
        {"a drag, core events", false, true},
        {"a drag, the extension's events", true, true},
    };
    for (Case const& c : cases) {
        std::thread sender = SendMoves(other, w.window, c.extension, c.buttonHeld ? Button1Mask : 0);
        // A drag's pause is long enough that only the moves can end it
        // early, however late a busy machine lets them come.
        double const waited = SecondsWaited(c.buttonHeld ? kLongPause : pause, c.buttonHeld);
        sender.join();
        if (c.buttonHeld)
            EXPECT_LT(waited, 5.0) << c.what << " waited out the pause";
        else
            EXPECT_GE(waited, 0.3) << c.what << " cut the pause short";
        XSync(w.display, False);
        Drain(w.display);
    }

    XCloseDisplay(other);
}

// A drag's moves gather until the next step's start, however fast they
// come and in whichever form; any other input (the button let go) ends the
// wait at once.
TEST(WindowWatch, ADragsMovesGatherUntilTheStepStartsAndOtherInputEndsTheWait)
{
    Watched w;
    ASSERT_NE(w.display, nullptr) << "no X display";
    ASSERT_TRUE(SelectExtensionMoves(w.display, w.window)) << "the display offers no input extension 2";
    Display* other = XOpenDisplay(nullptr);
    ASSERT_NE(other, nullptr);
    struct Case {
        char const* what;
        bool extension;  // moved by the real pointer, else sent as core events
        bool touch;      // other input after the moves
    } const cases[] = {
        {"core moves", false, false},
        {"the extension's moves", true, false},
        {"moves, then other input", false, true},
    };
    for (Case const& c : cases) {
        std::thread sender = SendMoves(other, w.window, c.extension, Button1Mask, c.touch);
        Clock::time_point const start = Clock::now();
        // Other input must end a wait that nothing else would.
        GatherMoves(start + (c.touch ? kLongPause : microseconds(600000)));
        double const waited = std::chrono::duration<double>(Clock::now() - start).count();
        sender.join();
        if (c.touch)
            EXPECT_LT(waited, 5.0) << c.what << ": the wait outlasted the other input";
        else
            EXPECT_GE(waited, 0.6) << c.what << " ended the wait before the step's start";
        EXPECT_GT(XPending(w.display), 0) << c.what << ": the moves were not left for the step";
        XSync(w.display, False);
        Drain(w.display);
    }
    XCloseDisplay(other);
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
