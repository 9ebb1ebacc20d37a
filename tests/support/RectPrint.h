// Rectangles in test failures as their four edges, not their bytes.
#pragma once

#include "foundation/WinGeometry.h"

#include <ostream>

// In the rectangle's own namespace, where gtest looks for it.
inline void PrintTo(CRect const& r, std::ostream* out)
{
    *out << "(" << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << ")";
}
