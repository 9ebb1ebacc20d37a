// The trace channel and the assertions that report and let execution go on.
#pragma once

// Formats like printf and writes the text and a newline to standard output.
void CX_Trace(char const* format, ...) __attribute__((format(printf, 1, 2)));
// Same as CX_Trace; kept under its own name for the callers that use it.
void STrace(char const* format, ...) __attribute__((format(printf, 1, 2)));
// Writes message as one trace line and returns 0; the other arguments are unused.
long DXTraceA(char const* file, unsigned long line, long result, char const* message, bool popUp);

// Traces "Assert: <file> <line>" and returns false, so execution goes on.
bool SAssertFailedLine(char const* file, int line);
void SDebugBreak();

// Receives every trace line as it is written (tests record traces with it).
// The line is still written to standard output.
using STraceHook = void (*)(char const* line, void* context);
void SSetTraceHook(STraceHook hook, void* context);
// Whether trace lines reach standard output (on at start). Benchmarks and fuzz
// targets turn it off so their own reports stay readable; the hook still
// receives every line.
void SSetTraceOutput(bool on);

// A check that traces when it fails and lets execution continue.
#define SASSERT(cond)                                                  \
    do {                                                               \
        if (!(cond) && SAssertFailedLine(__FILE__, __LINE__))          \
            SDebugBreak();                                             \
    } while (0)

// The same check as an expression: yields whether the condition held.
#define SCHECK(cond) ((cond) ? true : SAssertFailedLine(__FILE__, __LINE__))
