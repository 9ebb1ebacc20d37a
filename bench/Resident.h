// A process's resident memory, as /proc has it.
#pragma once

#include <cstdlib>
#include <fstream>
#include <string>
#include <sys/types.h>

// VmRSS of the process (0: this one) in kB; -1 when /proc does not say.
inline long ResidentKB(pid_t pid = 0)
{
    std::ifstream status(pid == 0 ? std::string("/proc/self/status")
                                  : "/proc/" + std::to_string(long(pid)) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.compare(0, 6, "VmRSS:") == 0)
            return std::atol(line.c_str() + 6);
    return -1;
}
