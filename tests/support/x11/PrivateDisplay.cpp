// Every x11 test program runs on an X server of its own, started before its
// first test and stopped after its last: programs run side by side, each
// with its own pointer and keyboard focus. Xvfb picks a free display and
// writes its number to a pipe (-displayfd). A missing Xvfb or xdotool fails
// the run by the Debian package to install; nothing is skipped.
//
// MORVA_TEST_DISPLAY, when set before the program starts, names a display
// to use instead (to watch a test run); it is not shared safely.
#include "support/RequiredTool.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

class PrivateDisplay : public ::testing::Environment {
public:
    // A display that cannot start is a failure each case shows too (see
    // WindowUnderTest): a fatal one here would have gtest call them skipped.
    void SetUp() override
    {
        std::string const error = Prepare();
        if (!error.empty()) {
            setenv("MORVA_NO_TEST_DISPLAY", error.c_str(), 1);
            unsetenv("MORVA_TEST_DISPLAY");
            unsetenv("DISPLAY");
            ADD_FAILURE() << error;
        }
    }
    void TearDown() override
    {
        if (m_pid <= 0)
            return;
        kill(m_pid, SIGTERM);
        waitpid(m_pid, nullptr, 0);
        m_pid = -1;
    }

private:
    // Starts the display; what is wrong if it cannot.
    std::string Prepare()
    {
        for (auto const& [tool, package] : {std::pair{"Xvfb", "xvfb"}, std::pair{"xdotool", "xdotool"}}) {
            std::string const missing = MissingTool(tool, package);
            if (!missing.empty())
                return missing;
        }
        char const* given = std::getenv("MORVA_TEST_DISPLAY");
        std::string display = given && *given ? given : "";
        if (display.empty()) {
            std::string const error = Start(&display);
            if (!error.empty())
                return error;
        }
        setenv("MORVA_TEST_DISPLAY", display.c_str(), 1);
        setenv("DISPLAY", display.c_str(), 1);
        // The programs started answer the tests' sync requests.
        setenv("MORVA_TRACE_SYNC", "1", 1);
        // A request about a window the program has just closed is no
        // reason to end the test program, as Xlib's own handler would.
        XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
        return "";
    }

    std::string Start(std::string* display)
    {
        int fds[2];
        if (pipe2(fds, O_CLOEXEC) != 0)
            return "pipe2: errno " + std::to_string(errno);
        pid_t const parent = getpid();
        m_pid = fork();
        if (m_pid < 0)
            return "fork: errno " + std::to_string(errno);
        if (m_pid == 0) {
            // The server ends with the test program, however that ends.
            prctl(PR_SET_PDEATHSIG, SIGTERM);
            if (getppid() != parent)
                _exit(1);
            int const out = open("/dev/null", O_WRONLY);
            dup2(out, STDOUT_FILENO);
            dup2(out, STDERR_FILENO);
            // The pipe's end for the number, kept open across exec.
            if (fds[1] == 3)
                fcntl(3, F_SETFD, 0);
            else
                dup2(fds[1], 3);
            execlp("Xvfb", "Xvfb", "-displayfd", "3", "-screen", "0", "1280x1024x24", "-nolisten", "tcp",
                   "-noreset", static_cast<char*>(nullptr));
            _exit(127);
        }
        close(fds[1]);
        std::string number;
        auto const end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        for (;;) {
            auto const left =
                std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
            pollfd p{fds[0], POLLIN, 0};
            char c = 0;
            if (left.count() <= 0 || poll(&p, 1, int(left.count())) <= 0 || read(fds[0], &c, 1) != 1 || c == '\n')
                break;
            number += c;
        }
        close(fds[0]);
        if (number.empty())
            return "Xvfb did not start (the Debian package xvfb)";
        *display = ":" + number;
        return "";
    }

    pid_t m_pid = -1;
};

::testing::Environment* const gDisplay = ::testing::AddGlobalTestEnvironment(new PrivateDisplay);

} // namespace
