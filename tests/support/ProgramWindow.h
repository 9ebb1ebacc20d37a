// A fixture that starts the real program under the test display and drives
// its main window with xdotool. Include after gtest: Xlib's macros would
// clash with its names.
#pragma once

#include "support/ProgramUnderTest.h"
#include "support/X11Screen.h"

#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

class ProgramWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        char const* display = std::getenv("MORVA_TEST_DISPLAY");
        if (!display || !*display)
            GTEST_SKIP() << "MORVA_TEST_DISPLAY is not set";
        setenv("DISPLAY", display, 1);
        morva = std::make_unique<Program>(MORVA_BIN_DIR "/morva");
        ASSERT_TRUE(morva->Started());
        ASSERT_TRUE(morva->WaitForLine("GL_", std::chrono::seconds(60)));
        id = FindMainWindow();
        ASSERT_FALSE(id.empty());
        window = std::strtoul(id.c_str(), nullptr, 10);
        x = XOpenDisplay(display);
        ASSERT_NE(x, nullptr);
        RestPointer();
        // A loaded machine maps the window well before it draws into it.
        Settled(kDrawnWidth, kDrawnHeight, [](std::vector<unsigned long> const& pixels) {
            return pixels[kDrawnWidth * 5 + 5] != 0 && pixels.back() != 0;
        });
    }
    void TearDown() override
    {
        if (x)
            XCloseDisplay(x);
    }

    // The pointer rests over a view, away from the menus, the panels and the
    // dialogs, where it shows no tooltip.
    void RestPointer() { RunCommand("xdotool mousemove --window " + id + " 700 600 sleep 0.3"); }
    void Keys(std::string const& keys) { RunCommand("xdotool key --window " + id + " --delay 150 " + keys); }
    // A left click at a point of the window (the strip included).
    void Click(int px, int py)
    {
        RunCommand("xdotool mousemove --window " + id + " " + std::to_string(px) + " " + std::to_string(py) +
                   " sleep 0.3 click 1 sleep 0.3");
    }
    using AreaTest = std::function<bool(std::vector<unsigned long> const&)>;
    // The window's top-left area once it passes the test and two grabs in a
    // row agree: the frame has settled on what the test waits for. A loaded
    // machine may take a while to answer a key; past twenty seconds the last
    // grab is returned as it is.
    std::vector<unsigned long> Settled(int width, int height, AreaTest const& test = nullptr)
    {
        std::vector<unsigned long> last = GrabWindowArea(x, window, width, height);
        for (int i = 0; i < 80; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(250));
            std::vector<unsigned long> next = GrabWindowArea(x, window, width, height);
            if (!next.empty() && next == last && (!test || test(next)))
                return next;
            last = std::move(next);
        }
        return last;
    }

    // The first frame is drawn once the strip (at its top-left) and a view
    // (at this area's far corner) are no longer black.
    static constexpr int kDrawnWidth = 400, kDrawnHeight = 300;

    std::unique_ptr<Program> morva;
    std::string id;
    Window window = 0;
    Display* x = nullptr;
};
