// The C library's heap policy for the whole process, set once by main
// before anything allocates.
#pragma once

// The GL driver takes and frees large blocks of scratch memory as it draws;
// with the C library's defaults the freed top of the heap went back to the
// system and was taken again, each time faulting its pages in afresh. Freed
// memory up to 64 MiB stays with the process, and blocks below 32 MiB (the
// most the library's own sliding limit reaches) come from the heap.
// bench/frame_bench.cpp measures the frames with and without it.
void UseProgramHeapPolicy();
