// Text menus: which rows are valid and what choosing one sends, their
// drawing, the tool menu's variants and the object and layer menus.
#include "gui/GUIRenderPrimitives.h"
#include "gui/TextMenuControls.h"
#include "gui/Text.h"

#include "app/Misc.h"

#include "ControlTest.h"
#include "GuiAppTest.h"
#include "support/GuiTestFiles.h"

#include <gtest/gtest.h>

namespace {

using Log = std::vector<std::string>;

// Each test builds its menus on the stack and checks what they report or, through Choose and a
// CommandRecorder, the exact command strings a click sends and their order. What a menu offers
// depends on state outside it: the scene's selection, gpToolManager's selected tool and the
// editor's layer visibility. A test therefore sets that state before it asks the menu.
class TextMenu : public GuiAppTest {
protected:
    // Presses the menu, moves over row i and releases there.
    void Choose(CSTextMenuControl& menu, long i)
    {
        // The press lands 3 pixels inside the menu's corner, on the button itself.
        CPoint const at = menu.GetRect().TopLeft() + CSize(3, 3);
        CPoint const origin = menu.GetOptionChooserOrigin(), option = menu.GetOptionSize();
        CPoint const cols = menu.GetOptionsDimension();
        CPoint const over(origin.x + (i % cols.x) * option.x + 5, origin.y + (i / cols.x) * option.y + 5);
        Drag(menu, at, {over});
    }
};

TEST_F(TextMenu, RowKindsDecideValidityAndWhatIsSent)
{
    // The leading "!" is dropped and the rest sent as it stands. A listener row has no "!", and
    // its command gets a prefix: the view's name for a view row, PaintBox for a paint row. The
    // last two rows have no command, so choosing them sends nothing.
    CMenuOption rows[] = {
        {MENU_SAVE_SELECTION, "Bake", "!Misc:Bake:1"},
        {MENU_3D_ONLY, "Frame", "!Misc:Frame:1"},
        {MENU_VIEW_LISTENER, "Reset", "Reset:View"},
        {MENU_PAINT_LISTENER, "Fill", "Fill:2"},
        {0, "------", ""},
        {0, "Nothing", ""},
    };
    CSView* persp = gui->views[0];
    CSView* map = gui->views[10];
    ASSERT_TRUE(persp->Is3DView());
    ASSERT_NE(map->Get2DMapView(), nullptr);
    // The sent list is the whole log in order: the undo save, labelled with the row's text, must
    // come before the command it protects, and the map's texture must be made active before the
    // fill.
    struct Case {
        CSView* view;
        bool selection;
        long row;
        Log sent;
    } const cases[] = {
        {persp, false, 0, {}},
        {persp, true, 0, {"UndoManager:SaveSelection:Bake", "Misc:Bake:1"}},
        {persp, false, 1, {"Misc:Frame:1"}},
        {map, false, 1, {}},
        {persp, false, 2, {"View:" + persp->name.str() + ":Reset:View"}},
        {map, false, 3,
         {"PaintBox:SetActiveTexture:" + std::to_string(map->Get2DMapView()->mapKind), "PaintBox:Fill:2"}},
        {persp, false, 4, {}},
        {persp, false, 5, {}},
    };
    for (Case const& c : cases) {
        CommandRecorder rec({"Misc", "UndoManager", "PaintBox"});
        // The scene outlives each case, so an item selected by an earlier one must be dropped
        // first.
        CScene::Get()->Select(nullptr);
        if (c.selection)
            AddSelected(*CScene::Get(), 40);
        CSViewMenuControl menu(c.view, CPoint(19, 3), CPoint(72, 16), rows, 6, "View");
        Choose(menu, c.row);
        EXPECT_EQ(rec.log, c.sent) << "row " << c.row << (c.view == map ? " in a map view" : "");
        // Row 1 is the 3D-only row; its validity follows the view, whichever row the case chose.
        EXPECT_EQ(menu.GetOptionValid(1), c.view->Is3DView());
    }
}

TEST_F(TextMenu, ChooserDrawsItsFrameSeparatorsAndRowsInTheirColours)
{
    ScratchFolder folder;
    std::string const atlas = folder.File("GUI.BMP"), alpha = folder.File("GUI_Alpha.BMP");
    // Red rises by 10 per texel along the top row and wraps at 256, so x = 25 gives 250 and x = 26
    // gives 4.
    auto texel = [](int x, int y) { return TestRgb{uint8_t(y == 0 ? 10 * x : 90), 20, 30}; };
    ASSERT_TRUE(WriteTestBmp(atlas, 256, 256, texel));
    ASSERT_TRUE(WriteTestBmp(alpha, 256, 256, texel));
    ASSERT_TRUE(gGUIRenderManager.UpdateFromFile(atlas.c_str(), alpha.c_str()));
    RecordingDevice rec;
    auto const font = MakeTestFont(512, 8, 4, 8);
    ASSERT_TRUE(g_text.font->LoadFromMemory(font.data(), font.size()));
    g_text.font->device = &rec.device;
    g_text.RestoreDeviceObjects();

    // Row 0 has a command but no label and adds no draw call. "Off" has a label but no command,
    // which makes it invalid.
    CMenuOption rows[] = {{0, "", "!x:a"}, {0, "------", ""}, {0, "Off", ""}, {0, "On", "!x:on"}};
    CSTextMenuControl menu(nullptr, CPoint(100, 100), CPoint(72, 16), rows, 4, "Menu");
    menu.open = true;
    menu.hovered = 3;
    menu.RenderFloater();
    auto const draws = rec.Draws();
    // Border, background, the separator, then the two labelled rows' text.
    ASSERT_EQ(draws.size(), 5u);
    EXPECT_EQ(draws[2].op, SGLCall::DRAW_PRIMITIVE_UP);
    EXPECT_EQ(draws[3].op, SGLCall::DRAW_PRIMITIVE);
    EXPECT_EQ(draws[4].op, SGLCall::DRAW_PRIMITIVE);
    // The last text drawn ("On", hovered) is in the active colour.
    uint32_t colour;
    // The first vertex's 32-bit colour lies 16 bytes into the buffer.
    std::memcpy(&colour, g_text.font->vertexBuffer->GetBytes() + 16, 4);
    EXPECT_EQ(colour, gGUIRenderManager.GetColour(GUI_COL_MENU_ACTIVE));
    menu.hovered = -1;
    rec.calls.clear();
    menu.RenderOpenOption(2, CPoint(0, 0));
    std::memcpy(&colour, g_text.font->vertexBuffer->GetBytes() + 16, 4);
    EXPECT_EQ(colour, gGUIRenderManager.GetColour(GUI_COL_MENU_INVALID));

    // g_text is global but rec is local, so the font must let go of its buffer and device before
    // rec is destroyed.
    g_text.font->vertexBuffer->Release();
    g_text.font->vertexBuffer = nullptr;
    g_text.font->device = nullptr;
    gGUIRenderManager.Release();
}

TEST_F(TextMenu, ToolMenuVariantsFollowTheCurrentToolsRows)
{
    // Move and the warps need a selected object to stay themselves.
    AddSelected(*CScene::Get(), 43);
    gpToolManager->selectedTool = 11;  // Move: middle Pan, right Select
    // The last four entries depend on the current tool: option 8 is tool 0 under Move but 25 under
    // Warp Add, checked below.
    E_TOOL const expected[12] = {11, 12, 11, 13, 21, 22, 21, 23, 0, 2, 3, 1};
    for (long i = 0; i < 12; ++i)
        EXPECT_EQ(CSToolTextMenuControl::ToolFromOption(i), expected[i]) << i;
    gpToolManager->selectedTool = 24;  // Warp Add: right Warp Sub
    EXPECT_EQ(CSToolTextMenuControl::ToolFromOption(8), 25);
    EXPECT_EQ(CSToolTextMenuControl::ToolFromOption(9), 27);

    CommandRecorder rec({"ToolManager"});
    CSToolTextMenuControl menu(nullptr, CPoint(10, 10), CPoint(140, 18));
    EXPECT_EQ(menu.GetBaseText(), "Warp Add");
    Choose(menu, 9);
    EXPECT_EQ(rec.log, Log({"ToolManager:SetTool:tWarpSize"}));
}

TEST_F(TextMenu, ObjectOptionsNeedASelectionAndToggleTheirBits)
{
    CommandRecorder rec({"UndoManager"});
    CSObjectOptionsMenu menu(nullptr, CPoint(10, 10), CPoint(140, 18));
    EXPECT_EQ(menu.GetBaseText(), "");
    EXPECT_EQ(menu.GetOptionText(0), "");
    Choose(menu, 0);
    EXPECT_TRUE(rec.log.empty());

    CEditItem* item = AddSelected(*CScene::Get(), 41);
    ASSERT_NE(item, nullptr);
    // Bits 1 and 5 are set. A row's number is not its bit: Cap Ends is row 4 but reads bit 5, and
    // Skinned is row 3 but sends bit 4.
    item->GetProperties().SetRenderFlags((1u << 1) | (1u << 5));
    EXPECT_EQ(menu.GetBaseText(), "Options: G CE ");
    EXPECT_EQ(menu.GetOptionText(0), "Fog: ..");
    EXPECT_EQ(menu.GetOptionText(1), "Glow: On");
    EXPECT_EQ(menu.GetOptionText(4), "Cap Ends: On");
    Choose(menu, 1);
    Choose(menu, 3);
    // SetTMF carries the bit and its new value: Glow was on, so 1,0; Skinned was off, so 4,1.
    EXPECT_EQ(rec.log, Log({"UndoManager:SaveSelection:Glow", "SelectedObject:SetTMF:1,0",
                            "UndoManager:SaveSelection:Skinned", "SelectedObject:SetTMF:4,1"}));
}

TEST_F(TextMenu, LayerMenusOfferTheLayersTheyCanChange)
{
    CEditor::Get()->SetLayerVisibility(5, false);
    CSMultiShowLayerButton show(nullptr, CPoint(10, 10));
    CSMultiHideLayerButton hide(nullptr, CPoint(60, 10));
    CSMultiLayerButton layer(nullptr, CPoint(110, 10), CPoint(24, 16));
    for (long i = 0; i < 32; ++i) {
        // Layer 5 is the one hidden layer, so the two menus offer complementary sets.
        EXPECT_EQ(show.GetOptionValid(i), i == 5) << i;
        EXPECT_EQ(hide.GetOptionValid(i), i != 5) << i;
        // Labels count from 1 while rows and commands count from 0: the row labelled 10 is layer
        // 9.
        EXPECT_EQ(layer.GetOptionText(i), std::to_string(i + 1));
    }
    EXPECT_EQ(layer.GetBaseText(), "1");
    EXPECT_EQ(show.GetToolTip(), "Layer");
    CommandRecorder rec({"Editor"});
    Choose(show, 4);   // layer 4 is shown: not offered
    Choose(show, 5);
    Choose(hide, 31);
    Choose(layer, 9);  // nothing selected: nothing sent
    EXPECT_EQ(rec.log, Log({"Editor:ShowLayer:5", "Editor:HideLayer:31"}));
}

TEST_F(TextMenu, ViewTypeAndColourTypeMenusSendTheirChoice)
{
    CommandRecorder rec({"GUIManager", "PaintBox"});
    CSView* top = gui->views[6];
    CSMultiViewTypeButton type(top, CPoint(-52, 3), "3D View", 0, 7);
    EXPECT_EQ(type.GetBaseOption(), 6);
    EXPECT_EQ(type.GetOptionText(2), gui->GetViewName(2));
    // A negative x offset is measured from the view's right edge.
    EXPECT_EQ(type.GetRect().TopLeft(), CPoint(top->GetRect().right - 52, top->GetRect().top + 3));
    Choose(type, 4);
    CSMultiColourTypeButton colour(nullptr, CPoint(10, 10));
    EXPECT_EQ(colour.GetOptionText(2), "Background");
    Choose(colour, 3);
    // SwitchViews names the button's own view first, then the chosen one.
    EXPECT_EQ(rec.log, Log({"GUIManager:SwitchViews:6,4", "PaintBox:SetActiveColourType:3"}));
    EXPECT_EQ(type.GetToolTip(), "Viewport Type");
    EXPECT_EQ(colour.GetToolTip(), "Colour Type");
}

TEST_F(TextMenu, ActivityMenusSitAtTheViewsBottomRightForTheCurrentActivity)
{
    CMenuOption rows[2] = {{0, "New", "!Misc:New:1"}, {0, "Open", "!Misc:Open:1"}};
    CSView* persp = gui->views[0];
    CSView* map = gui->views[10];
    CSViewActivityMenuControl file(persp, 0, CPoint(-92, -16), CPoint(72, 16), rows, 2, "File");
    CSViewActivityMenuControl object(persp, 1, CPoint(-92, -16), CPoint(72, 16), rows, 2, "Object");
    CSViewActivityMenuControl paint(map, 3, CPoint(-92, -16), CPoint(72, 16), rows, 2, "Paint");
    CSViewActivityMenuControl mapFile(map, 0, CPoint(-92, -16), CPoint(72, 16), rows, 2, "File");
    // Nothing selected: the file activity is current in a 3D view; a map view
    // offers only painting.
    EXPECT_FALSE(file.IsHidden());
    EXPECT_TRUE(object.IsHidden());
    EXPECT_FALSE(paint.IsHidden());
    EXPECT_TRUE(mapFile.IsHidden());
    // The same menu objects change visibility at once, with no call to refresh them.
    AddSelected(*CScene::Get(), 42);
    EXPECT_TRUE(file.IsHidden());
    EXPECT_FALSE(object.IsHidden());

    CRect const v = persp->GetRect();
    EXPECT_EQ(file.GetBaseText(), "File");
    // The offset of -92 plus the width of 72 puts the right edge 20 pixels inside the view. The
    // button keeps that edge but is only 44 wide, so its left edge is at v.right - 64, where the
    // chooser starts too.
    EXPECT_EQ(file.GetRect(), CRect(v.right - 20 - 44, v.bottom - 16, v.right - 20, v.bottom));
    // The chooser opens upward, above the button.
    EXPECT_EQ(file.GetOptionChooserOrigin(), CPoint(v.right - 64, v.bottom - 16 - 2 * 18 - 12));
}

} // namespace
