// The panels' contents: the tool panel's buttons and choosers, the brush
// panel following the current brush, the material caption, and captions
// built upside down.
#include "gui/ChooserButtons.h"
#include "gui/GroupDisplay.h"
#include "gui/PanelContents.h"
#include "gui/SliderControls.h"

#include "app/ToolManager.h"
#include "mesh/ImagePaintBox.h"

#include "support/GuiTestFiles.h"

#include <gtest/gtest.h>

namespace {

// Collects the direct children that are a T or derive from it, in the panel's own order, which
// lets the tests index the result. The pointers are borrowed and are valid only as long as the
// panel is.
template <class T>
std::vector<T*> ChildrenOf(CSPanel& panel)
{
    std::vector<T*> out;
    for (long i = 0; i < panel.children.GetSize(); ++i)
        if (auto* c = dynamic_cast<T*>(panel.children[i]))
            out.push_back(c);
    return out;
}

TEST(PanelContents, ToolPanelHasTwelveButtonsInTwoRows)
{
    CSToolPanel tools(nullptr);
    std::vector<CSBaseButtonControl*> buttons;
    // Other children may share the button base class, so only the two tool button types are
    // counted.
    for (auto* b : ChildrenOf<CSBaseButtonControl>(tools))
        if (dynamic_cast<CSToolButton*>(b) || dynamic_cast<CSMultiToolButton*>(b))
            buttons.push_back(b);
    ASSERT_EQ(buttons.size(), 12u);
    // Six buttons make a row, 25 pixels apart: the second row runs from x = 4 to 4 + 5 * 25 = 129.
    // With a width of 24 that leaves a one-pixel gap.
    EXPECT_EQ(buttons[6]->rect.TopLeft(), CPoint(4, 46));
    EXPECT_EQ(buttons[11]->rect.TopLeft(), CPoint(129, 46));
    EXPECT_EQ(buttons[0]->rect.Width(), 24);

    // Entry 0 is a plain tool; entry 1 opens the create set.
    auto* select = dynamic_cast<CSToolButton*>(buttons[0]);
    // A fatal assertion, because the next line dereferences the result of the cast.
    ASSERT_NE(select, nullptr);
    EXPECT_EQ(select->tool, 0);
    auto* create = dynamic_cast<CSMultiToolButton*>(buttons[1]);
    ASSERT_NE(create, nullptr);
    ASSERT_EQ(create->count, 5);
    EXPECT_EQ(create->tools[0], 1);
    EXPECT_EQ(create->tools[4], 5);
    // Entry 9 (tool 26) opens the third warp set.
    auto* warp3 = dynamic_cast<CSMultiToolButton*>(buttons[9]);
    ASSERT_NE(warp3, nullptr);
    EXPECT_EQ(warp3->tools[1], 33);
    EXPECT_NE(dynamic_cast<CSToolButton*>(buttons[10]), nullptr);  // tool 28
}

// Rendering these panels needs a current tool manager, so the fixture lends its own through the
// global pointer and clears it before the member is destroyed.
class PanelContentsDraw : public ::testing::Test {
protected:
    void SetUp() override { gpToolManager = &tools; }
    void TearDown() override { gpToolManager = nullptr; }
    CToolManager tools;
    CImagePaintBox box;
    RecordingDevice dev;
};

// One panel goes through all the cases, so each row also checks that the previous tool's state is
// undone: Warp Pinch hides the size and intensity sliders, and Paint Brush must bring them back.
TEST_F(PanelContentsDraw, BrushPanelFollowsTheCurrentBrushOnEachDraw)
{
    CSBrushPanel brush(nullptr);
    // The panel is built without a parent or a layout pass, so its rectangle is set by hand before
    // it renders.
    brush.dynamicRect = CRect(0, 0, 158, 124);
    struct Case {
        E_TOOL tool;
        char const* caption;
        bool size, intensity, pinch;
        // A hidden slider goes with an empty label in each row. The second label changes its word
        // with the tool while the slider stays the same: Opacity, Intensity or Scale.
        char const *sizeText, *opacityText, *fourthText;
    };
    Case const cases[] = {
        {28, "Warp Pinch", false, false, true, "", "", "Pinch"},
        {0, "Paint Brush", true, true, false, "Size", "Opacity", ""},
        {24, "Warp Brush", false, true, true, "", "Intensity", "Pinch"},
        {17, "Smooth Tool", true, true, false, "Size", "Opacity", ""},
        {15, "Widgit Rotate", false, true, false, "", "Scale", ""},
        {26, "Warp Smooth", false, true, false, "", "Intensity", ""},
    };
    for (auto const& c : cases) {
        // Selecting a tool does not touch the panel; the Render that follows reads the selection
        // and updates the caption, labels and sliders.
        tools.selectedTool = c.tool;
        brush.Render();
        EXPECT_EQ(brush.caption->text, c.caption) << c.tool;
        EXPECT_EQ(!brush.sizeSlider->IsHidden(), c.size) << c.tool;
        EXPECT_EQ(!brush.intensitySlider->IsHidden(), c.intensity) << c.tool;
        EXPECT_EQ(!brush.pinchSlider->IsHidden(), c.pinch) << c.tool;
        EXPECT_EQ(brush.sizeLabel->text, c.sizeText) << c.tool;
        EXPECT_EQ(brush.opacityLabel->text, c.opacityText) << c.tool;
        EXPECT_EQ(brush.fourthLabel->text, c.fourthText) << c.tool;
    }
}

// The constructor's caption is only a starting text: the first Render replaces it, so the order of
// the two checks matters.
TEST_F(PanelContentsDraw, MaterialCaptionAfterTheFirstDraw)
{
    CSMaterialPanel material(nullptr);
    material.dynamicRect = CRect(0, 0, 158, 117);
    EXPECT_EQ(material.caption->text, "Materials");
    material.Render();
    EXPECT_EQ(material.caption->text, "Current Material");
}

TEST(PanelContents, PanelsHoldTheirControls)
{
    CSColourPanel colour(nullptr);
    EXPECT_EQ(ChildrenOf<CSColourSlider>(colour).size(), 3u);
    EXPECT_EQ(ChildrenOf<CS2DColourSlider>(colour).size(), 2u);
    CSGroupsPanel groups(nullptr);
    auto trees = ChildrenOf<CSGroupDisplay>(groups);
    ASSERT_EQ(trees.size(), 1u);
    EXPECT_EQ(trees[0]->name, "GroupDisplay");

    // The resolution caption's rectangle ends above its top: it still draws
    // its text but no point lies in it, so it gives no tooltip.
    CSObjectPropertiesPanel object(nullptr);
    object.dynamicRect = CRect(0, 0, 158, 198);
    SString tip;
    // The caption is found by its text, as the panel holds other controls besides it, and the
    // search must succeed before the pointer is used below.
    CSStaticTextPanel* resolution = nullptr;
    for (auto* c : ChildrenOf<CSStaticTextPanel>(object))
        if (c->text == "Resolution")
            resolution = c;
    ASSERT_NE(resolution, nullptr);
    EXPECT_FALSE(resolution->FindToolTip(CPoint(50, 150), &tip));
    EXPECT_EQ(ChildrenOf<CSObjectFloatVarSlider>(object).size(), 2u);
    EXPECT_EQ(ChildrenOf<CSResolutionSlider>(object).size(), 1u);
}

} // namespace
