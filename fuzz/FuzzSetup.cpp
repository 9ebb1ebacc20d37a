// What every fuzz target shares, set up before its first input: the trace
// stays off standard output (a target can trace millions of lines), and the
// working folder holds the default maps every material reads.
#include "foundation/Trace.h"
#include "support/MapsFolder.h"

namespace {

struct FuzzSetup {
    FuzzSetup() { SSetTraceOutput(false); }
    MapsFolder maps;
};

FuzzSetup const g_setup;

} // namespace
