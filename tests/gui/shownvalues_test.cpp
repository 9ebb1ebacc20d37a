// The panels follow the model: a change to anything a panel shows of the
// selected item, the paint box or the layers makes the panels stale until a
// GUI pass draws them; a change to what no panel shows does not. A map's
// thumbnail follows the map's texels as a part of its panel.
#include "app/Editor.h"
#include "app/ToolManager.h"
#include "gui/ChooserButtons.h"
#include "mesh/ImagePaintBox.h"
#include "mesh/ImageSet.h"
#include "render/BitmapFile.h"
#include "render/GLDevice.h"
#include "scene/Material.h"
#include "scene/ObjProperties.h"
#include "scene/Scene.h"

#include "ControlTest.h"
#include "GuiAppTest.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

// An item whose triangle count the test sets, as a rebuild would change it.
class TrianglesItem : public SceneTestItem {
public:
    using SceneTestItem::SceneTestItem;
    CEditItem* Copy() const override
    {
        auto* item = new TrianglesItem;
        item->MakeEqual(this);
        return item;
    }
    long GetNumTris() override { return s_tris; }
    static long s_tris;
};
long TrianglesItem::s_tris = 1978;

class ShownValues : public GuiAppTest {
protected:
    void SetUp() override
    {
        GuiAppTest::SetUp();
        TrianglesItem::s_tris = 1978;
        TrianglesItem item(7);
        CScene::Get()->AddItem(&item);
        selected = CScene::Get()->LookUpEditItem(7);
        CScene::Get()->Select(selected);
    }
    // A GUI pass: the panels drawn, and what they showed noted.
    void Drawn()
    {
        unsigned const flags = CEditor::Get()->renderFlags;
        CEditor::Get()->renderFlags |= kPassGui;
        for (int i = 0; i < gui->panelCount; ++i)
            gui->panels[i]->Render();
        CEditor::Get()->renderFlags = flags;
        gui->NotePanelsDrawn();
    }

    CImagePaintBox box;
    CEditItem* selected = nullptr;
};

TEST_F(ShownValues, AChangeToWhatAPanelShowsMakesThePanelsStale)
{
    struct Case {
        char const* what;
        std::function<void(CEditItem&)> change;
    };
    Case const cases[] = {
        {"the triangle count, by a rebuild", [](CEditItem&) { TrianglesItem::s_tris = 1836; }},
        {"the resolution", [](CEditItem& i) { i.GetProperties().PrivateSetMorvaResolution(0.5f); }},
        {"the displacement", [](CEditItem& i) { i.GetProperties().SetOPF(0, 0.7f); }},
        {"the smoothing", [](CEditItem& i) { i.GetProperties().SetOPF(1, 0.4f); }},
        {"the base light's turn", [](CEditItem& i) { i.GetProperties().SetOPF(3, 1.0f); }},
        {"the highlight's turn", [](CEditItem& i) { i.GetProperties().SetOPF(4, 2.0f); }},
        {"the name", [](CEditItem& i) { i.GetProperties().SetName("Pot"); }},
        {"the layer", [](CEditItem& i) { i.SetLayer(5); }},
        {"the base colour map", [](CEditItem& i) { i.GetMaterial()->SetMap(3, 1); }},
        {"the highlight map", [](CEditItem& i) { i.GetMaterial()->SetMap(2, 5); }},
        {"the cut-out flag", [](CEditItem& i) { i.GetProperties().SetRenderFlags(1); }},
        {"a render option", [](CEditItem& i) { i.GetProperties().SetRenderFlags(32); }},
        {"a layer hidden", [](CEditItem&) { CEditor::Get()->SetLayerVisibility(9, false); }},
        {"the paint colour", [](CEditItem&) { gpPaintBox->SetActiveColour(CVec4(0, 0.5f, 1, 1)); }},
        {"the selection dropped", [](CEditItem&) { CScene::Get()->Select(nullptr); }},
    };
    for (Case const& c : cases) {
        Drawn();
        ASSERT_FALSE(gui->PanelsStale()) << c.what << ": stale with nothing changed";
        c.change(*selected);
        EXPECT_TRUE(gui->PanelsStale()) << "after " << c.what << " the panels keep their old picture";
        Drawn();
        EXPECT_FALSE(gui->PanelsStale()) << c.what << ": still stale once drawn";
        // The next case starts afresh.
        TearDown();
        SetUp();
    }
}

// A render reads what the panels show before it draws them: a panel that
// lays itself out as it draws (the brush panel, for the chosen tool's brush)
// must show what was read, or the next idle step finds it stale again and
// draws the panels a second time.
TEST_F(ShownValues, ThePanelsShowWhatTheRenderReadBeforeDrawingThem)
{
    struct Case {
        char const* tool;
        long number;
    } const cases[] = {
        {"warp", 24}, {"warp pinch", 28}, {"warp smooth", 26}, {"smooth", 17},
        {"widget move", 6}, {"widget rotate", 15}, {"paint", 0},
    };
    for (Case const& c : cases) {
        gpToolManager->selectedTool = E_TOOL(c.number);
        uint64_t const read = gui->ShownDigest();
        for (int i = 0; i < gui->panelCount; ++i)
            gui->panels[i]->Render();
        EXPECT_EQ(gui->ShownDigest(), read) << "the " << c.tool << " brush: the panels changed as they were drawn";
    }
}

TEST_F(ShownValues, AChangeToWhatNoPanelShowsLeavesThemAsDrawn)
{
    Drawn();
    // Property values no slider shows, and the material's name.
    selected->GetProperties().SetOPF(7, 0.25f);
    selected->GetProperties().SetOPF(12, 0.5f);
    selected->GetProperties().SetMaterialName("Other");
    EXPECT_FALSE(gui->PanelsStale());
}

// A map painted: its thumbnail in Object Properties is drawn alone, as a
// part of the panel that holds it, with no GUI pass; not while a drag runs in
// a view, whose steps draw its views alone, but once it ends.
TEST_F(ShownValues, AMapsPaintedTexelsMakeItsThumbnailAPartOfItsPanel)
{
    char pattern[] = "/tmp/morva-shown-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    std::filesystem::path const folder = pattern;
    std::string const file = (folder / "grey.bmp").string();
    std::vector<unsigned char> const grey(size_t(BmpRowBytes(8)) * 8, 100);
    ASSERT_TRUE(WriteBMP(file.c_str(), grey.data(), 8, 8, BmpRowBytes(8)));
    long const map = g_imageset.CndLoad(file.c_str(), file.c_str());
    std::filesystem::remove_all(folder);
    SGLTexture* texture = g_imageset.GetTexture(map);
    ASSERT_NE(texture, nullptr);
    selected->GetMaterial()->SetMap(MM_BASECOLOUR, map);
    CSMultiImageMapButton* thumbnail = nullptr;
    for (int i = 0; i < gui->panelCount && !thumbnail; ++i)
        for (long k = 0; k < gui->panels[i]->children.GetSize() && !thumbnail; ++k) {
            auto* button = dynamic_cast<CSMultiImageMapButton*>(gui->panels[i]->children[k]);
            thumbnail = button && button->mapKind == MM_BASECOLOUR ? button : nullptr;
        }
    ASSERT_NE(thumbnail, nullptr);
    Drawn();
    ASSERT_FALSE(gui->PanelsStale());

    D3DLOCKED_RECT locked{};
    tagRECT const texels{2, 3, 5, 6};
    ASSERT_EQ(texture->LockRect(0, &locked, &texels, 0), 0);
    texture->UnlockRect(0);
    for (int i = 0; i < gui->panelCount; ++i)
        EXPECT_EQ(gui->PanelDigest(i), gui->panelDrawn[i]) << "panel " << i << " drawn whole for the thumbnail alone";
    EXPECT_TRUE(gui->PanelsStale());
    // Every thumbnail of the map is in a part (a material with no map of a
    // kind shows the store's first, as this one is; neighbours join).
    SDamageRects parts;
    ASSERT_TRUE(gui->PanelParts(&parts));
    CRect bounds;
    ASSERT_TRUE(thumbnail->AloneBounds(&bounds));
    EXPECT_TRUE(RectHolds(bounds, thumbnail->GetRect()));
    bool found = false;
    for (int k = 0; k < parts.count; ++k)
        found = found || RectHolds(parts.rect[k], bounds);
    EXPECT_TRUE(found) << parts.count << " parts, none holding the thumbnail";

    gui->dragView = gui->views[VIEW_FRONT];
    EXPECT_FALSE(gui->PanelsStale()) << "the thumbnail drawn while a drag runs in a view";
    ASSERT_TRUE(gui->PanelParts(&parts));
    EXPECT_EQ(parts.count, 0);
    gui->dragView = nullptr;
    EXPECT_TRUE(gui->PanelsStale()) << "the thumbnail left unpainted once the drag ended";
    Drawn();
    EXPECT_FALSE(gui->PanelsStale());
}

} // namespace
