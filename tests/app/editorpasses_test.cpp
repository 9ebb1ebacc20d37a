// The editor's render passes, layers, backdrop and cameras.
#include "app/AppMgr.h"
#include "app/Editor.h"
#include "app/Misc.h"
#include "app/MorvaApp.h"
#include "gui/GUIRectManager.h"
#include "gui/Input.h"
#include "render/GLDevice.h"
#include "render/LineDraw.h"
#include "scene/MessageRouter.h"
#include "scene/Scene.h"

#include "scene/SceneTestItem.h"
#include "support/TraceRecorder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Logs every pass it is offered, as "id:pass".
std::vector<std::string> g_offers;

class PassItem : public SceneTestItem {
public:
    using SceneTestItem::SceneTestItem;
    // The scene works on a copy of the item it is given, so the copy must be a PassItem too.
    // Without this override the cast in Add would be wrong and no pass would be logged.
    CEditItem* Copy() const override
    {
        auto* item = new PassItem;
        item->MakeEqual(this);
        return item;
    }
    void Render(ER_PASS pass) override
    {
        g_offers.push_back(std::to_string(GetItemID()) + ":" + std::to_string(pass));
        SceneTestItem::Render(pass);
    }
    // Where overlay points given in item space are mapped while preparing.
    void PrepareForRender() override { overlaySpace = g_DebugDraw.GetWorldMatrix(); }
    // The starting value 1 is a marker that is only compared, never dereferenced. It tells an item
    // that was never prepared from one prepared with no matrix set, which leaves null.
    CMat4 const* overlaySpace = reinterpret_cast<CMat4 const*>(1);
};

class EditorPasses : public ::testing::Test {
protected:
    // InitApp has to come first, since the app, editor and scene pointers are fetched after it.
    // The 1024 by 768 area puts the border between the four views at x 512 and y 384, which the
    // mouse test relies on. The log is a global, so offers from an earlier test are dropped here.
    void SetUp() override
    {
        InitApp();
        app = pTheApp;
        editor = CEditor::Get();
        editor->Init();
        scene = CScene::Get();
        gD3D->SetWindowSize(1024, 768);
        gpGUIRectManager->freeRect = CRect{0, 0, 1024, 768};
        g_offers.clear();
    }
    void TearDown() override { delete app; }

    // The local item dies on return, so the pointer handed back is the scene's own copy, found by
    // its id. Tests change that one and must not delete it.
    PassItem* Add(long id)
    {
        PassItem item(id);
        scene->AddItem(&item);
        return static_cast<PassItem*>(scene->LookUpEditItem(id));
    }

    // As a member it is constructed before SetUp and destroyed after TearDown, so it outlasts the
    // app.
    DefaultMapsFolder folder;
    CMorvaApp* app = nullptr;
    CEditor* editor = nullptr;
    CScene* scene = nullptr;
};

TEST_F(EditorPasses, SelectedItemsDrawOnlyInTheActivePassAndHiddenOnesNever)
{
    Add(1);
    PassItem* selected = Add(2);
    PassItem* hidden = Add(3);
    PassItem* onHiddenLayer = Add(4);
    Add(5);
    hidden->SetFlag(EF_HIDDEN, true);
    onHiddenLayer->SetLayer(3);
    editor->SetLayerVisibility(3, false);
    scene->Select(selected);

    editor->RenderView(VIEW_PERSPECTIVE, false);
    // The order matters as well as the content: each pass goes through all the items before the
    // next pass starts. Item 2 waits for the active call, while 3 is hidden and 4 sits on a hidden
    // layer.
    EXPECT_EQ(g_offers, (std::vector<std::string>{"1:0", "5:0", "1:1", "5:1", "1:2", "5:2"}));
    g_offers.clear();
    editor->RenderView(VIEW_PERSPECTIVE, true);
    EXPECT_EQ(g_offers, (std::vector<std::string>{"2:0", "2:1", "2:2"}));

    // Selecting the hidden item still does not draw it.
    scene->Select(hidden);
    g_offers.clear();
    editor->RenderView(VIEW_PERSPECTIVE, true);
    // An empty log also shows that Select replaced the earlier selection, as item 2 would
    // otherwise have been drawn again.
    EXPECT_TRUE(g_offers.empty());
}

TEST_F(EditorPasses, OverlaysOfAnItemFollowItsPoseOnlyWhilePosingAndNeverOutliveThePreparation)
{
    PassItem* a = Add(1);
    PassItem* hidden = Add(2);
    PassItem* b = Add(3);
    hidden->SetFlag(EF_HIDDEN, true);
    auto* const untouched = reinterpret_cast<CMat4 const*>(1);

    editor->PrepareForRender();
    EXPECT_EQ(a->overlaySpace, nullptr);
    EXPECT_EQ(b->overlaySpace, nullptr);
    EXPECT_EQ(hidden->overlaySpace, untouched);

    gpMisc->OnOption(OP_POSING_MODE, true);
    editor->PrepareForRender();
    // Addresses are compared, not values: the overlay must point at the item's own matrix, so an
    // equal copy would fail.
    EXPECT_EQ(a->overlaySpace, &a->GetWorldMatrix());
    EXPECT_EQ(b->overlaySpace, &b->GetWorldMatrix());
    // The scratch curve, the tool and anything drawn later are in world
    // space, and the last item may be gone by then.
    EXPECT_EQ(g_DebugDraw.GetWorldMatrix(), nullptr);
    gpMisc->OnOption(OP_POSING_MODE, false);
}

TEST_F(EditorPasses, LayerWordsTakeTheNumberModulo32AndUnknownWordsAssert)
{
    gpMessageRouter->EmitInstantMessage("!Editor:HideLayer:1");
    EXPECT_FALSE(editor->GetLayerVisibility(1));
    // 33 modulo 32 is 1, so this shows the layer hidden just above and the mask is full again.
    // Below, 65 also lands on layer 1 and clears bit 1, whose value is 2.
    gpMessageRouter->EmitInstantMessage("!Editor:ShowLayer:33");
    EXPECT_EQ(editor->layerMask, ~0u);
    gpMessageRouter->EmitInstantMessage("!Editor:HideLayer:65");
    EXPECT_EQ(editor->layerMask, ~2u);

    // The recorder starts after the valid words, so the single assert counted belongs to the
    // unknown one.
    TraceRecorder trace;
    gpMessageRouter->EmitInstantMessage("!Editor:Unknown:1");
    EXPECT_EQ(trace.Asserts(), 1);
}

TEST_F(EditorPasses, BackdropOverlayTogglesAndAsksForARenderEachTime)
{
    int renders = 0;
    for (int i = 0; i < 2; ++i) {
        // The request flag is cleared before each message, so a request left from the first toggle
        // cannot count for the second.
        app->renderRequest = false;
        gpMessageRouter->EmitInstantMessage("!Editor:Background:Overlay");
        renders += app->renderRequest;
        EXPECT_EQ(editor->overlayBackdrop, i == 0);
    }
    EXPECT_EQ(renders, 2);
    app->renderRequest = false;
    // The overlay is already off after two toggles, so asking for the underlay changes nothing and
    // requests no render.
    gpMessageRouter->EmitInstantMessage("!Editor:Background:Underlay");
    EXPECT_FALSE(app->renderRequest);
    EXPECT_FALSE(editor->overlayBackdrop);
}

TEST_F(EditorPasses, AnEmptiedSceneResetsTheEditorCameras)
{
    // Expected defaults by view number, with angles in radians: 1.5707964 is a quarter turn,
    // 3.1415927 a half turn.
    struct Slot {
        int view;
        float distance, pitch, yaw;
    } const slots[] = {
        {6, 1000, 1.5707964f, 0},  {0, 20, 0, 0},           {2, 1000, 0, 0},         {4, 1000, 0, -1.5707964f},
        {7, 1000, -1.5707964f, 0}, {3, 1000, 0, 3.1415927f}, {5, 1000, 0, 1.5707964f},
    };
    // Yaw, zoom and target are moved off their defaults first, so the checks below fail if the
    // reset skips them.
    editor->cameras[1].settings.yaw = 2.0f;
    editor->viewCamera[0].settings.zoom = 3.0f;
    editor->viewCamera[3].settings.target = CVec3(5, 5, 5);
    scene->EmptyScene(false);

    ASSERT_EQ(editor->cameras.size(), 4u);
    EVIEWPORT const order[] = {VIEW_TOP, VIEW_PERSPECTIVE, VIEW_FRONT, VIEW_LEFT};
    for (size_t i = 0; i < 4; ++i)
        EXPECT_EQ(editor->cameras[i].viewport, order[i]);
    // Dimensions are fractions of the window: the first camera takes the upper left quarter, the
    // last the lower right.
    EXPECT_EQ(editor->cameras[0].dimensions, CVec4(0, 0.5f, 0, 0.5f));
    EXPECT_EQ(editor->cameras[3].dimensions, CVec4(0.5f, 1, 0.5f, 1));
    for (Slot const& s : slots) {
        SCOPED_TRACE(s.view);
        CCamera const& c = editor->viewCamera[s.view];
        EXPECT_EQ(c.viewport, s.view);
        EXPECT_EQ(c.distance, s.distance);
        EXPECT_FLOAT_EQ(c.settings.pitch, s.pitch);
        EXPECT_FLOAT_EQ(c.settings.yaw, s.yaw);
        EXPECT_EQ(c.settings.zoom, 1.0f);
        EXPECT_EQ(c.settings.target, CVec3(0, 0, 0));
    }
    EXPECT_EQ(g_DirtyViewManager.viewMask, ~0u);
}

TEST_F(EditorPasses, PressesTakeTheViewUnderTheMouse)
{
    // A view number no camera has, so the 4 expected below can only come from the update.
    gInput.mouse.view = -1;
    gInput.mouse.point = CPoint{800, 600};  // bottom right: Left
    gInput.mouse.buttons[0].pressed = true;
    editor->UpdateMouseDownViews();
    EXPECT_EQ(gInput.mouse.view, 4);
    EXPECT_EQ(gInput.mouse.buttons[0].view, 4);
    // The update uses up the press, so the next call does not assign the button a view again.
    EXPECT_FALSE(gInput.mouse.buttons[0].pressed);

    gInput.mouse.point = CPoint{100, 100};  // top left: Top
    // The mouse's view follows the pointer, while the button keeps the view where it went down, so
    // a drag that crosses a border still belongs to view 4.
    editor->UpdateMouseDownViews();
    EXPECT_EQ(gInput.mouse.view, 6);
    EXPECT_EQ(gInput.mouse.buttons[0].view, 4);  // no new press
}

} // namespace
