// The helper programs (file panels, alerts, the link opener) start in the
// user's folders, never in the program's working folder, its resources.
#include "foundation/FilePaths.h"
#include "platform/FileDialog.h"
#include "platform/MessageBox.h"
#include "platform/WebLink.h"
#include "support/StandInTool.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Works, as the program does, in a resources folder of its own, with a home
// folder and a folder of pictures beside it.
class ChildFolder : public ::testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/morva-child-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        m_root = fs::canonical(pattern);
        for (char const* folder : {"resources", "home", "pictures"})
            fs::create_directory(m_root / folder);
        std::ofstream(m_root / "pictures" / "a.bmp") << "BM";
        m_cwd = fs::current_path();
        char const* home = std::getenv("HOME");
        m_home = home ? home : "";
        ::setenv("HOME", Folder("home").c_str(), 1);
        m_resources = Folder("resources").c_str();
        m_oldRoot = gp_working_root;
        gp_working_root = &m_resources;
        fs::current_path(m_root / "resources");
        SetStartFolder(Folder("pictures").c_str());
    }
    void TearDown() override
    {
        SetStartFolder(SString());
        gp_working_root = m_oldRoot;
        fs::current_path(m_cwd);
        ::setenv("HOME", m_home.c_str(), 1);
        fs::remove_all(m_root);
    }
    std::string Folder(char const* name) const { return (m_root / name).string(); }

    fs::path m_root, m_cwd;
    std::string m_home;
    SString m_resources;
    SString* m_oldRoot = nullptr;
};

} // namespace

TEST_F(ChildFolder, APanelStartsInTheFolderItOpensInOrElseAtHome)
{
    StandInTool zenity("zenity");
    struct Case {
        bool open;
        std::string name;
        std::string folder;
    } const cases[] = {
        {true, Folder("pictures") + "/a.bmp", Folder("pictures")},
        {false, Folder("pictures") + "/new.bmp", Folder("pictures")},
        // A bare name or none: the user's folder.
        {true, "", Folder("pictures")},
        {false, "scene.mrv", Folder("pictures")},
        // A folder that is gone, or the resources themselves: home.
        {true, Folder("gone") + "/a.bmp", Folder("home")},
        {false, Folder("resources") + "/GUI.BMP", Folder("home")},
    };
    for (auto const& c : cases) {
        zenity.Plan("exit 1");
        std::string path;
        EXPECT_EQ(RunFilePanel(c.open, c.name.c_str(), path), FPR_CANCEL) << c.name;
        EXPECT_EQ(zenity.Folder(), c.folder) << c.name;
    }
}

TEST_F(ChildFolder, AlertsAndTheLinkOpenerStartAtHome)
{
    {
        StandInTool zenity("zenity");
        zenity.Plan("exit 0");
        EXPECT_EQ(SMessageBox("Saved.", MB_OK, 0), IDYES);
        EXPECT_EQ(zenity.Folder(), Folder("home"));
    }
    StandInTool opener("xdg-open");
    opener.Plan("exit 0");
    EXPECT_GT(ShellExecuteA(nullptr, "open", "https://example.org", nullptr, nullptr, 1), 32);
    EXPECT_EQ(opener.Folder(), Folder("home"));
}
