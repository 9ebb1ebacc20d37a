// Buffers of many megabytes that are filled once, front to back. Fresh memory
// costs a page fault every 4 KB, and those faults, not the filling, are most
// of the work: huge pages spare nearly all of them.
#pragma once

#include "foundation/SArray.h"

#include <cstddef>
#include <vector>

// Asks for huge pages over the 2 MB blocks inside [p, p + bytes); small
// ranges and refusals are left as they are.
void AdviseHugePages(void* p, size_t bytes);

// Reserves room for n elements, advised for huge pages.
template <class T, class A>
void ReserveLarge(std::vector<T, A>& v, size_t n)
{
    v.reserve(n);
    AdviseHugePages(v.data(), v.capacity() * sizeof(T));
}

// n copies of value, in advised memory.
template <class T, class A>
void AssignLarge(std::vector<T, A>& v, size_t n, const T& value)
{
    v.clear();
    ReserveLarge(v, n);
    v.assign(n, value);
}

// Room for n elements of a record array, advised for huge pages.
template <class T, class ARG>
void ReserveLarge(SArray<T, ARG>& a, long n)
{
    a.Reserve(n);
    AdviseHugePages(a.GetData(), size_t(n > 0 ? n : 0) * sizeof(T));
}
