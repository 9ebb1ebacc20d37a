// Arrays of many megabytes that a build fills once, front to back, in
// memory advised for huge pages.
#pragma once

#include "foundation/LargeMemory.h"

#include <cstddef>
#include <vector>

namespace nsSolid {

// Reserves room for n elements, advised for huge pages.
template <class T>
void ReserveLarge(std::vector<T>& v, size_t n)
{
    v.reserve(n);
    AdviseHugePages(v.data(), v.capacity() * sizeof(T));
}

// n copies of value, in advised memory.
template <class T>
void AssignLarge(std::vector<T>& v, size_t n, const T& value)
{
    v.clear();
    ReserveLarge(v, n);
    v.assign(n, value);
}

} // namespace nsSolid
