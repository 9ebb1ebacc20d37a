// Web links go to a stand-in opener as one argument; a page no opener could
// show (none on PATH, or one that finds no browser) is told to the user with
// its address, once the opener has ended, never while the program waits.
#include "platform/WebLink.h"
#include "support/ScriptedAnswers.h"
#include "support/StandInTool.h"
#include "support/TraceRecorder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

// Takes what the openers told until `count` of them ended; false when they
// did not within a minute, far past what a loaded machine takes.
bool TakeEnded(int count)
{
    auto const end = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    for (int taken = 0;; std::this_thread::sleep_for(std::chrono::milliseconds(10))) {
        taken += TellEndedWebLinks();
        if (taken >= count)
            return taken == count;
        if (std::chrono::steady_clock::now() > end)
            return false;
    }
}

TEST(WebLink, TheAddressIsTheOpenersOneArgument)
{
    StandInTool opener("xdg-open");
    opener.Plan("exit 0");
    char const address[] = "https://example.org/a b?x=1;y=$(id)&z='q'";
    EXPECT_GT(ShellExecuteA(nullptr, "open", address, nullptr, nullptr, 1), 32);
    std::vector<std::string> const args = opener.Args();
    ASSERT_EQ(args.size(), 1u);
    EXPECT_EQ(args[0], address);
    EXPECT_TRUE(TakeEnded(1));
}

TEST(WebLink, NothingToOpenIsRefused)
{
    StandInTool opener("xdg-open");
    EXPECT_EQ(ShellExecuteA(nullptr, "open", "", nullptr, nullptr, 1), 0);
    EXPECT_EQ(ShellExecuteA(nullptr, "open", nullptr, nullptr, nullptr, 1), 0);
    EXPECT_EQ(ShellExecuteA(nullptr, "open", "--help", nullptr, nullptr, 1), 0);
    EXPECT_FALSE(opener.Ran());
    EXPECT_EQ(TellEndedWebLinks(), 0) << "an opener was started for nothing";
}

// The opener says by its exit status whether a browser took the page
// (xdg-open: 3 when it finds no handler, 4 when the handler failed).
TEST(WebLink, APageNoBrowserCouldShowIsToldWithItsAddress)
{
    char const address[] = "https://example.org/guide.html";
    std::string const told = std::string("SMessageBox: \"Could not open the page in a web browser. Its address is:\n") +
                             address + "\" answered \"ok\"";
    struct Case {
        char const* what;
        char const* plan;  // the stand-in's; null: no opener on PATH at all
        bool toldOf;
    } const cases[] = {
        {"a browser took it", "exit 0", false},
        {"no handler found", "exit 3", true},
        {"the handler failed", "exit 4", true},
        {"the opener ended by a signal", "kill -KILL $$", true},
        {"no opener on PATH", nullptr, true},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        StandInTool opener("xdg-open");
        if (c.plan)
            opener.Plan(c.plan);
        else
            ::setenv("PATH", "/nonexistent", 1);
        ScriptedAnswers const answers({"ok"});
        TraceRecorder trace;
        EXPECT_EQ(ShellExecuteA(nullptr, "open", address, nullptr, nullptr, 1) > 32, c.plan != nullptr);
        ASSERT_TRUE(TakeEnded(1)) << "the opener's end was not told";
        EXPECT_EQ(trace.Count(told), c.toldOf ? 1 : 0);
        EXPECT_EQ(trace.Count("SMessageBox: "), c.toldOf ? 1 : 0);
    }
}

} // namespace
