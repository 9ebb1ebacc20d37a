// The real dialog tool under Xvfb, answered with xdotool: a typed name and
// Enter chooses a file, Escape cancels.
#include "gui/FileDialog.h"
#include "platform/FileDialog.h"

#include "support/RequiredTool.h"
#include "support/RunCommand.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <string>
#include <thread>
#include <vector>

namespace {

// The command's output without its final line break.
std::string Output(std::string const& command)
{
    std::string out = RunCommand(command);
    while (!out.empty() && (out.back() == '\n' || out.back() == ' '))
        out.pop_back();
    return out;
}

class FileDialogX11 : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string const missing = MissingTool("zenity", "zenity");
        ASSERT_TRUE(missing.empty()) << missing;
        char pattern[] = "/tmp/morva-dialog-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        m_dir = pattern;
        m_old = std::filesystem::current_path();
        std::filesystem::current_path(m_dir);
        g_FileDialogExtMode = 3;
    }
    void TearDown() override
    {
        if (m_dir.empty())
            return;
        std::filesystem::current_path(m_old);
        std::filesystem::remove_all(m_dir);
    }

    // Waits for the dialog's window, then gives it the keyboard and the keys.
    bool Answer(char const* title, std::vector<std::string> const& keys)
    {
        m_window = Output(std::string("timeout 60 xdotool search --sync --name '^") + title + "$' | head -n 1");
        if (m_window.empty())
            return false;
        // The dialog settles its own focus after it maps.
        std::this_thread::sleep_for(std::chrono::milliseconds(700));
        // Each step takes the focus back first: nothing else may keep it.
        for (auto const& step : keys)
            RunCommand("xdotool windowfocus --sync " + m_window + " " + step);
        return true;
    }
    // A dialog left open by a failed check is ended, so the test can end.
    int Result(std::future<int>& result)
    {
        if (result.wait_for(std::chrono::seconds(60)) == std::future_status::ready)
            return result.get();
        std::string const pid = m_window.empty() ? "" : Output("xdotool getwindowpid " + m_window);
        if (!pid.empty())
            ::kill(std::atoi(pid.c_str()), SIGTERM);
        result.wait();
        return -1;
    }

    std::string m_window;

    std::filesystem::path m_dir, m_old;
};

} // namespace

TEST_F(FileDialogX11, ATypedNameAndEnterChooseTheFile)
{
    SFileDialog dialog(false, "mrv", "objects_default.mrv", 0, nullptr);
    auto result = std::async(std::launch::async, [&] { return dialog.DoModal(); });
    EXPECT_TRUE(Answer("Save", {"key ctrl+a", "type drawing", "key Return"}));
    EXPECT_EQ(Result(result), 1);
    EXPECT_EQ(dialog.path, (m_dir / "drawing.mrv").string());
    EXPECT_STREQ(dialog.m_extension, "mrv");
}

TEST_F(FileDialogX11, EscapeCancels)
{
    SFileDialog dialog(true, "mrv", nullptr, 0, nullptr);
    auto result = std::async(std::launch::async, [&] { return dialog.DoModal(); });
    EXPECT_TRUE(Answer("Open", {"key Escape"}));
    EXPECT_EQ(Result(result), 2);
    EXPECT_TRUE(dialog.path.IsEmpty());
}
