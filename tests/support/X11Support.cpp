// The parts of the x11 harness that need Xlib in their bodies only.
#include "support/ProgramUnderTest.h"

#include <X11/Xlib.h>

#include <chrono>
#include <cstring>
#include <thread>

Window FindMainWindow(Display* x)
{
    auto const end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    do {
        Window root = 0, parent = 0, *children = nullptr, found = 0;
        unsigned count = 0;
        if (XQueryTree(x, DefaultRootWindow(x), &root, &parent, &children, &count)) {
            for (unsigned i = 0; i < count && !found; ++i) {
                char* name = nullptr;
                XWindowAttributes a;
                if (XFetchName(x, children[i], &name) && name && std::strcmp(name, "Vindrell Morva 3D") == 0 &&
                    XGetWindowAttributes(x, children[i], &a) && a.map_state == IsViewable)
                    found = children[i];
                if (name)
                    XFree(name);
            }
            if (children)
                XFree(children);
        }
        if (found)
            return found;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    } while (std::chrono::steady_clock::now() < end);
    return 0;
}

std::string FindMainWindow()
{
    Display* x = XOpenDisplay(nullptr);
    if (!x)
        return "";
    Window const window = FindMainWindow(x);
    XCloseDisplay(x);
    return window ? std::to_string(window) : "";
}
