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

class RunBenches : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_build = fs::temp_directory_path() / ("morva-runbenches-" + std::to_string(::getpid()));
        fs::create_directories(m_build / "bench");
    }
    void TearDown() override { fs::remove_all(m_build); }

    void Program(std::string const& name, std::string const& body)
    {
        fs::path const path = m_build / "bench" / name;
        std::ofstream(path) << "#!/bin/sh\n" << body;
        fs::permissions(path, fs::perms::owner_all);
    }
    // The script's output, then "exit=<status>".
    std::string Run(std::string const& names = "")
    {
        return RunCommand(std::string(MORVA_SOURCE_DIR) + "/scripts/run-benches.sh " + m_build.string() + " " +
                          names + " 2>&1; echo exit=$?");
    }

    fs::path m_build;
};

TEST_F(RunBenches, EachWayABenchmarkFailsIsNamedAndFailsTheRun)
{
    struct {
        char const* name;
        std::string body;
        char const* named;  // in the summary's FAILED list; null: passes
    } const cases[] = {
        {"clean_bench", Reporting(""), nullptr},
        {"erred_bench", Reporting(", \"error_occurred\": true, \"error_message\": \"files differ\""),
         "erred_bench: BM_Thing: files differ"},
        {"skipped_bench", Reporting(", \"skipped\": true, \"skip_message\": \"no GL\""),
         "skipped_bench: BM_Thing: no GL"},
        {"crashed_bench", Reporting("") + "kill -SEGV $$\n", "crashed_bench: killed by signal 11"},
        {"exited_bench", Reporting("") + "exit 3\n", "exited_bench: exit status 3"},
        // A plain program (the window benchmark) writes no report.
        {"plain_bench", "echo 'orbit key step  12  5.0ms  met'\n", nullptr},
        {"plainfail_bench", "exit 1\n", "plainfail_bench: exit status 1"},
    };
    for (auto const& c : cases)
        Program(c.name, c.body);
    for (auto const& c : cases) {
        std::string const out = Run(c.name);
        if (c.named) {
            EXPECT_NE(out.find("FAILED:\n  " + std::string(c.named) + "\n"), std::string::npos) << out;
            EXPECT_NE(out.find("exit=1"), std::string::npos) << out;
        } else {
            EXPECT_EQ(out.find("FAILED"), std::string::npos) << out;
            EXPECT_NE(out.find("exit=0"), std::string::npos) << out;
        }
    }
    // All at once: every program runs, the summary names each failure.
    std::string const all = Run();
    EXPECT_NE(all.find("exit=1"), std::string::npos);
    for (auto const& c : cases) {
        EXPECT_NE(all.find("== " + std::string(c.name)), std::string::npos) << c.name;
        if (c.named)
            EXPECT_NE(all.find("  " + std::string(c.named) + "\n"), std::string::npos) << all;
    }
}

TEST_F(RunBenches, MissedTargetIsListedButPasses)
{
    Program("slow_bench", Reporting("") + "echo 'BM_Slow  9 ms  frame 9 ms target <= 8 ms MISSED'\n");
    std::string const out = Run();
    EXPECT_NE(out.find("targets missed (reported, not failures):\n  slow_bench: BM_Slow 9 ms frame 9 ms target <= 8 ms "
                       "MISSED\n"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("exit=0"), std::string::npos) << out;
}

TEST_F(RunBenches, NoProgramPickedFails)
{
    Program("some_bench", Reporting(""));
    EXPECT_NE(Run("other_bench").find("exit=1"), std::string::npos);
}

} // namespace
