// Fixtures that start the real program under the test display and drive its
// main window with xdotool, reading its pixels back with XGetImage. Every
// input waits until the program has handled it and its frame rests (a sync
// request, see SyncedWindow), never for a fixed time. Include after gtest:
// Xlib's macros would clash with its names.
#pragma once

#include <gtest/gtest.h>

#include "support/ProgramUnderTest.h"
#include "support/X11Screen.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

// What every fixture on the program's window shares: the display of the
// test program (x11/PrivateDisplay.cpp), the program, its window found, and
// the keys and pointer sent to it.
class WindowUnderTest : public ::testing::Test {
protected:
    using Clock = std::chrono::steady_clock;

    // Derived fixtures return when HasFatalFailure() after calling this.
    void SetUp() override
    {
        char const* display = std::getenv("MORVA_TEST_DISPLAY");
        char const* why = std::getenv("MORVA_NO_TEST_DISPLAY");
        ASSERT_TRUE(display && *display) << (why ? why
                                                 : "no test display: x11 tests run in a program linked with "
                                                   "tests/support/x11/PrivateDisplay.cpp");
        setenv("DISPLAY", display, 1);
        x = XOpenDisplay(display);
        ASSERT_NE(x, nullptr) << "cannot open the test display " << display;
    }
    void TearDown() override
    {
        // A hang fails the test whatever its checks made of the waits that
        // gave up; any other wait that gave up is told beside the failure.
        if (morva && morva->Hung() && !m_hangTold)
            ADD_FAILURE() << morva->WaitFailure();
        else if (morva && HasFailure() && !morva->WaitFailure().empty())
            std::fprintf(stderr, "the last wait on the program that gave up: %s\n", morva->WaitFailure().c_str());
        synced.reset();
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
        ASSERT_TRUE(morva->WaitForLine(line, std::chrono::seconds(60)))
            << "the program never traced " << line << ": " << morva->WaitFailure();
        window = FindMainWindow(x, morva.get());
        ASSERT_NE(window, 0u) << "the program's window never mapped: " << morva->WaitFailure();
        id = std::to_string(window);
        synced = std::make_unique<SyncedWindow>(x, window, *morva);
    }

    // Waits until the program has handled everything sent so far and its
    // frame rests; a program that does not come to rest, or makes no
    // progress, fails the test. One that has ended answers nothing: whether
    // it should have is the test's to say.
    bool Sync(std::chrono::milliseconds limit = std::chrono::seconds(120))
    {
        if (!synced)
            return false;
        bool const answered = synced->Sync(limit);
        if (!answered && !morva->OutputEnded() && morva->Running()) {
            ADD_FAILURE() << "the program did not come to rest: " << morva->WaitFailure();
            m_hangTold = m_hangTold || morva->Hung();
        }
        return answered;
    }

    // Keys in xdotool's names ("ctrl+s", "space"), one after another, each
    // handled before the next is sent.
    void Keys(std::string const& keys)
    {
        std::istringstream in(keys);
        for (std::string key; in >> key;) {
            Xdo("key --window " + id + " " + key);
            Sync();
        }
    }
    // The pointer moved to a point of the window (the strip included), then
    // the xdotool commands given, if any, each step handled.
    void PointerAt(int wx, int wy, std::string const& then = "")
    {
        Xdo("mousemove --window " + id + " " + std::to_string(wx) + " " + std::to_string(wy));
        Sync();
        if (!then.empty()) {
            Xdo(then);
            Sync();
        }
    }
    static void Xdo(std::string const& args) { RunCommand("xdotool " + args + " 2>/dev/null"); }

    // Grabs until two grabs in a row agree and pass the test; the last grab
    // once the time runs out. For windows that answer no sync request.
    template <class Pixels>
    static Pixels SettleOn(std::function<Pixels()> const& grab, std::function<bool(Pixels const&)> const& test,
                           std::chrono::milliseconds limit)
    {
        Clock::time_point const end = Clock::now() + limit;
        Pixels last = grab();
        while (Clock::now() < end) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            Pixels next = grab();
            if (!next.empty() && next == last && (!test || test(next)))
                return next;
            last = std::move(next);
        }
        return last;
    }
    // Syncs and grabs until the grab passes the test; the last grab once
    // the time runs out (on the program's clock).
    template <class Pixels>
    Pixels SyncedUntil(std::function<Pixels()> const& grab, std::function<bool(Pixels const&)> const& test,
                       std::chrono::milliseconds limit)
    {
        if (!synced)
            return grab();
        WaitClock wait = morva->Wait(limit);
        Pixels pixels;
        do {
            if (!synced->Sync(wait.Left()))
                return grab();
            pixels = grab();
            if (!pixels.empty() && (!test || test(pixels)))
                return pixels;
        } while (wait.Going());
        return pixels;
    }

    std::unique_ptr<Program> morva;
    std::unique_ptr<SyncedWindow> synced;
    std::string id;
    Window window = 0;
    Display* x = nullptr;

private:
    bool m_hangTold = false;
};

// The program started as it is, from the test's folder, with its first frame
// drawn; areas are read from the window's top left, the strip included.
class ProgramWindow : public WindowUnderTest {
protected:
    void SetUp() override
    {
        WindowUnderTest::SetUp();
        if (HasFatalFailure())
            return;
        morva = std::make_unique<Program>(MORVA_BIN_DIR "/morva");
        ASSERT_NO_FATAL_FAILURE(AttachWhenTraced("GL_"));
        RestPointer();
    }

    // The pointer rests over a view, away from the menus, the panels and the
    // dialogs, where it shows no tooltip.
    void RestPointer() { PointerAt(700, 600); }
    // A left click at a point of the window (the strip included).
    void Click(int px, int py) { PointerAt(px, py, "click 1"); }
    // A left-button drag in the window from one point to another, in four
    // steps, each handled before the next.
    void Drag(int x0, int y0, int x1, int y1)
    {
        PointerAt(x0, y0, "mousedown 1");
        for (int i = 1; i <= 4; ++i)
            PointerAt(x0 + (x1 - x0) * i / 4, y0 + (y1 - y0) * i / 4);
        Xdo("mouseup 1");
        Sync();
    }
    // Whether the window's pixel (the strip included) passes the test once
    // the program rests, waiting up to ten seconds for it; the last pixel
    // read in *last.
    bool PixelShows(int px, int py, std::function<bool(unsigned long)> const& test, unsigned long* last = nullptr)
    {
        std::vector<unsigned long> const pixel = SyncedUntil<std::vector<unsigned long>>(
            [&] { return GrabWindowArea(x, window, 1, 1, py, px); },
            [&](std::vector<unsigned long> const& p) { return test(p[0]); }, std::chrono::seconds(10));
        if (last)
            *last = pixel.empty() ? 0 : pixel[0];
        return !pixel.empty() && test(pixel[0]);
    }
    using AreaTest = std::function<bool(std::vector<unsigned long> const&)>;
    // The window's top-left area once the program rests and the area passes
    // the test. Past twenty seconds the last grab is returned as it is.
    std::vector<unsigned long> Settled(int width, int height, AreaTest const& test = nullptr)
    {
        return SyncedUntil<std::vector<unsigned long>>([&] { return GrabWindowArea(x, window, width, height); },
                                                       test, std::chrono::seconds(20));
    }

    // The first frame is drawn once the strip (at its top-left) and a view
    // (at this area's far corner) are no longer black.
    static constexpr int kDrawnWidth = 400, kDrawnHeight = 300;
};
