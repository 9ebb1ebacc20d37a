// The application object's idle step: at most one render a frame, by
// priority; script playback; the start-up document.
#include "app/AppMgr.h"
#include "app/Camera.h"
#include "app/Editor.h"
#include "app/Misc.h"
#include "app/MorvaApp.h"
#include "app/Playback.h"
#include "gui/GUIRectManager.h"
#include "mesh/DialogInflate.h"
#include "platform/GLApp.h"
#include "render/FrameDamage.h"
#include "render/FramePasses.h"
#include "render/GLDevice.h"
#include "scene/EditLathe.h"
#include "scene/MessageRouter.h"
#include "scene/Scene.h"
#include "solid/DialogSolid.h"
#include "solid/Raytracer.h"

#include "support/TraceRecorder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <unistd.h>

namespace {

// Steps the application object through single idle calls and checks what each call drew. The
// fixture builds a fresh application for each test and resets the global counters and flags that
// would otherwise outlive it. Its Idle helper plants this marker in the editor's render flags,
// runs one step and reads the flags back, so an unchanged marker means nothing was drawn. The
// tests queue requests through the application, the GUI manager or a script, then read the flags
// frame by frame. The marker lies outside the flag values 0 to 7 expected here, and 0 itself
// counts as a render.
constexpr unsigned kNoRender = 0xDEAD;

// The destructor is expected to clear pTheApp, so each test starts with no application and SetUp
// can publish a new one.
class AppFrame : public ::testing::Test {
protected:
    void SetUp() override
    {
        InitApp();
        app = pTheApp;
        // These are globals, not members of the application, so deleting it does not reset them. A
        // dynamic request or script count left by one test would change which frame draws in the
        // next.
        gRequestDynamic = false;
        l_count = 0.0f;
        g_ScriptSpeed = 0;
    }
    void TearDown() override
    {
        // A playback test that stops at a failed assertion leaves this set, and the next test's
        // idle steps would then run as script steps.
        gPlayingScript = false;
        delete app;
        EXPECT_EQ(pTheApp, nullptr);
    }

    // One idle step; the render flags it drew with, or kNoRender.
    unsigned Idle(bool* more = nullptr)
    {
        // The marker goes in before every step because the flags keep their last value: without
        // it, a step that draws nothing would report the previous frame's passes.
        CEditor::Get()->renderFlags = kNoRender;
        bool m = app->OnIdle(0);
        if (more)
            *more = m;
        return CEditor::Get()->renderFlags;
    }

    CMorvaApp* app = nullptr;
};

TEST_F(AppFrame, ConstructionPublishesTheManagersAndTheOptionDefaults)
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

// Four requests are set but three frames follow. The plain render request is served along with the
// first one, and the rest go in the order GUI (4), dynamic (2), base (1). OnIdle returns true
// while a request is still waiting, so the frame that draws 1 already returns false.
TEST_F(AppFrame, ThreePendingRequestsRenderOnThreeFrames)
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

TEST_F(AppFrame, ARequestMadeAfterTheFramesRenderWaitsForTheNextFrame)
{
    // The constructor leaves a render request pending with no pass dirty, so the first frame draws
    // with flags 0. Other tests call Idle once at the start to use this request up.
    EXPECT_EQ(Idle(), 0u);
    app->RenderAuto("late");
    // The plain request and the dirty GUI pass merge into one render with flags 4, and the step
    // after it has nothing left to draw.
    DirtyGui(kPassGui);
    EXPECT_EQ(Idle(), 4u);
    EXPECT_EQ(Idle(), kNoRender);
}

TEST_F(AppFrame, RenderingClearsTheDirtyViews)
{
    Idle();
    g_DirtyViewManager.SetDirtyViewFlag(3);
    app->RenderAuto("");
    Idle();
    EXPECT_EQ(g_DirtyViewManager.viewMask, 0u);
}

TEST_F(AppFrame, ASizeChangeDirtiesEverythingOnceAndTheIdleStepClearsIt)
{
    Idle();
    EXPECT_TRUE(app->SetWindowSize(800, 600));
    EXPECT_EQ(g_onsize, 10);
    EXPECT_TRUE(gFrame.WholePending());
    // 7 is 4 + 2 + 1, all three passes in one render, where separate requests would take three
    // frames.
    EXPECT_EQ(Idle(), 7u);
    EXPECT_FALSE(gFrame.WholePending());
    EXPECT_EQ(g_onsize, 0);
    // Asking for the size already set returns false and adds no damage, so the single base render
    // is all that remains.
    EXPECT_FALSE(app->SetWindowSize(800, 600));
    // The views' area changed with the window: one base render follows.
    EXPECT_EQ(Idle(), 1u);
    EXPECT_EQ(Idle(), kNoRender);
}

TEST_F(AppFrame, OptionsToggleAndAskForARender)
{
    Idle();
    app->misc->OnOption(OP_POSING_MODE);
    EXPECT_TRUE(CEditor::Get()->IsPosing());
    EXPECT_EQ(Idle(), 7u);
    app->misc->OnOption(OP_POSING_MODE);
    EXPECT_FALSE(CEditor::Get()->IsPosing());
}

TEST_F(AppFrame, EditorLayerCommandsTakeTheLayerModulo32)
{
    CEditor* editor = CEditor::Get();
    editor->Init();
    ASSERT_EQ(gpMessageRouter, &gAppMgr->router);
    gpGUIRectManager->dirty = 0;
    // 33 modulo 32 is 1, so the command clears bit 1 of the layer mask and leaves its neighbours 0
    // and 2 visible.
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

TEST_F(AppFrame, RenderClearsTheDirtyViewsWhenTheSceneCannotBegin)
{
    g_DirtyViewManager.SetDirtyViewFlags();
    g_DirtyViewManager.SetDirtyLineFlag(2);
    // A lost device keeps the scene from beginning. Both masks must still be cleared, or the views
    // would stay dirty after a render that drew nothing.
    gD3D->m_DeviceLost = true;
    gAppMgr->Render();
    gD3D->m_DeviceLost = false;
    EXPECT_EQ(g_DirtyViewManager.viewMask, 0u);
    EXPECT_EQ(g_DirtyViewManager.lineMask, 0u);
}

TEST_F(AppFrame, WhileAScriptPlaysOnlyTheScriptedRedrawRenders)
{
    Idle();
    // mkstemp overwrites the six X characters in place, so the path has to be a writable array and
    // not a pointer to a literal.
    char path[] = "/tmp/morva-frame-XXXXXX";
    int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    // Two set-up lines and ten layer commands make twelve lines, one for each of the twelve steps
    // below.
    std::string script = "ScriptSpeed:2\nSetListener:Editor\n";
    for (int i = 0; i < 10; ++i)
        script += "ShowLayer:1\n";
    ASSERT_EQ(write(fd, script.data(), script.size()), static_cast<ssize_t>(script.size()));
    close(fd);
    CEditor::Get()->Init();
    ASSERT_TRUE(gpMessageRouter->RunScript(path));

    // Requests made during playback wait; the redraw comes every third line.
    app->RenderAuto("during playback");
    app->RequestBaseRender();
    std::string rendered;
    bool more = true;
    for (int step = 0; step < 12; ++step) {
        // Clearing the GUI damage before each step rules it out as the cause of a draw, which
        // leaves the scripted redraw.
        gpGUIRectManager->dirty = 0;
        bool const drew = Idle(&more) != kNoRender;
        rendered += drew ? 'R' : '.';
        EXPECT_TRUE(more) << "step " << step;
    }
    // Counted from 0, steps 5, 8 and 11 draw. The two requests made before the loop cause no draw
    // in the first five steps.
    EXPECT_EQ(rendered, ".....R..R..R");
    // The thirteenth step finds the script used up: it ends playback, draws nothing and returns
    // false.
    EXPECT_FALSE(Idle(&more) != kNoRender);
    EXPECT_FALSE(more);
    EXPECT_FALSE(gPlayingScript);
    // Playback over, the frame loop serves the base request that waited.
    EXPECT_EQ(Idle(), 1u);
    std::remove(path);
}

// Here loaded means that a load was tried. Both longer paths fail to load and trace that once,
// while the empty path and the three characters of "a.b" are passed over without a trace.
TEST_F(AppFrame, AStartUpPathOfFourCharactersOrMoreIsLoaded)
{
    struct Case {
        char const* path;
        bool loaded;
    } const cases[] = {{"", false}, {"a.b", false}, {".txt", true}, {"/no/such/scene.MRV", true}};
    for (Case const& c : cases) {
        CScene* scene = CScene::Get();
        CEditLathe lathe;
        // The lathe gives the scene something to lose, so the zero count below shows that the
        // start step empties the scene even when no path is tried.
        scene->AddItem(&lathe);
        TraceRecorder trace;
        app->m_startupDocument = c.path;
        app->OnInitialUpdate(nullptr);
        EXPECT_EQ(scene->GetNumItems(), 0) << c.path;
        EXPECT_EQ(scene->SelectedItem(), nullptr) << c.path;
        EXPECT_EQ(trace.Count("nothing loaded"), c.loaded ? 1 : 0) << c.path;
        EXPECT_FALSE(gPlayingScript);
    }
}

// Every dialog records the resource it was built from, and names itself in
// its tooltip.
TEST(AppDialogs, EachRecordsItsDialogIdAndTooltip)
{
    // No fixture is used here, so the dialogs are built without InitApp, and none of them may have
    // a parent yet.
    CAboutDlg about;
    CRenderDialog render;
    DialogSolid solid;
    CDialogInflate inflate;
    struct Case {
        long id, want;
        SDialog* dialog;
        char const* tooltip;
    } const cases[] = {
        {CAboutDlg::IDD, 100, &about, "About"},
        {CPlayback::IDD, 183, &gPlayback, "Playback"},
        {CRenderDialog::IDD, 188, &render, "RenderDialog"},
        {CDialogInflate::IDD, 190, &inflate, "DialogInflate"},
        {DialogSolid::IDD, 191, &solid, "DialogSolid"},
    };
    for (Case const& c : cases) {
        EXPECT_EQ(c.id, c.want) << c.tooltip;
        EXPECT_EQ(c.dialog->GetToolTip(), c.tooltip);
        EXPECT_EQ(c.dialog->parent, nullptr) << c.tooltip;
    }
}

} // namespace
