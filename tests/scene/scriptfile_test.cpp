// Script files: the line interpreter, playback one line per idle step, and
// the recorder whose lines play back to the same deliveries.
#include "app/Playback.h"
#include "scene/MessageListener.h"
#include "scene/MessageRouter.h"

#include "support/RecordingListener.h"
#include "support/TraceRecorder.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <sys/resource.h>

namespace {

// Puts a router of its own in the global for each test and gives it three recording listeners.
// They write to one shared log, so a test sees the order of deliveries across listeners as well as
// their content.
class ScriptFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Kept so that TearDown can put back whatever router was there before.
        m_previous = gpMessageRouter;
        gpMessageRouter = &router;
        router.RegisterMessageListener("A", &a);
        router.RegisterMessageListener("B", &b);
        // Knows a single view name and gives null for others, so a "?View:" target binds only if
        // the name arrives with its space intact.
        router.SetViewLookup([this](SString const& name) -> CSMessageListener* {
            return name == "Base Light" ? &view : nullptr;
        });
        // mkdtemp writes the chosen name over the X characters, so the pattern must be a writable
        // array and not a string literal.
        char pattern[] = "/tmp/morva-script-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        dir = pattern;
        // Speed and play state are globals that an earlier test may have changed, so both are set
        // to a known start.
        g_ScriptSpeed = 0;
        gPlayback.OnButtonPlay();
    }
    void TearDown() override
    {
        // Recording ends before the folder that holds its file is removed.
        router.StopRecording();
        gPlayingScript = false;
        gpMessageRouter = m_previous;
        std::filesystem::remove_all(dir);
    }

    std::string Write(std::string const& name, std::string const& text)
    {
        std::string path = (dir / name).string();
        // Binary mode keeps "\r\n" and a missing last newline exactly as the test wrote them.
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }
    std::string Read(std::string const& path)
    {
        std::ifstream in(path, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
    // Plays the whole script; the number of idle steps it took.
    int PlayToEnd(std::string const& path)
    {
        EXPECT_TRUE(router.RunScript(path.c_str()));
        int steps = 0;
        // The cap turns a script that never finishes into a failed comparison instead of a hanging
        // test.
        while (gPlayingScript && steps < 100000) {
            router.ScriptIdle();
            ++steps;
        }
        return steps;
    }

    // Declared before the recorders, which are constructed with it, and so destroyed after them.
    Log log;
    CSMessageRouter router;
    Recorder a{"A", log};
    Recorder b{"B", log};
    Recorder view{"View", log};
    std::filesystem::path dir;

private:
    CSMessageRouter* m_previous = nullptr;
};

TEST_F(ScriptFile, LinesDeliverAsTheInterpreterReadsThem)
{
    // Long enough to show a line being cut or split if it were read through a small fixed buffer.
    std::string const longValue(2000, '7');
    struct Case {
        char const* what;
        std::vector<std::string> lines;
        Log expected;
    } const cases[] = {
        {"a gesture: start, values with the name, end",
         {"SetListener:A", "START:Draw", "1, 2, 3", "4,5,6", "END:Draw", "Plain:1"},
         {"A START|Draw", "A Draw|1,2,3", "A Draw|4,5,6", "A END|Draw", "A Plain|1"}},
        {"spaces inside names survive, others go",
         {"SetListener:A", "Beautify:Straight Line", "  Set : 1 ,  2 "},
         {"A Beautify|Straight Line", "A Set|1,2"}},
        {"a view name with a space binds the view", {"SetListener:?View:Base Light", "Zoom:2"}, {"View Zoom|2"}},
        {"instant markers bind for their span", {"SetListener:A", "startInstant", "SetListener:B", "X:1", "endInstant", "Y:2"},
         {"B X|1", "A Y|2"}},
        {"an end marker without a start changes nothing", {"SetListener:A", "endInstant", "Y:2"}, {"A Y|2"}},
        {"a '!' line is an instant command", {"SetListener:A", "!B:Z:3", "W:4"}, {"B Z|3", "A W|4"}},
        {"an unknown target drops what follows", {"SetListener:A", "SetListener:Nobody", "W:4"}, {}},
        {"carriage returns and spaces alone deliver nothing", {"SetListener:A", "\r", "   "}, {}},
        {"a long line is one command", {"SetListener:A", "Long:" + longValue}, {"A Long|" + longValue}},
    };
    // In the gesture case "1, 2, 3" carries no name of its own, so it is delivered under the open
    // gesture as "Draw" with "1,2,3".
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        log.clear();
        // Without this a case would inherit the listener bound by the one before it, and a line
        // that should be dropped could be delivered.
        router.ClearActiveListener();
        for (std::string const& line : c.lines)
            router.SendScriptMessage(line.c_str());
        EXPECT_EQ(log, c.expected);
    }
}

TEST_F(ScriptFile, ScriptSpeedSetsTheRedrawIntervalWithinBounds)
{
    // Speeds are held between 0 and 1000000: -3 is raised to 0, and 99999999999, too large for a
    // 32-bit int, comes down to 1000000. An empty value counts as 0.
    struct Case {
        char const* line;
        int speed;
    } const cases[] = {{"ScriptSpeed:5", 5}, {"ScriptSpeed:-3", 0}, {"ScriptSpeed:99999999999", 1000000}, {"ScriptSpeed:", 0}};
    for (Case const& c : cases) {
        router.SendScriptMessage(c.line);
        EXPECT_EQ(g_ScriptSpeed, c.speed) << c.line;
    }
    EXPECT_TRUE(log.empty());
}

TEST_F(ScriptFile, PlaybackReadsOneLinePerStepSkipsCommentsAndStopsAtTheEnd)
{
    // Five lines: a binding, a comment, a blank, a value ending in "\r\n" and a value with no
    // newline at all. The last two must still arrive as "1" and "2".
    std::string const path = Write("s.txt", "SetListener:A\n/ a comment\n\nV:1\r\nV:2");
    ASSERT_TRUE(router.RunScript(path.c_str()));
    EXPECT_TRUE(gPlayingScript);
    EXPECT_EQ(g_ScriptLineNo, 0);

    gPlayback.OnButtonPause();
    // While paused a step does nothing and returns false, so false alone does not mean that the
    // script has ended.
    EXPECT_FALSE(router.ScriptIdle());
    EXPECT_EQ(g_ScriptLineNo, 0);
    gPlayback.OnButtonPlay();

    // Comments and blank lines use up a step and count as lines, so the line number equals the
    // number of steps.
    for (int i = 1; i <= 5; ++i) {
        EXPECT_TRUE(router.ScriptIdle());
        EXPECT_EQ(g_ScriptLineNo, i);
    }
    // Line five was read without noticing the end. It takes this sixth call to find it, return
    // false and clear the playing flag.
    EXPECT_FALSE(router.ScriptIdle());
    EXPECT_FALSE(gPlayingScript);
    EXPECT_EQ(log, (Log{"A V|1", "A V|2"}));
}

TEST_F(ScriptFile, AScriptThatCannotBeOpenedLeavesPlaybackOff)
{
    TraceRecorder trace;
    // Set beforehand to show that a failed RunScript clears the flag and does not merely leave it
    // alone.
    gPlayingScript = true;
    EXPECT_FALSE(router.RunScript((dir / "missing.txt").c_str()));
    EXPECT_FALSE(gPlayingScript);
    EXPECT_EQ(trace.Count("missing.txt"), 1);
    EXPECT_FALSE(router.ScriptIdle());
}

TEST_F(ScriptFile, PlaybackDialogButtonsSetPauseAndSpeed)
{
    gPlayback.OnButtonFaster();
    EXPECT_EQ(gPlayback.speed, 50.0f);
    gPlayback.OnButtonSlower();
    gPlayback.OnButtonPause();
    EXPECT_TRUE(gPlayback.paused);
    // Play undoes both changes at once: it lifts the pause and puts the speed back to 1.
    gPlayback.OnButtonPlay();
    EXPECT_EQ(gPlayback.speed, 1.0f);
    EXPECT_FALSE(gPlayback.paused);
}

// What a sender does at the top level: a gesture, an instant command inside
// it, and a plain message.
void Session(CSMessageRouter& router)
{
    router.SetActiveListener("A");
    router.StartAction("Draw");
    router.SendSVector3ToActiveListener(CVec3(1, 2, 3));
    router.EmitInstantMessage("!B:Name:Base Light");
    // Sent after the instant command to B, this value must still reach A inside the "Draw"
    // gesture, so the instant command may not disturb the outer binding.
    router.SendFloatToActiveListener(0.5f);
    router.EndAction();
    router.SendMessageToActiveListener("Plain:x");
}

TEST_F(ScriptFile, ARecordedSessionPlaysBackToTheSameDeliveries)
{
    std::string const path = (dir / "rec.txt").string();
    // Recording starts before the listener is bound, so the file holds its own "SetListener:A" and
    // can be played with nothing bound.
    ASSERT_TRUE(router.StartRecording(path.c_str()));
    Session(router);
    router.StopRecording();
    Log const live = log;

    EXPECT_EQ(Read(path), "SetListener:A\nSTART:Draw\n1,2,3\nstartInstant\nSetListener:B\nName:Base Light\n"
                          "endInstant\n0.5\nEND:Draw\nPlain:x\n");

    log.clear();
    // Drops the binding left by the live session, so playback depends on the recorded lines alone.
    router.ClearActiveListener();
    PlayToEnd(path);
    EXPECT_EQ(log, live);
}

TEST_F(ScriptFile, OnlyTopLevelCommandsAreRecordedAndScriptWordsNever)
{
    // A listener's own commands follow from the recorded one; replaying them
    // too would run them twice.
    a.onAction = [this](SString const& action, SString const&) {
        // Runs while "Outer" is being delivered, so "Inner" is nested. B gets it live, but the
        // file must not mention it.
        if (action == "Outer")
            router.EmitInstantMessage("!B:Inner:1");
    };
    std::string const path = (dir / "rec.txt").string();
    ASSERT_TRUE(router.StartRecording(path.c_str()));
    router.EmitInstantMessage("!A:Outer:1");
    // Sent at the top level like "Outer", yet left out because it is addressed to "Script".
    router.EmitInstantMessage("!A:Script:Stop");
    router.StopRecording();
    EXPECT_EQ(Read(path), "startInstant\nSetListener:A\nOuter:1\nendInstant\n");
}

TEST_F(ScriptFile, AWriteFailureStopsRecordingWithATrace)
{
    // A file-size limit makes the second line's write fail, as a full disk would.
    std::string const path = (dir / "rec.txt").string();
    TraceRecorder trace;
    ASSERT_TRUE(router.StartRecording(path.c_str()));
    rlimit old{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    // By default SIGXFSZ ends the process. Ignored, it lets the write beyond the limit return an
    // error that the recorder can handle.
    auto const oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = old;
    // "SetListener:A" and its newline take 14 bytes and fit. The next line needs 13 more, 27 in
    // all, and runs into the limit of 16. Only the soft limit is lowered, so the old value can be
    // restored.
    small.rlim_cur = 16;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    router.SetActiveListener("A");
    router.SendMessageToActiveListener("V:0123456789");
    // The limit holds for the whole process, so it is lifted before the checks, which may write
    // output of their own.
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_TRUE(router.GetRecordFileName().IsEmpty());
    EXPECT_EQ(trace.Count("stopped"), 1);
    // The message still reaches its listener: losing the recording does not stop delivery.
    EXPECT_EQ(log, (Log{"A V|0123456789"}));
    // Only the first 14 bytes are compared, since part of the failed line may have been written
    // before the limit.
    EXPECT_EQ(Read(path).substr(0, 14), "SetListener:A\n");

    EXPECT_FALSE(router.StartRecording((dir / "no/such/folder.txt").c_str()));
    EXPECT_TRUE(router.GetRecordFileName().IsEmpty());
}

} // namespace
