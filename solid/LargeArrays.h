// Arrays of many megabytes that a build fills once, front to back, in
// memory advised for huge pages.
#pragma once

#include "foundation/LargeMemory.h"

namespace nsSolid {

using ::AssignLarge;
using ::ReserveLarge;

} // namespace nsSolid
