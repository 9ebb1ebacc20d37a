// The main of every benchmark program: Google Benchmark's, with the trace
// kept off standard output so the report (and --benchmark_format=json)
// stands alone there.
#include "foundation/Trace.h"

#include <benchmark/benchmark.h>

int main(int argc, char** argv)
{
    SSetTraceOutput(false);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
