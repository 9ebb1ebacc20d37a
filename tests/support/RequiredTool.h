// Tools from Debian packages that some tests run: a missing one fails the
// test with the package to install, never skips it.
#pragma once

#include <string>

// Empty when the program is on PATH; otherwise what to install.
std::string MissingTool(char const* program, char const* package);
