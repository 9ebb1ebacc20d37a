// The layer grid: which layer a point picks, the layer words it sends and
// its tooltips.
#include "gui/ButtonControls.h"
#include "gui/WindowsGUI.h"

#include "app/Editor.h"
#include "app/Misc.h"

#include "ControlTest.h"

#include <gtest/gtest.h>

namespace {

// The grid (10, 20)-(138, 60): inside its 4-pixel frame each layer is 15 x 8.
class LayerGrid : public ::testing::Test {
protected:
    // The grid reads the mouse point through the global window object, so each test swaps in its
    // own instance. PointAt has to run before a drag or a tooltip query, since GetToolTip takes no
    // point of its own.
    void SetUp() override
    {
        m_saved = gpWindowsGUI;
        gpWindowsGUI = &windows;
    }
    // windows dies with the fixture, so the global must get its old value back before then or it
    // would dangle.
    void TearDown() override { gpWindowsGUI = m_saved; }
    void PointAt(CPoint p) { windows.mousePoint = p; }

    CommandRecorder rec{{"Editor"}};
    CSWindowsGUI windows;
    CSLayerButton grid{nullptr, CRect(10, 20, 138, 60)};
    CSWindowsGUI* m_saved = nullptr;
};

// A layer is row * 8 + column, each clamped to the grid. (133, 55) gives column 119 / 15 = 7 and
// row 31 / 8 = 3, so layer 31; (60, -9) gives column 3 and clamps to row 0.
TEST_F(LayerGrid, OptionFromPosClampsToTheGrid)
{
    struct Case {
        CPoint p;
        long layer;
    } const cases[] = {
        {CPoint(14, 24), 0},   {CPoint(29, 24), 1},     {CPoint(28, 31), 0},  {CPoint(14, 32), 8},
        {CPoint(133, 55), 31}, {CPoint(-500, 24), 0},   {CPoint(0, 40), 16},  {CPoint(5000, 5000), 31},
        {CPoint(60, -9), 3},   {CPoint(-100000000, 100000000), 24},
    };
    for (Case const& c : cases)
        EXPECT_EQ(grid.OptionFromPos(c.p), c.layer) << c.p.x << "," << c.p.y;
}

TEST_F(LayerGrid, LeftClickTogglesTheLayerThroughTheEditor)
{
    CEditor editor;
    PointAt(CPoint(29, 32));  // layer 9
    Drag(grid, CPoint(29, 32), {});
    // The word sent follows the layer's current visibility, so the layer is hidden by hand here to
    // make the second click ask for ShowLayer.
    editor.SetLayerVisibility(9, false);
    Drag(grid, CPoint(29, 32), {});
    EXPECT_EQ(rec.log, std::vector<std::string>({"Editor:HideLayer:9", "Editor:ShowLayer:9"}));
}

// Three right drags leave one log entry: the first has no selection to move, and the third ends
// outside the grid.
TEST_F(LayerGrid, RightReleaseMovesTheSelectionOntoTheLayer)
{
    CScene scene;
    CMisc misc;
    PointAt(CPoint(133, 55));
    Drag(grid, CPoint(133, 55), {}, MOUSE_RIGHT);
    EXPECT_TRUE(rec.log.empty());  // nothing selected
    AddSelected(scene, 2);
    Drag(grid, CPoint(133, 55), {}, MOUSE_RIGHT);
    PointAt(CPoint(300, 55));  // released outside: nothing
    Drag(grid, CPoint(133, 55), {CPoint(300, 55)}, MOUSE_RIGHT);
    EXPECT_EQ(rec.log, std::vector<std::string>({"SelectedObject:SetLayer:31"}));
}

TEST_F(LayerGrid, TooltipCountsLayersFromOne)
{
    PointAt(CPoint(14, 24));
    EXPECT_EQ(grid.GetToolTip(), "1");
    PointAt(CPoint(133, 55));
    EXPECT_EQ(grid.GetToolTip(), "32");
}

} // namespace
