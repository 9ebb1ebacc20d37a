/*
 * Makes malloc keep up to 64 MiB of freed heap and sets its mmap threshold to 32 MiB.
 */
#include "platform/HeapPolicy.h"

#include <malloc.h>

namespace {
constexpr int kKeptFreeHeap = 64 << 20;
constexpr int kHeapBlockLimit = 32 << 20;
} // namespace

void UseProgramHeapPolicy()
{
    mallopt(M_TRIM_THRESHOLD, kKeptFreeHeap);
    mallopt(M_MMAP_THRESHOLD, kHeapBlockLimit);
}
