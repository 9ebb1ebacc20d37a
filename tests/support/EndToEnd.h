// The user's flows in the real window: a fresh program under the test
// display, in a scratch folder of its own, its dialogs answered from a file,
// driven with xdotool at points of the start-up layout, and checked through
// its trace, the files it writes and the window's pixels. Include after
// gtest: Xlib's macros would clash with its names.
#pragma once

#include "platform/MenuStrip.h"
#include "support/SavedScene.h"

// After the scene's headers: Xlib's macros would clash with their names.
#include "support/ProgramWindow.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

// A point of the client area: below the menu strip, as the program sees it.
struct ClientPoint {
    int x = 0, y = 0;
};

// The views of the start-up layout, two by two between the docked columns
// (Layers and Groups on the left, the tool panels on the right).
enum class EView { Top, Perspective, Front, Left };

namespace endtoend {

constexpr int kClientWidth = 1024, kClientHeight = 768;
// The view area between the docked columns at start-up.
constexpr int kViewsLeft = 158, kViewsRight = 866;

// A point in a view at fractions of its width and height from its top left.
inline ClientPoint InView(EView view, double fx, double fy)
{
    int const w = (kViewsRight - kViewsLeft) / 2, h = kClientHeight / 2;
    bool const right = view == EView::Perspective || view == EView::Left;
    bool const bottom = view == EView::Front || view == EView::Left;
    return {kViewsLeft + (right ? w : 0) + static_cast<int>(w * fx), (bottom ? h : 0) + static_cast<int>(h * fy)};
}

// A straight stroke in even steps, as a hand moves: tools that skip long
// jumps (the paint box skips more than a tenth of its map) see every step.
inline std::vector<ClientPoint> Steps(ClientPoint from, ClientPoint to, int steps)
{
    std::vector<ClientPoint> points;
    for (int i = 0; i <= steps; ++i)
        points.push_back({from.x + (to.x - from.x) * i / steps, from.y + (to.y - from.y) * i / steps});
    return points;
}

// The client area's pixels as 0xRRGGBB, row by row; the strip's rows above
// it too when the window was grabbed whole.
struct Frame {
    std::vector<uint32_t> pixels;
    int stripRows = 0;
    bool Empty() const { return pixels.empty(); }
    int Rows() const { return int(pixels.size() / kClientWidth); }
    uint32_t At(ClientPoint p) const { return pixels[size_t(p.y + stripRows) * kClientWidth + size_t(p.x)]; }
    // How many pixels of the box (client coordinates, right and bottom
    // excluded) differ from the other frame's.
    int Differ(Frame const& other, ClientPoint from, ClientPoint to) const
    {
        int n = 0;
        for (int y = from.y; y < to.y; ++y)
            for (int x = from.x; x < to.x; ++x)
                n += At({x, y}) != other.At({x, y});
        return n;
    }
    // How many pixels of all it holds differ from the other frame's.
    int Differ(Frame const& other) const { return Differ(other, {0, -stripRows}, {kClientWidth, kClientHeight}); }
};

// The box of a view, inside its one-pixel border.
inline std::pair<ClientPoint, ClientPoint> ViewBox(EView view)
{
    ClientPoint a = InView(view, 0, 0), b = InView(view, 1, 1);
    return {{a.x + 1, a.y + 1}, {b.x - 1, b.y - 1}};
}

// A script that draws one stroke into the scratch curve and makes an item
// of the kind from it, as a drag with that creation tool would.
inline std::string StrokeScript(char const* kind, float x0, float y0)
{
    std::string script = "!?ScratchCurve:Drawing:Prepare\nSetListener:?ScratchCurve\nSTART:AddPoint\n";
    for (int i = 0; i < 12; ++i)
        script += std::to_string(x0 + 0.05f * float(i * (12 - i)) / 6) + ", " + std::to_string(y0 + 0.1f * float(i)) +
                  ", 0\n";
    return script + "END:AddPoint\n!?ScratchCurve:Drawing:CleanUp\n!Misc:Create:" + kind + "\n";
}

} // namespace endtoend

// An environment variable set for as long as it lives: for the child the
// test starts, not the test.
class ChildEnvironment {
public:
    ChildEnvironment(char const* name, std::string const& value) : m_name(name)
    {
        if (char const* old = std::getenv(name))
            m_old = std::make_unique<std::string>(old);
        setenv(name, value.c_str(), 1);
    }
    ~ChildEnvironment()
    {
        if (m_old)
            setenv(m_name, m_old->c_str(), 1);
        else
            unsetenv(m_name);
    }
    ChildEnvironment(ChildEnvironment const&) = delete;
    ChildEnvironment& operator=(ChildEnvironment const&) = delete;

private:
    char const* m_name;
    std::unique_ptr<std::string> m_old;
};

class EndToEndFlow : public WindowUnderTest {
protected:
    void SetUp() override
    {
        WindowUnderTest::SetUp();
        if (HasFatalFailure())
            return;
        char pattern[] = "/tmp/morva-e2e-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        scratch = pattern;
        answers = scratch / "answers.txt";
        std::ofstream(answers).flush();
        setenv("MORVA_DIALOG_ANSWERS", answers.c_str(), 1);
    }
    void TearDown() override
    {
        if (morva && HasFailure()) {
            // Whatever it traced, for the folder kept below.
            morva->WaitForLine("\x01", std::chrono::seconds(1));
            std::ofstream(scratch / "trace.txt") << morva->Output();
        }
        WindowUnderTest::TearDown();
        unsetenv("MORVA_DIALOG_ANSWERS");
        if (scratch.empty())
            return;
        // A failed flow leaves its folder to look at: trace, stderr, files.
        if (HasFailure())
            std::fprintf(stderr, "flow folder kept: %s\n", scratch.c_str());
        else
            std::filesystem::remove_all(scratch);
    }

    // Starts the program in the scratch folder and waits for its first
    // whole frame; args are given as they stand (names relative to it).
    void Start(std::vector<std::string> const& args = {})
    {
        // A program reads its answers from the first line: each one after
        // the first gets a file of its own.
        if (m_starts++ > 0) {
            answers = scratch / ("answers-" + std::to_string(m_starts) + ".txt");
            std::ofstream(answers).flush();
            setenv("MORVA_DIALOG_ANSWERS", answers.c_str(), 1);
        }
        std::filesystem::path const oldDir = std::filesystem::current_path();
        std::filesystem::current_path(scratch);
        {
            // The GL driver stays mapped to the end, so that a clean exit's
            // leak check can name its frames (see KeepModules.c).
            ChildEnvironment const keep("LD_PRELOAD", MORVA_KEEP_MODULES);
            char const* asan = std::getenv("ASAN_OPTIONS");
            ChildEnvironment const order("ASAN_OPTIONS",
                                         std::string(asan ? asan : "") + ":verify_asan_link_order=0");
            morva = std::make_unique<Program>(MORVA_BIN_DIR "/morva", args, (scratch / "stderr.txt").c_str());
        }
        std::filesystem::current_path(oldDir);
        ASSERT_NO_FATAL_FAILURE(AttachWhenTraced("CMisc::Initialise"));
        // The pointer rests over the Perspective view, away from the
        // menus, the panels and the strokes the flows draw.
        Move(endtoend::InView(EView::Perspective, 0.9, 0.9));
        ASSERT_FALSE(Settled().Empty()) << "no frame came";
    }

    // -- dialogs ----------------------------------------------------------
    // The next dialog's answer: "yes", "no", "cancel", "ok" or a path.
    void Answer(std::string const& line) { std::ofstream(answers, std::ios::app) << line << "\n"; }
    std::filesystem::path Path(char const* name) const { return scratch / name; }

    // -- keys and mouse ---------------------------------------------------
    // Keys (in xdotool's names) come from WindowUnderTest::Keys.
    // A strip menu opened by its Alt key, `down` rows below its first, run.
    void Menu(std::string const& altKey, int down)
    {
        std::string keys = "alt+" + altKey;
        for (int i = 0; i < down; ++i)
            keys += " Down";
        Keys(keys + " Return");
    }
    // A strip menu whose key letter an earlier title holds (Model shares
    // Morva 3D's): opened by the Alt key of the title `right` places before
    // it, then run as Menu.
    void MenuRightOf(std::string const& altKey, int right, int down)
    {
        std::string keys = "alt+" + altKey;
        for (int i = 0; i < right; ++i)
            keys += " Right";
        for (int i = 0; i < down; ++i)
            keys += " Down";
        Keys(keys + " Return");
    }
    void Move(ClientPoint p) { At(p); }
    // The pointer off the window, in a corner of the screen the window does
    // not reach: the pointer leaving the window closes its menus, and
    // hiding and showing the window under it would.
    void PointerOffWindow()
    {
        Window child;
        int ox = 0, oy = 0;
        XTranslateCoordinates(x, window, DefaultRootWindow(x), 0, 0, &ox, &oy, &child);
        int const sx = DisplayWidth(x, DefaultScreen(x)) - 1, sy = DisplayHeight(x, DefaultScreen(x)) - 1;
        ASSERT_TRUE(sx >= ox + endtoend::kClientWidth || sy >= oy + endtoend::kClientHeight + kMenuStripHeight)
            << "the window covers the screen's corner";
        Xdo("mousemove " + std::to_string(sx) + " " + std::to_string(sy));
        Sync();
    }
    void Click(ClientPoint p, int button = 1) { At(p, "click " + std::to_string(button)); }
    // The button pressed or released at the point, alone: for menus that
    // show while it is held.
    void Press(ClientPoint p, int button = 1) { At(p, "mousedown " + std::to_string(button)); }
    void Release(ClientPoint p, int button = 1) { At(p, "mouseup " + std::to_string(button)); }
    // A drag with the button through the points, in small steps, each
    // handled before the next.
    void Drag(std::vector<ClientPoint> const& points, int button = 1)
    {
        if (points.empty())
            return;
        std::string const b = std::to_string(button);
        At(points[0], "mousedown " + b);
        constexpr int kSteps = 3;
        for (size_t i = 1; i < points.size(); ++i)
            for (int s = 1; s <= kSteps; ++s)
                At({points[i - 1].x + (points[i].x - points[i - 1].x) * s / kSteps,
                    points[i - 1].y + (points[i].y - points[i - 1].y) * s / kSteps});
        Xdo("mouseup " + b);
        Sync();
    }

    // A row of the Front view's File menu (nothing selected), counted from
    // its first: pressed on its title in the view's bottom right corner,
    // released on the row once it shows. The menu stands on the view's
    // bottom edge, 18 pixels a row or separator.
    void ViewFileMenu(int row)
    {
        auto const box = endtoend::ViewBox(EView::Front);
        ClientPoint const title{box.second.x - 50, box.second.y - 12};
        ClientPoint const at{box.second.x - 40, box.second.y - 292 + 18 * row};
        endtoend::Frame const closed = Grab();
        Press(title);
        WaitForFrame([&](endtoend::Frame const& now) {
            return now.Differ(closed, {at.x - 20, at.y - 8}, {at.x + 40, at.y + 8}) > 0;
        });
        Move(at);
        Release(at);
    }
    static constexpr int kRunScript = 9, kRecordScript = 10, kStopRecording = 11;
    // The script run from the view's File menu and played to the end.
    void RunScript(std::filesystem::path const& script)
    {
        Answer(script.string());
        ViewFileMenu(kRunScript);
        ASSERT_TRUE(WaitForTrace("Script: played to the end")) << script << ": " << morva->WaitFailure();
    }

    // A stroke in the Front view that bows to the right of the point at the
    // fractions given, from 60 pixels above it to 60 below; 25 pixels out at
    // its widest, level with the point.
    void CurvedStroke(double fx, double fy)
    {
        std::vector<ClientPoint> path;
        ClientPoint const c = endtoend::InView(EView::Front, fx, fy);
        for (int i = 0; i <= 10; ++i) {
            int const y = -60 + 12 * i;
            path.push_back({c.x + 25 - y * y / 150, c.y + y});
        }
        Drag(path);
    }

    // -- documents --------------------------------------------------------
    // Ctrl+S, answered with the name; the document saved there.
    SavedScene Save(char const* name)
    {
        std::filesystem::remove(Path(name));
        Answer(Path(name).string());
        Keys("ctrl+s");
        EXPECT_TRUE(WaitForFile(Path(name))) << name << " was not saved: " << morva->WaitFailure();
        return ReadSavedScene(Path(name));
    }

    // -- waiting ----------------------------------------------------------
    // Waits for a trace line holding the text, after those already seen.
    bool WaitForTrace(std::string const& text, int seconds = 60)
    {
        return morva->WaitForLine(text, std::chrono::seconds(seconds));
    }
    // Waits for the file to exist with something in it, then for the
    // program to rest (it writes its files as it handles the input that
    // asks) and the file's size to hold still.
    bool WaitForFile(std::filesystem::path const& file, int seconds = 20)
    {
        WaitClock wait = morva->Wait(std::chrono::seconds(seconds));
        std::uintmax_t last = std::uintmax_t(-1);
        while (wait.Going()) {
            std::error_code ec;
            std::uintmax_t const size = std::filesystem::file_size(file, ec);
            if (!ec && size > 0 && size == last)
                return true;
            last = ec ? std::uintmax_t(-1) : size;
            if (last != std::uintmax_t(-1) && last > 0 && synced && morva->Running())
                synced->Sync(wait.Left());
            else
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return morva->GaveUp(wait);
    }

    // -- pixels -----------------------------------------------------------
    // Whether grabs hold the menu strip above the client area.
    bool grabStrip = false;
    // The client area as the server shows it now, the strip above it too
    // when grabStrip is set.
    endtoend::Frame Grab()
    {
        endtoend::Frame frame = Grabbed({});
        int const top = kMenuStripHeight - frame.stripRows;
        Window child;
        int ox = 0, oy = 0;
        if (!XTranslateCoordinates(x, window, DefaultRootWindow(x), 0, top, &ox, &oy, &child))
            return frame;
        int const w = endtoend::kClientWidth, h = endtoend::kClientHeight + frame.stripRows;
        if (ox < 0 || oy < 0 || ox + w > DisplayWidth(x, DefaultScreen(x)) || oy + h > DisplayHeight(x, DefaultScreen(x))) {
            std::vector<unsigned long> const area = GrabWindowArea(x, window, w, h, top);
            frame.pixels.assign(area.begin(), area.end());
            return frame;
        }
        XImage* image = XGetImage(x, DefaultRootWindow(x), ox, oy, w, h, AllPlanes, ZPixmap);
        if (!image)
            return frame;
        frame.pixels.resize(size_t(w) * h);
        ReadImageRows(image, frame.pixels.data(), size_t(w));
        XDestroyImage(image);
        return frame;
    }
    // The frame once the program rests.
    endtoend::Frame Settled()
    {
        return Grabbed(
            SyncedUntil<std::vector<uint32_t>>([&] { return Grab().pixels; }, nullptr, std::chrono::seconds(60)));
    }
    // Waits until the frame passes the test; the last frame read is returned.
    endtoend::Frame WaitForFrame(std::function<bool(endtoend::Frame const&)> const& test, int seconds = 15)
    {
        return Grabbed(SyncedUntil<std::vector<uint32_t>>([&] { return Grab().pixels; },
                                                          [&](std::vector<uint32_t> const& pixels) {
                                                              return test(Grabbed(pixels));
                                                          },
                                                          std::chrono::seconds(seconds)));
    }
    // Pixels that Grab read, as its frame.
    endtoend::Frame Grabbed(std::vector<uint32_t> pixels) const
    {
        return {std::move(pixels), grabStrip ? kMenuStripHeight : 0};
    }

    // -- the end ----------------------------------------------------------
    // What the program wrote on standard error (sanitizer reports).
    std::string Errors() const
    {
        std::ifstream in(scratch / "stderr.txt");
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    std::filesystem::path scratch, answers;

private:
    int m_starts = 0;
    // The pointer at a client point, then the xdotool commands given, each
    // handled.
    void At(ClientPoint p, std::string const& then = "") { PointerAt(p.x, p.y + kMenuStripHeight, then); }
};
