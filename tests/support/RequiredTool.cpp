/*
 * Looks through the folders of PATH for an executable file and turns a miss into a message naming
 * the package to install.
 */
#include "support/RequiredTool.h"

#include <cstdlib>
#include <sstream>
#include <unistd.h>

std::string MissingTool(char const* program, char const* package)
{
    char const* path = std::getenv("PATH");
    std::istringstream folders(path ? path : "");
    // Empty PATH entries are skipped, so the current folder is not searched through them.
    for (std::string folder; std::getline(folders, folder, ':');)
        if (!folder.empty() && access((folder + "/" + program).c_str(), X_OK) == 0)
            return "";
    return std::string(program) + " is missing: install the Debian package " + package +
           " (scripts/install-deps.sh does)";
}
