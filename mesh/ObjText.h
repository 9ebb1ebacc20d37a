// Token readers shared by the OBJ readers: each takes the front of a line
// and leaves the rest. Numbers are read in the C locale, whatever the
// user's locale says, and a number that is not finite reads as 0.
#pragma once

#include "foundation/SString.h"
#include "foundation/Vec.h"

#include <cstddef>
#include <string>

class SStdioFile;

// A view of the unread rest of one line. The text it points into must
// outlive it.
struct ObjLine {
    char const* p = nullptr;
    char const* end = nullptr;

    ObjLine() = default;
    ObjLine(char const* text, size_t length) : p(text), end(text + length) {}
    bool Empty() const { return p >= end; }
    size_t Length() const { return static_cast<size_t>(end - p); }
    void TrimLeft();
    void TrimRight();
};

// A corner as the file gives it: 1-based numbers, 0 where absent.
struct ObjCorner {
    long v = 0, vt = 0, vn = 0;
};

// The text before the first blank (tabs count as blanks); the line keeps
// the blank and what follows. Without a blank: empty, line unchanged.
ObjLine ReadAction(ObjLine& line);
float ReadFloat(ObjLine& line);
CVec2 ReadVector2(ObjLine& line);
CVec3 ReadVector3(ObjLine& line);
// One corner word (a, a/b, a//c, a/b/c), each number signed: the run of
// signs and characters 47 to 127 (slash, digits, letters); the line keeps
// the rest, trimmed on the left. False when the line starts with anything
// else (a comment, a dot, a byte above 127), so that callers stop reading
// the line there.
bool ReadVert(ObjLine& line, ObjCorner& corner);
// A whole action word equal to text.
bool IsAction(ObjLine const& action, char const* text);
// A corner's number as a 0-based index among the count records of its kind
// read so far: positive numbers count from the first, negative ones back
// from the last (count + number). -1 for 0 and for a number still outside.
long ObjIndex(long number, size_t count);

// An OBJ file's lines as the readers take them: the first without a UTF-8
// byte-order mark, UTF-16 text read as the ASCII it holds, and every line
// without its leading blanks.
class ObjLineReader {
public:
    explicit ObjLineReader(SStdioFile& file) : m_file(file) {}
    // False at the end of the file.
    bool Next(ObjLine& line);
    bool First() const { return m_lines == 1; }

private:
    SStdioFile& m_file;
    SString m_text;
    std::string m_narrow; // a UTF-16 line without its zero bytes
    long m_lines = 0;
    bool m_utf16 = false;
};
