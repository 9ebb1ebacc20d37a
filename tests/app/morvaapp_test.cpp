// The application object's idle step: at most one render a frame, by priority.
#include "app/AppMgr.h"
#include "app/Camera.h"
#include "app/Editor.h"
#include "app/Misc.h"
#include "app/MorvaApp.h"
#include "gui/GUIRectManager.h"
#include "platform/GLApp.h"
#include "scene/MessageRouter.h"

#include "support/TraceRecorder.h"

#include <gtest/gtest.h>

namespace {

constexpr unsigned kNoRender = 0xDEAD;

class MorvaApp : public ::testing::Test {
protected:
    void SetUp() override
    {
        InitApp();
        app = pTheApp;
        gRequestDynamic = false;
    }
    void TearDown() override
    {
        delete app;
        EXPECT_EQ(pTheApp, nullptr);
    }

    // One idle step; the render flags it drew with, or kNoRender.
    unsigned Idle(bool* more = nullptr)
    {
        CEditor::Get()->renderFlags = kNoRender;
        bool m = app->OnIdle(0);
        if (more)
            *more = m;
        return CEditor::Get()->renderFlags;
    }

    CMorvaApp* app = nullptr;
};

TEST_F(MorvaApp, ConstructionPublishesTheManagersAndTheOptionDefaults)
{
    EXPECT_EQ(CAppMgr::Get(), gAppMgr);
    EXPECT_NE(CEditor::Get(), nullptr);
    EXPECT_EQ(gpMisc, app->misc);
    EXPECT_EQ(gpGUIRectManager, &gAppMgr->guiManager);
    const unsigned char defaults[OP_NUM_OPTIONS] = {1, 0, 1, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0};
    for (int i = 0; i < OP_NUM_OPTIONS; ++i)
        EXPECT_EQ(g_options[i], defaults[i]) << "option " << i;
    EXPECT_TRUE(app->renderRequest);
    EXPECT_FALSE(app->baseRenderRequest);
}

TEST_F(MorvaApp, ThreePendingRequestsRenderOnThreeFrames)
{
    app->renderRequest = true;
    gRequestDynamic = true;
    app->RequestBaseRender();
    gpGUIRectManager->dirty = 4;
    bool more = false;

    EXPECT_EQ(Idle(&more), 4u);
    EXPECT_TRUE(more);
    EXPECT_EQ(gpGUIRectManager->dirty, 0u);
    EXPECT_EQ(Idle(&more), 2u);
    EXPECT_TRUE(more);
    EXPECT_EQ(Idle(&more), 1u);
    EXPECT_FALSE(more);
    EXPECT_EQ(Idle(&more), kNoRender);
    EXPECT_FALSE(more);
}

TEST_F(MorvaApp, ARequestMadeAfterTheFramesRenderWaitsForTheNextFrame)
{
    EXPECT_EQ(Idle(), 0u);
    app->RenderAuto("late");
    DirtyGui(4);
    EXPECT_EQ(Idle(), 4u);
    EXPECT_EQ(Idle(), kNoRender);
}

TEST_F(MorvaApp, RenderingClearsTheDirtyViews)
{
    Idle();
    g_DirtyViewManager.SetDirtyViewFlag(3);
    app->RenderAuto("");
    Idle();
    EXPECT_EQ(g_DirtyViewManager.viewMask, 0u);
}

TEST_F(MorvaApp, ASizeChangeDirtiesEverythingOnceAndTheIdleStepClearsIt)
{
    Idle();
    EXPECT_TRUE(app->SetWindowSize(800, 600));
    EXPECT_EQ(g_onsize, 10);
    EXPECT_EQ(g_DirtyViewManager.viewMask, ~0u);
    EXPECT_EQ(Idle(), 7u);
    EXPECT_EQ(g_onsize, 0);
    EXPECT_FALSE(app->SetWindowSize(800, 600));
    // The views' area changed with the window: one base render follows.
    EXPECT_EQ(Idle(), 1u);
    EXPECT_EQ(Idle(), kNoRender);
}

TEST_F(MorvaApp, OptionsToggleAndAskForARender)
{
    Idle();
    app->misc->OnOption(OP_POSING_MODE);
    EXPECT_TRUE(CEditor::Get()->IsPosing());
    EXPECT_EQ(Idle(), 7u);
    app->misc->OnOption(OP_POSING_MODE);
    EXPECT_FALSE(CEditor::Get()->IsPosing());
}

TEST_F(MorvaApp, EditorLayerCommandsTakeTheLayerModulo32)
{
    CEditor* editor = CEditor::Get();
    editor->Init();
    ASSERT_EQ(gpMessageRouter, &gAppMgr->router);
    gpGUIRectManager->dirty = 0;
    gpMessageRouter->EmitInstantMessage("!Editor:HideLayer:33");
    EXPECT_FALSE(editor->GetLayerVisibility(1));
    EXPECT_TRUE(editor->GetLayerVisibility(0));
    EXPECT_TRUE(editor->GetLayerVisibility(2));
    EXPECT_EQ(gpGUIRectManager->dirty, 7u);
    gpMessageRouter->EmitInstantMessage("!Editor:ShowLayer:1");
    EXPECT_EQ(editor->layerMask, ~0u);

    TraceRecorder trace;
    gpMessageRouter->EmitInstantMessage("!Editor:Unknown:1");
    EXPECT_EQ(trace.Asserts(), 1);
}

TEST(DirtyViews, OneViewAtATimeAndOutOfRangeViewsTrace)
{
    TraceRecorder trace;
    CDirtyViewManager m;
    m.SetDirtyViewFlag(14);
    m.SetDirtyLineFlag(0);
    EXPECT_EQ(m.GetDirtyViewFlag(14), 1);
    EXPECT_EQ(m.GetDirtyViewFlag(0), 0);
    EXPECT_EQ(m.GetDirtyLineFlag(0), 1);
    EXPECT_EQ(trace.Asserts(), 0);
    m.SetDirtyViewFlag(15);
    m.SetDirtyLineFlag(-1);
    EXPECT_EQ(m.GetDirtyViewFlag(40), 0);
    EXPECT_EQ(m.viewMask, 1u << 14);
    EXPECT_EQ(trace.Asserts(), 3);
}

} // namespace
