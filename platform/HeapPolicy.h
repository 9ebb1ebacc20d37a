// The C library's heap policy for the whole process, set once by main
// before anything allocates.
#pragma once

// The GL driver takes and frees large blocks of scratch memory as it draws;
// with the C library's defaults the freed top of the heap went back to the
// system and was taken again, each time faulting its pages in afresh. Freed
// memory up to 64 MiB stays with the process, and blocks below 32 MiB (the
// most the library's own sliding limit reaches) come from the heap. Without
// it, steps of a lathe stroke in the window came in two kinds, 8 ms and
// 25-35 ms, the slow ones spending their time faulting those pages in
// (bench/window; bench/frame_bench.cpp times both policies too).
void UseProgramHeapPolicy();
