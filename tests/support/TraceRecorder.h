// Records the trace lines written while it lives.
#pragma once

#include "foundation/Trace.h"

#include <string>
#include <vector>

class TraceRecorder {
public:
    // The hook receives this object's address, which is why the recorder cannot be copied or
    // assigned.
    TraceRecorder() { SSetTraceHook(&TraceRecorder::Record, this); }
    ~TraceRecorder() { SSetTraceHook(nullptr, nullptr); }
    TraceRecorder(TraceRecorder const&) = delete;
    TraceRecorder& operator=(TraceRecorder const&) = delete;

    // A reference to the live list: later trace lines and Clear() change what the caller sees.
    std::vector<std::string> const& Lines() const { return m_lines; }
    void Clear() { m_lines.clear(); }
    // How many recorded lines contain the text.
    int Count(std::string const& text) const
    {
        // Counts lines, not occurrences: a line holding the text twice adds one.
        int n = 0;
        for (auto const& line : m_lines)
            if (line.find(text) != std::string::npos)
                ++n;
        return n;
    }
    int Asserts() const { return Count("Assert: "); }

private:
    static void Record(char const* line, void* self)
    {
        // Copies the text, so the line need not outlive the call.
        static_cast<TraceRecorder*>(self)->m_lines.emplace_back(line);
    }
    std::vector<std::string> m_lines;
};
