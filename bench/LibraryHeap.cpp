// Preloaded (LD_PRELOAD) into the program by the heap benchmark
// (bench/frame_bench.cpp): the program's mallopt calls do nothing, so the
// program as built runs under the C library's own heap policy, beside the
// same program under its own. <malloc.h> is left out: its declaration
// carries the C library's throw() clause, which this one would have to repeat.
extern "C" int mallopt(int, int)
{
    return 1; // as a setting taken: the caller goes on as it would
}
