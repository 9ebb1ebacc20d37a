// Every x11 test program runs on an X server of its own, started before its
// first test and stopped after its last: programs run side by side, each
// with its own pointer and keyboard focus. Xvfb picks a free display and
// writes its number to a pipe (-displayfd). A missing Xvfb or xdotool fails
// the run by the Debian package to install; nothing is skipped.
//
// MORVA_TEST_DISPLAY, when set before the program starts, names a display
// to use instead (to watch a test run); it is not shared safely.
#include "support/ProgramClock.h"
#include "support/RequiredTool.h"
#include "support/x11/StartXvfb.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h>

#include <csignal>
#include <cstdlib>
#include <string>
#include <sys/wait.h>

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
            std::string const error = StartXvfb(&m_pid, &display);
            if (!error.empty())
                return error;
            // Waits on the programs count the time the server is held back too.
            setenv(programclock::kServerPidVariable, std::to_string(m_pid).c_str(), 1);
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

    pid_t m_pid = -1;
};

::testing::Environment* const gDisplay = ::testing::AddGlobalTestEnvironment(new PrivateDisplay);

} // namespace
