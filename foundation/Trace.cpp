#include "foundation/Trace.h"

#include <cstdarg>
#include <cstdio>
#include <string>

namespace {

STraceHook g_traceHook = nullptr;
void* g_traceHookContext = nullptr;
bool g_traceOutput = true;

void WriteLine(char const* text, size_t length)
{
    if (g_traceOutput) {
        std::fwrite(text, 1, length, stdout);
        std::fputc('\n', stdout);
    }
    if (g_traceHook)
        g_traceHook(text, g_traceHookContext);
}

// Formats into a 1000-byte buffer; a longer text is formatted again into a
// buffer of its own size so it is written whole.
void FormatAndWrite(char const* format, va_list args)
{
    char buffer[1000];
    va_list copy;
    va_copy(copy, args);
    int needed = std::vsnprintf(buffer, sizeof buffer, format, args);
    if (needed < 0) {
        va_end(copy);
        return;
    }
    if (static_cast<size_t>(needed) < sizeof buffer) {
        WriteLine(buffer, static_cast<size_t>(needed));
    } else {
        std::string whole(static_cast<size_t>(needed) + 1, '\0');
        std::vsnprintf(&whole[0], whole.size(), format, copy);
        WriteLine(whole.c_str(), static_cast<size_t>(needed));
    }
    va_end(copy);
}

} // namespace

void CX_Trace(char const* format, ...)
{
    va_list args;
    va_start(args, format);
    FormatAndWrite(format, args);
    va_end(args);
}

void STrace(char const* format, ...)
{
    va_list args;
    va_start(args, format);
    FormatAndWrite(format, args);
    va_end(args);
}

long DXTraceA(char const*, unsigned long, long, char const* message, bool)
{
    CX_Trace("%s", message ? message : "");
    return 0;
}

void SDebugBreak() {}

bool SAssertFailedLine(char const* file, int line)
{
    // A compiler cache may hand the compiler paths relative to the build
    // folder; the trace names the file from the source tree's top.
    if (!file)
        file = "";
    while (file[0] == '.' && (file[1] == '/' || (file[1] == '.' && file[2] == '/')))
        file += file[1] == '/' ? 2 : 3;
    CX_Trace("Assert: %s %d", file, line);
    SDebugBreak();
    return false;
}

void SSetTraceHook(STraceHook hook, void* context)
{
    g_traceHook = hook;
    g_traceHookContext = context;
}

void SSetTraceOutput(bool on) { g_traceOutput = on; }
