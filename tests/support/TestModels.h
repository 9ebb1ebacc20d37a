// Other programs' files: the OBJ models of Debian's assimp-testmodels, which
// `make test` installs.
#pragma once

#include <algorithm>
#include <filesystem>
#include <vector>

// What a test that needs the collection fails with when it is missing.
constexpr char const* kMissingTestModels =
    "/usr/share/assimp/models is missing: install the Debian package assimp-testmodels "
    "(scripts/install-deps.sh does)";

// Every OBJ file of the collection, in name order; none when it is missing.
inline std::vector<std::filesystem::path> TestModelObjs()
{
    std::filesystem::path const models = "/usr/share/assimp/models";
    std::vector<std::filesystem::path> files;
    std::error_code error;
    if (!std::filesystem::is_directory(models, error))
        return files;
    for (auto const& entry : std::filesystem::recursive_directory_iterator(models, error)) {
        std::string const ext = entry.path().extension().string();
        if (ext == ".obj" || ext == ".OBJ")
            files.push_back(entry.path());
    }
    std::sort(files.begin(), files.end());
    return files;
}
