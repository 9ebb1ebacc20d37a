// scripts/run-benches.sh over a build tree of stand-in benchmark programs:
// small shell scripts that write the JSON report Google Benchmark would, or
// crash, or exit as a plain program does.
#include "support/RunCommand.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;

namespace {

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
};

class RunBenches : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_build = fs::temp_directory_path() / ("morva-runbenches-" + std::to_string(::getpid()));
        fs::create_directories(m_build / "bench");
        for (Program const& p : kPrograms) {
            fs::path const path = m_build / "bench" / p.name;
            std::ofstream(path) << "#!/bin/sh\n" << p.body;
            fs::permissions(path, fs::perms::owner_all);
        }
    }
    void TearDown() override { fs::remove_all(m_build); }

    // The script's output over the programs named (none: all), then
    // "exit=<status>".
    std::string Run(std::string const& names = "")
    {
        return RunCommand(std::string(MORVA_SOURCE_DIR) + "/scripts/run-benches.sh " + m_build.string() + " " +
                          names + " 2>&1; echo exit=$?");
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
        EXPECT_NE(out.find("== " + std::string(p.name) + "\n"), std::string::npos) << p.name;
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

} // namespace
