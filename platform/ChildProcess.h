// Helper programs (the dialog tool, the link opener) run as child processes
// straight from an argument list: no shell, so no text is ever parsed twice.
//
// A child never inherits the program's working folder, which is its
// resources folder: a file panel would offer it as a place to go. It starts
// in the folder it is given, or in the user's home folder when that is
// empty, missing or the resources folder itself.
#pragma once

#include <functional>
#include <string>
#include <vector>

// Starts argv[0], found on PATH, with the rest as its arguments, in folder.
// With out, its standard output is collected until it ends. Returns its exit
// status (0..255), or -1 when it could not start or was ended by a signal;
// both cases are traced.
int RunChildProcess(std::vector<std::string> const& argv, std::string* out, std::string const& folder = "");

// Starts argv[0] as above and leaves it running; a background waiter reaps
// it when it ends and, where `ended` is given, calls it there, on the
// waiter's thread, with the exit status as RunChildProcess gives it. False,
// with a trace, when it could not start (and `ended` is never called).
bool StartChildProcess(std::vector<std::string> const& argv, std::string const& folder = "",
                       std::function<void(int status)> ended = nullptr);
