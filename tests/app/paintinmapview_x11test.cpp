// The real program under Xvfb: a lathe's "Base Colour" map shown alone in the
// view area, a paint drag across it, a quick flick, and the painted map saved
// from the Image menu.
#include <gtest/gtest.h>

#include "render/BitmapFile.h"

// After gtest: Xlib's macros would clash with its names.
#include "support/EndToEnd.h"

#include <fstream>

namespace {

using endtoend::Frame;
using endtoend::StrokeScript;

// The map view fills the view area between the docked columns; its middle
// is the middle of the unit square, where the stroke goes.
constexpr ClientPoint kMiddle{(endtoend::kViewsLeft + endtoend::kViewsRight) / 2, endtoend::kClientHeight / 2};
constexpr int kStrokeHalf = 120;

class PaintInMapView : public EndToEndFlow {
protected:
    // A lathe, the layout of one view showing "Base Colour" (view 10) and
    // the paint brush as the current tool.
    void StartOnTheBaseColourMap()
    {
        std::ofstream(Path("lathe.txt")) << StrokeScript("Lathe", 0.3f, 0.0f)
                                         << "!GUIManager:SetViewLayout:0,10\n!ToolManager:SetTool:tPaint\n";
        Start({"lathe.txt"});
        ASSERT_TRUE(WaitForTrace("Script: played to the end"));
    }
};

// Pixels of the picture that are plainly red.
int RedPixels(CBitmapFile const& bmp)
{
    int n = 0;
    for (int y = 0; y < bmp.GetHeight(); ++y)
        for (int x = 0; x < bmp.GetWidth(); ++x) {
            unsigned char const* p = bmp.GetData() + size_t(y) * size_t(bmp.GetStride()) + size_t(x) * 3;
            n += p[2] > 200 && p[1] < 80 && p[0] < 80;  // blue, green, red
        }
    return n;
}

} // namespace

TEST_F(PaintInMapView, ADragPaintsTheShownMapAndImageSaveWritesThePainting)
{
    ASSERT_NO_FATAL_FAILURE(StartOnTheBaseColourMap());
    Frame const before = Settled();
    ClientPoint const from{kMiddle.x - kStrokeHalf, kMiddle.y}, to{kMiddle.x + kStrokeHalf, kMiddle.y};
    ClientPoint const bandFrom{from.x, kMiddle.y - 3}, bandTo{to.x, kMiddle.y + 4};
    // Off the stroke the map is as it was.
    ClientPoint const offFrom{from.x, kMiddle.y + 60}, offTo{to.x, kMiddle.y + 80};
    Drag({from, kMiddle, to});
    Frame const after = WaitForFrame([&](Frame const& f) { return f.Differ(before, bandFrom, bandTo) > kStrokeHalf; });
    EXPECT_GT(after.Differ(before, bandFrom, bandTo), kStrokeHalf) << "the stroke did not show in the view";
    EXPECT_EQ(after.Differ(before, offFrom, offTo), 0);
    uint32_t const painted = after.At(kMiddle);
    EXPECT_GT(painted >> 16, 200u) << std::hex << painted;
    EXPECT_LT((painted >> 8) & 0xFF, 80u) << std::hex << painted;

    // Image > Save... writes the painted map where the dialog answers.
    Answer(Path("painted.bmp").string());
    Menu("i", 1);
    ASSERT_TRUE(WaitForFile(Path("painted.bmp"))) << "the map was not saved";
    CBitmapFile saved, original;
    ASSERT_TRUE(saved.Init(Path("painted.bmp").c_str()));
    ASSERT_TRUE(original.Init(MORVA_RESOURCE_DIR "/maps_white.BMP"));
    EXPECT_EQ(saved.GetWidth(), original.GetWidth());
    EXPECT_EQ(RedPixels(original), 0);
    EXPECT_GT(RedPixels(saved), 20) << "the saved map holds no stroke";
    EXPECT_TRUE(morva->Running());
}

// A quick flick: the pointer jumps a third of the map in one move (a tenth
// of it is the seam's jump between a 3D view's samples). The map has no
// seam: the whole line shows, no column of it left unpainted.
TEST_F(PaintInMapView, AFlickPaintsTheWholeLineBetweenItsMoves)
{
    ASSERT_NO_FATAL_FAILURE(StartOnTheBaseColourMap());
    Frame const before = Settled();
    ClientPoint const from{kMiddle.x - kStrokeHalf, kMiddle.y}, to{kMiddle.x + kStrokeHalf, kMiddle.y};
    ClientPoint const bandFrom{from.x, kMiddle.y - 3}, bandTo{to.x, kMiddle.y + 4};
    Press(from);
    Move(to);
    Release(to);
    Frame const after = WaitForFrame([&](Frame const& f) { return f.Differ(before, bandFrom, bandTo) > kStrokeHalf; });
    int gaps = 0;
    for (int x = from.x; x < to.x; ++x)
        gaps += after.Differ(before, {x, bandFrom.y}, {x + 1, bandTo.y}) == 0;
    EXPECT_EQ(gaps, 0) << "columns of the flick's line left unpainted";
    EXPECT_TRUE(morva->Running());
}
