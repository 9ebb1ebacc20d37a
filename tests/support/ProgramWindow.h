// Fixtures that start the real program under the test display and drive its
// main window with xdotool, reading its pixels back with XGetImage. Include
// after gtest: Xlib's macros would clash with its names.
#pragma once

#include <gtest/gtest.h>

#include "support/ProgramUnderTest.h"
#include "support/X11Screen.h"

#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

// What every fixture on the program's window shares: the runner's display,
// the program, its window found, and the keys and pointer sent to it.
class WindowUnderTest : public ::testing::Test {
protected:
    using Clock = std::chrono::steady_clock;

    // Skips the test when the runner started no display; derived fixtures
    // return when IsSkipped() or HasFatalFailure() after calling this.
    void SetUp() override
    {
        char const* display = std::getenv("MORVA_TEST_DISPLAY");
        if (!display || !*display)
            GTEST_SKIP() << "MORVA_TEST_DISPLAY is not set";
        setenv("DISPLAY", display, 1);
        x = XOpenDisplay(display);
        ASSERT_NE(x, nullptr);
    }
    void TearDown() override
    {
        morva.reset();
        if (x)
            XCloseDisplay(x);
        x = nullptr;
    }

    // Waits for the started program to trace the line, then for its main
    // window to map.
    void AttachWhenTraced(std::string const& line)
    {
        ASSERT_TRUE(morva && morva->Started());
        ASSERT_TRUE(morva->WaitForLine(line, std::chrono::seconds(60))) << "the program never traced " << line;
        id = FindMainWindow();
        ASSERT_FALSE(id.empty());
        window = std::strtoul(id.c_str(), nullptr, 10);
    }

    // Keys in xdotool's names ("ctrl+s", "space"), one after another.
    void Keys(std::string const& keys) { Xdo("key --window " + id + " --delay 120 " + keys); }
    // The pointer moved to a point of the window (the strip included), then
    // the xdotool commands given, if any.
    void PointerAt(int wx, int wy, std::string const& then = "")
    {
        Xdo("mousemove --window " + id + " " + std::to_string(wx) + " " + std::to_string(wy) + " sleep 0.15" +
            (then.empty() ? "" : " " + then));
    }
    static void Xdo(std::string const& args) { RunCommand("xdotool " + args + " 2>/dev/null"); }

    // Grabs until two grabs in a row agree and pass the test; the last grab
    // once the time runs out. A loaded machine may take a while to answer.
    template <class Pixels>
    static Pixels SettleOn(std::function<Pixels()> const& grab, std::function<bool(Pixels const&)> const& test,
                           std::chrono::milliseconds limit)
    {
        Clock::time_point const end = Clock::now() + limit;
        Pixels last = grab();
        while (Clock::now() < end) {
            std::this_thread::sleep_for(std::chrono::milliseconds(150));
            Pixels next = grab();
            if (!next.empty() && next == last && (!test || test(next)))
                return next;
            last = std::move(next);
        }
        return last;
    }

    std::unique_ptr<Program> morva;
    std::string id;
    Window window = 0;
    Display* x = nullptr;
};

// The program started as it is, from the test's folder, with its first frame
// drawn; areas are read from the window's top left, the strip included.
class ProgramWindow : public WindowUnderTest {
protected:
    void SetUp() override
    {
        WindowUnderTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        morva = std::make_unique<Program>(MORVA_BIN_DIR "/morva");
        ASSERT_NO_FATAL_FAILURE(AttachWhenTraced("GL_"));
        RestPointer();
        // A loaded machine maps the window well before it draws into it.
        Settled(kDrawnWidth, kDrawnHeight, [](std::vector<unsigned long> const& pixels) {
            return pixels[kDrawnWidth * 5 + 5] != 0 && pixels.back() != 0;
        });
    }

    // The pointer rests over a view, away from the menus, the panels and the
    // dialogs, where it shows no tooltip.
    void RestPointer() { PointerAt(700, 600, "sleep 0.15"); }
    // A left click at a point of the window (the strip included).
    void Click(int px, int py) { PointerAt(px, py, "sleep 0.15 click 1 sleep 0.3"); }
    using AreaTest = std::function<bool(std::vector<unsigned long> const&)>;
    // The window's top-left area once it passes the test and two grabs in a
    // row agree: the frame has settled on what the test waits for. Past
    // twenty seconds the last grab is returned as it is.
    std::vector<unsigned long> Settled(int width, int height, AreaTest const& test = nullptr)
    {
        return SettleOn<std::vector<unsigned long>>([&] { return GrabWindowArea(x, window, width, height); }, test,
                                                    std::chrono::seconds(20));
    }

    // The first frame is drawn once the strip (at its top-left) and a view
    // (at this area's far corner) are no longer black.
    static constexpr int kDrawnWidth = 400, kDrawnHeight = 300;
};
