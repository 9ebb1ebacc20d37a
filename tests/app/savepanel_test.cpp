// The save panels as the user meets them, over a stand-in dialog tool: the
// folder a bare name is offered in, and a name the program completes asked
// about again before it replaces a file.
#include "foundation/FilePaths.h"
#include "gui/GUIRectManager.h"
#include "platform/FileDialog.h"

#include "support/MiscFixture.h"
#include "support/ScriptedAnswers.h"
#include "support/StandInTool.h"
#include "support/TraceRecorder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

class SavePanel : public MiscTest {
protected:
    void SetUp() override
    {
        MiscTest::SetUp();
        // The program works in its resources folder (here the fixture's
        // folder); the user started it in a folder of their own.
        m_start = m_dir / "start";
        fs::create_directories(m_start);
        SetStartFolder(m_start.c_str());
        m_hadRoot = gp_working_root != nullptr;
        if (m_hadRoot)
            m_oldRoot = *gp_working_root, m_oldProg = *gp_working_root_prog;
        RecordWorkingRoot();
        m_oldScene = g_filepaths.GetLastPath(CFilePaths::FP_SCENE);
        g_filepaths.SetLastPath(CFilePaths::FP_SCENE, SString());
    }
    void TearDown() override
    {
        SetStartFolder(SString());
        g_filepaths.SetLastPath(CFilePaths::FP_SCENE, m_oldScene);
        if (m_hadRoot) {
            *gp_working_root = m_oldRoot;
            *gp_working_root_prog = m_oldProg;
        } else {
            gp_working_root = gp_working_root_prog = nullptr;
        }
        MiscTest::TearDown();
    }

    // The folder's files and their contents.
    static std::map<std::string, std::string> Files(fs::path const& folder)
    {
        std::map<std::string, std::string> files;
        for (auto const& entry : fs::directory_iterator(folder))
            if (entry.is_regular_file()) {
                std::ifstream in(entry.path(), std::ios::binary);
                files[entry.path().filename().string()] =
                    std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
            }
        return files;
    }

    fs::path m_start;
    SString m_oldScene;
    bool m_hadRoot = false;
    SString m_oldRoot, m_oldProg;
};

} // namespace

TEST_F(SavePanel, ABareNameIsOfferedWhereTheUserWorksNeverAmongTheResources)
{
    StandInTool zenity("zenity");
    auto offered = [&](char const* command) {
        zenity.Plan("exit 1");
        Send(command);
        return zenity.ArgValue("--filename=");
    };
    std::string const start = m_start.string();
    EXPECT_EQ(offered("!Scene:File:Save"), start + "/objects_default.mrv");
    EXPECT_EQ(offered("!Scene:File:Export"), start + "/morva_default.obj");
    EXPECT_EQ(offered("!Misc:Script:Record"), start + "/");
    gpGUIRectManager->OnViewSaveView(1);
    EXPECT_EQ(zenity.ArgValue("--filename="), start + "/Screenshot");

    // An open panel shows the user's folder, not the resource of that name;
    // it names the file once the user has one.
    std::ofstream(m_dir / "objects_default.mrv") << "resource";
    EXPECT_EQ(offered("!Scene:File:Open"), start + "/");
    EXPECT_EQ(offered("!Scene:File:Save"), start + "/objects_default.mrv");
    std::ofstream(m_start / "objects_default.mrv") << "the user's";
    EXPECT_EQ(offered("!Scene:File:Open"), start + "/objects_default.mrv");
    fs::remove(m_start / "objects_default.mrv");

    // Run Script... offers its script by the same rule: never the one among
    // the resources.
    std::ofstream(m_dir / "MorvaHeadScript.txt") << "// the program's own";
    EXPECT_EQ(offered("!Misc:Script:Playback"), start + "/");
    std::ofstream(m_start / "MorvaHeadScript.txt") << "// the user's";
    EXPECT_EQ(offered("!Misc:Script:Playback"), start + "/MorvaHeadScript.txt");

    // Once a document is open, its folder is offered.
    fs::path const elsewhere = m_dir / "models";
    fs::create_directories(elsewhere);
    MakeLathe();
    ASSERT_TRUE(scene->SaveChunkerFile((elsewhere / "vase.mrv").c_str()));
    misc->LoadFromFile((elsewhere / "vase.mrv").c_str());
    EXPECT_EQ(offered("!Scene:File:Save"), (elsewhere / "vase.mrv").string());
    EXPECT_EQ(offered("!Scene:File:Export"), (elsewhere / "morva_default.obj").string());

    // Started in the resources folder itself: the home folder stands in.
    g_filepaths.SetLastPath(CFilePaths::FP_SCENE, SString());
    SetStartFolder(m_dir.c_str());
    char const* home = std::getenv("HOME");
    std::string const oldHome = home ? home : "";
    ::setenv("HOME", start.c_str(), 1);
    EXPECT_EQ(offered("!Scene:File:Save"), start + "/objects_default.mrv");
    ::setenv("HOME", oldHome.c_str(), 1);
}

TEST_F(SavePanel, ACompletedNameThatExistsIsAskedAndNoWritesNothing)
{
    MakeLathe();
    struct Case {
        char const* what;
        std::function<void()> save;
        char const* typed;                  // what the panel confirmed
        std::vector<char const*> existing;  // files already there
        char const* asked;                  // the file the question names
        bool writes = true;                 // no picture to take here: screenshots are only asked about
    } const cases[] = {
        {"a scene document", [&] { Send("!Scene:File:Save"); }, "scene", {"scene.mrv"}, "scene.mrv"},
        {"a script", [&] { Send("!Misc:Script:Record"); }, "take", {"take.txt"}, "take.txt"},
        {"an export", [&] { Send("!Scene:File:Export"); }, "model", {"model.obj"}, "model.obj"},
        // The OBJ is new, but its library would replace another file.
        {"an export's library", [&] { Send("!Scene:File:Export"); }, "model.obj", {"model.mtl"}, "model.mtl"},
        {"a screenshot", [&] { gpGUIRectManager->OnViewSaveView(1); }, "shot", {"shot.bmp"}, "shot.bmp", false},
        {"a slice animation", [&] { gpGUIRectManager->SaveSliceAnim(); }, "turn", {"turn3.tga"}, "turn3.tga", false},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        for (char const* answer : {"no", "yes"}) {
            fs::remove_all(m_start);
            fs::create_directories(m_start);
            for (char const* name : c.existing)
                std::ofstream(m_start / name) << "keep me";
            auto const before = Files(m_start);
            ScriptedAnswers answers({(m_start / c.typed).string(), answer});
            TraceRecorder trace;
            c.save();
            gpMessageRouter->StopRecording();
            std::string const question = "Replace \"" + (m_start / c.asked).string() + "\"?";
            EXPECT_EQ(trace.Count("SMessageBox: \"" + question), 1) << answer;
            if (std::string(answer) == "no") {
                EXPECT_EQ(Files(m_start), before);
            } else if (c.writes) {
                EXPECT_NE(Files(m_start), before);
            }
        }
    }
    // A name the panel confirmed as typed, or a new one, is not asked about.
    for (char const* typed : {"scene.mrv", "fresh"}) {
        std::ofstream(m_start / "scene.mrv") << "keep me";
        ScriptedAnswers answers({(m_start / typed).string()});
        TraceRecorder trace;
        Send("!Scene:File:Save");
        EXPECT_EQ(trace.Count("Replace"), 0) << typed;
    }
}

TEST_F(SavePanel, TheQuestionIsTheDialogToolsAndItsNoKeepsTheFile)
{
    MakeLathe();
    std::ofstream(m_start / "scene.mrv") << "keep me";
    StandInTool zenity("zenity");
    // The panel confirms "scene"; the question that follows is answered No.
    zenity.Plan("case \"$*\" in *--question*) exit 1;; *) echo '" + (m_start / "scene").string() + "'; exit 0;; esac");
    Send("!Scene:File:Save");
    EXPECT_TRUE(zenity.HasArg("--question"));
    EXPECT_EQ(zenity.ArgValue("--text="), "Replace \"" + (m_start / "scene.mrv").string() + "\"? It exists already.");
    EXPECT_EQ(zenity.ArgValue("--ok-label="), "Yes");
    EXPECT_EQ(zenity.ArgValue("--cancel-label="), "No");
    EXPECT_EQ(Files(m_start), (std::map<std::string, std::string>{{"scene.mrv", "keep me"}}));
}
