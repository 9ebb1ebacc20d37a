// scripts/run-benches.sh over a build tree of stand-in benchmark programs:
// small shell scripts that write the JSON report Google Benchmark would, or
// crash, or exit as a plain program does.
#include "support/RunCommand.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Whether a process has ended (a zombie not yet reaped has), waiting a
// little for a signal on its way.
bool GoneOrZombie(pid_t pid)
{
    for (int i = 0; i < 50; ++i) {
        std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
        std::string text;
        if (!std::getline(stat, text))
            return true;
        size_t const paren = text.rfind(')');
        if (paren != std::string::npos && paren + 2 < text.size() && text[paren + 2] == 'Z')
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
}

// A Google Benchmark program whose one run carries the JSON fields given.
std::string Reporting(std::string const& fields)
{
    return "for a in \"$@\"; do case $a in --benchmark_out=*) out=${a#--benchmark_out=};; esac; done\n"
           "echo 'BM_Thing    1 ms    1 ms    10'\n"
           "printf '{\"context\": {}, \"benchmarks\": [{\"name\": \"BM_Thing\"" +
           fields + "}]}' > \"$out\"\n";
}

struct Program {
    char const* name;
    std::string body;
    char const* named;  // its entry in the summary's FAILED list; null: passes
    int limit = 0;      // its own time limit in seconds in the declared list; 0: the default
    bool built = true;  // false: declared but no program
};

Program const kPrograms[] = {
    {"clean_bench", Reporting(""), nullptr},
    {"erred_bench", Reporting(", \"error_occurred\": true, \"error_message\": \"files differ\""),
     "erred_bench: BM_Thing: files differ"},
    {"skipped_bench", Reporting(", \"skipped\": true, \"skip_message\": \"no GL\""), "skipped_bench: BM_Thing: no GL"},
    {"crashed_bench", Reporting("") + "kill -SEGV $$\n", "crashed_bench: killed by signal 11"},
    {"exited_bench", Reporting("") + "exit 3\n", "exited_bench: exit status 3"},
    // Plain programs (the window benchmark) write no report; a failing one's
    // own failure lines are quoted.
    {"plain_bench", "echo 'orbit key step  12  5.0ms  met'\n", nullptr},
    {"plainfail_bench", "echo 'FAILED: orbit key step, round 1 step 3: no busy/idle pair'\nexit 1\n",
     "plainfail_bench: exit status 1\n  plainfail_bench: orbit key step, round 1 step 3: no busy/idle pair"},
    {"slow_bench", Reporting("") + "echo 'BM_Slow  9 ms  frame 9 ms target <= 8 ms MISSED'\n", nullptr},
    // Left out at configure time (its anchor library missing).
    {"unbuilt_bench", "", "unbuilt_bench: declared by the source but not built", 0, false},
    // Hangs waiting on a child of its own, whose pid it leaves beside it:
    // the stop must reach the child too (a window benchmark's Xvfb).
    {"hung_bench", "echo 'BM_Hung started'\nsleep 120 >/dev/null 2>&1 &\necho $! > \"$0.child\"\nwait\n",
     "hung_bench: stopped past its time limit of 1 s", 1},
};

class RunBenches : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_build = fs::temp_directory_path() / ("morva-runbenches-" + std::to_string(::getpid()));
        fs::create_directories(m_build / "bench");
        std::ofstream declared(m_build / "bench" / "declared-benches");
        for (Program const& p : kPrograms) {
            declared << p.name;
            if (p.limit > 0)
                declared << ' ' << p.limit;
            declared << '\n';
            if (p.built)
                Write(p.name, p.body);
        }
    }
    void Write(std::string const& name, std::string const& body)
    {
        fs::path const path = m_build / "bench" / name;
        std::ofstream(path) << "#!/bin/sh\n" << body;
        fs::permissions(path, fs::perms::owner_all);
    }
    void TearDown() override { fs::remove_all(m_build); }

    // The script's output over the programs named (none: all), then
    // "exit=<status>".
    std::string Run(std::string const& names = "", std::string const& env = "")
    {
        return RunCommand(env + " " + std::string(MORVA_SOURCE_DIR) + "/scripts/run-benches.sh " +
                          m_build.string() + " " + names + " 2>&1; echo exit=$?");
    }

    fs::path m_build;
};

TEST_F(RunBenches, EveryWayABenchmarkFailsIsNamedAndFailsTheRun)
{
    std::string const out = Run();
    EXPECT_NE(out.find("exit=1"), std::string::npos) << out;
    size_t const failed = out.find("\nFAILED:\n");
    ASSERT_NE(failed, std::string::npos) << out;
    std::string const list = out.substr(failed);
    for (Program const& p : kPrograms) {
        EXPECT_EQ(out.find("== " + std::string(p.name) + "\n") != std::string::npos, p.built) << p.name;
        if (p.named) {
            EXPECT_NE(list.find("\n  " + std::string(p.named) + "\n"), std::string::npos) << list;
        } else {
            EXPECT_EQ(list.find(std::string("  ") + p.name), std::string::npos) << list;
        }
    }
}

TEST_F(RunBenches, CleanRunPassesAndListsMissedTargets)
{
    std::string const out = Run("clean_bench plain_bench slow_bench");
    EXPECT_EQ(out.find("FAILED"), std::string::npos) << out;
    EXPECT_NE(out.find("targets missed (reported, not failures):\n  slow_bench: BM_Slow 9 ms frame 9 ms target <= 8 ms "
                       "MISSED\n"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("exit=0"), std::string::npos) << out;
}

TEST_F(RunBenches, OneErrorAmongPassesFailsTheRun)
{
    std::string const out = Run("clean_bench erred_bench");
    EXPECT_NE(out.find("FAILED:\n  erred_bench: BM_Thing: files differ\nexit=1"), std::string::npos) << out;
}

TEST_F(RunBenches, NoProgramPickedFails)
{
    EXPECT_NE(Run("other_bench").find("exit=1"), std::string::npos);
}

TEST_F(RunBenches, NamesAskedForThatAreNotProgramsFailTheRun)
{
    struct Case {
        char const* names;
        char const* failed;  // the FAILED list, whole
    } const cases[] = {
        {"clean_bench nosuch_bench", "FAILED:\n  nosuch_bench: matches no benchmark program\nexit=1"},
        {"unbuilt_bench clean_bench", "FAILED:\n  unbuilt_bench: declared by the source but not built\nexit=1"},
        // A build dir's name is no program's.
        {"bench", "FAILED:\n  bench: matches no benchmark program\nexit=1"},
    };
    for (Case const& c : cases) {
        std::string const out = Run(c.names);
        EXPECT_NE(out.find(c.failed), std::string::npos) << c.names << "\n" << out;
        // The programs that are there still run.
        EXPECT_EQ(out.find("== clean_bench\n") != std::string::npos,
                  std::string(c.names).find("clean_bench") != std::string::npos)
            << out;
    }
}

TEST_F(RunBenches, ATreeWithoutTheDeclaredListFails)
{
    fs::remove(m_build / "bench" / "declared-benches");
    std::string const out = Run("clean_bench");
    EXPECT_NE(out.find("declared-benches is missing"), std::string::npos) << out;
    EXPECT_NE(out.find("exit=1"), std::string::npos) << out;
}

// A program's own limit wins over the default, either way; the default is
// the one a program without its own gets.
TEST_F(RunBenches, EachProgramIsStoppedPastItsOwnTimeLimit)
{
    Write("twosecond_bench", Reporting("") + "sleep 2\n");
    Write("ownlimit_bench", Reporting("") + "sleep 2\n");
    std::ofstream(m_build / "bench" / "declared-benches", std::ios::app) << "twosecond_bench\nownlimit_bench 30\n";
    struct Case {
        char const* env;
        char const* name;
        bool stopped;
    } const cases[] = {
        {"MORVA_BENCH_TIME_LIMIT=1", "twosecond_bench", true},
        {"MORVA_BENCH_TIME_LIMIT=30", "twosecond_bench", false},
        {"MORVA_BENCH_TIME_LIMIT=1", "ownlimit_bench", false},
        {"MORVA_BENCH_TIME_LIMIT=30", "hung_bench", true},
    };
    for (Case const& c : cases) {
        std::string const out = Run(c.name, c.env);
        std::string const line = std::string("  ") + c.name + ": stopped past its time limit of 1 s\n";
        EXPECT_EQ(out.find(line) != std::string::npos, c.stopped) << c.env << " " << c.name << "\n" << out;
        EXPECT_NE(out.find(c.stopped ? "exit=1" : "exit=0"), std::string::npos) << c.name << "\n" << out;
    }
    // The hung program's child went with it.
    pid_t child = 0;
    std::ifstream(m_build / "bench" / "hung_bench.child") >> child;
    ASSERT_GT(child, 0);
    EXPECT_TRUE(GoneOrZombie(child)) << "pid " << child;
    if (!GoneOrZombie(child))
        ::kill(child, SIGKILL);
}

} // namespace
