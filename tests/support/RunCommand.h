// Runs a shell command line in a test and returns what it printed.
#pragma once

#include <cstdio>
#include <string>

inline std::string RunCommand(std::string const& command)
{
    std::string out;
    if (FILE* f = popen(command.c_str(), "r")) {
        char chunk[512];
        size_t n;
        while ((n = fread(chunk, 1, sizeof chunk, f)) > 0)
            out.append(chunk, n);
        pclose(f);
    }
    return out;
}
