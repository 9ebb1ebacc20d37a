// A session recorded in one program plays back in a fresh one to the same
// scene.
#include "app/AppMgr.h"
#include "app/Misc.h"
#include "app/MorvaApp.h"
#include "foundation/Vec.h"
#include "scene/EditItem.h"
#include "scene/EditLathe.h"
#include "scene/MessageRouter.h"
#include "scene/Scene.h"

#include "support/ItemFolderTest.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// Starting and stopping are explicit calls here, not part of SetUp and TearDown, so one test can
// run two program lifetimes in a row. What must outlast a lifetime goes through files in m_dir or
// local copies.
class ScriptFileSession : public ItemFolderTest {
protected:
    void StartProgram()
    {
        // InitApp has to come first: StopProgram deletes the object behind pTheApp, and the next
        // two calls need a new one.
        InitApp();
        pTheApp->InitDeviceObjects();
        pTheApp->OnInitialUpdate(nullptr);
    }
    void StopProgram() { delete pTheApp; }

    // Saves the current scene and returns the file's raw bytes. A failed save is recorded as a
    // test failure but does not stop the test.
    std::vector<char> SaveScene(char const* name)
    {
        std::string const path = (m_dir / name).string();
        EXPECT_TRUE(CScene::Get()->SaveChunkerFile(path.c_str()));
        std::ifstream in(path, std::ios::binary);
        return std::vector<char>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
};

TEST_F(ScriptFileSession, AStrokeACreationAndAPropertyChangePlayBackToTheSameScene)
{
    std::string const script = (m_dir / "session.txt").string();
    StartProgram();
    CSMessageRouter& router = *gpMessageRouter;
    ASSERT_TRUE(router.StartRecording(script.c_str()));
    // What a curve drag in a 3D view sends, then the creation and a property.
    router.EmitInstantMessage("!?ScratchCurve:Drawing:Prepare");
    router.SetActiveListener("?ScratchCurve");
    router.StartAction("AddPoint");
    // Twelve points, from (0.3, 0) to (0.85, 1.1), go to whichever listener is active, so the
    // listener is set before the loop and cleared only after the action has ended.
    for (int i = 0; i < 12; ++i)
        router.SendSVector3ToActiveListener(CVec3(0.3f + 0.05f * i, 0.1f * i, 0.0f));
    router.LazyEndAction();
    router.ClearActiveListener();
    router.EmitInstantMessage("!?ScratchCurve:Drawing:CleanUp");
    router.EmitInstantMessage("!Misc:Create:Lathe");
    // The arguments 2,1 switch flag 2 on; after playback the test looks for that same bit, 1u <<
    // 2.
    router.EmitInstantMessage("!?SelectedObject:SetTMF:2,1");
    router.StopRecording();
    ASSERT_EQ(CScene::Get()->GetNumItems(), 1);
    // Copied out now, because StopProgram ends the scene that holds the item.
    SString const liveName = CScene::Get()->GetItem(0)->GetProperties().GetName();
    std::vector<char> const live = SaveScene("live.mrv");
    StopProgram();

    StartProgram();
    ASSERT_TRUE(gpMessageRouter->RunScript(script.c_str()));
    // A script advances through idle calls, not inside RunScript. The limit of 1000 turns a script
    // that never ends into a failure of the next check instead of a hang.
    for (int step = 0; gPlayingScript && step < 1000; ++step)
        pTheApp->OnIdle(0);
    EXPECT_FALSE(gPlayingScript);
    ASSERT_EQ(CScene::Get()->GetNumItems(), 1);
    CObjProperties& properties = CScene::Get()->GetItem(0)->GetProperties();
    EXPECT_TRUE(properties.GetRenderFlags() & (1u << 2));
    // Default names count on within one process; a fresh program starts again.
    properties.SetName(liveName);
    std::vector<char> const played = SaveScene("played.mrv");
    StopProgram();

    EXPECT_TRUE(played == live);
}

TEST_F(ScriptFileSession, LoadFromFileOpensADocumentOrPlaysAScriptByItsEndingInAnyCase)
{
    StartProgram();
    CEditLathe lathe;
    CScene::Get()->AddItem(&lathe);
    SaveScene("Doc.MRV");
    std::ofstream(m_dir / "Run.TXT") << "!Misc:Create:QMesh\n";

    gpMisc->LoadFromFile((m_dir / "Doc.MRV").c_str());
    EXPECT_EQ(CScene::Get()->GetNumItems(), 1);
    EXPECT_FALSE(gPlayingScript);

    // Loading the script empties the scene at once but runs none of its lines. The first idle call
    // runs the single Create line, and the second finds the end and clears gPlayingScript.
    gpMisc->LoadFromFile((m_dir / "Run.TXT").c_str());
    EXPECT_EQ(CScene::Get()->GetNumItems(), 0);
    EXPECT_TRUE(gPlayingScript);
    pTheApp->OnIdle(0);
    EXPECT_EQ(CScene::Get()->GetNumItems(), 1);
    pTheApp->OnIdle(0);
    EXPECT_FALSE(gPlayingScript);
    StopProgram();
}

} // namespace
