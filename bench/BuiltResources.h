// The generated resources beside the build's programs (skin, font, default
// maps), made the working folder when they are there.
#pragma once

#include "foundation/FilePaths.h"

#include <filesystem>
#include <unistd.h>

inline bool UseBuiltResources()
{
    std::error_code error;
    auto const exe = std::filesystem::read_symlink("/proc/self/exe", error);
    auto const resources = exe.parent_path().parent_path() / "bin" / "resources";
    if (error || !std::filesystem::is_directory(resources) || chdir(resources.c_str()) != 0)
        return false;
    RecordWorkingRoot();
    return true;
}
