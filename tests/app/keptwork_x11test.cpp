// The user's work kept in the real window: presses held still that draw
// nothing and leave nothing for Undo, a menu-strip edit taken back by
// Ctrl+Z, and a TGA screenshot whose alpha is the scene's own outline.
#include <gtest/gtest.h>

#include "support/SavedScene.h"

// After gtest: Xlib's macros would clash with its names.
#include "support/EndToEnd.h"

#include <chrono>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

namespace {

using endtoend::InView;

class KeptWorkWindow : public EndToEndFlow {
protected:
    // The left button pressed and held still at the point for half a
    // second, long enough for the window's nudge of a held button (its
    // timer runs 150 ms): the hold is the input, not a wait.
    void HoldStill(ClientPoint p)
    {
        Press(p);
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        Release(p);
    }
    // The Curve menu's rows below its first, past the separators.
    static constexpr int kCurveSemiCircle = 4;
};

// New scene; a press held still with Create Lathe; lathe A, then lathe B; a
// press held still on B with Add Curve, after which one Ctrl+Z takes B back:
// the press left no undo step to take first. B drawn again, its curve picked
// with Select, made a semi-circle from the strip and undone with Ctrl+Z:
// both lathes are as drawn, and no other item came.
TEST_F(KeptWorkWindow, HeldPressesAndAnUndoneStripEditKeepTheLathesAsDrawn)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    HoldStill(InView(EView::Front, 0.5, 0.3));
    CurvedStroke(0.3, 0.5);
    Keys("space");
    CurvedStroke(0.7, 0.5);
    SavedScene const first = Save("first.mrv");
    ASSERT_TRUE(first.read);
    ASSERT_EQ(first.items.size(), 2u) << "a held press made an item";

    ClientPoint const centre = InView(EView::Front, 0.7, 0.5);
    HoldStill(ClientPoint{centre.x + 10, centre.y});
    SavedScene const held = Save("held.mrv");
    ASSERT_EQ(held.items.size(), 2u) << "a held press made an item";
    EXPECT_EQ(held.items[1].curves.size(), 1u) << "a held press added a curve to " << first.items[1].name;
    Keys("ctrl+z");
    SavedScene const withoutB = Save("withoutB.mrv");
    ASSERT_EQ(withoutB.items.size(), 1u)
        << "one Ctrl+Z after the held press did not take back the lathe made before it: the press left an undo "
           "step of its own";
    EXPECT_EQ(withoutB.items[0].name, first.items[0].name);

    // Nothing selected, Add Curve draws with the last creation tool.
    Keys("space");
    CurvedStroke(0.7, 0.5);
    SavedScene const drawn = Save("drawn.mrv");
    ASSERT_EQ(drawn.items.size(), 2u);
    // The stroke's widest point: on B's curve.
    ClientPoint const edge{centre.x + 25, centre.y};
    Keys("e");
    Click(edge);
    Menu("c", kCurveSemiCircle);
    SavedScene const round = Save("round.mrv");
    Keys("ctrl+z");
    SavedScene const undone = Save("undone.mrv");

    ASSERT_EQ(round.items.size(), 2u);
    EXPECT_GT(CurveDistance(round.items[1].curves[0], drawn.items[1].curves[0]), 0.01f)
        << "the strip's Semi-Circle did not reach the curve";
    ASSERT_EQ(undone.items.size(), 2u) << "Undo deleted a lathe";
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(undone.items[i].name, drawn.items[i].name);
        ASSERT_EQ(undone.items[i].curves.size(), 1u) << "a held press added a curve to " << drawn.items[i].name;
        EXPECT_LT(CurveDistance(undone.items[i].curves[0], drawn.items[i].curves[0]), 1e-5f)
            << drawn.items[i].name << " is not as drawn";
    }
    EXPECT_TRUE(morva->Running());
}

// View > Save View > Screenshot 1:1 to a TGA: its alpha is 255 exactly
// where the picture shows the lathe (its colour differs from the view's
// background) and 0 everywhere else.
TEST_F(KeptWorkWindow, TgaScreenshotIsOpaqueOnTheLatheAndClearAroundIt)
{
    std::ofstream(Path("lathe.txt")) << endtoend::StrokeScript("Lathe", 0.3f, -0.5f);
    ASSERT_NO_FATAL_FAILURE(Start({"lathe.txt"}));
    ASSERT_TRUE(WaitForTrace("Script: played to the end"));
    // Unselected, the lathe shows no curve over its outline.
    Keys("space");
    Answer(Path("shot.tga").string());
    Keys("alt+v Down Down Down Down Down Down Down Down Right Return");
    ASSERT_TRUE(WaitForFile(Path("shot.tga")));

    std::ifstream in(Path("shot.tga"), std::ios::binary);
    std::vector<unsigned char> const tga((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_GE(tga.size(), 18u);
    size_t const w = tga[12] | (tga[13] << 8), h = tga[14] | (tga[15] << 8);
    ASSERT_EQ(tga[16], 32);
    ASSERT_EQ(tga.size(), 18 + w * h * 4 + 26);
    unsigned char const* pixels = tga.data() + 18;
    auto const colour = [&](size_t p) { return uint32_t(pixels[p * 4]) | pixels[p * 4 + 1] << 8 | pixels[p * 4 + 2] << 16; };
    uint32_t const background = colour(0);
    int opaque = 0, clear = 0, other = 0, wrong = 0;
    for (size_t p = 0; p < w * h; ++p) {
        unsigned char const alpha = pixels[p * 4 + 3];
        opaque += alpha == 255;
        clear += alpha == 0;
        other += alpha != 0 && alpha != 255;
        wrong += (alpha == 255) != (colour(p) != background);
    }
    EXPECT_EQ(pixels[3], 0) << "the background is not transparent";
    EXPECT_GT(opaque, 1000) << "the lathe is not opaque";
    EXPECT_EQ(other, 0);
    EXPECT_GT(clear, opaque);
    // A few edge pixels may take the background's colour exactly.
    EXPECT_LT(wrong, opaque / 100) << "the alpha is not the lathe's outline";
    EXPECT_TRUE(morva->Running());
}

} // namespace
