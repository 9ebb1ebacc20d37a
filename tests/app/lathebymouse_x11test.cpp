// The real program under Xvfb, driven by the mouse as a user would: a curved
// drag in the Front view makes a lathe that the Top view shows, a second drag
// adds a curve to it, Ctrl+S saves it, two undos and a save leave nothing,
// and a middle drag pans a view.
#include "platform/MenuStrip.h"
#include "scene/EditCurve.h"
#include "scene/ItemFactory.h"
#include "support/ProgramUnderTest.h"

#include <gtest/gtest.h>

// After gtest: Xlib's macros would clash with its names.
#include "support/X11Screen.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

namespace {

// The start-up layout over the views' area between the docked panels
// (158 pixels each side): Top at the top left, Front below it.
constexpr int kAreaLeft = 158, kAreaRight = 1024 - 158, kAreaHeight = 768;
constexpr int kHalfX = kAreaLeft + (kAreaRight - kAreaLeft) / 4;
struct Pt {
    int x, y;
};
Pt const kTopCentre{kHalfX, kAreaHeight / 4};
Pt const kFrontCentre{kHalfX, kAreaHeight * 3 / 4};

int CountWord(std::vector<unsigned char> const& bytes, uint32_t word)
{
    int n = 0;
    for (size_t i = 0; i + 4 <= bytes.size(); ++i) {
        uint32_t v = bytes[i] | bytes[i + 1] << 8 | bytes[i + 2] << 16 | static_cast<uint32_t>(bytes[i + 3]) << 24;
        n += v == word;
    }
    return n;
}

std::vector<unsigned char> ReadAll(std::filesystem::path const& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<unsigned char>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

class LatheByMouse : public ::testing::Test {
protected:
    void SetUp() override
    {
        display = std::getenv("MORVA_TEST_DISPLAY");
        if (!display || !*display)
            GTEST_SKIP() << "MORVA_TEST_DISPLAY is not set";
        setenv("DISPLAY", display, 1);
        char pattern[] = "/tmp/morva-lathebymouse-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
        saved = dir / "lathe.mrv";
        std::ofstream(dir / "answers.txt") << saved.string() << "\n" << saved.string() << "\n";
        setenv("MORVA_DIALOG_ANSWERS", (dir / "answers.txt").c_str(), 1);
        morva = std::make_unique<Program>(MORVA_BIN_DIR "/morva");
        unsetenv("MORVA_DIALOG_ANSWERS");
        ASSERT_TRUE(morva->Started());
        ASSERT_TRUE(morva->WaitForLine("GL_", std::chrono::seconds(60)));
        id = FindMainWindow();
        ASSERT_FALSE(id.empty());
        window = std::strtoul(id.c_str(), nullptr, 10);
        screen = std::make_unique<ServerScreen>(display);
        ASSERT_TRUE(screen->Ok());
    }
    void TearDown() override
    {
        morva.reset();
        if (!dir.empty())
            std::filesystem::remove_all(dir);
    }

    // Client points sit below the menu strip in the window.
    std::string At(int x, int y) { return std::to_string(x) + " " + std::to_string(y + kMenuStripHeight); }
    // A drag with the button along the points, in small steps.
    void Stroke(int button, std::vector<Pt> const& path)
    {
        std::string b = std::to_string(button);
        std::string cmd = "xdotool mousemove --window " + id + " " + At(path[0].x, path[0].y) + " sleep 0.3 mousedown " +
                          b + " sleep 0.2";
        for (size_t i = 1; i < path.size(); ++i)
            cmd += " mousemove --window " + id + " " + At(path[i].x, path[i].y) + " sleep 0.05";
        cmd += " sleep 0.2 mouseup " + b + " sleep 0.3";
        RunCommand(cmd);
    }
    // A curve in the Front view, to the right of its centre, bowing out.
    void CurvedDrag(int offset)
    {
        std::vector<Pt> path;
        for (int i = 0; i <= 20; ++i) {
            int const y = -60 + 6 * i;
            int const x = offset + 25 - (y * y) / 150;
            path.push_back({kFrontCentre.x + x, kFrontCentre.y + y});
        }
        Stroke(1, path);
    }
    void Key(char const* keys) { RunCommand("xdotool key --window " + id + " --delay 200 " + keys + " sleep 0.5"); }
    // A grid of the Top view's pixels around its centre.
    std::vector<unsigned long> TopView()
    {
        std::vector<unsigned long> pixels;
        for (int dy = -80; dy <= 80; dy += 8)
            for (int dx = -80; dx <= 80; dx += 8) {
                unsigned long p = 0;
                screen->Pixel(window, kTopCentre.x + dx, kTopCentre.y + dy + kMenuStripHeight, &p);
                pixels.push_back(p);
            }
        return pixels;
    }
    int Differ(std::vector<unsigned long> const& a, std::vector<unsigned long> const& b)
    {
        int n = 0;
        for (size_t i = 0; i < a.size() && i < b.size(); ++i)
            n += a[i] != b[i];
        return n;
    }
    // Waits for the Top view to differ from before in at least n samples.
    bool WaitForChange(std::vector<unsigned long> const& before, int n, std::vector<unsigned long>* after)
    {
        for (int tries = 0; tries < 50; ++tries) {
            *after = TopView();
            if (Differ(before, *after) >= n)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return false;
    }
    // Saves with Ctrl+S and waits for the file to be written afresh.
    std::vector<unsigned char> Save()
    {
        std::filesystem::remove(saved);
        Key("ctrl+s");
        for (int tries = 0; tries < 100 && !std::filesystem::exists(saved); ++tries)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        return ReadAll(saved);
    }

    char const* display = nullptr;
    std::filesystem::path dir, saved;
    std::unique_ptr<Program> morva;
    std::string id;
    Window window = 0;
    std::unique_ptr<ServerScreen> screen;
};

TEST_F(LatheByMouse, DragsMakeALatheAndACurveThatSaveUndoAndPan)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    std::vector<unsigned long> const empty = TopView();
    CurvedDrag(0);
    std::vector<unsigned long> withLathe;
    ASSERT_TRUE(WaitForChange(empty, 4, &withLathe)) << "the Top view shows no lathe";

    // Add Curve is current now: a second stroke adds a curve to the lathe.
    CurvedDrag(30);
    std::vector<unsigned char> bytes = Save();
    ASSERT_FALSE(bytes.empty());
    EXPECT_EQ(CountWord(bytes, CHUNK_EDIT_LATHE), 1);
    EXPECT_EQ(CountWord(bytes, CEditCurve::CHUNK_ID), 2);

    // A middle drag in the Top view moves what it shows.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    std::vector<unsigned long> const before = TopView();
    std::vector<Pt> path;
    for (int i = 0; i <= 10; ++i)
        path.push_back({kTopCentre.x + 6 * i, kTopCentre.y + 3 * i});
    Stroke(2, path);
    std::vector<unsigned long> panned;
    EXPECT_TRUE(WaitForChange(before, 4, &panned)) << "the Top view did not move";

    // Undo the curve, then the lathe.
    Key("ctrl+z ctrl+z");
    bytes = Save();
    ASSERT_FALSE(bytes.empty());
    EXPECT_EQ(CountWord(bytes, CHUNK_EDIT_LATHE), 0);
    EXPECT_TRUE(morva->Running());
}

} // namespace
