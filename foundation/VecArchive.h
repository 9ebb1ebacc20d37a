// Vectors in archives: the components as floats, in order, with no header.
#pragma once

#include "foundation/SArchive.h"
#include "foundation/Vec.h"

SArchive& operator<<(SArchive& ar, const CVec2& v);
SArchive& operator<<(SArchive& ar, const CVec3& v);
// A component that is not a finite number reads as 0 and counts as a repair
// of the file: one NaN would spread through every shape built from it.
SArchive& operator>>(SArchive& ar, CVec2& v);
SArchive& operator>>(SArchive& ar, CVec3& v);
