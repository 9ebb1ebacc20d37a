// Arrays of many megabytes that a build fills once, front to back. Fresh
// memory costs a page fault every 4 KB, and those faults, not the filling,
// are most of such a build: huge pages spare nearly all of them.
#pragma once

#include <cstddef>
#include <vector>

namespace nsSolid {

// Asks for huge pages over the 2 MB blocks inside [p, p + bytes); small
// ranges and refusals are left as they are.
void AdviseHugePages(void* p, size_t bytes);

// Reserves room for n elements, advised as above.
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
