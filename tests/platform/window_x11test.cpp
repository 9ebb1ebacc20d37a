// The real program under Xvfb: its window opens with the right title and
// client size, its first frame runs, and it keeps running until stopped.
#include "platform/MenuStrip.h"
#include "support/RunCommand.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

// The program with its standard output on a pipe; stopped when dropped.
class Program {
public:
    explicit Program(char const* path)
    {
        int fds[2];
        if (pipe(fds) != 0)
            return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, fds[0]);
        char* argv[] = {const_cast<char*>(path), nullptr};
        if (posix_spawn(&m_pid, path, &actions, nullptr, argv, environ) != 0)
            m_pid = -1;
        posix_spawn_file_actions_destroy(&actions);
        close(fds[1]);
        m_out = fds[0];
    }
    ~Program()
    {
        Stop();
        if (m_out >= 0)
            close(m_out);
    }

    bool Started() const { return m_pid > 0; }
    bool Running()
    {
        if (m_pid <= 0)
            return false;
        if (waitpid(m_pid, &m_status, WNOHANG) == m_pid) {
            m_pid = -1;
            return false;
        }
        return true;
    }
    void Stop()
    {
        if (m_pid <= 0)
            return;
        kill(m_pid, SIGTERM);
        waitpid(m_pid, &m_status, 0);
        m_pid = -1;
    }

    // Reads output until a line contains text or the time runs out.
    bool WaitForLine(std::string const& text, std::chrono::seconds limit)
    {
        Clock::time_point end = Clock::now() + limit;
        for (;;) {
            size_t at;
            while ((at = m_buffer.find('\n')) != std::string::npos) {
                std::string line = m_buffer.substr(0, at);
                m_buffer.erase(0, at + 1);
                if (line.find(text) != std::string::npos)
                    return true;
            }
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now());
            if (left.count() <= 0)
                return false;
            pollfd p{m_out, POLLIN, 0};
            if (poll(&p, 1, static_cast<int>(left.count())) <= 0)
                continue;
            char chunk[4096];
            ssize_t n = read(m_out, chunk, sizeof chunk);
            if (n <= 0)
                return false;
            m_buffer.append(chunk, static_cast<size_t>(n));
        }
    }

private:
    pid_t m_pid = -1;
    int m_out = -1;
    int m_status = 0;
    std::string m_buffer;
};

long Field(std::string const& text, std::string const& name)
{
    size_t at = text.find(name);
    return at == std::string::npos ? -1 : std::strtol(text.c_str() + at + name.size(), nullptr, 10);
}

TEST(Window, OpensDrawsAndKeepsRunning)
{
    char const* display = std::getenv("MORVA_TEST_DISPLAY");
    if (!display || !*display)
        GTEST_SKIP() << "MORVA_TEST_DISPLAY is not set";
    setenv("DISPLAY", display, 1);

    Program morva(MORVA_BIN_DIR "/morva");
    ASSERT_TRUE(morva.Started());
    // The first display pass sets up the application, then traces the GL extensions.
    ASSERT_TRUE(morva.WaitForLine("CMisc::Initialise", std::chrono::seconds(60)));
    ASSERT_TRUE(morva.WaitForLine("GL_", std::chrono::seconds(30)));

    std::string id = RunCommand("xdotool search --sync --name '^Vindrell Morva 3D$' 2>/dev/null | head -n 1");
    ASSERT_FALSE(id.empty());
    std::string info = RunCommand("xwininfo -id " + id);
    EXPECT_EQ(Field(info, "Width: "), 1024) << info;
    EXPECT_EQ(Field(info, "Height: "), 768 + kMenuStripHeight) << info;
    EXPECT_NE(info.find("IsViewable"), std::string::npos) << info;

    // Frames go on; the program ends only when it is stopped.
    sleep(2);
    EXPECT_TRUE(morva.Running());
    morva.Stop();
    EXPECT_FALSE(morva.Running());
}

} // namespace
