// The ways the program's frame reaches its window, for window tests that run
// once in each: copied, swapped, and swapped with the back buffer trashed
// after each swap as a driver may leave it.
#pragma once

#include <ostream>

struct PresentMode {
    char const* name;
    char const* present;  // MORVA_PRESENT
    char const* trash;    // MORVA_PRESENT_TRASH
    char const* traced;   // how the program names the path it took
};

inline constexpr PresentMode kPresentModes[] = {
    {"Copy", "copy", "0", "Present: copy"},
    {"Swap", "swap", "0", "Present: swap"},
    {"SwapTrashed", "swap", "1", "Present: swap, the frame kept in a framebuffer, the back buffer trashed"},
};

inline void PrintTo(PresentMode const& mode, std::ostream* out)
{
    *out << mode.name;
}
