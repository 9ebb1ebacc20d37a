// What every fuzz target shares: the trace stays off standard output (a
// target can trace millions of lines), dialogs answer from an empty script,
// and the target works in a folder that holds the default maps every
// material reads. The paths on the command line
// are made absolute before the folder changes, so a corpus, a crash input or
// an artifact prefix given relative to where the target was started still
// names the same file.
#include "foundation/Trace.h"
#include "support/MapsFolder.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// libFuzzer's flags whose value is a path or a path's start.
char const* const kPathFlags[] = {"-artifact_prefix=", "-exact_artifact_path=", "-dict=",
                                  "-merge_control_file=", "-features_dir=", "-stop_file="};

std::string Absolute(std::string const& here, std::string const& path)
{
    return path.empty() || path[0] == '/' ? path : here + "/" + path;
}

std::string AbsoluteArgument(std::string const& here, std::string const& arg)
{
    if (arg[0] != '-')
        return Absolute(here, arg);
    for (char const* flag : kPathFlags) {
        size_t const n = std::strlen(flag);
        if (arg.compare(0, n, flag) == 0)
            return flag + Absolute(here, arg.substr(n));
    }
    return arg;
}

// Before anything traces or asks: no dialog opens (a message box would spawn
// its tool for every input); each answers as if cancelled.
struct Quiet {
    Quiet()
    {
        SSetTraceOutput(false);
        ::setenv("MORVA_DIALOG_ANSWERS", "/dev/null", 0);
    }
} const g_quiet;

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    static std::vector<std::string> args;
    static std::vector<char*> pointers;
    std::string const here = std::filesystem::current_path().string();
    for (int i = 0; i < *argc; ++i)
        args.push_back(i == 0 || !(*argv)[i][0] ? (*argv)[i] : AbsoluteArgument(here, (*argv)[i]));
    for (std::string& a : args)
        pointers.push_back(a.data());
    pointers.push_back(nullptr);
    *argv = pointers.data();
    static MapsFolder maps;
    return 0;
}
