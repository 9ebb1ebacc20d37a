// A stand-in for a helper program the platform layer runs (the dialog tool,
// the link opener): a script of that name first on PATH that records its
// arguments and the folder it started in, and then runs a plan, shell text
// that prints the answer and exits with a status (or ends by a signal).
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

class StandInTool {
public:
    explicit StandInTool(char const* name)
    {
        char pattern[] = "/tmp/morva-tool-XXXXXX";
        EXPECT_NE(::mkdtemp(pattern), nullptr);
        m_dir = pattern;
        std::filesystem::path const script = m_dir / name;
        {
            std::ofstream out(script);
            out << "#!/bin/sh\n"
                   "d=\"$(dirname \"$0\")\"\n"
                   "pwd -P > \"$d/cwd\"\n"
                   "for a in \"$@\"; do printf '%s\\0' \"$a\"; done > \"$d/args.tmp\"\n"
                   "mv \"$d/args.tmp\" \"$d/args\"\n"
                   ". \"$d/plan\"\n";
        }
        std::filesystem::permissions(script, std::filesystem::perms::owner_all);
        Plan("exit 1");
        char const* path = std::getenv("PATH");
        m_oldPath = path ? path : "";
        ::setenv("PATH", (m_dir.string() + ":" + m_oldPath).c_str(), 1);
        ::unsetenv("MORVA_DIALOG_ANSWERS");
    }
    ~StandInTool()
    {
        ::setenv("PATH", m_oldPath.c_str(), 1);
        std::filesystem::remove_all(m_dir);
    }
    StandInTool(StandInTool const&) = delete;
    StandInTool& operator=(StandInTool const&) = delete;

    // What the next run does, as shell text: "echo /a/b.mrv; exit 0",
    // "kill -SEGV $$".
    void Plan(std::string const& text)
    {
        std::ofstream(m_dir / "plan") << text << "\n";
        std::filesystem::remove(m_dir / "args");
    }
    bool Ran() const { return std::filesystem::exists(m_dir / "args"); }
    // The arguments of the last run, waiting up to a few seconds for a tool
    // that runs on its own.
    std::vector<std::string> Args() const
    {
        for (int i = 0; i < 200 && !Ran(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        std::ifstream in(m_dir / "args", std::ios::binary);
        std::vector<std::string> args;
        std::string arg;
        while (std::getline(in, arg, '\0'))
            args.push_back(arg);
        return args;
    }
    // The folder the last run started in, as the tool saw it (links resolved).
    std::string Folder() const
    {
        Args();
        std::ifstream in(m_dir / "cwd");
        std::string folder;
        std::getline(in, folder);
        return folder;
    }
    bool HasArg(std::string const& arg) const
    {
        for (auto const& a : Args())
            if (a == arg)
                return true;
        return false;
    }
    // The value of the one argument that starts with prefix, or "(none)".
    std::string ArgValue(std::string const& prefix) const
    {
        for (auto const& a : Args())
            if (a.compare(0, prefix.size(), prefix) == 0)
                return a.substr(prefix.size());
        return "(none)";
    }

private:
    std::filesystem::path m_dir;
    std::string m_oldPath;
};
