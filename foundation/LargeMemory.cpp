#include "foundation/LargeMemory.h"

#include <sys/mman.h>

#include <cstdint>

namespace {

constexpr uintptr_t kHugePage = uintptr_t(2) << 20;

} // namespace

void AdviseHugePages(void* p, size_t bytes)
{
    uintptr_t const start = (reinterpret_cast<uintptr_t>(p) + kHugePage - 1) & ~(kHugePage - 1);
    uintptr_t const end = (reinterpret_cast<uintptr_t>(p) + bytes) & ~(kHugePage - 1);
    if (!p || end <= start)
        return;
    // Advice only: a kernel without huge pages answers an error, and the
    // memory works as before.
    madvise(reinterpret_cast<void*>(start), end - start, MADV_HUGEPAGE);
}
