// Web links go to a stand-in opener as one argument.
#include "platform/WebLink.h"
#include "support/StandInTool.h"
#include "support/TraceRecorder.h"

#include <gtest/gtest.h>

TEST(WebLink, TheAddressIsTheOpenersOneArgument)
{
    StandInTool opener("xdg-open");
    char const address[] = "https://example.org/a b?x=1;y=$(id)&z='q'";
    EXPECT_GT(ShellExecuteA(nullptr, "open", address, nullptr, nullptr, 1), 32);
    std::vector<std::string> const args = opener.Args();
    ASSERT_EQ(args.size(), 1u);
    EXPECT_EQ(args[0], address);
}

TEST(WebLink, NothingToOpenOrNoOpenerIsIgnored)
{
    StandInTool opener("xdg-open");
    TraceRecorder trace;
    EXPECT_EQ(ShellExecuteA(nullptr, "open", "", nullptr, nullptr, 1), 0);
    EXPECT_EQ(ShellExecuteA(nullptr, "open", nullptr, nullptr, nullptr, 1), 0);
    EXPECT_EQ(ShellExecuteA(nullptr, "open", "--help", nullptr, nullptr, 1), 0);
    EXPECT_FALSE(opener.Ran());
    ::setenv("PATH", "/nonexistent", 1);
    EXPECT_EQ(ShellExecuteA(nullptr, "open", "https://example.org", nullptr, nullptr, 1), 0);
    EXPECT_EQ(trace.Count("Cannot start xdg-open"), 1);
}
