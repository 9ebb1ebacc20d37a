// Token readers shared by the OBJ readers: each takes the front of a line
// and leaves the rest. Numbers are read in the C locale, whatever the
// user's locale says.
#pragma once

#include "foundation/SString.h"
#include "foundation/Vec.h"

#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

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
// The next number; a missing one reads as 0, and so does one where a
// comment ("#") starts. False, with 0, for a word with no number in it
// ("-", ".", "+-1"), for a number that no float holds (not a number,
// infinite, beyond the float range) and for one with more of its word
// after it ("3.1+e2", "2,5"): that word is no number.
bool ReadFloat(ObjLine& line, float& value);
// Two or three numbers in a row; false when any of them is no float.
bool ReadVector2(ObjLine& line, CVec2& v);
bool ReadVector3(ObjLine& line, CVec3& v);
// One corner word (a, a/b, a//c, a/b/c), each number signed: the run of
// signs and characters 47 to 127 (slash, digits, letters); the line keeps
// the rest, trimmed on the left. False when the line starts with anything
// else (a comment, a dot, a byte above 127), so that callers stop reading
// the line there.
bool ReadVert(ObjLine& line, ObjCorner& corner);
// A whole action word equal to text. Inline, so that a literal's length
// is known where every line is sorted.
inline bool IsAction(ObjLine const& action, char const* text)
{
    size_t const n = std::strlen(text);
    return action.Length() == n && std::memcmp(action.p, text, n) == 0;
}
// A corner's number as a 0-based index among the count records of its kind
// read so far: positive numbers count from the first, negative ones back
// from the last (count + number). -1 for 0 and for a number still outside.
long ObjIndex(long number, size_t count);

// The records of one kind ("v", "vt", "vn") as the file numbers them, and
// what each became: a line refused for its numbers keeps its number, so
// that the records after it keep theirs, but stands for nothing.
class ObjRecordNumbers {
public:
    // Numbers the next line of the kind, kept or refused; returns kept.
    bool Take(bool kept)
    {
        if (!kept)
            m_refused.push_back(m_count);
        ++m_count;
        return kept;
    }
    size_t Count() const { return m_count; }
    // The file's 1-based or relative number as an index among the records
    // kept: -1 when it names none, kRefused when it names a refused line.
    long Kept(long number) const;
    static constexpr long kRefused = -2;

private:
    size_t m_count = 0;
    std::vector<size_t> m_refused; // file indices, ascending
};

// How many lines of each kind a file holds, counted on its bytes before it
// is read, so that a reader sizes its arrays once. A line counts by the
// bytes after its line feed ("v", "vt" or "f" and a blank), so one that
// starts with blanks, or a file of lone carriage returns or in UTF-16,
// counts fewer or none; a line of another kind never counts.
struct ObjLineCounts {
    size_t points = 0; // "v"
    size_t uvs = 0;    // "vt"
    size_t faces = 0;  // "f"
};

// An OBJ file's lines as the readers take them. The text is decoded before
// it is split: a UTF-8 byte-order mark is dropped, and UTF-16 of either byte
// order (told by its mark, or by the zero byte beside its first character)
// becomes UTF-8. Lines end at a line feed, a carriage return and line feed,
// or a lone carriage return. A line longer than kPiece comes in pieces cut
// after a blank, so whatever a line's length, memory holds one piece.
class ObjLineReader {
public:
    explicit ObjLineReader(SStdioFile& file) : m_file(file) {}
    // The lines the file holds from here on, each read once more on its
    // own; before the first Next.
    ObjLineCounts Count();
    // The first piece of the next line, without its leading blanks; the
    // rest of the line before it is passed over. False at the end of the
    // file.
    bool Next(ObjLine& line);
    // The next piece of the line Next gave; false once the line has ended.
    // Each call ends the view of the piece before.
    bool More(ObjLine& line);
    bool First() const { return m_lines == 1; }

    static constexpr size_t kPiece = size_t{1} << 16;

private:
    enum class Encoding { Unknown, Utf8, Utf16LE, Utf16BE };
    bool Piece(ObjLine& piece);
    // Decodes another block of the file onto the text; false at its end.
    bool Fill();
    void Decode(unsigned char const* bytes, size_t n, bool last);
    void Put(unsigned long code);

    SStdioFile& m_file;
    std::string m_text; // decoded; from m_at on not yet given out
    size_t m_at = 0;
    std::vector<unsigned char> m_raw;
    std::vector<unsigned char> m_carry; // a code unit cut by the block's end
    unsigned long m_high = 0;           // a high surrogate waiting for its pair
    Encoding m_encoding = Encoding::Unknown;
    bool m_end = false;
    bool m_inLine = false; // the last piece given did not end its line
    long m_lines = 0;
};
