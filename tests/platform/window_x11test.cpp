// The real program under Xvfb: its window opens with the right title and
// client size, its first frame runs, and it keeps running until stopped.
#include "platform/MenuStrip.h"
#include "support/ProgramUnderTest.h"
#include "support/RunCommand.h"

#include <gtest/gtest.h>

// After gtest: Xlib's macros would clash with its names.
#include "support/X11Screen.h"

#include <chrono>
#include <cstdlib>
#include <string>

namespace {

long Field(std::string const& text, std::string const& name)
{
    size_t at = text.find(name);
    return at == std::string::npos ? -1 : std::strtol(text.c_str() + at + name.size(), nullptr, 10);
}

TEST(Window, OpensDrawsAndKeepsRunning)
{
    Program morva(MORVA_BIN_DIR "/morva");
    ASSERT_TRUE(morva.Started());
    // The first display pass sets up the application, then traces the GL extensions.
    ASSERT_TRUE(morva.WaitForLine("CMisc::Initialise", std::chrono::seconds(60)));
    ASSERT_TRUE(morva.WaitForLine("GL_", std::chrono::seconds(30)));

    std::string const id = FindMainWindow();
    ASSERT_FALSE(id.empty());
    std::string info = RunCommand("xwininfo -id " + id);
    EXPECT_EQ(Field(info, "Width: "), 1024) << info;
    EXPECT_EQ(Field(info, "Height: "), 768 + kMenuStripHeight) << info;
    EXPECT_NE(info.find("IsViewable"), std::string::npos) << info;

    // Frames go on: each sync request is answered by a frame drawn after it
    // was made. The program ends only when it is stopped.
    Display* x = XOpenDisplay(nullptr);
    ASSERT_NE(x, nullptr);
    SyncedWindow synced(x, std::strtoul(id.c_str(), nullptr, 10), morva);
    for (int frame = 0; frame < 3; ++frame)
        EXPECT_TRUE(synced.Sync(std::chrono::seconds(60))) << "no frame after sync request " << frame + 1;
    XCloseDisplay(x);
    EXPECT_TRUE(morva.Running());
    morva.Stop();
    EXPECT_FALSE(morva.Running());
}

} // namespace
