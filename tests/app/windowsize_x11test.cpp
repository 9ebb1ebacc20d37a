// The window's size and history against truths that share nothing with the
// way its frame reaches it: grown, shrunk, changed many times in a row or in
// the middle of a stroke, the settled window must show what the program
// opened at that size shows, down to sizes where the views have no room; a
// window put over it and closed leaves nothing behind, and a tooltip goes
// with the pointer. Each runs once for every present path.
#include <gtest/gtest.h>

// After gtest: Xlib's macros would clash with its names.
#include "support/EndToEndScene.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// As the settled window's comparison: multisampled edges may round a level
// or two apart, a misplaced picture differs everywhere.
constexpr int kLevels = 8;
constexpr double kShareOfPixels = 0.001;
constexpr int kTile = 16, kMostInTile = 24;

// The whole window, the strip included.
struct WindowSize {
    int width = 0, height = 0;
};

std::string SizeText(WindowSize s)
{
    return std::to_string(s.width) + " x " + std::to_string(s.height);
}

// A grab of the whole window at its size.
struct Shot {
    WindowSize size;
    std::vector<unsigned long> pixels;
};

int Channel(unsigned long p, int shift)
{
    return int((p >> shift) & 0xFF);
}

// Whether two grabs agree: of one size, few pixels off by more than a few
// levels, and none gathered in one place.
::testing::AssertionResult Agree(Shot const& a, Shot const& b)
{
    if (a.size.width != b.size.width || a.size.height != b.size.height)
        return ::testing::AssertionFailure() << SizeText(a.size) << " against " << SizeText(b.size);
    if (a.pixels.size() != b.pixels.size() || a.pixels.empty())
        return ::testing::AssertionFailure() << "a grab is missing";
    int const w = a.size.width, tilesAcross = w / kTile + 1;
    std::vector<int> tiles(size_t(tilesAcross * (a.size.height / kTile + 1)), 0);
    int differ = 0, inTile = 0;
    for (size_t i = 0; i < a.pixels.size(); ++i) {
        int most = 0;
        for (int shift : {0, 8, 16})
            most = std::max(most, std::abs(Channel(a.pixels[i], shift) - Channel(b.pixels[i], shift)));
        if (most <= kLevels)
            continue;
        ++differ;
        int const x = int(i) % w, y = int(i) / w;
        inTile = std::max(inTile, ++tiles[size_t(y / kTile * tilesAcross + x / kTile)]);
    }
    int const allowed = int(kShareOfPixels * double(a.pixels.size()));
    if (differ > allowed || inTile > kMostInTile)
        return ::testing::AssertionFailure() << differ << " pixels differ (at most " << allowed << "), " << inTile
                                             << " in one tile (at most " << kMostInTile << ")";
    return ::testing::AssertionSuccess();
}

// The window's top rows: the strip.
std::vector<unsigned long> Strip(Shot const& shot)
{
    size_t const n = size_t(shot.size.width) * kMenuStripHeight;
    return {shot.pixels.begin(), shot.pixels.begin() + std::min(n, shot.pixels.size())};
}

class WindowSizes : public EndToEndSceneFlow, public ::testing::WithParamInterface<PresentMode> {
protected:
    // The program opened at the size, the pointer off its window.
    void StartAt(WindowSize size, std::string const& script = "")
    {
        ChildEnvironment const client("MORVA_CLIENT_SIZE", std::to_string(size.width) + "x" +
                                                               std::to_string(size.height - kMenuStripHeight));
        ASSERT_NO_FATAL_FAILURE(StartShowing(GetParam(), script));
        ASSERT_NO_FATAL_FAILURE(PointerOffWindow());
    }
    void Resize(WindowSize size)
    {
        Xdo("windowsize --sync " + id + " " + std::to_string(size.width) + " " + std::to_string(size.height));
    }
    // The window once the program has handled everything and rests.
    Shot Settled(WindowSize size)
    {
        std::vector<unsigned long> pixels = SyncedUntil<std::vector<unsigned long>>(
            [&] { return GrabWindowArea(x, window, size.width, size.height); }, nullptr, std::chrono::seconds(60));
        return {size, std::move(pixels)};
    }
    // The window hidden and shown again: the program draws it whole.
    Shot DrawnWhole(WindowSize size)
    {
        Xdo("windowunmap --sync " + id);
        Xdo("windowmap --sync " + id);
        EXPECT_TRUE(WaitForTrace("Window: drawn whole", 20));
        return Settled(size);
    }
    // Nothing of the program's own requests failed, and it lives.
    void ExpectAlive()
    {
        EXPECT_TRUE(morva->Running()) << "the program ended";
        std::string const& out = morva->Output();
        size_t const error = out.find("X error");
        EXPECT_EQ(error, std::string::npos)
            << "a request of the program failed: " << out.substr(error, out.find('\n', error) - error);
    }

    static constexpr WindowSize kStartSize{1024, 768 + kMenuStripHeight};

private:
    ChildEnvironment m_traceFrames{"MORVA_TRACE_FRAMES", "1"};
    ChildEnvironment m_present{"MORVA_PRESENT", GetParam().present};
    ChildEnvironment m_trash{"MORVA_PRESENT_TRASH", GetParam().trash};
};

} // namespace

TEST_P(WindowSizes, EverySizeShowsWhatTheProgramOpenedAtItShows)
{
    struct Step {
        char const* what;
        std::vector<WindowSize> sizes;  // in a row, no rest between them
    };
    std::vector<Step> const steps = {
        {"grown", {{1100, 800}}},
        {"shorter", {{1024, 600}}},
        {"narrower and shorter", {{800, 600}}},
        {"many sizes in a row", {{900, 700}, {1150, 850}, {700, 500}, {1000, 650}}},
        {"taller and wider than at the start", {{1200, 900}}},
    };
    ASSERT_NO_FATAL_FAILURE(StartAt(kStartSize));
    std::vector<Shot> shots;
    for (Step const& step : steps) {
        for (WindowSize const size : step.sizes)
            Resize(size);
        shots.push_back(Settled(step.sizes.back()));
    }
    ExpectAlive();

    // A click lands on what the picture shows there: the Tools panel's
    // Move button, docked at the right.
    WindowSize const last = steps.back().sizes.back();
    PointerAt(last.width - 92, kMenuStripHeight + 31, "click 1");
    EXPECT_TRUE(WaitForTrace("SetTool:tMove", 20)) << "the click missed the Move button";

    for (size_t i = 0; i < steps.size(); ++i) {
        SCOPED_TRACE(std::string(steps[i].what) + ": " + SizeText(shots[i].size));
        morva.reset();
        ASSERT_NO_FATAL_FAILURE(StartAt(shots[i].size));
        EXPECT_TRUE(Agree(shots[i], Settled(shots[i].size)));
    }
}

TEST_P(WindowSizes, ASizeChangeInAHeldWarpStrokeSettlesWhole)
{
    std::string const scene = SpindleScript(1.5f, -1.0f, 2.0f, 0.4f) + SpindleScript(0, -1.2f, 2.4f, 0.6f) +
                              "!Misc:Mesh:Convert\n!ToolManager:SetTool:tWarpAdd\n!Misc:WarpStart:0,0,0\n" +
                              "!Misc:WarpSize:0.3,0,0\n!Misc:Warp:SizeStop\n";
    ASSERT_NO_FATAL_FAILURE(StartAt(kStartSize, scene));
    Shot const start = Settled(kStartSize);

    WindowSize const shorter{1024, 600};
    ClientPoint const from = endtoend::InView(EView::Front, 0.42, 0.4);
    Press(from);
    for (int i = 1; i <= 4; ++i)
        Move({from.x + 6 * i, from.y + i});
    Resize(shorter);
    for (int i = 5; i <= 8; ++i)
        Move({from.x + 6 * i, from.y + i});
    Release({from.x + 48, from.y + 8});
    ASSERT_NO_FATAL_FAILURE(PointerOffWindow());
    Shot const settled = Settled(shorter);
    ExpectAlive();

    // The strip stands in the top rows as it did, whatever the path.
    EXPECT_EQ(Strip(settled), Strip(start)) << "the picture moved in the window";
    EXPECT_TRUE(Agree(settled, DrawnWhole(shorter)));
}

TEST_P(WindowSizes, AWindowPutOverItAndClosedLeavesNothingBehind)
{
    ASSERT_NO_FATAL_FAILURE(StartAt(kStartSize));
    Shot const before = Settled(kStartSize);

    // Another program's window, placed over it at once: no window manager
    // runs here to redraw anything for it.
    Window child;
    int ox = 0, oy = 0;
    ASSERT_TRUE(XTranslateCoordinates(x, window, DefaultRootWindow(x), 0, 0, &ox, &oy, &child));
    Window const over = XCreateSimpleWindow(x, DefaultRootWindow(x), ox + 200, oy + 300, 400, 300, 0, 0, 0x00FF00);
    XMapRaised(x, over);
    XSync(x, False);
    Shot const covered = Settled(kStartSize);
    EXPECT_FALSE(Agree(before, covered)) << "the window put over it does not show";
    XDestroyWindow(x, over);
    XSync(x, False);

    EXPECT_TRUE(Agree(before, Settled(kStartSize)));
    ExpectAlive();
}

// Small and narrow windows, where the views have little room or none: the
// views' controls cross and must stay in their own views, and a size change
// must reach the driver before the present that shows it. Each settled
// window is judged against the whole redraw of it, then against the
// program opened at its size.
TEST_P(WindowSizes, SmallAndNarrowSizesShowWhatTheProgramOpenedAtThemShows)
{
    std::vector<WindowSize> const sizes = {{450, 600}, {400, 600}, {400, 300}, {300, 200}, {250, 180}, {120, 90}};
    ASSERT_NO_FATAL_FAILURE(StartAt(kStartSize));
    std::vector<Shot> shots;
    for (WindowSize const size : sizes) {
        SCOPED_TRACE("resized to " + SizeText(size));
        Resize(size);
        shots.push_back(Settled(size));
        EXPECT_TRUE(Agree(shots.back(), DrawnWhole(size)));
    }
    ExpectAlive();

    for (Shot const& shot : shots) {
        SCOPED_TRACE("opened at " + SizeText(shot.size));
        morva.reset();
        ASSERT_NO_FATAL_FAILURE(StartAt(shot.size));
        EXPECT_TRUE(Agree(shot, Settled(shot.size)));
    }
}

// A tooltip tells of the point the pointer rests on. The pointer gone from
// the window, the window hidden and shown, or its size changed under the
// pointer, it goes: the window is then what the program showed before it
// came, or what the program opened at the new size shows.
TEST_P(WindowSizes, ATooltipGoesWhenThePointerLeavesTheWindowHidesOrChangesSize)
{
    ASSERT_NO_FATAL_FAILURE(StartAt(kStartSize));
    Shot const plain = Settled(kStartSize);
    // The Tools panel's Move button, docked at the right; its tip shows a
    // moment after the pointer stops there, come from a view, where no tip
    // shows (a move back to the last point seen is no move).
    auto const tipShown = [&](char const* what) {
        PointerAt(700, 600);
        PointerAt(kStartSize.width - 92, kMenuStripHeight + 31);
        std::vector<unsigned long> const pixels = SyncedUntil<std::vector<unsigned long>>(
            [&] { return GrabWindowArea(x, window, kStartSize.width, kStartSize.height); },
            [&](std::vector<unsigned long> const& p) { return p != plain.pixels; }, std::chrono::seconds(30));
        EXPECT_NE(pixels, plain.pixels) << "no tip showed over the Move button " << what;
    };

    tipShown("at first");
    ASSERT_NO_FATAL_FAILURE(PointerOffWindow());
    EXPECT_TRUE(Agree(Settled(kStartSize), plain)) << "the tip stayed after the pointer left the window";

    tipShown("again");
    EXPECT_TRUE(Agree(DrawnWhole(kStartSize), plain)) << "the tip stayed while the window was hidden";

    // The pointer then stays in the window as it grows, where the tip would
    // float over a view.
    tipShown("once more");
    WindowSize const grown{1200, 900};
    Resize(grown);
    Shot const settled = Settled(grown);
    ExpectAlive();
    morva.reset();
    ASSERT_NO_FATAL_FAILURE(StartAt(grown));
    EXPECT_TRUE(Agree(settled, Settled(grown))) << "the tip stayed as the window grew";
}

INSTANTIATE_TEST_SUITE_P(Present, WindowSizes, ::testing::ValuesIn(kPresentModes),
                         [](::testing::TestParamInfo<PresentMode> const& info) { return info.param.name; });
