// Alerts over a stand-in dialog tool, and the scripted answers of tests.
#include "platform/MessageBox.h"
#include "render/FrameDamage.h"
#include "support/ScriptedAnswers.h"
#include "support/StandInTool.h"
#include "support/TraceRecorder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <thread>
#include <unistd.h>

TEST(MessageBox, EachTypeMapsTheToolsAnswers)
{
    StandInTool zenity("zenity");
    struct Case {
        unsigned type;
        char const* plan;
        int result;
    } const cases[] = {
        {MB_OK, "exit 0", IDYES},
        {MB_OK, "exit 1", IDCANCEL},  // Escape or closed
        {1, "exit 0", IDYES},
        {MB_YESNO, "exit 0", IDYES},
        {MB_YESNO, "exit 1", IDNO},
        {MB_YESNO, "kill -SEGV $$", IDNO},
        {MB_YESNO, "exit 255", IDNO},
        {MB_YESNOCANCEL, "exit 0", IDYES},
        {MB_YESNOCANCEL, "echo No; exit 1", IDNO},
        {MB_YESNOCANCEL, "exit 1", IDCANCEL},
        {MB_YESNOCANCEL, "kill -KILL $$", IDCANCEL},
        {MB_YESNOCANCEL, "echo No; exit 5", IDCANCEL},
    };
    for (auto const& c : cases) {
        zenity.Plan(c.plan);
        EXPECT_EQ(SMessageBox("Go on?", c.type, 0), c.result) << c.type << ": " << c.plan;
    }
}

TEST(MessageBox, TitleButtonsAndTextPassAsSingleArguments)
{
    StandInTool zenity("zenity");
    // Quotes, a semicolon, an ampersand, a tag and a command substitution: a shell would split or
    // expand them, and markup would swallow the tag. The text must reach the tool unchanged.
    char const text[] = "Save \"a;b\" & <c>? $(rm -rf x)";
    struct Case {
        unsigned type;
        char const* kind;
        char const* title;
        // "(none)" is what an option the tool was not given reads as.
        char const* extra;
    } const cases[] = {
        {MB_OK, "--info", "Message", "(none)"},
        {2, "--info", "Message", "(none)"},
        {MB_YESNO, "--question", "Query", "(none)"},
        {MB_YESNOCANCEL, "--question", "Query", "No"},
    };
    for (auto const& c : cases) {
        SMessageBox(text, c.type, 0);
        EXPECT_TRUE(zenity.HasArg(c.kind)) << c.type;
        EXPECT_TRUE(zenity.HasArg("--modal"));
        EXPECT_TRUE(zenity.HasArg("--no-markup"));
        EXPECT_EQ(zenity.ArgValue("--title="), c.title);
        EXPECT_EQ(zenity.ArgValue("--text="), text);
        EXPECT_EQ(zenity.ArgValue("--extra-button="), c.extra);
        // A two-way query puts No on the cancel button, which is why exit 1 means IDNO there. With
        // three answers that button is Cancel, so No becomes the extra button.
        bool const query = c.type == MB_YESNO || c.type == MB_YESNOCANCEL;
        EXPECT_EQ(zenity.ArgValue("--ok-label="), query ? "Yes" : "(none)");
        EXPECT_EQ(zenity.ArgValue("--cancel-label="),
                  c.type == MB_YESNO ? "No" : c.type == MB_YESNOCANCEL ? "Cancel" : "(none)");
    }
}

TEST(MessageBox, WhatTheUserIsShownIsTraced)
{
    // The trace tells what the user read, whatever the answer.
    StandInTool zenity("zenity");
    for (char const* plan : {"exit 0", "exit 1", "exit 255"}) {
        zenity.Plan(plan);
        // A fresh recorder for each plan keeps the expected count at one.
        TraceRecorder trace;
        SMessageBox("Nothing was \"inflated\".", MB_OK, 0);
        EXPECT_EQ(trace.Count("SMessageBox: shown \"Nothing was \"inflated\".\""), 1) << plan;
    }
}

TEST(MessageBox, WithoutTheToolNothingIsAnsweredYes)
{
    char const* path = std::getenv("PATH");
    // Copied before setenv, which may invalidate the pointer getenv returned.
    std::string const old = path ? path : "";
    ::setenv("PATH", "/nonexistent", 1);
    TraceRecorder trace;
    EXPECT_EQ(SMessageBox("Delete?", MB_YESNO, 0), IDNO);
    EXPECT_EQ(SMessageBox("Save?", MB_YESNOCANCEL, 0), IDCANCEL);
    EXPECT_EQ(SMessageBox("Note", MB_OK, 0), IDCANCEL);
    ::setenv("PATH", old.c_str(), 1);
    EXPECT_EQ(trace.Count("Cannot start zenity"), 3);
}

TEST(MessageBox, ScriptedAnswersInOrderThenTheSafeOne)
{
    // Here only to show, at the end, that a scripted answer starts no tool.
    StandInTool zenity("zenity");
    ScriptedAnswers answers({"no", "yes", "cancel", "7", "ok", "cancel", "maybe", "no"});
    EXPECT_EQ(SMessageBox("a", MB_YESNOCANCEL, 0), IDNO);
    EXPECT_EQ(SMessageBox("b", MB_YESNO, 0), IDYES);
    EXPECT_EQ(SMessageBox("c", MB_YESNO, 0), IDNO);  // a Yes/No alert has no Cancel
    EXPECT_EQ(SMessageBox("d", MB_YESNOCANCEL, 0), IDNO);
    EXPECT_EQ(SMessageBox("e", MB_OK, 0), IDYES);
    EXPECT_EQ(SMessageBox("f", MB_OK, 0), IDCANCEL);
    // Recording starts before the seventh alert, the one that meets "maybe".
    TraceRecorder trace;
    EXPECT_EQ(SMessageBox("g", MB_YESNO, 0), IDNO);
    EXPECT_EQ(trace.Count("unknown scripted answer \"maybe\""), 1);
    EXPECT_EQ(SMessageBox("h", MB_OK, 0), IDCANCEL);  // an OK alert has no No
    // Past the last line.
    EXPECT_EQ(SMessageBox("i", MB_YESNO, 0), IDNO);
    EXPECT_EQ(SMessageBox("j", MB_YESNOCANCEL, 0), IDCANCEL);
    EXPECT_EQ(SMessageBox("k", MB_OK, 0), IDCANCEL);
    EXPECT_EQ(trace.Count("no answer to \"k\""), 1);
    EXPECT_FALSE(zenity.Ran());
}

TEST(MessageBox, AHeldAnswerWaitsForTheLineAfterItAndTheWindowIsShownAroundTheWait)
{
    char path[] = "/tmp/morva-hold-XXXXXX";
    // mkstemp writes the real name over the X's, so path has to be a writable array.
    int const fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(write(fd, "hold\n", 5), 5);
    close(fd);
    setenv("MORVA_DIALOG_ANSWERS", path, 1);
    std::string shows;
    gFrame.SetShowForBlocking([&] { shows += "before "; });
    // The answer comes while the question waits, as a user's would.
    std::thread answer([&] {
        // The delay lets the alert reach the "hold" line first.
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        // Appending keeps the "hold" line, and the temporary stream closes at the end of the
        // statement, which flushes the answer.
        std::ofstream(path, std::ios::app) << "no\n";
    });
    TraceRecorder trace;
    EXPECT_EQ(SMessageBox("Clear?", MB_YESNO, 0), IDNO);
    answer.join();
    EXPECT_EQ(trace.Count("Dialog: held open"), 1);
    // One "before " means the hook ran exactly once.
    EXPECT_EQ(shows, "before ");
    EXPECT_TRUE(gFrame.NeedsPresent()) << "after the wait the next frame shows the window";
    SDamageRects parts;
    EXPECT_FALSE(gFrame.ChangedPart(100, 20, &parts)) << "all of it";
    // gFrame is shared with other tests, so the pending present is not left behind.
    gFrame.Reset();
    unsetenv("MORVA_DIALOG_ANSWERS");
    std::remove(path);
}
