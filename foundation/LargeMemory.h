// Buffers of many megabytes that are filled once, front to back. Fresh memory
// costs a page fault every 4 KB, and those faults, not the filling, are most
// of the work: huge pages spare nearly all of them.
#pragma once

#include <cstddef>

// Asks for huge pages over the 2 MB blocks inside [p, p + bytes); small
// ranges and refusals are left as they are.
void AdviseHugePages(void* p, size_t bytes);
