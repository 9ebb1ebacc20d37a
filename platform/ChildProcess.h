// Helper programs (the dialog tool, the link opener) run as child processes
// straight from an argument list: no shell, so no text is ever parsed twice.
#pragma once

#include <string>
#include <vector>

// Starts argv[0], found on PATH, with the rest as its arguments. With out,
// its standard output is collected until it ends. Returns its exit status
// (0..255), or -1 when it could not start or was ended by a signal; both
// cases are traced.
int RunChildProcess(std::vector<std::string> const& argv, std::string* out);

// Starts argv[0] as above and leaves it running; a background waiter reaps
// it when it ends. False, with a trace, when it could not start.
bool StartChildProcess(std::vector<std::string> const& argv);
