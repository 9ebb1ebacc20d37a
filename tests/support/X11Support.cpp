// The parts of the x11 harness that need Xlib in their bodies only.
#include "support/ProgramUnderTest.h"

#include <X11/Xlib.h>

#include <chrono>
#include <cstring>
#include <optional>
#include <thread>

namespace {

// A mapped window shows within a minute of a quiet machine's time.
constexpr std::chrono::seconds kMapping(60);

} // namespace

Window FindMainWindow(Display* x, Program* program)
{
    auto const end = std::chrono::steady_clock::now() + kMapping;
    // With a program given, its own wait clock decides when to stop and `end` goes unused.
    std::optional<WaitClock> wait;
    if (program)
        wait.emplace(program->Wait(kMapping));
    do {
        Window root = 0, parent = 0, *children = nullptr, found = 0;
        unsigned count = 0;
        // Lists direct children of the root only; a window nested inside another one is not found.
        if (XQueryTree(x, DefaultRootWindow(x), &root, &parent, &children, &count)) {
            for (unsigned i = 0; i < count && !found; ++i) {
                char* name = nullptr;
                XWindowAttributes a;
                // The title must match exactly and the window must be viewable, so one created but
                // not yet mapped is passed over until a later round.
                if (XFetchName(x, children[i], &name) && name && std::strcmp(name, "Vindrell Morva 3D") == 0 &&
                    XGetWindowAttributes(x, children[i], &a) && a.map_state == IsViewable)
                    found = children[i];
                if (name)
                    XFree(name);
            }
            // Xlib allocates the list anew on each round, so it is freed before the next.
            if (children)
                XFree(children);
        }
        if (found)
            return found;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    } while (wait ? wait->Going() : std::chrono::steady_clock::now() < end);
    // Reached only when time ran out, since a found window returns from inside the loop.
    if (wait)
        program->GaveUp(*wait);
    return 0;
}

std::string FindMainWindow()
{
    Display* x = XOpenDisplay(nullptr);
    if (!x)
        return "";
    Window const window = FindMainWindow(x, nullptr);
    // The ID stays usable after closing, because the window belongs to another client.
    XCloseDisplay(x);
    return window ? std::to_string(window) : "";
}
